// The date-time engine at the edges that the settings file never reaches but
// the formatted edits do: the AM/PM marker, quoted separators, values outside
// the calendar and the date error for fields wider than 16 bits.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <limits>
#include <string>

#include "SysDate.h"
#include "SysUtils.h"
#include "TestUtil.h"

namespace {

TDateTime At(uint16_t y, uint16_t mo, uint16_t d, uint16_t h = 0, uint16_t mi = 0, uint16_t s = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0);
}

// Puts the process's format settings back when a test has changed them.
struct FormatGuard {
    FormatGuard() : am(TimeAMString), pm(TimePMString), ds(DateSeparator), ts(TimeSeparator) {}
    ~FormatGuard()
    {
        TimeAMString = am;
        TimePMString = pm;
        DateSeparator = ds;
        TimeSeparator = ts;
    }
    std::string am, pm;
    char ds, ts;
};

std::string DateErrorText(void (*raise)())
{
    try {
        raise();
    } catch (const EConvertError& e) {
        return e.Message;
    }
    ADD_FAILURE() << "no EConvertError";
    return std::string();
}

TEST(SysDate, AmPmMarkerShowsItsOwnLettersOnATwelveHourClock)
{
    FormatGuard guard;
    DateSeparator = '/';
    TimeSeparator = ':';
    TimeAMString = "午前";
    TimePMString = "午後";
    struct Row {
        const char* format;
        TDateTime value;
        const char* expected;
    };
    const Row rows[] = {
        {"h:nn:ss AM/PM", At(2009, 1, 1, 13, 0, 0), "1:00:00 PM"},
        {"h:nn:ss AM/PM", At(2009, 1, 1, 0, 0, 0), "12:00:00 AM"},
        {"h:nn am/pm", At(2009, 1, 1, 0, 30), "12:30 am"},
        {"hh Am/pM", At(2009, 1, 1, 12, 0), "12 pM"},
        {"hh Am/pM", At(2009, 1, 1, 11, 0), "11 Am"},
        {"AM/PM h:nn", At(2009, 1, 1, 9, 5), "AM 9:05"},
        {"hh:mm AM/PM", At(2009, 1, 1, 16, 7), "04:07 PM"},  // "mm" after the hour is still the minute
        {"h AMPM", At(2009, 1, 1, 21, 0), "9 午後"},          // the other marker is the locale's
        {"hh 'AM/PM'", At(2009, 1, 1, 16, 0), "16 AM/PM"},    // quoted: text, and no 12-hour clock
    };
    for (const Row& r : rows) EXPECT_EQ(Hex(FormatDateTime(r.format, r.value)), Hex(r.expected)) << r.format;

    // The reader takes back what the marker writes.
    TDateTime t = 0;
    ASSERT_TRUE(TryStrToTime(FormatDateTime("h:nn:ss am/pm", At(2009, 1, 1, 21, 5, 7)), t));
    EXPECT_EQ(DateTimeToMSecs(t), (21 * 3600 + 5 * 60 + 7) * 1000LL);
}

TEST(SysDate, QuotedSeparatorsStayAsWritten)
{
    FormatGuard guard;
    DateSeparator = '-';
    TimeSeparator = '.';
    const TDateTime v = At(2009, 2, 3, 4, 5, 6);
    struct Row {
        const char* format;
        const char* expected;
    };
    const Row rows[] = {
        {"yyyy/mm", "2009-02"},      {"yyyy'/'mm", "2009/02"},   {"yyyy\"/\"mm", "2009/02"},
        {"hh:nn", "04.05"},          {"hh':'nn", "04:05"},       {"hh\":\"nn:ss", "04:05.06"},
        {"'/:'yyyy", "/:2009"},
    };
    for (const Row& r : rows) EXPECT_EQ(FormatDateTime(r.format, v), r.expected) << r.format;
}

