// The test form of the formatted edits read from its form data and written
// back, and its float, selection, date and time edits driven with real keys.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "Application.h"
#include "FmtEditForm.h"
#include "FormStream.h"
#include "FormText.h"
#include "TestUtil.h"

namespace {

LANGID gLang = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
LANGID WINAPI TestLang() { return gLang; }

TDateTime Day(int y, int m, int d) { return EncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d)); }
TDateTime Hm(int h, int m) { return EncodeTime(static_cast<uint16_t>(h), static_cast<uint16_t>(m), 0, 0); }

std::string Moment(const SYSTEMTIME& st)
{
    return Format("%04d/%02d/%02d %02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                  st.wSecond, st.wMilliseconds);
}

// A value as yyyy/mm/dd hh:nn:ss.zzz (rounded to the millisecond).
std::string Moment(TDateTime v)
{
    SYSTEMTIME st{};
    DecodeDate(v, st.wYear, st.wMonth, st.wDay);
    DecodeTime(v, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    return Moment(st);
}

// What a picker's window holds, asked of the window itself.
std::string WindowShows(TWinControl* c)
{
    SYSTEMTIME st{};
    if (SendMessageA(c->Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) return "none";
    return Moment(st);
}

class FmtForm : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        ControlsMessageBeep = &CountBeep;
        Fmtedit::FmtEditGetLangID = &TestLang;
        DecimalSeparator = '.';
        F = new TFmtEditForm(nullptr);
        F->Show();
        PumpFor(200);
    }
    static void TearDownTestSuite()
    {
        FreeComponent(F);
        ControlsMessageBeep = ::MessageBeep;
        Fmtedit::FmtEditGetLangID = &GetUserDefaultLangID;
    }
    void SetUp() override
    {
        gLang = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
        F->OKBtn->SetFocus();
        SetForegroundWindow(F->Handle());
        PumpUntil([] { return GetActiveWindow() == F->Handle(); }, 3000);
        gBeeps = 0;
    }
    void Focus(TWinControl* c)
    {
        c->SetFocus();
        PumpFor(30);
    }
    static TFmtEditForm* F;
};
TFmtEditForm* FmtForm::F = nullptr;

// ---- form data -------------------------------------------------------------------------------

TEST(FmtFormData, LoadsEveryEditAndWritesItBackByteForByte)
{
    std::unique_ptr<TFmtEditForm, void (*)(TFmtEditForm*)> f(new TFmtEditForm(nullptr),
                                                              [](TFmtEditForm* x) { FreeComponent(x); });
    EXPECT_EQ(f->IntEdit1->GetValue(), 42);
    EXPECT_EQ(f->IntEdit1->GetMaxValue(), 999);
    EXPECT_EQ(f->IntEdit1->GetAlignment(), taRightJustify);
    EXPECT_EQ(f->FloatEdit1->GetText(), "12.50");
    EXPECT_EQ(f->FloatEdit1->Increment, 0.25);
    EXPECT_EQ(f->FloatEdit1->MaxValue, 100.0);
    EXPECT_EQ(f->FloatEdit1->EditModes, 1u << femArrowWrap);
    EXPECT_EQ(f->GroupEdit->GetEditText(), "1,234,567");
    EXPECT_EQ(f->GroupEdit->GetText(), "1234567");
    EXPECT_EQ(f->GroupEdit->GetFmtKind(), fkInt);
    EXPECT_EQ(f->YesNoEdit->GetText(), "Y");
    EXPECT_EQ(f->DateFmtEdit->GetMaxValue(), "2099/12/31");
    EXPECT_EQ(f->DateFmtEdit->GetMaxLength(), 10);
    EXPECT_EQ(f->TimeFmtEdit->GetText(), "10:20:30");
    EXPECT_EQ(f->HexEdit->GetValidChars(), "0123456789ABCDEF");
    EXPECT_EQ(f->SelEdit1->GetText(), "Banana");
    EXPECT_EQ(f->SelEdit1->GetValue(), 'b');
    EXPECT_EQ(f->DateEdit1->GetDate(), Day(2008, 12, 3));
    EXPECT_EQ(f->DateEdit1->GetCustomFormat(), "yyyy/MM/dd");
    EXPECT_EQ(f->DateEdit1->GetMinDate(), Day(2008, 1, 1));
    EXPECT_EQ(Fmtedit::DateToYMD(f->DateEdit1->GetMaxDate()), "2009/12/31");
    EXPECT_NEAR(f->DateEdit1->GetTime() * MSecsPerDay, 1, 0.01);  // one millisecond after loading
    EXPECT_EQ(f->TimeEdit1->GetKind(), dtkTime);
    EXPECT_EQ(f->TimeEdit1->GetDateMode(), dmUpDown);
    EXPECT_EQ(f->TimeEdit1->GetTime(), 0.5);
    EXPECT_EQ(f->TimeEdit1->GetMinSecs(), 9 * 3600);
    EXPECT_EQ(f->TimeEdit1->GetMaxSecs(), 17 * 3600);
    EXPECT_EQ(f->TimeEdit1->EditModes, 1u << dmEnterNext);
    EXPECT_EQ(f->TimeEdit1->GetImeMode(), imDisable);

    HRSRC r = FindResourceA(nullptr, "TFMTEDITFORM", RT_RCDATA);
    ASSERT_NE(r, nullptr);
    std::string res(static_cast<const char*>(LockResource(LoadResource(nullptr, r))), SizeofResource(nullptr, r));
    TMemoryStream m;
    TWriter(m).WriteRootComponent(f.get());
    std::string written(static_cast<size_t>(m.GetSize()), '\0');
    m.SetPosition(0);
    m.ReadBuffer(&written[0], static_cast<int32_t>(written.size()));
    EXPECT_EQ(Hex(written), Hex(res));
    // Once the windows exist they show the values read, exactly.
    TDateTime date = f->DateEdit1->GetDate() + f->DateEdit1->GetTime(), time = f->TimeEdit1->GetTime();
    f->Show();
    PumpFor(100);
    EXPECT_EQ(f->DateEdit1->GetDate() + f->DateEdit1->GetTime(), date);
    EXPECT_EQ(f->TimeEdit1->GetTime(), time);
    EXPECT_EQ(f->GroupEdit->GetEditText(), "1,234,567");
    EXPECT_EQ(f->SelEdit1->GetText(), "Banana");
}

// ---- float edit -------------------------------------------------------------------------------

class FloatEditTest : public FmtForm {
public:
    void SetUp() override
    {
        FmtForm::SetUp();
        E = F->FloatEdit1;
        E->Decimals = 2;
        E->MaxValue = 100;
        E->MinValue = -100;
        E->Increment = 0.25;
        E->EditModes = 1u << femArrowWrap;
        E->SetOverWriteMode(owInsert);
    }
    // The text a value set shows under the given bounds, from 1.50 shown in -100..100.
    std::string ShownAfterSet(double min, double max, double value)
    {
        E->MinValue = -100;
        E->MaxValue = 100;
        E->SetValue(1.5);
        E->MinValue = min;
        E->MaxValue = max;
        E->SetValue(value);
        return E->GetText();
    }
    void Leave(const std::string& typed)
    {
        Focus(E);
        SetWindowTextA(E->Handle(), typed.c_str());
        Focus(F->OKBtn);
    }
    TFloatEdit* E = nullptr;
};

TEST_F(FloatEditTest, SetValueShowsTheDecimalsAndLeavingSaturates)
{
    E->SetValue(1.234);
    EXPECT_EQ(E->GetText(), "1.23");
    E->SetValue(5);
    EXPECT_EQ(E->GetText(), "5.00");
    DecimalSeparator = ',';
    E->SetValue(1.5);
    EXPECT_EQ(E->GetText(), "1,50");
    EXPECT_EQ(E->GetValue(), 1.5);
    DecimalSeparator = '.';
    E->Decimals = -1;  // counts as none
    E->SetValue(2.6);
    EXPECT_EQ(E->GetText(), "3");
    E->Decimals = 2;

    struct Case {
        double min, max;
        const char* typed;
        const char* shown;
    } cases[] = {
        {-100, 100, "", "0.00"},     {-100, 100, "-", "0.00"},     {1, 100, "-", "1.00"},
        {-100, -5, "", "-5.00"},     {-100, 100, "1.5", "1.5"},    {-100, 100, "1e20", "100.00"},
        {-100, 100, "0x10", "0.00"}, {-100, 100, "inf", "0.00"},   {-100, 100, "-1e3", "-100.00"},
        {-9999999999999990.0, 9999999999999990.0, "1e20", "9999999999999990.00"},
    };
    for (const Case& c : cases) {
        E->MinValue = c.min;
        E->MaxValue = c.max;
        Leave(c.typed);
        EXPECT_EQ(E->GetText(), c.shown) << c.typed << " in " << c.min << ".." << c.max;
    }
    EXPECT_EQ(gBeeps, 0);  // saturation is silent
    // Only numbers of the decimal grammar are read.
    SetWindowTextA(E->Handle(), "0x10");
    EXPECT_EQ(E->GetValue(), 0);
    SetWindowTextA(E->Handle(), " -2.5e1xyz");
    EXPECT_EQ(E->GetValue(), -25);
}

// An infinity is shown as the bound it passes; NaN, and an infinity with the
// range switched off, leave the text alone.
TEST_F(FloatEditTest, SetValueOfAnInfinityShowsItsBound)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double min, max, value;
        const char* shown;
    } cases[] = {
        {-100, 100, inf, "100.00"},
        {-100, 100, -inf, "-100.00"},
        {-9999999999999990.0, 9999999999999990.0, inf, "9999999999999990.00"},
        {3, 3, inf, "3.00"},  // a one-value range is a range
        {3, 3, -inf, "3.00"},
        {-3, -3, inf, "-3.00"},
        {-100, 100, nan, "1.50"},
        {100, -100, inf, "1.50"},
        {100, -100, -inf, "1.50"},
        {100, -100, nan, "1.50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownAfterSet(c.min, c.max, c.value), c.shown) << c.value << " in " << c.min << ".." << c.max;
    EXPECT_EQ(gBeeps, 0);
}

// An infinite bound is none on its side: finite values pass it, whether set,
// typed or stepped, and an infinity given on that side has no bound to show.
TEST_F(FloatEditTest, AnInfiniteBoundIsNoBoundOnItsSide)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double min, max, value;
        const char* shown;
    } cases[] = {
        {-100, inf, 5, "5.00"},          {-100, inf, 1e6, "1000000.00"},   {-100, inf, -1e3, "-100.00"},
        {-100, inf, inf, "1.50"},        {-100, inf, -inf, "-100.00"},     {-inf, 100, -5, "-5.00"},
        {-inf, 100, -1e6, "-1000000.00"}, {-inf, 100, 1e3, "100.00"},     {-inf, 100, -inf, "1.50"},
        {-inf, 100, inf, "100.00"},      {-inf, inf, -1e15, "-1000000000000000.00"},
        {-inf, inf, inf, "1.50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownAfterSet(c.min, c.max, c.value), c.shown) << c.value << " in " << c.min << ".." << c.max;
    // Typed and left with the real Tab key; stepped with the arrow keys.
    E->MinValue = -100;
    E->MaxValue = inf;
    Focus(E);
    SetWindowTextA(E->Handle(), "");
    TypeKeys("7");
    TapKey(VK_TAB);
    EXPECT_TRUE(PumpUntil([this] { return F->GetActiveControl() != E; }, 3000));
    EXPECT_EQ(E->GetText(), "7");
    Focus(E);
    TapKey(VK_UP);
    EXPECT_EQ(E->GetText(), "7.25");
    E->MinValue = -inf;
    E->MaxValue = 100;
    E->SetValue(-7);
    TapKey(VK_DOWN);
    EXPECT_EQ(E->GetText(), "-7.25");
    Focus(F->OKBtn);
    EXPECT_EQ(E->GetText(), "-7.25");
    EXPECT_EQ(gBeeps, 0);
}

TEST_F(FloatEditTest, PastedTextIsOneLineAndSaturatedOnLeaving)
{
    E->MaxValue = 9999999999999990.0;
    E->MinValue = -9999999999999990.0;
    Focus(E);
    SetWindowTextA(E->Handle(), "");
    PutOnClipboard(F->Handle(), "1e20\r\n5");
    SendMessageA(E->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(E->GetText(), "1e20");
    Focus(F->OKBtn);
    EXPECT_EQ(E->GetText(), "9999999999999990.00");
}

TEST_F(FloatEditTest, ArrowKeysStepAndWrapOnlyInTheWrapMode)
{
    E->SetValue(99.75);
    Focus(E);
    TapKey(VK_UP);
    EXPECT_EQ(E->GetText(), "100.00");
    TapKey(VK_UP);
    EXPECT_EQ(E->GetText(), "-100.00");
    TapKey(VK_DOWN);
    EXPECT_EQ(E->GetText(), "100.00");
    E->EditModes = 0;
    TapKey(VK_UP);
    EXPECT_EQ(E->GetText(), "100.00");
    E->SetValue(-99.9);
    TapKey(VK_DOWN);
    EXPECT_EQ(E->GetText(), "-100.00");
    TapKey(VK_DOWN);
    EXPECT_EQ(E->GetText(), "-100.00");
    // A step that would pass the bound lands on it.
    E->MaxValue = 10;
    E->Increment = 0.3;
    E->SetValue(9.8);
    TapKey(VK_UP);
    EXPECT_EQ(E->GetText(), "10.00");
    // A bound with more decimals than shown still wraps from its shown value.
    E->EditModes = 1u << femArrowWrap;
    E->MaxValue = 10.004;
    E->SetValue(10.004);
    EXPECT_EQ(E->GetText(), "10.00");
    TapKey(VK_UP);
    EXPECT_EQ(E->GetText(), "-100.00");
}

TEST_F(FloatEditTest, SeparatorAndSignKeys)
{
    E->SetValue(1.5);
    Focus(E);
    E->SetSelStart(3);
    TypeKeys(".");
    EXPECT_EQ(E->GetText(), "1.50");  // a second separator: dropped
    EXPECT_EQ(gBeeps, 0);             // silently
    TypeKeys("-");
    EXPECT_EQ(E->GetText(), "-1.50");  // a sign goes to the front
    E->SetSelStart(0);
    TypeKeys("7");
    EXPECT_EQ(E->GetText(), "71.50");  // a digit at the sign replaces it
    TypeKeys("a");
    EXPECT_EQ(gBeeps, 1);
    E->SetOverWriteMode(owOverWrite);
    E->SetSelStart(2);
    TypeKeys(".");
    EXPECT_EQ(E->GetText(), "71.50");
    EXPECT_EQ(E->GetSelStart(), 3);  // over the separator: the caret passes it
    E->SetOverWriteMode(owInsert);
    E->Decimals = 0;
    E->SetText("7");
    E->SetSelStart(1);
    TypeKeys(".");
    EXPECT_EQ(E->GetText(), "7");
    TapKey(VK_RETURN, true);  // Ctrl+Enter: no line break
    EXPECT_EQ(E->GetText(), "7");
}

// ---- selection edit ---------------------------------------------------------------------------

class SelEditTest : public FmtForm {
public:
    void SetUp() override
    {
        FmtForm::SetUp();
        E = F->SelEdit1;
        E->EditModes = 1u << smArrowWrap;
        E->SetSelectStr("x:Other");
        E->SetSelectStr("a:Apple,b:Banana,c:Cherry");
    }
    TSelEdit* E = nullptr;
};

TEST_F(SelEditTest, ANewListShowsItsFirstItemAndKeysSelect)
{
    EXPECT_EQ(E->GetText(), "Apple");
    EXPECT_EQ(E->GetValue(), 'a');
    EXPECT_EQ(E->GetMinValue(), 'a');
    EXPECT_EQ(E->GetMaxValue(), 'c');
    Focus(E);
    TypeKeys("b");
    EXPECT_EQ(E->GetText(), "Banana");
    EXPECT_EQ(E->GetValue(), 'b');
    TypeKeys("C");
    EXPECT_EQ(E->GetText(), "Cherry");
    E->EditModes |= 1u << smCaseSensitive;
    TypeKeys("B");
    EXPECT_EQ(E->GetText(), "Cherry");
    EXPECT_EQ(gBeeps, 1);
    TypeKeys("z");
    EXPECT_EQ(gBeeps, 2);
    TapKey(VK_BACK);  // does nothing
    EXPECT_EQ(E->GetText(), "Cherry");
}

TEST_F(SelEditTest, ArrowsAndSpaceStepWrappingOnlyInTheWrapMode)
{
    Focus(E);
    struct Step {
        WORD key;
        const char* shown;
    } wrap[] = {{VK_UP, "Banana"}, {VK_SPACE, "Cherry"}, {VK_UP, "Apple"}, {VK_DOWN, "Cherry"}};
    for (const Step& s : wrap) {
        TapKey(s.key);
        EXPECT_EQ(E->GetText(), s.shown) << s.key;
    }
    E->EditModes = 0;
    TapKey(VK_SPACE);
    EXPECT_EQ(E->GetText(), "Cherry");
    E->SetValue('a');
    TapKey(VK_DOWN);
    EXPECT_EQ(E->GetText(), "Apple");
    EXPECT_EQ(E->GetValue(), 'a');
}

// A step searches from Value plus or minus Increment and takes the low
// 8 bits of where the search ends as the key.
TEST_F(SelEditTest, StepsOfAnyIncrementTakeTheLowEightBitsOfWhereTheSearchEnds)
{
    struct Case {
        const char* list;
        unsigned char from;
        long increment;
        bool up;
        const char* shown;
    } cases[] = {
        {"a:Apple,b:Banana,c:Cherry", 'a', 300, true, "Cherry"},  // 397 is 141: above the last key
        {"a:Apple,b:Banana,c:Cherry", 'a', 257, true, "Banana"},  // 354 is 98
        {"a:Apple,b:Banana,c:Cherry", 'c', 300, false, "Apple"},  // -201 is 55: below the first key
        {"a:Apple,b:Banana,c:Cherry", 'c', 255, false, "Cherry"},  // -156 is 100: above the last key
        {"a:A,c:C,e:E", 'e', -1, true, "E"},   // up from d: the search still goes up
        {"a:A,c:C,e:E", 'a', -1, false, "A"},  // down from b: the search still goes down
        {"a:A,c:C,e:E", 'a', 1, true, "C"},
        {"a:A,c:C,e:E", 'e', 1, false, "C"},
        {"a:A,c:C,e:E", 'a', 2147483647L, true, "A"},   // 2^31 + 96 is 96: below the first key
        {"a:A,c:C,e:E", 'e', 2147483647L, false, "E"},  // 102 - 2^31 is 102: above the last key
        {"a:A,c:C,e:E", 'e', -2147483647L - 1, true, "A"},  // the search walks up to the first key
        {"a:A,c:C,e:E", 'a', -2147483647L - 1, false, "E"},
    };
    E->EditModes = 0;
    for (const Case& c : cases) {
        E->SetSelectStr(c.list);
        E->SetValue(c.from);
        E->SetIncrement(c.increment);
        if (c.up)
            E->UpClick(nullptr);
        else
            E->DownClick(nullptr);
        EXPECT_EQ(E->GetText(), c.shown) << c.list << " " << c.from << (c.up ? " up " : " down ") << c.increment;
    }
    E->SetIncrement(1);
}

TEST_F(SelEditTest, GapsAndKeysOutsideTheListGiveABound)
{
    E->SetSelectStr("a:Apple,c:Cherry");
    E->SetValue('b');
    EXPECT_EQ(E->GetText(), "Apple");
    E->SetValue('z');
    EXPECT_EQ(E->GetText(), "Cherry");
    E->SetValue('A');  // the other case
    EXPECT_EQ(E->GetText(), "Apple");
    // Bytes above 127 are neither keys nor items: no entry outside the table is read.
    EXPECT_FALSE(E->IsValidChar('\xC8'));
    E->SetValue(0xC8);
    EXPECT_EQ(E->GetText(), "Cherry");
    // Parsing: blanks after a key, a key without ':' dropped, a blank text removes the key.
    E->SetSelectStr("q r :Red, s: ,t:,x");
    EXPECT_EQ(E->GetText(), "Red");
    EXPECT_EQ(E->GetSelItems('r'), "Red");
    EXPECT_EQ(E->GetSelItems('t'), ",x");  // the first character of a text is always taken
    EXPECT_THROW(E->GetSelItems('s'), ESelEditError);
    EXPECT_THROW(E->GetSelItems('q'), ESelEditError);
}

TEST_F(SelEditTest, RemovingAnItemMovesTheBoundToTheNextKey)
{
    E->SetSelectStr("a:Apple,c:Cherry");
    E->SetSelItems('c', " ");
    EXPECT_EQ(E->GetMaxValue(), 'a');
    EXPECT_THROW(E->GetSelItems('c'), ESelEditError);
    E->SetValue('z');
    EXPECT_EQ(E->GetText(), "Apple");
    E->SetSelectStr("a:Apple,c:Cherry,e:Egg");
    E->SetSelItems('a', "");
    EXPECT_EQ(E->GetMinValue(), 'c');
    E->SetValue('b');
    EXPECT_EQ(E->GetText(), "Cherry");
    // The last key gone: no bounds, and no item to show.
    E->SetSelItems('c', "");
    E->SetSelItems('e', "");
    EXPECT_EQ(E->GetMaxValue(), 0);
    EXPECT_EQ(E->GetMinValue(), 127);
    EXPECT_THROW(E->SetValue('e'), ESelEditError);
}

TEST_F(SelEditTest, ATextNamesItsKeyWithoutItsBlanks)
{
    EXPECT_EQ(E->GetKey(" \tCherry \r"), 'c');
    EXPECT_EQ(E->GetKey("cherry"), 0);
    EXPECT_EQ(E->GetKey("Cher ry"), 0);
    E->SetText("  Banana ");
    EXPECT_EQ(E->GetValue(), 'b');
}

TEST_F(SelEditTest, AFailedListLeavesTheOldOneWorkingAndMessagesFollowTheLanguage)
{
    try {
        E->SetSelectStr("a: ,   ");
        ADD_FAILURE() << "no exception";
    } catch (const ESelEditError& e) {
        EXPECT_EQ(e.Message, "Invalid AnsiString (a: ,   )");
    }
    EXPECT_EQ(E->GetSelectStr(), "a:Apple,b:Banana,c:Cherry");
    E->SetValue('c');
    EXPECT_EQ(E->GetText(), "Cherry");
    EXPECT_EQ(E->GetSelItems('b'), "Banana");
    E->SetSelectStr("x:Other");
    E->SetSelectStr("a:Apple,b:Banana,c:Cherry");
    EXPECT_EQ(E->GetText(), "Apple");

    struct Case {
        LANGID lang;
        const char *list, *item, *outside;
    } cases[] = {
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "Invalid AnsiString ()", "Invalid char (SelEdit1 : z)",
         "Invalid Char (SelEdit1 :  )"},
        // 無効文字列です / 無効文字です
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), "\x96\xb3\x8c\xf8\x95\xb6\x8e\x9a\x97\xf1\x82\xc5\x82\xb7 ()",
         "\x96\xb3\x8c\xf8\x95\xb6\x8e\x9a\x82\xc5\x82\xb7 (SelEdit1 : z)",
         "\x96\xb3\x8c\xf8\x95\xb6\x8e\x9a\x82\xc5\x82\xb7 (SelEdit1 :  )"},
    };
    for (const Case& c : cases) {
        gLang = c.lang;
        try {
            E->SetSelectStr("");
            ADD_FAILURE();
        } catch (const ESelEditError& e) {
            EXPECT_EQ(Hex(e.Message), Hex(c.list));
        }
        try {
            E->GetSelItems('z');
            ADD_FAILURE();
        } catch (const ESelEditError& e) {
            EXPECT_EQ(Hex(e.Message), Hex(c.item));
        }
        try {
            E->SetSelItems(' ', "x");
            ADD_FAILURE();
        } catch (const ESelEditError& e) {
            EXPECT_EQ(Hex(e.Message), Hex(c.outside));
        }
    }
    EXPECT_THROW(E->SetSelItems(127, "x"), ESelEditError);
}

