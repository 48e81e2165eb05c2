#include "SysDate.h"

#include <cmath>

#include "SysUtils.h"

// The format settings must exist before any other unit's start-up code runs:
// a unit may save them in a static object of its own. Objects of other
// translation units have no defined order, so these are given an earlier one.
#if defined(__GNUC__)
#define KZ_EARLY_INIT __attribute__((init_priority(1000)))
#elif defined(_MSC_VER)
#pragma init_seg(lib)
#define KZ_EARLY_INIT
#else
#define KZ_EARLY_INIT
#endif

std::string ShortDateFormat KZ_EARLY_INIT;
std::string LongTimeFormat KZ_EARLY_INIT;
std::string TimeAMString KZ_EARLY_INIT;
std::string TimePMString KZ_EARLY_INIT;
char DateSeparator = '/';
char TimeSeparator = ':';
char DecimalSeparator = '.';
char ThousandSeparator = ',';

namespace {
struct TFormatSettingsInit {
    TFormatSettingsInit() { GetFormatSettings(); }
} FormatSettingsInit KZ_EARLY_INIT;

// A function of our own, so the pointer below is a constant and is set
// before any start-up code could ask for the time.
void WINAPI RealGetLocalTime(LPSYSTEMTIME st) { GetLocalTime(st); }
}  // namespace

TGetLocalTimeFunc SysDateGetLocalTime = &RealGetLocalTime;

const uint16_t MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

// ---- day numbers -----------------------------------------------------------

namespace {
constexpr int64_t kMSecsPerDay = MSecsPerDay;
constexpr int64_t kUnixDay = 25569;  // 1970-01-01 as a day number
// Day numbers of 0001-01-01 and of 9999-12-31, the days that have a date.
constexpr int64_t kFirstDay = -693593;
constexpr int64_t kLastDay = 2958465;

// Proleptic Gregorian calendar <-> day number, through eras of 400 years
// (146097 days) so negative years and days need no special case.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + kUnixDay;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468 - kUnixDay;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// As CivilFromDays, but a day outside the years 1..9999 has no date: 0, 0, 0.
void DateOfDay(int64_t days, int64_t& y, unsigned& m, unsigned& d)
{
    if (days < kFirstDay || days > kLastDay) {
        y = 0;
        m = d = 0;
        return;
    }
    CivilFromDays(days, y, m, d);
}

struct TSplit {
    int64_t days;  // day number, truncated toward zero
    int32_t ms;    // milliseconds since midnight, 0..86399999
};

// Every reading of a value goes through here: the time of day is rounded to
// whole milliseconds once, so 10:00:00 read from a text and 10:00:00 from the
// clock give the same count. The day is cut off first and the time of day
// rounded on its own: before 1899-12-30 the fraction counts forward from
// midnight while the value counts down, so rounding the signed value would
// take a time just before midnight to the midnight of the day before, not to
// that of the day after. A time that rounds up to a whole day is the next
// day's midnight, on either side.
// Values beyond the years 1..9999 are first pulled to just outside that
// range, which keeps the integer arithmetic defined; a value that is not a
// finite number (NaN, an infinity) reads as 0, 1899-12-30 00:00.
TSplit Split(TDateTime dt)
{
    if (!std::isfinite(dt)) dt = 0;
    if (dt < -693595.0) dt = -693595.0;
    if (dt > 2958467.0) dt = 2958467.0;
    const double whole = std::trunc(dt);
    // dt - whole is exact: it only drops the bits of the whole days.
    int64_t ms = std::llround(std::fabs(dt - whole) * static_cast<double>(kMSecsPerDay));
    TSplit s;
    s.days = static_cast<int64_t>(whole);
    if (ms >= kMSecsPerDay) ms -= kMSecsPerDay, s.days += 1;
    s.ms = static_cast<int32_t>(ms);
    return s;
}

TDateTime Compose(int64_t days, int32_t ms)
{
    const double t = static_cast<double>(ms) / static_cast<double>(kMSecsPerDay);
    return days >= 0 ? static_cast<double>(days) + t : static_cast<double>(days) - t;
}

int64_t DaysOf(const SYSTEMTIME& st) { return DaysFromCivil(st.wYear, st.wMonth, st.wDay); }

int32_t MSecsOf(const SYSTEMTIME& st)
{
    return ((st.wHour * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
}
}  // namespace

TDateTime Now()
{
    SYSTEMTIME st;
    SysDateGetLocalTime(&st);
    return Compose(DaysOf(st), MSecsOf(st));
}

TDateTime Date()
{
    SYSTEMTIME st;
    SysDateGetLocalTime(&st);
    return Compose(DaysOf(st), 0);
}

TDateTime Time()
{
    SYSTEMTIME st;
    SysDateGetLocalTime(&st);
    return Compose(0, MSecsOf(st));
}

bool TryEncodeDate(uint16_t Year, uint16_t Month, uint16_t Day, TDateTime& result)
{
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1) return false;
    if (Day > MonthDays[IsLeapYear(Year)][Month - 1]) return false;
    result = static_cast<double>(DaysFromCivil(Year, Month, Day));
    return true;
}

void RaiseDateEncodeError(int64_t Year, int64_t Month, int64_t Day)
{
    throw EConvertError(Format("日付 %lld/%lld/%lld は正しくありません", static_cast<long long>(Year),
                               static_cast<long long>(Month), static_cast<long long>(Day)));
}

bool TryEncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec, TDateTime& result)
{
    if (Hour > 23 || Min > 59 || Sec > 59 || MSec > 999) return false;
    result = Compose(0, ((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec);
    return true;
}

TDateTime EncodeDate(uint16_t Year, uint16_t Month, uint16_t Day)
{
    TDateTime r;
    if (!TryEncodeDate(Year, Month, Day, r)) RaiseDateEncodeError(Year, Month, Day);
    return r;
}

TDateTime EncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec)
{
    TDateTime r;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, r))
        throw EConvertError(Format("時刻 %u:%u:%u.%u は正しくありません", Hour, Min, Sec, MSec));
    return r;
}

