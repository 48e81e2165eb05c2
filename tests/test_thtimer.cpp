// The thread-paced timer with real multimedia timers under Wine.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Application.h"
#include "SysUtils.h"
#include "TestUtil.h"
#include "ThTimer.h"

namespace {

// Tick times (ms) relative to t0, with an optional action per tick.
struct Ticks {
    double t0 = NowMs();
    std::vector<double> at;
    std::function<void(int)> action;
    TNotifyEvent Handler()
    {
        return [this](TObject*) {
            at.push_back(NowMs() - t0);
            if (action) action(static_cast<int>(at.size()));
        };
    }
    void Restart()
    {
        t0 = NowMs();
        at.clear();
    }
};

TEST(ThreadTimer, DefaultsAndNoTimerUntilEnabledWithIntervalAndHandler)
{
    TThreadTimer t(nullptr);
    EXPECT_TRUE(t.GetEnabled());
    EXPECT_EQ(t.GetInterval(), 1000u);
    Ticks ticks;
    t.SetInterval(0);
    t.SetOnTimer(ticks.Handler());
    PumpFor(300);
    EXPECT_TRUE(t.GetEnabled());  // interval 0: no ticks, yet still enabled
    EXPECT_TRUE(ticks.at.empty());
}

// The multimedia timer's callbacks for the timer under test, timed on the
// system's timer thread as they happen, then passed on to the timer's own.
struct MmBeats {
    static std::vector<double> at;
    static LPTIMECALLBACK forward;
    static void CALLBACK Beat(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR a, DWORD_PTR b)
    {
        if (at.size() < at.capacity()) at.push_back(NowMs());
        forward(id, msg, user, a, b);
    }
    static MMRESULT WINAPI Start(UINT delay, UINT resolution, LPTIMECALLBACK fn, DWORD_PTR user, UINT flags)
    {
        forward = fn;
        return timeSetEvent(delay, resolution, &Beat, user, flags);
    }
    explicit MmBeats(size_t most)
    {
        at.clear();
        at.reserve(most);  // never moved while the callbacks write
        ThTimerSetEvent = &Start;
    }
    ~MmBeats() { ThTimerSetEvent = &timeSetEvent; }
};
std::vector<double> MmBeats::at;
LPTIMECALLBACK MmBeats::forward = nullptr;

// A tick is never early, and on a busy machine any one may come late, or
// merge with the periods behind it when this thread takes a tick later than
// a period after it fell due. So the periods are read where they happen, at
// the system's callbacks: the earliest of the sixth to tenth is held to its
// due time, k x 100 ms after enabling, which a first period some
// milliseconds long would put out of reach; the first tick comes no earlier
// than the first period. The first tick comes within 40 ms of its due time,
// 100 ms, where one that waits for the second period comes 100 ms late; and
// every period the test ran is handed on as a tick of its own, but for the
// last two, whose signal may still wait for this thread when it stops (a
// timer that ticks at every other period delivers five of ten). A series
// whose callbacks 6 to 10 all came late says nothing about the first period
// (the system's timer thread was held up), nor one whose first tick or some
// of whose ticks were held up or merged (this thread was held up): it is run
// again, up to five times, until each of the three has been kept in a
// series; a first period too long, a first tick a period late or a timer
// that drops periods fails every series alike. The ticks count against the
// time the test really ran.
TEST(ThreadTimer, CadenceFirstTickOneIntervalAfterEnabling)
{
    constexpr double kTolerance = 40.0, kFirstLate = 40.0;
    constexpr size_t kUndelivered = 2;
    bool periodKept = false, firstKept = false, allKept = false;
    std::string seen;
    for (int attempt = 1; attempt <= 5 && !(periodKept && firstKept && allKept); ++attempt) {
        MmBeats beats(100);
        TThreadTimer t(nullptr);
        t.SetEnabled(false);
        Ticks ticks;
        t.SetInterval(100);
        t.SetOnTimer(ticks.Handler());
        ticks.Restart();
        t.SetEnabled(true);
        PumpUntil([&] { return beats.at.size() >= 10 && !ticks.at.empty(); }, 1000 + kSettleMs);
        t.SetEnabled(false);  // a synchronous kill: no callback runs after it
        const double ran = NowMs() - ticks.t0;
        const size_t periods = beats.at.size();
        ASSERT_GE(periods, 10u);
        ASSERT_FALSE(ticks.at.empty());
        ASSERT_LE(ticks.at.size(), periods);
        EXPECT_LE(ticks.at.size(), static_cast<size_t>(ran / 100.0) + 1) << "in " << ran << " ms";
        EXPECT_GE(ticks.at[0], 97.0);
        EXPECT_GE(ticks.at[0] + ticks.t0, beats.at[0]) << "the first tick came before the first period";
        // Periods come from the multimedia timer, so period k is due at k * 100.
        double earliestLate = 1e9;
        for (size_t k = 0; k < 10; ++k) {
            const double late = beats.at[k] - ticks.t0 - 100.0 * (k + 1);
            EXPECT_GE(late, -3.0) << "period " << k + 1;
            if (k >= 5) earliestLate = std::min(earliestLate, late);
        }
        periodKept = periodKept || earliestLate <= kTolerance;
        firstKept = firstKept || ticks.at[0] <= 100.0 + kFirstLate;
        allKept = allKept || ticks.at.size() + kUndelivered >= periods;
        char line[160];
        std::snprintf(line, sizeof line,
                      "\n  series %d: periods 6..10 at best %.1f ms late, the first tick at %.1f ms, %zu ticks of %zu "
                      "periods",
                      attempt, earliestLate, ticks.at[0], ticks.at.size(), periods);
        seen += line;
    }
    EXPECT_TRUE(periodKept && firstKept && allKept)
        << "in five series: the periods on time " << periodKept << ", the first tick on time " << firstKept
        << ", every period ticked " << allKept << seen;
    std::printf("[ FIRST    ]%s\n", seen.c_str());
}

// A period a millisecond off is invisible over ten ticks but puts a two-hour
// countdown seven seconds out, so the cadence is held over many periods.
// 20 ms: 120 periods take 2.4 s, and a period 1 ms long adds a millisecond
// per period, 60 ms by the sixtieth and 120 ms by the end. The periods are
// the multimedia timer's, and each tick is handed on from one of them; on a
// loaded machine the user-interface thread may take longer than a period to
// take a tick, and the periods that fall due meanwhile rightly merge into
// one tick, so the cadence is read where the periods happen: the system's
// callbacks, timed as they come. Period k is due k x 20 ms after the moment
// the system started counting; on a loaded machine that moment can lie some
// milliseconds after our call began, so it is taken from the periods: the
// earliest of them less its k x 20 ms (no earlier than the call; a period
// too long puts the earliest at the first one). None may
// come before its due time, give or take the system clock's millisecond
// steps, which the estimate of the start also carries. The multimedia timer
// counts its periods from the start, so a callback held up does not move the
// ones after it: the earliest of the last sixty lies within 30 ms of its due
// time, where a period 1 ms long puts every one of them 60 ms late or more.
// A series in which not one of the last sixty came within that tolerance
// says nothing about the cadence (the timer thread held up for over a
// second). The ticks, too: a series in which this thread took every tick
// within a period hands on every period as a tick of its own, but for the
// last two (still on their way when the test stops); a timer that ticks at
// every other period, or merges periods while this thread is free, hands on
// half of them or fewer. A series with more periods merged than that says
// nothing about the ticks (this thread was held up beyond a period). So
// series are run, up to five, until one has kept the cadence and one has
// ticked 95 in a hundred periods or more; a period 1 ms long or a timer that
// drops periods fails every series alike, so it cannot pass by a retry. Each
// tick comes after the period it was handed on from.
TEST(ThreadTimer, CadenceHoldsOverAHundredShortPeriods)
{
    constexpr unsigned kInterval = 20;
    constexpr size_t kPeriods = 120, kJudged = 60;
    constexpr double kTolerance = 30.0, kTicked = 0.95;
    std::vector<double> late(kPeriods);
    double start = 0, earliest = 1e9, bestTicked = 0;
    int attempt = 0;
    while (attempt < 5 && !(earliest <= kTolerance && bestTicked >= kTicked)) {
        ++attempt;
        MmBeats beats(4 * kPeriods);
        TThreadTimer t(nullptr);
        t.SetEnabled(false);
        Ticks ticks;
        t.SetInterval(kInterval);
        t.SetOnTimer(ticks.Handler());
        ticks.Restart();
        t.SetEnabled(true);
        PumpUntil([&] { return beats.at.size() >= kPeriods; }, kPeriods * kInterval + kSettleMs);
        t.SetEnabled(false);  // a synchronous kill: no callback runs after it
        const size_t periods = beats.at.size();
        ASSERT_GE(periods, kPeriods);
        ASSERT_FALSE(ticks.at.empty());
        ASSERT_LE(ticks.at.size(), periods);
        for (size_t k = 0; k < ticks.at.size(); ++k)
            EXPECT_GE(ticks.at[k] + ticks.t0, beats.at[k]) << "tick " << k + 1 << " came before its period";
        for (size_t k = 0; k < kPeriods; ++k) late[k] = beats.at[k] - ticks.t0 - kInterval * (k + 1.0);
        const double from = std::max(0.0, *std::min_element(late.begin(), late.end()));
        for (double& l : late) l -= from;
        const double judged = *std::min_element(late.end() - kJudged, late.end());
        const double first = *std::min_element(late.begin(), late.end());
        EXPECT_GE(first, -3.0) << "a period came " << -first << " ms before its due time (attempt " << attempt << ")";
        const double ticked = static_cast<double>(ticks.at.size() + 2) / static_cast<double>(periods);
        if (judged < earliest) {
            earliest = judged;
            start = from;
        }
        bestTicked = std::max(bestTicked, ticked);
        std::printf("[ CADENCE  ] attempt %d: counting from %.2f ms after the call, the earliest of the last %zu "
                    "periods %.2f ms late, of all %.2f ms; %zu ticks of %zu periods\n",
                    attempt, from, kJudged, judged, first, ticks.at.size(), periods);
    }
    EXPECT_LE(earliest, kTolerance) << "the earliest of periods " << kPeriods - kJudged + 1 << ".." << kPeriods
                                    << " came at best " << earliest << " ms after its due time, counting from "
                                    << start << " ms (" << attempt << " attempts)";
    EXPECT_GE(bestTicked, kTicked) << "at best " << bestTicked * 100.0
                                   << " in a hundred periods (two more counted) were ticked (" << attempt
                                   << " attempts)";
}

// The calls the timer makes of the system, recorded on their way to the real
// ones (the other tests here run on the real calls alone).
struct MmCalls {
    struct Set {
        UINT delay, resolution, flags, id;
    };
    static std::vector<Set> sets;
    static std::vector<UINT> kills;
    static MMRESULT WINAPI Start(UINT delay, UINT resolution, LPTIMECALLBACK fn, DWORD_PTR user, UINT flags)
    {
        const MMRESULT id = timeSetEvent(delay, resolution, fn, user, flags);
        sets.push_back({delay, resolution, flags, id});
        return id;
    }
    static MMRESULT WINAPI Kill(UINT id)
    {
        kills.push_back(id);
        return timeKillEvent(id);
    }
    MmCalls()
    {
        sets.clear();
        kills.clear();
        ThTimerSetEvent = &Start;
        ThTimerKillEvent = &Kill;
    }
    ~MmCalls()
    {
        ThTimerSetEvent = &timeSetEvent;
        ThTimerKillEvent = &timeKillEvent;
    }
};
std::vector<MmCalls::Set> MmCalls::sets;
std::vector<UINT> MmCalls::kills;

// Only a synchronous kill promises that no callback is still on its way once
// the kill returns; the destructor frees what the callback signals right
// after it. Every period starts one interval after the call.
TEST(ThreadTimer, EveryMultimediaTimerIsPeriodicKilledSynchronouslyAndKilledOnce)
{
    MmCalls calls;
    {
        TThreadTimer t(nullptr);
        int n = 0;
        t.SetInterval(30);
        t.SetOnTimer([&](TObject*) { ++n; });
        PumpUntil([&] { return n > 0; }, 1000);
        t.SetEnabled(false);
        t.SetEnabled(true);
        t.SetInterval(40);
    }
    const UINT want = TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS;
    ASSERT_EQ(calls.sets.size(), 3u);
    for (const auto& s : calls.sets) {
        EXPECT_EQ(s.flags, want) << "timer " << s.id;
        EXPECT_NE(s.id, 0u);
    }
    EXPECT_EQ(calls.sets[0].delay, 30u);
    EXPECT_EQ(calls.sets[2].delay, 40u);
    EXPECT_EQ(calls.sets[2].resolution, 40u);
    // Each one killed once, the last by the destructor.
    ASSERT_EQ(calls.kills.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(calls.kills[i], calls.sets[i].id) << i;
}

TEST(ThreadTimer, EnablingARunningTimerKeepsItsPeriodButSettingTheHandlerRestartsIt)
{
    TThreadTimer t(nullptr);
    t.SetEnabled(false);
    t.SetInterval(300);
    Ticks ticks;
    t.SetOnTimer(ticks.Handler());
    ticks.Restart();
    t.SetEnabled(true);
    PumpFor(150);
    // A restart here would put the first tick a full period after this call.
    const double again = NowMs() - ticks.t0;
    t.SetEnabled(true);  // no change
    PumpUntil([&] { return !ticks.at.empty(); }, kSettleMs);
    ASSERT_FALSE(ticks.at.empty());
    EXPECT_GE(ticks.at[0], 297.0);
    EXPECT_LT(ticks.at[0], again + 300.0) << "enabled again at " << again << " ms";

    t.SetEnabled(false);
    ticks.Restart();
    t.SetEnabled(true);
    PumpFor(150);
    const double set = NowMs() - ticks.t0;
    t.SetOnTimer(ticks.Handler());  // same handler: a full new period
    PumpUntil([&] { return !ticks.at.empty(); }, kSettleMs);
    ASSERT_FALSE(ticks.at.empty());
    EXPECT_GE(ticks.at[0], set + 297.0) << "handler set at " << set << " ms";
}

TEST(ThreadTimer, NoHandlerStopsTicksAndANewHandlerStartsAFullPeriod)
{
    TThreadTimer t(nullptr);
    t.SetInterval(100);
    Ticks ticks;
    t.SetOnTimer(ticks.Handler());
    PumpUntil([&] { return ticks.at.size() >= 2; }, 1000);
    t.SetOnTimer(nullptr);
    size_t n = ticks.at.size();
    PumpFor(400);
    EXPECT_EQ(ticks.at.size(), n);
    ticks.Restart();
    t.SetOnTimer(ticks.Handler());
    PumpUntil([&] { return !ticks.at.empty(); }, 1000);
    ASSERT_FALSE(ticks.at.empty());
    EXPECT_GE(ticks.at[0], 90.0);
}

TEST(ThreadTimer, PeriodsMissedDuringALongHandlerMergeIntoOneTick)
{
    TThreadTimer t(nullptr);
    t.SetEnabled(false);
    t.SetInterval(200);
    Ticks ticks;
    double firstReturned = 0;
    ticks.action = [&](int n) {
        if (n == 1) {
            Sleep(500);  // two and a half periods fall due meanwhile
            firstReturned = NowMs() - ticks.t0;
        }
    };
    t.SetOnTimer(ticks.Handler());
    // Exactly one tick right after the long handler, before the next period
    // falls due, then the normal cadence: 200, ~700 (merged), 800, 1000. A
    // tick held up past the next due time on a busy machine cannot tell a
    // merged tick from a dropped one; such a series is run again.
    double nextDue = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ticks.Restart();
        t.SetEnabled(true);
        PumpUntil([&] { return ticks.at.size() >= 4; }, 1000 + kSettleMs);
        t.SetEnabled(false);
        ASSERT_GE(ticks.at.size(), 4u);
        nextDue = 200.0 * std::ceil(firstReturned / 200.0);
        if (ticks.at[1] < nextDue - 3.0) break;
    }
    EXPECT_GE(ticks.at[1], firstReturned);
    EXPECT_LT(ticks.at[1], nextDue - 3.0) << "the handler returned at " << firstReturned << " ms";
    // The tick after it belongs to a later period: the missed ones merged.
    EXPECT_GE(ticks.at[2], nextDue - 3.0) << "the handler returned at " << firstReturned << " ms";
    EXPECT_GE(ticks.at[3], nextDue + 197.0);
}

TEST(ThreadTimer, DisablingInsideTheHandlerStopsEvenATickThatFellDueDuringIt)
{
    TThreadTimer t(nullptr);
    t.SetInterval(100);
    Ticks ticks;
    ticks.action = [&](int n) {
        if (n == 2) {
            Sleep(250);
            t.SetEnabled(false);
        }
    };
    t.SetOnTimer(ticks.Handler());
    PumpFor(900);
    EXPECT_EQ(ticks.at.size(), 2u);
    EXPECT_FALSE(t.GetEnabled());
}

TEST(ThreadTimer, NoTickBeforeLoadedAndTheFirstOneIntervalAfter)
{
    TComponent form(nullptr);
    auto* t = new TThreadTimer(&form);
    t->SetLoading(true);  // as the form reader sets it
    Ticks ticks;
    t->SetInterval(150);
    t->SetOnTimer(ticks.Handler());
    t->SetEnabled(false);
    t->SetEnabled(true);
    PumpFor(500);
    EXPECT_TRUE(ticks.at.empty());
    ticks.Restart();
    t->Loaded();
    PumpUntil([&] { return !ticks.at.empty(); }, 1000);
    ASSERT_FALSE(ticks.at.empty());
    EXPECT_GE(ticks.at[0], 140.0);
}

TEST(ThreadTimer, ATimerStoredDisabledStaysOffAfterLoaded)
{
    TThreadTimer t(nullptr);
    t.SetLoading(true);
    t.SetEnabled(false);
    Ticks ticks;
    t.SetInterval(50);
    t.SetOnTimer(ticks.Handler());
    t.Loaded();
    PumpFor(300);
    EXPECT_TRUE(ticks.at.empty());
}

TEST(ThreadTimer, NoMultimediaTimerRaisesOutOfResourcesAndLeavesItDisabled)
{
    TThreadTimer t(nullptr);
    t.SetEnabled(false);
    t.SetOnTimer([](TObject*) {});
    t.SetInterval(70000);  // above what the system's multimedia timer takes
    try {
        t.SetEnabled(true);
        FAIL() << "no exception";
    } catch (const EOutOfResources& e) {
        // "タイマーを取得できません" in Shift-JIS
        EXPECT_EQ(Hex(e.Message), "835E8343837D815B82F08EE693BE82C582AB82DC82B982F1");
    }
    EXPECT_FALSE(t.GetEnabled());
    // Loaded of a stored timer that cannot get one reports the same way.
    TThreadTimer u(nullptr);
    u.SetLoading(true);
    u.SetInterval(70000);
    u.SetOnTimer([](TObject*) {});
    EXPECT_THROW(u.Loaded(), EOutOfResources);
    EXPECT_FALSE(u.GetEnabled());
}

TEST(ThreadTimer, PriorityReadsBack)
{
    TThreadTimer t(nullptr);
    for (TThreadPriority p : {tpNormal, tpHigher, tpIdle, tpTimeCritical, tpLower}) {
        t.SetPriority(p);
        EXPECT_EQ(t.GetPriority(), p);
    }
}

TEST(ThreadTimer, DestroyingWhileATickWaitsDeliversNothingAndReturnsPromptly)
{
    int ticks = 0;
    auto* t = new TThreadTimer(nullptr);
    t->SetInterval(50);
    t->SetOnTimer([&](TObject*) { ++ticks; });
    ASSERT_TRUE(HandOverWaiting(kSettleMs));
    double start = NowMs();
    delete t;
    double took = NowMs() - start;
    EXPECT_EQ(ticks, 0);
    EXPECT_LT(took, 1000.0);
    PumpFor(200);
    EXPECT_EQ(ticks, 0);
}

TEST(ThreadTimer, NoTickOnceTheOwnerIsBeingDestroyed)
{
    int ticks = 0;
    auto* form = new TComponent(nullptr);
    auto* t = new TThreadTimer(form);
    t->SetInterval(50);
    t->SetOnTimer([&](TObject*) { ++ticks; });
    ASSERT_TRUE(HandOverWaiting(kSettleMs));
    form->Destroying();  // owner's destruction has begun
    PumpFor(200);
    EXPECT_EQ(ticks, 0);
    delete form;
}

// The worker waits for the handler that frees its timer: the destructor
// must not wait for the worker then, or the program freezes.
TEST(ThreadTimer, FreedInsideItsOwnHandlerReturnsAtOnceAndTicksNoMore)
{
    for (bool viaOwner : {false, true}) {
        auto* owner = new TComponent(nullptr);
        auto* t = new TThreadTimer(owner);
        int ticks = 0;
        double took = -1;
        t->SetInterval(50);
        t->SetOnTimer([&](TObject*) {
            ++ticks;
            double start = NowMs();
            if (viaOwner)
                delete owner;
            else
                delete t;
            took = NowMs() - start;
        });
        PumpUntil([&] { return ticks > 0; }, 2000);
        PumpFor(300);
        EXPECT_EQ(ticks, 1) << viaOwner;
        EXPECT_GE(took, 0.0) << viaOwner;
        // What it guards against is the wait for the worker, 5 s.
        EXPECT_LT(took, 1000.0) << viaOwner;
        if (!viaOwner) delete owner;
    }
}

TEST(ThreadTimer, ExceptionInTheHandlerGoesToTheErrorBoxAndTicksGoOn)
{
    TThreadTimer t(nullptr);
    t.SetInterval(80);
    int n = 0;
    t.SetOnTimer([&](TObject*) {
        ++n;
        throw Exception("tick failed");
    });
    PumpUntil([&] { return n >= 3; }, 2000);
    t.SetEnabled(false);
    EXPECT_GE(n, 3);
    ASSERT_GE(gErrorBox.size(), 3u);
    EXPECT_EQ(gErrorBox[0], "tick failed");
    gErrorBox.clear();
}

// Closes the first top-level dialog of this process after `ticks` ticks, from
// inside a tick: so the box closes only if ticks arrive during its loop.
TEST(ThreadTimer, TicksArriveWhileAMessageBoxIsOpen)
{
    TThreadTimer t(nullptr);
    t.SetInterval(100);
    int n = 0;
    t.SetOnTimer([&](TObject*) {
        if (++n == 5) {
            HWND box = FindWindowA("#32770", "tick box");
            if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    });
    MessageBoxA(nullptr, "waiting", "tick box", MB_OK);
    t.SetEnabled(false);
    EXPECT_GE(n, 5);
}

TEST(ThreadTimer, TicksArriveWhileAPopupMenuIsOpen)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KzMenuHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(WS_EX_TOPMOST, "KzMenuHost", "menu host", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(host);
    SetForegroundWindow(host);
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 1, "one");
    AppendMenuA(menu, MF_STRING, 2, "two");
    TThreadTimer t(nullptr);
    t.SetInterval(100);
    int n = 0;
    t.SetOnTimer([&](TObject*) {
        if (++n == 5) EndMenu();
    });
    double start = NowMs();
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD, 60, 60, 0, host, nullptr);
    double took = NowMs() - start;
    t.SetEnabled(false);
    DestroyMenu(menu);
    DestroyWindow(host);
    EXPECT_GE(n, 5);
    EXPECT_GE(took, 400.0);  // the menu really was open for the ticks
}