TEST(SysDate, DaysOutsideTheYears1To9999HaveNoDate)
{
    FormatGuard guard;
    DateSeparator = '/';
    TimeSeparator = ':';
    struct Row {
        TDateTime value;
        int ymd;  // year * 10000 + month * 100 + day as DecodeDate gives them
        const char* text;
    };
    const Row rows[] = {
        {-693593.0, 10101, "0001/01/01 00:00"},
        {-693593.5, 10101, "0001/01/01 12:00"},
        {2958465.75, 99991231, "9999/12/31 18:00"},
        {-693594.0, 0, "0000/00/00 00:00"},
        {2958466.0, 0, "0000/00/00 00:00"},
        {2958466.5, 0, "0000/00/00 12:00"},
        {1e9, 0, "0000/00/00 00:00"},
        {-1e9, 0, "0000/00/00 00:00"},
        {1e300, 0, "0000/00/00 00:00"},
        {-1e300, 0, "0000/00/00 00:00"},
    };
    for (const Row& r : rows) {
        uint16_t y = 1, m = 1, d = 1;
        DecodeDate(r.value, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, r.ymd) << r.value;
        EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn", r.value), r.text) << r.value;
    }
}

// The settings files write date-times with this text: whatever the value, the
// reader must take the text back, so beyond the years 1..9999 it stands at
// the nearest end of them.
TEST(SysDate, DateTimeToStrBeyondTheYearsItCanWriteGivesTheNearestMomentWithin)
{
    FormatGuard guard;
    GetFormatSettings();
    const TDateTime last = 2958465.0 + 86399.0 / 86400.0, first = -693593.0;
    struct Row {
        TDateTime value;
        const char* text;
        TDateTime reads;
    };
    const Row rows[] = {
        {2958465.75, "9999/12/31 18:00:00", 2958465.75},
        {last, "9999/12/31 23:59:59", last},
        {2958466.0, "9999/12/31 23:59:59", last},
        {2958466.5, "9999/12/31 23:59:59", last},
        {1e9, "9999/12/31 23:59:59", last},
        {1e300, "9999/12/31 23:59:59", last},
        {-693593.5, "0001/1/1 12:00:00", -693593.5},
        {first, "0001/1/1", first},
        {-693594.0, "0001/1/1", first},
        {-2912465.25, "0001/1/1", first},  // a run from 9999/12/31 folded in 2024
        {-1e9, "0001/1/1", first},
        {-1e300, "0001/1/1", first},
    };
    for (const Row& r : rows) {
        const std::string text = DateTimeToStr(r.value);
        EXPECT_EQ(text, r.text) << r.value;
        TDateTime back = 0;
        EXPECT_TRUE(TryStrToDateTime(text, back)) << r.value << " wrote '" << text << "'";
        EXPECT_EQ(DateTimeToMSecs(back), DateTimeToMSecs(r.reads)) << r.value;
    }
}

TEST(SysDate, NonFiniteValuesReadAsTheFirstMidnight)
{
    FormatGuard guard;
    DateSeparator = '/';
    TimeSeparator = ':';
    const TDateTime values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
    for (TDateTime v : values) {
        uint16_t y, mo, d, h = 1, mi = 1, s = 1, ms = 1;
        DecodeDate(v, y, mo, d);
        DecodeTime(v, h, mi, s, ms);
        EXPECT_EQ(y * 10000 + mo * 100 + d, 18991230) << v;
        EXPECT_EQ(h + mi + s + ms, 0) << v;
        EXPECT_EQ(DateTimeToMSecs(v), 0) << v;
        EXPECT_EQ(MilliSecondsBetween(v, 0.5), -43200000) << v;
        EXPECT_EQ(FormatDateTime("yyyymmdd hh:nn:ss", v), "18991230 00:00:00") << v;
    }
}

// A count of milliseconds made into a value and read again is the same
// count, on both sides of 1899-12-30, where the fraction counts forward
// from midnight on either side.
TEST(SysDate, MillisecondCountsMakeTheValuesTheyWereReadFrom)
{
    struct Row {
        int64_t ms;
        TDateTime value;
    } rows[] = {
        {0, 0.0},
        {43200000, 0.5},
        {-1, -1.0 - EncodeTime(23, 59, 59, 999)},  // 1899-12-29 23:59:59.999
        {-64800000, -1.25},                        // 1899-12-29 06:00
        {-86400000, -1.0},
        {DateTimeToMSecs(At(9999, 12, 31)) + 1, At(9999, 12, 31) + EncodeTime(0, 0, 0, 1)},
        {DateTimeToMSecs(At(1752, 9, 14)) + 43200000, At(1752, 9, 14) - 0.5},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(MSecsToDateTime(r.ms), r.value) << r.ms;
        EXPECT_EQ(DateTimeToMSecs(MSecsToDateTime(r.ms)), r.ms);
    }
}

