// The standard controls over the system's windows (edit, button, check box,
// radio group, spin edit), the focus model of forms, modal runs, tool tips
// and the file-open dialog: real windows under the X display, real messages
// and, where the system's own handling matters, real keys and mouse.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <imm.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "Controls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FormStream.h"
#include "FormText.h"
#include "Forms.h"
#include "Spin.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TestUtil.h"
#include "ThTimer.h"
#include "TypInfo.h"

namespace {

// ---- real input -------------------------------------------------------------------------

void Press(WORD vk)
{
    SendKey(vk, false);
    SendKey(vk, true);
}

void ShiftPress(WORD vk)
{
    SendKey(VK_SHIFT, false);
    Press(vk);
    SendKey(VK_SHIFT, true);
}

void MoveTo(POINT p) { SendMouse(MOUSEEVENTF_MOVE, p.x, p.y); }

// Input for a window while this thread is inside a loop (a modal run, a
// system dialog) comes from another thread, step by step.
class TInputThread {
public:
    explicit TInputThread(std::function<void()> script)
        : FThread([this, script, ui = GetCurrentThreadId()] {
              script();
              Done = true;
              PostThreadMessageA(ui, WM_NULL, 0, 0);
          })
    {
    }
    ~TInputThread() { FThread.join(); }
    std::atomic<bool> Done{false};

private:
    std::thread FThread;
};


// Keys go to the foreground window: the form's comes to the front first.
bool BringToForeground(TForm* f)
{
    HWND h = f->Handle();
    SetForegroundWindow(h);
    return PumpUntil([h] { return GetForegroundWindow() == h && GetActiveWindow() == h; }, 3000);
}

struct TFree {
    void operator()(TComponent* c) const { FreeComponent(c); }
};

// A control's name, or its caption when it has none (a radio group's item).
std::string Name(TObject* o)
{
    auto* c = dynamic_cast<TComponent*>(o);
    if (!c) return "-";
    auto* control = dynamic_cast<TControl*>(o);
    return c->GetName().empty() && control ? control->GetCaption() : c->GetName();
}

// Beeps of rejected keys, counted instead of sounded.
class BeepCounter {
public:
    BeepCounter()
    {
        gBeeps = 0;
        ControlsMessageBeep = &CountBeep;
    }
    ~BeepCounter() { ControlsMessageBeep = ::MessageBeep; }
};

// ---- a form with one of each control, for the focus and key tests -----------------------

class StdForm : public ::testing::Test {
public:
    // One window for all these tests: showing a window costs seconds under a
    // display without a window manager.
    static void SetUpTestSuite()
    {
        F = new TForm(nullptr);
        F->SetName("F");
        F->SetBorderStyle(bsSingle);
        F->SetBounds(200, 150, 420, 260);
        auto make = [](TWinControl* c, const char* name, int x, int y, int w, int h) {
            c->SetName(name);
            c->SetBounds(x, y, w, h);
            c->SetParent(F);
        };
        Edit1 = new TEdit(F);
        make(Edit1, "Edit1", 10, 10, 150, 21);
        Edit2 = new TEdit(F);
        make(Edit2, "Edit2", 10, 40, 150, 21);
        Spin = new TCSpinEdit(F);
        make(Spin, "Spin", 10, 70, 81, 21);
        Btn1 = new TButton(F);
        make(Btn1, "Btn1", 200, 10, 75, 25);
        Btn2 = new TButton(F);
        make(Btn2, "Btn2", 200, 40, 75, 25);
        Check = new TCheckBox(F);
        make(Check, "Check", 200, 80, 120, 17);
        Group = new TRadioGroup(F);
        make(Group, "Group", 10, 110, 285, 60);
        for (const char* item : {"A", "B", "C"}) Group->GetItems()->Add(item);
        Group->SetColumns(3);
        F->Show();
        PumpFor(200);
    }
    static void TearDownTestSuite()
    {
        FreeComponent(F);
        F = nullptr;
    }
    void SetUp() override
    {
        Log.clear();
        for (TWinControl* c : std::vector<TWinControl*>{Edit1, Edit2, Spin, Btn1, Btn2, Check}) {
            c->OnEnter = [this](TObject* s) { Log.push_back("enter " + Name(s) + " at " + Name(F->GetActiveControl())); };
            c->OnExit = [this](TObject* s) { Log.push_back("exit " + Name(s) + " at " + Name(F->GetActiveControl())); };
            c->SetTabStop(true);
        }
        Btn1->OnClick = [this](TObject*) { Log.push_back("click Btn1"); };
        Btn2->OnClick = [this](TObject*) { Log.push_back("click Btn2"); };
        Btn1->SetDefault(false);
        Btn2->SetCancel(false);
        Group->SetItemIndex(-1);
        ASSERT_TRUE(BringToForeground(F));
        Edit1->SetFocus();
        PumpFor(30);
        Log.clear();
    }
    void TearDown() override
    {
        for (TWinControl* c : std::vector<TWinControl*>{Edit1, Edit2, Spin, Btn1, Btn2, Check}) {
            c->OnEnter = nullptr;
            c->OnExit = nullptr;
            c->OnKeyDown = nullptr;
            c->OnKeyPress = nullptr;
        }
        Edit1->OnChange = Edit2->OnChange = Spin->OnChange = nullptr;
        Btn1->OnClick = Btn2->OnClick = nullptr;
        Group->OnClick = nullptr;
        Check->OnClick = nullptr;
    }
    // A key as the message loop gets it from the focused window.
    void PostKey(TWinControl* to, WORD vk)
    {
        PostMessageA(to->Handle(), WM_KEYDOWN, vk, 1);
        PostMessageA(to->Handle(), WM_KEYUP, vk, 0xC0000001);
        PumpFor(30);
    }
    std::string Joined() const
    {
        std::string s;
        for (const std::string& e : Log) s += (s.empty() ? "" : "; ") + e;
        return s;
    }

