// Hostile settings files through the real loading, resume and saving code of
// both programs. Every file: nothing throws, every value read is the one the
// file's text encodes or the key's default, one key poll and one tick act on
// what was read as the window's rules say, and saving what the window then
// holds (with some values put in on the save side, as a user's changes
// would) and loading it again gives the same values.
//
// What the system's profile functions make of a line (blanks and quotes
// around a value, duplicates, letter case, odd bytes) is theirs: the test asks
// them for each key's raw text. What that text means is the encodings' part,
// and that is modelled here on its own, not by calling the code under test:
//   integer: optional leading blanks, an optional sign, then decimal digits
//            within 32 bits, or "$"/"0x" and hexadecimal digits forming a
//            32-bit pattern that a minus sign negates; else the default;
//   boolean: that integer with default 1 or 0; anything but 0 is true;
//   string:  the text itself;
//   date-time: year/month/day (3 or 4 year digits), optionally a blank and
//            hour:minute:second, every field in range, gives that moment;
//            any other text that the platform's parser may take (two-digit
//            years, no seconds, a time alone, AM/PM) may give a moment or the
//            default; everything else gives the default. Written, a value
//            keeps its whole seconds; one beyond the years 1..9999 is
//            written as the nearest moment within them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Application.h"
#include "IniFiles.h"
#include "Kelmou.h"
#include "SndBox.h"
#include "SysDate.h"
#include "TestFakes.h"
#include "TestUtil.h"
#include "Zanquetu1.h"

