// The formatted edit: kinds, grouping, range and value accessors, and as a
// window: typed keys, caret over separators, leaving it with the range
// messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "Application.h"
#include "Dialogs.h"
#include "Fmtedit.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TestUtil.h"

namespace {

// The language the control reads for its messages; each SetUp sets it back to US English, and
// single tests switch it to Japanese to check the other message texts.
LANGID gLang = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
// Installed as Fmtedit::FmtEditGetLangID for the whole suite, so the message language follows
// gLang rather than the user's settings; TearDownTestSuite puts GetUserDefaultLangID back.
LANGID WINAPI TestLang() { return gLang; }

// Message boxes shown, with their texts, and where the focus was meanwhile.
std::vector<std::string> gBoxes;
// Stands in for DialogsMessageBox, so range messages are recorded in gBoxes instead of blocking in
// a modal box; returning IDOK acts as if the user closed it, and the caption and flags are
// ignored.
int WINAPI RecordBox(HWND, LPCSTR text, LPCSTR, UINT)
{
    gBoxes.push_back(text);
    return IDOK;
}

// One form with two formatted edits and a button is built once for the suite; each test starts
// from the state Reset and SetUp leave, with the focus on Next.
class FmtEditForm : public ::testing::Test {
public:
    // The beep, language and message box hooks go in before any control exists, and the pumping
    // lets the shown form's windows settle before the first test runs.
    static void SetUpTestSuite()
    {
        ControlsMessageBeep = &CountBeep;
        Fmtedit::FmtEditGetLangID = &TestLang;
        DialogsMessageBox = &RecordBox;
        F = new TForm(nullptr);
        F->SetBorderStyle(bsSingle);
        F->SetBounds(200, 150, 360, 120);
        E = Add("Edit1", 10);
        E2 = Add("Edit2", 120);
        // The tests rely on the tab sequence E, E2, Next: Enter with fmEnterNext goes from E to
        // E2, and Down with fmArrowNext goes from E2 to Next.
        Next = new TButton(F);
        Next->SetName("Next");
        Next->SetBounds(240, 10, 75, 25);
        Next->SetParent(F);
        Next->SetTabOrder(2);
        F->Show();
        PumpFor(200);
    }
    // All edits share the same top and size and differ only in their left offset; F both owns and
    // parents them.
    static TFmtEdit* Add(const char* name, int left)
    {
        auto* e = new TFmtEdit(F);
        e->SetName(name);
        e->SetBounds(left, 10, 100, 21);
        e->SetParent(F);
        return e;
    }
    // The real beep, language and message box functions go back so that later suites see the
    // platform ones.
    static void TearDownTestSuite()
    {
        FreeComponent(F);
        ControlsMessageBeep = ::MessageBeep;
        Fmtedit::FmtEditGetLangID = &GetUserDefaultLangID;
        DialogsMessageBox = ::MessageBoxA;
    }
    // Handlers are cleared first, so no earlier test's OnExit or OnChange fires during the reset.
    // The result is any text, strict range with beeps, no bounds, insert mode, two decimals and an
    // empty text. EnterColumn and MaxLength are not touched here, so tests that change them
    // restore them themselves.
    static void Reset(TFmtEdit* e)
    {
        e->OnExit = nullptr;
        e->OnChange = nullptr;
        e->SetFmtKind(fkAll);
        e->SetCharCase(ecNormal);
        e->SetFmtModes(1u << fmStrictRange | 1u << fmIllegalBeep);
        e->SetMinValue("");
        e->SetMaxValue("");
        e->SetOverWriteMode(owInsert);
        e->Decimals = 2;
        e->SetEditText("");
    }
    // The separators are globals, so each test restores the US ones. Moving the focus to Next
    // finishes any edit's exit handling first, and the beep and box counters are cleared only
    // after that, because leaving an edit can beep or show a box.
    void SetUp() override
    {
        DateSeparator = '/';
        TimeSeparator = ':';
        DecimalSeparator = '.';
        ThousandSeparator = ',';
        gLang = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
        Reset(E);
        Reset(E2);
        Next->SetFocus();
        SetForegroundWindow(F->Handle());
        // The tests check GetFocus and the active control, which need the form to be the active
        // window; this waits up to 3000 ms for that.
        PumpUntil([] { return GetActiveWindow() == F->Handle(); }, 3000);
        gBeeps = 0;
        gBoxes.clear();
    }
    // Focus on E with the caret at pos.
    void Enter(TFmtEdit* e, int pos)
    {
        // Pumping lets the focus messages run before the caret is placed; the entry handling sets
        // its own caret, as the EnterColumn test shows, and would otherwise overwrite pos.
        e->SetFocus();
        PumpFor(20);
        e->SetSelStart(pos);
    }
    // These are static so every test of the suite works on the same windows.
    static TForm* F;
    static TFmtEdit* E;
    static TFmtEdit* E2;
    static TButton* Next;
};
TForm* FmtEditForm::F = nullptr;
TFmtEdit* FmtEditForm::E = nullptr;
TFmtEdit* FmtEditForm::E2 = nullptr;
TButton* FmtEditForm::Next = nullptr;

// ---- kinds, values and range ------------------------------------------------------------

TEST_F(FmtEditForm, ANewControlTakesAnyTextAndRefusesTheNumberAccessors)
{
    // This control has no owner and is never parented to the form, so the defaults and accessor
    // errors are checked apart from the shared edits.
    TFmtEdit fresh(nullptr);
    fresh.SetName("Edit1");
    // A new control is fkAll with alignment value 1, and it keeps a text exactly as given,
    // including leading, trailing and doubled spaces.
    EXPECT_EQ(fresh.GetFmtKind(), fkAll);
    EXPECT_EQ(fresh.GetAlignmentV(), 1);
    fresh.SetText(" any  text ");
    EXPECT_EQ(fresh.GetText(), " any  text ");
    EXPECT_FALSE(fresh.IsOutOfRange());
    // On fkAll the number accessors throw EFmtEditError, and the message names the control by its
    // Name, which is why the name is set above.
    try {
        fresh.GetAsInteger();
        ADD_FAILURE() << "no exception";
    } catch (const EFmtEditError& e) {
        EXPECT_EQ(e.Message, "Item 'Edit1' cannot access as Integer.");
    }
    // The language is read when the error is raised, so switching gLang here changes the next
    // message.
    gLang = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
    try {
        fresh.SetAsDateTime(0);
        ADD_FAILURE() << "no exception";
    } catch (const EFmtEditError& e) {
        // 項目 'Edit1' を DateTime 型としてｱｸｾｽすることはできません
        EXPECT_EQ(Hex(e.Message), Hex("\x8d\x80\x96\xda 'Edit1' \x82\xf0 DateTime \x8c\x5e\x82\xc6\x82\xb5\x82\xc4"
                                      "\xb1\xb8\xbe\xbd\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xcd\x82\xc5\x82\xab\x82"
                                      "\xdc\x82\xb9\x82\xf1"));
    }
}

TEST_F(FmtEditForm, KindChangesSetDefaultBoundsTemplatesAndLimits)
{
    // fkInt fills empty bounds with plus and minus 2147483647; the minimum is not -2147483648.
    // Going back to fkAll clears only bounds the kind put in.
    E->SetFmtKind(fkInt);
    EXPECT_EQ(E->GetMaxValue(), "2147483647");
    EXPECT_EQ(E->GetMinValue(), "-2147483647");
    E->SetFmtKind(fkAll);
    EXPECT_EQ(E->GetMaxValue(), "");
    EXPECT_EQ(E->GetMinValue(), "");
    // Bounds set by hand stay through the kind changes.
    E->SetMaxValue("50");
    E->SetFmtKind(fkInt);
    E->SetFmtKind(fkAll);
    EXPECT_EQ(E->GetMaxValue(), "50");
    E->SetMaxValue("");

    // "abc" is no date, so fkDate replaces it with the blank template of 4+1+2+1+2 = 10
    // characters, limits the length to 10 and switches to overwrite so typing fills the template.
    E->SetEditText("abc");
    E->SetFmtKind(fkDate);
    EXPECT_EQ(E->GetEditText(), "    /  /  ");
    EXPECT_EQ(E->GetMaxLength(), 10);
    EXPECT_TRUE(E->IsSpace());
    EXPECT_EQ(E->GetAsDateTime(), 0);
    EXPECT_EQ(E->GetOverWriteMode(), owOverWrite);
    E->SetFmtKind(fkAll);
    EXPECT_EQ(E->GetMaxLength(), 0);
    // A text that already reads as a date stays as it is, and the limit becomes its own length, 8,
    // not the template's 10.
    E->SetEditText("20081203");
    E->SetFmtKind(fkDate);
    EXPECT_EQ(E->GetEditText(), "20081203");
    EXPECT_EQ(E->GetMaxLength(), 8);
    E->SetFmtKind(fkAll);
    E->SetEditText("x");
    // "x" is no time, so it becomes the 8-character blank time template; that template is not a
    // yes/no value, so fkYesNo then puts "N" with a limit of 1.
    E->SetFmtKind(fkTime);
    EXPECT_EQ(E->GetEditText(), "  :  :  ");
    E->SetFmtKind(fkYesNo);
    EXPECT_EQ(E->GetEditText(), "N");
    EXPECT_EQ(E->GetMaxLength(), 1);
}

TEST_F(FmtEditForm, ValidTextsOfEachKind)
{
    // fkInt accepts an empty text and any whole value, even written as "1.0" or "1E3", but not
    // hex, inf or trailing letters. fkFloat allows surrounding spaces and a bare leading point. A
    // date needs all three parts, with separators or as eight digits, and a space separator is
    // refused. "10:20" without seconds is a valid time, and yes/no takes one character.
    struct Case {
        TFmtKind kind;
        const char* text;
        bool valid;
    } cases[] = {
        {fkInt, "", true},       {fkInt, "1.0", true},     {fkInt, "1E3", true},   {fkInt, "1.5", false},
        {fkInt, "0x10", false},  {fkInt, "inf", false},    {fkInt, "12a", false},  {fkFloat, " 1.5 ", true},
        {fkFloat, "nan", false}, {fkFloat, "1e", false},   {fkFloat, "-.5", true}, {fkDate, "2008/12/03", true},
        {fkDate, "2008/12", false}, {fkDate, "20081203", true}, {fkDate, "2008 12 03", false},
        {fkTime, "10:20", true}, {fkYesNo, "y", true},     {fkYesNo, "YY", false},
    };
    // IsValidStr only judges the text against the current kind; the text is not put into the
    // control.
    for (const Case& c : cases) {
        E->SetFmtKind(c.kind);
        EXPECT_EQ(E->IsValidStr(c.text), c.valid) << c.kind << " '" << c.text << "'";
    }
}

TEST_F(FmtEditForm, GroupingIsShownButNotRead)
{
    // fmThousands groups the shown edit text only, while GetText and GetAsInteger read the value
    // without separators.
    E->SetFmtKind(fkInt);
    E->SetFmtModes(E->GetFmtModes() | 1u << fmThousands);
    E->SetText("1234567");
    EXPECT_EQ(E->GetEditText(), "1,234,567");
    EXPECT_EQ(E->GetText(), "1234567");
    EXPECT_EQ(E->GetAsInteger(), 1234567);
    // A grouped text is grouped once.
    E->SetText("1,234");
    EXPECT_EQ(E->GetEditText(), "1,234");
    // The integer part is grouped in threes leftward from the point and the fraction in threes
    // rightward, so "1234.5678" gives "1,234.567,8". A sign is not counted as a digit: "-123"
    // stays as it is and "-1234" gets one separator.
    struct Case {
        TFmtKind kind;
        const char* in;
        const char* out;
    } cases[] = {
        {fkInt, "-123", "-123"},           {fkInt, "-1234", "-1,234"},      {fkInt, "123456", "123,456"},
        {fkFloat, "1234.5678", "1,234.567,8"}, {fkFloat, "1.", "1."},       {fkFloat, ".", "."},
        {fkFloat, "12.3", "12.3"},         {fkFloat, "+1234567.1", "+1,234,567.1"},
    };
    for (const Case& c : cases) {
        E->SetFmtKind(c.kind);
        EXPECT_EQ(E->InsComma(c.in), c.out) << c.in;
    }
    // CountLeftComma counts the separators in the first pos characters: "1,2" holds one, and a
    // position past the end counts both separators of the text.
    EXPECT_EQ(E->CountLeftComma("1,234,567", 3), 1);
    EXPECT_EQ(E->CountLeftComma("1,234,567", 99), 2);
    EXPECT_EQ(E->CountLeftComma("", 5), 0);
}

TEST_F(FmtEditForm, StrictRangeForcesSetTextsWithABeep)
{
    // Strict range is on from Reset, so 150 above the maximum of 100 is forced to "100" with one
    // beep; without fmStrictRange the text is kept and IsOutOfRange reports it.
    E->SetFmtKind(fkInt);
    E->SetMaxValue("100");
    E->SetText("150");
    EXPECT_EQ(E->GetText(), "100");
    EXPECT_EQ(gBeeps, 1);
    E->SetFmtModes(1u << fmIllegalBeep);
    E->SetText("150");
    EXPECT_EQ(E->GetText(), "150");
    EXPECT_TRUE(E->IsOutOfRange());
    // A new bound never crosses the other one.
    E->SetMaxValue("");
    E->SetMinValue("100");
    E->SetMaxValue("50");
    EXPECT_EQ(E->GetMaxValue(), "100");
    E->SetMinValue("200");
    EXPECT_EQ(E->GetMinValue(), "100");
    // Number bounds must be numbers; the old one stays.
    EXPECT_THROW(E->SetMaxValue("abc"), EConvertError);
    EXPECT_EQ(E->GetMaxValue(), "100");

    // Bounds are stored in the kind's full form: the date is trimmed and zero-padded to
    // "2008/01/05", and "9:5" becomes "09:05:00" with zero seconds.
    E->SetMinValue("");
    E->SetMaxValue("");
    E->SetFmtKind(fkDate);
    E->SetMaxValue("  2008/1/5  ");
    EXPECT_EQ(E->GetMaxValue(), "2008/01/05");
    E->SetFmtKind(fkTime);
    E->SetMaxValue("");
    E->SetMinValue("9:5");
    EXPECT_EQ(E->GetMinValue(), "09:05:00");

    // On fkAll the bounds compare as text by byte order, so "A" falls below "a" and "z" lies above
    // "m".
    E->SetFmtKind(fkAll);
    E->SetMinValue("a");
    E->SetMaxValue("m");
    EXPECT_FALSE(E->IsAboveMax("b"));
    EXPECT_FALSE(E->IsBelowMin("b"));
    EXPECT_TRUE(E->IsAboveMax("z"));
    EXPECT_TRUE(E->IsBelowMin("A"));
}

// Dates, times and numbers are ranged by what they mean, not by their text:
// each row has a text whose order as a text differs from its order as a value.
TEST_F(FmtEditForm, StrictRangeComparesDatesTimesAndNumbersByValue)
{
    // After SetText, GetText shows either the text itself or the bound it was forced to, and a
    // beep is expected only when they differ. For example, "10" sorts before "2.5" as text but is
    // larger as a number, so it becomes "2.5", while "2008/2/1" sorts after "2008/12/31" yet is
    // kept. A kept value keeps its own spelling, such as "2.50" or "9:30".
    struct Case {
        TFmtKind kind;
        const char *min, *max, *text, *shown;
    } cases[] = {
        {fkDate, "2000/01/01", "2008/12/31", "081203", "081203"},
        {fkDate, "2000/01/01", "2008/12/31", "2008/2/1", "2008/2/1"},
        {fkDate, "2000/01/01", "2008/12/31", "19991231", "2000/01/01"},
        {fkDate, "2000/01/01", "2008/12/31", "2009/01/01", "2008/12/31"},
        {fkTime, "09:00:00", "17:00:00", "9:30", "9:30"},
        {fkTime, "09:00:00", "17:00:00", "08:30:00", "09:00:00"},
        {fkTime, "09:00:00", "17:00:00", "18:00:00", "17:00:00"},
        {fkFloat, "-1.5", "2.5", "-0.5", "-0.5"},
        {fkFloat, "-1.5", "2.5", "2.50", "2.50"},
        {fkFloat, "-1.5", "2.5", "10", "2.5"},
        {fkFloat, "-1.5", "2.5", "-2", "-1.5"},
    };
    for (const Case& c : cases) {
        // Both bounds are cleared before the kind changes, so a bound from the previous row's kind
        // never meets the new kind or crosses the new bounds.
        E->SetMinValue("");
        E->SetMaxValue("");
        E->SetFmtKind(c.kind);
        E->SetMinValue(c.min);
        E->SetMaxValue(c.max);
        // The beeps are reset for each row, so the count belongs to this row alone.
        gBeeps = 0;
        E->SetText(c.text);
        EXPECT_EQ(E->GetText(), c.shown) << c.kind << " " << c.text;
        EXPECT_EQ(gBeeps, std::string(c.text) == c.shown ? 0 : 1) << c.kind << " " << c.text;
    }
}

TEST_F(FmtEditForm, ValueAccessors)
{
    // SetAsFloat writes with Decimals places even on fkInt, so 2.5 gives "2.50"; with Decimals at
    // -3 no places are written and the shown result is "2", not "3".
    E->SetFmtKind(fkInt);
    E->SetAsFloat(2.5);
    EXPECT_EQ(E->GetText(), "2.50");
    E->Decimals = -3;  // counts as none
    E->SetAsFloat(2.5);
    EXPECT_EQ(E->GetText(), "2");
    E->SetAsInteger(-42);
    EXPECT_EQ(E->GetText(), "-42");
    EXPECT_DOUBLE_EQ(E->GetAsFloat(), -42);
    // Beyond the ranges the accessors saturate instead of overflowing.
    E->SetFmtModes(0);
    E->SetEditText("99999999999");
    EXPECT_EQ(E->GetAsInteger(), 2147483647);
    E->SetEditText("-99999999999");
    EXPECT_EQ(E->GetAsInteger(), -2147483647 - 1);
    E->SetEditText("1E300");
    EXPECT_EQ(E->GetAsInteger(), 1);
    EXPECT_EQ(E->GetAsCurrency(), INT64_MAX);
    E->SetEditText("-1E300");
    EXPECT_EQ(E->GetAsCurrency(), INT64_MIN);
    E->SetEditText("0x10");
    EXPECT_EQ(E->GetAsFloat(), 0);
    E->SetFmtKind(fkFloat);
    // Currency is the value times 10000, rounded: 1.23456 gives 12345.6, which rounds to 12346.
    // Backwards, 12345 with four decimals shows "1.2345".
    E->SetEditText("1.23456");
    EXPECT_EQ(E->GetAsCurrency(), 12346);
    E->SetAsCurrency(12345);
    E->Decimals = 4;
    E->SetAsCurrency(12345);
    EXPECT_EQ(E->GetText(), "1.2345");

    // fkYesNo writes true as "Y" and refuses the number accessors. The date and time helpers
    // round-trip through the accessors, and 01:02:03 is 3600 + 120 + 3 = 3723 seconds.
    E->SetFmtKind(fkYesNo);
    E->SetAsBoolean(true);
    EXPECT_EQ(E->GetText(), "Y");
    EXPECT_TRUE(E->GetAsBoolean());
    EXPECT_THROW(E->GetAsFloat(), EFmtEditError);
    E->SetFmtKind(fkDate);
    E->SetAsDateTime(Fmtedit::YMDToDate("2001/02/03"));
    EXPECT_EQ(E->GetText(), "2001/02/03");
    E->SetFmtKind(fkTime);
    E->SetAsDateTime(Fmtedit::HMSToTime("01:02:03"));
    EXPECT_EQ(E->GetText(), "01:02:03");
    EXPECT_EQ(Fmtedit::TimeToSecs(E->GetAsDateTime()), 3723);
}

// ---- keyboard and exit -------------------------------------------------------------------

TEST_F(FmtEditForm, TypingADateFillsTheTemplateOverTheSeparators)
{
    E->SetEditText("?");  // no date: the kind puts in the blank template
    E->SetFmtKind(fkDate);
    ASSERT_EQ(E->GetEditText(), "    /  /  ");
    // In overwrite mode the caret jumps over each separator once the part before it is full. At
    // the last position, 9, it stays, so "7" replaces the final digit. A letter is refused with a
    // beep.
    Enter(E, 0);
    TypeKeys("2008");
    EXPECT_EQ(E->GetEditText(), "2008/  /  ");
    EXPECT_EQ(E->GetSelStart(), 5);  // behind the separator
    TypeKeys("12");
    EXPECT_EQ(E->GetSelStart(), 8);
    TypeKeys("03");
    EXPECT_EQ(E->GetEditText(), "2008/12/03");
    EXPECT_EQ(E->GetSelStart(), 9);  // stays on the last position
    TypeKeys("7");
    EXPECT_EQ(E->GetEditText(), "2008/12/07");
    TypeKeys("x");
    EXPECT_EQ(E->GetEditText(), "2008/12/07");
    EXPECT_EQ(gBeeps, 1);
}

TEST_F(FmtEditForm, BackspaceAndDeleteKeepTheTemplate)
{
    // Backspace from 5 steps over the separator at 4 and blanks the digit at 3 instead of removing
    // it, so the length stays 10.
    E->SetFmtKind(fkDate);
    E->SetText("2008/12/03");
    Enter(E, 5);
    TapKey(VK_BACK);
    EXPECT_EQ(E->GetEditText(), "200 /12/03");
    EXPECT_EQ(E->GetSelStart(), 3);
    // Position 7 holds the second separator.
    E->SetSelStart(7);
    TapKey(VK_DELETE);  // before a separator: refused
    EXPECT_EQ(E->GetEditText(), "200 /12/03");
    EXPECT_EQ(gBeeps, 1);
    E->SetSelStart(5);
    TapKey(VK_DELETE);
    EXPECT_EQ(E->GetEditText(), "200 / 2/03");
    // The arrows pass over a separator in one press.
    E->SetSelStart(5);
    // Delete at 5 blanked the "1" without moving the caret; one press of Left then passes the
    // separator at 4 and lands on 3.
    TapKey(VK_LEFT);
    EXPECT_EQ(E->GetSelStart(), 3);
    TapKey(VK_RIGHT);
    EXPECT_EQ(E->GetSelStart(), 5);
}

TEST_F(FmtEditForm, LeavingADateCarriesItIntoTheCalendarAndKeepsEveryDigit)
{
    // "2008/02/30" is not a real date; on leaving it carries into the calendar and becomes March
    // 1.
    E->SetFmtKind(fkDate);
    E->SetText("2008/02/30");
    Enter(E, 0);
    Next->SetFocus();
    EXPECT_EQ(E->GetEditText(), "2008/03/01");
    // A template left blank stays blank.
    E->SetEditText("    /  /  ");
    // Entering and leaving checks that a blank template is not read as a date.
    E->SetFocus();
    Next->SetFocus();
    EXPECT_EQ(E->GetEditText(), "    /  /  ");
    // Typed without separators the date gets longer on leaving: the limit
    // grows with it, so typing over it later still replaces characters.
    E->SetFmtKind(fkAll);
    E->SetEditText("20081203");
    E->SetFmtKind(fkDate);
    EXPECT_EQ(E->GetMaxLength(), 8);
    E->SetFocus();
    Next->SetFocus();
    EXPECT_EQ(E->GetEditText(), "2008/12/03");
    EXPECT_EQ(E->GetMaxLength(), 10);
    // The caret at 9 in overwrite mode replaces the final "3"; this works only because the limit
    // grew to 10.
    Enter(E, 9);
    TypeKeys("9");
    EXPECT_EQ(E->GetEditText(), "2008/12/09");
}

TEST_F(FmtEditForm, ALeadingSignOnlyAtTheFront)
{
    // A minus is taken only at position 0, so at 1 it beeps. At 0 a digit is inserted in insert
    // mode, giving "512".
    E->SetFmtKind(fkInt);
    E->SetText("12");
    Enter(E, 1);
    TypeKeys("-");
    EXPECT_EQ(E->GetEditText(), "12");
    EXPECT_EQ(gBeeps, 1);
    E->SetSelStart(0);
    TypeKeys("-");
    EXPECT_EQ(E->GetEditText(), "-12");
    E->SetSelStart(0);
    TypeKeys("5");
    EXPECT_EQ(E->GetEditText(), "512");
    // A second decimal point is refused, which makes two beeps in the test.
    E->SetFmtKind(fkFloat);
    E->SetEditText("1.5");
    E->SetSelStart(3);
    TypeKeys(".");
    EXPECT_EQ(E->GetEditText(), "1.5");
    EXPECT_EQ(gBeeps, 2);
}

TEST_F(FmtEditForm, YesNoKeys)
{
    // Reset left the text at "N", so the first space gives "Y" and the second gives "N" again. "1"
    // and "y" set Y, "0" and "n" set N, and none of these beep.
    E->SetFmtKind(fkYesNo);
    Enter(E, 0);
    struct Case {
        const char* keys;
        const char* shown;
    } cases[] = {{" ", "Y"}, {" ", "N"}, {"1", "Y"}, {"n", "N"}, {"y", "Y"}, {"0", "N"}};
    for (const Case& c : cases) {
        E->SetSelStart(0);
        TypeKeys(c.keys);
        EXPECT_EQ(E->GetEditText(), c.shown) << "'" << c.keys << "'";
    }
    EXPECT_EQ(gBeeps, 0);
    // Any other key leaves the value as it is and beeps.
    E->SetSelStart(0);
    TypeKeys("x");
    EXPECT_EQ(E->GetEditText(), "N");
    EXPECT_EQ(gBeeps, 1);
}

TEST_F(FmtEditForm, GroupingFollowsTypingAndDelete)
{
    // Typing regroups the text, and the caret follows the typed digit: "999" plus "9" gives
    // "9,999" with the caret at 5.
    E->SetFmtKind(fkInt);
    E->SetFmtModes(E->GetFmtModes() | 1u << fmThousands);
    E->SetText("999");
    Enter(E, 3);
    TypeKeys("9");
    EXPECT_EQ(E->GetEditText(), "9,999");
    EXPECT_EQ(E->GetSelStart(), 5);
    // "1234" is shown as "1,234", whose five characters put position 5 at the end; the new digit
    // lands there and the caret ends at 6 in "12,345".
    E->SetText("1234");
    E->SetSelStart(5);
    TypeKeys("5");
    EXPECT_EQ(E->GetEditText(), "12,345");
    EXPECT_EQ(E->GetSelStart(), 6);
    // Delete removes the "3"; "124" needs no separator, so the caret loses one place and goes from
    // 3 to 2.
    E->SetText("1234");
    E->SetSelStart(3);  // between the 2 and the 3
    TapKey(VK_DELETE);
    EXPECT_EQ(E->GetEditText(), "124");
    EXPECT_EQ(E->GetSelStart(), 2);
    E->SetText("1234567");
    EXPECT_EQ(E->GetEditText(), "1,234,567");
    EXPECT_EQ(E->GetText(), "1234567");
}

TEST_F(FmtEditForm, OneLineTakesNoLineBreak)
{
    // Ctrl+Enter would break the line in a multiline window, but this control keeps one line.
    Enter(E, 0);
    TypeKeys("3");
    TapKey(VK_RETURN, true);  // Ctrl+Enter: a line feed
    TypeKeys("4");
    EXPECT_EQ(E->GetEditText(), "34");
    // Only the part of the pasted text before the line break goes in, so "5\r\n6" adds just the
    // "5".
    PutOnClipboard(F->Handle(), "5\r\n6");
    E->SetSelStart(2);
    SendMessageA(E->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(E->GetEditText(), "345");
}

TEST_F(FmtEditForm, OutOfRangeMessageComesAfterOnExitAndTheFocusReturns)
{
    // Without fmStrictRange, leaving with 20 shows one box after OnExit has run (the handler saw
    // zero boxes), and the focus returns to E with GetValidInput false.
    E->SetFmtKind(fkInt);
    E->SetMinValue("1");
    E->SetMaxValue("10");
    E->SetFmtModes(1u << fmErrMsg);
    std::vector<std::string> order;
    E->OnExit = [&](TObject*) { order.push_back("exit " + std::to_string(gBoxes.size())); };
    Enter(E, 0);
    TypeKeys("20");
    TapKey(VK_TAB);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0], "Range : 1 - 10");
    EXPECT_EQ(order, std::vector<std::string>{"exit 0"});
    EXPECT_EQ(F->GetActiveControl(), E);
    EXPECT_EQ(GetFocus(), E->Handle());
    EXPECT_FALSE(E->GetValidInput());

