/*
 * Converts between date, time and number texts and their values, and builds edit controls that
 * hold typed text to a kind and a range. The Fmtedit functions read yyyy/mm/dd, hh:mm:ss and
 * packed digit forms into TDateTime, seconds and 32-bit integers, saturating where a plain read
 * would overflow. TRevisedSpinEdit gives the spin edit alignment, a text inset, single-line paste
 * and a clamp on leaving. TIntEdit, TFloatEdit and TSelEdit each supply the SaturatedValue, step
 * and key filter it calls. TFmtEdit lets FmtKind choose filter, comparison and range check;
 * TDateTimeEdit bounds a picker's date or time.
 */
#include "Fmtedit.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "Application.h"
#include "Dialogs.h"
#include "Forms.h"
#include "TypInfo.h"

namespace Fmtedit {

// The limits 2147483647 and 4294967295 below, and the casts through int32_t and uint32_t, assume a
// long holds exactly those 32 bits.
static_assert(sizeof(long) == 4, "the conversion functions count in 32-bit longs");

// ---------------------------------------------------------------------------
// Conversion functions, format settings and message language
// ---------------------------------------------------------------------------

namespace {

bool IsBlank(unsigned char c)
{
    // Blank as the C library counts it: the space and the codes 9 to 13, tab through carriage
    // return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

unsigned char ToUpper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Everything up to the space, control characters included, goes from both ends; an all-blank text
// gives an empty string.
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// The standard atol's reading (blanks, sign, digits), but in 64 bits and
// saturated far beyond any field, so an absurdly long number cannot overflow.
int64_t ReadInteger(const char* s)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (IsBlank(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    int64_t v = 0;
    // The cap of 10^12 keeps v * 10 far below the 64-bit limit, and no date or time field comes
    // near it.
    for (; IsDigit(*p); ++p) v = std::min<int64_t>(v * 10 + (*p - '0'), 1000000000000LL);
    return negative ? -v : v;
}

// Value of a fixed-width digit field: each character counts as its code AND 15.
int64_t FieldValue(const std::string& s, size_t from, size_t count)
{
    int64_t v = 0;
    // '0'..'9' give 0..9 and a blank gives 0, so the field "20 8" reads as 2008. Every caller here
    // checks the text's length before reading a field.
    for (size_t i = from; i < from + count; ++i) v = v * 10 + (static_cast<unsigned char>(s[i]) & 15);
    return v;
}

// Years here are never far outside 0..65535: the carries add at most a few
// thousand to a 16-bit year.
int64_t DaysInMonth(int64_t y, int64_t m)
{
    // Row 1 of MonthDays is the leap-year row. m is in 1..12 at every call, as EncodedDate
    // normalises the month first.
    return MonthDays[IsLeapYear(static_cast<int>(y)) ? 1 : 0][m - 1];
}

// A two-digit year read from a date text falls into 1990..2089.
int64_t AddCentury(int64_t year)
{
    if (year < 90) return year + 2000;
    if (year < 100) return year + 1900;
    return year;
}

}  // namespace

// The platform reads its formats from the locale before any unit's start-up
// objects are built and keeps them until after these are torn down, so this
// object saves the formats the program starts with and can put them back.
TFmtEditInit FmtEditInit;

// Copies of the formats as they stand when this object is built. A blank argument to
// SetShortDateFormat or SetLongTimeFormat falls back to them.
TFmtEditInit::TFmtEditInit() : FShortDateFormat(ShortDateFormat), FLongTimeFormat(LongTimeFormat) {}

TFmtEditInit::~TFmtEditInit()
{
    // On teardown the start-up formats are put back over whatever the program set.
    try {
        ShortDateFormat = FShortDateFormat;
        LongTimeFormat = FLongTimeFormat;
    } catch (...) {
        // Out of memory while the process ends: the formats die with it anyway.
    }
}

// Reads like strtol, with the sign of Radix deciding signedness. A negative Radix reads a signed
// number in base -Radix, a positive one an unsigned 32-bit number, and 0 picks the base from a
// prefix. A sign is read in every case and applied by 32-bit negation, so "-1" in radix 16 sets
// all bits and returns -1.
long stol(const char* Text, char** End, int Radix)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(Text);
    while (IsBlank(*p)) ++p;
    unsigned char sign = *p;
    if (sign == '+' || sign == '-') ++p;
    int64_t base = Radix < 0 ? -static_cast<int64_t>(Radix) : Radix;
    // Base 0: "0x" or "0X" means 16, any other leading 0 means 8, "$" means 16, and anything else
    // 10. Radix 0 still reads signed.
    if (base == 0) {
        if (p[0] == '0')
            base = (p[1] == 'x' || p[1] == 'X') ? 16 : 8;
        else
            base = p[0] == '$' ? 16 : 10;
    }
    if (base == 16) {
        // The prefix is skipped only in base 16, so "0x1F" and "$1F" both read 31. In base 10,
        // "0x1F" stops at the x and reads 0.
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
            p += 2;
        else if (p[0] == '$')
            ++p;
    }
    // Saturate rather than wrap: the text of a too-large number reads as the limit,
    // and the digit that would overflow is left unread for the caller to see.
    const uint64_t limit = Radix <= 0 ? 2147483647u : 4294967295u;
    uint64_t v = 0;
    if (base >= 2 && base <= 36) {
        const uint64_t b = static_cast<uint64_t>(base);
        while (IsDigit(*p) || IsLetter(*p)) {
            // A letter's value is its upper-case code less 55, so 'A' (65) is 10 and 'Z' 35. A
            // digit not below the base, such as '8' in base 8, ends the number.
            uint64_t digit = *p < 'A' ? *p - '0' : ToUpper(*p) - 55u;
            if (digit >= b) break;
            // Worked: "3000000000" with Radix -10 reaches 300000000 after nine digits, which
            // exceeds 2147483647 / 10. It reads 2147483647 with End on the tenth digit.
            if (v > limit / b) {
                v = limit;
                break;
            }
            v *= b;
            if (digit > limit - v) {
                v = limit;
                break;
            }
            v += digit;
            ++p;
        }
    }
    if (End) *End = const_cast<char*>(reinterpret_cast<const char*>(p));
    uint32_t r = static_cast<uint32_t>(v);
    // A negated saturated value is -2147483647, never INT_MIN. With no digits at all the result is
    // 0, and End points past any sign and prefix.
    if (sign == '-') r = 0u - r;
    return static_cast<long>(static_cast<int32_t>(r));
}

// Writes Value in base |Radix| into Buffer and returns it. A negative Radix writes a signed number
// with a leading '-'; a positive one writes the 32 bits unsigned, so -1 in radix 16 is "FFFFFFFF".
// Base 2 needs up to 32 digits, a sign and the terminator. A base outside 2..36 writes only the
// sign, if any, and the terminator.
char* ltos(long Value, char* Buffer, int Radix)
{
    static const char Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    char* p = Buffer;
    int64_t base = Radix;
    uint32_t v = static_cast<uint32_t>(Value);
    if (Radix < 0) {
        base = -static_cast<int64_t>(Radix);
        if (Value < 0) {
            *p++ = '-';
            v = 0u - v;
        }
    }
    if (base >= 2 && base <= 36) {
        char* first = p;
        // Digits come out lowest first and are reversed afterwards; the do loop writes "0" for a
        // zero value.
        do {
            *p++ = Digits[v % base];
            v = static_cast<uint32_t>(v / base);
        } while (v != 0);
        std::reverse(first, p);
    }
    *p = '\0';
    return Buffer;
}

// Whole days toward zero, with the time of day dropped: 1.75 gives 1 and -1.75 gives -1. NaN gives
// 0, and values beyond the int range stop at its ends.
int DateToDays(const TDateTime Date)
{
    if (std::isnan(Date)) return 0;
    double whole = std::trunc(Date);
    if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (whole <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(whole);
}

TDateTime DaysToDate(const long Days)
{
    return static_cast<TDateTime>(Days);
}

// Only the time of day counts, and milliseconds are dropped: 0.5 (noon) gives 43200.
long TimeToSecs(const TDateTime Time)
{
    uint16_t h, m, sec, ms;
    DecodeTime(Time, h, m, sec, ms);
    return (h * 60L + m) * 60L + sec;
}

TDateTime SecsToTime(const long Secs)
{
    // A count past the day's end shows as its last millisecond, 23:59:59.999.
    if (Secs >= 86400) return 0.999999988425926;
    // Worked: 43200 gives 0.5, noon.
    return static_cast<double>(Secs) / 86400.0;
}

// StrToTime reads the text in the current locale's time format; its errors are not caught here.
long StrToSecs(const std::string& Text)
{
    return TimeToSecs(StrToTime(Text));
}

std::string SecsToStr(const long Secs)
{
    // A one-digit hour gets a leading blank so that the texts of a column line up.
    std::string t = TimeToStr(SecsToTime(Secs));
    // Worked: "9:05:00" has the separator second and becomes " 9:05:00"; "10:05:00" stays as it
    // is.
    if (t.size() >= 2 && t[1] == TimeSeparator) return " " + t;
    return t;
}

std::string DateToYMD(TDateTime Date)
{
    // FormatDateTime puts DateSeparator in place of each '/', so the text uses the separator
    // YMDToDate looks for.
    return FormatDateTime("yyyy/mm/dd", Date);
}

// Three forms are read. Parts split by DateSeparator (a missing day counts as 1), eight digits
// yyyymmdd, or six digits yymmdd. Any other text keeps year 0, which EncodedDate passes to
// RaiseDateEncodeError.
TDateTime YMDToDate(const std::string& Text)
{
    int64_t year = 0, month = 1, day = 1;
    size_t first = Text.find(DateSeparator);
    if (first != std::string::npos) {
        year = ReadInteger(Text.c_str());
        month = ReadInteger(Text.c_str() + first + 1);
        size_t second = Text.find(DateSeparator, first + 1);
        if (second != std::string::npos) day = ReadInteger(Text.c_str() + second + 1);
        // Each part lands in a 16-bit field; a part that does not fit is an
        // error, not a wrapped (and wrong, but valid) date.
        if (year < 0 || year > 65535 || month < 0 || month > 65535 || day < 0 || day > 65535)
            RaiseDateEncodeError(year, month, day);
        // A separated text of eight characters or fewer is taken to carry a short year. "08/12/3"
        // is 2008/12/03, while "2008/12/03" is ten long and keeps its year as written.
        if (Text.size() <= 8) year = AddCentury(year);
    } else if (Text.size() == 8) {
        year = FieldValue(Text, 0, 4);
        month = FieldValue(Text, 4, 2);
        day = FieldValue(Text, 6, 2);
    } else if (Text.size() == 6) {
        year = AddCentury(FieldValue(Text, 0, 2));
        month = FieldValue(Text, 2, 2);
        day = FieldValue(Text, 4, 2);
    }
    // The casts fit 16 bits here: separated parts were checked above, and a four-character field
    // reads at most 16665. EncodedDate then carries overflowing months and days forward.
    return EncodedDate(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                       static_cast<unsigned short>(day));
}

std::string TimeToHMS(TDateTime Time)
{
    return FormatDateTime("hh:mm:ss", Time);
}

TDateTime HMSToTime(const std::string& Text)
{
    // Goes through whole seconds, so a total of 24 hours or more becomes 23:59:59.999: "25:00:00"
    // reads as the day's last millisecond.
    return SecsToTime(HMSToSecs(Text));
}

std::string SecsToHMS(const long Secs)
{
    return TimeToHMS(SecsToTime(Secs));
}

// Three forms are read: parts split by TimeSeparator (h:m or h:m:s), six digits hhmmss, or four
// digits hhmm. Any other text gives 0. Parts are not held to 59: "1:90" gives 3600 + 5400 = 9000.
long HMSToSecs(const std::string& Text)
{
    // Parts are held to their 16-bit fields by saturation: this function never
    // raises, and a huge or negative part must not wrap into a small one.
    auto part = [](const char* s) { return std::max<int64_t>(0, std::min<int64_t>(65535, ReadInteger(s))); };
    int64_t hours = 0, minutes = 0, seconds = 0;
    size_t first = Text.find(TimeSeparator);
    if (first != std::string::npos) {
        hours = part(Text.c_str());
        minutes = part(Text.c_str() + first + 1);
        size_t second = Text.find(TimeSeparator, first + 1);
        if (second != std::string::npos) seconds = part(Text.c_str() + second + 1);
    } else if (Text.size() == 6) {
        hours = FieldValue(Text, 0, 2);
        minutes = FieldValue(Text, 2, 2);
        seconds = FieldValue(Text, 4, 2);
    } else if (Text.size() == 4) {
        hours = FieldValue(Text, 0, 2);
        minutes = FieldValue(Text, 2, 2);
    }
    // Even three parts at 65535 give 65535 x 3661 = 239923635, well inside 32 bits.
    return static_cast<long>(hours * 3600 + minutes * 60 + seconds);
}

std::string DateTimeToYMDHMS(TDateTime DateTime)
{
    return FormatDateTime("yyyy/mm/dd hh:mm:ss", DateTime);
}

// With date, blank and time, the date is the text up to the first blank and the time the eight
// characters after it. Digits only: 14 as yyyymmddhhmmss, 12 as yymmddhhmmss, 10 as yymmddhhmm.
// Every other text, a mixed one included, gives 0.
TDateTime YMDHMSToDateTime(const std::string& Text)
{
    size_t d = Text.find(DateSeparator), t = Text.find(TimeSeparator), b = Text.find(' ');
    const size_t none = std::string::npos;
    if (d != none && t != none && b != none) return YMDToDate(Text.substr(0, b)) + HMSToTime(Text.substr(b + 1, 8));
    if (d == none && t == none) {
        switch (Text.size()) {
        case 14:
            return YMDToDate(Text.substr(0, 8)) + HMSToTime(Text.substr(8, 6));
        case 12:
            return YMDToDate(Text.substr(0, 6)) + HMSToTime(Text.substr(6, 6));
        case 10:
            return YMDToDate(Text.substr(0, 6)) + HMSToTime(Text.substr(6, 4));
        default:
            break;
        }
    }
    return 0;
}

std::string dtos(const TDateTime Date)
{
    // Eight digits with no separators, the form YMDToDate reads back by its length.
    return FormatDateTime("yyyymmdd", Date);
}

TDateTime EncodedDate(unsigned short Year, unsigned short Month, unsigned short Day)
{
    // Year, month and day all zero stand for no date and give 0.
    if (Year == 0 && Month == 0 && Day == 0) return 0;
    // The carries run in 64 bits: in 16 bits a large year plus the carried
    // years would wrap into a small, valid and wrong year.
    int64_t y = Year, m = Month, d = Day;
    // Month 0 is December of the year before: 2008/0/15 is 2007/12/15.
    if (m == 0) {
        m = 12;
        --y;
    }
    if (m > 12) {
        // Worked: month 14 adds (14 - 1) / 12 = 1 year and becomes 13 % 12 + 1 = 2.
        y += (m - 1) / 12;
        m = (m - 1) % 12 + 1;
    }
    // Day 0 is the last day of the month before: 2008/3/0 is 2008/2/29, and 2008/1/0 is
    // 2007/12/31.
    if (d == 0) {
        if (m >= 2) {
            --m;
            d = DaysInMonth(y, m);
        } else {
            m = 12;
            --y;
            d = 31;
        }
    }
    // Days beyond the month roll into the next ones: 2008/2/30 takes away February's 29 days and
    // gives 2008/03/01.
    while (d > DaysInMonth(y, m)) {
        d -= DaysInMonth(y, m);
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    // Month and day are in range now; only the year can be beyond the
    // platform's, and it must not reach EncodeDate cut to 16 bits.
    if (y < 1 || y > 9999) RaiseDateEncodeError(y, m, d);
    return EncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d));
}

std::string SetShortDateFormat(const std::string& Format)
{
    std::string old = ShortDateFormat;
    // A blank or all-control-character format puts back the one the program started with; the old
    // format is returned either way.
    ShortDateFormat = Trim(Format).empty() ? FmtEditInit.FShortDateFormat : Format;
    return old;
}

std::string SetLongTimeFormat(const std::string& Format)
{
    std::string old = LongTimeFormat;
    LongTimeFormat = Trim(Format).empty() ? FmtEditInit.FLongTimeFormat : Format;
    return old;
}

// Not const: assigning another function changes where the language comes from. By default it is
// the user's default language.
TLangIDFunc FmtEditGetLangID = &GetUserDefaultLangID;

bool JapaneseMessages()
{
    // Asked at every message, never remembered: the user's language can change
    // while the program runs.
    return PRIMARYLANGID(FmtEditGetLangID()) == LANG_JAPANESE;
}

const char* LangText(const char* Japanese, const char* English)
{
    // Returns one of the two pointers unchanged, chosen by the language at the time of the call.
    return JapaneseMessages() ? Japanese : English;
}

}  // namespace Fmtedit

// ---------------------------------------------------------------------------
// Spin edits
// ---------------------------------------------------------------------------

namespace {

// -2147483647 rather than INT_MIN: stol negates a saturated 2147483647, so no text reads as
// INT_MIN.
constexpr long kSignedMax = 2147483647;
constexpr long kSignedMin = -2147483647;
constexpr long kUnsignedMax = static_cast<long>(0xFFFFFFFFu);  // all 32 bits set

// No input method for a spin edit: its window gets no input context. imm32 is
// asked for at run time and stays loaded for the program's life.
void DisableIme(HWND h)
{
    using TImmAssociateContext = HANDLE(WINAPI*)(HWND, HANDLE);
    // Looked up once, on the first call. The pointer stays null if imm32 or the function cannot be
    // found, and the call below is then skipped.
    static TImmAssociateContext associate = [] {
        HMODULE imm = GetModuleHandleA("imm32.dll");
        if (!imm) imm = LoadLibraryA("imm32.dll");
        return imm ? reinterpret_cast<TImmAssociateContext>(
                         reinterpret_cast<void*>(GetProcAddress(imm, "ImmAssociateContext")))
                   : nullptr;
    }();
    // A null context detaches any input context from the window.
    if (associate) associate(h, nullptr);
}

// The spin edits' filter: the edit's own characters, and control characters
// but a line feed, and Enter only where it moves the focus on. A one-line
// box never takes a line break. Without the editor only control characters
// other than Backspace.
bool SpinCharValid(const std::bitset<256>& set, unsigned char k, bool enterNext, bool editorEnabled)
{
    // With enterNext off, Enter (13) is refused while Tab (9) passes; the line feed (10) never
    // passes.
    bool valid = set.test(k) || (k < 32 && k != '\n' && (k != VK_RETURN || enterNext));
    // Without the editor even the set's own characters are refused: only control characters other
    // than Backspace pass.
    if (!editorEnabled) valid = valid && k < 32 && k != VK_BACK;
    return valid;
}

const TEnumInfo AlignmentIdents{"taLeftJustify", "taRightJustify", "taCenter"};
const TEnumInfo IntEditModeIdents{"imArrowWrap", "imEnterNext"};
const TEnumInfo OverWriteIdents{"owInsert", "owToggle", "owOverWrite"};

}  // namespace

TRevisedSpinEdit::TRevisedSpinEdit(TComponent* AOwner) : TCSpinEdit(AOwner) {}

void TRevisedSpinEdit::CreateParams(TCreateParams& Params)
{
    TCSpinEdit::CreateParams(Params);
    // All horizontal alignment bits are cleared first (ES_LEFT is 0), then the one for FAlignment
    // is set.
    Params.Style &= ~static_cast<DWORD>(ES_LEFT | ES_RIGHT | ES_CENTER);
    Params.Style |= FAlignment == taRightJustify ? ES_RIGHT : FAlignment == taCenter ? ES_CENTER : ES_LEFT;
}

void TRevisedSpinEdit::CreateWnd()
{
    TCSpinEdit::CreateWnd();
    DisableIme(Handle());
    ApplyTextRect();
}

// The spin edit sets its own rectangle (top 0) whenever its window is made or
// resized; the inset is put back at those moments so that it lasts.
void TRevisedSpinEdit::ApplyTextRect()
{
    // The right 20 pixels stay clear of text. FAlignmentV moves the text's top down, so 3 puts it
    // at 4.
    RECT r{1, FAlignmentV + 1, GetWidth() - 20, GetHeight() - 2};
    SendMessageA(Handle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

void TRevisedSpinEdit::SetAlignment(TAlignment Value)
{
    // The alignment is a window style given only in CreateParams, so a change needs a new window.
    if (Value == FAlignment) return;
    FAlignment = Value;
    // Without a window the new style and rectangle come when it is made.
    if (HandleAllocated()) RecreateWnd();
}

void TRevisedSpinEdit::SetVAlignment(int Value)
{
    FAlignmentV = Value;
    // The inset needs no new window; it is sent to the existing one at once.
    if (HandleAllocated()) ApplyTextRect();
}

// This base keeps any text; TIntEdit, TFloatEdit and TSelEdit each replace it with their own
// clamp.
std::string TRevisedSpinEdit::SaturatedValue(const std::string& Text) { return Text; }

void TRevisedSpinEdit::CMEnter(TMessage& Message)
{
    TCSpinEdit::CMEnter(Message);
    // DoEnter runs after the spin edit's own entry handling; the subclasses place the caret and
    // set the overwrite state there.
    DoEnter();
}

// A text in range stays exactly as typed; one out of range becomes the bound.
// The focus is never held back.
void TRevisedSpinEdit::CMExit(TMessage&)
{
    std::string text = TCustomEdit::GetText();
    // The text is written back only when its clamped form differs, then repainted.
    std::string s = SaturatedValue(text);
    if (s != text) {
        TCustomEdit::SetText(s);
        Repaint();
    }
    DoExit();
}

void TRevisedSpinEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CUT: WMCut(Message); return;
    case WM_PASTE:
        // The spin edits are one-line boxes: a pasted text ends at its first line break.
        if (GetEditorEnabled() && !GetReadOnly()) PasteSingleLine();
        Message.Result = 0;
        return;
    case CM_ENTER: CMEnter(Message); return;
    case CM_EXIT: CMExit(Message); return;
    case WM_SIZE:
        TCSpinEdit::Dispatch(Message);
        // Resizing puts the edit's own rectangle back, so the inset is applied again after it.
        ApplyTextRect();
        return;
    default: break;
    }
    TCSpinEdit::Dispatch(Message);
}

TIntEdit::TIntEdit(TComponent* AOwner) : TRevisedSpinEdit(AOwner)
{
    // The full signed range, with signs and decimal digits valid, as for a signed decimal radix.
    FMaxValue = kSignedMax;
    FMinValue = kSignedMin;
    FValidCharSet.set('+');
    FValidCharSet.set('-');
    for (int c = '0'; c <= '9'; ++c) FValidCharSet.set(static_cast<size_t>(c));
    // Letters typed for radices above 10 show in capitals, as ltos writes them.
    SetCharCase(ecUpperCase);
}

bool TIntEdit::Less(long a, long b) const
{
    // With a positive radix the 32 bits compare unsigned, so -1 (FFFFFFFF) is above 5. With a
    // negative radix they compare signed.
    if (FRadix > 0) return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
    return a < b;
}

// A maximum below the minimum turns the range off. SaturatedValue then keeps any text, and the
// arrows step with 32-bit wraparound.
bool TIntEdit::RangeOff() const { return Less(FMaxValue, FMinValue); }

std::string TIntEdit::TextOf(long v) const
{
    char buf[Fmtedit::ltosBufferSize];
    return Fmtedit::ltos(v, buf, FRadix);
}

std::string TIntEdit::GetText() { return TCustomEdit::GetText(); }

void TIntEdit::SetText(const std::string& Text)
{
    // While a form is read the text is taken as it comes; otherwise it is clamped to the range.
    TCustomEdit::SetText(InState(csLoading) ? Text : SaturatedValue(Text));
}

// Reads the text in the current radix; a text with no digits reads 0.
long TIntEdit::GetValue() { return Fmtedit::stol(GetText().c_str(), nullptr, FRadix); }

void TIntEdit::SetValue(long Value) { SetText(TextOf(Value)); }

std::string TIntEdit::SaturatedValue(const std::string& Text)
{
    // Worked: radix -10 with range 0..100 turns "250" into "100" and "-5" into "0". "99999999999"
    // saturates in stol at 2147483647 with End on a digit, so it too becomes "100".
    if (RangeOff()) return Text;
    char* end = nullptr;
    long v = Fmtedit::stol(Text.c_str(), &end, FRadix);
    // The parse ended before the text did: a number too long for 32 bits
    // stops at the digit that overflowed.
    bool stopped = static_cast<unsigned char>(*end) >= 32;
    long upper = FRadix > 0 ? kUnsignedMax : kSignedMax;
    long lower = FRadix > 0 ? 0 : kSignedMin;
    if ((stopped && v == upper) || Less(FMaxValue, v)) return TextOf(FMaxValue);
    if ((stopped && v == lower) || Less(v, FMinValue)) return TextOf(FMinValue);
    return Text;
}

// The comparisons with the bounds are made in 64 bits, so that a bound near
// the end of the 32-bit range cannot wrap the test.
void TIntEdit::UpClick(TObject*)
{
    if (GetReadOnly()) return;
    long v = GetValue();
    if (RangeOff()) {
        // With the range off the step wraps in 32 bits, so FFFFFFFF plus 1 gives 0 in an unsigned
        // radix.
        SetValue(static_cast<long>(static_cast<uint32_t>(v) + static_cast<uint32_t>(FIncrement)));
        return;
    }
    // Values widen by the radix's signedness before FIncrement is taken off the bound. At the
    // signed maximum 2147483647 with FIncrement 10, a value of 2147483640 is above 2147483637, so
    // it goes to the maximum instead of wrapping.
    auto wide = [this](long x) { return FRadix > 0 ? int64_t(uint32_t(x)) : int64_t(x); };
    // With imArrowWrap only a value exactly at the maximum wraps to the minimum; a value just
    // short of it stops on the maximum first.
    if ((EditModes & (1u << imArrowWrap)) && GetValue() == FMaxValue)
        SetValue(FMinValue);
    else if (wide(GetValue()) <= wide(FMaxValue) - FIncrement)
        SetValue(static_cast<long>(static_cast<uint32_t>(GetValue()) + static_cast<uint32_t>(FIncrement)));
    else
        SetValue(FMaxValue);
}

void TIntEdit::DownClick(TObject*)
{
    if (GetReadOnly()) return;
    long v = GetValue();
    if (RangeOff()) {
        SetValue(static_cast<long>(static_cast<uint32_t>(v) - static_cast<uint32_t>(FIncrement)));
        return;
    }
    auto wide = [this](long x) { return FRadix > 0 ? int64_t(uint32_t(x)) : int64_t(x); };
    // The mirror of UpClick. At the minimum with imArrowWrap it wraps to the maximum; otherwise it
    // steps down or stops on the minimum.
    if ((EditModes & (1u << imArrowWrap)) && GetValue() == FMinValue)
        SetValue(FMaxValue);
    else if (wide(GetValue()) >= wide(FMinValue) + FIncrement)
        SetValue(static_cast<long>(static_cast<uint32_t>(GetValue()) - static_cast<uint32_t>(FIncrement)));
    else
        SetValue(FMinValue);
}

bool TIntEdit::IsValidChar(char Key)
{
    auto k = static_cast<unsigned char>(Key);
    return SpinCharValid(FValidCharSet, k, (EditModes & (1u << imEnterNext)) != 0, FEditorEnabled);
}

void TIntEdit::SetRadix(int Value)
{
    // Accepted radices are 2..36 and -36..-2; any other value, and the current radix, change
    // nothing.
    if (Value < -36 || Value > 36 || (Value > -2 && Value < 2) || Value == FRadix) return;
    // The value is read in the old radix and written back in the new one, so the number stays and
    // only its text changes: 255 in radix -10 shows as FF in radix 16.
    long v = GetValue();
    FRadix = Value;
    FValidCharSet.reset();
    if (Value > 0) {
        // Only the untouched default range follows the signedness: the full signed range becomes
        // 0..FFFFFFFF and back. Bounds set by hand keep their 32 bits.
        if (FMaxValue == kSignedMax && FMinValue == kSignedMin) FMaxValue = kUnsignedMax, FMinValue = 0;
    } else {
        FValidCharSet.set('+');
        FValidCharSet.set('-');
        if (FMaxValue == kUnsignedMax && FMinValue == 0) FMaxValue = kSignedMax, FMinValue = kSignedMin;
    }
    int base = Value < 0 ? -Value : Value;
    // Digits below the base come first, then letters in both cases. Radix 16 allows 0-9, A-F and
    // a-f; radix -8 allows the signs and 0-7.
    for (int d = 0; d < base && d < 10; ++d) FValidCharSet.set(static_cast<size_t>('0' + d));
    for (int d = 10; d < base; ++d) {
        FValidCharSet.set(static_cast<size_t>('A' + d - 10));
        FValidCharSet.set(static_cast<size_t>('a' + d - 10));
    }
    SetValue(v);
}

void TIntEdit::SetOverWriteMode(TOverWrite Value)
{
    if (Value == FOverWriteMode) return;
    FOverWriteMode = Value;
    // FOverWrite is the live state and FOverWriteMode the setting. With owToggle each entry starts
    // in insert mode and Insert flips it.
    FOverWrite = Value == owOverWrite;
}

void TIntEdit::DoEnter()
{
    TRevisedSpinEdit::DoEnter();
    if (FOverWriteMode != owOverWrite) FOverWrite = false;
    // EnterColumn -1 leaves the caret where the edit put it. In overwrite mode the selection is
    // dropped, since typing over needs an empty selection.
    if (EnterColumn >= 0) SetSelStart(EnterColumn);
    if (FOverWrite) SetSelLength(0);
}

void TIntEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    TRevisedSpinEdit::KeyDown(Key, Shift);
    if (FOverWriteMode == owToggle && Key == VK_INSERT) FOverWrite = !FOverWrite;
}

