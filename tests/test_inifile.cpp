// The settings-file class over the system's profile functions, and the
// date-time values and texts it stores.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "IniFiles.h"
#include "SysDate.h"
#include "SysUtils.h"
#include "TestUtil.h"

namespace {

// Read while this unit starts, as a unit that saves the formats at its own
// start-up does: the formats must already be there.
const std::string gStartupDateFormat = ShortDateFormat;
// Test FormatsAreReadBeforeOtherUnitsStart compares both copies with the locale's short date and
// with H:nn:ss. If the format globals were set only after this unit's static initialization, these
// copies would not match and that test fails.
const std::string gStartupTimeFormat = LongTimeFormat;

// Every test file and folder is placed under this one directory, so each test works only inside
// it.
std::string Scratch() { return ScratchDir("inifile"); }

// A file name of its own for every test.
std::string TestFile(const char* suffix = "")
{
    // current_test_info() is non-null only while a test runs, so TestFile is called only from
    // inside a test body.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The running test's name keeps files apart between tests. For example,
    // MissingFileSectionOrKeyGivesTheDefault with no suffix gives
    // "<scratch>\MissingFileSectionOrKeyGivesTheDefault.ini".
    std::string path = Scratch() + "\\" + info->name() + suffix + ".ini";
    // Removes a file left by an earlier run, so each test starts with no file. When nothing is
    // there the failed delete is simply ignored.
    DeleteFileA(path.c_str());
    return path;
}

// Any attributes count, so a folder at the path also reads as existing.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TDateTime At(uint16_t y, uint16_t mo, uint16_t d, uint16_t h = 0, uint16_t mi = 0, uint16_t s = 0, uint16_t ms = 0)
{
    // EncodeTime yields a fraction of a day (noon is 0.5), added to the whole day number. At(2024,
    // 3, 5, 12) is therefore EncodeDate(2024, 3, 5) + 0.5. With the defaults the value is
    // midnight.
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

// Puts the process's format settings back when a test has changed them.
struct FormatGuard {
    // Copies all six format globals when the guard is made.
    FormatGuard()
        : date(ShortDateFormat), time(LongTimeFormat), am(TimeAMString), pm(TimePMString), ds(DateSeparator),
          ts(TimeSeparator)
    {
    }
    // Runs on every way out of the test, including an ASSERT's early return. This keeps a changed
    // locale or separator from reaching later tests.
    ~FormatGuard()
    {
        ShortDateFormat = date;
        LongTimeFormat = time;
        TimeAMString = am;
        TimePMString = pm;
        DateSeparator = ds;
        TimeSeparator = ts;
    }
    // Leaves TimeAMString and TimePMString alone; tests that need them set them directly.
    void Set(const char* d, char dsep, const char* t, char tsep)
    {
        ShortDateFormat = d;
        DateSeparator = dsep;
        LongTimeFormat = t;
        TimeSeparator = tsep;
    }
    std::string date, time, am, pm;
    char ds, ts;
};

std::string LocaleText(LCID lcid, LCTYPE type)
{
    char buf[128];
    // GetLocaleInfoA returns 0 on failure, and the text is then empty rather than reading an
    // unfilled buffer.
    const int n = GetLocaleInfoA(lcid, type, buf, sizeof buf);
    return n > 0 ? std::string(buf) : std::string();
}

// The system's own text of a date-time in a locale's short date and long
// time, with the time left out at midnight.
std::string SystemText(LCID lcid, TDateTime v)
{
    // Zero-filled so fields the decode does not set, such as wDayOfWeek, hold 0.
    SYSTEMTIME st{};
    DecodeDate(v, st.wYear, st.wMonth, st.wDay);
    DecodeTime(v, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    char date[128], time[128];
    // A null format with DATE_SHORTDATE asks for the locale's own short date. GetTimeFormatA with
    // a null format likewise uses its long time.
    EXPECT_GT(GetDateFormatA(lcid, DATE_SHORTDATE, &st, nullptr, date, sizeof date), 0);
    EXPECT_GT(GetTimeFormatA(lcid, 0, &st, nullptr, time, sizeof time), 0);
    // Milliseconds count too. One millisecond past midnight keeps the time, as DateTimeToStr does
    // in DateTimeToStrLeavesOutMidnight.
    const bool midnight = st.wHour == 0 && st.wMinute == 0 && st.wSecond == 0 && st.wMilliseconds == 0;
    return midnight ? std::string(date) : std::string(date) + " " + time;
}

// A fixed clock in place of the system's.
SYSTEMTIME gFakeTime;
// Has the signature of GetLocalTime, so it can stand in the SysDateGetLocalTime pointer and hand
// out gFakeTime.
void WINAPI FakeLocalTime(LPSYSTEMTIME st) { *st = gFakeTime; }

struct FakeClock {
    // Keeps the pointer that was installed before, and fills gFakeTime before pointing the seam at
    // the fake. This way the fake never gives a stale time.
    FakeClock(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) : saved(SysDateGetLocalTime)
    {
        Set(y, mo, d, h, mi, s, ms);
        SysDateGetLocalTime = &FakeLocalTime;
    }
    // Putting the saved pointer back is what lets NowHasMillisecondsFromTheRealClock assert that
    // the fake is no longer installed.
    ~FakeClock() { SysDateGetLocalTime = saved; }
    void Set(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0)
    {
        // Clears the whole struct first, so fields not passed, such as wDayOfWeek, are zero.
        gFakeTime = SYSTEMTIME{};
        gFakeTime.wYear = y;
        gFakeTime.wMonth = mo;
        gFakeTime.wDay = d;
        gFakeTime.wHour = h;
        gFakeTime.wMinute = mi;
        gFakeTime.wSecond = s;
        gFakeTime.wMilliseconds = ms;
    }
    TGetLocalTimeFunc saved;
};

// ---- integers and booleans --------------------------------------------------

TEST(IniFile, IntegerAndBooleanEncodings)
{
    struct Row {
        const char* text;
        int asInt;     // read with default 7200
        bool trueDef;  // read as boolean with default true
        bool falseDef; // ... with default false
    };
    // Where the integer read falls back to 7200, the booleans fall back to their defaults as well.
    // Otherwise 0 reads false and any other number reads true. Hex comes after 0x, 0X or $, and a
    // sign may lead it ("-0x10" is -16). Hex up to 32 bits wraps ("0xFFFFFFFF" is -1), while
    // decimal past the int range, trailing letters and bare prefixes all give the default.
    const Row rows[] = {
        {"abc", 7200, true, false},
        {"0x1E", 30, true, true},
        {"0X1e", 30, true, true},
        {"$1E", 30, true, true},
        {"-5", -5, true, true},
        {"+7", 7, true, true},
        {"", 7200, true, false},
        {"0", 0, false, false},
        {"1", 1, true, true},
        {"2", 2, true, true},
        {"yes", 7200, true, false},
        {"2147483647", INT_MAX, true, true},
        {"-2147483648", INT_MIN, true, true},
        {"2147483648", 7200, true, false},
        {"-2147483649", 7200, true, false},
        {"99999999999999999999999", 7200, true, false},
        {"0xFFFFFFFF", -1, true, true},
        {"$80000000", INT_MIN, true, true},
        {"-0x10", -16, true, true},
        {"$100000000", 7200, true, false},
        {"12abc", 7200, true, false},
        {"1E", 7200, true, false},
        {"0x", 7200, true, false},
        {"$", 7200, true, false},
        {"-", 7200, true, false},
        {"1.5", 7200, true, false},
        {"  12  ", 12, true, true},  // the system drops the blanks
        {"\"42\"", 42, true, true},  // ... and a pair of quotes
        {"１２", 7200, true, false},  // full-width digits are no digits
    };
    const std::string path = TestFile();
    // Each row gets its own key K0, K1, … in one section, written with CRLF line ends.
    std::string file = "[Form]\r\n";
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        file += "K" + std::to_string(i) + "=" + rows[i].text + "\r\n";
    WriteFileBytes(path, file);

    TIniFile ini(path);
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const std::string key = "K" + std::to_string(i);
        // Names the failing row's text in any failure message inside the loop.
        SCOPED_TRACE(std::string("value [") + rows[i].text + "]");
        EXPECT_EQ(ini.ReadInteger("Form", key, 7200), rows[i].asInt);
        EXPECT_EQ(ini.ReadBool("Form", key, true), rows[i].trueDef);
        EXPECT_EQ(ini.ReadBool("Form", key, false), rows[i].falseDef);
    }
    // StrToInt takes the same signed hex forms. Where ReadInteger quietly gives the default,
    // StrToInt throws instead.
    EXPECT_EQ(StrToInt("-0x1E"), -30);
    EXPECT_THROW(StrToInt("abc"), EConvertError);
}

TEST(IniFile, WritesDecimalIntegersAndOneZeroBooleans)
{
    const std::string path = TestFile();
    {
        TIniFile ini(path);
        ini.WriteInteger("Form", "TimerNum", 3);
        ini.WriteInteger("Form", "Min", INT_MIN);
        ini.WriteInteger("Form", "Max", INT_MAX);
        ini.WriteInteger("Form", "Neg", -5);
        ini.WriteBool("Form", "On", true);
        ini.WriteBool("Form", "Off", false);
        // Key lookup ignores case. The existing TimerNum keeps its spelling and first place and
        // only its value changes, as the expected bytes show.
        ini.WriteInteger("Form", "timernum", 7);  // replaced where it stands
    }
    // Integers are written in decimal, booleans as 1 and 0, each line ending in CRLF.
    EXPECT_EQ(ReadFileBytes(path),
              "[Form]\r\nTimerNum=7\r\nMin=-2147483648\r\nMax=2147483647\r\nNeg=-5\r\nOn=1\r\nOff=0\r\n");

    TIniFile ini(path);
    // The section name matches regardless of case too.
    EXPECT_EQ(ini.ReadInteger("FORM", "timernum", 0), 7);
    EXPECT_EQ(ini.ReadInteger("Form", "Min", 0), INT_MIN);
    EXPECT_EQ(ini.ReadInteger("Form", "Max", 0), INT_MAX);
    EXPECT_EQ(ini.ReadInteger("Form", "Neg", 0), -5);
    EXPECT_TRUE(ini.ReadBool("Form", "On", false));
    EXPECT_FALSE(ini.ReadBool("Form", "Off", true));
}

TEST(IniFile, StringsKeepShiftJisBytesUpTo2047Characters)
{
    const std::string path = TestFile();
    // 表 and ソ end in 0x5C, the byte of the path separator.
    const std::string wav = "C:\\表示\\ソ音.wav";
    // Longer than the 2047 characters a read gives back.
    const std::string longText(3000, 'x');
    TIniFile ini(path);
    ini.WriteString("Form", "myWav01", wav);
    ini.WriteString("Form", "Long", longText);
    // Comparing hex shows the exact bytes on failure, including any 0x5C trail byte that went
    // missing.
    EXPECT_EQ(Hex(ini.ReadString("Form", "myWav01", "")), Hex(wav));
    // The write keeps all 3000 characters, but the read returns only the first 2047.
    EXPECT_EQ(ini.ReadString("Form", "Long", ""), longText.substr(0, 2047));
}

TEST(IniFile, StringsWithBlanksOrQuotesAroundReadBackAsWritten)
{
    const std::string path = TestFile();
    // The system's reader drops blanks and one pair of quotes around a value;
    // such texts come out of a read of a quoted value, and a save must not
    // lose what the read gave.
    const std::string cases[] = {" lead", "trail ", "\ttab\t", "\"quoted\"", "'single'", "\"", "\"\"", "x\x1A",
                                 "\"half", "mid \"q\" dle", "plain"};
    TIniFile ini(path);
    for (const std::string& v : cases) {
        ini.WriteString("Form", "myWav01", v);
        // Every case overwrites the same key. The "-" default tells a missing key apart from a
        // value read back as empty.
        EXPECT_EQ(Hex(ini.ReadString("Form", "myWav01", "-")), Hex(v)) << v;
    }
    // A plain value is written as it stands.
    EXPECT_NE(ReadFileBytes(path).find("myWav01=plain"), std::string::npos);
}

TEST(IniFile, MissingFileSectionOrKeyGivesTheDefault)
{
    const std::string path = TestFile();
    // The 7 ms make the default differ from any whole-second value a text could give.
    const TDateTime def = At(2001, 2, 3, 4, 5, 6, 7);
    {
        TIniFile ini(path);
        // A default with trailing blanks comes back untouched.
        EXPECT_EQ(ini.ReadString("Form", "myWav01", "def  "), "def  ");
        EXPECT_EQ(ini.ReadInteger("Form", "Top", 20), 20);
        EXPECT_TRUE(ini.ReadBool("Form", "doDef01", true));
        EXPECT_EQ(ini.ReadDateTime("Form", "StopDTime", def), def);
        EXPECT_FALSE(ini.SectionExists("Form"));
        EXPECT_FALSE(ini.ValueExists("Form", "Top"));
    }
    // Checked after the object's scope has ended.
    EXPECT_FALSE(FileExists(path)) << "reading must not create the file";

    WriteFileBytes(path, "[Other]\r\nTop=5\r\n[Form]\r\nLeft=7\r\nEmpty=\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Missing", "Top", 20), 20);
    // Top exists only in section Other, so Form does not see it.
    EXPECT_EQ(ini.ReadInteger("Form", "Top", 20), 20);
    EXPECT_EQ(ini.ReadInteger("Form", "Left", 20), 7);
    // A key that is there with nothing after it is an empty string, and no
    // number, date-time or boolean.
    EXPECT_EQ(ini.ReadString("Form", "Empty", "def"), "");
    EXPECT_EQ(ini.ReadInteger("Form", "Empty", 20), 20);
    EXPECT_TRUE(ini.ReadBool("Form", "Empty", true));
    EXPECT_EQ(ini.ReadDateTime("Form", "Empty", def), def);
}

TEST(IniFile, SectionsAndKeysExistEraseAndDelete)
{
    const std::string path = TestFile();
    TIniFile ini(path);
    // Erasing or deleting where there is no file is not an error.
    EXPECT_NO_THROW(ini.EraseSection("Form"));  // nothing there yet
    EXPECT_NO_THROW(ini.DeleteKey("Form", "Top"));
    // Nor do those calls create the file.
    EXPECT_FALSE(FileExists(path));

    ini.WriteInteger("Form", "Top", 1);
    ini.WriteInteger("Form", "Left", 2);
    ini.WriteInteger("Other", "X", 3);
    EXPECT_TRUE(ini.SectionExists("form"));
    EXPECT_TRUE(ini.ValueExists("FORM", "left"));
    // A key is looked up only in the section given.
    EXPECT_FALSE(ini.ValueExists("Form", "X"));
    // Section names match whole; "Form" is not found by "Forms".
    EXPECT_FALSE(ini.SectionExists("Forms"));

    ini.DeleteKey("Form", "Top");
    EXPECT_FALSE(ini.ValueExists("Form", "Top"));
    EXPECT_EQ(ini.ReadInteger("Form", "Top", 20), 20);
    EXPECT_TRUE(ini.ValueExists("Form", "Left"));

    ini.EraseSection("Form");
    EXPECT_FALSE(ini.SectionExists("Form"));
    EXPECT_EQ(ini.ReadInteger("Form", "Left", 20), 20);
    EXPECT_EQ(ini.ReadInteger("Other", "X", 0), 3);
    EXPECT_NO_THROW(ini.UpdateFile());
    // The erase removed Form's header as well as its keys, leaving only Other.
    EXPECT_EQ(ReadFileBytes(path), "[Other]\r\nX=3\r\n");
}

TEST(IniFile, EveryObjectReadsTheFileAsItIsNow)
{
    const std::string path = TestFile();
    {
        TIniFile ini(path);
        ini.WriteInteger("Form", "tmpTime01", 600);
    }
    // Rewritten directly on disk after the first object wrote 600.
    WriteFileBytes(path, "[Form]\r\ntmpTime01=42\r\n");  // changed behind the system's back
    TIniFile ini(path);
    // A new object sees 42, not the 600 written earlier.
    EXPECT_EQ(ini.ReadInteger("Form", "tmpTime01", 0), 42);
}

// ---- write errors ------------------------------------------------------------

TEST(IniFile, AFolderInTheFilesPlaceMakesEveryWriteFail)
{
    // The folder's own name ends in the byte 0x5C, so the message must carry
    // the path byte for byte.
    const std::string dir = Scratch() + "\\表";
    // The result is ignored because the folder may remain from an earlier run.
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string path = dir + "\\Kelmo.ini";
    // Puts a folder where the settings file should be, so no write can create the file.
    CreateDirectoryA(path.c_str(), nullptr);
    ASSERT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // " に書き込めません" in Shift-JIS.
    const std::string expected = Hex(path) + "2082C98F9182AB8D9E82DF82DC82B982F1";

    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Form", "TimerNum", 3), 3);  // reading is no error
    // All six calls that change the file, erase and delete among them, are expected to throw.
    const std::function<void()> writes[] = {
        [&] { ini.WriteString("Form", "myWav01", "a"); },
        [&] { ini.WriteInteger("Form", "TimerNum", 3); },
        [&] { ini.WriteBool("Form", "jyo_0", true); },
        [&] { ini.WriteDateTime("Form", "StopDTime", Now()); },
        [&] { ini.EraseSection("Form"); },
        [&] { ini.DeleteKey("Form", "Top"); },
    };
    for (size_t i = 0; i < sizeof writes / sizeof writes[0]; ++i) {
        SCOPED_TRACE("write " + std::to_string(i));
        try {
            writes[i]();
            // Records the miss and lets the loop go on to the next call.
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(Hex(e.Message), expected);
            // ExceptionMessage on the caught exception must give the same bytes as the Message
            // field.
            EXPECT_EQ(Hex(ExceptionMessage(std::current_exception())), expected);
        }
    }
    // UpdateFile does not throw even though every write failed.
    EXPECT_NO_THROW(ini.UpdateFile());
}

TEST(IniFile, AFileReplacedByAFolderFailsDespiteTheSystemsCache)
{
    const std::string path = TestFile();
    TIniFile ini(path);
    ini.WriteInteger("Form", "TimerNum", 3);
    // The file works at first, so the later failure cannot come from a bad path.
    EXPECT_EQ(ini.ReadInteger("Form", "TimerNum", 0), 3);
    ASSERT_TRUE(DeleteFileA(path.c_str()));
    // Replaces the file with a folder of the same name.
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    // The write throws even though writes to this same path succeeded before.
    EXPECT_THROW(ini.WriteInteger("Form", "TimerNum", 4), EIniFileException);
    // The read now gives the default 0, not the 3 written earlier.
    EXPECT_EQ(ini.ReadInteger("Form", "TimerNum", 0), 0);
    // TestFile's DeleteFileA would not remove a folder, so the folder is removed here to keep the
    // path free.
    RemoveDirectoryA(path.c_str());
}

TEST(IniFile, AMissingFolderMakesTheWriteFail)
{
    TIniFile ini(Scratch() + "\\no-such-folder\\Kelmo.ini");
    // Nothing creates the missing folder, so the write throws.
    EXPECT_THROW(ini.WriteInteger("Form", "TimerNum", 3), EIniFileException);
}

// ---- date-times in the settings file -----------------------------------------

TEST(IniFile, DateTimeInTheJapaneseFormatsToTheSecond)
{
    // The tests run under ja_JP: slashes and colons, the long time H:mm:ss
    // (its minutes written as our "n"), the short date as the locale gives it.
    EXPECT_EQ(ShortDateFormat, LocaleText(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE));
    EXPECT_EQ(LongTimeFormat, "H:nn:ss");
    EXPECT_EQ(DateSeparator, '/');
    EXPECT_EQ(TimeSeparator, ':');

    const std::string path = TestFile();
    const TDateTime def = At(2001, 1, 1);
    // stop carries 600 ms and late 999 ms. duration has no date part, so its day is 1899/12/30.
    const TDateTime stop = At(2024, 3, 5, 7, 8, 9, 600), midnight = At(2024, 3, 5),
                    late = At(1999, 12, 31, 23, 59, 59, 999), duration = EncodeTime(1, 2, 3, 0);  // a time on day 0
    {
        TIniFile ini(path);
        ini.WriteDateTime("Form", "StopDTime", stop);
        ini.WriteDateTime("Form", "Midnight", midnight);
        ini.WriteDateTime("Form", "Late", late);
        ini.WriteDateTime("Form", "Duration", duration);
    }
    const LCID user = LOCALE_USER_DEFAULT;
    // Each key's text is exactly what the system writes for the user locale's short date and long
    // time.
    EXPECT_EQ(Hex(ReadFileBytes(path)), Hex("[Form]\r\nStopDTime=" + SystemText(user, stop) + "\r\nMidnight=" +
                                      SystemText(user, midnight) + "\r\nLate=" + SystemText(user, late) +
                                      "\r\nDuration=" + SystemText(user, duration) + "\r\n"));
    // The hour comes without a leading zero: 7, not 07.
    EXPECT_EQ(SystemText(user, stop).substr(SystemText(user, stop).size() - 8), " 7:08:09");
    // At midnight the stored text holds the date only.
    EXPECT_EQ(SystemText(user, midnight).find(' '), std::string::npos);

    TIniFile ini(path);
    // The 600 ms are lost in the text and not rounded, so the read gives 07:08:09 exactly.
    EXPECT_EQ(MilliSecondsBetween(ini.ReadDateTime("Form", "StopDTime", def), At(2024, 3, 5, 7, 8, 9)), 0);
    EXPECT_EQ(MilliSecondsBetween(ini.ReadDateTime("Form", "Midnight", def), midnight), 0);
    // 23:59:59.999 reads back as 23:59:59 on the same day; it does not roll over to 2000.
    EXPECT_EQ(MilliSecondsBetween(ini.ReadDateTime("Form", "Late", def), At(1999, 12, 31, 23, 59, 59)), 0);
    EXPECT_EQ(MilliSecondsBetween(ini.ReadDateTime("Form", "Duration", def), duration), 0);
    // Both forms of the Japanese date read, whatever the locale's choice.
    EXPECT_EQ(MilliSecondsBetween(StrToDateTime("2024/03/05 7:08:09"), At(2024, 3, 5, 7, 8, 9)), 0);
    EXPECT_EQ(MilliSecondsBetween(StrToDateTime("2024/3/5 07:08:09"), At(2024, 3, 5, 7, 8, 9)), 0);
}

TEST(IniFile, UnreadableDateTimeGivesTheDefault)
{
    // Each text fails in one way. There are out-of-range fields (month 13, February 30, February
    // 29 in a non-leap year, year 0, hour 24, minute or second 60), trailing text, a lone hour,
    // the wrong separator, no separators, a missing day and an extra field.
    const char* texts[] = {"abc",
                           "2024/13/01 10:00:00",
                           "2024/02/30",
                           "2023/02/29 1:00:00",
                           "0000/01/01",
                           "2024/03/05 24:00:00",
                           "2024/03/05 10:60:00",
                           "2024/03/05 10:00:60",
                           "2024/03/05 10:00:00 x",
                           "2024/03/05 10",
                           "2024-03-05 10:00:00",
                           "20240305",
                           "2024/03",
                           "2024/03/05/06"};
    const std::string path = TestFile();
    std::string file = "[Form]\r\n";
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i)
        file += "D" + std::to_string(i) + "=" + texts[i] + "\r\n";
    WriteFileBytes(path, file);
    const TDateTime def = At(2001, 2, 3, 4, 5, 6, 7);
    TIniFile ini(path);
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i)
        EXPECT_EQ(ini.ReadDateTime("Form", "D" + std::to_string(i), def), def) << texts[i];
}

