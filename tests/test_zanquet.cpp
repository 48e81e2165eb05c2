// The stopwatch window built from its real form data: the split and the
// display, the tick, the key modes and the operations, the mouse, resume
// from the settings file, closing and the drag strip. Key state, sounds and
// the clock go through fakes.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "SysUtils.h"
#include "TestFakes.h"
#include "TestUtil.h"
#include "Zanquetu1.h"

namespace {

// The settings file every test writes, reads or removes; SetUp and TearDown both remove it, so no
// test starts from another test's file.
std::string Ini() { return SettingsPath(); }

// Builds the window with no owner, then runs AfterConstruction. The settings are already read when
// this returns: the resume tests check the restored state straight after it.
std::unique_ptr<TFormT1> NewWatch()
{
    auto f = std::make_unique<TFormT1>(nullptr);
    f->AfterConstruction();
    return f;
}

// One second as a fraction of a day, since TDateTime counts days; 90 * kSec is a minute and a
// half, and kSec / 1000 is one millisecond.
constexpr double kSec = 1.0 / 86400.0;

// A run time (a difference of moments) in whole milliseconds.
int64_t ElapsedMs(TDateTime elapsed) { return std::llround(elapsed * 86400000.0); }

// The keys a save writes, in the order the file must hold them; comparing against Keys() fails on
// an extra, missing or reordered key.
const std::vector<std::string> kSavedKeys{"Top", "Left", "mySC01", "Isrun", "Ispose", "StartTime01", "MyTime01"};

// Swaps key state and sound playback for fakes, and clears the settings file and the recorded
// error boxes before and after each test.
class Zanquet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFakeKeys();
        ResetBoxCalls();
        // gBoxPlayMs is how long the fake sound lasts; at 0 it ends at once, and one close test
        // sets 300 to hold the close back.
        gBoxPlayMs = 0;
        // Routes every key query of the window to the fake tables, so a test sets held keys in
        // gKeysHeld and taps in gKeysPressedSince.
        ControlsGetAsyncKeyState = &FakeKeyState;
        SndBoxPlaySound = &FakeBoxPlay;
        // Removes a file or a folder, because one close test leaves a folder at this path to make
        // the write fail.
        RemoveFileOrFolder(Ini());
        gErrorBox.clear();
    }
    void TearDown() override
    {
        // Clears the fake keys so a held End or left button cannot act in the next test.
        ResetFakeKeys();
        RemoveFileOrFolder(Ini());
        gErrorBox.clear();
    }
};

enum class State { Stopped, Running, Paused };

// FPaused only counts while FRunning is set, so a watch that is stopped but marked paused reads as
// Stopped, as the "stopped, marked paused" resume case expects.
State StateOf(const TFormT1* f)
{
    if (!f->FRunning) return State::Stopped;
    return f->FPaused ? State::Paused : State::Running;
}

// States are compared by name, so a failure prints a word and not an enum value.
const char* Name(State s) { return s == State::Stopped ? "stopped" : s == State::Running ? "running" : "paused"; }

// ---- the split and the display -------------------------------------------------------

TEST(ZanquetSplit, KeepsWholeDaysAsHoursTakesTheMagnitudeAndSaturates)
{
    struct Case {
        const char* what;
        TDateTime elapsed;
        uint16_t h, m, s, ms;
    };
    // One millisecond in days.
    const double ms = kSec / 1000;
    // Worked cases: 1 - ms is 23:59:59.999, and a whole day gives 24 hours, because days fold into
    // hours. Past 65535 hours the hour holds at 65535: 65536 h + 61 s still gives 1 min 1 s, while
    // 3650000 days gives 65535:00:00. NaN gives all zeros. A negative run time takes its
    // magnitude, so -5.5 s gives 5 s 500 ms.
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0, 0},
        {"7.25 s", 7250 * ms, 0, 0, 7, 250},
        {"59.999 s", 59999 * ms, 0, 0, 59, 999},
        {"one minute", 60 * kSec, 0, 1, 0, 0},
        {"1 min 7.48 s", 67480 * ms, 0, 1, 7, 480},
        {"2 h 3 min 4.25 s", (2 * 3600 + 3 * 60 + 4.25) * kSec, 2, 3, 4, 250},
        {"23:59:59.999", 1 - ms, 23, 59, 59, 999},
        {"a whole day", 1, 24, 0, 0, 0},
        {"25 h 10 min", 1 + 70 * 60 * kSec, 25, 10, 0, 0},
        {"99:59:59", 99 * 3600 * kSec + 3599 * kSec, 99, 59, 59, 0},
        {"100 hours", 100 * 3600 * kSec, 100, 0, 0, 0},
        {"65535 hours", 65535.0 / 24, 65535, 0, 0, 0},
        {"beyond 16 bits of hours", 65536.0 / 24 + 61 * kSec, 65535, 1, 1, 0},
        {"ten thousand years", 3650000.0, 65535, 0, 0, 0},
        {"not a number", std::nan(""), 0, 0, 0, 0},
        {"5.5 s set back", -5500 * ms, 0, 0, 5, 500},
        {"25 h set back", -(1 + 3600 * kSec), 25, 0, 0, 0},
    };
    // SCOPED_TRACE tags each failure with the case's text, so a failing row can be found in the
    // table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TWatchSplit s = SplitElapsed(c.elapsed);
        EXPECT_EQ(s.Hour, c.h);
        EXPECT_EQ(s.Minute, c.m);
        EXPECT_EQ(s.Second, c.s);
        EXPECT_EQ(s.MSec, c.ms);
    }
}