TEST_F(SelEditTest, LeavingRestoresAnItemAndTheValueFollowsIt)
{
    E->SetValue('c');
    Focus(E);
    E->SetSelStart(2);
    TapKey(VK_DELETE);
    EXPECT_EQ(E->GetText(), "Chrry");
    Focus(F->OKBtn);
    EXPECT_EQ(E->GetText(), "Apple");
    EXPECT_EQ(E->GetValue(), 'a');
}

TEST_F(SelEditTest, AddHintAppendsTheListOnceLoaded)
{
    TSelEdit s(nullptr);
    s.SetName("S");
    s.EditModes = 1u << smAddHint;
    s.SetHint("Fruit");
    s.SetLoading(true);
    s.SetSelectStr("a:Apple,b:Banana");
    s.SetValue('b');
    s.SetLoading(false);
    s.Loaded();
    EXPECT_EQ(s.GetHint(), "Fruita:Apple,b:Banana");
    EXPECT_EQ(s.GetText(), "Banana");
    s.SetSelectStr("c:Cherry");  // the old list leaves the hint
    EXPECT_EQ(s.GetHint(), "Fruit");
}

// ---- date and time edits ----------------------------------------------------------------------

class DateTimeEditTest : public FmtForm {
public:
    void SetUp() override
    {
        FmtForm::SetUp();
        D = F->DateEdit1;
        T = F->TimeEdit1;
        D->SetMinDate(0);
        D->SetMaxDate(0);
        D->SetCustomFormat("yyyy/MM/dd");
        T->SetMinTime(0);
        T->SetMaxTime(Fmtedit::SecsToTime(86400));
    }
    TDateEdit* D = nullptr;
    TTimeEdit* T = nullptr;
};