// ---- the format engine ---------------------------------------------------------

TEST(SysDate, FormatsFieldsSeparatorsAndLiterals)
{
    FormatGuard guard;
    // Fixed designators keep the expected texts from depending on the locale.
    TimeAMString = "AM";
    TimePMString = "PM";
    // Both end in a letter byte that the engine must not read as a field.
    ASSERT_EQ(Hex("ノ"), "836D");
    ASSERT_EQ(Hex("ド"), "8368");
    const TDateTime morning = At(2009, 2, 3, 4, 5, 6, 789);
    const TDateTime afternoon = At(2009, 12, 31, 16, 7, 8);
    struct Row {
        const char* format;
        char dsep, tsep;
        TDateTime value;
        std::string expected;
    };
    // "/" and ":" in a format print as the row's separators, and field letters ignore case. "mm"
    // right after an hour is minutes, otherwise it is the month. Quoted text is copied as it
    // stands. AMPM uses a 12-hour clock, with 0:30 as 12:30 AM and noon as 12 PM. 9999/12/31
    // 23:59:59.999 prints 23:59:59, not the next day. -1.25 prints 1899/12/29 06:00:00.
    const Row rows[] = {
        {"yyyy/mm/dd", '-', ':', morning, "2009-02-03"},
        {"yy/m/d", '/', ':', morning, "09/2/3"},
        {"d.m.yyyy", '/', ':', morning, "3.2.2009"},
        {"dd/MM/YYYY", '.', ':', morning, "03.02.2009"},
        {"hh:mm:ss", '/', '.', morning, "04.05.06"},  // "mm" after the hour is the minute
        {"h:nn:ss", '/', ':', morning, "4:05:06"},
        {"h:n:s", '/', ':', morning, "4:5:6"},
        {"mm", '/', ':', morning, "02"},
        {"hh 'mm' mm", '/', ':', morning, "04 mm 05"},
        {"\"d\"d", '/', ':', morning, "d3"},
        {"h:nn AMPM", '/', ':', afternoon, "4:07 PM"},
        {"hh:nn ampm", '/', ':', At(2009, 1, 1, 0, 30), "12:30 AM"},
        {"h AMPM", '/', ':', At(2009, 1, 1, 12, 0), "12 PM"},
        {"yyyy'年'm'月'd'日'", '/', ':', morning, "2009年2月3日"},
        {"yyyyノmドd", '/', ':', morning, "2009ノ2ド3"},
        {"yyyy/mm/dd hh:nn:ss", '/', ':', At(1, 1, 1), "0001/01/01 00:00:00"},
        {"yyyy/mm/dd hh:nn:ss", '/', ':', At(9999, 12, 31, 23, 59, 59, 999), "9999/12/31 23:59:59"},
        {"yyyy/mm/dd hh:nn:ss", '/', ':', -1.25, "1899/12/29 06:00:00"},
        {"yyyy/mm/dd hh:nn:ss", '/', ':', 0.5, "1899/12/30 12:00:00"},
    };
    for (const Row& r : rows) {
        // Each row sets its own separators; the guard puts the globals back afterwards.
        DateSeparator = r.dsep;
        TimeSeparator = r.tsep;
        EXPECT_EQ(Hex(FormatDateTime(r.format, r.value)), Hex(r.expected)) << r.format;
    }
}