void TIntEdit::KeyPress(char& Key)
{
    TRevisedSpinEdit::KeyPress(Key);
    bool signUnder = false;
    auto k = static_cast<unsigned char>(Key);
    if (k == VK_RETURN && (EditModes & (1u << imEnterNext))) {
        // WM_NEXTDLGCTL with wParam 0 moves the focus to the form's next control; the Enter key
        // itself is swallowed.
        if (TForm* form = GetParentForm(this)) SendMessageA(form->Handle(), WM_NEXTDLGCTL, 0, 0);
        Key = 0;
        return;
    }
    if (FValidCharSet.test(k)) {
        // A sign is always typed at the front.
        if (k == '+' || k == '-') SetSelStart(0);
        std::string text = GetText();
        size_t at = static_cast<size_t>(GetSelStart());
        // A character typed with the caret on a sign replaces the sign, so "+" typed into "-12"
        // gives "+12".
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) signUnder = true;
    } else {
        if (k == 0 || k == 3 || k == 24 || k == 26) return;  // copy, cut and undo work
        if (k == 22) Key = 0, k = 0;  // pasting by keyboard does nothing
    }
    // Overwriting selects the one character at the caret (at the end nothing, so it appends) and
    // puts the upper-cased key in its place. With owOverWrite the caret stays on the last place
    // MaxLength allows.
    if (k >= 32 && ((FOverWrite && GetSelLength() == 0) || signUnder)) {
        char c = static_cast<char>(k >= 'a' && k <= 'z' ? k - 'a' + 'A' : k);
        SetSelLength(1);
        SetSelText(std::string(1, c));
        if (FOverWriteMode == owOverWrite && GetMaxLength() > 0 && GetSelStart() >= GetMaxLength())
            SetSelStart(GetSelStart() - 1);
        Key = 0;
    }
}