// The label drops the fields that are zero at the front: under a minute it shows seconds only,
// under an hour m:ss, and otherwise h:mm:ss. The font is 9 without hours, 7 with one or two hour
// digits and 6 with three or more. The menu always holds the full time down to milliseconds.
TEST_F(Zanquet, ShowTimeFormatsAndFontSizesAtTheirBoundaries)
{
    auto f = NewWatch();
    struct Case {
        uint16_t h, m, s, ms;
        int size;
        const char* label;
        std::string menu;
    };
    // The last row follows a size-6 case and expects 9 again, so ShowTime must set the size on
    // every call and not only shrink it.
    const Case cases[] = {
        {0, 0, 0, 0, 9, "0", "0.000 秒 "},
        {0, 0, 7, 250, 9, "7", "7.250 秒 "},
        {0, 0, 59, 999, 9, "59", "59.999 秒 "},
        {0, 1, 0, 0, 9, "1:00", "1 分 0.000 秒 "},
        {0, 1, 7, 250, 9, "1:07", "1 分 7.250 秒 "},
        {0, 59, 59, 5, 9, "59:59", "59 分 59.005 秒 "},
        {1, 0, 0, 0, 7, "1:00:00", "1 時間 0 分 0.000 秒 "},
        {2, 3, 4, 250, 7, "2:03:04", "2 時間 3 分 4.250 秒 "},
        {25, 10, 0, 0, 7, "25:10:00", "25 時間 10 分 0.000 秒 "},
        {99, 59, 59, 0, 7, "99:59:59", "99 時間 59 分 59.000 秒 "},
        {100, 0, 0, 0, 6, "100:00:00", "100 時間 0 分 0.000 秒 "},
        {65535, 59, 59, 999, 6, "65535:59:59", "65535 時間 59 分 59.999 秒 "},
        {0, 0, 1, 0, 9, "1", "1.000 秒 "},  // back from size 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Sets the four fields straight, without a tick, so each row checks ShowTime alone.
        f->FHour = c.h, f->FMinute = c.m, f->FSecond = c.s, f->FMSec = c.ms;
        f->ShowTime();
        EXPECT_EQ(f->Lb01->GetCaption(), c.label);
        EXPECT_EQ(f->Lb01->GetFont()->GetSize(), c.size);
        EXPECT_EQ(Hex(f->N1301->GetCaption()), Hex(c.menu));
        // FTimeText must always equal the menu caption that ShowTime just wrote.
        EXPECT_EQ(f->FTimeText, f->N1301->GetCaption());
    }
}

// Each tick adds one second and carries seconds into minutes and minutes into hours. It leaves
// FMSec as it is, and at the hour limit it stops: 65535:59:59 stays 65535:59:59.
TEST_F(Zanquet, TheTickCarriesSecondsIntoMinutesAndHoursAndKeepsTheMilliseconds)
{
    auto f = NewWatch();
    struct Case {
        uint16_t h, m, s;
        uint16_t wh, wm, ws;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1, "1"},           {0, 0, 58, 0, 0, 59, "59"},       {0, 0, 59, 0, 1, 0, "1:00"},
        {0, 59, 59, 1, 0, 0, "1:00:00"},   {23, 59, 59, 24, 0, 0, "24:00:00"}, {99, 59, 59, 100, 0, 0, "100:00:00"},
        {7, 30, 59, 7, 31, 0, "7:31:00"},
        // The hour stops where the split stops it: no wrap of its 16 bits.
        {65534, 59, 59, 65535, 0, 0, "65535:00:00"}, {65535, 59, 58, 65535, 59, 59, "65535:59:59"},
        {65535, 59, 59, 65535, 59, 59, "65535:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // FMSec is set to 250 so the checks below show that a tick neither clears nor rounds it.
        f->FHour = c.h, f->FMinute = c.m, f->FSecond = c.s, f->FMSec = 250;
        f->ThreadTimer1Timer(f->ThreadTimer1);
        EXPECT_EQ(f->FHour, c.wh);
        EXPECT_EQ(f->FMinute, c.wm);
        EXPECT_EQ(f->FSecond, c.ws);
        EXPECT_EQ(f->FMSec, 250);
        EXPECT_EQ(f->Lb01->GetCaption(), c.label);
    }
    // A pause at 2.25 s and a resume: the fifth tick shows 7 and the
    // milliseconds of the pause.
    FixedClock clock(2024, 5, 6, 10, 0, 0);
    // StartWatch is called directly, and every such direct call here first sets FNow from the
    // fixed clock; the key actions are called without it.
    f->FNow = Now();
    f->StartWatch();
    clock.Set(At(2024, 5, 6, 10, 0, 2, 250));
    f->EndKeyAction();
    f->EndKeyAction();
    for (int i = 0; i < 5; ++i) f->ThreadTimer1Timer(f->ThreadTimer1);
    EXPECT_EQ(f->Lb01->GetCaption(), "7");
    EXPECT_EQ(Hex(f->N1301->GetCaption()), Hex("7.250 秒 "));
    // Leaves the watch stopped, so ThreadTimer1 is off before the window is destroyed.
    f->ResetWatch();
}

// ---- the key modes and the operations ------------------------------------------------

enum class Event { End, Home, LowerPress };