    struct Case {
        const char *min, *max, *english, *japanese;
    } cases[] = {
        {"1", "10", "Range : 1 - 10", "\x93\xfc\x97\xcd\x94\xcd\x88\xcd\x82\xcd 1 \x81\x60 10 \x82\xc5\x82\xb7"},
        {"1", "", "Range : Above 1", "\x93\xfc\x97\xcd\x94\xcd\x88\xcd\x82\xcd 1 \x88\xc8\x8f\xe3\x82\xc5\x82\xb7"},
        {"", "10", "Range : Below 10", "\x93\xfc\x97\xcd\x94\xcd\x88\xcd\x82\xcd 10 \x88\xc8\x89\xba\x82\xc5\x82\xb7"},
    };
    E->OnExit = nullptr;
    // Each bound pair is tried in both languages. Going through fkAll and back to fkInt resets the
    // kind's defaults, and both bounds are cleared before the new pair is set so that neither is
    // clamped against an old one.
    for (const Case& c : cases) {
        for (LANGID lang : {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)}) {
            gLang = lang;
            E->SetFmtKind(fkAll);
            E->SetFmtKind(fkInt);
            E->SetMinValue("");
            E->SetMaxValue("");
            E->SetMaxValue(c.max);
            E->SetMinValue(c.min);
            // With a minimum, "0" lies below it; without one, "20" lies above the maximum of 10,
            // so every row leaves with a text out of range.
            E->SetEditText(*c.min ? "0" : "20");
            gBoxes.clear();
            Next->SetFocus();
            ASSERT_EQ(gBoxes.size(), 1u);
            EXPECT_EQ(Hex(gBoxes[0]), Hex(PRIMARYLANGID(lang) == LANG_JAPANESE ? c.japanese : c.english));
            EXPECT_EQ(F->GetActiveControl(), E);
        }
    }
    // With fmStrictRange the text is forced in on leaving, with a beep, and no box.
    E->SetFmtModes(1u << fmErrMsg | 1u << fmStrictRange | 1u << fmIllegalBeep);
    E->SetEditText("20");
    gBoxes.clear();
    gBeeps = 0;
    Next->SetFocus();
    // The text is forced to the maximum and the focus moves on to Next.
    EXPECT_EQ(E->GetEditText(), "10");
    EXPECT_EQ(gBeeps, 1);
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_EQ(F->GetActiveControl(), Next);
}