PUBLISHED(TRevisedSpinEdit, TCSpinEdit)
{
    p.Enum("Alignment", &TRevisedSpinEdit::GetAlignment, &TRevisedSpinEdit::SetAlignment, AlignmentIdents);
    p.Int("AlignmentV", &TRevisedSpinEdit::GetAlignmentV, &TRevisedSpinEdit::SetVAlignment);
}

// The radix comes before the bounds it reads them in, and the value last.
PUBLISHED(TIntEdit, TRevisedSpinEdit)
{
    p.Set("EditModes", &TIntEdit::EditModes, &TIntEdit::EditModes, IntEditModeIdents, 0);
    p.Int("EnterColumn", &TIntEdit::EnterColumn, &TIntEdit::EnterColumn, -1);
    p.Enum("OverWriteMode", &TIntEdit::GetOverWriteMode, &TIntEdit::SetOverWriteMode, OverWriteIdents, owInsert);
    p.Int("Radix", &TIntEdit::GetRadix, &TIntEdit::SetRadix, -10);
    p.Int("MaxValue", &TCSpinEdit::GetMaxValue, &TCSpinEdit::SetMaxValue, kSignedMax);
    p.Int("MinValue", &TCSpinEdit::GetMinValue, &TCSpinEdit::SetMinValue, kSignedMin);
    // Value is published through the text: reading converts with GetValue and writing goes through
    // SetValue, so outside loading it clamps like typed text.
    p.Int("Value", [](TIntEdit* e) { return e->GetValue(); }, [](TIntEdit* e, long v) { e->SetValue(v); }, 0);
}

// ---------------------------------------------------------------------------
// Formatted edit
// ---------------------------------------------------------------------------

namespace {

const TEnumInfo FmtKindIdents{"fkAll", "fkInt", "fkFloat", "fkYesNo", "fkDate", "fkTime", "fkAppoint"};
const TEnumInfo FmtModeIdents{"fmStrictRange", "fmIllegalBeep", "fmErrMsg", "fmErrNext",
                              "fmArrowNext",   "fmEnterNext",   "fmThousands"};
// The bounds fkInt puts in when none is set. SetFmtKind takes them out again when the kind changes
// away.
const char* const kIntMax = "2147483647";
const char* const kIntMin = "-2147483647";

bool IsDigitByte(unsigned char c) { return c >= '0' && c <= '9'; }

// Blanks and control characters off both ends.
std::string TrimText(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// The C library's reading of a leading number, '.' as the point, but only by
// the decimal grammar: no hexadecimal, no "inf".
long double LeadingNumber(const std::string& s) { return ReadFloatPrefix(s.c_str(), '.'); }

// The standard atol's reading, saturated to 32 bits instead of overflowing.
long LeadingInteger(const std::string& s)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.c_str());
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    int64_t v = 0;
    // The cap of 2^40 keeps the sum in 64 bits before the clamp to long. "99999999999" gives
    // 2147483647, and "12.7" gives 12 because reading stops at the point.
    for (; IsDigitByte(*p); ++p) v = std::min<int64_t>(v * 10 + (*p - '0'), int64_t(1) << 40);
    v = negative ? -v : v;
    return static_cast<long>(std::max<int64_t>(LONG_MIN, std::min<int64_t>(LONG_MAX, v)));
}

// The template of a blank date or time: blanks with the separators in place.
std::string BlankTemplate(TFmtKind kind)
{
    // The date template is ten characters, like yyyy/mm/dd, and the time template eight, like
    // hh:mm:ss.
    if (kind == fkDate) return std::string("    ") + DateSeparator + "  " + DateSeparator + "  ";
    return std::string("  ") + TimeSeparator + "  " + TimeSeparator + "  ";
}

// The trimmed blank template of a date or time.
std::string BlankCore(char sep) { return std::string(1, sep) + "  " + sep; }

void NextControl(TControl* c, bool previous)
{
    // WM_NEXTDLGCTL with wParam 1 moves the focus back and with 0 forward; without a parent form
    // nothing happens.
    if (TForm* form = GetParentForm(c)) SendMessageA(form->Handle(), WM_NEXTDLGCTL, previous ? 1 : 0, 0);
}

// The platform's "%.*f" with DecimalSeparator as the point; a negative
// count of decimals counts as none.
std::string FixedText(double v, int decimals)
{
    // Worked: 1234.5 with two decimals and ',' as DecimalSeparator gives "1234,50".
    std::string t = Format("%.*f", std::max(decimals, 0), v);
    std::replace(t.begin(), t.end(), '.', DecimalSeparator);
    return t;
}

// Set while an edit takes the focus back after a range message: another
// edit that the focus leaves meanwhile does not do the same, so the focus
// cannot bounce between two edits out of range.
bool gTakingFocusBack = false;

}  // namespace

TFmtEdit::TFmtEdit(TComponent* AOwner) : TEdit(AOwner) {}

void TFmtEdit::Beep()
{
    // A refused key sounds only with fmIllegalBeep.
    if (Mode(fmIllegalBeep)) ControlsMessageBeep(0);
}

// ---- kind, modes and bounds

void TFmtEdit::SetFmtKind(TFmtKind Value)
{
    if (Value == FFmtKind) return;
    // The yes/no, date and time kinds are fixed: their text keeps one length, and typing replaces
    // characters instead of inserting.
    auto fixed = [](TFmtKind k) { return k == fkYesNo || k == fkDate || k == fkTime; };
    // While a form is read only the fields are set below. Otherwise the old kind's additions come
    // off and the text is brought in line with the new kind first.
    if (!InState(csLoading)) {
        if (FFmtKind == fkInt) {
            // Only bounds equal to the ones fkInt puts in are removed; other bounds stay.
            if (FMaxValue == kIntMax) FMaxValue.clear();
            if (FMinValue == kIntMin) FMinValue.clear();
        } else if (FFixedFormat) {
            SetMaxLength(0);
        }
        FFmtKind = Value;
        FFixedFormat = fixed(Value);
        switch (Value) {
        case fkInt:
            if (FMaxValue.empty()) FMaxValue = kIntMax;
            if (FMinValue.empty()) FMinValue = kIntMin;
            if (!IsValidStr(GetText())) SetEditText("");
            break;
        case fkYesNo:
            SetCharCase(ecUpperCase);
            // Any text but "Y" becomes "N".
            if (GetText() != "Y") SetEditText("N");
            break;
        case fkDate:
        case fkTime:
            // An invalid text becomes the blank template, with the separators in place.
            if (!IsValidStr(GetText())) SetEditText(BlankTemplate(Value));
            break;
        default:
            if (!IsValidStr(GetText())) SetEditText("");
            break;
        }
        // The limit is the text's own length: 1 for yes/no, 10 for a date template and 8 for a
        // time one.
        if (FFixedFormat) SetMaxLength(static_cast<int>(GetEditText().size()));
    }
    FFmtKind = Value;
    FFixedFormat = fixed(Value);
    // A fixed kind always types over, and SetOverWriteMode keeps it so.
    if (FFixedFormat) FOverWriteMode = owOverWrite;
    if (FThousands) ReformatEditText();
}

