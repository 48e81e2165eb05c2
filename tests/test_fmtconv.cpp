// The conversion functions of the formatted edits, their format settings and
// the choice between Japanese and English messages.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "Fmtedit.h"

using namespace Fmtedit;

namespace {

// Day numbers from the system's own OLE date conversion, which counts days
// from 1899-12-30 like TDateTime (years 100..9999).
double Serial(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    // Zero-initialising leaves the milliseconds at 0, so every expected serial holds whole seconds
    // only, as the tables below assume.
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(hh);
    st.wMinute = static_cast<WORD>(mm);
    st.wSecond = static_cast<WORD>(ss);
    double v = 0;
    // A date the system rejects fails here with the date in the message, and v stays 0, so the row
    // then expects 0 instead of aborting the whole table.
    EXPECT_TRUE(SystemTimeToVariantTime(&st, &v)) << y << "-" << m << "-" << d;
    return v;
}

std::string Ltos(long v, int radix)
{
    // The buffer lives only for this call, so its text is copied into the returned std::string
    // before buf goes out of scope.
    char buf[ltosBufferSize];
    return ltos(v, buf, radix);
}

// Each test starts with '/' and ':' as separators, so the tables below are written in one fixed
// form. TearDown puts back the separators, both formats and the language hook, so no test's
// changes reach the next test.
class FmtConv : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The values are saved before SetUp overwrites the separators, so TearDown restores the
        // values in force before the test and not the fixed ones.
        FDate = DateSeparator;
        FTime = TimeSeparator;
        FShort = ShortDateFormat;
        FLong = LongTimeFormat;
        DateSeparator = '/';
        TimeSeparator = ':';
    }
    void TearDown() override
    {
        DateSeparator = FDate;
        TimeSeparator = FTime;
        ShortDateFormat = FShort;
        LongTimeFormat = FLong;
        // SetUp never saves the hook. Tests that install FakeLangID rely on this line to put the
        // system query back.
        FmtEditGetLangID = &GetUserDefaultLangID;
    }
    char FDate = 0, FTime = 0;  // the separators in force at start-up
    // The formats in force before the test. Tests assign them freely, and TearDown writes them
    // back.
    std::string FShort, FLong;
};

// ---------------------------------------------------------------- stol, ltos

TEST_F(FmtConv, StolReadsTheLeadingNumberAndSaturatesAtTheLimits)
{
    // A negative radix reads a signed number that stops at 2147483647 or -2147483647. A positive
    // radix reads the 32 bits unsigned up to 4294967295, so "-1" in radix 10 gives 4294967295.
    // Radix 0 takes 0x, $ or a leading 0 as the base, so "019" is octal: it reads "01" and stops
    // at the 9, with the value 1 and end offset 2.
    struct Row {
        const char* text;
        int radix;
        uint32_t value;  // the 32 bits of the result
        int end;         // offset of *End in text
    };
    // At the limit the digit that would overflow is not consumed. "2147483648" in radix -10 stops
    // at offset 9 with 2147483647. "-2147483648" stops at offset 10 with -2147483647.
    const Row rows[] = {
        // the behaviours of the edit controls
        {"  -12abc", -10, static_cast<uint32_t>(-12), 5},
        {"0x1F", 0, 31, 4},
        {"$ff", 16, 255, 3},
        {"$ff", 0, 255, 3},
        {"0X1f", 16, 31, 4},
        {"017", 0, 15, 3},
        {"019", 0, 1, 2},
        {"99999999999", -10, 2147483647, 9},
        {"-1", 10, 4294967295u, 2},
        {"\t\n\v\f\r +7", -10, 7, 8},
        {"+", -10, 0, 1},
        {"  x", -10, 0, 2},
        {"", -10, 0, 0},
        {"12\x82\xa0", -10, 12, 2},  // a Shift-JIS character is no digit
        {"0x1F", -10, 0, 1},
        {"0xg", 16, 0, 2},
        {"zz", 36, 1295, 2},
        {"12a", -10, 12, 2},
        // radix 10 at the limits
        {"2147483647", -10, 2147483647, 10},
        {"2147483648", -10, 2147483647, 9},
        {"-2147483647", -10, static_cast<uint32_t>(-2147483647), 11},
        {"-2147483648", -10, static_cast<uint32_t>(-2147483647), 10},
        {"4294967295", 10, 4294967295u, 10},
        {"4294967296", 10, 4294967295u, 9},
        {"42949672950", 10, 4294967295u, 10},
        // radix 2
        {"1111111111111111111111111111111", -2, 2147483647, 31},
        {"10000000000000000000000000000000", -2, 2147483647, 31},
        {"11111111111111111111111111111111", 2, 4294967295u, 32},
        {"100000000000000000000000000000000", 2, 4294967295u, 32},
        {"102", 2, 2, 2},
        // radix 16
        {"7fffffff", -16, 2147483647, 8},
        {"-80000000", -16, static_cast<uint32_t>(-2147483647), 8},
        {"FFFFFFFF", 16, 4294967295u, 8},
        {"100000000", 16, 4294967295u, 8},
        {"1fg", 16, 31, 2},
        // radix 36
        {"zik0zj", -36, 2147483647, 6},
        {"ZIK0ZK", -36, 2147483647, 5},
        {"1z141z3", 36, 4294967295u, 7},
        {"1z141z4", 36, 4294967295u, 6},
        // a radix outside 2..36 reads nothing
        {"-5", 1, 0, 1},
        {"5", 37, 0, 0},
        {"5", -37, 0, 0},
        {"5", INT_MIN, 0, 0},
    };
    for (const Row& r : rows) {
        char* end = nullptr;
        // Comparing only the low 32 bits lets one table cover signed and unsigned readings
        // whatever the width of long.
        long v = stol(r.text, &end, r.radix);
        EXPECT_EQ(static_cast<uint32_t>(v), r.value) << r.text << " radix " << r.radix;
        EXPECT_EQ(end - r.text, r.end) << r.text << " radix " << r.radix;
        // A null end pointer must give the same value, so stol has to work without reporting where
        // it stopped.
        EXPECT_EQ(stol(r.text, nullptr, r.radix), v) << r.text;
    }
}