TEST_F(FmtEditForm, TwoEditsOutOfRangeDoNotTossTheFocus)
{
    // Both edits hold 20 over a maximum of 10. Moving from E to E2 shows only E's box, gives the
    // focus back to E and enters E exactly once; E2 never gets to show its own box.
    for (TFmtEdit* e : {E, E2}) {
        e->SetFmtKind(fkInt);
        e->SetMaxValue("10");
        e->SetFmtModes(1u << fmErrMsg);
        e->SetEditText("20");
    }
    int entersE = 0;
    E->OnEnter = [&](TObject*) { ++entersE; };
    Enter(E, 0);
    entersE = 0;
    E2->SetFocus();
    PumpFor(100);
    EXPECT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(F->GetActiveControl(), E);
    EXPECT_EQ(entersE, 1);
    E->OnEnter = nullptr;
    // With fmErrNext the message shows and the focus goes on.
    E->SetFmtModes(1u << fmErrMsg | 1u << fmErrNext);
    // The box is still shown once, but the focus now stays on Next.
    gBoxes.clear();
    Next->SetFocus();
    EXPECT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(F->GetActiveControl(), Next);
}

TEST_F(FmtEditForm, AnExceptionOnExitIsShownAndTheNextControlIsEntered)
{
    // An exception thrown by OnExit is reported in the error box recorded in gErrorBox, and the
    // focus still moves on to E2, whose OnEnter runs once.
    int entered = 0;
    E2->OnEnter = [&](TObject*) { ++entered; };
    E->OnExit = [](TObject*) { throw Exception("exit failed"); };
    Enter(E, 0);
    E2->SetFocus();
    PumpFor(20);
    E2->OnEnter = nullptr;
    ASSERT_EQ(gErrorBox.size(), 1u);
    EXPECT_EQ(gErrorBox[0], "exit failed");
    gErrorBox.clear();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(F->GetActiveControl(), E2);
    // A date the platform cannot encode (year 0) ends the exit the same way.
    E->OnExit = nullptr;
    // The year-0 date fails while being encoded on leaving, which takes the same path as the
    // exception above.
    E->SetFmtKind(fkDate);
    E->SetEditText("0000/12/03");
    Enter(E, 0);
    Next->SetFocus();
    ASSERT_EQ(gErrorBox.size(), 1u);
    gErrorBox.clear();
    EXPECT_EQ(F->GetActiveControl(), Next);
}