    static TForm* F;
    static TEdit *Edit1, *Edit2;
    static TCSpinEdit* Spin;
    static TButton *Btn1, *Btn2;
    static TCheckBox* Check;
    static TRadioGroup* Group;
    std::vector<std::string> Log;
};

TForm* StdForm::F = nullptr;
TEdit* StdForm::Edit1 = nullptr;
TEdit* StdForm::Edit2 = nullptr;
TCSpinEdit* StdForm::Spin = nullptr;
TButton* StdForm::Btn1 = nullptr;
TButton* StdForm::Btn2 = nullptr;
TCheckBox* StdForm::Check = nullptr;
TRadioGroup* StdForm::Group = nullptr;

// ---- edits ----------------------------------------------------------------------------------

TEST_F(StdForm, TextSetByCodeRaisesOnChangeOnceAndEveryTypedChangeOnce)
{
    // A single-line edit gets a change notice from its window for a text set
    // in code, a multi-line one (the spin edit) none: once either way.
    struct Case {
        TCustomEdit* edit;
        WORD keys[3];
        const char* typed;
    };
    const Case cases[] = {{Edit1, {'K', 'Z', VK_BACK}, "k"}, {Spin, {'1', '2', VK_BACK}, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit->GetName());
        int changes = 0;
        c.edit->OnChange = [&](TObject* s) {
            EXPECT_EQ(s, c.edit);
            ++changes;
        };
        c.edit->SetText("abc");
        EXPECT_EQ(changes, 1);
        c.edit->SetText("abc");  // the text it has
        EXPECT_EQ(changes, 1);
        c.edit->SetText("");
        EXPECT_EQ(changes, 2);
        PumpFor(50);
        EXPECT_EQ(changes, 2);  // no late notice from the window

        changes = 0;
        c.edit->SetFocus();
        for (WORD k : c.keys) {
            int before = changes;
            Press(k);
            ASSERT_TRUE(PumpUntil([&] { return changes > before; }, 2000)) << "key " << k;
            PumpFor(30);
            EXPECT_EQ(changes, before + 1) << "key " << k;
        }
        EXPECT_EQ(c.edit->GetText(), c.typed);
        c.edit->OnChange = nullptr;
    }

    // Without a window the text is kept and the change raised all the same.
    TEdit loose(nullptr);
    int changes = 0;
    loose.OnChange = [&](TObject*) { ++changes; };
    loose.SetText("x");
    loose.SetText("x");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(loose.HandleAllocated());
    EXPECT_EQ(loose.GetText(), "x");
}

TEST_F(StdForm, SelectionCountsBytesOfShiftJisText)
{
    Edit1->SetText("日本語abc");
    ASSERT_EQ(Edit1->GetText().size(), 9u);
    Edit1->SetSelStart(6);
    EXPECT_EQ(Edit1->GetSelStart(), 6);
    EXPECT_EQ(Edit1->GetSelLength(), 0);
    Edit1->SetSelLength(2);
    EXPECT_EQ(Edit1->GetSelStart(), 6);
    EXPECT_EQ(Edit1->GetSelLength(), 2);
    EXPECT_EQ(Edit1->GetSelText(), "ab");
    // The window put the caret where the bytes say: what is typed lands there.
    Edit1->SetSelText("X");
    EXPECT_EQ(Hex(Edit1->GetText()), Hex("日本語Xc"));
    EXPECT_EQ(Edit1->GetSelStart(), 7);

    // A selection the user makes reads in bytes too.
    Edit1->SetText("日本語abc");
    Edit1->SetFocus();
    Press(VK_HOME);
    for (int i = 0; i < 4; ++i) ShiftPress(VK_RIGHT);
    ASSERT_TRUE(PumpUntil([] { return Edit1->GetSelLength() == 7; }, 2000)) << Edit1->GetSelLength();
    EXPECT_EQ(Edit1->GetSelStart(), 0);
    EXPECT_EQ(Hex(Edit1->GetSelText()), Hex("日本語a"));
    Edit1->SelectAll();
    EXPECT_EQ(Edit1->GetSelLength(), 9);
}

TEST_F(StdForm, KeyHandlersChangeOrSwallowKeys)
{
    Edit2->SetText("");
    Edit2->SetFocus();
    Edit2->OnKeyPress = [](TObject*, char& k) {
        if (k == 'x') k = 0;  // swallowed
        if (k == 'a') k = 'b';
    };
    // Delete is the edit's key-down business (Backspace would be its character's).
    Edit2->OnKeyDown = [](TObject*, WORD& k, TShiftState) {
        if (k == VK_DELETE) k = 0;
    };
    for (WORD k : std::vector<WORD>{'A', 'X', 'C', VK_HOME, VK_DELETE}) Press(k);
    ASSERT_TRUE(PumpUntil([] { return Edit2->GetText().size() >= 2; }, 2000));
    PumpFor(100);
    EXPECT_EQ(Edit2->GetText(), "bc");
    EXPECT_EQ(Edit2->GetSelStart(), 0);
    Edit2->OnKeyDown = nullptr;
    Press(VK_DELETE);
    ASSERT_TRUE(PumpUntil([] { return Edit2->GetText() == "c"; }, 2000)) << Edit2->GetText();
}

TEST_F(StdForm, CharCaseReadOnlyAndMaxLength)
{
    Edit2->SetText("");
    Edit2->SetFocus();
    Log.clear();
    // The case is a style only a new window takes: made again, it keeps its
    // text and the focus, and nobody hears of an exit.
    Edit2->SetText("x");
    Edit2->SetCharCase(ecUpperCase);
    EXPECT_TRUE(Edit2->Focused());
    EXPECT_EQ(F->GetActiveControl(), Edit2);
    EXPECT_EQ(Joined(), "");
    EXPECT_EQ(Edit2->GetText(), "X");
    Edit2->SetText("");
    for (WORD k : {'A', 'B'}) Press(k);
    ASSERT_TRUE(PumpUntil([] { return Edit2->GetText().size() == 2; }, 2000));
    EXPECT_EQ(Edit2->GetText(), "AB");

    Edit2->SetMaxLength(3);
    for (WORD k : {'C', 'D'}) Press(k);
    PumpFor(200);
    EXPECT_EQ(Edit2->GetText(), "ABC");

    Edit2->SetReadOnly(true);
    Press(VK_BACK);
    PumpFor(200);
    EXPECT_EQ(Edit2->GetText(), "ABC");
    Edit2->SetReadOnly(false);
    Edit2->SetMaxLength(0);
    Edit2->SetCharCase(ecNormal);

    // The spin edit's button window is made again with the edit's.
    Spin->SetText("12");
    HWND before = Spin->Handle();
    Spin->SetCharCase(ecLowerCase);
    EXPECT_NE(Spin->Handle(), before);
    EXPECT_FALSE(IsWindow(before));
    ASSERT_TRUE(Spin->GetButton()->HandleAllocated());
    EXPECT_EQ(GetParent(Spin->GetButton()->Handle()), Spin->Handle());
    EXPECT_TRUE(IsWindowVisible(Spin->GetButton()->Handle()));
    EXPECT_EQ(Spin->GetText(), "12");
    Spin->SetCharCase(ecNormal);
}

// ---- focus ---------------------------------------------------------------------------------

TEST_F(StdForm, EnterAndExitComeWithTheActiveControlAlreadyMoved)
{
    EXPECT_EQ(F->GetActiveControl(), Edit1);
    EXPECT_TRUE(Edit1->Focused());
    Edit2->SetFocus();
    EXPECT_EQ(Joined(), "exit Edit1 at Edit2; enter Edit2 at Edit2");
    // A click gives the window the focus itself: the same order.
    Log.clear();
    MoveTo(Edit1->ClientToScreen(POINT{20, 8}));
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([] { return Edit1->Focused(); }, 2000));
    PumpFor(50);
    MoveTo(POINT{2, 2});
    EXPECT_EQ(Joined(), "exit Edit2 at Edit1; enter Edit1 at Edit1");
    Edit2->SetFocus();

    // Real Tab and Shift+Tab along the tab order: the spin edit raises no
    // enter or exit of its own, the others do.
    Log.clear();
    Press(VK_TAB);
    ASSERT_TRUE(PumpUntil([] { return Spin->Focused(); }, 2000));
    Press(VK_TAB);
    ASSERT_TRUE(PumpUntil([] { return Btn1->Focused(); }, 2000));
    ShiftPress(VK_TAB);
    ASSERT_TRUE(PumpUntil([] { return Spin->Focused(); }, 2000));
    EXPECT_EQ(Joined(), "exit Edit2 at Spin; enter Btn1 at Btn1; exit Btn1 at Spin");
    EXPECT_EQ(F->GetActiveControl(), Spin);

    // A control without TabStop is passed over; round the end to the first.
    Btn2->SetTabStop(false);
    Btn1->SetFocus();
    Log.clear();
    Press(VK_TAB);
    ASSERT_TRUE(PumpUntil([] { return Check->Focused(); }, 2000));
    Press(VK_TAB);  // into the radio group: its first button, as none is checked
    ASSERT_TRUE(PumpUntil([] { return Group->Buttons(0)->Focused(); }, 2000));
    Press(VK_TAB);
    ASSERT_TRUE(PumpUntil([] { return Edit1->Focused(); }, 2000));
    EXPECT_EQ(Joined(), "exit Btn1 at Check; enter Check at Check; exit Check at A; enter Edit1 at Edit1");
    EXPECT_EQ(Group->GetItemIndex(), -1);  // Tab into a group checks nothing

    // WM_NEXTDLGCTL: next, previous, or the window named.
    F->Perform(WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(F->GetActiveControl(), Edit2);
    F->Perform(WM_NEXTDLGCTL, 1, 0);
    EXPECT_EQ(F->GetActiveControl(), Edit1);
    F->Perform(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Check->Handle()), TRUE);
    EXPECT_EQ(F->GetActiveControl(), Check);
    EXPECT_TRUE(Check->Focused());
}

TEST_F(StdForm, SwitchingToAnotherProgramRaisesNeitherEnterNorExit)
{
    Edit2->SetFocus();
    Log.clear();
    // A window of another thread stands in for another program.
    std::atomic<HWND> other{nullptr};
    std::atomic<bool> quit{false};
    std::thread t([&] {
        HWND h = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 500, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        other = h;
        while (!quit) {
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
            Sleep(5);
        }
        DestroyWindow(h);
    });
    ASSERT_TRUE(PumpUntil([&] { return other.load() != nullptr; }, 3000));
    SetForegroundWindow(other);
    EXPECT_TRUE(PumpUntil([&] { return !F->GetActive() && GetForegroundWindow() == other; }, 3000));
    PumpFor(100);
    ASSERT_TRUE(BringToForeground(F));
    EXPECT_TRUE(PumpUntil([] { return Edit2->Focused(); }, 2000));
    PumpFor(100);
    quit = true;
    t.join();
    EXPECT_EQ(F->GetActiveControl(), Edit2);
    EXPECT_EQ(Joined(), "");
}