namespace {

constexpr unsigned kDefaultSeed = 20261215;

// ---- the model of the encodings ---------------------------------------------------

std::optional<int32_t> ModelInt(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == s.size()) return std::nullopt;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        v = v * base + d;
        if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    if (base == 16) {
        const uint32_t bits = neg ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        return static_cast<int32_t>(bits);
    }
    const int64_t signedV = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    if (signedV < INT32_MIN || signedV > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(signedV);
}

int32_t ExpectInt(const std::string& raw, int32_t def) { return ModelInt(raw).value_or(def); }
// The window system keeps a window's place within 16 bits: a position read
// beyond that stands at the nearest end, and that is what the window holds
// and saves.
bool PosMatches(int got, const std::string& raw)
{
    const int v = ExpectInt(raw, 20);
    return got == v || got == std::clamp(v, -32768, 32767);
}
bool ExpectBool(const std::string& raw, bool def) { return ExpectInt(raw, def ? 1 : 0) != 0; }

// Days from 1899-12-30 to a proleptic Gregorian date.
int64_t CivilDays(int64_t y, int64_t m, int64_t d)
{
    // Counted from 0001-01-01 by whole years, then months.
    auto leap = [](int64_t yy) { return (yy % 4 == 0 && yy % 100 != 0) || yy % 400 == 0; };
    const int64_t yb = y - 1;
    int64_t days = yb * 365 + yb / 4 - yb / 100 + yb / 400;
    static const int cum[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    days += cum[m - 1] + (m > 2 && leap(y) ? 1 : 0) + (d - 1);
    return days - 693593;  // 1899-12-30 is day 693593 from 0001-01-01
}

bool ValidDate(int64_t y, int64_t m, int64_t d)
{
    static const int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= len[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A date-time as milliseconds on one straight line, and back: before
// 1899-12-30 the value is negative while its fraction still counts forward.
int64_t LineMs(double v)
{
    const double day = std::trunc(v);
    const int64_t frac = std::llround(std::fabs(v - day) * 86400000.0);
    return static_cast<int64_t>(day) * 86400000 + frac;
}
double FromLineMs(int64_t ms)
{
    int64_t day = ms / 86400000, frac = ms % 86400000;
    if (frac < 0) frac += 86400000, --day;
    return day >= 0 ? day + frac / 86400000.0 : day - frac / 86400000.0;
}
// The value that the text written for v reads back as: its day and the
// whole seconds of its time; beyond the years 1..9999 the nearest moment
// within them; between -1 and 0, whose day the text cannot tell from day 0,
// its magnitude.
constexpr double kLastMoment = 2958465.0 + 86399.0 / 86400.0, kFirstMoment = -693593.0;
double WrittenAs(double v)
{
    if (!std::isfinite(v)) return 0;
    if (v >= 2958467.0) return kLastMoment;
    if (v <= -693595.0) return kFirstMoment;
    const int64_t ms = std::llround(v * 86400000.0);
    const int64_t day = ms / 86400000, sec = (ms < 0 ? -ms : ms) % 86400000 / 1000;
    if (day > 2958465) return kLastMoment;
    if (day < -693593) return kFirstMoment;
    return day >= 0 ? day + sec / 86400.0 : day - sec / 86400.0;
}
bool Beyond(double v) { return v >= 2958466.0 || v <= -693594.0; }

struct DateExpect {
    enum Kind { Exact, Default, Either } kind;
    double value = 0;
};

// Reads "a/b/c[ h:m:s]" strictly; digits counts the digits of each field.
DateExpect ModelDateTime(const std::string& s)
{
    size_t i = 0;
    auto number = [&](int64_t& v, int& digits) {
        v = 0;
        digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 10) v = v * 10 + (s[i++] - '0'), ++digits;
        return digits > 0;
    };
    auto ch = [&](char c) { return i < s.size() && s[i] == c ? (++i, true) : false; };
    int64_t y, mo, d, h = 0, mi = 0, se = 0;
    int dy, dm, dd, dh, dn, ds;
    bool strict = number(y, dy) && ch('/') && number(mo, dm) && ch('/') && number(d, dd) && dy >= 3 && dy <= 4 &&
                  dm <= 2 && dd <= 2;
    bool withTime = false;
    if (strict && i < s.size()) {
        withTime = true;
        strict = ch(' ') && number(h, dh) && ch(':') && number(mi, dn) && ch(':') && number(se, ds) && dh <= 2 &&
                 dn == 2 && ds == 2 && i == s.size();
    }
    if (strict) {
        if (!ValidDate(y, mo, d) || h > 23 || mi > 59 || se > 59) return {DateExpect::Default};
        const int64_t days = CivilDays(y, mo, d);
        const double t = withTime ? ((h * 60 + mi) * 60 + se) / 86400.0 : 0.0;
        return {DateExpect::Exact, days >= 0 ? days + t : days - t};
    }
    // Only digits, separators, blanks and AM/PM letters: the parser may know
    // a form the write never makes.
    bool hasDigit = false;
    for (unsigned char c : s) {
        if (c >= '0' && c <= '9') {
            hasDigit = true;
            continue;
        }
        if (c == '/' || c == ':' || c == ' ' || c == '\t' || c == '.' || c == 'A' || c == 'P' || c == 'M' || c == 'a' ||
            c == 'p' || c == 'm' || c >= 0x80)
            continue;
        return {DateExpect::Default};
    }
    return {hasDigit ? DateExpect::Either : DateExpect::Default};
}

// ---- the generator -------------------------------------------------------------------

struct Gen {
    std::mt19937 rng;
    explicit Gen(unsigned seed) : rng(seed) {}
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool Chance(int percent) { return Int(0, 99) < percent; }
    template <class T, size_t N> const T& Pick(const T (&a)[N]) { return a[Int(0, static_cast<int>(N) - 1)]; }

    std::string Number()
    {
        static const char* const edge[] = {"0",           "-0",          "+7",         "2147483647",  "-2147483648",
                                           "2147483648",  "-2147483649", "4294967295", "4294967296",  "99999999999",
                                           "18446744073709551616",       "00000000000000000042",      "1e3",
                                           "1.5",         "-",           "+",          " 12",         "12 ",
                                           "3600",        "86399",       "86400",      "-5",          "10",
                                           "11"};
        switch (Int(0, 3)) {
        case 0: return Pick(edge);
        case 1: return std::to_string(Int(-100, 100000));
        case 2: return std::to_string(static_cast<int64_t>(rng()) - (1ll << 31) + Int(-3, 3));
        default: return std::to_string(static_cast<int64_t>(rng()) * static_cast<int64_t>(rng()));
        }
    }
    std::string Hex()
    {
        static const char* const edge[] = {"$1E",       "0x1E",      "0X1e",       "$FFFFFFFF", "0xFFFFFFFF",
                                           "$80000000", "-$10",      "-0x80000000", "0x",       "$",
                                           "0x100000000", "$123456789", "0xG1",     "$-5",      "+$7fffffff",
                                           "0x00000000000000000001"};
        if (Chance(50)) return Pick(edge);
        char b[32];
        std::snprintf(b, sizeof b, "%s%s%X", Chance(20) ? "-" : "", Chance(50) ? "$" : "0x", static_cast<unsigned>(rng()));
        return b;
    }
    std::string Date()
    {
        static const char* const edge[] = {"2026/13/40 99:99:99", "2026/2/29 10:00:00", "2024/2/29 23:59:59",
                                           "2026/12/15",          "9999/12/31 23:59:59", "10000/1/1 0:00:00",
                                           "0/0/0",               "0001/1/1 0:00:00",    "1899/12/29 6:00:00",
                                           "1899/12/30",          "26/1/2 3:04:05",      "2026/1/2 3:04",
                                           "12:30:00",            "2026/1/2 24:00:00",   "2026/1/2 23:60:00",
                                           "2026/01/02 03:04:05", "2026-01-02 03:04:05", "2026/1/2 午後 3:04:05",
                                           "2026/1/2  3:04:05",   "2026/1/2 3:04:05 PM", "1900/2/29 1:00:00"};
        if (Chance(40)) return Pick(edge);
        char b[48];
        std::snprintf(b, sizeof b, "%d/%d/%d %d:%02d:%02d", Int(1, 9999), Int(1, 12), Int(1, 28), Int(0, 23),
                      Int(0, 59), Int(0, 59));
        return b;
    }
    std::string Text()
    {
        static const char* const edge[] = {"abc", "true", "yes", "C:\\Windows\\Media\\chimes.wav", "\"quoted\"",
                                           "'single'", "  padded  ", "=", "[Form]", ";comment", "音声.wav",
                                           "\x83\x5C\x83\x74\x83\x67.wav"};
        if (Chance(60)) return Pick(edge);
        std::string s;
        const int n = Int(1, 40);
        for (int i = 0; i < n; ++i) s += static_cast<char>(Int(0x20, 0x7E));
        return s;
    }
    std::string Long()
    {
        static const char alphabet[] = "0123456789abcdefABCDEF$x-";
        std::string s(Chance(50) ? 65536 : Int(2000, 2100), ' ');
        const bool digits = Chance(50);
        for (char& c : s) c = digits ? static_cast<char>('0' + Int(0, 9)) : alphabet[Int(0, sizeof alphabet - 2)];
        return s;
    }
    // Control bytes and a Shift-JIS lead byte, where text has no business.
    std::string Spoil(std::string s)
    {
        const int n = Int(1, 3);
        for (int i = 0; i < n; ++i) {
            const char c = static_cast<char>(Int(0, 0x1F));
            s.insert(s.begin() + Int(0, static_cast<int>(s.size())), c);
        }
        return s;
    }
    std::string Value(char type)
    {
        // Mostly values of the key's own kind, often of another.
        int kind = Int(0, 9);
        if (kind < 4) kind = type == 'i' || type == 'b' ? Int(0, 1) : type == 'd' ? 2 : 3;
        std::string v;
        switch (kind % 8) {
        case 0: v = Number(); break;
        case 1: v = Hex(); break;
        case 2: v = Date(); break;
        case 3: v = Text(); break;
        case 4: v = ""; break;
        case 5: v = Text(); break;
        case 6: v = Spoil(Chance(50) ? Number() : Date()); break;
        default: v = Number() + static_cast<char>(Int(0, 1) ? 0x81 : 0xE0); break;  // lead byte at the end
        }
        if (Chance(10)) v += static_cast<char>(PickInt({0x81, 0x9F, 0xE0, 0xFC}));
        return v;
    }
    int PickInt(std::initializer_list<int> l) { return *(l.begin() + Int(0, static_cast<int>(l.size()) - 1)); }

    // Texts a window may hold when it saves (a file chosen in the dialog):
    // those the system's reader would trim or unquote must come back whole.
    std::string SaveText()
    {
        static const char* const edge[] = {"chime.wav ", " chime.wav", "  both  ", "\"quoted\"", "'single'",
                                           "\"", "'", "\"\"", "''", "\"half", "half'", "'mixed\"",
                                           "tab\t", "\tlead", " ", "\"a\" b \"c\"", "a=b", ";x", "[Form]",
                                           "音声 ", "\x83\x5C ", "\" spaced \""};
        if (Chance(50)) return Pick(edge);
        static const char* const ends[] = {"", "", " ", "  ", "\"", "'", "\t"};
        std::string s = Pick(ends);
        const int n = Int(0, 30);
        for (int i = 0; i < n; ++i) s += static_cast<char>(Int(0x20, 0x7E));
        const std::string end = Chance(50) ? s.substr(0, std::min<size_t>(s.size(), 1)) : std::string(Pick(ends));
        return s + end;
    }
    int32_t AnyInt() { return static_cast<int32_t>(rng()); }
    // How long the program was closed, in milliseconds: within a day, within
    // a month, over years, or a clock set back by up to two years.
    int64_t GapMs()
    {
        switch (Int(0, 3)) {
        case 0: return Int(0, 86399) * 1000LL + Int(0, 999);
        case 1: return Int(0, 31 * 86400) * 1000LL + Int(0, 999);
        case 2: return Int(0, 12 * 366 * 86400) * 1000LL + Int(0, 999);
        default: return -(Int(0, 2 * 366 * 86400) * 1000LL + Int(0, 999));
        }
    }
    // A date-time a window may hold: a run time of seconds or days, a moment
    // of any year, or one beyond the years a text can hold.
    double DateValue()
    {
        switch (Int(0, 5)) {
        case 0: return Int(0, 86399) / 86400.0 + Int(0, 999) / 86400000.0;
        case 1: return -Int(0, 86399) / 86400.0;
        case 2: return Int(-693593, 2958465) + Int(0, 86399) / 86400.0;
        case 3: return Int(0, 1) ? Int(2958466, 99999999) + 0.5 : -Int(693594, 99999999) - 0.5;
        case 4: {
            static const double edge[] = {kLastMoment, kFirstMoment, 2958465.99999, 2958466.0, -693593.99999,
                                          -693594.0, 1e300, -1e300, -0.5, -1.0, 0.0};
            return Pick(edge);
        }
        default: return (Int(0, 1) ? 1 : -1) * (Int(0, 9999) + Int(0, 86399) / 86400.0);
        }
    }
};

struct Key {
    std::string name;
    char type;  // i integer, b boolean, s string, d date-time
};

std::vector<Key> KelmoKeys()
{
    std::vector<Key> k{{"Top", 'i'}, {"Left", 'i'}, {"TimerNum", 'i'}, {"jyo_0", 'b'}, {"StopDTime", 'd'}};
    const char* ints[] = {"myTime", "tmpTime", "mySC", "mySCS", "mySAC"};
    for (int t = 1; t <= 7; ++t) {
        for (const char* stem : ints) k.push_back({Format("%s%02d", stem, t), 'i'});
        k.push_back({Format("doDef%02d", t), 'b'});
        k.push_back({Format("myWav%02d", t), 's'});
    }
    return k;
}

const std::vector<Key>& ZanquetKeys()
{
    static const std::vector<Key> k{{"Top", 'i'},    {"Left", 'i'},        {"mySC01", 'i'},  {"Isrun", 'b'},
                                    {"Ispose", 'b'}, {"StartTime01", 'd'}, {"MyTime01", 'd'}};
    return k;
}

std::string RandomCase(Gen& g, const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (g.Chance(30)) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : (c >= 'A' && c <= 'Z' ? c + 32 : c));
    return out;
}

// One settings file of both programs' keys, unknown keys and stray lines.
std::string MakeFile(Gen& g, const std::vector<Key>& keys)
{
    std::vector<std::string> lines;
    for (const Key& k : keys) {
        if (g.Chance(15)) continue;  // missing
        const int copies = g.Chance(5) ? 2 : 1;  // duplicates
        for (int c = 0; c < copies; ++c)
            lines.push_back((g.Chance(10) ? RandomCase(g, k.name) : k.name) + (g.Chance(10) ? " = " : "=") +
                            g.Value(k.type));
    }
    // Now and then one value is 2 KB to 64 KB long: every read and write of
    // such a file goes through all of it, so they stay few.
    if (g.Chance(3) && !lines.empty()) {
        std::string& l = lines[g.Int(0, static_cast<int>(lines.size()) - 1)];
        l = l.substr(0, l.find('=') + 1) + g.Long();
    }
    const int unknown = g.Int(0, 5);
    for (int i = 0; i < unknown; ++i)
        lines.push_back(g.Chance(50) ? Format("myTime%02d=%d", g.Int(8, 99), g.Int(0, 9)) : "Unknown" + g.Text() + "=" + g.Value('s'));
    if (g.Chance(5)) lines.push_back(g.Spoil("stray line"));
    std::shuffle(lines.begin(), lines.end(), g.rng);
    std::string head;
    switch (g.Int(0, 19)) {
    case 0: head = ""; break;                       // no section at all
    case 1: head = "[Other]\r\n"; break;            // not ours
    case 2: head = "[form]\r\n"; break;             // ours, in another case
    case 3: head = "[Other]\r\nTop=1\r\n[Form]\r\n"; break;
    default: head = "[Form]\r\n"; break;
    }
    std::string body = head;
    for (const std::string& l : lines) body += l + (g.Chance(90) ? "\r\n" : "\n");
    if (g.Chance(5)) body += "[Form]\r\nTop=777\r\n";  // the section twice
    return body;
}

std::string Raw(const std::string& path, const std::string& key)
{
    std::vector<char> buf(2048);
    const DWORD n = GetPrivateProfileStringA("Form", key.c_str(), "", buf.data(), 2048, path.c_str());
    return std::string(buf.data(), n);
}

// Files per program. Every file costs some two hundred calls of the system's
// profile functions, each of which opens the file again, so the test command
// runs as many as fit in about a minute; KZ_FUZZ_FILES=10000 runs the long
// series with the same seed.
int Files(int usual)
{
    const char* s = std::getenv("KZ_FUZZ_FILES");
    return s ? std::atoi(s) : usual;
}

unsigned Seed()
{
    const char* s = std::getenv("KZ_FUZZ_SEED");
    return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : kDefaultSeed;
}

// Everything a countdown window keeps from its settings.
struct KelmoState {
    int top, left;
    int32_t myTime[7], tmpTime[7], mySC[7], mySCS[7], mySAC[7];
    bool jyo_0, doDef[7], running[7];
    std::string myWav[7];
    static KelmoState Of(TCountdownForm* w)
    {
        KelmoState s{};
        s.top = w->GetTop();
        s.left = w->GetLeft();
        s.jyo_0 = w->jyo_0;
        for (int i = 0; i < 7; ++i) {
            s.myTime[i] = w->myTime[i];
            s.tmpTime[i] = w->tmpTime[i];
            s.mySC[i] = w->mySC[i];
            s.mySCS[i] = w->mySCS[i];
            s.mySAC[i] = w->mySAC[i];
            s.doDef[i] = w->doDef[i];
            s.running[i] = w->FRunning[i];
            s.myWav[i] = w->myWav[i];
        }
        return s;
    }
};

void ExpectSame(const KelmoState& a, const KelmoState& b, int file)
{
    EXPECT_EQ(a.top, b.top) << "file " << file;
    EXPECT_EQ(a.left, b.left) << "file " << file;
    EXPECT_EQ(a.jyo_0, b.jyo_0) << "file " << file;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(a.myTime[i], b.myTime[i]) << "file " << file << " timer " << i + 1;
        EXPECT_EQ(a.tmpTime[i], b.tmpTime[i]) << "file " << file << " timer " << i + 1;
        EXPECT_EQ(a.mySC[i], b.mySC[i]) << "file " << file << " timer " << i + 1;
        EXPECT_EQ(a.mySCS[i], b.mySCS[i]) << "file " << file << " timer " << i + 1;
        EXPECT_EQ(a.mySAC[i], b.mySAC[i]) << "file " << file << " timer " << i + 1;
        EXPECT_EQ(a.doDef[i], b.doDef[i]) << "file " << file << " timer " << i + 1;
        EXPECT_EQ(Hex(a.myWav[i]), Hex(b.myWav[i])) << "file " << file << " timer " << i + 1;
    }
}

class SettingsFuzz : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::printf("[ FUZZ     ] seed %u (set KZ_FUZZ_SEED to repeat another)\n", Seed());
        std::fflush(stdout);
    }
    std::string Dir() { return ScratchDir("settings-fuzz"); }
};