TEST_F(FmtConv, LtosWritesEveryRadixAndNeverMoreThanItsBuffer)
{
    // A negative radix writes a signed text with '-'. A positive radix writes the 32 bits
    // unsigned, so -1 in radix 16 is "FFFFFFFF". A radix outside 2..36 writes no digits, but for a
    // negative value with radix -1 the sign is still written.
    struct Row {
        long value;
        int radix;
        const char* text;
    };
    const Row rows[] = {
        {-255, -16, "-FF"},
        {-1, 16, "FFFFFFFF"},
        {0, -10, "0"},
        {0, 2, "0"},
        {5, 1, ""},
        {-5, -1, "-"},
        {5, 37, ""},
        {5, INT_MIN, ""},
        {2147483647, -2, "1111111111111111111111111111111"},
        {LONG_MIN, -2, "-10000000000000000000000000000000"},
        {-1, 2, "11111111111111111111111111111111"},
        {2147483647, -10, "2147483647"},
        {LONG_MIN, -10, "-2147483648"},
        {LONG_MIN, 10, "2147483648"},
        {-1, 10, "4294967295"},
        {-1, -10, "-1"},
        {2147483647, -16, "7FFFFFFF"},
        {LONG_MIN, -16, "-80000000"},
        {LONG_MIN, 16, "80000000"},
        {2147483647, -36, "ZIK0ZJ"},
        {LONG_MIN, -36, "-ZIK0ZK"},
        {-1, 36, "1Z141Z3"},
        {35, 36, "Z"},
    };
    for (const Row& r : rows) {
        // The buffer the callers use, fenced by guard bytes that must stay untouched.
        char area[ltosBufferSize + 16];
        // The 0x5A pattern fills 8 bytes before buf and 8 after ltosBufferSize. The longest text
        // here, LONG_MIN in radix -2, is 33 characters plus its terminator, and it must fit
        // between the guards.
        std::memset(area, 0x5A, sizeof area);
        char* buf = area + 8;
        char* got = ltos(r.value, buf, r.radix);
        // ltos returns the buffer it was given, which is what lets Ltos pass its result straight
        // to std::string.
        EXPECT_EQ(got, buf);
        EXPECT_STREQ(buf, r.text) << r.value << " radix " << r.radix;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(area[i], 0x5A);
        for (size_t i = 8 + ltosBufferSize; i < sizeof area; ++i) EXPECT_EQ(area[i], 0x5A);
    }
}