TEST(SysDate, DateTimeToStrLeavesOutMidnight)
{
    FormatGuard guard;
    guard.Set("yyyy/mm/dd", '/', "h:nn:ss", ':');
    EXPECT_EQ(DateTimeToStr(At(2024, 3, 5)), "2024/03/05");
    // A single millisecond past midnight is enough to print the time.
    EXPECT_EQ(DateTimeToStr(At(2024, 3, 5, 0, 0, 0, 1)), "2024/03/05 0:00:00");
    EXPECT_EQ(DateTimeToStr(At(2024, 3, 5, 0, 0, 1)), "2024/03/05 0:00:01");
    // DateToStr drops the time and TimeToStr drops the date.
    EXPECT_EQ(DateToStr(At(2024, 3, 5, 7, 8, 9)), "2024/03/05");
    EXPECT_EQ(TimeToStr(At(2024, 3, 5, 7, 8, 9)), "7:08:09");
}

TEST(SysDate, TextsRoundTripInOtherOrdersAndSeparators)
{
    FormatGuard guard;
    TimeAMString = "AM";
    TimePMString = "PM";
    FakeClock clock(2024, 6, 1);  // two-digit years fall into 1974..2073
    struct Settings {
        const char* date;
        char dsep;
        const char* time;
        char tsep;
    };
    // The settings mix field order and separators. They put the designator before or after the
    // time, and they use "mm" as minutes after hh.
    const Settings settings[] = {
        {"dd/mm/yyyy", '.', "hh:nn:ss", ':'},
        {"m/d/yyyy", '/', "h:nn:ss AMPM", ':'},
        {"yyyy/m/d", '-', "AMPM h:nn:ss", '.'},
        {"yyyy/mm/dd", '-', "hh:mm:ss", '.'},
        {"yy/mm/dd", '/', "H:nn:ss", ':'},
        {"d/m/yy", '-', "hh:nn:ss", ':'},
    };
    // 1974 and 2073 are the ends of the two-digit-year window, so the yy formats still read these
    // texts back.
    const TDateTime values[] = {At(2024, 3, 5),           At(2024, 3, 5, 7, 8, 9),  At(1999, 12, 31, 23, 59, 59),
                                At(2000, 2, 29, 12, 0, 0), At(1974, 1, 1, 0, 0, 1), At(2073, 12, 31, 12, 30, 0)};
    for (const Settings& s : settings) {
        guard.Set(s.date, s.dsep, s.time, s.tsep);
        for (TDateTime v : values) {
            const std::string text = DateTimeToStr(v);
            TDateTime back = 0;
            ASSERT_TRUE(TryStrToDateTime(text, back)) << s.date << " / " << s.time << ": " << text;
            // All values have zero milliseconds, so the round trip must come back exact.
            EXPECT_EQ(MilliSecondsBetween(back, v), 0) << text;
        }
    }
    guard.Set("dd/mm/yyyy", '.', "hh:nn:ss", ':');
    TDateTime v;
    // A year-first text is refused while the order is day-month-year.
    EXPECT_FALSE(TryStrToDateTime("2024.03.05", v));  // not in the day-month-year order
    // Blanks around fields are skipped, and a time with no seconds is accepted.
    EXPECT_TRUE(TryStrToDateTime(" 5 . 3 . 2024   7:08 ", v));  // lenient about blanks and seconds
    EXPECT_EQ(MilliSecondsBetween(v, At(2024, 3, 5, 7, 8)), 0);

    guard.Set("yy/mm/dd", '/', "hh:nn:ss", ':');
    const struct {
        const char* text;
        int year;
    } years[] = {{"74/01/01", 1974}, {"73/01/01", 2073}, {"00/01/01", 2000}, {"0099/01/01", 99}};
    for (const auto& y : years) {
        ASSERT_TRUE(TryStrToDate(y.text, v)) << y.text;
        uint16_t yy, mm, dd;
        DecodeDate(v, yy, mm, dd);
        EXPECT_EQ(yy, y.year) << y.text;
    }
}