TEST_F(FmtEditForm, EnterMovesOnOnlyWithEnterNext)
{
    // With fmEnterNext, Return moves on to E2.
    E->SetFmtModes(1u << fmEnterNext);
    Enter(E, 0);
    TapKey(VK_RETURN);
    EXPECT_EQ(F->GetActiveControl(), E2);
    // Without fmEnterNext, Return is refused with a beep and inserts nothing.
    E->SetFmtModes(1u << fmIllegalBeep);
    Enter(E, 0);
    TapKey(VK_RETURN);
    EXPECT_EQ(F->GetActiveControl(), E);
    EXPECT_EQ(gBeeps, 1);
    EXPECT_EQ(E->GetEditText(), "");
}

TEST_F(FmtEditForm, ArrowNextInsertToggleAndEnterColumn)
{
    // With fmArrowNext, Down moves to the next control in the tab sequence and Up to the previous
    // one.
    E2->SetFmtModes(1u << fmArrowNext);
    Enter(E2, 0);
    TapKey(VK_DOWN);
    EXPECT_EQ(F->GetActiveControl(), Next);
    Enter(E2, 0);
    TapKey(VK_UP);
    EXPECT_EQ(F->GetActiveControl(), E);
    // With owToggle every entry starts in insert mode, and the Insert key switches to overwrite,
    // so "9" replaces the "2". EnterColumn places the caret at 1 on entry.
    E->SetOverWriteMode(owToggle);
    E->SetEditText("123");
    E->EnterColumn = 1;
    Enter(E, 0);
    Next->SetFocus();
    E->SetFocus();
    EXPECT_EQ(E->GetSelStart(), 1);
    EXPECT_FALSE(E->GetOverWrite());
    TapKey(VK_INSERT);
    EXPECT_TRUE(E->GetOverWrite());
    TypeKeys("9");
    EXPECT_EQ(E->GetEditText(), "193");
    Next->SetFocus();
    E->SetFocus();
    EXPECT_FALSE(E->GetOverWrite());  // each visit starts inserting
    // Reset does not restore EnterColumn, so this test puts it back for the others.
    E->EnterColumn = -1;
}