TEST_F(FmtConv, LtosAndStolRoundTripInEachRadix)
{
    // The values cover both 32-bit limits, the radix boundaries 35 and 36, and powers of two that
    // fill exactly the top bits.
    const long values[] = {0,   1,     -1,         2,          -2,         35,         36,       -36,
                           255, -255,  1000000,    -1000000,   2147483646, 2147483647, -2147483647,
                           LONG_MIN, 0x40000000, -0x40000000};
    const int radices[] = {-2, 2, -10, 10, -16, 16, -36, 36};
    for (int radix : radices) {
        for (long v : values) {
            std::string text = Ltos(v, radix);
            char* end = nullptr;
            long back = stol(text.c_str(), &end, radix);
            // In a signed radix LONG_MIN is written as "-2147483648" (or its equivalent), but stol
            // saturates at -2147483647 and stops before the final digit, one character short of
            // the text's end.
            if (radix < 0 && v == LONG_MIN) {
                // A signed text cannot reach -2147483648: it stops at the last digit.
                EXPECT_EQ(back, -2147483647L) << text;
                EXPECT_EQ(end - text.c_str(), static_cast<long>(text.size()) - 1) << text;
            } else {
                // Every other pair must come back unchanged, and the whole text must be consumed.
                EXPECT_EQ(back, v) << text << " radix " << radix;
                EXPECT_EQ(*end, '\0') << text;
            }
        }
    }
}

// ---------------------------------------------------------- days and seconds