void CheckDate(const std::string& raw, double got, double def, double defLo, double defHi, int file, const char* key)
{
    const DateExpect e = ModelDateTime(raw);
    const bool isDefault = def < 0 ? (got >= defLo && got <= defHi) : got == def;
    if (e.kind == DateExpect::Exact)
        EXPECT_NEAR(got, e.value, 1e-9) << "file " << file << " " << key << "='" << raw << "'";
    else if (e.kind == DateExpect::Default)
        EXPECT_TRUE(isDefault) << "file " << file << " " << key << "='" << raw << "' gave " << got;
    else
        EXPECT_TRUE(isDefault || (std::isfinite(got) && got > -693594 && got < 2958466))
            << "file " << file << " " << key << "='" << raw << "' gave " << got;
}

// One shortcut poll with Ctrl or Alt and a digit held, then one tick of every
// running timer, against the rules of the countdown window: a timer acts on
// its own key and modifier as read, whatever their range.
void PollAndTick(Gen& g, TCountdownForm* w, int file)
{
    struct Timer {
        bool running;
        int32_t tmp;
        std::string caption;
    } want[7];
    auto idle = [&](int i) { return w->jyo_0 ? std::string("0") : std::to_string(w->myTime[i]); };
    const bool alt = g.Chance(50);
    const int digit = g.Int(0, 9);
    ResetFakeKeys();
    gKeysHeld[alt ? VK_MENU : VK_CONTROL] = FakeKeyDown;
    gKeysHeld['0' + digit] = FakeKeyDown;
    for (int i = 0; i < 7; ++i) {
        Timer& t = want[i];
        t = {w->FRunning[i], w->tmpTime[i], w->Lb[i]->GetCaption()};
        if ((w->mySAC[i] != 0) != alt || w->mySC[i] != digit) continue;
        if (!t.running || w->mySCS[i] > 1 || w->mySCS[i] < 0)
            t = {true, w->myTime[i], std::to_string(w->myTime[i])};
        else if (w->mySCS[i] == 1)
            t = {false, 0, idle(i)};
    }
    w->HookTimerTimer(w->HookTimer);
    ResetFakeKeys();
    gSndCalls.clear();
    size_t alarmFiles = 0;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(w->FRunning[i], want[i].running) << "file " << file << " poll, timer " << i + 1;
        EXPECT_EQ(w->tmpTime[i], want[i].tmp) << "file " << file << " poll, timer " << i + 1;
        EXPECT_EQ(Hex(w->Lb[i]->GetCaption()), Hex(want[i].caption)) << "file " << file << " poll, timer " << i + 1;
        if (!want[i].running) continue;
        const int64_t left = int64_t(want[i].tmp) - 1;
        if (left > 0) {
            want[i] = {true, static_cast<int32_t>(left), std::to_string(left)};
        } else {
            want[i] = {false, 0, idle(i)};
            if (!w->doDef[i]) ++alarmFiles;
        }
        w->TimerTick(i + 1);
        EXPECT_EQ(w->FRunning[i], want[i].running) << "file " << file << " tick, timer " << i + 1;
        EXPECT_EQ(w->tmpTime[i], want[i].tmp) << "file " << file << " tick, timer " << i + 1;
        EXPECT_EQ(w->ThreadTimer[i]->GetEnabled(), want[i].running) << "file " << file << " tick, timer " << i + 1;
        EXPECT_EQ(Hex(w->Lb[i]->GetCaption()), Hex(want[i].caption)) << "file " << file << " tick, timer " << i + 1;
    }
    EXPECT_EQ(gSndCalls.size(), alarmFiles) << "file " << file;
}

