// The conversion functions of the formatted-edit unit (numbers in a radix,
// dates, times and their texts), its format settings and the language of its
// messages.
#include "Fmtedit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Fmtedit {

static_assert(sizeof(long) == 4, "the conversion functions count in 32-bit longs");

namespace {

bool IsBlank(unsigned char c)
{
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
    for (; IsDigit(*p); ++p) v = std::min<int64_t>(v * 10 + (*p - '0'), 1000000000000LL);
    return negative ? -v : v;
}

// Value of a fixed-width digit field: each character counts as its code AND 15.
int64_t FieldValue(const std::string& s, size_t from, size_t count)
{
    int64_t v = 0;
    for (size_t i = from; i < from + count; ++i) v = v * 10 + (static_cast<unsigned char>(s[i]) & 15);
    return v;
}

// Years here are never far outside 0..65535: the carries add at most a few
// thousand to a 16-bit year.
int64_t DaysInMonth(int64_t y, int64_t m)
{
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

TFmtEditInit::TFmtEditInit() : FShortDateFormat(ShortDateFormat), FLongTimeFormat(LongTimeFormat) {}

TFmtEditInit::~TFmtEditInit()
{
    try {
        ShortDateFormat = FShortDateFormat;
        LongTimeFormat = FLongTimeFormat;
    } catch (...) {
        // Out of memory while the process ends: the formats die with it anyway.
    }
}

long stol(const char* Text, char** End, int Radix)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(Text);
    while (IsBlank(*p)) ++p;
    unsigned char sign = *p;
    if (sign == '+' || sign == '-') ++p;
    int64_t base = Radix < 0 ? -static_cast<int64_t>(Radix) : Radix;
    if (base == 0) {
        if (p[0] == '0')
            base = (p[1] == 'x' || p[1] == 'X') ? 16 : 8;
        else
            base = p[0] == '$' ? 16 : 10;
    }
    if (base == 16) {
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
            uint64_t digit = *p < 'A' ? *p - '0' : ToUpper(*p) - 55u;
            if (digit >= b) break;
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
    if (sign == '-') r = 0u - r;
    return static_cast<long>(static_cast<int32_t>(r));
}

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
        do {
            *p++ = Digits[v % base];
            v = static_cast<uint32_t>(v / base);
        } while (v != 0);
        std::reverse(first, p);
    }
    *p = '\0';
    return Buffer;
}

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
    return static_cast<double>(Secs) / 86400.0;
}

long StrToSecs(const std::string& Text)
{
    return TimeToSecs(StrToTime(Text));
}

std::string SecsToStr(const long Secs)
{
    // A one-digit hour gets a leading blank so that the texts of a column line up.
    std::string t = TimeToStr(SecsToTime(Secs));
    if (t.size() >= 2 && t[1] == TimeSeparator) return " " + t;
    return t;
}

std::string DateToYMD(TDateTime Date)
{
    return FormatDateTime("yyyy/mm/dd", Date);
}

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
    return EncodedDate(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                       static_cast<unsigned short>(day));
}

std::string TimeToHMS(TDateTime Time)
{
    return FormatDateTime("hh:mm:ss", Time);
}

TDateTime HMSToTime(const std::string& Text)
{
    return SecsToTime(HMSToSecs(Text));
}

std::string SecsToHMS(const long Secs)
{
    return TimeToHMS(SecsToTime(Secs));
}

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
    return static_cast<long>(hours * 3600 + minutes * 60 + seconds);
}

std::string DateTimeToYMDHMS(TDateTime DateTime)
{
    return FormatDateTime("yyyy/mm/dd hh:mm:ss", DateTime);
}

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
    return FormatDateTime("yyyymmdd", Date);
}

TDateTime EncodedDate(unsigned short Year, unsigned short Month, unsigned short Day)
{
    if (Year == 0 && Month == 0 && Day == 0) return 0;
    // The carries run in 64 bits: in 16 bits a large year plus the carried
    // years would wrap into a small, valid and wrong year.
    int64_t y = Year, m = Month, d = Day;
    if (m == 0) {
        m = 12;
        --y;
    }
    if (m > 12) {
        y += (m - 1) / 12;
        m = (m - 1) % 12 + 1;
    }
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
    ShortDateFormat = Trim(Format).empty() ? FmtEditInit.FShortDateFormat : Format;
    return old;
}

std::string SetLongTimeFormat(const std::string& Format)
{
    std::string old = LongTimeFormat;
    LongTimeFormat = Trim(Format).empty() ? FmtEditInit.FLongTimeFormat : Format;
    return old;
}

TLangIDFunc FmtEditGetLangID = &GetUserDefaultLangID;

bool JapaneseMessages()
{
    // Asked at every message, never remembered: the user's language can change
    // while the program runs.
    return PRIMARYLANGID(FmtEditGetLangID()) == LANG_JAPANESE;
}

const char* LangText(const char* Japanese, const char* English)
{
    return JapaneseMessages() ? Japanese : English;
}

}  // namespace Fmtedit