TEST(SysDate, AmPmAndTimesAlone)
{
    FormatGuard guard;
    guard.Set("yyyy/mm/dd", '/', "h:nn:ss AMPM", ':');
    TimeAMString = "午前";
    TimePMString = "午後";
    // 13:05 prints as 1 o'clock with the PM designator after the time, as the long time puts it.
    EXPECT_EQ(Hex(TimeToStr(EncodeTime(13, 5, 0, 0))), Hex("1:05:00 午後"));
    const struct {
        const char* text;
        // A designator with hour 13 or hour 0 is refused. Lowercase "pm" still reads as noon
        // although TimePMString holds 午後. "午前 12:00" is midnight, and a time without seconds
        // reads, but a lone hour or a trailing separator does not.
        int secs;  // -1: not a time
    } rows[] = {{"1:05:00 午後", 13 * 3600 + 300}, {"午前 12:00", 0},      {"12:00:00 pm", 12 * 3600},
                {"11:59:59 AM", 43199},           {"13:00 PM", -1},      {"0:30 AM", -1},
                {"23:59:59", 86399},              {"7:08", 7 * 3600 + 480}, {"7", -1},
                {"7:", -1},                        {"7:08:", -1},         {"", -1}};
    for (const auto& r : rows) {
        TDateTime t = 99;
        const bool ok = TryStrToTime(r.text, t);
        EXPECT_EQ(ok, r.secs >= 0) << r.text;
        if (ok && r.secs >= 0) {
            // A time alone counts in milliseconds from midnight of day 0, so 1:05 PM is
            // 47,100,000.
            EXPECT_EQ(DateTimeToMSecs(t), r.secs * 1000LL) << r.text;
        }
    }
    // A date-time text of a time alone is that time on day 0.
    TDateTime v;
    ASSERT_TRUE(TryStrToDateTime("7:08:09", v));
    // (7·3600 + 8·60 + 9)·1000 = 25,689,000 ms on day 0.
    EXPECT_EQ(DateTimeToMSecs(v), (7 * 3600 + 8 * 60 + 9) * 1000LL);
}