TEST_F(FmtConv, DateToDaysTruncatesTowardZeroAndStaysInRange)
{
    // 39785.75 truncates to 39785 and -1.5 truncates to -1 rather than -2. Values beyond int clamp
    // to INT_MAX or INT_MIN, and NaN gives 0.
    EXPECT_EQ(DateToDays(39785.75), 39785);
    EXPECT_EQ(DateToDays(0.999), 0);
    EXPECT_EQ(DateToDays(-1.5), -1);
    EXPECT_EQ(DateToDays(1e300), INT_MAX);
    EXPECT_EQ(DateToDays(-1e300), INT_MIN);
    EXPECT_EQ(DateToDays(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(DaysToDate(39785), 39785.0);
    EXPECT_EQ(DaysToDate(-5), -5.0);
    EXPECT_EQ(DaysToDate(LONG_MIN), static_cast<double>(LONG_MIN));
}

TEST_F(FmtConv, SecsToTimeAndTimeToSecs)
{
    // 86400 seconds and more clamp to 1 - 1/86400000, one millisecond before midnight, so the time
    // never rolls into the next day and TimeToHMS shows 23:59:59. Negative counts are not clamped:
    // -43200 gives -0.5.
    EXPECT_EQ(SecsToTime(86400), 0.999999988425926);
    EXPECT_EQ(SecsToTime(100000), 0.999999988425926);
    EXPECT_EQ(SecsToTime(LONG_MAX), 0.999999988425926);
    EXPECT_EQ(SecsToTime(43200), 0.5);
    EXPECT_EQ(SecsToTime(0), 0.0);
    EXPECT_EQ(SecsToTime(-43200), -0.5);
    EXPECT_EQ(TimeToHMS(SecsToTime(86400)), "23:59:59");

    struct Row {
        double time;
        long secs;
    };
    const Row rows[] = {
        {Serial(1899, 12, 30, 0, 0, 1), 1},
        {SecsToTime(86400), 86399},
        {0.5, 43200},
        {Serial(2008, 12, 3, 10, 20, 30), 37230},  // the date part is ignored
        {1.0 - 1e-10, 0},                          // rounds to the next midnight
        {-1.25, 21600},                            // 1899-12-29 06:00
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, 0},
    };
    // Only the time of day counts. NaN and 1e300 give 0 instead of an error or a wrapped count.
    for (const Row& r : rows) EXPECT_EQ(TimeToSecs(r.time), r.secs) << r.time;

    // Every second of a day must round-trip exactly. ASSERT stops at the first failure rather than
    // reporting up to 86400 of them.
    for (long s = 0; s < 86400; ++s) ASSERT_EQ(TimeToSecs(SecsToTime(s)), s);
}

TEST_F(FmtConv, SecsToStrPadsAOneDigitHour)
{
    // A one-digit hour gets a leading space when a separator follows it, so " 9:05:00" lines up
    // with "10:00:00". The 12-hour form shows midnight as 12 AM, and 100000 seconds clamp to
    // 23:59:59.
    struct Row {
        const char* format;
        char sep;
        long secs;
        const char* text;
    };
    const Row rows[] = {
        {"h:mm:ss", ':', 32700, " 9:05:00"},
        {"h:mm:ss", ':', 36000, "10:00:00"},
        {"h:mm:ss", ':', 0, " 0:00:00"},
        {"h:mm:ss", ':', 86399, "23:59:59"},
        {"h:mm:ss", ':', 100000, "23:59:59"},
        {"hh:mm:ss", ':', 32700, "09:05:00"},
        {"h:nn:ss", '.', 32700, " 9.05.00"},
        {"h:mm:ss", '-', 3723, " 1-02-03"},
        {"h:nn:ss AM/PM", ':', 46800, " 1:00:00 PM"},
        {"h:nn:ss AM/PM", ':', 0, "12:00:00 AM"},
        {"h\"h\"mm", ':', 32700, "9h05"},  // a minute after an hour, a literal between
    };
    for (const Row& r : rows) {
        // Both globals are set per row, and TearDown restores them after the test.
        LongTimeFormat = r.format;
        TimeSeparator = r.sep;
        EXPECT_EQ(SecsToStr(r.secs), r.text) << r.format << " " << r.secs;
    }
}

TEST_F(FmtConv, StrToSecsReadsATimeAndRejectsOtherTexts)
{
    struct Row {
        const char* text;
        char sep;
        long secs;
    };
    // Blanks around the text, two or three parts and AM/PM in either case are accepted. For
    // example, "9:05:00 PM" gives (21*3600 + 5*60) = 75900, and "12:00 am" gives 0.
    const Row good[] = {
        {"10:20:30", ':', 37230}, {" 9:05 ", ':', 32700},   {"0:00:00", ':', 0},
        {"23:59:59", ':', 86399}, {"9:05:00 PM", ':', 75900}, {"12:00 am", ':', 0},
        {"10.20.30", '.', 37230},
    };
    for (const Row& r : good) {
        TimeSeparator = r.sep;
        EXPECT_EQ(StrToSecs(r.text), r.secs) << r.text;
    }
    // Each of these throws EConvertError: out-of-range parts, trailing text, 13 with PM, a lone
    // number, a separator that is not the current one, and a number too long for its part.
    const Row bad[] = {
        {"abc", ':', 0},      {"", ':', 0},      {"25:00:00", ':', 0}, {"10:60", ':', 0},
        {"10:20:30x", ':', 0}, {"13:00 PM", ':', 0}, {"10", ':', 0},   {"10:20:30", '.', 0},
        {"99999999999:00", ':', 0},
    };
    for (const Row& r : bad) {
        TimeSeparator = r.sep;
        EXPECT_THROW(StrToSecs(r.text), EConvertError) << r.text;
    }
}

TEST_F(FmtConv, HMSToSecsReadsSeparatedAndFixedWidthTexts)
{
    struct Row {
        const char* text;
        char sep;
        long secs;
    };
    // HMSToSecs throws nothing and does no range checks. A text of no form gives 0, and "25:70:99"
    // adds up to 25*3600 + 70*60 + 99 = 94299. A four-digit text is hhmm and a six-digit one is
    // hhmmss.
    const Row rows[] = {
        {"1:2", ':', 3720},
        {"0102", ':', 3720},
        {"010203", ':', 3723},
        {"abc", ':', 0},
        {"", ':', 0},
        {"12345", ':', 0},
        {"10:20:30", ':', 37230},
        {"  :  :  ", ':', 0},
        {"25:70:99", ':', 94299},
        {"1.2.3", '.', 3723},
        {"1:2:3", '.', 0},  // no '.' in it: five characters of no form
        {"010203", '.', 3723},
        {"70000:0:0", ':', 65535L * 3600},   // a part saturates at its 16-bit field
        {"-1:30:00", ':', 1800},              // and at 0
        {"99999999999999:99999999999:9999999999", ':', 65535L * 3661},
    };
    for (const Row& r : rows) {
        TimeSeparator = r.sep;
        EXPECT_EQ(HMSToSecs(r.text), r.secs) << r.text;
    }
    TimeSeparator = ':';
    // 94299 seconds is more than a day, so the result is clamped like SecsToTime(86400).
    EXPECT_EQ(HMSToTime("25:70:99"), 0.999999988425926);
    EXPECT_EQ(HMSToTime("12:00:00"), 0.5);
    // Unlike SecsToStr, SecsToHMS always zero-pads to two digits and still uses the current
    // TimeSeparator.
    EXPECT_EQ(SecsToHMS(3723), "01:02:03");
    EXPECT_EQ(SecsToHMS(86400), "23:59:59");
    EXPECT_EQ(TimeToHMS(0.5), "12:00:00");
    TimeSeparator = '.';
    EXPECT_EQ(SecsToHMS(3723), "01.02.03");
}

// --------------------------------------------------------------------- dates

TEST_F(FmtConv, YMDToDateReadsItsFormsAndRejectsTheRest)
{
    struct Row {
        const char* text;
        char sep;
        double date;
    };
    // A blank mask gives 0. Eight digits are yyyymmdd, six are yymmdd, and separated texts take a
    // two- or four-digit year. Two-digit years 00..89 mean 20xx and 90..99 mean 19xx. Surplus
    // months and days carry over: month 65535 is 5461 years and 2 months past January, so 2008
    // becomes 7469-03.
    const Row rows[] = {
        {"    /  /  ", '/', 0},
        {"20081203", '/', Serial(2008, 12, 3)},
        {"081203", '/', Serial(2008, 12, 3)},
        {"08/12/03", '/', Serial(2008, 12, 3)},
        {"2008/12/03", '/', Serial(2008, 12, 3)},
        {"89/1/1", '/', Serial(2089, 1, 1)},
        {"90/1/1", '/', Serial(1990, 1, 1)},
        {"99/1/5", '/', Serial(1999, 1, 5)},
        {"00/12/03", '/', Serial(2000, 12, 3)},
        {"0089/1/1", '/', Serial(2089, 1, 1)},  // eight characters: the century is added
        {"0100/1/1", '/', Serial(100, 1, 1)},
        {"2008/2/30", '/', Serial(2008, 3, 1)},
        {"2008/12", '/', Serial(2008, 12, 1)},
        {"2008/13/1", '/', Serial(2009, 1, 1)},
        {"2008/12/0", '/', Serial(2008, 11, 30)},
        {"950615", '/', Serial(1995, 6, 15)},
        {"2008-12-03", '-', Serial(2008, 12, 3)},
        {"08-12-03", '-', Serial(2008, 12, 3)},
        {"    -  -  ", '-', 0},
        {"20081203", '-', Serial(2008, 12, 3)},
        {"2008.12.03", '.', Serial(2008, 12, 3)},
        {"2008/65535/1", '/', Serial(7469, 3, 1)},  // the largest month still fits its field
    };
    for (const Row& r : rows) {
        DateSeparator = r.sep;
        EXPECT_EQ(YMDToDate(r.text), r.date) << r.text;
    }
    // Each of these throws EConvertError, never returning 0 or a wrapped date.
    const Row bad[] = {
        {"", '/', 0},
        {"    /12/03", '/', 0},
        {"0000/12/03", '/', 0},
        {"abc", '/', 0},
        {"2008/12/03", '-', 0},  // not this separator: ten characters of no form
        {"10000/1/1", '/', 0},
        // a part beyond its 16-bit field is an error, never a wrapped date
        {"65536/1/1", '/', 0},
        {"67544/1/1", '/', 0},   // 67544 wraps to 2008
        {"2008/65537/1", '/', 0},
        {"2008/1/65539", '/', 0},
        {"2008/-1/1", '/', 0},
        {"-1/1/1", '/', 0},
        {"99999999999999999999/1/1", '/', 0},
    };
    for (const Row& r : bad) {
        DateSeparator = r.sep;
        // The separator is set per row, so a text written with another separator falls into no
        // form and throws.
        EXPECT_THROW(YMDToDate(r.text), EConvertError) << r.text;
    }
}

TEST_F(FmtConv, EncodedDateCarriesMonthsAndDays)
{
    struct Row {
        unsigned short y, m, d;
        double date;
    };
    // A month past 12 moves into the next year, and day 0 or month 0 steps back into the previous
    // month or year. For example, day 400 of January 2008 is 366 days to 2009-01-01 plus 33 more,
    // giving 2009-02-03. All three parts at 0 give day 0, and year 0 with 13 months reaches
    // 0001-01-01.
    const Row rows[] = {
        {2008, 2, 30, Serial(2008, 3, 1)},
        {2008, 14, 1, Serial(2009, 2, 1)},
        {2009, 3, 0, Serial(2009, 2, 28)},
        {2009, 1, 0, Serial(2008, 12, 31)},
        {2008, 3, 0, Serial(2008, 2, 29)},
        {0, 0, 0, 0},
        {2008, 0, 1, Serial(2007, 12, 1)},
        {2008, 0, 0, Serial(2007, 11, 30)},
        {2000, 2, 29, Serial(2000, 2, 29)},
        {1900, 2, 29, Serial(1900, 3, 1)},
        {2100, 2, 29, Serial(2100, 3, 1)},
        {2008, 12, 32, Serial(2009, 1, 1)},
        {2008, 1, 400, Serial(2009, 2, 3)},
        {0, 13, 1, -693593},  // 0001-01-01
        {1, 1, 1, -693593},
        {9999, 12, 31, 2958465},
        {1899, 12, 30, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(EncodedDate(r.y, r.m, r.d), r.date) << r.y << "-" << r.m << "-" << r.d;

    // Each of these throws. A date that would fall before 0001-01-01 or after 9999-12-31 is
    // rejected, as are carries whose sum does not fit 16 bits.
    const Row bad[] = {
        {0, 1, 1, 0},       {0, 0, 1, 0},     {1, 1, 0, 0},    {10000, 1, 1, 0}, {9999, 12, 32, 0},
        {9999, 13, 1, 0},   {65535, 13, 1, 0},
        // 16-bit carries would wrap these into the years 4925 and 179
        {65000, 65535, 1, 0}, {65535, 12, 65535, 0},
    };
    for (const Row& r : bad)
        EXPECT_THROW(EncodedDate(r.y, r.m, r.d), EConvertError) << r.y << "-" << r.m << "-" << r.d;
}

TEST_F(FmtConv, DateTextsUseTheCurrentSeparators)
{
    // DateToYMD zero-pads a four-digit year and uses DateSeparator. dtos always writes eight
    // digits with no separator.
    const double day = Serial(2008, 12, 3);
    const double moment = Serial(2008, 12, 3, 10, 20, 30);
    EXPECT_EQ(DateToYMD(day), "2008/12/03");
    EXPECT_EQ(dtos(day), "20081203");
    EXPECT_EQ(DateTimeToYMDHMS(moment), "2008/12/03 10:20:30");
    EXPECT_EQ(DateToYMD(0), "1899/12/30");
    EXPECT_EQ(DateTimeToYMDHMS(-1.25), "1899/12/29 06:00:00");
    EXPECT_EQ(DateToYMD(Serial(100, 1, 2)), "0100/01/02");
    // A time that rounds to the next midnight is shown as that midnight.
    EXPECT_EQ(DateTimeToYMDHMS(day + 1.0 - 1e-10), "2008/12/04 00:00:00");
    // A day number outside the years 1..9999 has no date.
    EXPECT_EQ(DateToYMD(1e9), "0000/00/00");
    // An infinite day number gives day 0, the text of 1899-12-30.
    EXPECT_EQ(dtos(std::numeric_limits<double>::infinity()), "18991230");

    // Only the texts with separators change. dtos stays "20081203".
    DateSeparator = '-';
    TimeSeparator = '.';
    EXPECT_EQ(DateToYMD(day), "2008-12-03");
    EXPECT_EQ(dtos(day), "20081203");
    EXPECT_EQ(DateTimeToYMDHMS(moment), "2008-12-03 10.20.30");
    EXPECT_EQ(TimeToHMS(moment), "10.20.30");
}

TEST_F(FmtConv, YMDHMSToDateTimeReadsDateAndTime)
{
    const double day = Serial(2008, 12, 3);
    struct Row {
        const char* text;
        char dsep, tsep;
        double value;
    };
    // A date and a time are separated by one space, or come as pure digits of length 10, 12 or 14.
    // A date alone, a time alone, a missing space or 13 digits give 0 rather than throwing.
    // DOUBLE_EQ allows the last bits of day plus fraction to differ.
    const Row rows[] = {
        {"2008/12/03 10:20:30", '/', ':', day + 37230 / 86400.0},
        {"08/12/03 10:20", '/', ':', day + 37200 / 86400.0},
        {"081203102030", '/', ':', day + 37230 / 86400.0},
        {"20081203102030", '/', ':', day + 37230 / 86400.0},
        {"0812031020", '/', ':', day + 37200 / 86400.0},
        {"2008/12/03", '/', ':', 0},
        {"10:20:30", '/', ':', 0},
        {"2008/12/0310:20:30", '/', ':', 0},
        {"2008120310203", '/', ':', 0},
        {"", '/', ':', 0},
        {"2008-12-03 10.20.30", '-', '.', day + 37230 / 86400.0},
        {"2008/12/03 10:20:30", '-', '.', 0},
    };
    for (const Row& r : rows) {
        DateSeparator = r.dsep;
        TimeSeparator = r.tsep;
        EXPECT_DOUBLE_EQ(YMDHMSToDateTime(r.text), r.value) << r.text;
    }
    DateSeparator = '/';
    TimeSeparator = ':';
    // A year 0 does throw, whether written with separators or in digits.
    EXPECT_THROW(YMDHMSToDateTime("0000/12/03 10:20:30"), EConvertError);
    EXPECT_THROW(YMDHMSToDateTime("00001203102030"), EConvertError);
}

// ------------------------------------------------------------ format setters

TEST_F(FmtConv, StartUpFormatsAreTheSystemsOwn)
{
    // The formats saved at start-up are the ones the process started with,
    // read from the locale; both render texts exactly as the system does.
    EXPECT_FALSE(FmtEditInit.FShortDateFormat.empty());
    EXPECT_FALSE(FmtEditInit.FLongTimeFormat.empty());
    // The start-up separators are used here, so the texts compare with what the system formats.
    DateSeparator = FDate;
    TimeSeparator = FTime;

    // A blank setting puts back the start-up format, which the ASSERT confirms before the
    // comparisons rely on it.
    SetLongTimeFormat(" ");
    ASSERT_EQ(LongTimeFormat, FmtEditInit.FLongTimeFormat);
    const long secs[] = {0, 1, 32700, 36000, 43199, 43200, 46861, 86399};
    for (long s : secs) {
        SYSTEMTIME st = {};
        st.wYear = 2008, st.wMonth = 12, st.wDay = 3;
        st.wHour = static_cast<WORD>(s / 3600), st.wMinute = static_cast<WORD>(s / 60 % 60);
        st.wSecond = static_cast<WORD>(s % 60);
        char buf[64];
        ASSERT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, sizeof buf), 0);
        std::string expected = buf;
        // For a one-digit hour the system writes "9:05:00". SecsToStr pads it to " 9:05:00", so
        // the expected text gets the same leading space.
        if (expected.size() >= 2 && expected[1] == TimeSeparator) expected = " " + expected;
        EXPECT_EQ(SecsToStr(s), expected) << s;
    }

    // The short date format goes through the same formatting; a negative second
    // count reaches a date before 1899-12-30 (here 1899-01-05, single-digit month and day).
    LongTimeFormat = FmtEditInit.FShortDateFormat;
    SYSTEMTIME st = {};
    st.wYear = 1899, st.wMonth = 1, st.wDay = 5;
    char buf[64];
    ASSERT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, sizeof buf), 0);
    // SecsToStr keeps the whole-day part of a negative count, so with a date format it prints that
    // date.
    EXPECT_EQ(SecsToStr(-359L * 86400), buf);
    // The separators are only known in advance for the Japanese user locale, 0x0411.
    if (GetUserDefaultLCID() == 0x0411) {
        EXPECT_EQ(FDate, '/');
        EXPECT_EQ(FTime, ':');
    }
}

