// The integer spin edit: range rule, steps, typed keys, change events and
// leaving the control, in a real window.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "Application.h"
#include "Fmtedit.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TestUtil.h"

namespace {

// Fixture sharing one shown form across every test: E takes the focus first and Next second, so
// moving the focus to Next is how a test makes E lose the focus.
class IntEditForm : public ::testing::Test {
public:
    // Builds the form once; PumpFor(200) lets the window appear before the first test's SetUp asks
    // for the foreground.
    static void SetUpTestSuite()
    {
        // Beeps go to CountBeep, which counts them in gBeeps instead of sounding;
        // TearDownTestSuite puts MessageBeep back.
        ControlsMessageBeep = &CountBeep;
        F = new TForm(nullptr);
        F->SetBorderStyle(bsSingle);
        F->SetBounds(200, 150, 300, 120);
        E = new TIntEdit(F);
        E->SetName("E");
        E->SetBounds(10, 10, 81, 21);
        E->SetParent(F);
        E->SetTabOrder(0);
        Next = new TButton(F);
        Next->SetName("Next");
        Next->SetBounds(120, 10, 75, 25);
        Next->SetParent(F);
        Next->SetTabOrder(1);
        F->Show();
        PumpFor(200);
    }
    // E and Next were created with F as owner; only F is freed here.
    static void TearDownTestSuite()
    {
        FreeComponent(F);
        ControlsMessageBeep = ::MessageBeep;
    }
    // Every test changes range, radix, modes or text on the shared E, so each property is set back
    // here before the test runs.
    void SetUp() override
    {
        // The dialog's settings.
        E->OnChange = nullptr;
        E->OnExit = nullptr;
        // Radix -10 is the mode the radix test checks: '-' allowed, letters refused, range
        // -2147483647..2147483647 by default.
        E->SetRadix(-10);
        E->SetMinValue(0);
        E->SetMaxValue(2147483647);
        E->SetIncrement(1);
        E->EditModes = 0;
        E->SetOverWriteMode(owInsert);
        E->SetMaxLength(0);
        E->SetText("0");
        // OnChange is cleared above and attached only after SetText("0"), so the reset itself
        // never counts and Changes starts each test at 0.
        E->OnChange = [this](TObject*) { ++Changes; };
        // SetFocus gives real keyboard focus only in the active window; the wait gives up after
        // 3000 ms.
        SetForegroundWindow(F->Handle());
        PumpUntil([] { return GetActiveWindow() == F->Handle(); }, 3000);
        E->SetFocus();
        PumpFor(20);
        // Cleared after the focus moves, so only beeps caused by the test are counted.
        gBeeps = 0;
    }
    // Goes through the window's key handling like a typed key; lParam 1 is a repeat count of one.
    void Char(char c)
    {
        // The cast keeps a character above 127 from sign-extending into wParam; the post is
        // asynchronous, so the pump lets E handle it before the test checks.
        PostMessageA(E->Handle(), WM_CHAR, static_cast<unsigned char>(c), 1);
        PumpFor(20);
    }
    // Caret at pos, nothing selected.
    void Caret(int pos) { E->SetSelStart(pos); }
    static TForm* F;
    static TIntEdit* E;
    static TButton* Next;
    // Per test instance, so each test starts from zero.
    int Changes = 0;
};
TForm* IntEditForm::F = nullptr;
TIntEdit* IntEditForm::E = nullptr;
TButton* IntEditForm::Next = nullptr;

TEST_F(IntEditForm, SaturationOfTextsOnLeaving)
{
    struct Case {
        const char* typed;
        const char* shown;
        long value;
    } cases[] = {
        {"", "", 0},
        {"-5", "0", 0},
        {"99999999999", "2147483647", 2147483647},
        {"+5", "+5", 5},
        {"007", "007", 7},
        {"12ABC", "12ABC", 12},
        {"2147483647", "2147483647", 2147483647},
    };
    for (const Case& c : cases) {
        E->SetFocus();
        // Setting the window text skips E's key filter and range, so any text can be tested on
        // leave.
        SetWindowTextA(E->Handle(), c.typed);  // as the user typed it: not saturated
        // Leaving clamps only out-of-range values: "-5" is below MinValue 0 and becomes "0",
        // "99999999999" becomes MaxValue, while "+5", "007" and "12ABC" (read as 12) keep their
        // text.
        Next->SetFocus();
        EXPECT_EQ(E->GetText(), c.shown) << c.typed;
        EXPECT_EQ(E->GetValue(), c.value) << c.typed;
    }
}

TEST_F(IntEditForm, LeavingNegativeShowsZeroWithTheNextControlAlreadyActive)
{
    SetWindowTextA(E->Handle(), "-5");
    EXPECT_EQ(E->GetValue(), -5);  // counts while typed
    TWinControl* activeAtChange = nullptr;
    // Records the form's active control when OnChange fires, to show the saturating change comes
    // after the focus has moved.
    E->OnChange = [&](TObject*) { activeAtChange = F->GetActiveControl(); ++Changes; };
    Changes = 0;
    Next->SetFocus();
    PumpFor(20);
    EXPECT_EQ(E->GetText(), "0");
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(activeAtChange, Next);
}

TEST_F(IntEditForm, SetValueSaturatesAndRaisesOnChangeOnlyOnAChange)
{
    // Text is already "0", so no event; emptying the text then SetValue(0) changes "" to "0" and
    // raises one.
    E->SetValue(0);
    EXPECT_EQ(Changes, 0);
    SetWindowTextA(E->Handle(), "");
    Changes = 0;
    E->SetValue(0);
    EXPECT_EQ(E->GetText(), "0");
    EXPECT_EQ(Changes, 1);
    // -1 saturates to 0, the text stays "0" and no second event follows.
    E->SetValue(-1);
    EXPECT_EQ(E->GetText(), "0");
    EXPECT_EQ(Changes, 1);
    E->SetValue(42);
    EXPECT_EQ(Changes, 2);
    // During form reading the text is stored unsaturated.
    E->SetLoading(true);
    E->SetValue(-7);
    E->SetLoading(false);
    EXPECT_EQ(E->GetText(), "-7");
}

TEST_F(IntEditForm, StepsSaturateAndWrapOnlyFromTheBound)
{
    // With range 0..12: 11 up by 5 gives 16, which clamps to 12 rather than wrapping, since wrap
    // applies only when stepping from the bound itself; 50 down gives 49, which clamps to 12.
    E->SetMaxValue(12);
    struct Case {
        long from;
        bool up, wrap;
        long inc;
        const char* to;
    } cases[] = {
        {12, true, false, 1, "12"}, {12, true, true, 1, "0"},  {0, false, false, 1, "0"},
        {0, false, true, 1, "12"},  {10, true, false, 5, "12"}, {11, true, true, 5, "12"},
        {2, false, false, 5, "0"},  {50, false, false, 1, "12"}, {5, true, false, 1, "6"},
    };
    for (const Case& c : cases) {
        E->SetIncrement(c.inc);
        E->EditModes = c.wrap ? (1u << imArrowWrap) : 0;
        SetWindowTextA(E->Handle(), std::to_string(c.from).c_str());
        c.up ? E->UpClick(E) : E->DownClick(E);
        EXPECT_EQ(E->GetText(), c.to) << c.from << (c.up ? " up" : " down") << " wrap " << c.wrap;
    }
    // Range off (MaxValue < MinValue): nothing clamps, steps wrap at 32 bits.
    E->SetMinValue(10);
    E->SetMaxValue(5);
    E->SetIncrement(1);
    E->SetValue(2147483647);
    E->UpClick(E);
    EXPECT_EQ(E->GetText(), "-2147483648");
    E->SetValue(-3);
    EXPECT_EQ(E->GetText(), "-3");
    // Read-only: no step and no beep.
    E->SetMinValue(0);
    E->SetMaxValue(100);
    E->SetValue(5);
    E->SetReadOnly(true);
    E->UpClick(E);
    E->SetReadOnly(false);
    EXPECT_EQ(E->GetText(), "5");
    EXPECT_EQ(gBeeps, 0);
}

TEST_F(IntEditForm, ArrowKeysStepAndRaiseOnChange)
{
    E->SetValue(5);
    Changes = 0;
    // Three key presses, three steps, each raising OnChange: 5 to 6 to 5 to 4.
    PostMessageA(E->Handle(), WM_KEYDOWN, VK_UP, 1);
    PumpFor(30);
    EXPECT_EQ(E->GetText(), "6");
    PostMessageA(E->Handle(), WM_KEYDOWN, VK_DOWN, 1);
    PostMessageA(E->Handle(), WM_KEYDOWN, VK_DOWN, 1);
    PumpFor(30);
    EXPECT_EQ(E->GetText(), "4");
    EXPECT_EQ(Changes, 3);
}

TEST_F(IntEditForm, TypedKeys)
{
    struct Case {
        const char* text;
        int caret;
        TOverWrite mode;
        char key;
        const char* result;
        int beeps;
    } cases[] = {
        {"123", 1, owInsert, '-', "-123", 0},   // a sign goes to the front
        {"-123", 2, owInsert, '+', "+123", 0},  // and replaces a sign there
        {"123", 1, owOverWrite, '-', "-23", 0}, // overwrite: the sign replaces the '1'
        {"-12", 0, owInsert, '7', "712", 0},    // a digit at a sign replaces it
        {"12", 2, owInsert, 'a', "12", 1},      // not a digit: dropped with a beep
        {"12", 2, owInsert, '\r', "12", 1},     // Enter without imEnterNext
        {"12", 1, owOverWrite, '9', "19", 0},
        {"12", 2, owOverWrite, '9', "129", 0},  // at the end: appended
        {"12", 2, owInsert, 22, "12", 0},       // Ctrl+V typed does nothing
    };
    for (const Case& c : cases) {
        E->SetOverWriteMode(c.mode);
        SetWindowTextA(E->Handle(), c.text);
        // The caret is placed after the text is set, because setting the text moves the caret.
        Caret(c.caret);
        gBeeps = 0;
        Char(c.key);
        EXPECT_EQ(E->GetText(), c.result) << c.text << " + " << int(c.key);
        EXPECT_EQ(gBeeps, c.beeps) << c.text << " + " << int(c.key);
    }
}

// With the text at MaxLength, an overwrite at the last column replaces '3' with '7' and leaves the
// caret at 2, so the next key replaces that same character again.
TEST_F(IntEditForm, OverWriteWithMaxLengthKeepsReplacingTheLastCharacter)
{
    E->SetOverWriteMode(owOverWrite);
    E->SetMaxLength(3);
    SetWindowTextA(E->Handle(), "123");
    Caret(2);
    Char('7');
    EXPECT_EQ(E->GetText(), "127");
    EXPECT_EQ(E->GetSelStart(), 2);
    Char('8');
    EXPECT_EQ(E->GetText(), "128");
}

TEST_F(IntEditForm, EnterNextMovesTheFocusAndTypesNothing)
{
    E->EditModes = 1u << imEnterNext;
    SetWindowTextA(E->Handle(), "12");
    Caret(2);
    // With imEnterNext, Enter moves the focus to Next instead of being dropped with a beep.
    Char('\r');
    PumpFor(30);
    EXPECT_EQ(E->GetText(), "12");
    EXPECT_EQ(F->GetActiveControl(), Next);
    EXPECT_EQ(gBeeps, 0);
}

TEST_F(IntEditForm, ToggleModeStartsEachVisitInInsertMode)
{
    E->SetOverWriteMode(owToggle);
    EXPECT_FALSE(E->GetOverWrite());
    // Insert flips owToggle into overwrite; leaving and coming back starts in insert again.
    PostMessageA(E->Handle(), WM_KEYDOWN, VK_INSERT, 1);
    PumpFor(30);
    EXPECT_TRUE(E->GetOverWrite());
    Next->SetFocus();
    E->SetFocus();
    EXPECT_FALSE(E->GetOverWrite());
}

TEST_F(IntEditForm, EnterColumnPlacesTheCaretInsteadOfSelectingAll)
{
    E->SetValue(1234);
    Next->SetFocus();
    // EnterColumn is not reset by SetUp, so the test puts it back to -1 before it ends.
    E->EnterColumn = 0;
    E->SetFocus();
    EXPECT_EQ(E->GetSelStart(), 0);
    EXPECT_EQ(E->GetSelLength(), 0);
    E->EnterColumn = -1;
}

TEST_F(IntEditForm, PasteFromTheMenuIsUnfilteredAndSaturatedOnLeaving)
{
    PutOnClipboard(F->Handle(), "x-9");
    SetWindowTextA(E->Handle(), "");
    SendMessageA(E->Handle(), WM_PASTE, 0, 0);
    // A paste through WM_PASTE skips the key filter; "X-9" reads as 0, which is in range, so
    // leaving keeps the text.
    EXPECT_EQ(E->GetText(), "X-9");  // shown in capitals, not filtered
    Next->SetFocus();
    EXPECT_EQ(E->GetText(), "X-9");  // reads 0: in range, stays
    E->SetFocus();
    SetWindowTextA(E->Handle(), "");
    // With the editor disabled, the paste leaves the text empty.
    E->SetEditorEnabled(false);
    SendMessageA(E->Handle(), WM_PASTE, 0, 0);
    E->SetEditorEnabled(true);
    EXPECT_EQ(E->GetText(), "");
}

TEST_F(IntEditForm, RadixChangesTheTextTheCharactersAndTheDefaultRange)
{
    E->SetMinValue(-2147483647);
    E->SetValue(255);
    // Hex switches the default range to 0..0xFFFFFFFF and shows -1 as all 32 bits; radixes 1 and
    // 37 are refused and 16 stays.
    E->SetRadix(16);
    EXPECT_EQ(E->GetText(), "FF");
    EXPECT_EQ(E->GetMaxValue(), static_cast<long>(0xFFFFFFFFu));
    EXPECT_EQ(E->GetMinValue(), 0);
    EXPECT_TRUE(E->IsValidChar('a'));
    EXPECT_TRUE(E->IsValidChar('F'));
    EXPECT_FALSE(E->IsValidChar('g'));
    EXPECT_FALSE(E->IsValidChar('-'));
    E->SetValue(-1);  // unsigned: all bits
    EXPECT_EQ(E->GetText(), "FFFFFFFF");
    E->SetRadix(1);
    E->SetRadix(37);
    EXPECT_EQ(E->GetRadix(), 16);
    E->SetRadix(-10);
    EXPECT_EQ(E->GetMaxValue(), 2147483647);
    EXPECT_EQ(E->GetMinValue(), -2147483647);
    EXPECT_TRUE(E->IsValidChar('-'));
    EXPECT_FALSE(E->IsValidChar('a'));
}

TEST_F(IntEditForm, ALineBreakNeverEntersTheText)
{
    SetWindowTextA(E->Handle(), "3");
    Caret(1);
    Char('\n');  // Ctrl+Enter
    EXPECT_EQ(E->GetText(), "3");
    EXPECT_EQ(gBeeps, 1);
    // Paste stops at the line break: "3" with the caret at 1, plus "4", gives "34".
    PutOnClipboard(F->Handle(), "4\r\n5");
    SendMessageA(E->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(E->GetText(), "34");
    EXPECT_EQ(E->GetValue(), 34);
}

}  // namespace