TEST(ThreadTimer, TicksArriveWhileAWindowIsBeingMoved)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KzMoveHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "KzMoveHost", "move host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 120,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(host);
    SetForegroundWindow(host);
    PumpFor(100);
    TThreadTimer t(nullptr);
    t.SetInterval(100);
    int n = 0;
    bool inLoop = false;
    t.SetOnTimer([&](TObject*) {
        ++n;
        if (n == 5) PostMessageA(host, WM_KEYDOWN, VK_ESCAPE, 0);  // ends the move loop
    });
    double start = NowMs();
    // The keyboard move of the system menu: the system runs its own loop until a key ends it.
    SendMessageA(host, WM_SYSCOMMAND, SC_MOVE, 0);
    double took = NowMs() - start;
    inLoop = took >= 400.0;
    t.SetEnabled(false);
    DestroyWindow(host);
    EXPECT_GE(n, 5);
    EXPECT_TRUE(inLoop) << "the move loop returned after " << took << " ms";
}

// The threads of this process by id.
std::vector<DWORD> ThreadIds()
{
    std::vector<DWORD> ids;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 e{};
    e.dwSize = sizeof e;
    for (BOOL more = Thread32First(snap, &e); more; more = Thread32Next(snap, &e))
        if (e.th32OwnerProcessID == GetCurrentProcessId()) ids.push_back(e.th32ThreadID);
    CloseHandle(snap);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A thread that works until its own times read `ms` of processor time,
// then waits, alive, until it is let go: what it has cost is known without
// asking another thread.
struct SpinningThread {
    double ms;
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<double> own{-1};
    HANDLE thread = nullptr;
    DWORD id = 0;
    explicit SpinningThread(double work) : ms(work)
    {
        thread = CreateThread(
            nullptr, 0,
            [](void* p) -> DWORD {
                auto* self = static_cast<SpinningThread*>(p);
                FILETIME c, e, k, u;
                auto ms = [](FILETIME f) {
                    return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) |
                                               f.dwLowDateTime) /
                           10000.0;
                };
                volatile unsigned sink = 0;
                const ULONGLONG giveUp = GetTickCount64() + 20000;
                while (GetTickCount64() < giveUp) {
                    for (int i = 0; i < 100000; ++i) sink = sink + i;
                    if (!GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u)) break;
                    if (ms(k) + ms(u) >= self->ms) {
                        self->own = ms(k) + ms(u);
                        break;
                    }
                }
                SetEvent(self->done);
                WaitForSingleObject(self->release, INFINITE);
                return 0;
            },
            this, 0, &id);
    }
    ~SpinningThread()
    {
        SetEvent(release);
        if (thread) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        CloseHandle(done);
        CloseHandle(release);
    }
};