void TFmtEdit::SetFmtModes(TFmtModes Value)
{
    if (Value == FFmtModes) return;
    FFmtModes = Value;
    // FThousands caches the mode. SetValidChars runs again because its list depends on the kind
    // and the char case.
    FThousands = Mode(fmThousands);
    SetValidChars(FValidChars);
    if (FThousands) ReformatEditText();
}

// Negative: a below b, by the kind's own order. The number kinds raise
// EConvertError for a text that is no number; a date text YMDToDate rejects raises too.
int TFmtEdit::Compare(const std::string& a, const std::string& b)
{
    // Worked: for fkInt, "9" and "10" compare as 9 < 10 and give -1, where the byte order of the
    // default case would give 1.
    auto cmp = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (FFmtKind) {
    case fkInt: return cmp(StrToInt(a), StrToInt(b));
    case fkFloat: return cmp(StrToFloat(a, DecimalSeparator), StrToFloat(b, DecimalSeparator));
    case fkDate: return cmp(Fmtedit::YMDToDate(a), Fmtedit::YMDToDate(b));
    case fkTime: return cmp(Fmtedit::HMSToTime(a), Fmtedit::HMSToTime(b));
    default: return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
    }
}

// A date or time bound in its canonical form, yyyy/mm/dd or hh:mm:ss.
std::string TFmtEdit::CanonicalBound(const std::string& V)
{
    if (V.empty()) return V;
    // A bound such as "20081203" is stored in its canonical form, "2008/12/03" when DateSeparator
    // is '/'.
    if (FFmtKind == fkDate) return Fmtedit::DateToYMD(Fmtedit::YMDToDate(V));
    if (FFmtKind == fkTime) return Fmtedit::TimeToHMS(Fmtedit::HMSToTime(V));
    return V;
}

void TFmtEdit::SetMaxValue(const std::string& Value)
{
    std::string v = TrimText(Value);
    // A maximum below the minimum is raised to the minimum.
    if (!v.empty() && !FMinValue.empty() && Compare(v, FMinValue) < 0) v = FMinValue;
    v = CanonicalBound(v);
    if (v != FMaxValue) FMaxValue = v;
}

void TFmtEdit::SetMinValue(const std::string& Value)
{
    std::string v = TrimText(Value);
    // A minimum above the maximum is lowered to it.
    if (!v.empty() && !FMaxValue.empty() && Compare(v, FMaxValue) > 0) v = FMaxValue;
    v = CanonicalBound(v);
    if (v != FMinValue) FMinValue = v;
}

void TFmtEdit::SetOverWriteMode(TOverWrite Value)
{
    // A fixed kind forces owOverWrite whatever is asked.
    if (FFixedFormat) Value = owOverWrite;
    if (Value == FOverWriteMode) return;
    FOverWriteMode = Value;
    FOverWrite = Value == owOverWrite;
}

void TFmtEdit::SetValidChars(const std::string& Value)
{
    std::string v = Value;
    if (GetCharCase() == ecUpperCase) v = AnsiUpperCase(v);
    if (GetCharCase() == ecLowerCase) v = AnsiLowerCase(v);
    // Only fkAppoint keeps the list given, in the edit's char case. Each other kind replaces it
    // with its own set, and fkAll with an empty one.
    switch (FFmtKind) {
    case fkAll: v.clear(); break;
    case fkInt: v = "+-0123456789"; break;
    case fkFloat: v = std::string("+-") + DecimalSeparator + "0123456789"; break;
    case fkYesNo: v = "YNyn"; break;
    case fkDate:
    case fkTime: v = "0123456789"; break;
    case fkAppoint: break;
    }
    if (v != FValidChars) FValidChars = v;
}

// ---- texts and grouping

std::string TFmtEdit::GetEditText() { return TCustomEdit::GetText(); }

void TFmtEdit::SetEditText(const std::string& Value) { TCustomEdit::SetText(Value); }

std::string TFmtEdit::GetText()
{
    std::string t = GetEditText();
    // With fmThousands the separators are removed, so "1,234,567" reads as "1234567"; GetEditText
    // returns the text as shown.
    return Mode(fmThousands) ? DelComma(t) : t;
}

void TFmtEdit::SetText(const std::string& Value)
{
    // A text handed in with its separators is grouped once, not twice.
    std::string v = Mode(fmThousands) ? DelComma(Value) : Value;
    // The range clamp applies with fmStrictRange, and always at design time.
    if (Mode(fmStrictRange) || InState(csDesigning)) v = SaturatedValue(v);
    if (Mode(fmThousands)) v = InsComma(v);
    SetEditText(v);
}

std::string TFmtEdit::DelComma(const std::string& S)
{
    std::string r;
    for (char c : S)
        if (c != ThousandSeparator) r += c;
    return r;
}

// Positions count in signed 64-bit arithmetic: a short text such as "1."
// gives a negative limit, not a huge one past its end.
std::string TFmtEdit::InsComma(const std::string& S)
{
    std::string t = S;
    size_t found = t.find(DecimalSeparator);
    // p is one past the decimal separator, or 0 when there is none; in that case the whole text is
    // the integer part.
    int64_t p = found == std::string::npos ? 0 : int64_t(found) + 1;
    auto len = [&t] { return static_cast<int64_t>(t.size()); };
    int64_t n;
    if (p > 0) {
        bool hasE = FFmtKind == fkFloat && t.find('E') != std::string::npos;
        int64_t i = p;
        // The fraction is grouped by threes from the point. "1234567.12345" becomes
        // "1234567.123,45" here, then "1,234,567.123,45" after the integer part below.
        while (i < len() - 3) {
            i += 4;
            // In a float with an exponent, a separator goes in only while an 'E' still lies after
            // the place.
            if (hasE && t.find('E', static_cast<size_t>(i)) == std::string::npos) break;
            t.insert(static_cast<size_t>(i - 1), 1, ThousandSeparator);
        }
        n = p - 1;
    } else {
        n = len();
    }
    while (n > 3) {
        n -= 3;
        // A sign in front takes no separator after it: "-123456" becomes "-123,456", not
        // "-,123,456".
        if (n == 1 && (t[0] == '+' || t[0] == '-')) break;
        t.insert(static_cast<size_t>(n), 1, ThousandSeparator);
    }
    return t;
}

int TFmtEdit::CountLeftComma(const std::string& S, const int N)
{
    if (S.empty()) return 0;
    size_t n = std::min(static_cast<size_t>(std::max(N, 0)), S.size());
    // Counts the separators in the first N characters; N is clamped to the text's length and to 0
    // below.
    return static_cast<int>(std::count(S.begin(), S.begin() + static_cast<std::ptrdiff_t>(n), ThousandSeparator));
}

void TFmtEdit::ReformatEditText()
{
    std::string t = GetEditText();
    // Without a window there is no selection to keep, so only the text is regrouped.
    if (!HandleAllocated()) {
        if (FThousands) SetEditText(InsComma(DelComma(t)));
        return;
    }
    int start = GetSelStart();
    int end = start + GetSelLength();
    int d = 0;
    if (FThousands) {
        d = CountLeftComma(t, start);
        t = InsComma(DelComma(t));
    }
    SetEditText(t);
    // Both selection ends move by the change in separators left of the caret. "1234" with the
    // caret at 4 becomes "1,234" with one more separator before it, so the caret goes to 5, still
    // at the end.
    if (FThousands) d = CountLeftComma(t, start) - d;
    SetSelStart(std::max(start + d, 0));
    SetSelLength(std::max(end + d, 0) - std::max(start + d, 0));
}

// ---- validity and range

bool TFmtEdit::IsSpace()
{
    std::string t = GetText();
    // A date or time is blank when only its template is left; any other kind is blank when empty
    // or all spaces.
    if (FFmtKind == fkDate) return TrimText(t) == BlankCore(DateSeparator);
    if (FFmtKind == fkTime) return TrimText(t) == BlankCore(TimeSeparator);
    return t.find_first_not_of(' ') == std::string::npos;
}

bool TFmtEdit::IsValidStr(const std::string& S)
{
    auto blank = [&S] { return S.find_first_not_of(' ') == std::string::npos; };
    long double v = 0;
    switch (FFmtKind) {
    case fkAll: return true;
    // An integer text must read as a whole number: "12" and "12.0" pass, "12.5" and "abc" do not,
    // and a blank text passes.
    case fkInt: return blank() || (TextToFloat(S, v, DecimalSeparator) && std::floor(v) == v);
    case fkFloat: return blank() || TextToFloat(S, v, DecimalSeparator);
    case fkYesNo: return S.size() == 1 && std::string("YNyn").find(S[0]) != std::string::npos;
    case fkDate:
    case fkTime: {
        char sep = FFmtKind == fkDate ? DateSeparator : TimeSeparator;
        if (TrimText(S) == BlankCore(sep)) return true;
        int seps = 0;
        for (char c : S) {
            if (c == sep)
                ++seps;
            else if (!IsDigitByte(static_cast<unsigned char>(c)))
                return false;
        }
        // Only digits and separators are allowed. A date needs none (packed) or two, and a time up
        // to two, as YMDToDate and HMSToSecs read them.
        return FFmtKind == fkDate ? (seps == 0 || seps == 2) : seps <= 2;
    }
    case fkAppoint:
        for (char c : S) {
            std::string one(1, c);
            if (FValidChars.find(one) != std::string::npos) continue;
            // With a converting char case, a character found in the other case of the list passes
            // too.
            if (GetCharCase() == ecLowerCase && AnsiUpperCase(FValidChars).find(one) != std::string::npos) continue;
            if (GetCharCase() == ecUpperCase && AnsiLowerCase(FValidChars).find(one) != std::string::npos) continue;
            return false;
        }
        return true;
    }
    return true;
}

bool TFmtEdit::IsAboveMax(const std::string& S)
{
    if (FMaxValue.empty()) return false;
    switch (FFmtKind) {
    case fkInt:
    // Numbers compare by the number each text begins with, so trailing text does not count.
    case fkFloat: return LeadingNumber(S) > LeadingNumber(FMaxValue);
    case fkDate: return Fmtedit::YMDToDate(S) > Fmtedit::YMDToDate(FMaxValue);
    case fkTime: return Fmtedit::HMSToTime(S) > Fmtedit::HMSToTime(FMaxValue);
    // Other kinds compare bytes, so "9" is above a maximum of "10".
    default: return S.compare(FMaxValue) > 0;
    }
}

bool TFmtEdit::IsBelowMin(const std::string& S)
{
    if (FMinValue.empty()) return false;
    switch (FFmtKind) {
    case fkInt:
    case fkFloat: return LeadingNumber(S) < LeadingNumber(FMinValue);
    case fkDate: return Fmtedit::YMDToDate(S) < Fmtedit::YMDToDate(FMinValue);
    case fkTime: return Fmtedit::HMSToTime(S) < Fmtedit::HMSToTime(FMinValue);
    default: return S.compare(FMinValue) < 0;
    }
}

bool TFmtEdit::IsOutOfRange()
{
    std::string t = GetText();
    return IsAboveMax(t) || IsBelowMin(t);
}

std::string TFmtEdit::SaturatedValue(const std::string& S)
{
    std::string r = S;
    if (IsAboveMax(S))
        r = FMaxValue;
    else if (IsBelowMin(S))
        r = FMinValue;
    else
        return r;
    // Design time beeps whenever a value is clamped; at run time only with fmIllegalBeep.
    if (Mode(fmIllegalBeep) || InState(csDesigning)) ControlsMessageBeep(0);
    return r;
}

// ---- value accessors

EFmtEditError TFmtEdit::AccessError(const std::string& TypeName)
{
    const char* fmt = Fmtedit::LangText("項目 '%s' を %s 型としてｱｸｾｽすることはできません", "Item '%s' cannot access as %s.");
    // The message comes in the user's language at the time it is made, Japanese or English.
    return EFmtEditError(Format(fmt, GetName().c_str(), TypeName.c_str()));
}