TEST_F(StdForm, AFreedActiveControlIsForgotten)
{
    auto* e = new TEdit(F);
    e->SetParent(F);
    e->SetBounds(300, 200, 50, 21);
    e->SetFocus();
    EXPECT_EQ(F->GetActiveControl(), e);
    FreeComponent(e);
    EXPECT_EQ(F->GetActiveControl(), nullptr);
    // The focus goes on from the start of the tab order.
    F->Perform(WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(F->GetActiveControl(), Edit1);
    try {
        Edit1->SetVisible(false);
        Edit1->SetFocus();
        ADD_FAILURE() << "a hidden control took the focus";
    } catch (const EInvalidOperation&) {
    }
    Edit1->SetVisible(true);
}

TEST_F(StdForm, FontAndColourReachTheSystemWindow)
{
    auto font = [](TWinControl* c) { return reinterpret_cast<HFONT>(SendMessageA(c->Handle(), WM_GETFONT, 0, 0)); };
    EXPECT_EQ(font(Edit1), Edit1->GetFont()->Handle());
    TFont big;
    big.Height = -20;
    Edit1->SetFont(big);
    EXPECT_EQ(font(Edit1), Edit1->GetFont()->Handle());
    LOGFONTA lf{};
    GetObjectA(font(Edit1), sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -20);
    // A control that follows its form's font gets the new one sent as well.
    int height = F->GetFont()->Height;
    F->GetFont()->Height = -15;
    F->GetFont()->Changed();
    GetObjectA(font(Edit2), sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -15);
    GetObjectA(font(Btn1), sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -15);
    F->GetFont()->Height = height;
    F->GetFont()->Changed();
    Edit1->SetParentFont(true);

    // The edit paints its background in its colour, enabled or not.
    Edit1->SetText("");
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        Edit1->SetEnabled(enabled);
        Edit1->SetColor(enabled ? clYellow : clAqua);
        Edit1->Repaint();
        HDC dc = GetDC(Edit1->Handle());
        COLORREF c = GetPixel(dc, Edit1->GetClientWidth() - 10, Edit1->GetClientHeight() / 2);
        ReleaseDC(Edit1->Handle(), dc);
        EXPECT_EQ(c, enabled ? RGB(255, 255, 0) : RGB(0, 255, 255));
    }
    Edit1->SetEnabled(true);
    Edit1->SetColor(clWindow);
}

TEST_F(StdForm, TabOrderSetInCodeMovesTheControl)
{
    auto order = [] {
        std::vector<TWinControl*> list;
        F->GetTabOrderList(list);
        std::string s;
        for (TWinControl* c : list)
            if (c->GetParent() == F) s += Name(c) + " ";
        return s;
    };
    EXPECT_EQ(order(), "Edit1 Edit2 Spin Btn1 Btn2 Check Group ");
    Btn2->SetTabOrder(0);
    EXPECT_EQ(Btn2->GetTabOrder(), 0);
    EXPECT_EQ(Edit1->GetTabOrder(), 1);
    Edit1->SetTabOrder(99);  // beyond the end: the last
    EXPECT_EQ(order(), "Btn2 Edit2 Spin Btn1 Check Group Edit1 ");
    Edit1->SetTabOrder(0);
    Btn2->SetTabOrder(4);
    EXPECT_EQ(order(), "Edit1 Edit2 Spin Btn1 Btn2 Check Group ");
    TEdit loose(nullptr);
    EXPECT_EQ(loose.GetTabOrder(), -1);
}

TEST_F(StdForm, AnEditWithoutInputMethodHasNoInputContext)
{
    auto* e = new TEdit(F);
    e->SetImeMode(imDisable);  // before its window: applied when it is made
    e->SetParent(F);
    HWND h = e->Handle();
    HIMC imc = ImmGetContext(h);
    EXPECT_EQ(imc, nullptr);
    if (imc) ImmReleaseContext(h, imc);
    e->SetImeMode(imDontCare);
    imc = ImmGetContext(h);
    EXPECT_NE(imc, nullptr);
    if (imc) ImmReleaseContext(h, imc);
    // Open and closed: the editor's own state.
    for (TImeMode mode : {imOpen, imClose}) {
        e->SetImeMode(mode);
        imc = ImmGetContext(h);
        ASSERT_NE(imc, nullptr);
        EXPECT_EQ(ImmGetOpenStatus(imc) != FALSE, mode == imOpen);
        ImmReleaseContext(h, imc);
    }
    e->SetImeMode(imDisable);
    imc = ImmGetContext(h);
    EXPECT_EQ(imc, nullptr);
    if (imc) ImmReleaseContext(h, imc);
    FreeComponent(e);
}

// ---- buttons and dialog keys -------------------------------------------------------------