// A time of day is rounded to the millisecond on its own day: within half a
// millisecond of midnight it is the next day's midnight, a hair less than
// half is kept on its day, on both sides of 1899-12-30 (where the value
// counts down while its fraction counts forward from midnight).
TEST(SysDate, ATimeRoundsToTheMillisecondWithinItsOwnDay)
{
    FormatGuard guard;
    DateSeparator = '/';
    TimeSeparator = ':';
    auto on = [](TDateTime day, TDateTime time) { return day < 0 ? day - time : day + time; };
    const double halfMs = 0.5 / MSecsPerDay;
    struct Row {
        TDateTime day, time;
        const char* text;  // yyyy/mm/dd hh:nn:ss.zzz of the rounded moment
    } rows[] = {
        {At(1800, 1, 1), 1 - 1e-10, "1800/01/02 00:00:00.000"},
        {At(1899, 12, 29), 1 - 1e-10, "1899/12/30 00:00:00.000"},
        {At(1752, 9, 14), 1 - 1e-10, "1752/09/15 00:00:00.000"},
        {At(1, 1, 1), 1 - 1e-10, "0001/01/02 00:00:00.000"},
        {At(1899, 12, 30), 1 - 1e-10, "1899/12/31 00:00:00.000"},
        {At(2001, 2, 3), 1 - 1e-10, "2001/02/04 00:00:00.000"},
        {At(1800, 1, 1), 1 - 0.8 * halfMs, "1800/01/02 00:00:00.000"},
        {At(1800, 1, 1), 1 - 1.2 * halfMs, "1800/01/01 23:59:59.999"},
        {At(1800, 1, 1), 0.5 + 1.2 * halfMs, "1800/01/01 12:00:00.001"},
        {At(1800, 1, 1), 0.5 + 0.8 * halfMs, "1800/01/01 12:00:00.000"},
        {At(1800, 1, 1), 1e-10, "1800/01/01 00:00:00.000"},
        {At(1899, 12, 29), 0.25, "1899/12/29 06:00:00.000"},
    };
    for (const Row& r : rows) {
        const TDateTime v = on(r.day, r.time);
        uint16_t y, mo, d, h, mi, s, ms;
        DecodeDate(v, y, mo, d);
        DecodeTime(v, h, mi, s, ms);
        EXPECT_EQ(Format("%04u/%02u/%02u %02u:%02u:%02u.%03u", y, mo, d, h, mi, s, ms), r.text);
        EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss", v), std::string(r.text, 19)) << r.text;
        // The count is that of the moment shown, and makes it again.
        TDateTime shown = 0;
        ASSERT_TRUE(TryEncodeDate(y, mo, d, shown)) << r.text;
        EXPECT_EQ(DateTimeToMSecs(v), DateTimeToMSecs(shown) + ((h * 60 + mi) * 60 + s) * 1000 + ms) << r.text;
        EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss", MSecsToDateTime(DateTimeToMSecs(v))),
                  std::string(r.text, 19));
    }
}

TEST(SysDate, TheDateErrorShowsWideFieldsWhole)
{
    // The same message as EncodeDate's own for the same fields.
    const std::string encode = DateErrorText([] { EncodeDate(2023, 2, 29); });
    EXPECT_NE(encode.find("2023/2/29"), std::string::npos) << encode;
    EXPECT_EQ(Hex(DateErrorText([] { RaiseDateEncodeError(2023, 2, 29); })), Hex(encode));

    // Fields beyond 16 bits or below 0 are not cut: the text shows what was asked for.
    const struct {
        void (*raise)();
        const char* fields;
    } rows[] = {
        {[] { RaiseDateEncodeError(70461, 3, 1); }, " 70461/3/1 "},
        {[] { RaiseDateEncodeError(65536, 1, 1); }, " 65536/1/1 "},
        {[] { RaiseDateEncodeError(-1, 12, 1); }, " -1/12/1 "},
        {[] { RaiseDateEncodeError(2008, 1000000000000LL, 1); }, " 2008/1000000000000/1 "},
    };
    for (const auto& r : rows) {
        const std::string text = DateErrorText(r.raise);
        EXPECT_NE(text.find(r.fields), std::string::npos) << text;
    }
}

}  // namespace