TEST_F(SettingsFuzz, KelmoLoadResumeSaveLoad)
{
    Gen g(Seed());
    const std::vector<Key> kelmo = KelmoKeys();
    std::vector<Key> all = kelmo;
    for (const Key& k : ZanquetKeys())
        if (k.name == "Isrun" || k.name == "Ispose" || k.name == "StartTime01" || k.name == "MyTime01") all.push_back(k);
    ControlsGetAsyncKeyState = &FakeKeyState;
    SndBoxPlaySound = &FakeBoxPlay;
    KelmoSndPlaySound = &FakeSndPlay;
    std::unique_ptr<TForm7> w(new TForm7(nullptr));
    w->AfterConstruction();
    const std::string dir = Dir();
    const int32_t defTime[7] = {7200, 300, 60, 300, 300, 300, 300};
    const int32_t defSC[7] = {5, 6, 7, 1, 2, 3, 4};
    const int kFiles = Files(300);
    int tried = 0, exact = 0, resumed = 0;
    const double t0 = NowMs();
    for (int f = 0; f < kFiles && !HasFailure(); ++f) {
        const std::string path = dir + Format("\\k%05d.ini", f);
        const std::string saved = dir + Format("\\k%05d-saved.ini", f);
        WriteFileBytes(path, MakeFile(g, all));
        try {
            for (int i = 0; i < 7; ++i) {
                w->ThreadTimer[i]->SetEnabled(false);
                w->FRunning[i] = false;
            }
            // The raw texts as the load finds them: the load's own write of
            // "TimerNum" makes the system rewrite the file in its own form.
            std::map<std::string, std::string> rawBefore;
            for (const Key& k : kelmo) rawBefore[k.name] = Raw(path, k.name);
            auto raw = [&](const std::string& k) { return rawBefore.at(k); };
            const double before = Now();
            TDateTime stop;
            {
                TIniFile ini(path);
                stop = w->LoadSettings(ini);
            }
            const double after = Now();
            EXPECT_TRUE(PosMatches(w->GetTop(), raw("Top"))) << "file " << f << " Top " << w->GetTop();
            EXPECT_TRUE(PosMatches(w->GetLeft(), raw("Left"))) << "file " << f << " Left " << w->GetLeft();
            EXPECT_EQ(w->jyo_0, ExpectBool(raw("jyo_0"), false)) << "file " << f;
            for (int k = 1; k <= 7; ++k) {
                const int i = k - 1;
                EXPECT_EQ(w->myTime[i], ExpectInt(raw(Format("myTime%02d", k)), defTime[i])) << "file " << f;
                EXPECT_EQ(w->tmpTime[i], ExpectInt(raw(Format("tmpTime%02d", k)), 0)) << "file " << f;
                EXPECT_EQ(w->mySC[i], ExpectInt(raw(Format("mySC%02d", k)), defSC[i])) << "file " << f;
                EXPECT_EQ(w->mySCS[i], ExpectInt(raw(Format("mySCS%02d", k)), 0)) << "file " << f;
                EXPECT_EQ(w->mySAC[i], ExpectInt(raw(Format("mySAC%02d", k)), 0)) << "file " << f;
                EXPECT_EQ(w->doDef[i], ExpectBool(raw(Format("doDef%02d", k)), true)) << "file " << f;
                EXPECT_EQ(Hex(w->myWav[i]), Hex(raw(Format("myWav%02d", k)))) << "file " << f;
            }
            // Read after that write.
            const std::string stopRaw = Raw(path, "StopDTime");
            CheckDate(stopRaw, stop, -1, before, after, f, "StopDTime");
            if (ModelDateTime(stopRaw).kind == DateExpect::Exact) ++exact;
            EXPECT_EQ(Raw(path, "TimerNum"), "7") << "file " << f;

            // Resume after anything from a clock set back to years closed:
            // all the time that passed counts, none for a clock set back.
            const int64_t stopMs = LineMs(stop);
            const int64_t nowMs = std::clamp(stopMs + g.GapMs(), LineMs(kFirstMoment), LineMs(kLastMoment));
            const int64_t elapsed = nowMs > stopMs ? (nowMs - stopMs) / 1000 : 0;
            int32_t loaded[7];
            for (int i = 0; i < 7; ++i) loaded[i] = w->tmpTime[i];
            w->ResumeTimers(stop, FromLineMs(nowMs));
            for (int i = 0; i < 7; ++i) {
                const int64_t t = loaded[i];
                const bool run = elapsed < t;
                const int64_t left = run ? std::min<int64_t>(t - elapsed + 1, INT32_MAX) : 0;
                EXPECT_EQ(w->FRunning[i], run) << "file " << f << " timer " << i + 1;
                EXPECT_EQ(w->tmpTime[i], left) << "file " << f << " timer " << i + 1 << " loaded " << t;
                EXPECT_EQ(w->ThreadTimer[i]->GetEnabled(), run) << "file " << f;
                if (run) {
                    ++resumed;
                    EXPECT_EQ(w->Lb[i]->GetCaption(), std::to_string(left)) << "file " << f;
                }
            }

            PollAndTick(g, w.get(), f);

            // Some values as the user may have changed them, then what the
            // window holds survives a save and a load.
            for (int i = 0; i < 7; ++i) {
                if (g.Chance(40)) w->myWav[i] = g.SaveText();
                if (g.Chance(10)) w->myTime[i] = g.AnyInt();
                if (g.Chance(10)) w->mySC[i] = g.AnyInt();
            }
            const KelmoState state = KelmoState::Of(w.get());
            {
                TIniFile ini(saved);
                w->SaveSettings(ini, w->GetLeft());
            }
            {
                TIniFile ini(saved);
                w->LoadSettings(ini);
            }
            ExpectSame(state, KelmoState::Of(w.get()), f);
        } catch (...) {
            ADD_FAILURE() << "file " << f << ": an exception left the settings code: " << ExceptionMessage(std::current_exception());
        }
        DeleteFileA(path.c_str());
        DeleteFileA(saved.c_str());
        ++tried;
    }
    std::printf("[ FUZZ     ] Kelmo: %d files tried in %.1f s, %d with a readable StopDTime, %d timers resumed\n",
                tried, (NowMs() - t0) / 1000.0, exact, resumed);
    EXPECT_EQ(tried, kFiles);
}