TEST_F(DateTimeEditTest, BoundsClampTheDaysTheUserChooses)
{
    D->SetDate(Day(2000, 1, 11));
    D->SetMaxDate(Day(2000, 1, 20));
    D->SetMinDate(Day(2000, 1, 10));
    Focus(D);
    for (int i = 0; i < 3; ++i) TapKey(VK_RIGHT);  // the day field: the third of yyyy/MM/dd
    TapKey(VK_DOWN);
    EXPECT_EQ(D->GetAsYMDStr(), "2000/01/10");
    // A day inside the bounds stays as chosen.
    D->SetDate(Day(2000, 1, 14));
    TapKey(VK_UP);
    EXPECT_EQ(D->GetAsYMDStr(), "2000/01/15");
    TypeKeys("05");
    EXPECT_EQ(D->GetAsYMDStr(), "2000/01/10");
    TypeKeys("25");
    EXPECT_EQ(D->GetAsYMDStr(), "2000/01/20");
    // Set in code, a date outside the bounds stays until the user changes it.
    D->SetDate(Day(2000, 2, 1));
    EXPECT_EQ(D->GetAsYMDStr(), "2000/02/01");
    // A bound of 0 is none.
    D->SetMaxDate(0);
    EXPECT_EQ(D->StoredMaxDate(), 0);
    D->SetDate(Day(2000, 1, 19));
    TapKey(VK_UP);
    TapKey(VK_UP);
    EXPECT_EQ(D->GetAsYMDStr(), "2000/01/21");
}