// What an idle worker should cost: a plain thread that waits for a bare
// multimedia timer's signal and hands each period to this thread.
struct ReferenceWorker {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> ticks{0};
    HANDLE thread = nullptr;
    UINT timer = 0;
    explicit ReferenceWorker(UINT interval)
    {
        thread = CreateThread(
            nullptr, 0,
            [](void* p) -> DWORD {
                auto* self = static_cast<ReferenceWorker*>(p);
                while (WaitForSingleObject(self->event, INFINITE) == WAIT_OBJECT_0 && !self->stop)
                    Application->Synchronize([self] { ++self->ticks; });
                return 0;
            },
            this, 0, nullptr);
        timer = timeSetEvent(
            interval, interval, [](UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) { SetEvent(reinterpret_cast<HANDLE>(user)); },
            reinterpret_cast<DWORD_PTR>(event), TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
    }
    ~ReferenceWorker()
    {
        if (timer) timeKillEvent(timer);
        stop = true;
        SetEvent(event);
        Application->WaitServing(thread, kSettleMs);
        CloseHandle(thread);
        CloseHandle(event);
    }
};

// Between periods the worker waits for the multimedia timer's signal and
// costs nothing; a worker that polls (a wait of 0 or 1 ms in a loop) wakes a
// thousand times a second or more. What a wake-up costs grows with the
// machine's load, so the worker's own processor time over three periods is
// compared with that of a reference beside it over the same periods: a plain
// thread that waits for a bare multimedia timer of the same interval and
// hands each period over the same way. The system counts a thread's time in
// steps of its clock tick (10 ms), so the worker may be one step above the
// reference, and a little more for its longer hand-over. That holds only if
// the system reports another thread's times at all: a thread that works
// until its own times read 30 ms must read at least that from here, opened
// by its id as the worker is, while it is alive (the worker is too; Wine
// reads an ended thread's times as nothing).
TEST(ThreadTimer, AnIdleTimerCostsNoProcessorTimeBetweenPeriods)
{
    constexpr UINT kInterval = 1000;
    constexpr int kPeriods = 3;
    constexpr double kWork = 30.0;
    {
        SpinningThread control(kWork);
        ASSERT_TRUE(control.thread);
        ASSERT_EQ(WaitForSingleObject(control.done, 30000), WAIT_OBJECT_0);
        ASSERT_GE(control.own.load(), kWork) << "the working thread's own times never reached the mark";
        HANDLE seen = OpenThread(THREAD_QUERY_INFORMATION, FALSE, control.id);
        ASSERT_TRUE(seen);
        const double read = ThreadCpuMs(seen);
        CloseHandle(seen);
        EXPECT_GE(read, kWork) << "a thread that read " << control.own.load() << " ms of its own reads " << read
                               << " ms from another";
    }
    const std::vector<DWORD> before = ThreadIds();
    TThreadTimer t(nullptr);
    std::vector<DWORD> after = ThreadIds(), started;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(started));
    ASSERT_EQ(started.size(), 1u) << "the timer starts its worker";
    HANDLE worker = OpenThread(THREAD_QUERY_INFORMATION, FALSE, started[0]);
    ASSERT_TRUE(worker);
    t.SetInterval(kInterval);
    int n = 0;
    t.SetOnTimer([&](TObject*) { ++n; });
    ReferenceWorker ref(kInterval);
    // Counted from the first tick of each, when both have started and wait.
    ASSERT_TRUE(PumpUntil([&] { return n >= 1 && ref.ticks >= 1; }, kInterval + kSettleMs));
    const double cpu0 = ThreadCpuMs(worker), ref0 = ThreadCpuMs(ref.thread), wall0 = NowMs();
    ASSERT_TRUE(PumpUntil([&] { return n >= 1 + kPeriods && ref.ticks >= 1 + kPeriods; }, kPeriods * kInterval + kSettleMs));
    const double cpu1 = ThreadCpuMs(worker), ref1 = ThreadCpuMs(ref.thread), wall = NowMs() - wall0;
    t.SetEnabled(false);
    CloseHandle(worker);
    ASSERT_GE(std::min({cpu0, ref0, cpu1, ref1}), 0.0) << "a read of the threads' times failed";
    const double cpu = cpu1 - cpu0, refCpu = ref1 - ref0;
    EXPECT_GE(n, 1 + kPeriods);
    EXPECT_LE(cpu, refCpu + 15.0) << "the worker used " << cpu << " ms, the reference " << refCpu << " ms, over "
                                  << wall << " ms";
    std::printf("[ IDLE CPU ] worker %.1f ms, reference %.1f ms, over %.0f ms\n", cpu, refCpu, wall);
}

}  // namespace