// One poll of End and Home, then one tick of the display, against the rules
// of the stopwatch: the mode as read picks what the keys do.
void PollAndTick(Gen& g, TFormT1* w, int file)
{
    const int keys = g.Int(0, 3);  // none, End, Home, both
    const bool end = keys & 1, home = keys & 2;
    bool running = w->FRunning, paused = w->FPaused, ticking = w->ThreadTimer1->GetEnabled(), zero = false;
    if (end) {
        if (!running)
            running = true, paused = false, ticking = true, zero = true;
        else if (!paused)
            paused = true, ticking = false;
        else if (w->FMode == 2)
            running = paused = ticking = false, zero = true;
        else
            paused = false, ticking = true;
    } else if (home && w->FMode == 0) {
        running = paused = ticking = false, zero = true;
    } else if (home && w->FMode == 1) {
        zero = true;
    }
    ResetFakeKeys();
    if (end) gKeysHeld[VK_END] = FakeKeyDown;
    if (home) gKeysHeld[VK_HOME] = FakeKeyDown;
    w->HookTimerTimer(w->HookTimer);
    ResetFakeKeys();
    EXPECT_EQ(w->FRunning, running) << "file " << file << " keys " << keys;
    EXPECT_EQ(w->FPaused, paused) << "file " << file << " keys " << keys;
    EXPECT_EQ(w->ThreadTimer1->GetEnabled(), ticking) << "file " << file << " keys " << keys;
    if (zero) {
        EXPECT_EQ(w->FElapsed, 0) << "file " << file << " keys " << keys;
        EXPECT_EQ(w->Lb01->GetCaption(), "0") << "file " << file << " keys " << keys;
    }
    // The tick counts one second on, and stands still at the display's end.
    const int64_t shown = (int64_t(w->FHour) * 60 + w->FMinute) * 60 + w->FSecond;
    const int64_t next = std::min<int64_t>(shown + 1, 65535LL * 3600 + 3599);
    w->ThreadTimer1Timer(w->ThreadTimer1);
    EXPECT_EQ(w->FHour, next / 3600) << "file " << file << " tick after " << shown << " s";
    EXPECT_EQ(w->FMinute, next / 60 % 60) << "file " << file << " tick after " << shown << " s";
    EXPECT_EQ(w->FSecond, next % 60) << "file " << file << " tick after " << shown << " s";
}