// Every state, every key and four modes, where 7 is a mode outside 0..2. End starts a stopped
// watch and pauses a running one in every mode. End resumes a paused one, except in mode 2, where
// it resets. Home stops and resets in mode 0. In mode 1 Home clears to zero and stamps the start,
// but keeps the state. Home does nothing in mode 2 or in 7.
TEST_F(Zanquet, EveryStateAndEventInEveryMode)
{
    auto f = NewWatch();
    FixedClock clock(2024, 5, 6, 10, 0, 0);
    // Worked numbers: a running watch paused at t0 + 20.5 s has an FElapsed of 20.5 s and the
    // label "20". A watch paused at 12.345 s keeps 12.345 s when it resumes and takes the event
    // moment as its start: the model is a start moment plus the run time gathered before it.
    const TDateTime t0 = At(2024, 5, 6, 10), tPause = t0 + 12.345 * kSec, tEvent = t0 + 20.5 * kSec;
    struct Case {
        State from;
        Event event;
        int mode;
        State to;
        const char* label;
        double elapsedSec;   // FElapsed afterwards
        bool startIsEvent;   // FStartTime is the event's moment (else unchanged)
        bool toggle;         // RBtn1 shows the running look
    };
    // Any mode value outside 0..2; the table shows it acting like modes 0 and 1 for End and like
    // mode 2 for Home.
    const int other = 7;
    const Case cases[] = {
        // stopped
        {State::Stopped, Event::End, 0, State::Running, "0", 0, true, true},
        {State::Stopped, Event::End, 1, State::Running, "0", 0, true, true},
        {State::Stopped, Event::End, 2, State::Running, "0", 0, true, true},
        {State::Stopped, Event::End, other, State::Running, "0", 0, true, true},
        {State::Stopped, Event::Home, 0, State::Stopped, "0", 0, false, false},
        {State::Stopped, Event::Home, 1, State::Stopped, "0", 0, true, false},
        {State::Stopped, Event::Home, 2, State::Stopped, "0", 0, false, false},
        {State::Stopped, Event::Home, other, State::Stopped, "0", 0, false, false},
        {State::Stopped, Event::LowerPress, 1, State::Stopped, "0", 0, false, false},
        // running since t0
        {State::Running, Event::End, 0, State::Paused, "20", 20.5, false, true},
        {State::Running, Event::End, 1, State::Paused, "20", 20.5, false, true},
        {State::Running, Event::End, 2, State::Paused, "20", 20.5, false, true},
        {State::Running, Event::End, other, State::Paused, "20", 20.5, false, true},
        {State::Running, Event::Home, 0, State::Stopped, "0", 0, false, false},
        {State::Running, Event::Home, 1, State::Running, "0", 0, true, true},
        {State::Running, Event::Home, 2, State::Running, "0", 0, false, true},
        {State::Running, Event::Home, other, State::Running, "0", 0, false, true},
        {State::Running, Event::LowerPress, 0, State::Stopped, "0", 0, false, false},
        // paused at 12.345 s
        {State::Paused, Event::End, 0, State::Running, "12", 12.345, true, true},
        {State::Paused, Event::End, 1, State::Running, "12", 12.345, true, true},
        {State::Paused, Event::End, 2, State::Stopped, "0", 0, false, false},
        {State::Paused, Event::End, other, State::Running, "12", 12.345, true, true},
        {State::Paused, Event::Home, 0, State::Stopped, "0", 0, false, false},
        {State::Paused, Event::Home, 1, State::Paused, "0", 0, true, true},
        {State::Paused, Event::Home, 2, State::Paused, "12", 12.345, false, true},
        {State::Paused, Event::Home, other, State::Paused, "12", 12.345, false, true},
        {State::Paused, Event::LowerPress, 2, State::Stopped, "0", 0, false, false},
    };
    for (const Case& c : cases) {
        const char* ev = c.event == Event::End ? "End" : c.event == Event::Home ? "Home" : "lower press";
        SCOPED_TRACE(Format("%s, %s, mode %d", Name(c.from), ev, c.mode));
        // The state to start from.
        clock.Set(t0);
        f->FNow = Now();
        f->ResetWatch();
        f->FMode = c.mode;
        if (c.from != State::Stopped) {
            f->StartWatch();
            if (c.from == State::Paused) {
                clock.Set(tPause);
                f->FNow = Now();
                f->PauseWatch();
            }
        }
        // Taken before the event, so a case that must not move the start or change the menu can
        // check both.
        const TDateTime startBefore = f->FStartTime;
        const std::string menuBefore = f->N1301->GetCaption();
        clock.Set(tEvent);
        if (c.event == Event::End)
            f->EndKeyAction();
        else if (c.event == Event::Home)
            f->HomeKeyAction();
        else
            f->RBtn1MouseDown(f->RBtn1, mbRight, 0, 10, 16);
        EXPECT_EQ(Name(StateOf(f.get())), Name(c.to));
        // The one-second tick runs only while the watch runs; a paused or stopped watch has it
        // off.
        EXPECT_EQ(f->ThreadTimer1->GetEnabled(), c.to == State::Running);
        EXPECT_EQ(f->RBtn1->GetToggle(), c.toggle);
        EXPECT_EQ(f->Lb01->GetCaption(), c.label);
        // Rounded to whole milliseconds on both sides: 12.345 * 1000 + 0.5 truncates to 12345.
        EXPECT_EQ(ElapsedMs(f->FElapsed), static_cast<int64_t>(c.elapsedSec * 1000 + 0.5));
        if (c.startIsEvent)
            EXPECT_EQ(MilliSecondsBetween(f->FStartTime, tEvent), 0);
        else
            EXPECT_EQ(MilliSecondsBetween(f->FStartTime, startBefore), 0);
        // Only a pause writes the precise time into the menu.
        const bool pause = c.from == State::Running && c.event == Event::End;
        if (pause)
            EXPECT_EQ(Hex(f->N1301->GetCaption()), Hex("20.500 秒 "));
        else
            EXPECT_EQ(Hex(f->N1301->GetCaption()), Hex(menuBefore));
    }
    f->ResetWatch();
}

// MStart3 sets mode 2. Four Ends 3 s apart then cycle through start, pause, reset and start again,
// because in this mode End resets a paused watch.
TEST_F(Zanquet, ModeTwoRunsStartPauseResetStartOnFourEnds)
{
    auto f = NewWatch();
    FixedClock clock(2024, 5, 6, 10, 0, 0);
    f->MStart3->Click();
    const State want[] = {State::Running, State::Paused, State::Stopped, State::Running};
    for (int i = 0; i < 4; ++i) {
        clock.Set(At(2024, 5, 6, 10, 0, i * 3));
        f->EndKeyAction();
        EXPECT_EQ(Name(StateOf(f.get())), Name(want[i])) << i;
    }
    f->ResetWatch();
}

// In mode 1, Home at 30.4 s clears the label to 0 but keeps the timer, so the next tick shows 1.
// End at 33.65 s then pauses at 3.25 s since the clear: the label shows "3" and the menu 3.250 s.
TEST_F(Zanquet, ModeOneClearWhileRunningCountsOnFromZeroAndAPauseShowsTheTimeSinceTheClear)
{
    auto f = NewWatch();
    FixedClock clock(2024, 5, 6, 10, 0, 0);
    f->MStart2->Click();
    f->EndKeyAction();
    for (int i = 0; i < 30; ++i) f->ThreadTimer1Timer(f->ThreadTimer1);
    clock.Set(At(2024, 5, 6, 10, 0, 30, 400));
    f->HomeKeyAction();
    EXPECT_EQ(f->Lb01->GetCaption(), "0");
    EXPECT_TRUE(f->ThreadTimer1->GetEnabled());
    f->ThreadTimer1Timer(f->ThreadTimer1);
    EXPECT_EQ(f->Lb01->GetCaption(), "1");
    clock.Set(At(2024, 5, 6, 10, 0, 33, 650));
    f->EndKeyAction();
    EXPECT_EQ(f->Lb01->GetCaption(), "3");
    EXPECT_EQ(Hex(f->N1301->GetCaption()), Hex("3.250 秒 "));
    f->ResetWatch();
}