TEST_F(FmtConv, FormatSettersReturnTheOldFormatAndABlankOneRestoresTheStartUpFormat)
{
    // The globals are set from the saved formats first, so the first setter's return value is
    // known.
    const std::string startShort = FmtEditInit.FShortDateFormat;
    const std::string startLong = FmtEditInit.FLongTimeFormat;
    ShortDateFormat = startShort;
    LongTimeFormat = startLong;

    // Each setter returns the format it replaces. A blank or whitespace-only argument, including
    // "", brings back the start-up format, while any other text is kept exactly as given.
    EXPECT_EQ(SetShortDateFormat("yy-mm-dd"), startShort);
    EXPECT_EQ(ShortDateFormat, "yy-mm-dd");
    EXPECT_EQ(SetShortDateFormat(" d/m/yyyy "), "yy-mm-dd");
    EXPECT_EQ(ShortDateFormat, " d/m/yyyy ");  // blanks inside a real format are kept
    EXPECT_EQ(SetShortDateFormat(" \t "), " d/m/yyyy ");
    EXPECT_EQ(ShortDateFormat, startShort);
    EXPECT_EQ(SetShortDateFormat(""), startShort);
    EXPECT_EQ(ShortDateFormat, startShort);

    EXPECT_EQ(SetLongTimeFormat("hh:mm:ss"), startLong);
    EXPECT_EQ(SecsToStr(32700), "09:05:00");
    EXPECT_EQ(SetLongTimeFormat("h:mm:ss"), "hh:mm:ss");
    EXPECT_EQ(SecsToStr(32700), " 9:05:00");
    EXPECT_EQ(SetLongTimeFormat("   "), "h:mm:ss");
    EXPECT_EQ(LongTimeFormat, startLong);

    // The saved formats themselves never change.
    EXPECT_EQ(FmtEditInit.FShortDateFormat, startShort);
    EXPECT_EQ(FmtEditInit.FLongTimeFormat, startLong);
}