TEST_F(DateTimeEditTest, TimeBoundsClampBothWays)
{
    T->SetMinTime(Hm(9, 0));
    T->SetMaxTime(Hm(17, 0));
    T->SetTime(Hm(9, 30));
    Focus(T);
    TapKey(VK_RIGHT);  // the hour field
    TapKey(VK_DOWN);   // 08:30
    EXPECT_EQ(T->GetAsHMSStr(), "09:00:00");
    T->SetTime(Hm(12, 0));
    TapKey(VK_UP);
    EXPECT_EQ(T->GetAsHMSStr(), "13:00:00");
    T->SetTime(Hm(17, 0));
    TapKey(VK_UP);  // 18:00
    EXPECT_EQ(T->GetAsHMSStr(), "17:00:00");
    EXPECT_EQ(T->GetAsSecs(), 17 * 3600);
}

TEST_F(DateTimeEditTest, EnterWithEnterNextMovesOnWithoutTheDefaultButton)
{
    Focus(T);
    F->OKClicks = 0;
    TapKey(VK_RETURN);
    EXPECT_EQ(F->GetActiveControl(), F->OKBtn);
    EXPECT_EQ(F->OKClicks, 0);
    // Without it Enter goes the usual way: to the form's default button.
    Focus(D);
    TapKey(VK_RETURN);
    EXPECT_EQ(F->OKClicks, 1);
    EXPECT_EQ(F->GetActiveControl(), D);
}