// Picking an item sets FMode and leaves exactly one item checked; the running watch and its label
// stay as they are. The last pick repeats 2, to show that picking it again unchecks the item
// picked before.
TEST_F(Zanquet, TheModeItemsSetTheModeAndCheckOneItemWithoutTouchingTheWatch)
{
    auto f = NewWatch();
    FixedClock clock(2024, 5, 6, 10, 0, 0);
    f->EndKeyAction();
    TMenuItem* items[] = {f->MStart1, f->MStart2, f->MStart3};
    for (int pick : {2, 1, 0, 2}) {
        SCOPED_TRACE(pick);
        items[pick]->Click();
        EXPECT_EQ(f->FMode, pick);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i]->GetChecked(), i == pick);
        EXPECT_EQ(Name(StateOf(f.get())), Name(State::Running));
        EXPECT_EQ(f->Lb01->GetCaption(), "0");
    }
    f->ResetWatch();
}

// ---- the key poll --------------------------------------------------------------------

TEST_F(Zanquet, ThePollActsOnEndBeforeHomeOnAnyNonZeroState)
{
    auto f = NewWatch();
    // The timer is off, so the poll only runs when this test calls its handler.
    f->HookTimer->SetEnabled(false);
    FixedClock clock(2024, 5, 6, 10, 0, 0);
    // Each case: the keys at one poll, then a poll with every key up (a key
    // pressed since the last query still answers once).
    struct Case {
        const char* what;
        SHORT end, home;  // held states; 1 = pressed since the last query
        State from, to, next;
    };
    // End wins whenever it is down or tapped, and Home only acts when End does not. The second
    // poll, with every key up, shows that a tap acts once and is not acted on again, Home's tap
    // included.
    const Case cases[] = {
        {"End down starts", FakeKeyDown, 0, State::Stopped, State::Running, State::Running},
        {"End tapped between polls pauses", 1, 0, State::Running, State::Paused, State::Paused},
        {"End and Home down: only End", FakeKeyDown, FakeKeyDown, State::Paused, State::Running, State::Running},
        {"End and Home tapped: only End, also later", 1, 1, State::Running, State::Paused, State::Paused},
        {"Home down resets in mode 0", 0, FakeKeyDown, State::Running, State::Stopped, State::Stopped},
        {"Home tapped resets in mode 0", 0, 1, State::Paused, State::Stopped, State::Stopped},
        {"nothing down", 0, 0, State::Running, State::Running, State::Running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f->ResetWatch();
        // In the default mode 0, one End starts the watch and a second End pauses it.
        if (c.from != State::Stopped) f->EndKeyAction();
        if (c.from == State::Paused) f->EndKeyAction();
        ASSERT_EQ(Name(StateOf(f.get())), Name(c.from));
        // Clears the fake keys before the case's own keys are set, so only those keys are seen.
        ResetFakeKeys();
        if (c.end == 1) gKeysPressedSince.insert(VK_END);
        else if (c.end) gKeysHeld[VK_END] = c.end;
        if (c.home == 1) gKeysPressedSince.insert(VK_HOME);
        else if (c.home) gKeysHeld[VK_HOME] = c.home;
        f->HookTimer->GetOnTimer()(f->HookTimer);
        EXPECT_EQ(Name(StateOf(f.get())), Name(c.to));
        // Only held keys are released; the pressed-since entries are left to the fake, so the
        // second poll shows whether a tap acts twice.
        gKeysHeld.clear();
        f->HookTimer->GetOnTimer()(f->HookTimer);
        EXPECT_EQ(Name(StateOf(f.get())), Name(c.next));
    }
    f->ResetWatch();
}

TEST_F(Zanquet, AHeldEndActsAtEveryPollOfTheHundredMillisecondTimer)
{
    auto f = NewWatch();
    EXPECT_TRUE(f->HookTimer->GetEnabled());
    // The key poll runs every 100 ms at raised priority, while the one-second tick runs every 1000
    // ms.
    EXPECT_EQ(f->HookTimer->GetInterval(), 100u);
    EXPECT_EQ(f->HookTimer->GetPriority(), tpHigher);
    EXPECT_EQ(f->ThreadTimer1->GetInterval(), 1000u);
    // The poll's own ticks are counted where they are handled, and so are
    // the actions, one per handled tick whose End made the state change.
    // Stopped, running, paused, running, ... once each poll: every handled
    // tick acts while End is held, however late a busy machine hands it over
    // (a late poll merges periods into one tick, and still acts once), so a
    // poll that skips ticks falls behind whatever the load. The poll is
    // started anew here, so its n-th tick falls due n periods from now and
    // never earlier: ten ticks take a second, on a busy machine longer, never
    // less. (Counted from the window's own start instead, a tick that fell
    // due before this point and was handed over after it made the series
    // look short.) Released, End acts no more.
    const TNotifyEvent poll = f->HookTimer->GetOnTimer();
    ASSERT_TRUE(poll);
    int ticks = 0, actions = 0;
    gKeysHeld[VK_END] = FakeKeyDown;
    const double t0 = NowMs();
    // Disabled and enabled again around the handler swap, so the poll's period restarts from t0,
    // as the comment above needs.
    f->HookTimer->SetEnabled(false);
    f->HookTimer->SetOnTimer([&](TObject* sender) {
        const State before = StateOf(f.get());
        poll(sender);
        ++ticks;
        if (StateOf(f.get()) != before) ++actions;
    });
    f->HookTimer->SetEnabled(true);
    PumpUntil([&] { return ticks >= 10; }, 1000 + kSettleMs);
    const double took = NowMs() - t0;
    const int heldTicks = ticks, heldActions = actions;
    gKeysHeld.clear();
    // Two more polls after End is released, to show that they make no state change.
    PumpUntil([&] { return ticks >= heldTicks + 2; }, 200 + kSettleMs);
    f->HookTimer->SetEnabled(false);
    EXPECT_GE(heldTicks, 10);
    EXPECT_EQ(heldActions, heldTicks) << "polls that acted of the polls handled while End was held";
    EXPECT_EQ(actions, heldActions) << "actions after End was released, in " << ticks - heldTicks << " polls";
    // 997 rather than 1000 leaves a few milliseconds for the timer's resolution.
    EXPECT_GE(took, 997.0);
    // There can be no more ticks than periods that have passed, with 3 ms of slack: a measure of
    // 1002 ms allows at most 10.
    EXPECT_LE(heldTicks, static_cast<int>((took + 3.0) / 100.0)) << "in " << took << " ms";
    f->ResetWatch();
}

// ---- the mouse -----------------------------------------------------------------------

TEST_F(Zanquet, ALeftPressIsTheEndActionAndTheOtherButtonsMenuOrReset)
{
    auto f = NewWatch();
    // The window's corner is placed at (200, 150), so the menu's screen position below can be
    // checked against the press.
    f->SetBounds(200, 150, f->GetWidth(), f->GetHeight());
    int popups = 0;
    RECT menuRect{};
    f->PopupMenu1->OnPopup = [&](TObject*) { ++popups; };
    // The popup call does not return until the menu closes, so this thread timer finds the open
    // menu every 50 ms, records where it is and ends it. After 40 empty checks, about two seconds,
    // it ends the menu anyway.
    TThreadTimer closer(nullptr);
    closer.SetEnabled(false);
    closer.SetInterval(50);
    int ticks = 0;
    closer.SetOnTimer([&](TObject*) {
        if (HWND w = OpenMenuWindow()) {
            GetWindowRect(w, &menuRect);
            EndMenu();
        } else if (++ticks > 40) {
            EndMenu();
        }
    });
    FixedClock clock(2024, 5, 6, 10, 0, 0);
    // A left press is the End action, so a stopped watch starts.
    f->RBtn1MouseDown(f->RBtn1, mbLeft, 0, 17, 20);
    EXPECT_EQ(Name(StateOf(f.get())), Name(State::Running));
    struct Case {
        TMouseButton button;
        int x, y;
        bool menu;
    };
    const Case cases[] = {{mbRight, 5, 15, true}, {mbMiddle, 30, 0, true}, {mbRight, 20, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Format("button %d at (%d, %d)", static_cast<int>(c.button), c.x, c.y));
        // End switches between running and paused, and the second End covers a watch that the
        // reset case stopped. So each case starts from a running or a paused watch.
        f->EndKeyAction();
        if (!f->FRunning) f->EndKeyAction();
        popups = ticks = 0;
        menuRect = RECT{};
        const State before = StateOf(f.get());
        closer.SetEnabled(true);
        // The timer runs only around this call, so it can end only the menu this press opens.
        f->RBtn1MouseDown(f->RBtn1, c.button, 0, c.x, c.y);
        closer.SetEnabled(false);
        EXPECT_EQ(popups, c.menu ? 1 : 0);
        if (c.menu) {
            // At the window's corner plus the press, the button's own place not added.
            EXPECT_EQ(menuRect.left, 200 + c.x);
            EXPECT_EQ(menuRect.top, 150 + c.y);
            EXPECT_EQ(Name(StateOf(f.get())), Name(before));
        } else {
            // A right press at (20, 16) resets the watch instead of opening the menu.
            EXPECT_EQ(Name(StateOf(f.get())), Name(State::Stopped));
        }
    }
    f->ResetWatch();
}

TEST_F(Zanquet, RealPressesOnTheButtonStartPauseAndReset)
{
    auto f = NewWatch();
    // The window is shown and messages are pumped, so the presses below travel through the real
    // window handle.
    f->Show();
    PumpFor(50);
    const HWND h = f->Handle();
    // The middle of the dial, in the window's client coordinates.
    const LPARAM dial = MAKELPARAM(1 + 17, 2 + 20), lower = MAKELPARAM(1 + 17, 2 + 28);
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, dial);
    SendMessageA(h, WM_LBUTTONUP, 0, dial);
    EXPECT_EQ(Name(StateOf(f.get())), Name(State::Running));
    EXPECT_TRUE(f->RBtn1->GetToggle());
    // The second press of a double click is an ordinary press.
    SendMessageA(h, WM_LBUTTONDBLCLK, MK_LBUTTON, dial);
    SendMessageA(h, WM_LBUTTONUP, 0, dial);
    EXPECT_EQ(Name(StateOf(f.get())), Name(State::Paused));
    // A right press on the lower point resets the watch, and the button loses its running look.
    SendMessageA(h, WM_RBUTTONDOWN, MK_RBUTTON, lower);
    SendMessageA(h, WM_RBUTTONUP, 0, lower);
    EXPECT_EQ(Name(StateOf(f.get())), Name(State::Stopped));
    EXPECT_FALSE(f->RBtn1->GetToggle());
}

