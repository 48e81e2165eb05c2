// The timer settings dialog: its operations on its own, and the modal run
// that the countdown window makes of it.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "Application.h"
#include "Kelmou.h"
#include "Kelmou8.h"
#include "TestUtil.h"
#include "ThTimer.h"

namespace {

// Expected TimeLbl caption for a duration of s seconds; std::to_string keeps the sign, so
// Label(-3725) ends in "-3725".
std::string Label(int s) { return "秒 数 ＝ " + std::to_string(s); }

// One dialog for the tests of its operations (not shown: no edit is focused,
// the active control is set by hand where a test types).
class FormXOps : public ::testing::Test {
public:
    // One dialog serves every test of the suite, so whatever one test leaves in D is still there
    // for the next, and each test first sets the fields and controls it checks. AfterConstruction
    // runs right after new, before any test touches D.
    static void SetUpTestSuite()
    {
        D = new TFormX(nullptr);
        D->AfterConstruction();
    }
    static void TearDownTestSuite() { delete D; }
    // Clears the active control before each test, since a change of an edit's text counts toward
    // FWorkTime only while that edit is the active control.
    void SetUp() override { D->SetActiveControl(nullptr); }
    // Compares the hours, minutes and seconds edits, in that order, with the expected texts.
    static void ExpectSplit(const char* h, const char* m, const char* s)
    {
        EXPECT_EQ(D->IntEdit1->GetText(), h);
        EXPECT_EQ(D->IntEdit2->GetText(), m);
        EXPECT_EQ(D->IntEdit3->GetText(), s);
    }
    static TFormX* D;
};
TFormX* FormXOps::D = nullptr;

TEST_F(FormXOps, FormDataGivesTheControlsAndTheirSettings)
{
    EXPECT_EQ(D->GetWidth(), TFormX::FixedWidth);
    EXPECT_EQ(D->GetHeight(), TFormX::FixedHeight);
    EXPECT_EQ(D->GetCaption(), "タイマー設定");
    EXPECT_EQ(D->IntEdit1->GetMinValue(), 0);
    // The upper bound is the largest 32-bit signed int.
    EXPECT_EQ(D->IntEdit1->GetMaxValue(), 2147483647);
    EXPECT_EQ(D->IntEdit3->GetAlignment(), taRightJustify);
    EXPECT_EQ(D->IntEdit3->GetAlignmentV(), 1);
    EXPECT_EQ(D->RadioGroup1->GetItems()->Count(), 11);
    EXPECT_EQ(D->RadioGroup1->GetColumns(), 11);
    EXPECT_EQ(D->OKBtn->GetTabOrder(), 0);
    EXPECT_EQ(D->RadioGroup3->GetTabOrder(), 19);
    EXPECT_FALSE(D->m1Btn->GetTabStop());
    EXPECT_EQ(D->TimeLbl->GetFont()->Height, -16);
    EXPECT_EQ(D->OpenDialog1->Filter, "Wavファイル|*.wav");
    // No button has the default or the cancel role.
    for (int i = 0; i < D->ComponentCount(); ++i)
        if (auto* b = dynamic_cast<TButton*>(D->Components(i))) {
            EXPECT_FALSE(b->GetDefault()) << b->GetName();
            EXPECT_FALSE(b->GetCancel()) << b->GetName();
        }
}

TEST_F(FormXOps, SetWorkTimeSplitsTheDuration)
{
    // 125 seconds splits as 0 h, 2 min, 5 s, and the label shows the total, not the parts.
    D->SetWorkTime(125);
    ExpectSplit("0", "2", "5");
    EXPECT_EQ(D->TimeLbl->GetCaption(), Label(125));
    // 7200 is exactly 2 h with no minutes or seconds left.
    D->SetWorkTime(7200);
    ExpectSplit("2", "0", "0");
    D->SetWorkTime(0);
    ExpectSplit("0", "0", "0");
    // Negative parts show clamped to 0; the label and the duration keep the number.
    D->SetWorkTime(-3725);
    ExpectSplit("0", "0", "0");
    EXPECT_EQ(D->TimeLbl->GetCaption(), Label(-3725));
    EXPECT_EQ(D->FWorkTime, -3725);
}

TEST_F(FormXOps, PresetsAndClearNeverRecomputeFromTheEdits)
{
    struct Case {
        void (TFormX::*click)(TObject*);
        int seconds;
        const char *h, *m, *s;
    } cases[] = {
        {&TFormX::m1BtnClick, 60, "0", "1", "0"},     {&TFormX::m3BtnClick, 180, "0", "3", "0"},
        {&TFormX::m5BtnClick, 300, "0", "5", "0"},    {&TFormX::m15BtnClick, 900, "0", "15", "0"},
        {&TFormX::m30BtnClick, 1800, "0", "30", "0"}, {&TFormX::h2BtnClick, 7200, "2", "0", "0"},
        {&TFormX::CrearBtnClick, 0, "0", "0", "0"},
    };
    for (const Case& c : cases) {
        // Each case starts from 4321 seconds (1 h 12 min 1 s), so a handler that rebuilt the total
        // from the edits, or kept any part of the old split, would fail the checks below.
        D->SetWorkTime(4321);
        (D->*c.click)(D);
        ExpectSplit(c.h, c.m, c.s);
        EXPECT_EQ(D->FWorkTime, c.seconds);
        EXPECT_EQ(D->TimeLbl->GetCaption(), Label(c.seconds));
    }
}

TEST_F(FormXOps, TypingCountsOnlyInTheActiveEditAndHoldsTheSumIn32Bits)
{
    D->SetWorkTime(0);
    D->SetActiveControl(D->IntEdit3);
    // The call is qualified with TCustomEdit, so the base-class setter runs rather than any
    // override in the edit's own class; FWorkTime still follows the change.
    D->IntEdit3->TCustomEdit::SetText("61");
    EXPECT_EQ(D->FWorkTime, 61);
    EXPECT_EQ(D->TimeLbl->GetCaption(), Label(61));
    // The typed "61" is not re-split into 1 min 1 s: the edits keep what was typed, only the total
    // changes.
    ExpectSplit("0", "0", "61");
    // A negative number counts while typed.
    D->IntEdit3->TCustomEdit::SetText("-5");
    EXPECT_EQ(D->FWorkTime, -5);
    // Empty text counts as 0 seconds.
    D->IntEdit3->TCustomEdit::SetText("");
    EXPECT_EQ(D->FWorkTime, 0);
    // A change of another edit than the active one counts nothing.
    D->IntEdit1->TCustomEdit::SetText("3");
    EXPECT_EQ(D->FWorkTime, 0);
    D->SetActiveControl(D->IntEdit1);
    // An hours edit holding INT32_MAX: 3600 times that does not fit in 32 bits, yet the expected
    // total is exactly 2147483647, so the sum must not wrap.
    D->IntEdit1->TCustomEdit::SetText("2147483647");
    EXPECT_EQ(D->FWorkTime, 2147483647);
    // Leaves no edit active for the tests that follow.
    D->SetActiveControl(nullptr);
}

TEST_F(FormXOps, ApplyRestoreAndTheIndexClamps)
{
    D->myTime = 125;
    D->mySC = 12;
    D->mySCS = 5;
    D->mySAC = -3;
    D->doDef = false;
    D->myWav = "C:\\a.wav";
    D->FInitialized = false;
    // With FInitialized false, FormActivate loads myTime, mySC, mySCS, mySAC, doDef and myWav into
    // the controls and gives the focus to OKBtn.
    D->FormActivate(D);
    EXPECT_EQ(D->GetActiveControl(), D->OKBtn);
    // mySC 12 lies past the eleven items, so the index shows clamped to 10; mySCS 5 shows as 2,
    // and mySAC -3 as -1, no item selected.
    EXPECT_EQ(D->RadioGroup1->GetItemIndex(), 10);
    EXPECT_EQ(D->RadioGroup2->GetItemIndex(), 2);
    EXPECT_EQ(D->RadioGroup3->GetItemIndex(), -1);
    // doDef false shows as a checked box.
    EXPECT_TRUE(D->CheckBox1->GetChecked());
    EXPECT_EQ(D->Edit1->GetText(), "C:\\a.wav");

    // Apply commits the controls, clamped indexes included.
    D->m3BtnClick(D);
    D->RadioGroup3->SetItemIndex(1);
    // Apply writes the controls back into the my* fields: the 3-minute preset gives myTime 180,
    // and the clamped indexes, not the loaded values, are what get stored.
    D->TekiyoBtnClick(D);
    EXPECT_EQ(D->myTime, 180);
    EXPECT_EQ(D->mySC, 10);
    EXPECT_EQ(D->mySCS, 2);
    EXPECT_EQ(D->mySAC, 1);
    // Change everything, then Restore goes back to the applied values.
    D->h2BtnClick(D);
    D->RadioGroup1->SetItemIndex(0);
    D->RadioGroup2->SetItemIndex(0);
    D->RadioGroup3->SetItemIndex(0);
    D->Edit1->SetText("C:\\b.wav");
    D->CheckBox1->SetChecked(false);
    // Restore brings back the values last applied, not those loaded by FormActivate: 180 s shows
    // as 0/3/0 and RadioGroup3 returns to item 1.
    D->FukkiBtnClick(D);
    ExpectSplit("0", "3", "0");
    EXPECT_EQ(D->RadioGroup1->GetItemIndex(), 10);
    EXPECT_EQ(D->RadioGroup2->GetItemIndex(), 2);
    EXPECT_EQ(D->RadioGroup3->GetItemIndex(), 1);
    EXPECT_EQ(D->Edit1->GetText(), "C:\\a.wav");
    EXPECT_TRUE(D->CheckBox1->GetChecked());
    // With the box checked again, the path edit is enabled again.
    EXPECT_TRUE(D->Edit1->GetEnabled());
}

TEST_F(FormXOps, BuiltInAlarmDisablesTheFileControlsAndKeepsThePath)
{
    D->doDef = true;
    D->myWav = "C:\\keep.wav";
    D->FInitialized = false;
    // doDef true leaves the box unchecked and greys the path edit and SanBtn, yet the stored path
    // is still shown in the disabled edit.
    D->FormActivate(D);
    EXPECT_FALSE(D->CheckBox1->GetChecked());
    EXPECT_FALSE(D->Edit1->GetEnabled());
    EXPECT_EQ(D->Edit1->GetColor(), clInactiveCaption);
    EXPECT_FALSE(D->SanBtn->GetEnabled());
    EXPECT_EQ(D->Edit1->GetText(), "C:\\keep.wav");
    // OK sets the modal result and, with the file controls disabled, leaves doDef true and myWav
    // as it was.
    D->OKBtnClick(D);
    EXPECT_EQ(D->GetModalResult(), mrOk);
    EXPECT_TRUE(D->doDef);
    EXPECT_EQ(D->myWav, "C:\\keep.wav");
    D->CheckBox1->SetChecked(true);  // its click enables them again
    EXPECT_TRUE(D->Edit1->GetEnabled());
    EXPECT_EQ(D->Edit1->GetColor(), clWindow);
    // Clears the result so the shared dialog does not carry mrOk into another test.
    D->SetModalResult(mrNone);
}

// ---- the modal run from the countdown window --------------------------------------------

class OpenSettings : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // One countdown window for the whole suite; it owns every dialog opened below and is shown
        // before any test runs.
        W = new TForm1(nullptr);
        W->AfterConstruction();
        W->Show();
        PumpFor(200);
    }
    static void TearDownTestSuite() { delete W; }
    // Opens timer 1's dialog; act runs once the dialog is shown and active.
    TModalResult Open(const std::function<void(TFormX*)>& act)
    {
        // The timer has to fire inside the modal loop of OpenTimerSettings, which returns only
        // once act has closed the dialog; it checks every 100 ms.
        TThreadTimer t(nullptr);
        t.SetInterval(100);
        bool done = false;
        t.SetOnTimer([&](TObject*) {
            // Waits until the global FormX exists, its window is visible and its activation has
            // set FInitialized, so act sees a dialog already filled from timer 1's values; done
            // makes act run only once.
            if (done || !FormX || !IsWindowVisible(FormX->Handle()) || !FormX->FInitialized) return;
            done = true;
            act(FormX);
        });
        Result = mrNone;
        TFormX* before = FormX;
        (void)before;
        // Blocks until the dialog is closed, by a button, a key or the close box.
        W->OpenTimerSettings(1);
        // Stops the timer before it is destroyed at the end of Open.
        t.SetEnabled(false);
        return Result;
    }
    static TForm1* W;
    TModalResult Result = mrNone;
};
TForm1* OpenSettings::W = nullptr;