TEST(SysDate, ConversionErrorsRaiseEConvertError)
{
    FormatGuard guard;
    guard.Set("yyyy/mm/dd", '/', "h:nn:ss", ':');
    try {
        StrToDateTime("abc");
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        // The message quotes the text that failed.
        EXPECT_NE(e.Message.find("'abc'"), std::string::npos) << e.Message;
    }
    // Date and time texts are not accepted in each other's place.
    EXPECT_THROW(StrToDate("10:00:00"), EConvertError);
    EXPECT_THROW(StrToTime("2024/01/01"), EConvertError);
    EXPECT_NO_THROW(StrToDate("2024/01/01"));
    EXPECT_NO_THROW(StrToTime("10:00:00"));
    TDateTime untouched = 1234.5;
    EXPECT_FALSE(TryStrToDateTime("2024/01/32", untouched));
    // A failed Try leaves its output exactly as it was.
    EXPECT_EQ(untouched, 1234.5);

    // 1900 is not a leap year, while 2024 is. The others are outside the ranges of year 1..9999,
    // month 1..12 and the month's days.
    const uint16_t badDates[][3] = {{1900, 2, 29}, {2023, 2, 29}, {2024, 4, 31}, {0, 1, 1},
                                    {10000, 1, 1}, {2024, 13, 1}, {2024, 0, 1},  {2024, 1, 0}};
    for (const auto& d : badDates) EXPECT_THROW(EncodeDate(d[0], d[1], d[2]), EConvertError) << d[0] << "-" << d[1];
    // Each time field is one past its largest value.
    const uint16_t badTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
    for (const auto& t : badTimes) EXPECT_THROW(EncodeTime(t[0], t[1], t[2], t[3]), EConvertError);
}