bool TFmtEdit::GetAsBoolean()
{
    if (FFmtKind != fkYesNo) throw AccessError("Boolean");
    std::string t = GetText();
    // Blanks are removed first, so " Y" counts as true; any other text is false.
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return t == "Y";
}

// Beyond the currency's range the value saturates rather than overflowing.
Currency TFmtEdit::GetAsCurrency()
{
    double v = std::nearbyint(GetAsFloat() * 10000.0);
    // The float is scaled by 10000 for Currency's four decimals, so 12.34 gives 123400. The test
    // !(v < 9.2e18) also catches NaN, which gives 0 because NaN > 0 is false.
    if (!(v < 9.2e18)) return v > 0 ? INT64_MAX : 0;
    if (v < -9.2e18) return INT64_MIN;
    return static_cast<Currency>(v);
}

TDateTime TFmtEdit::GetAsDateTime()
{
    // A blank date or time reads as 0.
    if (FFmtKind == fkDate) return IsSpace() ? 0 : Fmtedit::YMDToDate(GetText());
    if (FFmtKind == fkTime) return IsSpace() ? 0 : Fmtedit::HMSToTime(GetText());
    throw AccessError("DateTime");
}

double TFmtEdit::GetAsFloat()
{
    if (FFmtKind != fkInt && FFmtKind != fkFloat) throw AccessError("Float");
    return static_cast<double>(LeadingNumber(GetText()));
}

long TFmtEdit::GetAsInteger()
{
    if (FFmtKind != fkInt && FFmtKind != fkFloat) throw AccessError("Integer");
    // Only the integer part counts: a float text "12.7" gives 12.
    return LeadingInteger(GetText());
}

void TFmtEdit::SetAsBoolean(bool Value)
{
    if (FFmtKind != fkYesNo) throw AccessError("Boolean");
    SetText(Value ? "Y" : "N");
}

// Currency's four implied decimals come off, and SetAsFloat writes the value with Decimals places.
void TFmtEdit::SetAsCurrency(Currency Value) { SetAsFloat(static_cast<double>(Value) * 0.0001); }

void TFmtEdit::SetAsDateTime(TDateTime Value)
{
    // FormatDateTime replaces '/' and ':' with the current separators, and ReformatText reads them
    // back through GetAsDateTime.
    if (FFmtKind == fkDate)
        SetText(FormatDateTime("yyyy/mm/dd", Value));
    else if (FFmtKind == fkTime)
        SetText(FormatDateTime("hh:mm:ss", Value));
    else
        throw AccessError("DateTime");
}

void TFmtEdit::SetAsFloat(double Value)
{
    if (FFmtKind != fkInt && FFmtKind != fkFloat) throw AccessError("Float");
    SetText(FixedText(Value, Decimals));
}

void TFmtEdit::SetAsInteger(long Value)
{
    if (FFmtKind != fkInt && FFmtKind != fkFloat) throw AccessError("Integer");
    char buf[Fmtedit::ltosBufferSize];
    // Radix -10 means signed decimal.
    SetText(Fmtedit::ltos(Value, buf, -10));
}

// ---- window, keys and focus

void TFmtEdit::CreateParams(TCreateParams& Params)
{
    TEdit::CreateParams(Params);
    if (GetPasswordChar() != 0) {
        // With a password character the window is a plain one-line, left-aligned edit. Otherwise
        // it is made multi-line, since EM_SETRECT works only on a multi-line edit, and aligned by
        // FAlignment.
        Params.Style &= ~static_cast<DWORD>(ES_CENTER | ES_RIGHT | ES_MULTILINE);
    } else {
        // Indexed by FAlignment in the order taLeftJustify, taRightJustify, taCenter.
        static const DWORD kAlign[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
        Params.Style |= ES_MULTILINE | kAlign[FAlignment];
    }
}

void TFmtEdit::CreateWnd()
{
    TEdit::CreateWnd();
    // The inset is applied only once an alignment has been set.
    if (FRectSet) ApplyTextRect();
    // A select-all that Loaded asked for before the window existed is done once now.
    if (FSelectAll) {
        FSelectAll = false;
        SendMessageA(Handle(), EM_SETSEL, 0, static_cast<LPARAM>(GetEditText().size()));
    }
}

void TFmtEdit::ApplyTextRect()
{
    // The inset is one pixel on the left, FAlignmentV + 1 at the top, and two on the right and
    // bottom.
    RECT r{1, FAlignmentV + 1, GetWidth() - 2, GetHeight() - 2};
    SendMessageA(Handle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

// The rectangle needs the window; one that does not exist yet gets it when made.
void TFmtEdit::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment) return;
    FAlignment = Value;
    // FRectSet makes CreateWnd apply the inset to the new window.
    FRectSet = true;
    if (!HandleAllocated()) return;
    RecreateWnd();
}

void TFmtEdit::SetVAlignment(int Value)
{
    if (Value == FAlignmentV) return;
    FAlignmentV = Value;
    FRectSet = true;
    if (HandleAllocated()) ApplyTextRect();
}

void TFmtEdit::Loaded()
{
    TEdit::Loaded();
    // Number texts lose surrounding blanks once loaded. The valid character list is rebuilt for
    // the final kind and char case.
    if (FFmtKind == fkInt || FFmtKind == fkFloat) SetText(TrimText(GetText()));
    if (FFmtKind == fkYesNo) SetCharCase(ecUpperCase);
    SetValidChars(FValidChars);
    // The whole text is selected now if the window exists, otherwise when CreateWnd makes it.
    if (HandleAllocated())
        SendMessageA(Handle(), EM_SETSEL, 0, static_cast<LPARAM>(GetEditText().size()));
    else
        FSelectAll = true;
}

bool TFmtEdit::IsSeparator(int Index)
{
    std::string t = GetEditText();
    if (Index < 0 || Index >= static_cast<int>(t.size())) return false;
    // Separators are the kind's own and, with fmThousands, the grouping one; an index outside the
    // text is never a separator.
    char c = t[static_cast<size_t>(Index)];
    return (FFmtKind == fkDate && c == DateSeparator) || (FFmtKind == fkTime && c == TimeSeparator) ||
           (Mode(fmThousands) && c == ThousandSeparator);
}

void TFmtEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        TEdit::Dispatch(Message);
        // The multi-line window would ask for Tab and every key. Clearing those leaves Tab, Enter
        // and Escape to the form.
        Message.Result &= ~static_cast<LRESULT>(DLGC_WANTTAB | DLGC_WANTALLKEYS);
        return;
    case WM_CHAR:
        TEdit::Dispatch(Message);
        // Each typed character is followed by regrouping.
        if (FThousands) ReformatEditText();
        return;
    case WM_PASTE:
        // Paste takes only the first line, as in the spin edits.
        if (!GetReadOnly()) PasteSingleLine();
        Message.Result = 0;
        return;
    default: break;
    }
    TEdit::Dispatch(Message);
}

void TFmtEdit::DoEnter()
{
    // Entering forgets any lead byte still waiting for its second half.
    FLeadByte = 0;
    TEdit::DoEnter();
    if (FOverWriteMode != owOverWrite) FOverWrite = false;
    if (EnterColumn >= 0) SetSelStart(EnterColumn);
    if (FOverWrite) SetSelLength(0);
}

// An exception while the text is brought into its final form (a date the
// platform cannot encode) or in OnExit is shown in the error box here: the
// focus change that called this must go on to enter the next control.
void TFmtEdit::DoExit()
{
    FLeadByte = 0;
    bool valid = true;
    try {
        // Update repaints at once when ReformatText changed the text.
        if (ReformatText()) Update();
        FErrorText.clear();
        valid = !IsOutOfRange();
        FValidInput = valid;
        if (!valid) {
            // The message names whichever bounds are set.
            bool hasMin = !FMinValue.empty(), hasMax = !FMaxValue.empty();
            if (Fmtedit::JapaneseMessages()) {
                if (hasMin && hasMax)
                    FErrorText = "入力範囲は " + FMinValue + " ～ " + FMaxValue + " です";
                else if (hasMin)
                    FErrorText = "入力範囲は " + FMinValue + " 以上です";
                else if (hasMax)
                    FErrorText = "入力範囲は " + FMaxValue + " 以下です";
            } else {
                if (hasMin && hasMax)
                    FErrorText = "Range : " + FMinValue + " - " + FMaxValue;
                else if (hasMin)
                    FErrorText = "Range : Above " + FMinValue;
                else if (hasMax)
                    FErrorText = "Range : Below " + FMaxValue;
            }
        }
        TEdit::DoExit();
    } catch (...) {
        Application->HandleException(std::current_exception());
        return;
    }
    if (valid || gTakingFocusBack) return;
    // Without any bound the message is a general one.
    if (TrimText(FErrorText).empty()) FErrorText = Fmtedit::LangText("不正な入力です", "Invalid input");
    // Set around the message box and SetFocus, both of which can make another edit lose the focus;
    // it is cleared on every way out.
    gTakingFocusBack = true;
    try {
        if (Mode(fmErrMsg)) MessageDlg(FErrorText, mtWarning, 1u << mbOK, 0);
        // fmErrNext lets the focus go on; otherwise the edit takes it back when it can.
        if (!Mode(fmErrNext) && CanFocus()) SetFocus();
    } catch (...) {
        gTakingFocusBack = false;
        Application->HandleException(std::current_exception());
        return;
    }
    gTakingFocusBack = false;
}

// Returns whether the text was rewritten. A non-blank date or time always counts as rewritten,
// since it is put through GetAsDateTime and SetAsDateTime into its canonical form.
bool TFmtEdit::ReformatText()
{
    bool changed = false;
    if (Mode(fmStrictRange) || InState(csDesigning)) {
        std::string s = SaturatedValue(GetText());
        if (s != GetText()) {
            SetText(s);
            changed = true;
        }
    }
    // A yes/no text of one blank becomes "N".
    if (FFmtKind == fkYesNo && GetText() == " ") {
        SetText("N");
        changed = true;
    } else if ((FFmtKind == fkDate || FFmtKind == fkTime) && !IsSpace()) {
        SetAsDateTime(GetAsDateTime());
        changed = true;
        // The canonical text may be longer than what was typed (20081203
        // shows as 2008/12/03): the limit grows with it, or overwrite typing
        // would later delete characters instead of replacing them.
        int n = static_cast<int>(GetEditText().size());
        if (GetMaxLength() > 0 && n > GetMaxLength()) SetMaxLength(n);
    }
    return changed;
}

void TFmtEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    TEdit::KeyDown(Key, Shift);
    // Any real key cancels a waiting lead byte; Shift, Ctrl and Alt alone do not.
    if (Key != 0 && Key != VK_SHIFT && Key != VK_CONTROL && Key != VK_MENU) FLeadByte = 0;
    int len = static_cast<int>(GetEditText().size());
    bool noSel = GetSelLength() == 0;
    switch (Key) {
    case VK_LEFT:
        // The caret is put on the separator before the edit's own move, which then passes it. In
        // "2008/12", Left from place 5 lands at 3, before the '8'.
        if (noSel && GetSelStart() > 0 && IsSeparator(GetSelStart() - 1)) SetSelStart(GetSelStart() - 1);
        break;
    case VK_RIGHT:
        // Right first puts the caret on the separator, so from place 3 in "2008/12" it lands at 5,
        // after the '/'. The len - 3 test keeps the check inside the text.
        if (noSel && GetSelStart() <= len - 3 && IsSeparator(GetSelStart() + 1)) SetSelStart(GetSelStart() + 1);
        break;
    case VK_UP:
    case VK_DOWN:
        // With fmArrowNext, Up moves to the previous control and Down to the next, and the key
        // goes no further.
        if (Mode(fmArrowNext) && GetParentForm(this)) {
            NextControl(this, Key == VK_UP);
            Key = 0;
        }
        break;
    case VK_INSERT:
        if (FOverWriteMode == owToggle) FOverWrite = !FOverWrite;
        break;
    case VK_DELETE:
        // Only fixed kinds handle Delete here; others leave it to the edit.
        if (!Fixed()) break;
        Key = 0;
        // A digit under the caret becomes a blank and nothing shifts; a separator, the end or a
        // selection only beeps.
        if (noSel && IsDigitByte(static_cast<unsigned char>(GetSelStart() < len ? GetEditText()[GetSelStart()] : 0))) {
            SetSelLength(1);
            SetSelText(" ");
        } else {
            Beep();
        }
        break;
    default: break;
    }
}