TEST_F(OpenSettings, PlacementFollowsTheScreensSize)
{
    int sw = Screen->GetWidth(), sh = Screen->GetHeight();
    // A window position and the dialog position expected for it: the dialog sits 27 pixels above
    // the window (300 gives 273), is held at 0 near the top (10 gives 0) and moves up when too low
    // (sh - 100 gives sh - 191); a left of -50 is kept, while near the right edge (sw - 120) the
    // dialog moves 173 pixels further left.
    struct Case {
        int left, top, dlgLeft, dlgTop;
    } cases[] = {
        {100, 10, 100, 0},
        {100, 300, 100, 273},
        {100, sh - 100, 100, sh - 191},
        {-50, 200, -50, 173},
        {sw - 120, 200, sw - 293, 173},
    };
    for (const Case& c : cases) {
        W->SetBounds(c.left, c.top, W->GetWidth(), W->GetHeight());
        int left = 0, top = 0;
        std::string caption;
        HWND owner = nullptr;
        Open([&](TFormX* d) {
            left = d->GetLeft();
            top = d->GetTop();
            caption = d->GetCaption();
            owner = GetWindow(d->Handle(), GW_OWNER);
            // Posted rather than sent, so the click is handled by the modal loop after act has
            // returned, and ends the run as Cancel.
            PostMessageA(d->CanselBtn->Handle(), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(left, c.dlgLeft) << c.left;
        EXPECT_EQ(top, c.dlgTop) << c.top;
        EXPECT_EQ(caption, "タイマー1 設定");
        // The dialog's owner window is the countdown window.
        EXPECT_EQ(owner, W->Handle());
    }
    // Puts the window back at 100, 300 for the tests that follow.
    W->SetBounds(100, 300, W->GetWidth(), W->GetHeight());
}

TEST_F(OpenSettings, OkCopiesBackAndShowsTheIdleTextCancelAndCloseBoxCopyNothing)
{
    // Timer 1 is index 0 of each of these arrays.
    W->myTime[0] = 125;
    W->mySC[0] = 3;
    W->mySCS[0] = 1;
    W->mySAC[0] = 0;
    W->doDef[0] = true;
    W->myWav[0] = "";
    W->jyo_0 = false;
    // Cancel after changing values and applying: nothing comes back.
    Open([](TFormX* d) {
        d->m5BtnClick(d);
        d->RadioGroup1->SetItemIndex(7);
        // Applied inside the dialog only: Cancel must still leave the window's values alone.
        d->TekiyoBtnClick(d);
        PostMessageA(d->CanselBtn->Handle(), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(W->myTime[0], 125);
    EXPECT_EQ(W->mySC[0], 3);
    // The close box: result 2, nothing copied.
    Open([](TFormX* d) {
        d->m5BtnClick(d);
        // The close box, through the system menu command.
        PostMessageA(d->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(W->myTime[0], 125);
    // OK: all six back, and the label shows the new preset.
    W->Lb[0]->SetCaption("x");
    Open([](TFormX* d) {
        d->m15BtnClick(d);
        d->RadioGroup1->SetItemIndex(9);
        d->RadioGroup2->SetItemIndex(2);
        d->RadioGroup3->SetItemIndex(1);
        // Checking the box chooses the file, so doDef comes back false.
        d->CheckBox1->SetChecked(true);
        d->Edit1->SetText("C:\\x.wav");
        PostMessageA(d->OKBtn->Handle(), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(W->myTime[0], 900);
    EXPECT_EQ(W->mySC[0], 9);
    EXPECT_EQ(W->mySCS[0], 2);
    EXPECT_EQ(W->mySAC[0], 1);
    EXPECT_FALSE(W->doDef[0]);
    EXPECT_EQ(W->myWav[0], "C:\\x.wav");
    // The label shows the new duration as plain seconds.
    EXPECT_EQ(W->Lb[0]->GetCaption(), "900");
}

TEST_F(OpenSettings, EnterGivesOkAndEscDoesNothing)
{
    W->myTime[0] = 77;
    std::atomic<HWND> dialog{nullptr};
    std::atomic<int> openAfterEsc{-1};
    std::thread input;
    Open([&](TFormX* d) {
        // A new preset that only OK brings back.
        d->m1BtnClick(d);
        d->SetActiveControl(d->OKBtn);
        // Stored in an atomic because the input thread reads it.
        dialog = d->Handle();
        // Real keystrokes need the dialog in the foreground and the modal loop running to handle
        // them, so they come from a second thread while act returns to the loop.
        input = std::thread([&] {
            // Waits up to 300 times 10 ms for the dialog to reach the foreground, then 200 ms more
            // before typing.
            for (int i = 0; i < 300 && GetForegroundWindow() != dialog.load(); ++i) Sleep(10);
            Sleep(200);
            SendKey(VK_ESCAPE, false), SendKey(VK_ESCAPE, true);
            Sleep(400);
            // Esc must leave the dialog open, since no button has the cancel role.
            openAfterEsc = IsWindowVisible(dialog) ? 1 : 0;
            // Enter with OKBtn focused clicks it, which ends the run and copies back the 60 s
            // preset.
            SendKey(VK_RETURN, false), SendKey(VK_RETURN, true);
        });
    });
    // Joined only after Open returns, so the atomics captured by reference outlive the thread.
    input.join();
    EXPECT_EQ(openAfterEsc.load(), 1);
    EXPECT_EQ(W->myTime[0], 60);
}


// No button has the default role: Enter on a control that is not a button
// ends nothing, and the values changed in the dialog stay uncommitted.
TEST_F(OpenSettings, EnterOnAControlThatIsNoButtonEndsNothing)
{
    struct Case {
        const char* name;
        // Each case's lambda captures nothing, so it converts to a plain function pointer that
        // picks the control to focus.
        TWinControl* (*control)(TFormX*);
    } cases[] = {
        {"WAV path", [](TFormX* d) -> TWinControl* { return d->Edit1; }},
        {"check box", [](TFormX* d) -> TWinControl* { return d->CheckBox1; }},
        {"radio item", [](TFormX* d) -> TWinControl* { return d->RadioGroup2->Buttons(1); }},
        {"seconds edit", [](TFormX* d) -> TWinControl* { return d->IntEdit3; }},
    };
    for (const Case& c : cases) {
        W->myTime[0] = 77;
        W->doDef[0] = false;  // the path box is enabled
        std::atomic<HWND> dialog{nullptr};
        std::atomic<int> openAfterEnter{-1};
        std::thread input;
        Open([&](TFormX* d) {
            d->m1BtnClick(d);
            d->TekiyoBtnClick(d);  // applied in the dialog; only OK brings it back
            // Focus goes to the control under test before Enter is typed.
            c.control(d)->SetFocus();
            dialog = d->Handle();
            input = std::thread([&] {
                for (int i = 0; i < 300 && GetForegroundWindow() != dialog.load(); ++i) Sleep(10);
                Sleep(200);
                SendKey(VK_RETURN, false), SendKey(VK_RETURN, true);
                Sleep(400);
                openAfterEnter = IsWindowVisible(dialog) ? 1 : 0;
                // The close box ends the run without copying anything, so myTime must stay 77.
                PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            });
        });
        input.join();
        EXPECT_EQ(openAfterEnter.load(), 1) << c.name;
        EXPECT_EQ(W->myTime[0], 77) << c.name;
    }
}

// The dialog's window cannot be made: the exception leaves the opening, and
// the global dialog pointer does not dangle after it.
HHOOK gRefuseHook = nullptr;
// A CBT hook on this thread: returning nonzero for HCBT_CREATEWND makes Windows refuse the window
// being made, and that is done only for windows of class "TFormX"; every other notification is
// passed on.
LRESULT CALLBACK RefuseDialogWindow(int code, WPARAM wp, LPARAM lp)
{
    char cls[32] = "";
    if (code == HCBT_CREATEWND && GetClassNameA(reinterpret_cast<HWND>(wp), cls, sizeof cls) &&
        lstrcmpA(cls, "TFormX") == 0)
        return 1;
    return CallNextHookEx(gRefuseHook, code, wp, lp);
}

TEST_F(OpenSettings, AnOpeningThatRaisesLeavesNoDialogBehind)
{
    W->myTime[0] = 77;
    // The hook watches only the current thread, where the dialog's window would be made.
    gRefuseHook = SetWindowsHookExA(WH_CBT, &RefuseDialogWindow, nullptr, GetCurrentThreadId());
    ASSERT_NE(gRefuseHook, nullptr);
    EXPECT_THROW(W->OpenTimerSettings(1), EOutOfResources);
    // Unhooked after the call, so later windows can be made again.
    UnhookWindowsHookEx(gRefuseHook);
    // After the failed opening the global dialog pointer must be null, not left pointing at the
    // dialog object whose window could not be made.
    EXPECT_EQ(FormX, nullptr);
    EXPECT_EQ(W->myTime[0], 77);
}

}  // namespace