TEST_F(StdForm, EnterPressesTheFocusedButtonOrTheDefaultOneAndEscTheCancelOne)
{
    // No default, no cancel button: Enter in an edit and Esc do nothing.
    PostKey(Edit1, VK_RETURN);
    PostKey(Edit1, VK_ESCAPE);
    EXPECT_EQ(Joined(), "");
    // The focused button is pressed by Enter, whatever Default says.
    Btn2->SetFocus();
    Log.clear();
    PostKey(Btn2, VK_RETURN);
    EXPECT_EQ(Joined(), "click Btn2");

    Btn1->SetDefault(true);
    Btn2->SetCancel(true);
    Log.clear();
    PostKey(Btn2, VK_RETURN);  // a button has the focus: that one
    Edit1->SetFocus();
    Log.clear();
    PostKey(Edit1, VK_RETURN);  // an edit has it: the default one
    PostKey(Edit1, VK_ESCAPE);
    EXPECT_EQ(Joined(), "click Btn1; click Btn2");
    EXPECT_EQ(GetWindowLongA(Btn1->Handle(), GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
    Btn2->SetFocus();
    EXPECT_EQ(GetWindowLongA(Btn1->Handle(), GWL_STYLE) & 0xF, BS_PUSHBUTTON);
    EXPECT_EQ(GetWindowLongA(Btn2->Handle(), GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
    // A key used as a dialog key never reaches the control as a character.
    Edit1->SetFocus();
    Edit1->SetText("");
    int chars = 0;
    Edit1->OnKeyPress = [&](TObject*, char&) { ++chars; };
    PostKey(Edit1, VK_RETURN);
    PostKey(Edit1, VK_TAB);
    EXPECT_EQ(chars, 0);
    EXPECT_EQ(F->GetActiveControl(), Edit2);
}

TEST_F(StdForm, ControlThatWantsTheKeysKeepsThem)
{
    // The spin edit is multi-line: it wants Enter (and Esc) as characters,
    // and the arrows step it; it does not want Tab.
    BeepCounter beeps;
    Btn1->SetDefault(true);
    Spin->SetText("5");
    Spin->SetFocus();
    Log.clear();
    std::vector<WORD> downs;
    Spin->OnKeyDown = [&](TObject*, WORD& k, TShiftState) { downs.push_back(k); };
    PostKey(Spin, VK_RETURN);
    EXPECT_EQ(Joined(), "");  // the default button was not pressed
    EXPECT_EQ(gBeeps, 1);     // and Enter is no character of a number
    EXPECT_EQ(Spin->GetText(), "5");
    PostKey(Spin, VK_UP);
    PostKey(Spin, VK_UP);
    PostKey(Spin, VK_DOWN);
    EXPECT_EQ(Spin->GetValue(), 6);
    EXPECT_EQ(downs, (std::vector<WORD>{VK_RETURN, VK_UP, VK_UP, VK_DOWN}));
    PostKey(Spin, VK_TAB);
    EXPECT_EQ(F->GetActiveControl(), Btn1);
    // A button does not want the arrows: they move the focus among its siblings.
    PostKey(Btn1, VK_RIGHT);
    EXPECT_EQ(F->GetActiveControl(), Btn2);
    PostKey(Btn2, VK_LEFT);
    EXPECT_EQ(F->GetActiveControl(), Btn1);
}

TEST_F(StdForm, CheckedRaisesOnClickOnlyWhenTheStateChanges)
{
    Check->SetChecked(false);
    int clicks = 0;
    Check->OnClick = [&](TObject*) { ++clicks; };
    Check->SetChecked(true);
    Check->SetChecked(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(SendMessageA(Check->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    Check->SetChecked(false);
    EXPECT_EQ(clicks, 2);
    // The user's click toggles it: one click event.
    SendMessageA(Check->Handle(), BM_CLICK, 0, 0);
    PumpFor(30);
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(Check->GetChecked());
    EXPECT_EQ(SendMessageA(Check->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    // So does Space while it has the focus.
    Check->SetFocus();
    Press(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 4; }, 2000));
    EXPECT_FALSE(Check->GetChecked());
}

// ---- radio group --------------------------------------------------------------------------

TEST_F(StdForm, RadioGroupItemIndexIsClampedAndRaisesOnClickOnChange)
{
    int clicks = 0;
    Group->OnClick = [&](TObject*) { ++clicks; };
    struct Case {
        int set, want, clicks;
    };
    const Case cases[] = {{1, 1, 1}, {1, 1, 1}, {3, 2, 2}, {99, 2, 2}, {-1, -1, 3}, {-7, -1, 3}, {0, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        Group->SetItemIndex(c.set);
        EXPECT_EQ(Group->GetItemIndex(), c.want);
        EXPECT_EQ(clicks, c.clicks);
        for (int i = 0; i < Group->ButtonCount(); ++i)
            EXPECT_EQ(SendMessageA(Group->Buttons(i)->Handle(), BM_GETCHECK, 0, 0), i == c.want ? BST_CHECKED : 0);
    }
    // Clicking an item selects it.
    SendMessageA(Group->Buttons(2)->Handle(), BM_CLICK, 0, 0);
    PumpFor(30);
    EXPECT_EQ(Group->GetItemIndex(), 2);
    EXPECT_EQ(clicks, 5);
    EXPECT_TRUE(Group->Buttons(2)->Focused());
    // The arrows move the selection round the items.
    PostKey(Group->Buttons(2), VK_RIGHT);
    EXPECT_EQ(Group->GetItemIndex(), 0);
    EXPECT_TRUE(Group->Buttons(0)->Focused());
    PostKey(Group->Buttons(0), VK_UP);
    EXPECT_EQ(Group->GetItemIndex(), 2);
    EXPECT_EQ(clicks, 7);
    // Tab enters the group at the checked item.
    Edit1->SetFocus();
    Check->SetFocus();
    Press(VK_TAB);
    ASSERT_TRUE(PumpUntil([] { return Group->Buttons(2)->Focused(); }, 2000));
    // Fewer items: the index comes within them.
    Group->GetItems()->Delete(2);
    EXPECT_EQ(Group->GetItemIndex(), 1);
    EXPECT_EQ(Group->ButtonCount(), 2);
    Group->GetItems()->Add("C");
}

TEST(RadioGroup, ItemsFillTheColumnsTopToBottom)
{
    TForm f(nullptr);
    auto* g = new TRadioGroup(&f);
    g->SetParent(&f);
    g->SetBounds(0, 0, 285, 29);
    g->SetColumns(11);
    for (const char* s : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "N"}) g->GetItems()->Add(s);
    ASSERT_EQ(g->ButtonCount(), 11);
    for (int i = 1; i < 11; ++i) {
        EXPECT_EQ(g->Buttons(i)->GetTop(), g->Buttons(0)->GetTop());
        EXPECT_EQ(g->Buttons(i)->GetLeft() - g->Buttons(i - 1)->GetLeft(), 25);  // (285 - 10) / 11
    }
    EXPECT_GT(g->Buttons(0)->GetHeight(), 5);
    EXPECT_LE(g->Buttons(0)->GetTop() + g->Buttons(0)->GetHeight(), 29);
    EXPECT_EQ(g->Buttons(10)->GetCaption(), "N");

    g->SetColumns(2);
    g->SetBounds(0, 0, 200, 200);
    // 11 items in 2 columns: 6 rows, the second column starts with item 6.
    EXPECT_EQ(g->Buttons(5)->GetLeft(), g->Buttons(0)->GetLeft());
    EXPECT_GT(g->Buttons(5)->GetTop(), g->Buttons(4)->GetTop());
    EXPECT_GT(g->Buttons(6)->GetLeft(), g->Buttons(0)->GetLeft());
    EXPECT_EQ(g->Buttons(6)->GetTop(), g->Buttons(0)->GetTop());
    g->SetColumns(0);
    EXPECT_EQ(g->GetColumns(), 1);
    g->SetColumns(40);
    EXPECT_EQ(g->GetColumns(), 16);
}

// ---- spin edit -----------------------------------------------------------------------------

TEST_F(StdForm, SpinButtonPressFocusesTheEditFirstAndRepeatsWhileHeld)
{
    Spin->SetMinValue(0);
    Spin->SetMaxValue(1000);
    Spin->SetValue(0);
    Edit1->SetFocus();
    Log.clear();
    std::vector<double> steps;
    bool focusedAtFirstStep = false;
    double t0 = NowMs();
    Spin->OnChange = [&](TObject*) {
        if (steps.empty()) focusedAtFirstStep = F->GetActiveControl() == Spin && Spin->Focused();
        steps.push_back(NowMs() - t0);
    };
    TCSpinButton* b = Spin->GetButton();
    EXPECT_EQ(b->GetWidth(), 15);
    EXPECT_EQ(b->GetLeft() + b->GetWidth(), Spin->GetClientWidth());
    POINT up = b->ClientToScreen(POINT{7, 3});
    POINT away = F->ClientToScreen(POINT{380, 200});
    MoveTo(up);
    PumpFor(100);
    t0 = NowMs();
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    PumpFor(1000);
    size_t held = steps.size();
    // On a busy machine the loop may return late: the count allows for the
    // time it really held.
    const double heldMs = NowMs() - t0;
    // Moved off the button while still held: no steps; back on: they go on.
    MoveTo(away);
    PumpFor(100);
    size_t off = steps.size();
    PumpFor(400);
    EXPECT_EQ(steps.size(), off);
    MoveTo(up);
    EXPECT_TRUE(PumpUntil([&] { return steps.size() > off; }, kSettleMs));
    SendMouse(MOUSEEVENTF_LEFTUP);
    PumpFor(50);
    size_t released = steps.size();
    // Quiet: a repeat still running would step four times in this time.
    PumpFor(400);
    MoveTo(POINT{2, 2});
    EXPECT_EQ(steps.size(), released);

    EXPECT_TRUE(focusedAtFirstStep);
    EXPECT_EQ(Joined(), "exit Edit1 at Spin");
    ASSERT_GE(steps.size(), 4u);
    // One at the press, one after 400 ms, then one per 100 ms: no more than
    // the time it was held allows.
    EXPECT_LE(held, 2 + static_cast<size_t>((heldMs - 400) / 100)) << "held " << heldMs << " ms";
    EXPECT_EQ(Spin->GetValue(), static_cast<long>(steps.size()));

    // The pace, over presses of twelve steps each. The first step at the press:
    // one that waited for the delay would leave a first repeat one period after it.
    MoveTo(up);
    PumpFor(100);
    EXPECT_TRUE(RepeatKeepsPace(
        [&](double& sent) {
            steps.clear();
            sent = NowMs() - t0;  // the steps' own time base
            SendMouse(MOUSEEVENTF_LEFTDOWN);
            const bool repeated = PumpUntil([&] { return steps.size() >= 12; }, kSettleMs);
            SendMouse(MOUSEEVENTF_LEFTUP);
            EXPECT_TRUE(repeated) << steps.size() << " steps";
            PumpFor(50);
            return steps;
        },
        400, 100));
    PumpFor(300);

    // The lower half steps down.
    int before = static_cast<int>(Spin->GetValue());
    MoveTo(b->ClientToScreen(POINT{7, b->GetHeight() - 3}));
    PumpFor(100);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    PumpFor(100);
    SendMouse(MOUSEEVENTF_LEFTUP);
    PumpFor(100);
    MoveTo(POINT{2, 2});
    EXPECT_EQ(Spin->GetValue(), before - 1);
}

TEST_F(StdForm, SpinEditBoundsStepsAndTypedCharacters)
{
    BeepCounter beeps;
    Spin->SetMinValue(0);
    Spin->SetMaxValue(3);
    Spin->SetIncrement(2);
    Spin->SetValue(-5);
    EXPECT_EQ(Spin->GetText(), "0");
    Spin->UpClick(Spin);
    Spin->UpClick(Spin);
    Spin->UpClick(Spin);
    EXPECT_EQ(Spin->GetValue(), 3);
    Spin->DownClick(Spin);
    EXPECT_EQ(Spin->GetValue(), 1);
    // A value typed out of bounds is put in when the edit is left.
    Spin->SetFocus();
    Spin->SetText("9");
    Edit1->SetFocus();
    EXPECT_EQ(Spin->GetText(), "3");
    // No bounds when MinValue is not below MaxValue; steps stay in 32 bits.
    Spin->SetMaxValue(0);
    Spin->SetIncrement(1);
    Spin->SetValue(2147483647);
    Spin->UpClick(Spin);
    EXPECT_EQ(Spin->GetValue(), 2147483647);
    Spin->SetText("abc");
    EXPECT_EQ(Spin->GetValue(), 0);  // MinValue

    // Typing: digits and signs go in, other characters beep.
    Spin->SetText("");
    Spin->SetFocus();
    for (WORD k : std::vector<WORD>{'7', 'Q', VK_OEM_MINUS}) Press(k);
    ASSERT_TRUE(PumpUntil([] { return Spin->GetText().size() == 2; }, 2000));
    PumpFor(50);
    EXPECT_EQ(Spin->GetText(), "7-");
    EXPECT_EQ(gBeeps, 1);
    // Read-only: the steps only beep; without EditorEnabled nothing is typed.
    Spin->SetReadOnly(true);
    Spin->UpClick(Spin);
    EXPECT_EQ(gBeeps, 2);
    Spin->SetReadOnly(false);
    Spin->SetEditorEnabled(false);
    Press('5');
    Press(VK_BACK);
    PumpUntil([] { return gBeeps >= 4; }, kSettleMs);
    EXPECT_EQ(Spin->GetText(), "7-");
    EXPECT_EQ(gBeeps, 4);
    Spin->SetEditorEnabled(true);
}

// A spin edit made the way a derived one extends it: its own dispatch takes
// the enter and exit first and reaches the base's handling.
class TRevisedProbe : public TCSpinEdit {
public:
    using TCSpinEdit::TCSpinEdit;
    std::vector<std::string> Seen;
    void Dispatch(TMessage& m) override
    {
        if (m.Msg == CM_ENTER) {
            CMEnter(m);
            Seen.push_back("enter sel " + std::to_string(GetSelLength()));
            DoEnter();
            return;
        }
        if (m.Msg == CM_EXIT) {
            Seen.push_back("exit");
            DoExit();
            return;
        }
        TCSpinEdit::Dispatch(m);
    }
};

TEST_F(StdForm, ADerivedSpinEditTakesEnterAndExitFirst)
{
    auto* p = new TRevisedProbe(F);
    p->SetParent(F);
    p->SetBounds(300, 200, 81, 21);
    p->SetMinValue(0);
    p->SetMaxValue(5);
    p->SetText("123");
    int enters = 0;
    p->OnEnter = [&](TObject*) { ++enters; };
    p->SetFocus();  // from the keyboard's point of view: AutoSelect selects all
    Edit1->SetFocus();
    EXPECT_EQ(p->Seen, (std::vector<std::string>{"enter sel 3", "exit"}));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(p->GetText(), "123");  // the base's exit check did not run
    FreeComponent(p);
}

// ---- modal runs ------------------------------------------------------------------------------

class TModalProbe : public TForm {
public:
    explicit TModalProbe(TComponent* owner) : TForm(owner)
    {
        SetBorderStyle(bsDialog);
        SetBounds(260, 200, 240, 140);
        Ok = new TButton(this);
        Ok->SetName("Ok");
        Ok->SetCaption("OK");
        Ok->SetModalResult(mrOk);
        Ok->SetBounds(20, 60, 75, 25);
        Ok->SetParent(this);
        Cancel = new TButton(this);
        Cancel->SetName("Cancel");
        Cancel->SetModalResult(mrCancel);
        Cancel->SetBounds(110, 60, 75, 25);
        Cancel->SetParent(this);
        Edit = new TEdit(this);
        Edit->SetName("Edit");
        Edit->SetBounds(20, 20, 100, 21);
        Edit->SetParent(this);
        Edit->SetTabOrder(0);
        OnShow = [this](TObject*) { Events += "show;"; };
        OnActivate = [this](TObject*) {
            Events += "activate;";
            SetActiveControl(Ok);
            if (Activated) Activated();
        };
        OnClose = [this](TObject*, TCloseAction& a) {
            Events += "close;";
            if (KeepOpenOnce) {
                KeepOpenOnce = false;
                a = caNone;
            }
        };
    }
    TButton* Ok;
    TButton* Cancel;
    TEdit* Edit;
    std::string Events;
    bool KeepOpenOnce = false;
    std::function<void()> Activated;  // once the run has begun
};

TEST_F(StdForm, ShowModalReturnsTheButtonsResultWithTheOtherWindowsDisabled)
{
    std::unique_ptr<TModalProbe, TFree> d(new TModalProbe(Application));
    bool ownerDisabled = false, okFocused = false;
    d->Activated = [&] {
        ownerDisabled = !IsWindowEnabled(F->Handle());
        okFocused = d->Ok->Focused();
        PostMessageA(d->Ok->Handle(), BM_CLICK, 0, 0);
    };
    EXPECT_EQ(d->ShowModal(), mrOk);
    EXPECT_EQ(d->Events, "show;activate;close;");
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(okFocused);
    EXPECT_FALSE(IsWindowVisible(d->Handle()));
    EXPECT_TRUE(IsWindowEnabled(F->Handle()));
    // Owned by the window that was active.
    EXPECT_EQ(GetWindow(d->Handle(), GW_OWNER), F->Handle());
    EXPECT_TRUE(PumpUntil([] { return GetActiveWindow() == F->Handle(); }, 2000));

    // A shown form cannot be made modal.
    d->Show();
    EXPECT_THROW(d->ShowModal(), EInvalidOperation);
    d->Hide();
}

TEST_F(StdForm, TheCloseBoxEndsTheRunWithCancelUnlessOnCloseKeepsItOpen)
{
    std::unique_ptr<TModalProbe, TFree> d(new TModalProbe(Application));
    d->KeepOpenOnce = true;
    int rounds = 0;
    d->Activated = [&] {
        if (++rounds > 1) return;
        PostMessageA(d->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    // Once OnClose has kept it open, a second request ends it.
    TThreadTimer ticker(nullptr);
    ticker.SetInterval(400);
    ticker.SetOnTimer([&](TObject*) {
        if (d->Events == "show;activate;close;") PostMessageA(d->Handle(), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(d->ShowModal(), mrCancel);
    ticker.SetEnabled(false);
    EXPECT_EQ(d->Events, "show;activate;close;close;");
}

TEST_F(StdForm, ThreadPacedTimerTicksDuringTheModalRun)
{
    std::unique_ptr<TModalProbe, TFree> d(new TModalProbe(Application));
    TThreadTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.SetInterval(40);
    int ticks = 0, modalTicks = 0;
    timer.SetOnTimer([&](TObject*) {
        ++ticks;
        if (IsWindowVisible(d->Handle()) && !IsWindowEnabled(F->Handle())) ++modalTicks;
        if (ticks == 6) d->SetModalResult(mrRetry);
    });
    d->Activated = [&] { timer.SetEnabled(true); };
    double t0 = NowMs();
    EXPECT_EQ(d->ShowModal(), mrRetry);
    timer.SetEnabled(false);
    EXPECT_EQ(modalTicks, 6);
    EXPECT_LT(NowMs() - t0, 3000.0);
}

TEST_F(StdForm, RealEnterPressesTheFocusedButtonAndEscDoesNothing)
{
    std::unique_ptr<TModalProbe, TFree> d(new TModalProbe(Application));
    int okClicks = 0, cancelClicks = 0;
    d->Ok->OnClick = [&](TObject*) { ++okClicks; };
    d->Cancel->OnClick = [&](TObject*) { ++cancelClicks; };
    std::atomic<HWND> dialog{nullptr};
    d->Activated = [&] { dialog = d->Handle(); };
    std::atomic<int> resultWhileOpen{-1};
    TModalResult result;
    {
        TInputThread input([&] {
            if (!SleepUntil([&] { return dialog.load() && GetForegroundWindow() == dialog.load(); }, 5000)) return;
            Sleep(200);
            Press(VK_ESCAPE);
            // Quiet: a dialog that Esc closed would be gone well within this time.
            Sleep(400);
            resultWhileOpen = IsWindowVisible(dialog) ? 0 : 1;
            Press(VK_RETURN);
        });
        result = d->ShowModal();
        PumpUntil([&] { return input.Done.load(); }, 5000);
    }
    EXPECT_EQ(resultWhileOpen.load(), 0);  // Esc left it open
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(cancelClicks, 0);
}

TEST(Form, ConstraintsHoldTheSizeAgainstCodeAndTheSystem)
{
    TForm f(nullptr);
    TSizeConstraints* c = f.GetConstraints();
    c->MinWidth = c->MaxWidth = 293;
    c->MinHeight = c->MaxHeight = 191;
    c->Changed();
    EXPECT_EQ(f.GetWidth(), 293);  // from the default size
    EXPECT_EQ(f.GetHeight(), 191);
    f.SetBounds(10, 20, 500, 100);
    EXPECT_EQ(f.GetWidth(), 293);
    EXPECT_EQ(f.GetHeight(), 191);
    f.Show();
    HWND h = f.Handle();
    // Resizing the window from outside (its frame, another program) goes
    // through the limits the form gives the system.
    SetWindowPos(h, nullptr, 0, 0, 640, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(50);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 293);
    EXPECT_EQ(r.bottom - r.top, 191);
    EXPECT_EQ(f.GetWidth(), 293);
    MINMAXINFO mm{};
    SendMessageA(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    EXPECT_EQ(mm.ptMinTrackSize.x, 293);
    EXPECT_EQ(mm.ptMaxTrackSize.y, 191);
    // Without limits the size is free again.
    c->MinWidth = c->MaxWidth = c->MinHeight = c->MaxHeight = 0;
    c->Changed();
    f.SetBounds(10, 20, 400, 300);
    EXPECT_EQ(f.GetWidth(), 400);
}

TEST(ShowModal, TheDialogStaysAboveAStayOnTopOwner)
{
    std::unique_ptr<TForm, TFree> top(new TForm(Application));
    top->SetBorderStyle(bsNone);
    top->SetFormStyle(fsStayOnTop);
    top->SetBounds(100, 100, 300, 200);
    top->Show();
    ASSERT_TRUE(BringToForeground(top.get()));
    // Owned by its owner form, and by the active window when its owner is
    // no form.
    for (TComponent* owner : {static_cast<TComponent*>(top.get()), static_cast<TComponent*>(Application)}) {
        SCOPED_TRACE(owner == Application ? "application" : "form");
        std::unique_ptr<TModalProbe, TFree> d(new TModalProbe(owner));
        d->SetBounds(150, 150, 240, 140);  // over the stay-on-top window
        HWND atPoint = nullptr, ownerWindow = nullptr;
        d->Activated = [&] {
            ownerWindow = GetWindow(d->Handle(), GW_OWNER);
            atPoint = GetAncestor(WindowFromPoint(POINT{250, 250}), GA_ROOT);
            d->SetModalResult(mrOk);
        };
        EXPECT_EQ(d->ShowModal(), mrOk);
        EXPECT_EQ(ownerWindow, top->Handle());
        EXPECT_EQ(atPoint, d->Handle());
        ASSERT_TRUE(BringToForeground(top.get()));
    }
}

// Once the application is told to end, a modal form whose OnClose keeps it
// open is asked again when a message has come, not over and over: over a
// second it is asked a few times and the thread stays almost idle. A timer
// lets it close after that second. Terminate holds for the rest of the
// process, so the run has a process of its own.
TEST(ShowModal, DISABLED_KeptOpenAfterTerminate)
{
    std::unique_ptr<TForm, TFree> d(new TForm(Application));
    d->SetBounds(150, 150, 240, 140);
    const HWND h = d->Handle();
    int asks = 0;
    double firstAsk = 0, lastAsk = 0, cpuAtFirst = 0, cpuAtLast = 0;
    d->OnClose = [&](TObject*, TCloseAction& a) {
        const double now = NowMs(), cpu = ThreadCpuMs(GetCurrentThread());
        if (asks++ == 0) {
            firstAsk = now, cpuAtFirst = cpu;
            SetTimer(h, 1, 1000, nullptr);
        }
        lastAsk = now, cpuAtLast = cpu;
        a = now - firstAsk >= 950 ? caHide : caNone;
    };
    Application->Terminate();
    EXPECT_EQ(d->ShowModal(), mrCancel);
    KillTimer(h, 1);
    EXPECT_GE(lastAsk - firstAsk, 950.0);
    EXPECT_LE(asks, 20);
    EXPECT_LT(cpuAtLast - cpuAtFirst, 100.0) << "over " << lastAsk - firstAsk << " ms, asked " << asks << " times";
}

TEST(ShowModal, KeptOpenAfterTerminateItIsAskedAgainOnlyOnceAMessageCame)
{
    EXPECT_EQ(RunTestInChild("ShowModal.DISABLED_KeptOpenAfterTerminate", 60000), 0u);
}

// ---- tool tips -----------------------------------------------------------------------------

TEST(Hint, TheShortPartComesBeforeTheFirstBar)
{
    struct Case {
        const char* hint;
        const char* shortPart;
        const char* longPart;
    };
    const Case cases[] = {
        {"", "", ""},
        {"plain", "plain", "plain"},
        {"short|long", "short", "long"},
        {"|long", "", "long"},
        {"a|b|c", "a", "b|c"},
        {"一行目\r\n二行目|長い", "一行目\r\n二行目", "長い"},
        {"ポ|x", "ポ", "x"},  // the second byte of ポ is '|'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(Hex(GetShortHint(c.hint)), Hex(c.shortPart));
        EXPECT_EQ(Hex(GetLongHint(c.hint)), Hex(c.longPart));
    }
}

// A group box that notes the text it hands the tool tip.
class THintProbe : public TGroupBox {
public:
    using TGroupBox::TGroupBox;
    std::string Told;
    void Dispatch(TMessage& m) override
    {
        TGroupBox::Dispatch(m);
        if (m.Msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(m.LParam)->code == TTN_GETDISPINFOA)
            Told = reinterpret_cast<NMTTDISPINFOA*>(m.LParam)->lpszText;
    }
};

TEST(Hint, ToolTipShowsTheShortHintInItsLinesWhereShowHintHolds)
{
    std::unique_ptr<TForm, TFree> f(new TForm(nullptr));
    f->SetBorderStyle(bsNone);
    f->SetFormStyle(fsStayOnTop);
    f->SetBounds(100, 100, 400, 200);
    auto* one = new THintProbe(f.get());
    one->SetBounds(10, 10, 100, 60);
    one->SetHint("一行|長いヒント");
    one->SetShowHint(true);
    one->SetParent(f.get());
    auto* two = new THintProbe(f.get());
    two->SetBounds(150, 10, 100, 60);
    two->SetHint("一行目\r\n二行目|長いヒント");
    two->SetParent(f.get());
    auto* none = new THintProbe(f.get());
    none->SetBounds(290, 10, 100, 60);
    none->SetHint("見えない");
    none->SetParent(f.get());
    // ParentShowHint: follows the form until ShowHint is set.
    f->SetShowHint(true);
    EXPECT_TRUE(two->GetShowHint());
    none->SetShowHint(false);
    f->SetShowHint(false);
    EXPECT_TRUE(two->GetShowHint() == false && one->GetShowHint());
    two->SetShowHint(true);
    EXPECT_FALSE(two->GetParentShowHint());
    f->Show();
    PumpFor(200);

    auto hover = [&](TControl* c) -> int {
        MoveTo(POINT{2, 2});
        PumpUntil([] { return !ToolTipWindow() || !IsWindowVisible(ToolTipWindow()); }, 3000);
        PumpFor(300);
        POINT p = c->ClientToScreen(POINT{50, 30});
        MoveTo(p);
        PumpFor(50);
        MoveTo(POINT{p.x + 1, p.y});
        HWND tip = nullptr;
        bool shown = PumpUntil(
            [&] {
                tip = ToolTipWindow();
                return tip && IsWindowVisible(tip);
            },
            2500);
        if (!shown) return 0;
        RECT r;
        GetWindowRect(tip, &r);
        return r.bottom - r.top;
    };
    int h1 = hover(one);
    EXPECT_GT(h1, 0);
    EXPECT_EQ(Hex(one->Told), Hex("一行"));
    int h2 = hover(two);
    EXPECT_EQ(Hex(two->Told), Hex("一行目\r\n二行目"));
    EXPECT_GT(h2, h1 + h1 / 2) << "two lines: " << h2 << ", one line: " << h1;
    EXPECT_EQ(hover(none), 0);
    EXPECT_EQ(none->Told, "");
    MoveTo(POINT{2, 2});

    // A radio button with no hint of its own shows its group's.
    auto* group = new TRadioGroup(f.get());
    group->SetBounds(10, 100, 200, 60);
    group->GetItems()->Add("x");
    group->SetHint("グループ|長い");
    group->SetShowHint(true);
    group->SetParent(f.get());
    HWND tip = ToolTipWindow();
    ASSERT_TRUE(tip);
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = tip;
    info.hdr.code = TTN_GETDISPINFOA;
    HWND button = group->Buttons(0)->Handle();
    // As the tip asks: the tool is the button's own window.
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(button);
    SendMessageA(button, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_TRUE(info.lpszText);
    EXPECT_EQ(Hex(info.lpszText), Hex("グループ"));
}

// ---- file-open dialog ----------------------------------------------------------------------

OPENFILENAMEA gSeen;
std::string gSeenFilter, gSeenFile, gSeenDefExt;
const char* gChoose = nullptr;  // what the stand-in picks; null: cancelled

BOOL WINAPI FakeGetOpenFileName(LPOPENFILENAMEA ofn)
{
    gSeen = *ofn;
    gSeenFilter.clear();
    if (ofn->lpstrFilter) {  // up to and with the empty string that ends it
        const char* p = ofn->lpstrFilter;
        while (*p) p += std::strlen(p) + 1;
        gSeenFilter.assign(ofn->lpstrFilter, static_cast<size_t>(p - ofn->lpstrFilter + 1));
    }
    gSeenFile = ofn->lpstrFile;
    gSeenDefExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "(none)";
    if (!gChoose) return FALSE;
    lstrcpynA(ofn->lpstrFile, gChoose, static_cast<int>(ofn->nMaxFile));
    ofn->nFilterIndex = 2;
    return TRUE;
}

TEST(OpenDialog, HandsItsSettingsToTheSystemAndTakesTheChoiceBack)
{
    DialogsGetOpenFileName = &FakeGetOpenFileName;
    TOpenDialog d(nullptr);
    d.DefaultExt = ".wav";
    d.Filter = "Wavファイル|*.wav|すべて|*.*";
    d.Options = 1u << ofEnableSizing | 1u << ofFileMustExist | 1u << ofPathMustExist;
    d.InitialDir = "C:\\sounds";
    d.Title = "音を選ぶ";
    d.FileName = "C:\\sounds\\old.wav";
    gChoose = nullptr;
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(d.FileName, "C:\\sounds\\old.wav");
    std::string filter = std::string("Wavファイル") + '\0' + "*.wav" + '\0' + "すべて" + '\0' + "*.*" + '\0' + '\0';
    EXPECT_EQ(Hex(gSeenFilter), Hex(filter));
    EXPECT_EQ(gSeenDefExt, "wav");
    EXPECT_EQ(gSeenFile, "C:\\sounds\\old.wav");
    EXPECT_GE(gSeen.nMaxFile, static_cast<DWORD>(MAX_PATH));
    EXPECT_STREQ(gSeen.lpstrInitialDir, "C:\\sounds");
    EXPECT_EQ(Hex(gSeen.lpstrTitle), Hex("音を選ぶ"));
    EXPECT_EQ(gSeen.nFilterIndex, 1u);
    const DWORD want = OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    EXPECT_EQ(gSeen.Flags, want);

    gChoose = "D:\\ベル.wav";
    EXPECT_TRUE(d.Execute());
    EXPECT_EQ(Hex(d.FileName), Hex("D:\\ベル.wav"));
    EXPECT_EQ(d.FilterIndex, 2);
    d.Options = 0;
    d.DefaultExt = "";
    d.Filter = "";
    d.Execute();
    EXPECT_EQ(gSeen.Flags, static_cast<DWORD>(OFN_EXPLORER));
    EXPECT_EQ(gSeenDefExt, "(none)");
    EXPECT_EQ(gSeen.lpstrFilter, nullptr);
    DialogsGetOpenFileName = ::GetOpenFileNameA;
}

TEST(OpenDialog, AFilterIsCutOnlyAtBarCharacters)
{
    DialogsGetOpenFileName = &FakeGetOpenFileName;
    gChoose = nullptr;
    struct Case {
        const char* filter;
        std::string system;
    };
    const Case cases[] = {
        // The second bytes of ポ (83 7C) and − (81 7C) are bars as bytes.
        {"レポート|*.txt", std::string("レポート") + '\0' + "*.txt" + '\0' + '\0'},
        {"音−短い|*.wav|すべて|*.*",
         std::string("音−短い") + '\0' + "*.wav" + '\0' + "すべて" + '\0' + "*.*" + '\0' + '\0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        TOpenDialog d(nullptr);
        d.Filter = c.filter;
        d.Execute();
        EXPECT_EQ(Hex(gSeenFilter), Hex(c.system));
    }
    DialogsGetOpenFileName = ::GetOpenFileNameA;
}

// The system dialog of this thread whose caption is title, once it is shown.
HWND FindDialog(DWORD thread, const char* title)
{
    struct Look {
        const char* title;
        HWND found;
    } look{title, nullptr};
    EnumThreadWindows(
        thread,
        [](HWND h, LPARAM p) {
            auto* l = reinterpret_cast<Look*>(p);
            char text[128];
            GetWindowTextA(h, text, sizeof text);
            if (!IsWindowVisible(h) || lstrcmpA(text, l->title) != 0) return TRUE;
            l->found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&look));
    return look.found;
}

TEST(OpenDialog, TheRealDialogIsClosedFromAnotherThreadAndTicksGoOnMeanwhile)
{
    std::string dir = ScratchDir("opendlg");
    std::string file = dir + "\\tone.wav";
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fputs("RIFF", out);
    std::fclose(out);

    TThreadTimer timer(nullptr);
    timer.SetInterval(50);
    std::atomic<int> ticks{0};
    timer.SetOnTimer([&](TObject*) { ++ticks; });
    DWORD ui = GetCurrentThreadId();
    struct Case {
        UINT command;
        bool chosen;
    };
    for (Case c : {Case{IDCANCEL, false}, Case{IDOK, true}}) {
        SCOPED_TRACE(c.command);
        TOpenDialog d(nullptr);
        d.Title = "kz open test";
        d.Filter = "Wav|*.wav";
        d.DefaultExt = ".wav";
        d.Options = 1u << ofFileMustExist | 1u << ofHideReadOnly;
        d.FileName = file;
        ticks = 0;
        std::atomic<int> ticksSeen{-1};
        bool result;
        {
            TInputThread closer([&] {
                HWND dlg = nullptr;
                if (!SleepUntil([&] { return (dlg = FindDialog(ui, "kz open test")) != nullptr; }, 15000)) return;
                // Five ticks while the dialog runs: 250 ms on a quiet machine.
                SleepUntil([&] { return ticks.load() >= 5; }, kSettleMs);
                ticksSeen = ticks.load();
                PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(c.command, BN_CLICKED), 0);
            });
            result = d.Execute();
            PumpUntil([&] { return closer.Done.load(); }, 5000);
        }
        EXPECT_EQ(result, c.chosen);
        EXPECT_GE(ticksSeen.load(), 5);
        if (c.chosen) EXPECT_EQ(lstrcmpiA(d.FileName.c_str(), file.c_str()), 0) << d.FileName;
        else EXPECT_EQ(d.FileName, file);
    }
    timer.SetEnabled(false);
    DeleteFileA(file.c_str());
    RemoveDirectoryA(dir.c_str());
}

// ---- form data -----------------------------------------------------------------------------

// The compiled form (tests/formdata/TStdDialog.frm): every new class goes
// through the form compiler and comes back from the program's resource.
class TStdDialog : public TForm {
public:
    explicit TStdDialog(TComponent* AOwner) : TForm(AOwner) { ReadComponentResource(this); }
    TButton* OKBtn = nullptr;
    TButton* CanselBtn = nullptr;
    TCSpinEdit* Spin1 = nullptr;
    TEdit* Edit1 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TRadioGroup* RadioGroup2 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    std::string Calls;
    void FormShow(TObject*) { Calls += "show;"; }
    void FormActivate(TObject*) { Calls += "activate;"; }
    void OKBtnClick(TObject*) { Calls += "ok;"; }
    void Spin1Change(TObject*) { Calls += "spin;"; }
    void CheckBox1Click(TObject*) { Calls += "check;"; }
};

PUBLISHED(TStdDialog, TForm)
{
    p.Field("OKBtn", &TStdDialog::OKBtn);
    p.Field("CanselBtn", &TStdDialog::CanselBtn);
    p.Field("Spin1", &TStdDialog::Spin1);
    p.Field("Edit1", &TStdDialog::Edit1);
    p.Field("CheckBox1", &TStdDialog::CheckBox1);
    p.Field("RadioGroup2", &TStdDialog::RadioGroup2);
    p.Field("GroupBox1", &TStdDialog::GroupBox1);
    p.Field("OpenDialog1", &TStdDialog::OpenDialog1);
    p.Method("FormShow", &TStdDialog::FormShow);
    p.Method("FormActivate", &TStdDialog::FormActivate);
    p.Method("OKBtnClick", &TStdDialog::OKBtnClick);
    p.Method("Spin1Change", &TStdDialog::Spin1Change);
    p.Method("CheckBox1Click", &TStdDialog::CheckBox1Click);
}

void CheckStdDialog(TStdDialog& d)
{
    ASSERT_TRUE(d.OKBtn && d.CanselBtn && d.Spin1 && d.Edit1 && d.CheckBox1 && d.RadioGroup2 && d.GroupBox1 &&
                d.OpenDialog1);
    EXPECT_FALSE(d.HandleAllocated());  // reading makes no window
    EXPECT_EQ(Hex(d.GetCaption()), Hex("タイマー設定"));
    EXPECT_EQ(d.GetActiveControl(), d.OKBtn);
    EXPECT_EQ(Hex(d.GetFont()->Name), Hex("ＭＳ Ｐゴシック"));
    EXPECT_EQ(d.OKBtn->GetModalResult(), mrOk);
    EXPECT_FALSE(d.OKBtn->GetDefault());
    EXPECT_TRUE(d.CanselBtn->GetCancel());
    EXPECT_FALSE(d.CanselBtn->GetParentFont());
    EXPECT_TRUE(d.OKBtn->GetParentFont());
    EXPECT_EQ(Hex(d.OKBtn->GetFont()->Name), Hex("ＭＳ Ｐゴシック"));
    EXPECT_EQ(d.Spin1->GetMaxValue(), 59);
    EXPECT_EQ(d.Spin1->GetIncrement(), 5);
    EXPECT_EQ(d.Spin1->GetValue(), 42);
    EXPECT_EQ(d.Edit1->GetText(), "C:\\sound.wav");
    EXPECT_EQ(d.Edit1->GetColor(), clInfoBk);
    EXPECT_TRUE(d.CheckBox1->GetChecked());
    EXPECT_EQ(d.RadioGroup2->GetItems()->GetList(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(d.RadioGroup2->GetColumns(), 3);
    EXPECT_EQ(d.RadioGroup2->GetItemIndex(), 1);
    EXPECT_TRUE(d.RadioGroup2->GetShowHint());
    EXPECT_FALSE(d.RadioGroup2->GetParentShowHint());
    EXPECT_EQ(Hex(GetShortHint(d.RadioGroup2->GetHint())),
              Hex("タイマー動作中にショートカットをクリックした時の処理\r\n0…無視　1…On/Off　2…タイマーをリセットして継続"));
    EXPECT_FALSE(d.OKBtn->GetShowHint());
    EXPECT_EQ(Hex(d.GroupBox1->GetCaption()), Hex("Ctr/Alt"));
    EXPECT_EQ(d.OpenDialog1->DefaultExt, ".wav");
    EXPECT_EQ(Hex(d.OpenDialog1->Filter), Hex("Wavファイル|*.wav"));
    EXPECT_EQ(d.OpenDialog1->Options, 1u << ofEnableSizing);
    EXPECT_EQ(d.GetConstraints()->MaxWidth, 293);
    EXPECT_EQ(d.GetConstraints()->MinHeight, 191);
    EXPECT_EQ(d.GetWidth(), 293);
    EXPECT_EQ(d.GetHeight(), 191);
    // The tab order as the file gave it, whatever the order of creation.
    std::vector<TWinControl*> order;
    d.GetTabOrderList(order);
    std::vector<std::string> names;
    for (TWinControl* c : order)
        if (c->GetOwner() == &d) names.push_back(c->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"CanselBtn", "Spin1", "Edit1", "OKBtn", "CheckBox1", "RadioGroup2",
                                               "GroupBox1"}));
    // The events are bound to the form's methods.
    d.Calls.clear();
    d.OKBtn->Click();
    d.CheckBox1->SetChecked(false);
    d.Spin1->SetValue(7);
    EXPECT_EQ(d.Calls, "ok;check;spin;");
}

TEST(StdFormData, TheCompiledDialogLoadsAndWritesBackTheSameStream)
{
    std::unique_ptr<TStdDialog, TFree> d(new TStdDialog(nullptr));
    CheckStdDialog(*d);
    d->CheckBox1->SetChecked(true);
    d->Spin1->SetValue(42);

    HRSRC r = FindResourceA(nullptr, "TSTDDIALOG", RT_RCDATA);
    ASSERT_TRUE(r);
    std::string res(static_cast<const char*>(LockResource(LoadResource(nullptr, r))), SizeofResource(nullptr, r));
    TMemoryStream m;
    TWriter(m).WriteRootComponent(d.get());
    std::string written(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.GetSize()));
    EXPECT_EQ(Hex(written), Hex(res));

    // Shown modally, the form's events run and the active control it was
    // read with has the focus: Enter presses it.
    std::atomic<HWND> dialog{d->Handle()};
    d->Calls.clear();
    TModalResult result;
    {
        TInputThread input([&] {
            if (!SleepUntil([&] { return GetForegroundWindow() == dialog.load(); }, 5000)) return;
            Sleep(200);
            Press(VK_RETURN);
        });
        result = d->ShowModal();
        PumpUntil([&] { return input.Done.load(); }, 5000);
    }
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(d->Calls, "show;activate;ok;");
}

TEST(StdFormData, StringListsAndCharacterCodesInTheTextForm)
{
    const char* text = u8R"(object G: TRadioGroup
  Items = ('a' 'b''c'
    'd'#13#10'e' #65)
  Hint = #9'x'
end
)";
    TFormObject form = ParseFormText(text, "t.frm");
    ASSERT_EQ(form.Props.size(), 2u);
    EXPECT_EQ(form.Props[0].second.Kind, TFormValue::fvList);
    EXPECT_EQ(form.Props[0].second.Items, (std::vector<std::string>{"a", "b'c", "d\r\ne", "A"}));
    EXPECT_EQ(form.Props[1].second.Str, "\tx");
    for (const char* bad : {"object G: TRadioGroup\n  Items = ('a' b)\nend\n",
                            "object G: TRadioGroup\n  Hint = #200\nend\n",
                            "object G: TRadioGroup\n  Items = ('a'\nend\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseFormText(bad, "t.frm"), EParserError);
    }
    // An empty list, and a list where a string is wanted, are told apart.
    TRadioGroup g(nullptr);
    TReader(ParseFormText("object G: TRadioGroup\n  Items = ()\nend\n")).ReadRootComponent(&g);
    EXPECT_EQ(g.GetItems()->Count(), 0);
    TEdit e(nullptr);
    EXPECT_THROW(TReader(ParseFormText("object E: TEdit\n  Text = ('a')\nend\n")).ReadRootComponent(&e), EReadError);
}

}  // namespace