void DecodeDate(TDateTime dt, uint16_t& Year, uint16_t& Month, uint16_t& Day)
{
    int64_t y;
    unsigned m, d;
    DateOfDay(Split(dt).days, y, m, d);
    Year = static_cast<uint16_t>(y);
    Month = static_cast<uint16_t>(m);
    Day = static_cast<uint16_t>(d);
}

void DecodeTime(TDateTime dt, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec)
{
    const int32_t ms = Split(dt).ms;
    Hour = static_cast<uint16_t>(ms / 3600000);
    Min = static_cast<uint16_t>(ms / 60000 % 60);
    Sec = static_cast<uint16_t>(ms / 1000 % 60);
    MSec = static_cast<uint16_t>(ms % 1000);
}

int64_t DateTimeToMSecs(TDateTime dt)
{
    const TSplit s = Split(dt);
    return s.days * kMSecsPerDay + s.ms;
}

TDateTime MSecsToDateTime(int64_t ms)
{
    // The day of a moment before 1899-12-30 is the one it falls in, counted
    // down: -1 ms is 1899-12-29 23:59:59.999.
    int64_t days = ms / kMSecsPerDay, rest = ms % kMSecsPerDay;
    if (rest < 0) days -= 1, rest += kMSecsPerDay;
    return Compose(days, static_cast<int32_t>(rest));
}

// Subtracting the doubles first and rounding the difference would also do
// for today's dates, but each value rounded on its own is exact for every
// pair, and it follows the negative-value convention before 1899-12-30.
int64_t MilliSecondsBetween(TDateTime ANow, TDateTime AThen) { return DateTimeToMSecs(ANow) - DateTimeToMSecs(AThen); }

// ---- locale formats --------------------------------------------------------

