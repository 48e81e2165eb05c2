// The countdown window built from its real form data: resume, the settings
// file, the drag strip, the shortcuts, the alarms, the countdown, closing and
// the timer-count switch. Key state, sounds and the clock go through fakes.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Application.h"
#include "Kelmou.h"
#include "Kelmou8.h"
#include "SysUtils.h"
#include "TestFakes.h"
#include "TestUtil.h"

namespace {

// ---- a start of this program by the timer-count switch ----------------------------
// The switch starts the running executable again, which here is this test
// program. Such a child writes its command line to the file the variable
// names and ends before it runs any test.
const char* const kLaunchVar = "KZ_KELMO_LAUNCH_MARKER";

[[maybe_unused]] const bool gIsLaunchedChild = [] {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA(kLaunchVar, path, sizeof path);
    if (n == 0 || n >= sizeof path) return false;
    if (FILE* f = std::fopen(path, "wb")) {
        std::fputs(GetCommandLineA(), f);
        std::fclose(f);
    }
    ExitProcess(0);
}();

// ---- the settings file ---------------------------------------------------------------

std::string Ini() { return SettingsPath(); }

void RemoveIni()
{
    RemoveFileOrFolder(Ini());
    DeleteFileA((Ini() + ".switch").c_str());  // put aside by the switch test
}

void WriteIni(const std::vector<std::string>& lines) { WriteIniLines(Ini(), lines); }
IniContent ReadIni() { return ReadIniFile(Ini()); }

// The 53 keys of a save, in the order of their writes.
std::vector<std::string> SavedKeys()
{
    std::vector<std::string> k{"Top", "Left"};
    for (const char* stem : {"myTime", "tmpTime", "mySC", "mySCS", "mySAC"})
        for (int i = 1; i <= 7; ++i) k.push_back(Format("%s%02d", stem, i));
    k.push_back("jyo_0");
    for (int i = 1; i <= 7; ++i) k.push_back(Format("doDef%02d", i));
    for (int i = 1; i <= 7; ++i) k.push_back(Format("myWav%02d", i));
    k.push_back("StopDTime");
    return k;
}

// ---- windows -------------------------------------------------------------------------

// A window made from its form data as the program makes it: constructor, then
// the create event, which reads the settings file as it is now. Never shown,
// so making and freeing it is quick.
template <class T> std::unique_ptr<T> NewWindow()
{
    auto f = std::make_unique<T>(nullptr);
    f->AfterConstruction();
    return f;
}

std::string Num(int64_t v) { return std::to_string(v); }

// The invariant of a stopped and of a running timer K.
void ExpectStopped(TCountdownForm* f, int K, const std::string& label)
{
    SCOPED_TRACE("timer " + Num(K) + " stopped");
    EXPECT_FALSE(f->FRunning[K - 1]);
    EXPECT_EQ(f->tmpTime[K - 1], 0);
    EXPECT_FALSE(f->ThreadTimer[K - 1]->GetEnabled());
    EXPECT_TRUE(f->RBtn[K - 1]->GetToggle());
    EXPECT_EQ(f->Lb[K - 1]->GetCaption(), label);
}

void ExpectRunning(TCountdownForm* f, int K, int32_t left)
{
    SCOPED_TRACE("timer " + Num(K) + " running");
    EXPECT_TRUE(f->FRunning[K - 1]);
    EXPECT_EQ(f->tmpTime[K - 1], left);
    EXPECT_TRUE(f->ThreadTimer[K - 1]->GetEnabled());
    EXPECT_FALSE(f->RBtn[K - 1]->GetToggle());
    EXPECT_EQ(f->Lb[K - 1]->GetCaption(), Num(left));
}

// Waits until neither sound box plays any more.
void WaitSoundsDone(TCountdownForm* f)
{
    EXPECT_TRUE(PumpUntil([f] { return !f->SoundBox1->Playing() && !f->SoundBox2->Playing(); }, 5000));
}

class Kelmo : public ::testing::Test {
protected:
    void SetUp() override
    {
        gKeysHeld.clear();
        gKeysPressedSince.clear();
        gKeyQueries.clear();
        ResetBoxCalls();
        gBoxPlayMs = 0;
        gSndCalls.clear();
        gSndResult = TRUE;
        ControlsGetAsyncKeyState = &FakeKeyState;
        KelmoSndPlaySound = &FakeSndPlay;
        SndBoxPlaySound = &FakeBoxPlay;
        RemoveIni();
    }
    void TearDown() override
    {
        gKeysHeld.clear();
        gKeysPressedSince.clear();
        RestoreRealClock();
        SetEnvironmentVariableA(kLaunchVar, nullptr);
        RemoveIni();
    }
};

// ---- resume ----------------------------------------------------------------------------

TEST(ResumeElapsed, WholeSecondsOfAllTheTimeThatPassedAndNoneForAClockSetBack)
{
    struct Case {
        const char* what;
        TDateTime stop, now;
        int64_t want;
    };
    const Case cases[] = {
        {"same moment", At(2024, 5, 6, 10), At(2024, 5, 6, 10), 0},
        {"200.5 s", At(2024, 5, 6, 10), At(2024, 5, 6, 10, 3, 20, 500), 200},
        {"999 ms", At(2024, 5, 6, 10), At(2024, 5, 6, 10, 0, 0, 999), 0},
        {"one second", At(2024, 5, 6, 10, 0, 0, 500), At(2024, 5, 6, 10, 0, 1, 500), 1},
        {"over midnight", At(2024, 5, 6, 23, 59, 50), At(2024, 5, 7, 0, 0, 10), 20},
        {"over the year's end", At(2023, 12, 31, 23, 59, 59), At(2024, 1, 1, 0, 0, 1), 2},
        {"25 hours, the day counts", At(2024, 5, 6, 10), At(2024, 5, 7, 11), 90000},
        {"ten years", At(2014, 1, 1), At(2024, 1, 1), 3652LL * 86400},
        {"clock set back 5 minutes", At(2024, 5, 6, 10, 5), At(2024, 5, 6, 10), 0},
        {"clock set back 1 ms", At(2024, 5, 6, 10, 0, 0, 1), At(2024, 5, 6, 10), 0},
        {"clock set back a day", At(2024, 5, 7, 10), At(2024, 5, 6, 10), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ResumeElapsed(c.stop, c.now), c.want);
    }
}

TEST_F(Kelmo, ResumeTimersRunsWhatIsLeftPlusOneAndDropsWhatRanOut)
{
    auto f = NewWindow<TForm3>();
    struct Case {
        const char* what;
        int32_t saved;
        TDateTime stop, now;
        bool runs;
        int32_t left;
    };
    const TDateTime ten = At(2024, 5, 6, 10);
    const Case cases[] = {
        {"200.5 s later", 600, ten, At(2024, 5, 6, 10, 3, 20, 500), true, 401},
        {"over midnight", 600, At(2024, 5, 6, 23, 59, 50), At(2024, 5, 7, 0, 0, 10), true, 581},
        {"25 hours later", 7200, ten, At(2024, 5, 7, 11), false, 0},
        {"two days of three", 3 * 86400, ten, At(2024, 5, 8, 10), true, 86401},
        {"clock set back 5 minutes", 600, At(2024, 5, 6, 10, 5), ten, true, 601},
        {"5 left, 4 passed", 5, ten, At(2024, 5, 6, 10, 0, 4, 999), true, 2},
        {"5 left, 5 passed", 5, ten, At(2024, 5, 6, 10, 0, 5), false, 0},
        {"5 left, 6 passed", 5, ten, At(2024, 5, 6, 10, 0, 6), false, 0},
        {"1 left at once", 1, ten, ten, true, 2},
        {"the largest count at once", 2147483647, ten, ten, true, 2147483647},
        {"stopped", 0, ten, ten, false, 0},
        {"negative", -5, ten, ten, false, 0},
        {"most negative", -2147483647 - 1, ten, ten, false, 0},
    };
    const int32_t above[4] = {1000, -5, 2147483647, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f->tmpTime[0] = c.saved;
        f->tmpTime[1] = 0;
        f->tmpTime[2] = 0;
        for (int i = 0; i < 4; ++i) f->tmpTime[3 + i] = above[i];
        f->ResumeTimers(c.stop, c.now);
        if (c.runs) {
            ExpectRunning(f.get(), 1, c.left);
        } else {
            EXPECT_FALSE(f->FRunning[0]);
            EXPECT_EQ(f->tmpTime[0], 0);
            EXPECT_FALSE(f->ThreadTimer[0]->GetEnabled());
            EXPECT_TRUE(f->RBtn[0]->GetToggle());
        }
        for (int K = 2; K <= 3; ++K) {
            EXPECT_FALSE(f->FRunning[K - 1]);
            EXPECT_FALSE(f->ThreadTimer[K - 1]->GetEnabled());
        }
        // Timers the window does not show are only kept.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(f->tmpTime[3 + i], above[i]);
        for (int i = 3; i < 7; ++i) EXPECT_FALSE(f->FRunning[i]);
        f->StopTimer(1);
    }
    // A timer whose time ran out while the program was closed gives no alarm.
    PumpFor(50);
    EXPECT_TRUE(BoxCalls().empty());
    EXPECT_TRUE(gSndCalls.empty());
}

TEST_F(Kelmo, ResumeTimersResumesEveryTimerOfTheWindow)
{
    auto f = NewWindow<TForm7>();
    for (int i = 0; i < 7; ++i) f->tmpTime[i] = 100 * (i + 1);
    f->ResumeTimers(At(2024, 5, 6, 10), At(2024, 5, 6, 10, 0, 10));
    for (int K = 1; K <= 7; ++K) ExpectRunning(f.get(), K, 100 * K - 9);
    for (int K = 1; K <= 7; ++K) f->StopTimer(K);
}

// The whole start: the file's saved counts and moment against the clock.
TEST_F(Kelmo, FormCreateResumesFromTheFileAgainstTheClock)
{
    struct Case {
        const char* what;
        std::string stopLine;
        uint16_t h, mi, s, ms;
        int32_t left1;
        bool timer2Runs;  // it had 5 s left
    };
    const std::string stop = "StopDTime=" + DateTimeToStr(At(2024, 5, 6, 10));
    const Case cases[] = {
        {"5.25 s after the save", stop, 10, 0, 5, 250, 596, false},
        {"no moment saved", "", 10, 0, 5, 250, 601, true},
        {"a moment that does not read", "StopDTime=gestern", 10, 0, 5, 250, 601, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIni({"[Form]", "TimerNum=7", "Top=150", "Left=200", "myTime01=300", "tmpTime01=600", "myTime02=77",
                  "tmpTime02=5", "tmpTime06=1234", "jyo_0=1", c.stopLine});
        FixedClock clock(2024, 5, 6, c.h, c.mi, c.s, c.ms);
        auto f = NewWindow<TForm3>();
        ExpectRunning(f.get(), 1, c.left1);
        // After 5 s, timer 2 stays stopped, silently.
        if (c.timer2Runs)
            ExpectRunning(f.get(), 2, 6);
        else
            ExpectStopped(f.get(), 2, "0");
        ExpectStopped(f.get(), 3, "0");
        EXPECT_EQ(f->tmpTime[5], 1234);
        EXPECT_FALSE(f->FRunning[5]);
        EXPECT_TRUE(f->jyo_0);
        EXPECT_TRUE(f->N1->GetChecked());
        EXPECT_EQ(f->GetLeft(), 200);
        EXPECT_EQ(f->GetTop(), 150);
        EXPECT_EQ(ReadIni().Value("TimerNum"), "3");
        for (int K = 1; K <= 3; ++K) f->StopTimer(K);
    }
    EXPECT_TRUE(BoxCalls().empty());
    EXPECT_TRUE(gSndCalls.empty());
}

// ---- the settings file -----------------------------------------------------------------

TEST_F(Kelmo, WithoutAFileTheDefaultsAndAFileWithTheTimerCountOnly)
{
    {
        auto f = NewWindow<TForm3>();
        EXPECT_EQ(ReadFileBytes(Ini()), "[Form]\r\nTimerNum=3\r\n");
        EXPECT_EQ(f->GetLeft(), 20);
        EXPECT_EQ(f->GetTop(), 20);
        EXPECT_EQ(f->GetClientWidth(), 110);
        EXPECT_EQ(f->GetClientHeight(), 52);
        const char* labels[] = {"7200", "300", "60"};
        for (int K = 1; K <= 3; ++K) ExpectStopped(f.get(), K, labels[K - 1]);
        const int32_t times[] = {7200, 300, 60, 300, 300, 300, 300}, digits[] = {5, 6, 7, 1, 2, 3, 4};
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(f->myTime[i], times[i]);
            EXPECT_EQ(f->tmpTime[i], 0);
            EXPECT_EQ(f->mySC[i], digits[i]);
            EXPECT_EQ(f->mySCS[i], 0);
            EXPECT_EQ(f->mySAC[i], 0);
            EXPECT_TRUE(f->doDef[i]);
            EXPECT_EQ(f->myWav[i], "");
            EXPECT_FALSE(f->FRunning[i]);
        }
        EXPECT_FALSE(f->jyo_0);
        EXPECT_FALSE(f->N1->GetChecked());
        EXPECT_TRUE(f->FSaveOnClose);
        EXPECT_EQ(f->FKeyDown[10], 0);
    }
    RemoveIni();
    auto f7 = NewWindow<TForm7>();
    EXPECT_EQ(ReadFileBytes(Ini()), "[Form]\r\nTimerNum=7\r\n");
    EXPECT_EQ(f7->GetClientWidth(), 246);
    const char* labels[] = {"7200", "300", "60", "300", "300", "300", "300"};
    for (int K = 1; K <= 7; ++K) ExpectStopped(f7.get(), K, labels[K - 1]);
}

TEST_F(Kelmo, ValuesAreReadInTheirEncodingsAndSavedBackUnchanged)
{
    // 表 ends in the byte 0x5C in Shift-JIS.
    const std::string wav = "C:\\表\\a b.wav";
    WriteIni({"[Form]", "TimerNum=7", "Top=-30", "Left=1500", "myTime01=abc", "myTime02=0x1E", "myTime03=$1E",
              "myTime04=-5", "myTime05=", "myTime06=2147483647", "myTime07=-2147483648", "tmpTime02=-5",
              "tmpTime04=-7", "tmpTime05=2147483647", "tmpTime06=300", "mySC01=42", "mySC02=-1", "mySC03=10",
              "mySCS01=-3", "mySCS02=2", "mySAC01=9", "mySAC02=-1", "jyo_0=2", "doDef01=yes", "doDef02=0",
              "doDef03=2", "doDef04=", "doDef05=-1", "myWav01=" + wav, "myWav02=",
              "StopDTime=" + DateTimeToStr(Now())});
    auto f = NewWindow<TForm3>();
    const int32_t times[] = {7200, 30, 30, -5, 300, 2147483647, -2147483647 - 1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(f->myTime[i], times[i]) << i;
    const int32_t tmp[] = {0, 0, 0, -7, 2147483647, 300, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(f->tmpTime[i], tmp[i]) << i;
    for (int K = 1; K <= 3; ++K) EXPECT_FALSE(f->FRunning[K - 1]);
    EXPECT_EQ(f->mySC[0], 42);
    EXPECT_EQ(f->mySC[1], -1);
    EXPECT_EQ(f->mySC[2], 10);
    EXPECT_EQ(f->mySCS[0], -3);
    EXPECT_EQ(f->mySCS[1], 2);
    EXPECT_EQ(f->mySAC[0], 9);
    EXPECT_EQ(f->mySAC[1], -1);
    EXPECT_TRUE(f->jyo_0);
    EXPECT_TRUE(f->N1->GetChecked());
    const bool defs[] = {true, false, true, true, true, true, true};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(f->doDef[i], defs[i]) << i;
    EXPECT_EQ(Hex(f->myWav[0]), Hex(wav));
    EXPECT_EQ(f->myWav[1], "");
    // The position is taken as it is, off the screen or not.
    EXPECT_EQ(f->GetLeft(), 1500);
    EXPECT_EQ(f->GetTop(), -30);
    for (int K = 1; K <= 3; ++K) EXPECT_EQ(f->Lb[K - 1]->GetCaption(), "0");

    {
        TIniFile settings(Ini());
        f->SaveSettings(settings, f->GetLeft());
    }
    const IniContent c = ReadIni();
    const std::pair<const char*, std::string> saved[] = {
        {"TimerNum", "3"},         {"Top", "-30"},           {"Left", "1500"},
        {"myTime01", "7200"},      {"myTime02", "30"},       {"myTime03", "30"},
        {"myTime04", "-5"},        {"myTime05", "300"},      {"myTime06", "2147483647"},
        {"myTime07", "-2147483648"}, {"tmpTime02", "0"},     {"tmpTime04", "-7"},
        {"tmpTime05", "2147483647"}, {"tmpTime06", "300"},   {"mySC01", "42"},
        {"mySC02", "-1"},          {"mySC03", "10"},         {"mySCS01", "-3"},
        {"mySCS02", "2"},          {"mySAC01", "9"},         {"mySAC02", "-1"},
        {"jyo_0", "1"},            {"doDef01", "1"},         {"doDef02", "0"},
        {"doDef03", "1"},          {"doDef04", "1"},         {"doDef05", "1"},
        {"myWav01", wav},          {"myWav02", ""},
    };
    for (const auto& s : saved) EXPECT_EQ(Hex(c.Value(s.first)), Hex(s.second)) << s.first;
}

TEST_F(Kelmo, AWriteThatFailsAtTheStartLeavesTheValuesLoadedAndNothingResumed)
{
    // A folder in the file's place: every read gives its default and the
    // write of the timer count fails.
    ASSERT_TRUE(CreateDirectoryA(Ini().c_str(), nullptr));
    auto f = NewWindow<TForm3>();
    ASSERT_EQ(gErrorBox.size(), 1u);
    EXPECT_EQ(Hex(gErrorBox[0]), Hex(Ini()) + kCannotWriteHex);
    gErrorBox.clear();
    EXPECT_EQ(f->GetLeft(), 20);
    EXPECT_EQ(f->GetClientWidth(), 110);
    EXPECT_EQ(f->myTime[0], 7200);
    EXPECT_TRUE(f->FSaveOnClose);
    // The labels still show the form data's "0", and the menu has no mark.
    for (int K = 1; K <= 3; ++K) EXPECT_EQ(f->Lb[K - 1]->GetCaption(), "0");
    EXPECT_FALSE(f->N1->GetChecked());
}

// ---- closing ------------------------------------------------------------------------------

TEST_F(Kelmo, FormCloseSavesThe53KeysAndNotTheTimerCountWithRunningTimersLive)
{
    auto f = NewWindow<TForm3>();
    f->SetLeft(321);
    f->SetTop(87);
    f->StartTimer(2);
    f->TimerTick(2);
    f->TimerTick(2);
    f->myWav[6] = "x.wav";
    RemoveIni();
    {
        FixedClock clock(2024, 5, 6, 10, 20, 30, 250);
        TCloseAction action = caHide;
        f->OnClose(f.get(), action);  // the handler the form data binds
        EXPECT_EQ(action, caHide);
    }
    const IniContent c = ReadIni();
    EXPECT_EQ(c.sections, std::vector<std::string>{"[Form]"});
    EXPECT_EQ(c.Keys(), SavedKeys());
    EXPECT_FALSE(c.Has("TimerNum"));
    EXPECT_EQ(c.Value("Top"), "87");
    EXPECT_EQ(c.Value("Left"), "321");
    EXPECT_EQ(c.Value("tmpTime02"), "298");
    EXPECT_EQ(c.Value("tmpTime01"), "0");
    EXPECT_EQ(c.Value("myWav07"), "x.wav");
    EXPECT_EQ(c.Value("StopDTime"), DateTimeToStr(At(2024, 5, 6, 10, 20, 30)));
    // The close neither stops nor changes a timer.
    ExpectRunning(f.get(), 2, 298);
    f->StopTimer(2);
}

// A clock beyond the year 9999 (the system's goes to 30827): the moment of
// the save is written as the last one a text holds, which the next start reads.
TEST_F(Kelmo, ASaveWithTheClockBeyondTheWritableYearsWritesAStopTimeThatReadsBack)
{
    auto f = NewWindow<TForm3>();
    RemoveIni();
    {
        FixedClock clock(30827, 12, 31, 23, 59, 59);
        TCloseAction action = caHide;
        f->OnClose(f.get(), action);
    }
    const std::string text = ReadIni().Value("StopDTime");
    EXPECT_EQ(text, "9999/12/31 23:59:59");
    TDateTime back = 0;
    EXPECT_TRUE(TryStrToDateTime(text, back)) << text;
}

TEST_F(Kelmo, NothingIsWrittenWhenSavingOnCloseIsOff)
{
    auto f = NewWindow<TForm3>();
    RemoveIni();
    f->FSaveOnClose = false;
    TCloseAction action = caHide;
    f->OnClose(f.get(), action);
    EXPECT_FALSE(FileExists(Ini()));
    SendMessageA(f->Handle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_FALSE(FileExists(Ini()));
}

TEST_F(Kelmo, TheEndOfTheSessionSavesAsAClose)
{
    auto f = NewWindow<TForm3>();
    f->SetLeft(222);
    RemoveIni();
    SendMessageA(f->Handle(), WM_ENDSESSION, FALSE, 0);  // the session goes on
    EXPECT_FALSE(FileExists(Ini()));
    SendMessageA(f->Handle(), WM_ENDSESSION, TRUE, 0);
    const IniContent c = ReadIni();
    EXPECT_EQ(c.Keys(), SavedKeys());
    EXPECT_EQ(c.Value("Left"), "222");
}

TEST_F(Kelmo, AClosingSoundThatEndsDuringTheSessionEndSaveClosesWithoutWritingAgain)
{
    auto f = NewWindow<TForm3>();
    CloseCount seen;
    CountCloses(f.get(), seen);
    EXPECT_FALSE(WrittenAfterTheSessionEndSave(f.get(), [&] { f->RBtnX->OnClick(f->RBtnX); }, Ini(), seen));
    EXPECT_EQ(seen.closes, 1);
}

TEST_F(Kelmo, ACloseThatCannotWriteKeepsTheWindowOpenAndALaterCloseSaves)
{
    auto f = NewWindow<TForm3>();
    f->Show();
    PumpFor(100);
    const HWND h = f->Handle();
    ASSERT_TRUE(IsWindowVisible(h));
    RemoveIni();
    ASSERT_TRUE(CreateDirectoryA(Ini().c_str(), nullptr));
    SendMessageA(h, WM_CLOSE, 0, 0);
    ASSERT_EQ(gErrorBox.size(), 1u);
    EXPECT_EQ(Hex(gErrorBox[0]), Hex(Ini()) + kCannotWriteHex);
    gErrorBox.clear();
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(f->FSaveOnClose);

    RemoveDirectoryA(Ini().c_str());
    SendMessageA(h, WM_CLOSE, 0, 0);
    EXPECT_TRUE(gErrorBox.empty());
    EXPECT_EQ(ReadIni().Keys(), SavedKeys());
    EXPECT_FALSE(IsWindowVisible(h));
    // The system's close message takes no closing sound.
    EXPECT_TRUE(BoxCalls().empty());
}

TEST_F(Kelmo, TheCloseButtonAndTheQuitItemCloseOnceAfterTheClosingSound)
{
    auto f = NewWindow<TForm3>();
    CloseCount seen;
    CountCloses(f.get(), seen);
    gBoxPlayMs = 300;
    RemoveIni();
    f->RBtnX->OnClick(f->RBtnX);
    f->Close1->Click();  // while the sound plays: ignored
    EXPECT_EQ(seen.closes, 0);
    EXPECT_FALSE(FileExists(Ini()));
    EXPECT_TRUE(PumpUntil([&] { return seen.closes > 0; }, 3000));
    PumpFor(400);
    EXPECT_EQ(seen.closes, 1);
    EXPECT_EQ(ReadIni().Keys(), SavedKeys());
    const std::vector<BoxCall> calls = BoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sound, f->SoundBox2->GetData()->Memory());
    EXPECT_EQ(calls[0].flags, static_cast<DWORD>(SND_MEMORY));
    // The window closes when the sound has ended, not while it plays.
    EXPECT_GT(calls[0].doneMs, 0.0);
    EXPECT_GE(seen.lastMs, calls[0].doneMs);
}

// ---- the drag strip ---------------------------------------------------------------------------

LRESULT HitTest(TCountdownForm* f, int sx, int sy)
{
    return SendMessageA(f->Handle(), WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(sx), static_cast<WORD>(sy)));
}

TEST_F(Kelmo, TheTopStripDragsOnlyWithTheLeftButtonDownAndStopsBeforeTheCloseButton)
{
    auto f3 = NewWindow<TForm3>();
    auto f7 = NewWindow<TForm7>();
    struct Case {
        TCountdownForm* f;
        int x, y;
        LRESULT want;
    };
    TCountdownForm* a = f3.get();
    TCountdownForm* b = f7.get();
    const Case cases[] = {
        {a, 0, 0, HTCAPTION},    {a, 100, 12, HTCAPTION}, {a, 40, 5, HTCAPTION},   {a, 101, 0, HTCLIENT},
        {a, 100, 13, HTCLIENT},  {a, 50, 30, HTCLIENT},   {a, 105, 4, HTCLIENT},   {a, -3, 0, HTCAPTION},
        {a, 10, -2, HTCAPTION},  {b, 236, 12, HTCAPTION}, {b, 237, 0, HTCLIENT},   {b, 150, 5, HTCAPTION},
    };
    const POINT origins[] = {{200, 150}, {-60, -40}};  // the second reads the point's signed halves
    for (POINT o : origins) {
        a->SetBounds(o.x, o.y, a->GetWidth(), a->GetHeight());
        b->SetBounds(o.x, o.y, b->GetWidth(), b->GetHeight());
        for (const Case& c : cases) {
            SCOPED_TRACE(Format("N=%d at (%d, %d), origin (%d, %d)", c.f->TimerCount(), c.x, c.y,
                                static_cast<int>(o.x), static_cast<int>(o.y)));
            gKeysHeld = {{VK_LBUTTON, FakeKeyDown}};
            EXPECT_EQ(HitTest(c.f, o.x + c.x, o.y + c.y), c.want);
        }
    }
    // Only a left button that is down now counts.
    a->SetBounds(200, 150, a->GetWidth(), a->GetHeight());
    const std::map<int, SHORT> states[] = {
        {}, {{VK_RBUTTON, FakeKeyDown}}, {{VK_MBUTTON, FakeKeyDown}}, {{VK_LBUTTON, 1}}};
    for (const auto& s : states) {
        gKeysHeld = s;
        EXPECT_EQ(HitTest(a, 240, 155), HTCLIENT) << s.size();
    }
    gKeysHeld = {{VK_LBUTTON, static_cast<SHORT>(0x8001)}};
    EXPECT_EQ(HitTest(a, 240, 155), HTCAPTION);
}

// ---- the shortcuts --------------------------------------------------------------------------

struct Shortcut {
    int K;
    int32_t sc, sac;
};

TEST_F(Kelmo, ShortcutPollsActOnTheTimersWhoseModifierAndDigitAreDown)
{
    auto f = NewWindow<TForm7>();
    struct Case {
        const char* what;
        std::map<int, SHORT> keys;
        std::vector<Shortcut> shortcuts;  // timers not named have no shortcut (10)
        std::set<int> started;
    };
    const Case cases[] = {
        {"Ctrl+5", {{VK_CONTROL, FakeKeyDown}, {'5', FakeKeyDown}}, {{1, 5, 0}}, {1}},
        {"Alt+5 reaches the Alt timers only", {{VK_MENU, FakeKeyDown}, {'5', FakeKeyDown}}, {{1, 5, 0}, {2, 5, 1}, {3, 5, 9}},
         {2, 3}},
        {"Ctrl and Alt held: Ctrl decides", {{VK_CONTROL, FakeKeyDown}, {VK_MENU, FakeKeyDown}, {'5', FakeKeyDown}},
         {{1, 5, 0}, {2, 5, 1}}, {1}},
        {"Ctrl+Shift+5 is Ctrl+5", {{VK_CONTROL, FakeKeyDown}, {VK_SHIFT, FakeKeyDown}, {'5', FakeKeyDown}}, {{1, 5, 0}}, {1}},
        {"the keypad's 5 is not 5", {{VK_CONTROL, FakeKeyDown}, {VK_NUMPAD5, FakeKeyDown}}, {{1, 5, 0}}, {}},
        {"two timers on one digit", {{VK_CONTROL, FakeKeyDown}, {'3', FakeKeyDown}}, {{2, 3, 0}, {6, 3, 0}, {7, 4, 0}}, {2, 6}},
        {"digit 10 and out of range never act",
         {{VK_CONTROL, FakeKeyDown}, {'0', FakeKeyDown}, {'1', FakeKeyDown}, {'2', FakeKeyDown}, {'3', FakeKeyDown}, {'4', FakeKeyDown}, {'5', FakeKeyDown},
          {'6', FakeKeyDown}, {'7', FakeKeyDown}, {'8', FakeKeyDown}, {'9', FakeKeyDown}},
         {{1, 10, 0}, {2, 42, 0}, {3, -1, 0}, {4, 11, 0}, {5, -2147483647 - 1, 0}, {6, 2147483647, 0}, {7, 0, 0}},
         {7}},
        {"keys pressed since the last query count", {{VK_CONTROL, 1}, {'9', 1}}, {{7, 9, 0}}, {7}},
        {"Alt+9 for the last timer", {{VK_MENU, FakeKeyDown}, {'9', FakeKeyDown}}, {{7, 9, 1}}, {7}},
        {"a digit that is not down", {{VK_CONTROL, FakeKeyDown}, {'4', FakeKeyDown}}, {{1, 5, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 7; ++i) {
            f->mySC[i] = 10;
            f->mySAC[i] = 0;
            f->mySCS[i] = 0;
            f->myTime[i] = 100 * (i + 1);
            f->ShowIdleText(i + 1);
        }
        for (const Shortcut& s : c.shortcuts) {
            f->mySC[s.K - 1] = s.sc;
            f->mySAC[s.K - 1] = s.sac;
        }
        gKeysHeld = c.keys;
        gKeyQueries.clear();
        f->HookTimerTimer(f->HookTimer);
        gKeysHeld.clear();
        for (int K = 1; K <= 7; ++K) {
            if (c.started.count(K))
                ExpectRunning(f.get(), K, 100 * K);
            else
                ExpectStopped(f.get(), K, Num(100 * K));
        }
        for (int d = 0; d <= 9; ++d) EXPECT_EQ(f->FKeyDown[d], c.keys.count('0' + d) ? 1 : 0) << d;
        EXPECT_EQ(f->FKeyDown[10], 0);
        // Ctrl, Alt only when Ctrl is up, and the ten digits.
        const size_t modifiers = c.keys.count(VK_CONTROL) ? 1 : 2;
        EXPECT_EQ(gKeyQueries.size(), modifiers + 10);
        for (int K = 1; K <= 7; ++K) f->StopTimer(K);
    }
}

TEST_F(Kelmo, WithoutAModifierAPollQueriesNoDigitAndKeepsTheLastDigits)
{
    auto f = NewWindow<TForm3>();
    f->mySC[0] = 5;
    f->mySC[1] = 5;
    f->mySAC[1] = 1;
    for (int d = 0; d <= 9; ++d) f->FKeyDown[d] = d % 2;
    gKeysHeld = {{'5', FakeKeyDown}, {VK_SHIFT, FakeKeyDown}};
    gKeysPressedSince = {'6'};
    f->HookTimerTimer(f->HookTimer);
    gKeysHeld.clear();
    EXPECT_EQ(gKeyQueries, (std::vector<int>{VK_CONTROL, VK_MENU}));
    for (int d = 0; d <= 9; ++d) EXPECT_EQ(f->FKeyDown[d], d % 2) << d;
    for (int K = 1; K <= 3; ++K) EXPECT_FALSE(f->FRunning[K - 1]);

    // The digit typed in between, never queried, counts at the next poll
    // that finds a modifier down.
    f->mySC[2] = 6;
    gKeysHeld = {{VK_CONTROL, FakeKeyDown}};
    f->HookTimerTimer(f->HookTimer);
    gKeysHeld.clear();
    EXPECT_EQ(f->FKeyDown[6], 1);
    EXPECT_EQ(f->FKeyDown[5], 0);
    EXPECT_FALSE(f->FRunning[0]);
    ExpectRunning(f.get(), 3, 60);
    f->StopTimer(3);
}

TEST_F(Kelmo, OnlyTheWindowsOwnTimersHaveShortcuts)
{
    auto f = NewWindow<TForm3>();
    for (int i = 0; i < 7; ++i) f->mySC[i] = 10;
    f->mySC[3] = 5;  // timer 4, which a 3-timer window does not show
    f->mySC[6] = 5;
    gKeysHeld = {{VK_CONTROL, FakeKeyDown}, {'5', FakeKeyDown}};
    f->HookTimerTimer(f->HookTimer);
    gKeysHeld.clear();
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(f->FRunning[i]) << i;
    for (int K = 1; K <= 3; ++K) ExpectStopped(f.get(), K, Num(f->myTime[K - 1]));
}

TEST_F(Kelmo, AChordHeldOverSeveralPollsRepeatsItsActionAtEachPoll)
{
    auto f = NewWindow<TForm3>();
    struct Case {
        int32_t mode;
        // tmpTime after each of four polls, a tick after each poll that
        // leaves the timer running; 0 = stopped.
        int32_t after[4];
    };
    const Case cases[] = {
        {0, {100, 99, 98, 97}},      // start, then nothing
        {1, {100, 0, 100, 0}},       // toggles at every poll
        {2, {100, 100, 100, 100}},   // start, then back to the preset every time
        {7, {100, 100, 100, 100}},   // any other value restarts
        {-1, {100, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + Num(c.mode));
        f->mySC[0] = 5;
        f->mySAC[0] = 0;
        f->mySCS[0] = c.mode;
        f->myTime[0] = 100;
        for (int poll = 0; poll < 4; ++poll) {
            SCOPED_TRACE("poll " + Num(poll + 1));
            gKeysHeld = {{VK_CONTROL, FakeKeyDown}, {'5', FakeKeyDown}};
            f->HookTimerTimer(f->HookTimer);
            gKeysHeld.clear();
            if (c.after[poll] == 0) {
                ExpectStopped(f.get(), 1, "100");
            } else {
                ExpectRunning(f.get(), 1, c.after[poll]);
                f->TimerTick(1);
            }
        }
        f->StopTimer(1);
    }
    PumpFor(20);
    EXPECT_TRUE(BoxCalls().empty());  // a stop by shortcut gives no alarm
}

TEST_F(Kelmo, TheWindowsOwnPollStartsATimerWithinItsPeriod)
{
    auto f = NewWindow<TForm3>();
    f->mySC[0] = 5;
    PumpFor(400);  // the poll runs on its own
    gKeysHeld = {{VK_CONTROL, FakeKeyDown}, {'5', FakeKeyDown}};
    const double t0 = NowMs();
    EXPECT_TRUE(PumpUntil([&] { return f->FRunning[0]; }, 2000));
    const double waited = NowMs() - t0;
    gKeysHeld.clear();
    EXPECT_LT(waited, 350 + 200);
    ExpectRunning(f.get(), 1, 7200);
    f->StopTimer(1);
}

// ---- the alarm -------------------------------------------------------------------------------

TEST_F(Kelmo, TheAlarmIsTheBuiltInSoundOrTheFileWithTheBuiltInSoundForAFailure)
{
    auto f = NewWindow<TForm3>();
    struct Case {
        const char* what;
        bool doDef;
        std::string wav;
        BOOL result;
        bool fileCall, builtIn;
    };
    const Case cases[] = {
        {"built-in", true, "C:\\a.wav", TRUE, false, true},
        {"a file that plays", false, "C:\\表\\a b.wav", TRUE, true, false},
        {"no file chosen", false, "", TRUE, true, false},
        {"a file that fails", false, "missing.wav", FALSE, true, true},
        {"no file chosen, and the call fails", false, "", FALSE, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetBoxCalls();
        gSndCalls.clear();
        gSndResult = c.result;
        f->doDef[1] = c.doDef;
        f->myWav[1] = c.wav;
        f->PlayAlarm(2);
        WaitSoundsDone(f.get());
        if (c.fileCall) {
            ASSERT_EQ(gSndCalls.size(), 1u);
            EXPECT_FALSE(gSndCalls[0].null);
            EXPECT_EQ(Hex(gSndCalls[0].name), Hex(c.wav));
            EXPECT_EQ(gSndCalls[0].flags, static_cast<UINT>(SND_ASYNC));
        } else {
            EXPECT_TRUE(gSndCalls.empty());
        }
        const std::vector<BoxCall> calls = BoxCalls();
        if (c.builtIn) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].sound, f->SoundBox1->GetData()->Memory());
            EXPECT_EQ(calls[0].flags, static_cast<DWORD>(SND_MEMORY));
        } else {
            EXPECT_TRUE(calls.empty());
        }
    }
}

TEST_F(Kelmo, ASecondAlarmWhileTheBuiltInOnePlaysIsNotHeard)
{
    auto f = NewWindow<TForm3>();
    gBoxPlayMs = 400;
    f->myTime[0] = 1;
    f->myTime[1] = 1;
    f->myTime[2] = 1;
    f->doDef[2] = false;
    gSndResult = FALSE;  // timer 3's file fails: its fallback falls on the playing box too
    for (int K = 1; K <= 3; ++K) f->StartTimer(K);
    for (int K = 1; K <= 3; ++K) f->TimerTick(K);
    for (int K = 1; K <= 3; ++K) ExpectStopped(f.get(), K, "1");
    EXPECT_EQ(gSndCalls.size(), 1u);
    WaitSoundsDone(f.get());
    EXPECT_EQ(BoxCalls().size(), 1u);
    // Once it has ended, the box plays again.
    f->PlayAlarm(1);
    WaitSoundsDone(f.get());
    EXPECT_EQ(BoxCalls().size(), 2u);
}

// ---- the countdown --------------------------------------------------------------------------

TEST_F(Kelmo, APresetCountsDownByTicksAndExpiresWithTheAlarm)
{
    auto f = NewWindow<TForm3>();
    struct Case {
        int32_t preset;
        bool jyo0;
        std::vector<std::string> shown;  // at the start and after each tick that leaves it running
        std::string idle;
    };
    const Case cases[] = {
        {3, false, {"3", "2", "1"}, "3"},
        {3, true, {"3", "2", "1"}, "0"},
        {1, false, {"1"}, "1"},
        {0, false, {"0"}, "0"},
        {-5, true, {"-5"}, "0"},
        {-2147483647 - 1, false, {"-2147483648"}, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown[0] + (c.jyo0 ? " jyo_0" : ""));
        ResetBoxCalls();
        f->myTime[1] = c.preset;
        f->jyo_0 = c.jyo0;
        f->ShowIdleText(1);
        f->ShowIdleText(3);
        const std::string other1 = f->Lb[0]->GetCaption(), other3 = f->Lb[2]->GetCaption();
        f->RBtnMouseDown(2, mbLeft, 0, 10, 20);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(f->FRunning[1]);
            EXPECT_EQ(f->tmpTime[1], c.preset - static_cast<int32_t>(i));
            EXPECT_TRUE(f->ThreadTimer[1]->GetEnabled());
            EXPECT_FALSE(f->RBtn[1]->GetToggle());
            EXPECT_EQ(f->Lb[1]->GetCaption(), c.shown[i]);
            EXPECT_FALSE(f->SoundBox1->Playing());
            f->TimerTick(2);
        }
        ExpectStopped(f.get(), 2, c.idle);
        WaitSoundsDone(f.get());
        EXPECT_EQ(BoxCalls().size(), 1u);
        // The other timers are not touched.
        EXPECT_EQ(f->Lb[0]->GetCaption(), other1);
        EXPECT_EQ(f->Lb[2]->GetCaption(), other3);
        EXPECT_FALSE(f->FRunning[0]);
        EXPECT_FALSE(f->FRunning[2]);
    }
}

TEST_F(Kelmo, ATickRepaintsOnlyItsOwnLabel)
{
    auto f = NewWindow<TForm7>();
    f->Show();
    f->StartTimer(2);
    PumpFor(100);
    ValidateRect(f->Handle(), nullptr);
    f->TimerTick(2);
    RECT box{};
    EXPECT_TRUE(GetUpdateRect(f->Handle(), &box, FALSE));
    const RECT label = f->Lb[1]->GetBoundsRect();
    EXPECT_TRUE(EqualRect(&box, &label)) << box.left << "," << box.top << " " << box.right << "," << box.bottom;
    // A tick that shows the same text again repaints nothing.
    ValidateRect(f->Handle(), nullptr);
    f->tmpTime[1] += 1;
    f->TimerTick(2);
    EXPECT_FALSE(GetUpdateRect(f->Handle(), &box, FALSE));
    f->StopTimer(2);
}

TEST_F(Kelmo, TheLargestPresetCountsDownWithoutWrapping)
{
    auto f = NewWindow<TForm3>();
    f->myTime[0] = 2147483647;
    f->StartTimer(1);
    ExpectRunning(f.get(), 1, 2147483647);
    f->TimerTick(1);
    ExpectRunning(f.get(), 1, 2147483646);
    f->StopTimer(1);
}

TEST_F(Kelmo, ALeftPressStopsARunningTimerSilentlyAndTheNextStartsFromThePreset)
{
    auto f = NewWindow<TForm3>();
    f->myTime[0] = 300;
    // Shift, Ctrl and Alt held with the press change nothing.
    const TShiftState shifts[] = {0, ssShift | ssCtrl | ssAlt};
    for (TShiftState shift : shifts) {
        SCOPED_TRACE(shift);
        f->RBtnMouseDown(1, mbLeft, shift, 17, 30);
        for (int i = 0; i < 200; ++i) f->TimerTick(1);
        ExpectRunning(f.get(), 1, 100);
        f->RBtnMouseDown(1, mbLeft, shift, 17, 30);
        ExpectStopped(f.get(), 1, "300");
        f->RBtnMouseDown(1, mbLeft, shift, 17, 30);
        ExpectRunning(f.get(), 1, 300);
        f->RBtnMouseDown(1, mbLeft, shift, 17, 30);
        ExpectStopped(f.get(), 1, "300");
    }
    PumpFor(20);
    EXPECT_TRUE(BoxCalls().empty());
}

TEST_F(Kelmo, EachButtonOfTheFormDataDrivesItsOwnTimer)
{
    auto f = NewWindow<TForm7>();
    const HWND h = f->Handle();
    for (int K = 1; K <= 7; ++K) {
        SCOPED_TRACE(K);
        // Below the drag strip, in the middle of button K.
        const LPARAM at = MAKELPARAM(1 + 34 * (K - 1) + 17, 25);
        SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(h, WM_LBUTTONUP, 0, at);
        for (int J = 1; J <= 7; ++J)
            if (J == K)
                ExpectRunning(f.get(), J, f->myTime[J - 1]);
            else
                EXPECT_FALSE(f->FRunning[J - 1]) << J;
        // A double click is two presses: it starts and stops again.
        SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(h, WM_LBUTTONUP, 0, at);
        SendMessageA(h, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageA(h, WM_LBUTTONUP, 0, at);
        ExpectRunning(f.get(), K, f->myTime[K - 1]);
        SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(h, WM_LBUTTONUP, 0, at);
        ExpectStopped(f.get(), K, Num(f->myTime[K - 1]));
    }
}

TEST_F(Kelmo, OtherButtonsPopTheMenuAtTheMouseInTheTopRowsAndNothingBelow)
{
    auto f = NewWindow<TForm3>();
    f->SetBounds(200, 150, f->GetWidth(), f->GetHeight());
    int popups = 0, ticks = 0;
    RECT menuRect{};
    f->PopupMenu1->OnPopup = [&](TObject*) { ++popups; };
    TThreadTimer closer(nullptr);
    closer.SetEnabled(false);
    closer.SetInterval(50);
    int dialogs = 0;
    closer.SetOnTimer([&](TObject*) {
        ++ticks;
        // A lower press opens the settings dialog: cancelled at once.
        if (FormX && FormX->FInitialized && IsWindowVisible(FormX->Handle()) && FormX->GetModalResult() == mrNone) {
            ++dialogs;
            FormX->CanselBtnClick(FormX);
            return;
        }
        if (HWND w = OpenMenuWindow()) {
            GetWindowRect(w, &menuRect);
            EndMenu();
        } else if (ticks > 40) {
            EndMenu();
        }
    });
    struct Case {
        TMouseButton button;
        int K, x, y;
        bool menu;
    };
    const Case cases[] = {
        {mbRight, 2, 5, 12, true}, {mbMiddle, 3, 30, 0, true}, {mbRight, 1, 0, 13, false},
        {mbMiddle, 2, 20, 33, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Format("button %d, timer %d at (%d, %d)", static_cast<int>(c.button), c.K, c.x, c.y));
        popups = ticks = dialogs = 0;
        menuRect = RECT{};
        f->myTime[c.K - 1] = 300;
        f->ShowIdleText(c.K);
        closer.SetEnabled(true);
        f->RBtnMouseDown(c.K, c.button, 0, c.x, c.y);
        closer.SetEnabled(false);
        EXPECT_EQ(popups, c.menu ? 1 : 0);
        EXPECT_EQ(dialogs, c.menu ? 0 : 1);
        if (c.menu) {
            EXPECT_EQ(menuRect.left, 200 + 1 + 34 * (c.K - 1) + c.x);
            EXPECT_EQ(menuRect.top, 150 + 2 + c.y);
        }
        for (int K = 1; K <= 3; ++K) EXPECT_FALSE(f->FRunning[K - 1]);
        ExpectStopped(f.get(), c.K, "300");
    }
    // Nor does a running timer stop.
    f->StartTimer(1);
    dialogs = 0;
    closer.SetEnabled(true);
    f->RBtnMouseDown(1, mbRight, 0, 10, 20);
    closer.SetEnabled(false);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(f->FRunning[0]);  // the dialog's run does not stop it
    f->StopTimer(1);
}

TEST_F(Kelmo, ShowZeroChangesTheLabelsOfStoppedTimersOnly)
{
    auto f = NewWindow<TForm7>();
    for (int i = 0; i < 7; ++i) f->myTime[i] = 100 * (i + 1);
    f->StartTimer(2);
    f->TimerTick(2);
    f->StartTimer(5);
    // The menu's check mark decides, not the field.
    f->jyo_0 = true;
    f->N1->Click();  // the handler the form data binds
    EXPECT_TRUE(f->N1->GetChecked());
    EXPECT_TRUE(f->jyo_0);
    for (int K : {1, 3, 4, 6, 7}) ExpectStopped(f.get(), K, "0");
    ExpectRunning(f.get(), 2, 199);
    ExpectRunning(f.get(), 5, 500);
    f->N1->Click();
    EXPECT_FALSE(f->N1->GetChecked());
    EXPECT_FALSE(f->jyo_0);
    for (int K : {1, 3, 4, 6, 7}) ExpectStopped(f.get(), K, Num(100 * K));
    ExpectRunning(f.get(), 2, 199);
    ExpectRunning(f.get(), 5, 500);
    f->StopTimer(2);
    ExpectStopped(f.get(), 2, "200");
    f->StopTimer(5);
}

TEST_F(Kelmo, APresetOfOneExpiresAboutASecondAfterTheStart)
{
    auto f = NewWindow<TForm3>();
    f->myTime[0] = 1;
    // Beside it a thread-paced timer of a second, started with it: a busy
    // machine holds up its tick as it holds up the countdown's, so the
    // expiry is held to that tick rather than to a fixed time.
    TThreadTimer reference(nullptr);
    reference.SetEnabled(false);
    reference.SetInterval(1000);
    double referenceTick = -1;
    const double t0 = NowMs();
    reference.SetOnTimer([&](TObject*) {
        if (referenceTick < 0) referenceTick = NowMs() - t0;
    });
    reference.SetEnabled(true);
    f->RBtnMouseDown(1, mbLeft, 0, 17, 30);
    ExpectRunning(f.get(), 1, 1);
    EXPECT_TRUE(PumpUntil([&] { return !f->FRunning[0]; }, 1000 + kSettleMs));
    const double took = NowMs() - t0;
    EXPECT_TRUE(PumpUntil([&] { return referenceTick >= 0; }, kSettleMs));
    reference.SetEnabled(false);
    EXPECT_GT(took, 850);
    EXPECT_LT(took, referenceTick + 500) << "the reference ticked at " << referenceTick << " ms";
    ExpectStopped(f.get(), 1, "1");
    WaitSoundsDone(f.get());
    const std::vector<BoxCall> calls = BoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sound, f->SoundBox1->GetData()->Memory());
}

TEST_F(Kelmo, ARestartKeepsTheTicksPhase)
{
    auto f = NewWindow<TForm3>();
    f->myTime[0] = 50;
    const double t0 = NowMs();
    f->StartTimer(1);
    PumpFor(650);
    ASSERT_EQ(f->tmpTime[0], 50);
    const double restartAt = NowMs() - t0;
    f->RestartTimer(1);
    ExpectRunning(f.get(), 1, 50);
    EXPECT_TRUE(PumpUntil([&] { return f->tmpTime[0] == 49; }, 1000 + kSettleMs));
    // The first tick is due 1000 ms after the start; a fresh period would
    // tick no earlier than 1000 ms after the restart.
    const double firstTick = NowMs() - t0;
    EXPECT_GT(firstTick, 997);
    EXPECT_LT(firstTick, restartAt + 997) << "restarted at " << restartAt << " ms";
    ExpectRunning(f.get(), 1, 49);
    f->StopTimer(1);
}

// ---- the timer-count switch ---------------------------------------------------------------------

TEST_F(Kelmo, TheNewLeftKeepsTheRightEdgeInTheRightHalfOfTheScreen)
{
    const int W = Screen->GetWidth();
    ASSERT_EQ(W, 1280) << "the cases are worked out for the test display's width";
    auto f1 = NewWindow<TForm1>();
    auto f3 = NewWindow<TForm3>();
    auto f7 = NewWindow<TForm7>();
    struct Case {
        TCountdownForm* f;
        int left, k, want;
    };
    const Case cases[] = {
        {f7.get(), 900, 1, 1104},   // right edge 1146 stays
        {f7.get(), 640, 1, 844},    // exactly half the width counts as the right half
        {f7.get(), 639, 1, 639},    // the left half keeps its left edge
        {f7.get(), 300, 3, 300},
        {f7.get(), -500, 2, -500},  // no clamp on the left
        {f7.get(), 1100, 1, 1238},  // the new right edge would pass the screen's
        {f7.get(), 1100, 6, 1068},
        {f7.get(), 3000, 5, 1102},
        {f3.get(), 1200, 5, 1102},  // hanging over the right edge
        {f3.get(), 700, 5, 632},
        {f3.get(), 640, 7, 504},    // no lower clamp, even into the left half
        {f3.get(), 700, 1, 768},
        {f3.get(), 1170, 7, 1034},  // the right edge exactly on the screen's
        {f3.get(), 300, 7, 300},
        {f1.get(), 700, 7, 496},    // right edge 742 stays
        {f1.get(), 1250, 7, 1034},
        {f1.get(), 1250, 2, 1204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Format("N=%d at %d to %d", c.f->TimerCount(), c.left, c.k));
        c.f->SetLeft(c.left);
        ASSERT_EQ(c.f->GetLeft(), c.left);
        EXPECT_EQ(c.f->SwitchLeft(c.k), c.want);
    }
}

// Waits for the child that the switch starts; its command line, or "".
std::string WaitForLaunch(const std::string& marker, DWORD ms)
{
    PumpUntil([&] { return FileExists(marker) && !ReadFileBytes(marker).empty(); }, ms);
    return ReadFileBytes(marker);
}

TEST_F(Kelmo, TheOwnCountDoesNothingAndAnotherSavesStartsTheProgramAndCloses)
{
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    const std::string marker = Format("%skz-kelmo-launch-%lu.txt", tmp, GetCurrentProcessId());
    DeleteFileA(marker.c_str());
    SetEnvironmentVariableA(kLaunchVar, marker.c_str());

    auto f = NewWindow<TForm3>();
    f->SetLeft(700);
    const std::string before = ReadFileBytes(Ini());
    ASSERT_EQ(before, "[Form]\r\nTimerNum=3\r\n");
    f->NTimer[2]->Click();  // "3 Timer" in the 3-timer window
    EXPECT_TRUE(f->FSaveOnClose);
    EXPECT_EQ(ReadFileBytes(Ini()), before);

    // A switch whose write fails starts nothing and leaves the window as it was.
    RemoveIni();
    ASSERT_TRUE(CreateDirectoryA(Ini().c_str(), nullptr));
    try {
        f->NTimer[4]->Click();
        ADD_FAILURE() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(Hex(e.Message), Hex(Ini()) + kCannotWriteHex);
    }
    EXPECT_TRUE(f->FSaveOnClose);
    EXPECT_EQ(WaitForLaunch(marker, 2500), "");
    RemoveIni();

    // The close that ends the switch must leave the file as the switch wrote it.
    int closes = 0;
    bool wroteOnClose = true;
    const std::string aside = Ini() + ".switch";
    TCloseEvent bound = f->OnClose;
    f->OnClose = [&](TObject* s, TCloseAction& a) {
        ++closes;
        const bool moved = MoveFileExA(Ini().c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING);
        EXPECT_TRUE(moved);
        bound(s, a);
        wroteOnClose = FileExists(Ini());
        if (moved) MoveFileExA(aside.c_str(), Ini().c_str(), MOVEFILE_REPLACE_EXISTING);
    };
    f->StartTimer(2);
    f->TimerTick(2);
    {
        FixedClock clock(2024, 5, 6, 10, 20, 30);
        f->NTimer[4]->Click();  // "5 Timer"
    }
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(wroteOnClose);
    EXPECT_FALSE(f->FSaveOnClose);
    std::vector<std::string> keys = SavedKeys();
    keys.insert(keys.begin(), "TimerNum");
    const IniContent c = ReadIni();
    EXPECT_EQ(c.Keys(), keys);
    EXPECT_EQ(c.Value("TimerNum"), "5");
    EXPECT_EQ(c.Value("Left"), "632");  // the right edge stays at 810
    EXPECT_EQ(c.Value("tmpTime02"), "299");
    EXPECT_EQ(c.Value("StopDTime"), DateTimeToStr(At(2024, 5, 6, 10, 20, 30)));
    // The child is this same program, started with its quoted path alone.
    EXPECT_EQ(WaitForLaunch(marker, 15000), "\"" + Application->ExeName() + "\"");
    SetEnvironmentVariableA(kLaunchVar, nullptr);
    DeleteFileA(marker.c_str());
    // No closing sound on a switch.
    EXPECT_TRUE(BoxCalls().empty());
    f->StopTimer(2);
}

// The system refuses to start the executable: the user asked for another
// window, so the program must not vanish. The error box names the program,
// the window stays open and still saves on its close, and the file already
// names the new count for the next start.
BOOL WINAPI RefusingCreateProcess(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID,
                                  LPCSTR, LPSTARTUPINFOA, LPPROCESS_INFORMATION)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
}

TEST_F(Kelmo, AProcessStartThatFailsIsShownAndTheWindowStaysOpen)
{
    auto f = NewWindow<TForm3>();
    f->Show();
    KelmoCreateProcess = &RefusingCreateProcess;
    CloseCount seen;
    CountCloses(f.get(), seen);
    // The exception goes on to the error box, as every one that leaves a
    // menu handler does.
    try {
        f->NTimer[4]->Click();  // "5 Timer"
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, Application->ExeName() + " を起動できません");
    }
    KelmoCreateProcess = &CreateProcessA;
    EXPECT_EQ(seen.closes, 0);
    EXPECT_TRUE(f->FSaveOnClose);
    EXPECT_TRUE(IsWindowVisible(f->Handle()));
    EXPECT_EQ(ReadIni().Value("TimerNum"), "5");
    // The next close saves as usual.
    f->Close();
    EXPECT_EQ(seen.closes, 1);
    EXPECT_EQ(ReadIni().Keys().size(), SavedKeys().size() + 1);
}

}  // namespace
