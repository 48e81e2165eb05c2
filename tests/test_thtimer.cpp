// The thread-paced timer with real multimedia timers under Wine.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(ThreadTimer, CadenceFirstTickOneIntervalAfterEnabling)
{
    TThreadTimer t(nullptr);
    t.SetEnabled(false);
    Ticks ticks;
    t.SetInterval(100);
    t.SetOnTimer(ticks.Handler());
    ticks.Restart();
    t.SetEnabled(true);
    PumpFor(1050);
    t.SetEnabled(false);
    ASSERT_GE(ticks.at.size(), 9u);
    ASSERT_LE(ticks.at.size(), 11u);
    EXPECT_GE(ticks.at[0], 90.0);
    EXPECT_LE(ticks.at[0], 160.0);
    // Periods come from the multimedia timer, so tick k sits near k * 100.
    for (size_t k = 0; k < ticks.at.size(); ++k) EXPECT_NEAR(ticks.at[k], 100.0 * (k + 1), 60.0) << "tick " << k;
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
    t.SetEnabled(true);  // no change
    PumpUntil([&] { return !ticks.at.empty(); }, 1000);
    ASSERT_FALSE(ticks.at.empty());
    EXPECT_NEAR(ticks.at[0], 300.0, 60.0);

    t.SetEnabled(false);
    ticks.Restart();
    t.SetEnabled(true);
    PumpFor(150);
    t.SetOnTimer(ticks.Handler());  // same handler: a full new period
    PumpUntil([&] { return !ticks.at.empty(); }, 1000);
    ASSERT_FALSE(ticks.at.empty());
    EXPECT_NEAR(ticks.at[0], 450.0, 60.0);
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
    ticks.Restart();
    t.SetEnabled(true);
    PumpFor(1300);
    t.SetEnabled(false);
    ASSERT_GE(ticks.at.size(), 3u);
    // Exactly one tick right after the long handler, then the normal cadence.
    auto soon = std::count_if(ticks.at.begin(), ticks.at.end(),
                              [&](double a) { return a >= firstReturned && a < firstReturned + 60.0; });
    EXPECT_EQ(soon, 1);
    EXPECT_LT(ticks.at[1] - firstReturned, 60.0);
    EXPECT_GT(ticks.at[2] - ticks.at[1], 60.0);
    // 200, ~700 (merged), 800, 1000, 1200: never the 4 or 5 that no merging would give by 800.
    EXPECT_LE(ticks.at.size(), 6u);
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
    Sleep(200);  // the worker now waits in the hand-over for this thread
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
    Sleep(200);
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
        EXPECT_LT(took, 100.0) << viaOwner;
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

TEST(ThreadTimer, AnIdleTimerCostsNoProcessorTimeBetweenPeriods)
{
    TThreadTimer t(nullptr);
    t.SetInterval(1000);
    int n = 0;
    t.SetOnTimer([&](TObject*) { ++n; });
    double cpu0 = ProcessCpuMs();
    double wall0 = NowMs();
    PumpFor(2500);
    double cpu = ProcessCpuMs() - cpu0;
    double wall = NowMs() - wall0;
    EXPECT_EQ(n, 2);
    // A polling loop would burn most of the wall time; waiting costs next to none.
    EXPECT_LT(cpu, wall * 0.02) << "cpu " << cpu << " ms over " << wall << " ms";
}

}  // namespace