TEST_F(FmtEditForm, TheRealMessageBoxShowsTheRangeText)
{
    // The real MessageBoxA blocks in its own modal loop. A thread timer fires inside that loop,
    // copies the box text once and posts OK.
    DialogsMessageBox = ::MessageBoxA;
    E->SetFmtKind(fkInt);
    E->SetMaxValue("10");
    E->SetFmtModes(1u << fmErrMsg);
    E->SetEditText("20");
    Enter(E, 0);
    // The box runs its own loop: a timer of this thread reads it and presses OK.
    static std::string shown;
    // shown is static because a timer procedure cannot capture, and it is cleared so a second
    // timer tick does nothing.
    shown.clear();
    UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND box = FindWindowA("#32770", nullptr);
        if (!box || !shown.empty()) return;
        char text[256] = "";
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        shown = text;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    Next->SetFocus();
    KillTimer(nullptr, timer);
    DialogsMessageBox = &RecordBox;
    // Only the maximum was set, so the message shows fkInt's default minimum.
    EXPECT_EQ(shown, "Range : -2147483647 - 10");
    EXPECT_EQ(F->GetActiveControl(), E);
}

TEST_F(FmtEditForm, OverwriteTypingOfDoubleByteCharacters)
{
    // Each byte is posted as its own WM_CHAR, so a double-byte character arrives as a lead byte
    // followed by a trail byte.
    auto chr = [](unsigned char c) {
        PostMessageA(E->Handle(), WM_CHAR, c, 1);
        PumpFor(20);
    };
    E->SetOverWriteMode(owOverWrite);
    Enter(E, 0);
    // A single-byte character over a double-byte one replaces the whole of it.
    E->SetEditText("a\x82\xa0" "b");
    // In overwrite mode, "x" at 1 replaces both bytes of the double-byte character there, so the
    // text shrinks from 4 bytes to 3.
    E->SetSelStart(1);
    chr('x');
    EXPECT_EQ(Hex(E->GetEditText()), Hex("axb"));
    // A double-byte character over single bytes replaces one of them, and at
    // MaxLength two, so the length stays.
    E->SetSelStart(0);
    // Without a limit, the double-byte character replaces only the "a", so the text grows from 3
    // bytes to 4.
    chr(0x82);
    chr(0xa2);
    EXPECT_EQ(Hex(E->GetEditText()), Hex("\x82\xa2" "xb"));
    // At MaxLength 3 the double-byte character replaces "a" and "b", so the length stays at 3.
    E->SetEditText("abc");
    E->SetMaxLength(3);
    E->SetSelStart(0);
    chr(0x82);
    chr(0xa4);
    // Reset does not restore MaxLength, so it is cleared again here.
    E->SetMaxLength(0);
    EXPECT_EQ(Hex(E->GetEditText()), Hex("\x82\xa4" "c"));
}