void TFmtEdit::KeyUp(WORD& Key, TShiftState Shift)
{
    TEdit::KeyUp(Key, Shift);
    // After a Delete the grouping is redone.
    if (FThousands && Key == VK_DELETE) ReformatEditText();
    int len = static_cast<int>(GetEditText().size());
    // A caret left just before a separator steps past it.
    if (GetSelLength() == 0 && GetSelStart() <= len - 2 && IsSeparator(GetSelStart())) {
        SetSelStart(GetSelStart() + 1);
        return;
    }
    // With owOverWrite the caret does not rest past the last place MaxLength allows.
    if (FOverWriteMode == owOverWrite && GetMaxLength() > 0 && GetSelStart() >= GetMaxLength())
        SetSelStart(GetSelStart() - 1);
}

void TFmtEdit::KeyPress(char& Key)
{
    TEdit::KeyPress(Key);
    auto k = static_cast<unsigned char>(Key);
    std::string text = GetEditText();
    auto charAt = [&text](int i) -> unsigned char {
        return i >= 0 && i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[static_cast<size_t>(i)]) : 0;
    };
    int start = GetSelStart();
    bool noSel = GetSelLength() == 0;
    // A lead byte typed before the caret moved, the selection changed or a
    // control key came is not the first half of this character.
    if (FLeadByte && (k < 32 || !noSel || start != FLeadPos)) FLeadByte = 0;
    // 1. keys handled first
    if (k == 0 || k == 3 || k == 26) return;
    // A one-line box takes no line break: Ctrl+Enter is refused as any other key.
    if (k == 10) {
        Key = 0;
        Beep();
        return;
    }
    if (k == VK_BACK) {
        if (Fixed()) {
            Key = 0;
            // Backspace in a fixed kind: a caret just after a separator steps back over it, then
            // the digit before is blanked and the caret put on it. "2008/12" with the caret at 5
            // becomes "200 /12" with the caret at 3.
            if (noSel && start > 0 &&
                ((FFmtKind == fkDate && charAt(start - 1) == static_cast<unsigned char>(DateSeparator)) ||
                 (FFmtKind == fkTime && charAt(start - 1) == static_cast<unsigned char>(TimeSeparator))))
                SetSelStart(--start);
            if (noSel && start > 0 && IsDigitByte(charAt(start - 1))) {
                SetSelStart(start - 1);
                SetSelLength(1);
                SetSelText(" ");
                SetSelStart(start - 1);
            }
            return;
        }
        // With fmThousands, a Backspace just after a separator first moves before it, so the digit
        // before is deleted; WM_CHAR then regroups.
        if (noSel && start > 0 && Mode(fmThousands) && charAt(start - 1) == static_cast<unsigned char>(ThousandSeparator))
            SetSelStart(start - 1);
        return;
    }
    // Enter moves to the next control with fmEnterNext and beeps otherwise; it is never inserted.
    if (k == VK_RETURN) {
        if (Mode(fmEnterNext))
            NextControl(this, false);
        else
            Beep();
        Key = 0;
        return;
    }
    // Ctrl+X cuts, except in a fixed kind, where it goes on to the filter.
    if (k == 24 && !Fixed()) return;
    // 2. the filter by kind
    bool over = false;
    unsigned char right = charAt(start);
    switch (FFmtKind) {
    case fkInt:
    case fkFloat:
        // A digit is taken, and typed over a sign under the caret. A sign is taken only at the
        // front or over a sign. Overwrite mode takes the same character as the one under the
        // caret, and a float takes its first decimal separator. Anything else is refused.
        if (IsDigitByte(k)) {
            over = right == '+' || right == '-';
        } else if (k == '+' || k == '-') {
            if (right == '+' || right == '-')
                over = true;
            else if (start != 0)
                k = 0;
        } else if (FOverWrite && right == k) {
            over = true;
        } else if (!(FFmtKind == fkFloat && k == static_cast<unsigned char>(DecimalSeparator) &&
                     GetText().find(DecimalSeparator) == std::string::npos)) {
            k = 0;
        }
        break;
    case fkYesNo:
        // Space flips between Y and N, '0' and '1' give N and Y, and a letter is upper-cased by
        // clearing bit 0x20.
        if (k == ' ')
            k = GetText() == "Y" ? 'N' : 'Y';
        else if (k == '0' || k == 0xD0)
            k = 'N';
        else if (k == '1' || k == 0xDD)
            k = 'Y';
        else if (k == 'N' || k == 'Y' || k == 'n' || k == 'y')
            k = static_cast<unsigned char>(k & ~0x20);
        else
            k = 0;
        break;
    case fkDate:
    case fkTime:
        if (!IsDigitByte(k)) k = 0;
        break;
    case fkAppoint:
        // fkAppoint checks the single character against the list, as IsValidStr does.
        if (!IsValidStr(std::string(1, static_cast<char>(k)))) k = 0;
        break;
    case fkAll: break;
    }
    Key = static_cast<char>(k);
    // 3. typing
    if ((Fixed() || over) && k >= 32) {
        // For a fixed kind, or a sign to type over, the character at the caret is replaced. In a
        // fixed kind the caret stays on the last place MaxLength allows.
        SetSelLength(1);
        SetSelText(std::string(1, static_cast<char>(k)));
        if (Fixed() && GetMaxLength() > 0 && GetSelStart() >= GetMaxLength()) SetSelStart(GetSelStart() - 1);
        Key = 0;
    } else if (FOverWrite && k >= 32 && noSel) {
        // A double-byte character arrives as a lead byte, then a trail byte. The lead is held with
        // its caret place; with the trail, the pair replaces what lies under the caret. The
        // selection is widened when one step does not cover two bytes.
        if (FLeadByte) {
            SetSelLength(1);
            if (GetSelLength() != 1) {
                SetSelLength(2);
            } else if (GetMaxLength() > 0 && static_cast<int>(GetText().size()) >= GetMaxLength()) {
                SetSelLength(2);
                if (GetSelLength() != 2) SetSelLength(3);
            }
            char pair[3] = {static_cast<char>(FLeadByte), static_cast<char>(k), 0};
            SetSelText(pair);
            FLeadByte = 0;
        } else if (IsDBCSLeadByte(k)) {
            FLeadByte = k;
            FLeadPos = start;
        } else {
            // A single-byte key replaces one character. When the edit widens the one-step
            // selection over a double-byte character, both of its bytes go.
            SetSelLength(1);
            if (GetSelLength() > 1) SetSelLength(2);
            SetSelText(std::string(1, static_cast<char>(k)));
        }
        if (FOverWriteMode == owOverWrite && GetMaxLength() > 0 && GetSelStart() >= GetMaxLength())
            SetSelStart(GetSelStart() - 1);
        Key = 0;
    } else if (k == 0) {
        // A refused key sounds when fmIllegalBeep is on.
        Beep();
    }
}

PUBLISHED(TFmtEdit, TEdit)
{
    // Text first, in the place of the inherited one: the kind read after it brings it in line.
    p.String("Text", &TFmtEdit::GetText, &TFmtEdit::SetText);
    p.Enum("Alignment", &TFmtEdit::GetAlignment, &TFmtEdit::SetAlignment, AlignmentIdents, taLeftJustify);
    p.Int("AlignmentV", &TFmtEdit::GetAlignmentV, &TFmtEdit::SetVAlignment, 0);
    p.Int("Decimals", &TFmtEdit::Decimals, &TFmtEdit::Decimals, 2);
    p.Int("EnterColumn", &TFmtEdit::EnterColumn, &TFmtEdit::EnterColumn, -1);
    p.Enum("FmtKind", &TFmtEdit::GetFmtKind, &TFmtEdit::SetFmtKind, FmtKindIdents, fkAll);
    // By default the range is strict and a refused key beeps.
    p.Set("FmtModes", &TFmtEdit::GetFmtModes, &TFmtEdit::SetFmtModes, FmtModeIdents,
          1u << fmStrictRange | 1u << fmIllegalBeep);
    p.String("MaxValue", &TFmtEdit::GetMaxValue, &TFmtEdit::SetMaxValue);
    p.String("MinValue", &TFmtEdit::GetMinValue, &TFmtEdit::SetMinValue);
    p.Enum("OverWriteMode", &TFmtEdit::GetOverWriteMode, &TFmtEdit::SetOverWriteMode, OverWriteIdents, owInsert);
    p.String("ValidChars", &TFmtEdit::GetValidChars, &TFmtEdit::SetValidChars);
}

// ---------------------------------------------------------------------------
// Float edit
// ---------------------------------------------------------------------------

namespace {

const TEnumInfo FloatEditModeIdents{"femArrowWrap", "femEnterNext"};

// The character at the caret is replaced by c (at the end c is appended);
// with owOverWrite the caret stays on the last place MaxLength allows.
void TypeOver(TCustomEdit* e, char c, TOverWrite mode)
{
    e->SetSelLength(1);
    e->SetSelText(std::string(1, c));
    if (mode == owOverWrite && e->GetMaxLength() > 0 && e->GetSelStart() >= e->GetMaxLength())
        e->SetSelStart(e->GetSelStart() - 1);
}

}  // namespace

TFloatEdit::TFloatEdit(TComponent* AOwner) : TRevisedSpinEdit(AOwner)
{
    // The locale's decimal separator as it stands when the edit is built, besides the signs and
    // digits.
    FValidCharSet.set(static_cast<unsigned char>(DecimalSeparator));
    FValidCharSet.set('+');
    FValidCharSet.set('-');
    for (int c = '0'; c <= '9'; ++c) FValidCharSet.set(static_cast<size_t>(c));
}

// The value as text with exactly Decimals places.
std::string TFloatEdit::TextOf(double v) const { return FixedText(v, Decimals); }

double TFloatEdit::Shown(double v) const
{
    // The value as its text reads back: with two decimals 1.006 shows as 1.01, so Shown gives
    // 1.01.
    return static_cast<double>(ReadFloatPrefix(TextOf(v).c_str(), DecimalSeparator));
}

std::string TFloatEdit::GetText() { return TCustomEdit::GetText(); }

void TFloatEdit::SetText(const std::string& Text)
{
    TCustomEdit::SetText(InState(csLoading) ? Text : SaturatedValue(Text));
}

double TFloatEdit::GetValue() { return static_cast<double>(ReadFloatPrefix(GetText().c_str(), DecimalSeparator)); }

void TFloatEdit::SetValue(double Value) { SetText(TextOf(Value)); }

// The bounds are compared as shown: a bound with more decimals than the
// text has would otherwise lie between two texts, and the text of the bound
// itself would count as outside it.
std::string TFloatEdit::SaturatedValue(const std::string& Text)
{
    // A maximum below the minimum turns the range off.
    if (MaxValue < MinValue) return Text;
    std::string trimmed = TrimText(Text);
    // A blank text or a lone sign counts as 0. With 0 in range it becomes TextOf(0), which is
    // "0.00" for two decimals.
    bool blank = trimmed.empty() || ((Text[0] == '+' || Text[0] == '-') && trimmed.size() == 1);
    long double x = 0;
    bool valid = false;
    if (!blank) {
        valid = TextToFloat(Text, x, DecimalSeparator);
        // A text that is not a number keeps its leading number: "12.5abc" becomes "12.50".
        if (!valid) x = ReadFloatPrefix(Text.c_str(), DecimalSeparator);
    }
    // Worked: with a maximum of 99.999 and two decimals, Shown gives 100, so "100.00" is in range.
    if (x > static_cast<long double>(Shown(MaxValue))) return TextOf(MaxValue);
    // A valid text in range is kept exactly as typed.
    if (x >= static_cast<long double>(Shown(MinValue))) return valid ? Text : TextOf(static_cast<double>(x));
    return TextOf(MinValue);
}

void TFloatEdit::UpClick(TObject*)
{
    if (GetReadOnly()) return;
    // Steps compare with the shown bounds. With femArrowWrap only a value at the shown maximum
    // wraps; otherwise a step that would pass it stops on the maximum.
    if (MaxValue < MinValue)
        SetValue(GetValue() + Increment);
    else if ((EditModes & (1u << femArrowWrap)) && GetValue() == Shown(MaxValue))
        SetValue(MinValue);
    else if (GetValue() <= Shown(MaxValue) - Increment)
        SetValue(GetValue() + Increment);
    else
        SetValue(MaxValue);
}

void TFloatEdit::DownClick(TObject*)
{
    if (GetReadOnly()) return;
    if (MaxValue < MinValue)
        SetValue(GetValue() - Increment);
    else if ((EditModes & (1u << femArrowWrap)) && GetValue() == Shown(MinValue))
        SetValue(MaxValue);
    else if (GetValue() >= Shown(MinValue) + Increment)
        SetValue(GetValue() - Increment);
    else
        SetValue(MinValue);
}

bool TFloatEdit::IsValidChar(char Key)
{
    return SpinCharValid(FValidCharSet, static_cast<unsigned char>(Key), (EditModes & (1u << femEnterNext)) != 0,
                         FEditorEnabled);
}