// ---- the drag strip ------------------------------------------------------------------

TEST_F(Zanquet, TheTopStripDragsOnlyWithTheLeftButtonDownLeftOfTheCloseButton)
{
    auto f = NewWatch();
    f->SetBounds(300, 200, f->GetWidth(), f->GetHeight());
    // The client origin on the screen; each case's point is an offset from it.
    const POINT o = f->ClientToScreen(POINT{0, 0});
    struct Case {
        int x, y;
        bool left;
        LRESULT want;
    };
    // With the left button down, the strip from x 0 to 32 and y 0 to 12 drags the window; x 33, y
    // 13 or no left button gives HTCLIENT. x -1 still drags, so the strip has no left limit in
    // this check.
    const Case cases[] = {
        {0, 0, true, HTCAPTION},   {32, 12, true, HTCAPTION}, {33, 0, true, HTCLIENT}, {10, 13, true, HTCLIENT},
        {20, 5, false, HTCLIENT},  {20, 30, true, HTCLIENT},  {-1, 5, true, HTCAPTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Format("(%d, %d) %s", c.x, c.y, c.left ? "left down" : "no button"));
        gKeysHeld.clear();
        if (c.left) gKeysHeld[VK_LBUTTON] = FakeKeyDown;
        // WM_NCHITTEST carries screen coordinates packed as two 16-bit words, hence the casts.
        LRESULT r = SendMessageA(f->Handle(), WM_NCHITTEST, 0,
                                 MAKELPARAM(static_cast<WORD>(o.x + c.x), static_cast<WORD>(o.y + c.y)));
        EXPECT_EQ(r, c.want);
    }
}