TEST_F(FmtConv, TheStartUpObjectPutsItsFormatsBackWhenItEnds)
{
    // A TFmtEditInit takes the formats in force when it is constructed and writes them back when
    // it is destroyed, as the block below shows.
    ShortDateFormat = "yyyy.mm.dd";
    LongTimeFormat = "hh:mm";
    {
        TFmtEditInit init;
        EXPECT_EQ(init.FShortDateFormat, "yyyy.mm.dd");
        EXPECT_EQ(init.FLongTimeFormat, "hh:mm");
        ShortDateFormat = "d";
        LongTimeFormat = "s";
    }
    EXPECT_EQ(ShortDateFormat, "yyyy.mm.dd");
    EXPECT_EQ(LongTimeFormat, "hh:mm");
}

// ---------------------------------------------------------- message language

int gLangCalls = 0;
// FakeLangID counts its calls and returns gLang, so a test installed through FmtEditGetLangID
// chooses the language and can count the queries.
LANGID gLang = 0;
LANGID WINAPI FakeLangID()
{
    ++gLangCalls;
    return gLang;
}

TEST_F(FmtConv, MessagesAreJapaneseOnlyForPrimaryLanguage17)
{
    // The strings are compared by address only; their wording plays no part.
    static const char ja[] = "項目 '%s' を %s 型としてｱｸｾｽすることはできません";
    static const char en[] = "Item '%s' cannot access as %s.";
    FmtEditGetLangID = &FakeLangID;
    struct Row {
        LANGID id;
        bool japanese;
    };
    // The primary language is the low 10 bits of a LANGID. 0xFC11 & 0x3FF is 0x11, which is
    // Japanese, while 0x0311 keeps 0x311 and is not.
    const Row rows[] = {
        {0x0411, true},  {0x0011, true},  {0xFC11, true},   // any sub-language of Japanese
        {0x0409, false}, {0x0809, false}, {0x0404, false}, {0x0412, false},
        {0x0410, false}, {0x0000, false}, {0x0400, false}, {0x0311, false},  // 0x311: primary 0x311, not 17
    };
    for (const Row& r : rows) {
        gLang = r.id;
        EXPECT_EQ(JapaneseMessages(), r.japanese) << std::hex << r.id;
        // EXPECT_EQ on two char pointers compares addresses, so LangText must return one of its
        // own arguments, not a copy.
        EXPECT_EQ(LangText(ja, en), r.japanese ? ja : en) << std::hex << r.id;
    }
}