TEST_F(SettingsFuzz, ZanquetCreateSaveLoad)
{
    Gen g(Seed() + 1);
    std::vector<Key> all = ZanquetKeys();
    for (const Key& k : KelmoKeys())
        if (k.name != "Top" && k.name != "Left" && k.name != "mySC01" && g.Chance(20)) all.push_back(k);
    ControlsGetAsyncKeyState = &FakeKeyState;
    std::unique_ptr<TFormT1> w(new TFormT1(nullptr));
    w->AfterConstruction();
    // The window's create event reads the settings file beside the program.
    const std::string path = SettingsPath();
    const std::string dir = Dir();
    const int kFiles = Files(800);
    int tried = 0, folded = 0, beyond = 0;
    const double t0 = NowMs();
    for (int f = 0; f < kFiles && !HasFailure(); ++f) {
        const std::string saved = dir + Format("\\z%05d-saved.ini", f);
        WriteFileBytes(path, MakeFile(g, all));
        try {
            const double before = Now();
            w->FormCreate(w.get());
            const double after = Now();
            auto raw = [&](const char* k) { return Raw(path, k); };
            EXPECT_TRUE(PosMatches(w->GetTop(), raw("Top"))) << "file " << f << " Top " << w->GetTop();
            EXPECT_TRUE(PosMatches(w->GetLeft(), raw("Left"))) << "file " << f << " Left " << w->GetLeft();
            EXPECT_EQ(w->FMode, ExpectInt(raw("mySC01"), 0)) << "file " << f;
            EXPECT_EQ(w->FRunning, ExpectBool(raw("Isrun"), false)) << "file " << f;
            EXPECT_EQ(w->FPaused, ExpectBool(raw("Ispose"), false)) << "file " << f;
            const bool run = w->FRunning && !w->FPaused;
            EXPECT_EQ(w->ThreadTimer1->GetEnabled(), run) << "file " << f;
            if (run) {
                // The resume folds the time since the last start into the run time.
                ++folded;
                TFormT1 probe(nullptr);
                {
                    TIniFile ini(path);
                    probe.LoadSettings(ini);
                }
                CheckDate(raw("StartTime01"), probe.FStartTime, 0, 0, 0, f, "StartTime01");
                CheckDate(raw("MyTime01"), probe.FElapsed, 0, 0, 0, f, "MyTime01");
                EXPECT_GE(w->FStartTime, before) << "file " << f;
                EXPECT_LE(w->FStartTime, after) << "file " << f;
                const double lo = (before - probe.FStartTime) + probe.FElapsed;
                const double hi = (after - probe.FStartTime) + probe.FElapsed;
                EXPECT_TRUE(w->FElapsed >= lo - 1e-9 && w->FElapsed <= hi + 1e-9) << "file " << f;
            } else {
                CheckDate(raw("StartTime01"), w->FStartTime, 0, 0, 0, f, "StartTime01");
                CheckDate(raw("MyTime01"), w->FElapsed, 0, 0, 0, f, "MyTime01");
            }

            PollAndTick(g, w.get(), f);

            // Times and a mode as a run may leave them, then what the window
            // holds survives a save and a load.
            if (g.Chance(50)) w->FStartTime = g.DateValue();
            if (g.Chance(50)) w->FElapsed = g.DateValue();
            if (g.Chance(10)) w->FMode = g.AnyInt();
            const int top = w->GetTop(), left = w->GetLeft(), mode = w->FMode;
            const bool running = w->FRunning, paused = w->FPaused;
            const double start = w->FStartTime, elapsed = w->FElapsed;
            {
                TIniFile ini(saved);
                w->SaveSettings(ini);
            }
            {
                TIniFile ini(saved);
                w->LoadSettings(ini);
            }
            EXPECT_EQ(w->GetTop(), top) << "file " << f;
            EXPECT_EQ(w->GetLeft(), left) << "file " << f;
            EXPECT_EQ(w->FMode, mode) << "file " << f;
            EXPECT_EQ(w->FRunning, running) << "file " << f;
            EXPECT_EQ(w->FPaused, paused) << "file " << f;
            // The text holds whole seconds, within the years 1..9999.
            EXPECT_NEAR(w->FStartTime, WrittenAs(start), 0.5 / 86400) << "file " << f << " start " << start;
            EXPECT_NEAR(w->FElapsed, WrittenAs(elapsed), 0.5 / 86400) << "file " << f << " run time " << elapsed;
            if (Beyond(start) || Beyond(elapsed)) ++beyond;
        } catch (...) {
            ADD_FAILURE() << "file " << f << ": an exception left the settings code: "
                          << ExceptionMessage(std::current_exception());
        }
        DeleteFileA(saved.c_str());
        ++tried;
    }
    w->ThreadTimer1->SetEnabled(false);
    DeleteFileA(path.c_str());
    std::printf("[ FUZZ     ] Zanquet: %d files tried in %.1f s, %d running stopwatches resumed, %d saved with a "
                "time beyond the years a text holds\n",
                tried, (NowMs() - t0) / 1000.0, folded, beyond);
    EXPECT_EQ(tried, kFiles);
}

}  // namespace