// ---- settings, resume and closing ----------------------------------------------------

TEST_F(Zanquet, WithoutAFileItOpensStoppedAtTwentyTwentyWithModeZero)
{
    // With no settings file the window opens at (20, 20) with a 42 x 52 client area, stopped,
    // showing "0", with mode 0 and the first item checked.
    auto f = NewWatch();
    EXPECT_EQ(f->GetLeft(), 20);
    EXPECT_EQ(f->GetTop(), 20);
    EXPECT_EQ(f->GetClientWidth(), 42);
    EXPECT_EQ(f->GetClientHeight(), 52);
    EXPECT_EQ(Name(StateOf(f.get())), Name(State::Stopped));
    EXPECT_EQ(f->Lb01->GetCaption(), "0");
    EXPECT_EQ(Hex(f->N1301->GetCaption()), Hex("0秒"));
    EXPECT_FALSE(f->RBtn1->GetToggle());
    EXPECT_FALSE(f->ThreadTimer1->GetEnabled());
    EXPECT_EQ(f->FMode, 0);
    EXPECT_TRUE(f->MStart1->GetChecked());
    EXPECT_FALSE(f->MStart2->GetChecked());
    // Building the window only reads, so no file may appear.
    EXPECT_FALSE(FileExists(Ini()));  // reading writes nothing
}

TEST_F(Zanquet, TheMenuHoldsTheItemsInTheirOrderWithTheirCaptions)
{
    auto f = NewWatch();
    TMenuItem* root = f->PopupMenu1->Items();
    // Both separators are captions of 37 hyphens.
    const std::string hyphens(37, '-');
    const std::vector<std::pair<TMenuItem*, std::string>> want{
        {f->MStart1, "Endスタート・ポーズ・リスタート Homeストップ・リセット"},
        {f->MStart2, "End スタート・ポーズ・リスタート Homeリセット"},
        {f->MStart3, "End スタート・ストップ・リセット"},
        {f->N2, hyphens},
        {f->N1301, "0秒"},
        {f->N1, hyphens},
        {f->Close1, "終了"},
    };
    // The menu must hold these seven items and no more, in this order. Only the first three are
    // radio items, the first five are in group 1 and the last two in group 2.
    ASSERT_EQ(root->Count(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(root->Items(static_cast<int>(i)), want[i].first) << i;
        EXPECT_EQ(Hex(want[i].first->GetCaption()), Hex(want[i].second)) << i;
        EXPECT_EQ(want[i].first->GetRadioItem(), i < 3) << i;
        EXPECT_EQ(want[i].first->GetGroupIndex(), i < 5 ? 1 : 2) << i;
    }
    // The menu does not pop up on its own; RBtn1MouseDown shows it from code.
    EXPECT_FALSE(f->PopupMenu1->GetAutoPopup());
}

TEST_F(Zanquet, TheStoredModeChecksItsItemAndAnyOtherValueChecksTheThird)
{
    struct Case {
        const char* text;
        int mode, item;
    };
    // The stored mode is read as an integer, so "0x1" gives 1, while text that does not convert,
    // or no text, gives 0. Modes 0 and 1 check their own item; any other value, 3 and -1 included,
    // checks the third item.
    const Case cases[] = {{"0", 0, 0}, {"1", 1, 1}, {"2", 2, 2}, {"3", 3, 2}, {"-1", -1, 2},
                          {"0x1", 1, 1}, {"abc", 0, 0}, {"", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteIniLines(Ini(), {"[Form]", std::string("mySC01=") + c.text});
        auto f = NewWatch();
        EXPECT_EQ(f->FMode, c.mode);
        TMenuItem* items[] = {f->MStart1, f->MStart2, f->MStart3};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i]->GetChecked(), i == c.item) << i;
    }
}

TEST_F(Zanquet, ValuesAreReadInTheirEncodingsAndSavedBackUnchanged)
{
    const TDateTime start = At(2024, 5, 6, 10, 0, 0);
    // Isrun=2 is read as running and saved as 1, while a negative Top, a large Left and mode 42
    // are kept as they are.
    WriteIniLines(Ini(), {"[Form]", "Top=-30", "Left=1500", "mySC01=42", "Isrun=2", "Ispose=1",
                          "StartTime01=" + DateTimeToStr(start), "MyTime01=" + DateTimeToStr(90 * kSec)});
    auto f = NewWatch();
    EXPECT_EQ(f->GetTop(), -30);
    EXPECT_EQ(f->GetLeft(), 1500);
    EXPECT_EQ(f->FMode, 42);
    EXPECT_TRUE(f->FRunning);
    EXPECT_TRUE(f->FPaused);
    EXPECT_EQ(MilliSecondsBetween(f->FStartTime, start), 0);
    EXPECT_EQ(ElapsedMs(f->FElapsed), 90000);
    // The file is removed before the close, so every value checked below comes from the save.
    RemoveFileOrFolder(Ini());
    // The action variable is passed by reference, as OnClose expects.
    TCloseAction action = caHide;
    f->OnClose(f.get(), action);
    const IniContent c = ReadIniFile(Ini());
    EXPECT_EQ(c.sections, std::vector<std::string>{"[Form]"});
    EXPECT_EQ(c.Keys(), kSavedKeys);
    EXPECT_EQ(c.Value("Top"), "-30");
    EXPECT_EQ(c.Value("Left"), "1500");
    EXPECT_EQ(c.Value("mySC01"), "42");
    EXPECT_EQ(c.Value("Isrun"), "1");
    EXPECT_EQ(c.Value("Ispose"), "1");
    EXPECT_EQ(c.Value("StartTime01"), DateTimeToStr(start));
    EXPECT_EQ(c.Value("MyTime01"), DateTimeToStr(90 * kSec));

    // Values that do not convert give the defaults.
    WriteIniLines(Ini(), {"[Form]", "Top=x", "Isrun=yes", "Ispose=", "StartTime01=gestern", "MyTime01=2026/13/40"});
    auto g = NewWatch();
    EXPECT_EQ(g->GetTop(), 20);
    EXPECT_FALSE(g->FRunning);
    EXPECT_FALSE(g->FPaused);
    EXPECT_EQ(g->FStartTime, 0);
    EXPECT_EQ(g->FElapsed, 0);
}