TEST_F(FmtEditForm, APasswordCharacterMakesAOneLineWindow)
{
    // A password character turns the window into a one-line password edit, while GetText still
    // returns the real text.
    E->SetPasswordChar('*');
    E->SetEditText("secret");
    LONG style = GetWindowLongA(E->Handle(), GWL_STYLE);
    EXPECT_EQ(style & ES_MULTILINE, 0);
    EXPECT_NE(style & ES_PASSWORD, 0);
    EXPECT_EQ(SendMessageA(E->Handle(), EM_GETPASSWORDCHAR, 0, 0), '*');
    EXPECT_EQ(E->GetText(), "secret");
    // Clearing the password character brings the multiline style back.
    E->SetPasswordChar(0);
    EXPECT_NE(GetWindowLongA(E->Handle(), GWL_STYLE) & ES_MULTILINE, 0);
}

// A text from its bytes, free of the compiler's charset conversion.
std::string Bytes(std::initializer_list<int> bytes)
{
    // Built from ints, so each byte goes in unchanged.
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

TEST(NumberText, TheDecimalGrammarAndTheCaseOfAnsiText)
{
    // Each row gives the expected TextToFloat result for the whole text with the given decimal
    // separator, and the number ReadFloatPrefix reads from the front. With ',' as the separator,
    // "1,5" is 1.5, but with '.' only 1 is read. Spaces are allowed around a number, but a leading
    // tab is not accepted.
    struct Case {
        const char* text;
        char sep;
        bool whole;      // TextToFloat accepts it
        double leading;  // ReadFloatPrefix
    } cases[] = {
        {"1.5", '.', true, 1.5},     {" -2e3 ", '.', true, -2000}, {"1,5", ',', true, 1.5},  {"1,5", '.', false, 1},
        {"0x10", '.', false, 0},     {"inf", '.', false, 0},       {"nan", '.', false, 0},   {"1e", '.', false, 1},
        {".5", '.', true, 0.5},      {"5.", '.', true, 5},         {".", '.', false, 0},     {"+", '.', false, 0},
        {"\t1", '.', false, 1},      {"1e400", '.', true, HUGE_VAL}, {"", '.', false, 0},    {"12abc", '.', false, 12},
    };
    for (const Case& c : cases) {
        long double v = -1;
        EXPECT_EQ(TextToFloat(c.text, v, c.sep), c.whole) << c.text;
        // v is compared only when the whole text was accepted; "1e400" counts as accepted and
        // yields HUGE_VAL.
        if (c.whole) {
            EXPECT_EQ(static_cast<double>(v), c.leading) << c.text;
        }
        EXPECT_EQ(static_cast<double>(ReadFloatPrefix(c.text, c.sep)), c.leading) << c.text;
    }
    // StrToFloat throws EConvertError on trailing characters.
    EXPECT_THROW(StrToFloat("1.5x", '.'), EConvertError);
    // ｱ and the second byte of 表 (0x5C) and of ソ (0x83 0x5C) stay as they are.
    EXPECT_EQ(Hex(AnsiUpperCase(Bytes({'a', 'b', 0xb1, 0x95, 0x5c, 0x83, 0x5c, 'z', 0x82, 0x61}))),
              Hex(Bytes({'A', 'B', 0xb1, 0x95, 0x5c, 0x83, 0x5c, 'Z', 0x82, 0x61})));
    // Ａ (0x82 0x60) stays, the C after it changes.
    EXPECT_EQ(Hex(AnsiLowerCase(Bytes({'A', 'B', 0x82, 0x60, 'C'}))), Hex(Bytes({'a', 'b', 0x82, 0x60, 'c'})));
}

}  // namespace