TEST_F(FmtConv, TheLanguageIsAskedAnewForEachMessage)
{
    FmtEditGetLangID = &FakeLangID;
    // Three texts must make three queries, so a change of language takes effect at the next
    // message and nothing is cached.
    gLangCalls = 0;
    gLang = 0x0411;
    EXPECT_STREQ(LangText("ja", "en"), "ja");
    gLang = 0x0409;
    EXPECT_STREQ(LangText("ja", "en"), "en");
    gLang = 0x0411;
    EXPECT_STREQ(LangText("ja", "en"), "ja");
    EXPECT_EQ(gLangCalls, 3);
}

TEST_F(FmtConv, TheRealLanguageQueryDecidesByDefault)
{
    // The default hook is the system query, which TearDown also restores after every test.
    EXPECT_EQ(FmtEditGetLangID, &GetUserDefaultLangID);
    // The system's own account of the user's language, asked another way.
    char buf[16] = {};
    ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, buf, sizeof buf), 0);
    // LOCALE_ILANGUAGE gives the language as hex text, so it is parsed in base 16 and masked to
    // the primary language in the same way as the table above.
    unsigned long lang = std::strtoul(buf, nullptr, 16);
    bool japanese = (lang & 0x3FF) == LANG_JAPANESE;
    EXPECT_EQ(JapaneseMessages(), japanese) << buf;
    EXPECT_STREQ(LangText("ja", "en"), japanese ? "ja" : "en");
    // The test command runs Wine with a Japanese locale.
    const char* env = std::getenv("LANG");
    // Only a ja_JP LANG adds the check, so other environments run just the comparison above.
    if (env && std::strncmp(env, "ja_JP", 5) == 0) {
        EXPECT_TRUE(japanese) << buf;
    }
}

}  // namespace