// A hand-edited start in the year 9999 folds into a run time millennia
// below the first date a text can hold; the save writes that first moment,
// so the next start reads a run time by its magnitude instead of losing it.
TEST_F(Zanquet, ARunTimeBeyondTheWritableYearsIsSavedAsTheNearestMomentThatReadsBack)
{
    WriteIniLines(Ini(), {"[Form]", "Isrun=1", "Ispose=0", "StartTime01=9999/12/31 23:59:59"});
    FixedClock clock(2024, 5, 6, 10, 0, 0);
    auto f = NewWatch();
    ASSERT_TRUE(f->FRunning && !f->FPaused);
    // The start folds into a run time of less than -2900000 days, far below anything a date text
    // can hold.
    EXPECT_LT(f->FElapsed, -2900000.0);
    TCloseAction action = caHide;
    f->OnClose(f.get(), action);
    const IniContent c = ReadIniFile(Ini());
    // The run time is saved as the first moment a text can hold, and the start as the moment of
    // the close.
    EXPECT_EQ(c.Value("MyTime01"), "0001/1/1");
    EXPECT_EQ(c.Value("StartTime01"), "2024/5/6 10:00:00");
    // Ispose=1 makes the read value the run time as it is, with no start folded in.
    WriteIniLines(Ini(), {"[Form]", "Isrun=1", "Ispose=1", "MyTime01=" + c.Value("MyTime01")});
    auto g = NewWatch();
    // -693593 is that first moment in TDateTime days. Its magnitude saturates the hours, so the
    // label shows 65535:00:00.
    EXPECT_EQ(g->FElapsed, -693593.0);
    EXPECT_EQ(g->Lb01->GetCaption(), "65535:00:00");
    f->ResetWatch();
}