TEST_F(DateTimeEditTest, AnEmptyCustomFormatShowsTheSystemsOwn)
{
    auto shown = [this] {
        char text[64] = "";
        GetWindowTextA(D->Handle(), text, sizeof text);
        return std::string(text);
    };
    D->SetAsYMDStr("2001/02/03");
    D->SetCustomFormat("'Year' yyyy");
    EXPECT_EQ(shown(), "Year 2001");
    D->SetCustomFormat("");
    EXPECT_EQ(shown(), DateToStr(D->GetDate()));
    // What an empty format text itself would do: an empty field.
    SendMessageA(D->Handle(), DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(""));
    EXPECT_EQ(shown(), "");
    D->SetCustomFormat("yyyy/MM/dd");
    EXPECT_EQ(shown(), "2001/02/03");
}

TEST_F(DateTimeEditTest, BoundSettersNeverCross)
{
    D->SetMinDate(Day(2000, 1, 10));
    D->SetMaxDate(Day(2000, 1, 5));
    EXPECT_EQ(D->GetMaxDate(), Day(2000, 1, 10));
    D->SetMinDate(Day(2000, 2, 1));
    EXPECT_EQ(D->GetMinDate(), Day(2000, 1, 10));
    T->SetMaxTime(Hm(17, 0));
    T->SetMinTime(Hm(18, 0));
    EXPECT_EQ(T->GetMinSecs(), 17 * 3600);
    T->SetMinSecs(3600);
    T->SetMaxSecs(60);
    EXPECT_EQ(T->GetMaxSecs(), 3600);
}