TEST(SysDate, FormatsAreReadBeforeOtherUnitsStart)
{
    // The copies taken during static initialization already hold the user locale's formats.
    EXPECT_EQ(gStartupDateFormat, LocaleText(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE));
    EXPECT_EQ(gStartupTimeFormat, "H:nn:ss");
}

TEST(SysDate, LocaleFormatsAreTranslated)
{
    FormatGuard guard;
    const LCID english = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
    GetFormatSettings(english);
    EXPECT_EQ(ShortDateFormat, LocaleText(english, LOCALE_SSHORTDATE));
    // The locale's "mm" minutes become "nn" and "tt" becomes AMPM, giving the long time in the
    // next line.
    EXPECT_EQ(LocaleText(english, LOCALE_STIMEFORMAT), "h:mm:ss tt");
    EXPECT_EQ(LongTimeFormat, "h:nn:ss AMPM");

    // Our texts are the system's own for the same locale: separators, field
    // order, padding, a separator after the day (Korean), the designator
    // before the time (Korean) or after it (English), the same separator for
    // dates and times (Finnish). Each text reads back to the same second.
    const LCID locales[] = {
        english,
        MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT),
        MAKELCID(MAKELANGID(LANG_FINNISH, SUBLANG_DEFAULT), SORT_DEFAULT),
        MAKELCID(MAKELANGID(LANG_KOREAN, SUBLANG_DEFAULT), SORT_DEFAULT),
        MAKELCID(MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), SORT_DEFAULT),
    };
    // The values cover evening, 0:30 (12 AM), noon, midnight with the date alone, and single-digit
    // fields that test padding.
    const TDateTime values[] = {At(2024, 3, 5, 19, 8, 9), At(2024, 12, 25, 0, 30, 0), At(2009, 10, 11, 12, 13, 14),
                                At(2024, 3, 5), At(1999, 1, 1, 9, 5, 7)};
    for (LCID lcid : locales) {
        GetFormatSettings(lcid);
        for (TDateTime v : values) {
            const std::string text = DateTimeToStr(v);
            // Byte for byte the same as the system's text for that locale.
            EXPECT_EQ(Hex(text), Hex(SystemText(lcid, v))) << std::hex << lcid << ": " << text;
            TDateTime back = 0;
            ASSERT_TRUE(TryStrToDateTime(text, back)) << std::hex << lcid << ": " << text;
            EXPECT_EQ(MilliSecondsBetween(back, v), 0) << text;
        }
    }

    // With no argument the user default comes back, so the long time is again H:nn:ss.
    GetFormatSettings();
    EXPECT_EQ(LongTimeFormat, "H:nn:ss");
}