void TFloatEdit::SetOverWriteMode(TOverWrite Value)
{
    if (Value == FOverWriteMode) return;
    FOverWriteMode = Value;
    FOverWrite = Value == owOverWrite;
}

void TFloatEdit::DoEnter()
{
    TRevisedSpinEdit::DoEnter();
    if (FOverWriteMode != owOverWrite) FOverWrite = false;
    if (EnterColumn >= 0) SetSelStart(EnterColumn);
    if (FOverWrite) SetSelLength(0);
}

void TFloatEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    TRevisedSpinEdit::KeyDown(Key, Shift);
    if (FOverWriteMode == owToggle && Key == VK_INSERT) FOverWrite = !FOverWrite;
}

void TFloatEdit::KeyPress(char& Key)
{
    TRevisedSpinEdit::KeyPress(Key);
    bool signUnder = false;
    auto k = static_cast<unsigned char>(Key);
    if (k == VK_RETURN && (EditModes & (1u << femEnterNext))) {
        NextControl(this, false);
        Key = 0;
        return;
    }
    std::string text = GetText();
    auto atCaret = [this, &text]() -> unsigned char {
        size_t at = static_cast<size_t>(GetSelStart());
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
    };
    const auto sep = static_cast<unsigned char>(DecimalSeparator);
    // A separator is refused when Decimals is 0 or less, or when the text already has one.
    if (k == sep && (Decimals <= 0 || text.find(DecimalSeparator) != std::string::npos)) {
        // A second separator is dropped silently; typed over the one there
        // in overwrite mode it moves the caret past it.
        if (FOverWrite && atCaret() == sep)
            signUnder = true;
        else
            Key = 0, k = 0;
    } else if (FValidCharSet.test(k)) {
        // A sign is always typed at the front.
        if (k == '+' || k == '-') SetSelStart(0);
        // A character typed with the caret on a sign replaces the sign.
        signUnder = atCaret() == '+' || atCaret() == '-';
    } else {
        if (k == 0 || k == 3 || k == 24 || k == 26) return;  // copy, cut and undo work
        if (k == 22) Key = 0, k = 0;  // pasting by keyboard does nothing
    }
    if (k >= 32 && ((FOverWrite && GetSelLength() == 0) || signUnder)) {
        TypeOver(this, static_cast<char>(k), FOverWriteMode);
        Key = 0;
    }
}

PUBLISHED(TFloatEdit, TRevisedSpinEdit)
{
    p.Int("Decimals", &TFloatEdit::Decimals, &TFloatEdit::Decimals, 2);
    p.Set("EditModes", &TFloatEdit::EditModes, &TFloatEdit::EditModes, FloatEditModeIdents, 0);
    p.Int("EnterColumn", &TFloatEdit::EnterColumn, &TFloatEdit::EnterColumn, -1);
    p.Float("Increment", &TFloatEdit::Increment, &TFloatEdit::Increment, 1.0);
    p.Float("MaxValue", &TFloatEdit::MaxValue, &TFloatEdit::MaxValue, 9999999999999990.0);
    p.Float("MinValue", &TFloatEdit::MinValue, &TFloatEdit::MinValue, -9999999999999990.0);
    p.Enum("OverWriteMode", &TFloatEdit::GetOverWriteMode, &TFloatEdit::SetOverWriteMode, OverWriteIdents, owInsert);
    p.Float("Value", [](TFloatEdit* e) { return e->GetValue(); }, [](TFloatEdit* e, double v) { e->SetValue(v); }, 0.0);
}

// ---------------------------------------------------------------------------
// Selection edit
// ---------------------------------------------------------------------------

namespace {

const TEnumInfo SelEditModeIdents{"smArrowWrap", "smEnterNext", "smCaseSensitive", "smAddHint"};

unsigned char OtherCase(unsigned char c)
{
    // Flips the case of an ASCII letter by 32 ('a' is 97, 'A' 65); other bytes come back
    // unchanged.
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    return c;
}

}  // namespace

// A new edit starts with no text, as no item is defined yet.
TSelEdit::TSelEdit(TComponent* AOwner) : TRevisedSpinEdit(AOwner) { TCustomEdit::SetText(""); }

int TSelEdit::Match(unsigned char Key) const
{
    // The exact key comes first; without smCaseSensitive the other case of a letter is tried too.
    // Returns the key found, or -1.
    if (Defined(Key)) return Key;
    if (Mode(smCaseSensitive)) return -1;
    // The upper-case letter first, then the lower-case one.
    unsigned char upper = Key >= 'a' && Key <= 'z' ? OtherCase(Key) : Key;
    unsigned char lower = Key >= 'A' && Key <= 'Z' ? OtherCase(Key) : Key;
    if (Defined(upper)) return upper;
    if (Defined(lower)) return lower;
    return -1;
}

// The new list is read into the table in place; one that defines no key puts
// the old items back, so SelectStr and the items always belong together.
void TSelEdit::SetSelectStr(const std::string& Value)
{
    if (Value == FSelectStr) return;
    // The old table, bounds and valid set are saved so that a list with no key can be undone.
    std::string oldItems[kItems];
    std::copy(std::begin(FSelItems), std::end(FSelItems), std::begin(oldItems));
    const unsigned char oldMax = FMaxKey, oldMin = FMinKey;
    const std::bitset<256> oldValid = FValidCharSet;
    for (std::string& item : FSelItems) item.clear();
    FMaxKey = 0;
    // FMaxKey 0 with FMinKey 127 is the empty state: a maximum below the minimum means no key is
    // defined.
    FMinKey = 127;
    FValidCharSet.reset();
    const size_t n = Value.size();
    size_t i = 0;
    // Each item is a key character from '!' to '~', optional blanks, ':' and a text up to the next
    // ','. "A:Apple,B:Banana" defines A and B; characters outside that range are skipped.
    while (i < n) {
        auto k = static_cast<unsigned char>(Value[i]);
        if (k < '!' || k > '~') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < n && (Value[j] == ' ' || (Value[j] >= '\t' && Value[j] <= '\r'))) ++j;
        // A key needs a ':' with at least one character after it; otherwise scanning resumes at
        // the character that ended the blank skip.
        if (j + 1 >= n || Value[j] != ':') {
            i = j;  // no item: the next character may be a key itself
            continue;
        }
        size_t start = j + 1;
        // The ',' is searched from one past the text's start, so an item's text may begin with a
        // comma.
        size_t end = Value.find(',', start + 1);
        if (end == std::string::npos) end = n;
        SetSelItems(k, Value.substr(start, end - start));
        i = end < n ? end + 1 : n;
    }
    if (FMaxKey < FMinKey) {
        std::copy(std::begin(oldItems), std::end(oldItems), std::begin(FSelItems));
        FMaxKey = oldMax;
        FMinKey = oldMin;
        FValidCharSet = oldValid;
        throw ESelEditError(Format(Fmtedit::LangText("無効文字列です (%s)", "Invalid AnsiString (%s)"), Value.c_str()));
    }
    // Outside loading the first key's item is shown.
    if (!InState(csLoading)) SetValue(FMinKey);
    // With smAddHint the old list is taken out of the hint; Loaded appends the list again.
    if (Mode(smAddHint) && !FSelectStr.empty()) {
        std::string hint = GetHint();
        size_t at = hint.find(FSelectStr);
        if (at != std::string::npos) SetHint(hint.erase(at, FSelectStr.size()));
    }
    FSelectStr = Value;
}

std::string TSelEdit::GetSelItems(unsigned char Key)
{
    if (!Defined(Key))
        throw ESelEditError(Format(Fmtedit::LangText("無効文字です (%s : %s)", "Invalid char (%s : %s)"),
                                   GetName().c_str(), std::string(1, static_cast<char>(Key)).c_str()));
    // The table is indexed by the key's code.
    return FSelItems[Key];
}

void TSelEdit::SetSelItems(unsigned char Key, const std::string& Text)
{
    // Only printable characters '!' to '~' (33 to 126) can be keys.
    if (Key < '!' || Key > '~')
        throw ESelEditError(Format(Fmtedit::LangText("無効文字です (%s : %s)", "Invalid Char (%s : %s)"),
                                   GetName().c_str(), std::string(1, static_cast<char>(Key)).c_str()));
    if (Text == FSelItems[Key]) return;
    // The item is stored trimmed; an empty one undefines the key.
    FSelItems[Key] = TrimText(Text);
    if (!FSelItems[Key].empty()) {
        FValidCharSet.set(Key);
        FMaxKey = std::max(FMaxKey, Key);
        FMinKey = std::min(FMinKey, Key);
        return;
    }
    FValidCharSet.reset(Key);
    // The table has kItems entries: the search starts inside it.
    if (Key == FMaxKey) {
        // The bounds are searched again only when the key removed was one of them; with no key
        // left they return to 0 and 127.
        int k = kItems - 1;
        while (k >= FMinKey && !Defined(k)) --k;
        FMaxKey = k >= FMinKey ? static_cast<unsigned char>(k) : 0;
    }
    if (Key == FMinKey) {
        int k = 0;
        while (k <= FMaxKey && !Defined(k)) ++k;
        FMinKey = k <= FMaxKey ? static_cast<unsigned char>(k) : 127;
    }
}

void TSelEdit::CaretToEnd()
{
    // The caret goes after the text, but only when the window exists.
    if (HandleAllocated()) SetSelStart(static_cast<int>(GetText().size()));
}

void TSelEdit::SetValue(unsigned char Key)
{
    // While loading only the key is kept; Loaded applies it through SetValue.
    if (InState(csLoading)) {
        FValue = Key;
        return;
    }
    int k = Match(Key);
    if (k >= 0) {
        FValue = static_cast<unsigned char>(k);
        TCustomEdit::SetText(FSelItems[k]);
    } else if (Defined(FMaxKey) && Defined(FMinKey)) {
        SetValue(Key > FMaxKey ? FMaxKey : FMinKey);
    } else {
        // Neither bound is defined, so no list has been read.
        throw ESelEditError(
            Format(Fmtedit::LangText("SelectStrが不正です (%s)", "Invalid SelectStr (%s)"), GetName().c_str()));
    }
    CaretToEnd();
}

unsigned char TSelEdit::GetKey(const std::string& Text)
{
    std::string t = TrimText(Text);
    for (int k = FMinKey; k <= FMaxKey; ++k)
        if (Defined(k) && FSelItems[k] == t) return static_cast<unsigned char>(k);
    // 0 means no item matches; it is never a key, since keys start at '!'.
    return 0;
}

std::string TSelEdit::GetText() { return TCustomEdit::GetText(); }

void TSelEdit::SetText(const std::string& Text)
{
    std::string t = InState(csLoading) ? Text : SaturatedValue(Text);
    FValue = GetKey(t);
    TCustomEdit::SetText(t);
    CaretToEnd();
}

// While no key is defined there is no item to put in: the text stays.
std::string TSelEdit::SaturatedValue(const std::string& Text)
{
    unsigned char k = GetKey(Text);
    // Worked: a text that names no item gets key 0, below every key, so it becomes the first item.
    if (k > FMaxKey && Defined(FMaxKey)) return FSelItems[FMaxKey];
    if (k < FMinKey && Defined(FMinKey)) return FSelItems[FMinKey];
    return Text;
}

// A step searches from C in its direction for a defined key up to the far
// bound; where it ends, only the low 8 bits name the key, so a step past the
// end of the character codes comes round again. A search that starts before
// the first key only walks up to it (past the last, down to it): it starts
// there, so an extreme Increment costs no long walk.
void TSelEdit::Step(int64_t C, bool Up)
{
    if (Up) {
        // Worked: with keys A, C and E and Increment 1, a step from A reaches B, which is
        // undefined, and walks on to C.
        if (C < FMinKey) C = FMinKey;
        while (C <= FMaxKey && !Defined(static_cast<int>(C))) ++C;
    } else {
        // Going down past the first key leaves C below it, and SetValue then clamps to the first
        // key. So from A with Increment 1 the value stays at A.
        if (C > FMaxKey) C = FMaxKey;
        while (C >= FMinKey && !Defined(static_cast<int>(C))) --C;
    }
    SetValue(static_cast<unsigned char>(C & 0xFF));
}

void TSelEdit::UpClick(TObject*)
{
    if (GetReadOnly()) return;
    // With smArrowWrap the last key wraps to the first; without it a step past the last lands on
    // the last.
    if (Mode(smArrowWrap) && FValue == FMaxKey)
        SetValue(FMinKey);
    else
        Step(int64_t(FValue) + FIncrement, true);
}