// The picker's own range is 1752-09-14 to 9999-12-31, whole days: a date
// is either taken, and then the window shows it, or refused with the old one kept.
TEST_F(DateTimeEditTest, TheFirstAndLastDaysOfThePickerAtAnyTimeOfDay)
{
    auto shown = [this] {
        SYSTEMTIME st{};
        SendMessageA(D->Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
        return Format("%04d/%02d/%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                      st.wSecond);
    };
    // Whether the window itself, set directly, holds the last day at a whole second of the day.
    auto windowHolds = [this](int secs) {
        SYSTEMTIME st{9999, 12, 5, 31, WORD(secs / 3600), WORD(secs / 60 % 60), WORD(secs % 60), 0}, back{};
        return SendMessageA(D->Handle(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)) != 0 &&
               SendMessageA(D->Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&back)) == GDT_VALID &&
               back.wYear == 9999 && back.wMonth == 12 && back.wDay == 31 && back.wHour == st.wHour &&
               back.wMinute == st.wMinute && back.wSecond == st.wSecond;
    };
    // The latest second up to secs that the window holds on its last day: what
    // it holds is one stretch from midnight, so halving between midnight and a
    // refused second finds its end.
    auto lastDayHolds = [&](int secs) {
        if (windowHolds(secs)) return secs;
        EXPECT_TRUE(windowHolds(0)) << "midnight of the last day refused";
        int taken = 0, refused = secs;
        while (refused - taken > 1) {
            const int mid = taken + (refused - taken) / 2;
            (windowHolds(mid) ? taken : refused) = mid;
        }
        return taken;
    };
    for (TDateTime t : {0.0, 1.0 / MSecsPerDay, Hm(12, 0), Fmtedit::SecsToTime(86399)}) {
        D->SetAsYMDStr("2001/02/03");
        D->SetTime(t);
        const std::string hms = D->GetAsHMSStr();
        int h = 0, m = 0, sec = 0;
        ASSERT_EQ(sscanf(hms.c_str(), "%d:%d:%d", &h, &m, &sec), 3) << hms;
        const int heldSecs = lastDayHolds(h * 3600 + m * 60 + sec);
        const std::string lastHms = Format("%02d:%02d:%02d", heldSecs / 3600, heldSecs / 60 % 60, heldSecs % 60);
        // The probes moved the window: the value again, as set through the edit.
        D->SetAsYMDStr("2001/02/03");
        D->SetTime(t);
        ASSERT_EQ(D->GetAsHMSStr(), hms);
        D->SetAsYMDStr("1752/09/14");
        EXPECT_EQ(D->GetAsYMDStr(), "1752/09/14") << hms;
        EXPECT_EQ(D->GetAsHMSStr(), hms);
        EXPECT_EQ(shown(), "1752/09/14 " + hms);
        // The last day is always taken; its time of day is the one asked
        // for where the window holds it, else the nearest one it holds (Wine's: midnight).
        D->SetAsYMDStr("9999/12/31");
        EXPECT_EQ(D->GetAsYMDStr(), "9999/12/31") << hms;
        const std::string held = D->GetAsHMSStr();
        EXPECT_EQ(held, lastHms) << "asked for " << hms;
        if (t == 0.0) {
            EXPECT_EQ(held, hms);  // midnight is held on every day
        }
        EXPECT_EQ(shown(), "9999/12/31 " + held);
    }
    // A day outside them becomes the nearest one it has.
    D->SetAsYMDStr("1752/09/13");
    EXPECT_EQ(D->GetAsYMDStr(), "1752/09/14");
}

// Before 1899-12-30 a value's fraction counts forward from midnight: a bound
// made from a day and a time of day reads back as that day and that time.
TEST_F(DateTimeEditTest, BoundsOnDaysBeforeTheEpochReadBackAsSet)
{
    D->SetDate(Day(1800, 1, 1));
    D->SetTime(Hm(12, 0));
    D->SetMinDate(Day(1800, 1, 1));
    D->SetMaxDate(Day(1800, 1, 3));
    EXPECT_EQ(D->GetMinDate(), Day(1800, 1, 1));
    EXPECT_EQ(D->GetMaxDate(), Day(1800, 1, 3));
    T->SetDate(Day(1800, 1, 1));
    T->SetMaxTime(Hm(17, 0));
    T->SetMinTime(Hm(9, 30));
    EXPECT_EQ(T->GetMaxSecs(), 17 * 3600);
    EXPECT_EQ(T->GetMinSecs(), 9 * 3600 + 1800);
    EXPECT_NEAR(T->GetMaxTime(), Hm(17, 0), 1e-9);
    EXPECT_NEAR(T->GetMinTime(), Hm(9, 30), 1e-9);
    // The user's change is held to the same bounds.
    Focus(D);
    for (int i = 0; i < 3; ++i) TapKey(VK_RIGHT);
    TypeKeys("05");
    EXPECT_EQ(D->GetAsYMDStr(), "1800/01/03");
    T->SetTime(Hm(9, 30));
    Focus(T);
    TapKey(VK_RIGHT);
    TapKey(VK_DOWN);
    EXPECT_EQ(T->GetAsHMSStr(), "09:30:00");
}

TEST_F(DateTimeEditTest, ValueAccessors)
{
    D->SetAsYMDStr("2001/02/03");
    EXPECT_EQ(D->GetDate(), Day(2001, 2, 3));
    EXPECT_EQ(D->GetAsYMDStr(), "2001/02/03");
    EXPECT_EQ(D->GetAsDays(), static_cast<long>(Day(2001, 2, 3)));
    D->SetAsDays(36000);
    EXPECT_EQ(D->GetDate(), 36000);
    T->SetAsHMSStr("01:02:03");
    EXPECT_EQ(T->GetAsSecs(), 3723);
    T->SetAsSecs(7200);
    EXPECT_EQ(T->GetAsHMSStr(), "02:00:00");
    EXPECT_THROW(D->SetAsString("no date"), EConvertError);
    // A day the control does not have is the nearest one it has.
    D->SetDate(Day(1500, 1, 1));
    EXPECT_EQ(D->GetAsYMDStr(), "1752/09/14");
    D->SetAsDays(36000);
    D->SetAsDays(3000000);
    EXPECT_EQ(D->GetAsYMDStr(), "9999/12/31");
    EXPECT_THROW(D->SetDate(std::numeric_limits<double>::quiet_NaN()), EConvertError);
    EXPECT_EQ(D->GetAsYMDStr(), "9999/12/31");
    // Before day 0 the time of day is the fraction counted from midnight.
    TDateTimeEdit early(nullptr);
    early.SetDate(-1);
    early.SetTime(0.25);
    EXPECT_EQ(early.GetDate(), -1);
    EXPECT_EQ(early.GetTime(), 0.25);
    EXPECT_EQ(early.GetAsHMSStr(), "06:00:00");
}

// Wine's picker takes its last day, 9999-12-31, only at 00:00:00.000 (set
// from the program; the user may still step to later hours). A value the
// window refuses when it is made becomes the nearest one it holds, not the
// window's own default, the current time.
TEST_F(DateTimeEditTest, AValueTheNewWindowRefusesBecomesTheNearestItHolds)
{
    const TDateTime lastDay = Day(9999, 12, 31);
    TForm form(nullptr);
    TReader(ParseFormText("object Form: TForm\n  object E: TDateEdit\n    Date = 2958465.0\n  end\nend\n", "date.frm"))
        .ReadRootComponent(&form);
    auto* read = dynamic_cast<TDateEdit*>(form.FindComponent("E"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetDateTime(), lastDay + EncodeTime(0, 0, 0, 1));  // one millisecond once loaded
    form.Show();
    EXPECT_EQ(WindowShows(read), "9999/12/31 00:00:00.000");
    EXPECT_EQ(read->GetDateTime(), lastDay);

    // Set before the window exists; a value the window takes stays as set.
    struct Case {
        TDateTime day, time;
        const char* held;
    } cases[] = {
        {lastDay, Hm(12, 0), "9999/12/31 00:00:00.000"},
        {lastDay, EncodeTime(23, 59, 59, 999), "9999/12/31 00:00:00.000"},
        {Day(2001, 2, 3), EncodeTime(12, 0, 0, 7), "2001/02/03 12:00:00.007"},
        {Day(1752, 9, 14), Hm(12, 0), "1752/09/14 12:00:00.000"},
    };
    for (const Case& c : cases) {
        TDateEdit e(nullptr);
        e.SetDate(c.day);
        e.SetTime(c.time);
        e.SetParent(F);
        EXPECT_EQ(WindowShows(&e), c.held) << Moment(c.day + c.time);
        EXPECT_EQ(Moment(e.GetDateTime()), c.held);
    }

    // Stepped to by the user, then the window made again.
    TTimeEdit t(nullptr);
    t.SetParent(F);
    t.SetBounds(8, 300, 120, 21);
    t.SetCustomFormat("HH:mm:ss");
    const std::pair<const char*, std::function<void()>> remakes[] = {
        {"date mode", [&t] { t.SetDateMode(t.GetDateMode() == dmUpDown ? dmComboBox : dmUpDown); }},
        {"parent", [&t] {
             t.SetParent(nullptr);
             t.SetParent(F);
         }},
    };
    for (const auto& remake : remakes) {
        t.SetTime(0);
        t.SetDate(lastDay);
        Focus(&t);
        TapKey(VK_RIGHT);  // the hour field
        TapKey(VK_UP);
        EXPECT_TRUE(PumpUntil([&t] { return t.GetAsHMSStr() == "01:00:00"; }, 3000)) << t.GetAsHMSStr();
        EXPECT_EQ(Moment(t.GetDateTime()), "9999/12/31 01:00:00.000");  // the user's step is kept
        Focus(F->OKBtn);
        remake.second();
        EXPECT_EQ(WindowShows(&t), "9999/12/31 00:00:00.000") << remake.first;
        EXPECT_EQ(t.GetDateTime(), lastDay) << remake.first;
    }
}

// Where the window keeps milliseconds, a value it takes only to the second
// is refused.
TEST_F(DateTimeEditTest, TheWindowTakesAValueToTheMillisecond)
{
    D->SetTime(0);
    D->SetDate(Day(9999, 12, 31));
    EXPECT_THROW(D->SetTime(EncodeTime(0, 0, 0, 1)), EConvertError);
    EXPECT_EQ(D->GetDateTime(), Day(9999, 12, 31));
    EXPECT_EQ(WindowShows(D), "9999/12/31 00:00:00.000");
    D->SetDate(Day(9999, 12, 30));
    D->SetTime(EncodeTime(0, 0, 0, 1));
    EXPECT_EQ(WindowShows(D), "9999/12/30 00:00:00.001");
    EXPECT_EQ(Moment(D->GetDateTime()), "9999/12/30 00:00:00.001");
}

// A bound the window cannot hold clamps, without a word, to the nearest value
// within the bounds that it does hold.
TEST_F(DateTimeEditTest, ABoundTheWindowCannotHoldClampsToTheNearestItHolds)
{
    auto step = [this](TWinControl* c, int rights, WORD key, const std::string& from) {
        Focus(c);
        for (int i = 0; i < rights; ++i) TapKey(VK_RIGHT);
        TapKey(key);
        PumpUntil([&] { return WindowShows(c) != from || !gErrorBox.empty(); }, 3000);
        EXPECT_TRUE(gErrorBox.empty()) << gErrorBox.front();
        gErrorBox.clear();
    };
    // A time edit on the last day stepped from 00:00 to 01:00, below 09:00.
    T->SetTime(0);
    T->SetDate(Day(9999, 12, 31));
    T->SetMinTime(Hm(9, 0));
    T->SetMaxTime(Hm(17, 0));
    step(T, 1, VK_UP, "9999/12/31 00:00:00.000");
    EXPECT_EQ(WindowShows(T), "9999/12/30 17:00:00.000");
    EXPECT_EQ(Moment(T->GetDateTime()), "9999/12/30 17:00:00.000");
    // A date edit at noon stepped below a minimum date of the last day.
    D->SetTime(Hm(12, 0));
    D->SetDate(Day(9999, 12, 30));
    D->SetMinDate(Day(9999, 12, 31));
    step(D, 3, VK_DOWN, "9999/12/30 12:00:00.000");
    EXPECT_EQ(WindowShows(D), "9999/12/31 00:00:00.000");
    EXPECT_EQ(Moment(D->GetDateTime()), "9999/12/31 00:00:00.000");
    // A window whose own range begins later than the bound (given it
    // directly): the next day within the bounds.
    T->SetMaxTime(Hm(11, 0));
    T->SetDate(Day(2001, 2, 3));
    T->SetTime(Hm(13, 0));
    SYSTEMTIME range[2] = {};
    range[0] = {2001, 2, 0, 3, 12, 0, 0, 0};
    SendMessageA(T->Handle(), DTM_SETRANGE, GDTR_MIN, reinterpret_cast<LPARAM>(range));
    step(T, 1, VK_UP, "2001/02/03 13:00:00.000");  // 14:00, above 11:00
    EXPECT_EQ(WindowShows(T), "2001/02/04 09:00:00.000");
    EXPECT_EQ(Moment(T->GetDateTime()), "2001/02/04 09:00:00.000");
    SendMessageA(T->Handle(), DTM_SETRANGE, 0, reinterpret_cast<LPARAM>(range));
}

// The value is what the window shows, to the millisecond: a time within half
// a millisecond of midnight is the next day's midnight, with a window or not.
TEST_F(DateTimeEditTest, AValueIsHeldToTheMillisecondItShows)
{
    struct Case {
        const char* day;
        TDateTime time;
        TDateTime held;
        const char* ymd;
    } cases[] = {
        {"2001/02/03", 1 - 1e-10, Day(2001, 2, 4), "2001/02/04"},
        {"2001/02/03", 0.5 + 0.4 / MSecsPerDay, Day(2001, 2, 3) + 0.5, "2001/02/03"},
        {"2001/02/03", 0.5 + 0.6 / MSecsPerDay, Day(2001, 2, 3) + EncodeTime(12, 0, 0, 1), "2001/02/03"},
        // Before 1899-12-30 as well, the picker's first day included.
        {"1800/01/01", 1 - 1e-10, Day(1800, 1, 2), "1800/01/02"},
        {"1752/09/14", 1 - 1e-10, Day(1752, 9, 15), "1752/09/15"},
    };
    TDateEdit windowless(nullptr);
    for (const Case& c : cases) {
        for (TDateEdit* e : {D, &windowless}) {
            const bool window = e == D;
            e->SetAsYMDStr(c.day);
            e->SetTime(c.time);
            EXPECT_EQ(e->GetDateTime(), c.held) << Moment(c.held) << (window ? " with" : " without") << " a window";
            EXPECT_EQ(e->GetAsYMDStr(), c.ymd);
            if (window) {
                EXPECT_EQ(WindowShows(e), Moment(c.held));
            }
        }
    }
    EXPECT_FALSE(windowless.HandleAllocated());
}

// Form data may hold a day the picker does not have: reading the form goes on,
// and the edit holds the nearest day its window has.
TEST_F(DateTimeEditTest, FormDataOutsideThePickersDaysReadsAsTheNearestDay)
{
    struct Case {
        const char* date;
        const char* loaded;  // before the window exists: the day, one millisecond once loaded
        const char* shown;   // once it does
    } cases[] = {
        {"2958466.0", "9999/12/31 00:00:00.001", "9999/12/31 00:00:00.000"},
        {"10000000.0", "9999/12/31 00:00:00.001", "9999/12/31 00:00:00.000"},
        {"-53798.0", "1752/09/14 00:00:00.001", "1752/09/14 00:00:00.001"},
        {"-1000000.0", "1752/09/14 00:00:00.001", "1752/09/14 00:00:00.001"},
    };
    for (const Case& c : cases) {
        TForm form(nullptr);
        const std::string text = std::string("object Form: TForm\n  object E: TDateEdit\n    Date = ") + c.date +
                                 "\n  end\n  object After: TDateEdit\n    Date = 36000.0\n  end\nend\n";
        ASSERT_NO_THROW(TReader(ParseFormText(text, "date.frm")).ReadRootComponent(&form)) << c.date;
        auto* read = dynamic_cast<TDateEdit*>(form.FindComponent("E"));
        auto* after = dynamic_cast<TDateEdit*>(form.FindComponent("After"));
        ASSERT_NE(read, nullptr);
        ASSERT_NE(after, nullptr) << c.date;  // the rest of the form is read too
        EXPECT_EQ(after->GetDate(), 36000) << c.date;
        EXPECT_EQ(Moment(read->GetDateTime()), c.loaded) << c.date;
        form.Show();
        EXPECT_EQ(WindowShows(read), c.shown) << c.date;
        EXPECT_EQ(Moment(read->GetDateTime()), c.shown) << c.date;
    }
}

// A loaded date edit (its time of day one millisecond) reaches the last day
// by every date setter and by the keys, at the one time the window holds there.
TEST_F(DateTimeEditTest, ALoadedDateEditReachesTheLastDay)
{
    const std::pair<const char*, std::function<void()>> setters[] = {
        {"SetDate", [this] { D->SetDate(Day(9999, 12, 31)); }},
        {"SetAsYMDStr", [this] { D->SetAsYMDStr("9999/12/31"); }},
        {"SetAsDays", [this] { D->SetAsDays(2958465); }},
    };
    for (const auto& set : setters) {
        D->SetDate(Day(9999, 12, 30));
        D->SetTime(EncodeTime(0, 0, 0, 1));
        ASSERT_EQ(Moment(D->GetDateTime()), "9999/12/30 00:00:00.001");
        EXPECT_NO_THROW(set.second()) << set.first;
        EXPECT_EQ(WindowShows(D), "9999/12/31 00:00:00.000") << set.first;
        EXPECT_EQ(Moment(D->GetDateTime()), "9999/12/31 00:00:00.000") << set.first;
    }
    const std::pair<const char*, std::function<void()>> keys[] = {
        {"typed 31", [] { TypeKeys("31"); }},
        {"Up", [] { TapKey(VK_UP); }},
    };
    for (const auto& key : keys) {
        D->SetDate(Day(9999, 12, 30));
        D->SetTime(EncodeTime(0, 0, 0, 1));
        Focus(D);
        for (int i = 0; i < 3; ++i) TapKey(VK_RIGHT);  // the day field
        key.second();
        EXPECT_TRUE(PumpUntil([this] { return D->GetAsYMDStr() == "9999/12/31"; }, 3000))
            << key.first << ": " << Moment(D->GetDateTime());
        Focus(F->OKBtn);
    }
}

// A digit typed to a date edit holding a time of day, whose OnKeyPress
// raises: the exception reaches the error box, and the value, its time of
// day too, is as it was in the window and in what is read, with no OnChange.
TEST_F(DateTimeEditTest, AKeyHandlerThatRaisesOnADigitLeavesTheValue)
{
    D->SetDate(Day(2001, 2, 3));
    D->SetTime(EncodeTime(13, 45, 30, 0));
    ASSERT_EQ(Moment(D->GetDateTime()), "2001/02/03 13:45:30.000");
    int changes = 0;
    D->OnChange = [&changes](TObject*) { ++changes; };
    D->OnKeyPress = [](TObject*, char& key) {
        if (key >= '0' && key <= '9') throw Exception("no digits");
    };
    gErrorBox.clear();
    Focus(D);
    for (int i = 0; i < 3; ++i) TapKey(VK_RIGHT);  // the day field
    TypeKeys("5");
    EXPECT_TRUE(PumpUntil([] { return !gErrorBox.empty(); }, 3000));
    PumpFor(100);
    D->OnKeyPress = nullptr;
    D->OnChange = nullptr;
    EXPECT_EQ(gErrorBox, std::vector<std::string>{"no digits"});
    gErrorBox.clear();
    EXPECT_EQ(WindowShows(D), "2001/02/03 13:45:30.000");
    EXPECT_EQ(Moment(D->GetDateTime()), "2001/02/03 13:45:30.000");
    EXPECT_EQ(changes, 0);
    Focus(F->OKBtn);
}

// A step the window shows but would not take when set (Wine's picker lets the
// user step its last day past midnight) ends within the bounds at a moment the
// window holds; on any other day it is put onto the bound.
TEST_F(DateTimeEditTest, AStepPastTheLastMidnightEndsWithinTheBounds)
{
    struct Case {
        TDateTime day;
        int minHour;
        const char* held;
    } cases[] = {
        {Day(9999, 12, 31), 0, "9999/12/31 00:00:00.000"},
        {Day(9999, 12, 31), 9, "9999/12/30 17:00:00.000"},
        {Day(2001, 2, 3), 0, "2001/02/03 17:00:00.000"},
    };
    for (const Case& c : cases) {
        T->SetMinTime(0);
        T->SetTime(0);
        T->SetDate(c.day);
        T->SetMaxTime(Hm(17, 0));
        T->SetMinTime(Hm(c.minHour, 0));
        int changes = 0;
        T->OnChange = [&changes](TObject*) { ++changes; };
        Focus(T);
        TapKey(VK_RIGHT);  // the hour field
        TapKey(VK_DOWN);   // 23:00 of the same day
        EXPECT_TRUE(PumpUntil([&] { return changes > 0 || !gErrorBox.empty(); }, 3000)) << Moment(c.day);
        T->OnChange = nullptr;
        EXPECT_TRUE(gErrorBox.empty()) << gErrorBox.front();
        gErrorBox.clear();
        EXPECT_EQ(WindowShows(T), c.held) << Moment(c.day);
        EXPECT_EQ(Moment(T->GetDateTime()), c.held) << Moment(c.day);
        Focus(F->OKBtn);
    }
}

}  // namespace