// ---- values, the clock and the resume arithmetic ---------------------------------

TEST(SysDate, EncodeAndDecodeEveryDay)
{
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2 and 2000-01-01 is day 36526.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);

    // Every day of the years 1..9999, one after the other.
    uint16_t py = 1, pm = 1, pd = 1;
    // About 3.65 million days, each decoded and then encoded back.
    for (int day = -693593; day <= 2958465; ++day) {
        uint16_t y, m, d;
        DecodeDate(day, y, m, d);
        if (day > -693593) {
            // The next day is either one day later in the same month, the 1st of the next month,
            // or January 1 after December 31.
            const bool next = (y == py && m == pm && d == pd + 1) || (y == py && m == pm + 1 && d == 1) ||
                              (y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31);
            ASSERT_TRUE(next) << day << ": " << y << "-" << m << "-" << d;
            if (m != pm || y != py) {
                // On a change of month the previous day must be the month's last, taken from
                // MonthDays for leap or common years.
                ASSERT_EQ(pd, MonthDays[IsLeapYear(py)][pm - 1]) << py << "-" << pm;
            }
        }
        ASSERT_EQ(EncodeDate(y, m, d), day);
        py = y, pm = m, pd = d;
    }
    EXPECT_EQ(py, 9999);

    uint16_t h, mi, s, ms, y, mo, d;
    DecodeTime(At(2024, 3, 5, 23, 59, 59, 999), h, mi, s, ms);
    // Packs hour, minute and second into one number: 23, 59, 59 gives 235959.
    EXPECT_EQ((h * 100 + mi) * 100 + s, 235959);
    EXPECT_EQ(ms, 999);
    // Before 1899-12-30 the fraction still counts forward from midnight.
    DecodeDate(-1.25, y, mo, d);
    DecodeTime(-1.25, h, mi, s, ms);
    // The integer part -1 gives 1899-12-29, and the 0.25 fraction is 06:00 counted forward from
    // that midnight.
    EXPECT_EQ(y * 10000 + mo * 100 + d, 18991229);
    EXPECT_EQ(h, 6);
    // -1.25 is 18 hours before day 0's midnight on the time line, not the 30 hours a plain
    // difference of the doubles gives.
    EXPECT_EQ(MilliSecondsBetween(0.0, -1.25), 18 * 3600000LL);
}