void TSelEdit::DownClick(TObject*)
{
    if (GetReadOnly()) return;
    if (Mode(smArrowWrap) && FValue == FMinKey)
        SetValue(FMaxKey);
    else
        Step(int64_t(FValue) - FIncrement, false);
}

bool TSelEdit::IsValidChar(char Key)
{
    auto k = static_cast<unsigned char>(Key);
    // Space (32) passes as well; KeyPress turns it into a step up.
    bool valid = Match(k) >= 0 || (k <= 32 && k != '\n' && (k != VK_RETURN || Mode(smEnterNext)));
    if (!FEditorEnabled) valid = valid && k < 32 && k != VK_BACK;
    return valid;
}

void TSelEdit::KeyPress(char& Key)
{
    TRevisedSpinEdit::KeyPress(Key);
    auto k = static_cast<unsigned char>(Key);
    if (k == VK_RETURN && Mode(smEnterNext)) {
        NextControl(this, false);
        Key = 0;
        return;
    }
    // A typed key selects its item directly, wherever the caret is.
    if (k != 0 && Match(k) >= 0) {
        SetValue(k);
        Key = 0;
    } else if (k == ' ') {
        UpClick(this);
        Key = 0;
    } else if (k != 0 && k != 3 && k != 22 && k != 24 && k != 26) {
        // Every other character is swallowed; 3, 22, 24 and 26 (Ctrl+C, V, X and Z) pass on to the
        // edit.
        Key = 0;
    }
}

void TSelEdit::DoEnter()
{
    TRevisedSpinEdit::DoEnter();
    // The caret goes after the text on each entry.
    CaretToEnd();
}

// Leaving puts an item text in place of any other text; the key follows it.
void TSelEdit::DoExit()
{
    unsigned char k = GetKey(GetText());
    // A text naming no item leaves the key as it was.
    if (k != 0) FValue = k;
    TRevisedSpinEdit::DoExit();
}

void TSelEdit::Loaded()
{
    TRevisedSpinEdit::Loaded();
    // The key read from the form is applied now, after the list read before it. The hint gets the
    // list appended, except at design time or when the list is already in it.
    SetValue(FValue);
    if (Mode(smAddHint) && !InState(csDesigning) && GetHint().find(FSelectStr) == std::string::npos)
        SetHint(GetHint() + FSelectStr);
}

// The list before the key it selects.
PUBLISHED(TSelEdit, TRevisedSpinEdit)
{
    p.Set("EditModes", &TSelEdit::EditModes, &TSelEdit::EditModes, SelEditModeIdents, 1u << smArrowWrap);
    p.String("SelectStr", &TSelEdit::GetSelectStr, &TSelEdit::SetSelectStr);
    p.Char("Value", &TSelEdit::GetValue, &TSelEdit::SetValue, 0);
}

// ---------------------------------------------------------------------------
// Date and time edits
// ---------------------------------------------------------------------------

namespace {

const TEnumInfo DateTimeEditModeIdents{"dmEnterNext"};
const TEnumInfo ImeModeIdents{"imDisable", "imClose", "imOpen", "imDontCare"};
const TEnumInfo DateModeIdents{"dmComboBox", "dmUpDown"};
const TEnumInfo KindIdents{"dtkDate", "dtkTime"};
constexpr TDateTime kLastMilliSecond = 0.9999999884259259675;  // 23:59:59.999

// Whole days toward zero.
TDateTime WholeDays(TDateTime v) { return std::trunc(v); }

}  // namespace

TDateTimeEdit::TDateTimeEdit(TComponent* AOwner) : TDateTimePicker(AOwner)
{
    // The time bounds start as the whole of the picker's day when built, 00:00:00.000 to
    // 23:59:59.999.
    TDateTime today = WholeDays(TDateTimePicker::GetDate());
    FMaxTime = CombineDateTime(today, kLastMilliSecond);
    FMinTime = today;
    SetImeMode(imDisable);
    SetDateMode(dmUpDown);
}

void TDateTimeEdit::SetCustomFormat(const std::string& S)
{
    if (S == FCustomFormat) return;
    FCustomFormat = S;
    SetFormat(S);
}

// Only the day part counts; the picker's time of day is dropped.
TDateTime TDateTimeEdit::GetDate() { return WholeDays(TDateTimePicker::GetDate()); }

void TDateTimeEdit::SetDate(TDateTime D) { TDateTimePicker::SetDate(D); }

TDateTime TDateTimeEdit::GetTime() { return TimeOfDay(TDateTimePicker::GetTime()); }

void TDateTimeEdit::SetTime(TDateTime T) { TDateTimePicker::SetTime(T); }

TDateTime TDateTimeEdit::GetMaxDate() { return WholeDays(FMaxDate); }

TDateTime TDateTimeEdit::GetMinDate() { return WholeDays(FMinDate); }

TDateTime TDateTimeEdit::GetMaxTime() { return TimeOfDay(FMaxTime); }

TDateTime TDateTimeEdit::GetMinTime() { return TimeOfDay(FMinTime); }

// A date bound of day 0 is no bound, whatever the picker's time of day.
void TDateTimeEdit::SetMaxDate(TDateTime D)
{
    if (WholeDays(D) == 0) {
        FMaxDate = 0;
        return;
    }
    // A maximum before the minimum day becomes the minimum, and the stored bound carries the
    // picker's time of day.
    if (FMinDate != 0 && WholeDays(D) < WholeDays(FMinDate)) D = FMinDate;
    // Only a change of day updates the bound.
    if (WholeDays(D) != WholeDays(FMaxDate)) FMaxDate = CombineDateTime(D, GetTime());
}

void TDateTimeEdit::SetMinDate(TDateTime D)
{
    if (WholeDays(D) == 0) {
        FMinDate = 0;
        return;
    }
    if (FMaxDate != 0 && WholeDays(D) > WholeDays(FMaxDate)) D = FMaxDate;
    if (WholeDays(D) != WholeDays(FMinDate)) FMinDate = CombineDateTime(D, GetTime());
}

void TDateTimeEdit::SetMaxTime(TDateTime T)
{
    // A maximum time earlier than the minimum becomes the minimum.
    if (TimeOfDay(FMinTime) > TimeOfDay(T)) T = FMinTime;
    if (TimeOfDay(T) != TimeOfDay(FMaxTime)) FMaxTime = CombineDateTime(GetDate(), T);
}

void TDateTimeEdit::SetMinTime(TDateTime T)
{
    if (TimeOfDay(FMaxTime) < TimeOfDay(T)) T = FMaxTime;
    if (TimeOfDay(T) != TimeOfDay(FMinTime)) FMinTime = CombineDateTime(GetDate(), T);
}

// TimeToSecs uses only the time of day of the stored bound.
long TDateTimeEdit::GetMaxSecs() { return Fmtedit::TimeToSecs(FMaxTime); }

long TDateTimeEdit::GetMinSecs() { return Fmtedit::TimeToSecs(FMinTime); }

void TDateTimeEdit::SetMaxSecs(long S) { SetMaxTime(Fmtedit::SecsToTime(S)); }

void TDateTimeEdit::SetMinSecs(long S) { SetMinTime(Fmtedit::SecsToTime(S)); }

long TDateTimeEdit::GetAsDays() { return Fmtedit::DateToDays(GetDate()); }

long TDateTimeEdit::GetAsSecs() { return Fmtedit::TimeToSecs(GetTime()); }

std::string TDateTimeEdit::GetAsString() { return GetKind() == dtkTime ? TimeToStr(GetTime()) : DateToStr(GetDate()); }

std::string TDateTimeEdit::GetAsYMDStr() { return FormatDateTime("yyyy/mm/dd", GetDate()); }

std::string TDateTimeEdit::GetAsHMSStr() { return FormatDateTime("hh:mm:ss", GetTime()); }

// A day count is used as a TDateTime value as it is.
void TDateTimeEdit::SetAsDays(long N) { SetDate(N); }

void TDateTimeEdit::SetAsSecs(long S) { SetTime(Fmtedit::SecsToTime(S)); }

void TDateTimeEdit::SetAsString(const std::string& S)
{
    if (GetKind() == dtkTime)
        SetTime(StrToTime(S));
    else
        SetDate(StrToDate(S));
}

void TDateTimeEdit::SetAsYMDStr(const std::string& S) { SetDate(Fmtedit::YMDToDate(S)); }

void TDateTimeEdit::SetAsHMSStr(const std::string& S) { SetTime(Fmtedit::HMSToTime(S)); }

// The bounds hold only for what the user changes: the control reports it here.
void TDateTimeEdit::CNNotify(TMessage& Message)
{
    TDateTimePicker::Dispatch(Message);
    // Only a change the user made is checked; other notifications pass on untouched.
    if (reinterpret_cast<NMHDR*>(Message.LParam)->code != DTN_DATETIMECHANGE) return;
    if (GetKind() == dtkDate) {
        // A date bound of 0 is no bound, while the time bounds are always in force.
        if (FMinDate != 0 && GetDate() < WholeDays(FMinDate))
            SetDate(FMinDate);
        else if (FMaxDate != 0 && GetDate() > WholeDays(FMaxDate))
            SetDate(FMaxDate);
    } else {
        if (TimeOfDay(FMinTime) > GetTime())
            SetTime(FMinTime);
        else if (TimeOfDay(FMaxTime) < GetTime())
            SetTime(FMaxTime);
    }
}

void TDateTimeEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_NOTIFY: CNNotify(Message); return;
    case CN_KEYDOWN:
        // With "enter next" the control takes Enter itself: no default button
        // of the form may take it first.
        if (Message.WParam == VK_RETURN && (EditModes & (1u << dmEnterNext))) {
            Message.Result = 0;
            return;
        }
        break;
    default: break;
    }
    TDateTimePicker::Dispatch(Message);
}

void TDateTimeEdit::KeyPress(char& Key)
{
    TDateTimePicker::KeyPress(Key);
    // With dmEnterNext, Enter moves to the next control and is swallowed.
    if (Key == VK_RETURN && (EditModes & (1u << dmEnterNext))) {
        NextControl(this, false);
        Key = 0;
    }
}

// A date picker's time of day is one millisecond once its form is read.
void TDateTimeEdit::Loaded()
{
    TDateTimePicker::Loaded();
    // One millisecond as a fraction of a day.
    if (GetKind() == dtkDate) SetTime(1.0 / MSecsPerDay);
}

// Each subclass's constructor fixes the kind, and its published Kind has that kind as default.
TDateEdit::TDateEdit(TComponent* AOwner) : TDateTimeEdit(AOwner) { SetKind(dtkDate); }

TTimeEdit::TTimeEdit(TComponent* AOwner) : TDateTimeEdit(AOwner) { SetKind(dtkTime); }

PUBLISHED(TDateTimeEdit, TDateTimePicker)
{
    p.Enum("DateMode", &TDateTimePicker::GetDateMode, &TDateTimePicker::SetDateMode, DateModeIdents, dmUpDown);
    p.Float("Date", &TDateTimeEdit::GetDate, &TDateTimeEdit::SetDate);
    p.Float("Time", &TDateTimeEdit::GetTime, &TDateTimeEdit::SetTime);
    p.String("CustomFormat", &TDateTimeEdit::GetCustomFormat, &TDateTimeEdit::SetCustomFormat);
    p.Set("EditModes", &TDateTimeEdit::EditModes, &TDateTimeEdit::EditModes, DateTimeEditModeIdents, 0);
    p.Float("MaxDate", &TDateTimeEdit::GetMaxDate, &TDateTimeEdit::SetMaxDate, 0.0);
    p.Float("MinDate", &TDateTimeEdit::GetMinDate, &TDateTimeEdit::SetMinDate, 0.0);
    p.Float("MaxTime", &TDateTimeEdit::GetMaxTime, &TDateTimeEdit::SetMaxTime);
    p.Float("MinTime", &TDateTimeEdit::GetMinTime, &TDateTimeEdit::SetMinTime);
    p.Enum("ImeMode", &TWinControl::GetImeMode, &TWinControl::SetImeMode, ImeModeIdents, imDisable);
}

PUBLISHED(TDateEdit, TDateTimeEdit)
{
    p.Enum("Kind", &TDateTimePicker::GetKind, &TDateTimePicker::SetKind, KindIdents, dtkDate);
}

PUBLISHED(TTimeEdit, TDateTimeEdit)
{
    p.Enum("Kind", &TDateTimePicker::GetKind, &TDateTimePicker::SetKind, KindIdents, dtkTime);
}

void Fmtedit::Register()
{
    // Only a form designer would put these on its component palette.
}

// Form resources name these classes; the programs register them at start.
static const TClassRegistration<TRevisedSpinEdit, TIntEdit, TFmtEdit, TFloatEdit, TSelEdit, TDateTimeEdit, TDateEdit,
                                TTimeEdit>
    kzFmteditClasses;