TEST_F(Zanquet, ARestartResumesRunningPausedAndStoppedWatches)
{
    const TDateTime now = At(2024, 5, 6, 10, 0, 0);
    // Writes a number of seconds as TDateTime text.
    auto timeText = [](double sec) { return DateTimeToStr(sec * kSec); };
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        State state;
        const char* label;
        std::string menu;
        bool toggle;
        int64_t elapsedMs;
    };
    // A running watch folds the file's start into its run time and starts again from now: 5 s
    // stored plus a minute since the start gives 65 s, "1:05". A start 30 s ahead of the clock
    // gives 10 - 30 = -20 s, shown as "20". A paused watch keeps its stored time and ignores the
    // start. A stopped watch still reads its time but shows "0".
    const Case cases[] = {
        {"running at 5 s, started a minute ago",
         {"Isrun=1", "Ispose=0", "StartTime01=" + DateTimeToStr(now - 60 * kSec), "MyTime01=" + timeText(5)},
         State::Running, "1:05", "1 分 5.000 秒 ", true, 65000},
        {"paused at 1 min 7 s", {"Isrun=1", "Ispose=1", "StartTime01=" + DateTimeToStr(now - 3600 * kSec),
                                  "MyTime01=" + timeText(67)},
         State::Paused, "1:07", "1 分 7.000 秒 ", false, 67000},
        {"paused at 25 h 10 min", {"Isrun=1", "Ispose=1", "MyTime01=" + timeText(25 * 3600 + 600)}, State::Paused,
         "25:10:00", "25 時間 10 分 0.000 秒 ", false, (25 * 3600 + 600) * 1000LL},
        {"running with the clock set back", {"Isrun=1", "Ispose=0", "StartTime01=" + DateTimeToStr(now + 30 * kSec),
                                             "MyTime01=" + timeText(10)},
         State::Running, "20", "20.000 秒 ", true, -20000},
        {"stopped, marked paused", {"Isrun=0", "Ispose=1", "MyTime01=" + timeText(99)}, State::Stopped, "0", "0秒",
         false, 99000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines{"[Form]"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        WriteIniLines(Ini(), lines);
        // The clock is fixed before each window is built, because reading a running watch uses the
        // present moment.
        FixedClock clock(2024, 5, 6, 10, 0, 0);
        auto f = NewWatch();
        EXPECT_EQ(Name(StateOf(f.get())), Name(c.state));
        EXPECT_EQ(f->ThreadTimer1->GetEnabled(), c.state == State::Running);
        EXPECT_EQ(f->Lb01->GetCaption(), c.label);
        EXPECT_EQ(Hex(f->N1301->GetCaption()), Hex(c.menu));
        EXPECT_EQ(f->RBtn1->GetToggle(), c.toggle);
        EXPECT_EQ(ElapsedMs(f->FElapsed), c.elapsedMs);
        if (c.state == State::Running) {
            EXPECT_EQ(MilliSecondsBetween(f->FStartTime, now), 0);
        }
        f->ResetWatch();
    }
}

// The file marks the watch paused but not running. After End starts it, the mark is cleared, so
// the second End at 4.5 s pauses at 4500 ms instead of resuming.
TEST_F(Zanquet, AStartClearsAPausedMarkSoTheNextEndPausesInsteadOfResuming)
{
    WriteIniLines(Ini(), {"[Form]", "Isrun=0", "Ispose=1"});
    FixedClock clock(2024, 5, 6, 10, 0, 0);
    auto f = NewWatch();
    f->EndKeyAction();
    EXPECT_EQ(Name(StateOf(f.get())), Name(State::Running));
    EXPECT_TRUE(f->ThreadTimer1->GetEnabled());
    clock.Set(At(2024, 5, 6, 10, 0, 4, 500));
    f->EndKeyAction();
    EXPECT_EQ(Name(StateOf(f.get())), Name(State::Paused));
    EXPECT_EQ(ElapsedMs(f->FElapsed), 4500);
    f->ResetWatch();
}

// A watch restored paused resumes on End and counts on from 67 s, so one tick shows "1:08", but
// its button keeps the stopped look.
TEST_F(Zanquet, AWatchRestoredPausedKeepsTheStoppedLookAfterAResume)
{
    WriteIniLines(Ini(), {"[Form]", "Isrun=1", "Ispose=1", "MyTime01=" + DateTimeToStr(67 * kSec)});
    FixedClock clock(2024, 5, 6, 10, 0, 0);
    auto f = NewWatch();
    f->EndKeyAction();
    EXPECT_EQ(Name(StateOf(f.get())), Name(State::Running));
    EXPECT_FALSE(f->RBtn1->GetToggle());
    f->ThreadTimer1Timer(f->ThreadTimer1);
    EXPECT_EQ(f->Lb01->GetCaption(), "1:08");
    f->ResetWatch();
}

// A close 90.4 s after the start saves the close moment as the start and the 90 s so far as the
// run time, both as text in whole seconds. It does not change the watch itself.
TEST_F(Zanquet, FormCloseFoldsARunningWatchAndSavesAPausedOneUnchanged)
{
    FixedClock clock(2024, 5, 6, 10, 0, 0);
    auto f = NewWatch();
    f->SetLeft(321);
    f->SetTop(87);
    f->EndKeyAction();
    clock.Set(At(2024, 5, 6, 10, 1, 30, 400));
    TCloseAction action = caHide;
    f->OnClose(f.get(), action);
    IniContent c = ReadIniFile(Ini());
    EXPECT_EQ(c.Keys(), kSavedKeys);
    EXPECT_EQ(c.Value("Top"), "87");
    EXPECT_EQ(c.Value("Left"), "321");
    EXPECT_EQ(c.Value("Isrun"), "1");
    EXPECT_EQ(c.Value("Ispose"), "0");
    EXPECT_EQ(c.Value("StartTime01"), DateTimeToStr(At(2024, 5, 6, 10, 1, 30)));
    EXPECT_EQ(c.Value("MyTime01"), DateTimeToStr(90 * kSec));
    // The fold left the model as it was: a pause now counts from the close.
    clock.Set(At(2024, 5, 6, 10, 1, 40, 400));
    f->EndKeyAction();
    EXPECT_EQ(ElapsedMs(f->FElapsed), 100400);
    clock.Set(At(2024, 5, 6, 11, 0, 0));
    // Closed again while paused: the save writes Ispose=1, the same start text as before and a run
    // time of 100 s.
    f->OnClose(f.get(), action);
    c = ReadIniFile(Ini());
    EXPECT_EQ(c.Value("Ispose"), "1");
    EXPECT_EQ(c.Value("StartTime01"), DateTimeToStr(At(2024, 5, 6, 10, 1, 30)));
    EXPECT_EQ(c.Value("MyTime01"), DateTimeToStr(100 * kSec));
    f->ResetWatch();
}

TEST_F(Zanquet, ACloseThatCannotWriteKeepsTheWindowOpenAndALaterCloseSaves)
{
    auto f = NewWatch();
    f->Show();
    PumpFor(50);
    const HWND h = f->Handle();
    // A folder at the settings path makes the save fail.
    ASSERT_TRUE(CreateDirectoryA(Ini().c_str(), nullptr));
    SendMessageA(h, WM_CLOSE, 0, 0);
    // The error box shows the path followed by the cannot-write text, the close is refused and the
    // window stays visible.
    ASSERT_EQ(gErrorBox.size(), 1u);
    EXPECT_EQ(Hex(gErrorBox[0]), Hex(Ini()) + kCannotWriteHex);
    gErrorBox.clear();
    EXPECT_TRUE(IsWindowVisible(h));
    RemoveDirectoryA(Ini().c_str());
    // With the folder gone, a second close saves every key and hides the window.
    SendMessageA(h, WM_CLOSE, 0, 0);
    EXPECT_TRUE(gErrorBox.empty());
    EXPECT_EQ(ReadIniFile(Ini()).Keys(), kSavedKeys);
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_TRUE(BoxCalls().empty());  // the system's close takes no sound
}

TEST_F(Zanquet, TheEndOfTheSessionSavesAsAClose)
{
    auto f = NewWatch();
    f->SetLeft(222);
    // A session end that does not go through writes nothing; one that does saves as a close would.
    SendMessageA(f->Handle(), WM_ENDSESSION, FALSE, 0);
    EXPECT_FALSE(FileExists(Ini()));
    SendMessageA(f->Handle(), WM_ENDSESSION, TRUE, 0);
    const IniContent c = ReadIniFile(Ini());
    EXPECT_EQ(c.Keys(), kSavedKeys);
    EXPECT_EQ(c.Value("Left"), "222");
}

TEST_F(Zanquet, AClosingSoundThatEndsDuringTheSessionEndSaveClosesWithoutWritingAgain)
{
    auto f = NewWatch();
    CloseCount seen;
    CountCloses(f.get(), seen);
    // The close button starts the closing sound. The helper reports whether the file was written
    // again after the session-end save, and the window must close exactly once.
    EXPECT_FALSE(WrittenAfterTheSessionEndSave(f.get(), [&] { f->RBtnX->OnClick(f->RBtnX); }, Ini(), seen));
    EXPECT_EQ(seen.closes, 1);
}

TEST_F(Zanquet, TheCloseButtonAndTheQuitItemCloseOnceWhenTheClosingSoundHasEnded)
{
    auto f = NewWatch();
    CloseCount seen;
    CountCloses(f.get(), seen);
    // A 300 ms closing sound holds the close back while it plays.
    gBoxPlayMs = 300;
    f->RBtnX->OnClick(f->RBtnX);
    // The quit item clicked while the sound plays is ignored, so no close happens yet.
    f->Close1->Click();  // while the sound plays: ignored
    EXPECT_EQ(seen.closes, 0);
    EXPECT_TRUE(PumpUntil([&] { return seen.closes > 0; }, 3000));
    // Extra pumping, so a second close would show up in the count.
    PumpFor(400);
    EXPECT_EQ(seen.closes, 1);
    EXPECT_EQ(ReadIniFile(Ini()).Keys(), kSavedKeys);
    const std::vector<BoxCall> calls = BoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    // Exactly one sound played: SoundBox2's data, played from memory.
    EXPECT_EQ(calls[0].sound, f->SoundBox2->GetData()->Memory());
    EXPECT_EQ(calls[0].flags, static_cast<DWORD>(SND_MEMORY));
    // The close comes at least 290 ms after the sound started, which leaves 10 ms of slack on the
    // 300 ms sound.
    EXPECT_GE(seen.lastMs - calls[0].atMs, 290.0);
}

}  // namespace
