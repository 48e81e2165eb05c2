// Date-time values, the clock, and their texts in the user's formats.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// Days since 1899-12-30 in the whole part, the time of day in the fraction.
// Before that day the value is negative and its fraction still counts
// forward from midnight (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

constexpr int32_t MSecsPerDay = 86400000;
constexpr int32_t SecsPerDay = 86400;

// The user's formats, read from the locale before any other unit starts.
// In the format strings '/' stands for DateSeparator and ':' for TimeSeparator.
extern std::string ShortDateFormat;
extern std::string LongTimeFormat;
extern char DateSeparator;
extern char TimeSeparator;
// The number separators of the same locale.
extern char DecimalSeparator;
extern char ThousandSeparator;
extern std::string TimeAMString;
extern std::string TimePMString;
// Reads the formats above from a locale (the user's by default).
void GetFormatSettings(LCID locale = LOCALE_USER_DEFAULT);

// Month lengths, [leap year][month - 1].
extern const uint16_t MonthDays[2][12];
bool IsLeapYear(int Year);

// The clock; tests put a fake in its place.
using TGetLocalTimeFunc = void(WINAPI*)(LPSYSTEMTIME);
extern TGetLocalTimeFunc SysDateGetLocalTime;

TDateTime Now();   // local date and time, with milliseconds
TDateTime Date();  // today at midnight
TDateTime Time();  // time of day only

// Raise EConvertError for a year outside 1..9999 or a field out of range.
TDateTime EncodeDate(uint16_t Year, uint16_t Month, uint16_t Day);
TDateTime EncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec);
bool TryEncodeDate(uint16_t Year, uint16_t Month, uint16_t Day, TDateTime& result);
bool TryEncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec, TDateTime& result);
// The error EncodeDate raises, for callers that carry the fields in wider
// integers and must not let them wrap into 16 bits first.
[[noreturn]] void RaiseDateEncodeError(int64_t Year, int64_t Month, int64_t Day);
// A day outside the years 1..9999 has no date: 0, 0, 0. A value that is not
// a finite number reads as 0 everywhere (1899-12-30 00:00).
void DecodeDate(TDateTime dt, uint16_t& Year, uint16_t& Month, uint16_t& Day);
void DecodeTime(TDateTime dt, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec);

// The moment as whole milliseconds since 1899-12-30 00:00 (negative before).
int64_t DateTimeToMSecs(TDateTime dt);
// The value of such a count, so that a value read and made again comes back
// rounded to its millisecond.
TDateTime MSecsToDateTime(int64_t ms);
// ANow - AThen in whole milliseconds, free of floating-point drift.
int64_t MilliSecondsBetween(TDateTime ANow, TDateTime AThen);

// y/yy, yyyy; m/mm (minutes right after an hour), d/dd; h/hh; n/nn; s/ss;
// AMPM (TimeAMString/TimePMString) or AM/PM (its own two letters, in the
// format's case), either one switching the hours to 12; '/' and ':' as above;
// 'quoted' and "quoted" text as it stands, separators included. A date
// outside the years 1..9999 shows as zeros.
std::string FormatDateTime(const std::string& Format, TDateTime dt);
// ShortDateFormat, a blank and LongTimeFormat; the time left out at midnight.
// A value beyond the years 1..9999 gives the nearest moment within them.
std::string DateTimeToStr(TDateTime dt);
std::string DateToStr(TDateTime dt);
std::string TimeToStr(TDateTime dt);

// Read texts in the user's formats; the Str... forms raise EConvertError.
bool TryStrToDateTime(const std::string& s, TDateTime& result);
bool TryStrToDate(const std::string& s, TDateTime& result);
bool TryStrToTime(const std::string& s, TDateTime& result);
TDateTime StrToDateTime(const std::string& s);
TDateTime StrToDate(const std::string& s);
TDateTime StrToTime(const std::string& s);