TEST(SysDate, NowHasMillisecondsFromTheRealClock)
{
    // Makes sure no FakeClock is still installed from another test.
    ASSERT_NE(SysDateGetLocalTime, &FakeLocalTime);
    bool sawMs = false;
    const double start = NowMs();
    // Tries for up to 500 ms for a reading with nonzero milliseconds.
    while (!sawMs && NowMs() - start < 500) {
        SYSTEMTIME st;
        GetLocalTime(&st);
        const TDateTime now = Now();
        const TDateTime sys = At(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
        // GetLocalTime is read before Now, so Now can only be as late or later, by less than a
        // second.
        const int64_t diff = MilliSecondsBetween(now, sys);
        ASSERT_GE(diff, 0);
        ASSERT_LT(diff, 1000);
        uint16_t h, m, s, ms;
        DecodeTime(now, h, m, s, ms);
        sawMs = ms != 0;
        // Lets the clock move between tries.
        Sleep(7);
    }
    EXPECT_TRUE(sawMs);
    // Date is Now's whole day number with the time dropped.
    EXPECT_EQ(Date(), static_cast<double>(static_cast<int64_t>(Now())));
}

TEST(SysDate, TheClockSeamGivesNowDateAndTime)
{
    FakeClock clock(2024, 3, 5, 10, 3, 20, 500);
    // Now, Date and Time all take their value through the seam.
    EXPECT_EQ(MilliSecondsBetween(Now(), At(2024, 3, 5, 10, 3, 20, 500)), 0);
    EXPECT_EQ(Date(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(Time(), EncodeTime(10, 3, 20, 500));
}

TEST(SysDate, MilliSecondsBetweenNowAndASavedMomentAreExact)
{
    FormatGuard guard;
    GetFormatSettings();
    // The stop time goes through its text, as it does through the file.
    auto stored = [](TDateTime t) { return StrToDateTime(DateTimeToStr(t)); };
    struct Row {
        TDateTime stop, now;
        int64_t ms;
    };
    // The rows give 3 min 20.5 s as 200,500 ms, a midnight crossing of 20 s, and 25 h as
    // 90,000,000 ms. There is also a stop after now, which gives a negative result, and a year
    // boundary.
    const Row rows[] = {
        {At(2024, 3, 5, 10, 0, 0), At(2024, 3, 5, 10, 3, 20, 500), 200500},
        {At(2024, 3, 5, 23, 59, 50), At(2024, 3, 6, 0, 0, 10), 20000},
        {At(2024, 3, 5, 10, 0, 0), At(2024, 3, 6, 11, 0, 0), 90000000},
        {At(2024, 3, 5, 10, 5, 0), At(2024, 3, 5, 10, 0, 0), -300000},  // now before the stop
        {At(2024, 3, 5, 10, 0, 0), At(2024, 3, 5, 10, 0, 0, 999), 999},
        {At(2024, 3, 5, 10, 0, 0), At(2024, 3, 5, 10, 0, 1), 1000},
        {At(2024, 12, 31, 23, 59, 59), At(2025, 1, 1, 0, 0, 0), 1000},
    };
    for (const Row& r : rows) EXPECT_EQ(MilliSecondsBetween(r.now, stored(r.stop)), r.ms) << DateTimeToStr(r.stop);

    // Whole seconds apart stay whole seconds apart for times and dates spread
    // over decades, where (now - stop) * 86400 truncated would lose one.
    int lost = 0;
    for (int i = 0; i < 20000; ++i) {
        // The prime multipliers spread stop times over the day and gaps over up to three days.
        const int32_t stopSec = (i * 7919) % SecsPerDay, gap = (i * 104729) % (3 * SecsPerDay);
        // Years 1990..2069, with days kept to 1..28 so every month is valid.
        const TDateTime stop = At(1990 + i % 80, 1 + i % 12, 1 + i % 28, stopSec / 3600, stopSec / 60 % 60, stopSec % 60);
        const int64_t nowMs = DateTimeToMSecs(stop) + gap * 1000LL;
        // As the clock makes it: the day number plus the fraction of the day.
        const TDateTime now =
            static_cast<double>(nowMs / MSecsPerDay) + static_cast<double>(nowMs % MSecsPerDay) / MSecsPerDay;
        ASSERT_EQ(MilliSecondsBetween(now, stored(stop)), gap * 1000LL) << DateTimeToStr(stop) << " + " << gap;
        // Counts the cases where truncating (now - stop)·86400 falls one second short.
        if (static_cast<int64_t>((now - stop) * SecsPerDay) != gap) ++lost;
    }
    // Without such cases the sweep would not show that MilliSecondsBetween avoids that loss.
    EXPECT_GT(lost, 0) << "the sweep should hold cases where plain truncation drifts";
}

}  // namespace