namespace {
bool IsLead(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LocaleStr(LCID locale, LCTYPE type, const char* def)
{
    char buf[256];
    const int n = GetLocaleInfoA(locale, type, buf, sizeof buf);
    return n > 1 ? std::string(buf, static_cast<size_t>(n) - 1) : std::string(def);
}

// Windows pictures and our format strings differ: ours write the separators
// as '/' and ':' (so changing DateSeparator changes every format at once),
// minutes as 'n' (a Windows time picture uses "mm", which ours would read as
// a month anywhere but right after an hour) and the AM/PM designator as
// "AMPM" (Windows "t"/"tt"). The locale's own separator becomes the
// placeholder; a '/' or ':' that is not the separator is quoted.
std::string TranslatePicture(const std::string& pic, char sep, bool time)
{
    std::string out;
    const char placeholder = time ? ':' : '/';
    for (size_t i = 0; i < pic.size(); ++i) {
        const char c = pic[i];
        if (c == '\'') {
            const size_t end = pic.find('\'', i + 1);
            const size_t stop = end == std::string::npos ? pic.size() : end + 1;
            out.append(pic, i, stop - i);
            i = stop - 1;
        } else if (IsLead(c) && i + 1 < pic.size()) {
            out.append(pic, i, 2);
            ++i;
        } else if (c == sep) {
            out += placeholder;
        } else if (c == '/' || c == ':' || c == '"') {
            out += '\'';
            out += c;
            out += '\'';
        } else if (time && LowerAscii(c) == 'm') {
            out += 'n';
        } else if (time && LowerAscii(c) == 't') {
            while (i + 1 < pic.size() && LowerAscii(pic[i + 1]) == 't') ++i;
            out += "AMPM";
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

void GetFormatSettings(LCID locale)
{
    DateSeparator = LocaleStr(locale, LOCALE_SDATE, "/")[0];
    TimeSeparator = LocaleStr(locale, LOCALE_STIME, ":")[0];
    DecimalSeparator = LocaleStr(locale, LOCALE_SDECIMAL, ".")[0];
    ThousandSeparator = LocaleStr(locale, LOCALE_STHOUSAND, ",")[0];
    ShortDateFormat = TranslatePicture(LocaleStr(locale, LOCALE_SSHORTDATE, "yyyy/MM/dd"), DateSeparator, false);
    LongTimeFormat = TranslatePicture(LocaleStr(locale, LOCALE_STIMEFORMAT, "HH:mm:ss"), TimeSeparator, true);
    TimeAMString = LocaleStr(locale, LOCALE_S1159, "");
    TimePMString = LocaleStr(locale, LOCALE_S2359, "");
}

// ---- formatting ------------------------------------------------------------

namespace {
void AppendNum(std::string& out, int64_t v, int width)
{
    std::string digits = std::to_string(v);
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
    out += digits;
}

// Whether f holds the lower-case marker at i, in any case.
bool MarkerAt(const std::string& f, size_t i, const char* marker)
{
    for (size_t k = 0; marker[k]; ++k)
        if (i + k >= f.size() || LowerAscii(f[i + k]) != marker[k]) return false;
    return true;
}

// Walks a format string, calling lit(text, quoted) for literal text (quoted
// for text in quotes, which is never a separator) and tok(letter, field) for
// each field with its own characters; letters are passed in lower case, the
// two AM/PM markers as 'a'.
template <class Lit, class Tok>
void WalkFormat(const std::string& f, Lit lit, Tok tok)
{
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        const char lc = LowerAscii(c);
        if (c == '\'' || c == '"') {
            const size_t end = f.find(c, i + 1);
            const size_t stop = end == std::string::npos ? f.size() : end;
            lit(f.substr(i + 1, stop - i - 1), true);
            i = stop;
        } else if (IsLead(c) && i + 1 < f.size()) {
            lit(f.substr(i, 2), false);
            ++i;
        } else if (lc == 'a' && (MarkerAt(f, i, "am/pm") || MarkerAt(f, i, "ampm"))) {
            const size_t len = f[i + 2] == '/' ? 5 : 4;
            tok('a', f.substr(i, len));
            i += len - 1;
        } else if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 'n' || lc == 's') {
            size_t run = 1;
            while (i + run < f.size() && LowerAscii(f[i + run]) == lc) ++run;
            tok(lc, f.substr(i, run));
            i += run - 1;
        } else {
            lit(std::string(1, c), false);
        }
    }
}

bool HasAmPm(const std::string& f)
{
    bool found = false;
    WalkFormat(
        f, [](const std::string&, bool) {}, [&](char letter, const std::string&) { found = found || letter == 'a'; });
    return found;
}
}  // namespace

std::string FormatDateTime(const std::string& Format, TDateTime dt)
{
    const TSplit s = Split(dt);
    int64_t year;
    unsigned month, day;
    DateOfDay(s.days, year, month, day);
    const int hour = s.ms / 3600000, minute = s.ms / 60000 % 60, second = s.ms / 1000 % 60;
    const bool twelve = HasAmPm(Format);

    std::string out;
    bool afterHour = false;  // "m" right after an hour field is the minute
    WalkFormat(
        Format,
        [&](const std::string& text, bool quoted) {
            if (!quoted && text == "/")
                out += DateSeparator;
            else if (!quoted && text == ":")
                out += TimeSeparator;
            else
                out += text;
        },
        [&](char letter, const std::string& field) {
            const size_t run = field.size();
            const int width = run >= 2 ? 2 : 1;
            switch (letter) {
            case 'y':
                if (run <= 2)
                    AppendNum(out, year % 100, 2);
                else
                    AppendNum(out, year, 4);
                break;
            case 'm':
                AppendNum(out, afterHour ? minute : static_cast<int64_t>(month), width);
                break;
            case 'd': AppendNum(out, day, width); break;
            case 'h': AppendNum(out, twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour, width); break;
            case 'n': AppendNum(out, minute, width); break;
            case 's': AppendNum(out, second, width); break;
            case 'a':
                if (run == 5)  // "am/pm": its own letters, as the format writes them
                    out += hour < 12 ? field.substr(0, 2) : field.substr(3, 2);
                else
                    out += hour < 12 ? (TimeAMString.empty() ? "AM" : TimeAMString)
                                     : (TimePMString.empty() ? "PM" : TimePMString);
                break;
            }
            afterHour = letter == 'h';
        });
    return out;
}

std::string DateToStr(TDateTime dt) { return FormatDateTime(ShortDateFormat, dt); }

std::string TimeToStr(TDateTime dt) { return FormatDateTime(LongTimeFormat, dt); }

std::string DateTimeToStr(TDateTime dt)
{
    // This is the text the settings files hold, and their reader takes only
    // the years 1..9999: a value beyond them is written as the last moment
    // they hold, 9999/12/31 23:59:59, and one before them as the first,
    // 0001/01/01 0:00:00. So a save never writes a text that the next load
    // refuses and silently replaces by its default.
    const TSplit s = Split(dt);
    if (s.days > kLastDay)
        dt = Compose(kLastDay, static_cast<int32_t>(kMSecsPerDay - 1000));
    else if (s.days < kFirstDay)
        dt = Compose(kFirstDay, 0);
    std::string out = DateToStr(dt);
    if (Split(dt).ms != 0) out += ' ' + TimeToStr(dt);
    return out;
}

// ---- parsing ---------------------------------------------------------------
//
// The reader accepts what the writer produces for any of the formats above,
// and is lenient where the formats leave room: one or two digits for any
// field but the year, blanks around separators, a separator after the day,
// seconds and the AM/PM designator optional, the designator before or after
// the time. The order of
// year, month and day is that of ShortDateFormat; a year of one or two digits
// falls into the hundred years around the current one.

namespace {
class TScanner {
public:
    explicit TScanner(const std::string& s) : FS(s) {}

    void SkipBlanks()
    {
        while (FPos < FS.size() && (FS[FPos] == ' ' || FS[FPos] == '\t')) ++FPos;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return FPos == FS.size();
    }
    bool Char(char c)
    {
        SkipBlanks();
        if (FPos < FS.size() && FS[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }
    // Up to six digits (more cannot be a field of a valid date or time).
    bool Number(int& value, int& digits)
    {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (FPos < FS.size() && FS[FPos] >= '0' && FS[FPos] <= '9') {
            if (++digits > 6) return false;
            value = value * 10 + (FS[FPos++] - '0');
        }
        return digits > 0;
    }
    // 0 none, 1 AM, 2 PM.
    int AmPm()
    {
        SkipBlanks();
        const std::string* markers[] = {&TimeAMString, &TimePMString};
        static const std::string am = "AM", pm = "PM";
        const std::string* plain[] = {&am, &pm};
        for (int k = 0; k < 2; ++k)
            for (const std::string* m : {markers[k], plain[k]})
                if (Matches(*m)) {
                    FPos += m->size();
                    return k + 1;
                }
        return 0;
    }
    size_t FPos = 0;

private:
    bool Matches(const std::string& m) const
    {
        if (m.empty() || FPos + m.size() > FS.size()) return false;
        return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, FS.data() + FPos, static_cast<int>(m.size()),
                              m.data(), static_cast<int>(m.size())) == CSTR_EQUAL;
    }
    const std::string& FS;
};

int CurrentYear()
{
    SYSTEMTIME st;
    SysDateGetLocalTime(&st);
    return st.wYear;
}

bool ScanDate(TScanner& sc, int64_t& days)
{
    // The field order is the order in which y, m and d first appear.
    char order[3];
    int found = 0;
    WalkFormat(ShortDateFormat, [](const std::string&, bool) {},
               [&](char letter, const std::string&) {
                   if ((letter == 'y' || letter == 'm' || letter == 'd') && found < 3 &&
                       std::string(order, order + found).find(letter) == std::string::npos)
                       order[found++] = letter;
               });
    if (found < 3) {
        order[0] = 'y';
        order[1] = 'm';
        order[2] = 'd';
    }
    int value[3], digits[3];
    for (int k = 0; k < 3; ++k) {
        if (k > 0 && !sc.Char(DateSeparator)) return false;
        if (!sc.Number(value[k], digits[k])) return false;
    }
    // Some locales end the date with the separator too ("2024. 3. 5.").
    sc.Char(DateSeparator);
    int y = 0, m = 0, d = 0, yDigits = 0;
    for (int k = 0; k < 3; ++k) {
        if (order[k] == 'y') {
            y = value[k];
            yDigits = digits[k];
        } else if (order[k] == 'm') {
            m = value[k];
        } else {
            d = value[k];
        }
    }
    if (yDigits <= 2) {
        const int first = CurrentYear() - 50;
        y += first - first % 100;
        if (y < first) y += 100;
    }
    if (y > 9999 || m > 12 || d > 31) return false;
    TDateTime date;
    if (!TryEncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d), date))
        return false;
    days = static_cast<int64_t>(date);
    return true;
}

bool ScanTime(TScanner& sc, int32_t& ms)
{
    int marker = sc.AmPm();
    int h, m, s = 0, digits;
    if (!sc.Number(h, digits) || !sc.Char(TimeSeparator) || !sc.Number(m, digits)) return false;
    if (sc.Char(TimeSeparator) && !sc.Number(s, digits)) return false;
    if (marker == 0) marker = sc.AmPm();
    if (marker != 0) {
        if (h < 1 || h > 12) return false;
        h = h % 12 + (marker == 2 ? 12 : 0);
    }
    if (h > 23 || m > 59 || s > 59) return false;
    ms = ((h * 60 + m) * 60 + s) * 1000;
    return true;
}
}  // namespace

bool TryStrToDate(const std::string& s, TDateTime& result)
{
    TScanner sc(s);
    int64_t days;
    if (!ScanDate(sc, days) || !sc.AtEnd()) return false;
    result = Compose(days, 0);
    return true;
}

bool TryStrToTime(const std::string& s, TDateTime& result)
{
    TScanner sc(s);
    int32_t ms;
    if (!ScanTime(sc, ms) || !sc.AtEnd()) return false;
    result = Compose(0, ms);
    return true;
}

bool TryStrToDateTime(const std::string& s, TDateTime& result)
{
    TScanner sc(s);
    int64_t days = 0;
    int32_t ms = 0;
    if (ScanDate(sc, days)) {
        if (!sc.AtEnd() && (!ScanTime(sc, ms) || !sc.AtEnd())) return false;
    } else {
        // A time alone is a time on day 0.
        sc.FPos = 0;
        days = 0;
        if (!ScanTime(sc, ms) || !sc.AtEnd()) return false;
    }
    result = Compose(days, ms);
    return true;
}

TDateTime StrToDate(const std::string& s)
{
    TDateTime r;
    if (!TryStrToDate(s, r)) throw EConvertError(Format("'%s' は正しい日付ではありません", s.c_str()));
    return r;
}

TDateTime StrToTime(const std::string& s)
{
    TDateTime r;
    if (!TryStrToTime(s, r)) throw EConvertError(Format("'%s' は正しい時刻ではありません", s.c_str()));
    return r;
}

TDateTime StrToDateTime(const std::string& s)
{
    TDateTime r;
    if (!TryStrToDateTime(s, r)) throw EConvertError(Format("'%s' は正しい日付と時刻ではありません", s.c_str()));
    return r;
}
