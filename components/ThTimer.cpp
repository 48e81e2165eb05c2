#include "ThTimer.h"

#include <mmsystem.h>

#include "Application.h"
#include "SysUtils.h"
#include "TypInfo.h"

// Whether the system kills a timer synchronously, so that no callback is
// still on its way when the kill returns, depends only on the flags it was
// started with, and nothing outside the system can see a late callback
// happen: so a test can check the flags only by standing in for these calls.
TTimeSetEventFunc ThTimerSetEvent = &timeSetEvent;
TTimeKillEventFunc ThTimerKillEvent = &timeKillEvent;

TThreadTimerLink::~TThreadTimerLink()
{
    if (Event) CloseHandle(Event);
}

// ---- worker --------------------------------------------------------------------

TMsecThread::TMsecThread(TThreadTimer* AThreadTimer) : FThreadTimer(AThreadTimer), FLink(AThreadTimer->FLink)
{
    FreeOnTerminate = true;
}

void TMsecThread::Execute()
{
    // Only the link is touched here; the timer itself is reached on the
    // user-interface thread, and only while it is alive.
    std::shared_ptr<TThreadTimerLink> link = FLink;
    while (!Terminated()) {
        DWORD r = WaitForSingleObject(link->Event, INFINITE);
        if (link->Stop || Terminated()) break;
        if (r != WAIT_OBJECT_0) continue;
        // The event resets as this wait ends, so every period that falls due
        // while the tick is handed over merges into one further signal.
        UINT fired = link->FiredID;
        Synchronize([link, fired] {
            if (!link->Timer) return;
            // The flag lives in the link, so clearing it is safe even when
            // the handler has freed the timer (Tick lets no exception out).
            link->InTick = true;
            link->Timer->Tick(fired);
            link->InTick = false;
        });
    }
}

void CALLBACK TimerCallback(UINT uTimerID, UINT, DWORD_PTR dwUser, DWORD_PTR, DWORD_PTR)
{
    auto* link = reinterpret_cast<TThreadTimerLink*>(dwUser);
    link->FiredID = uTimerID;
    SetEvent(link->Event);
}

// ---- timer -----------------------------------------------------------------------

TThreadTimer::TThreadTimer(TComponent* AOwner) : TComponent(AOwner)
{
    FLink = std::make_shared<TThreadTimerLink>();
    FLink->Event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!FLink->Event) throw EOutOfResources("タイマーを取得できません");
    FLink->Timer = this;
    FMsecThread = new TMsecThread(this);
    DuplicateHandle(GetCurrentProcess(), FMsecThread->Handle(), GetCurrentProcess(), &FWorkerHandle, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    FMsecThread->Start();
}

TThreadTimer::~TThreadTimer()
{
    FEnabled = false;
    UpdateTimer();
    FLink->Stop = true;
    SetEvent(FLink->Event);
    // Freed by its own handler: the worker waits for that very handler, so it
    // ends only after this returns; it finds the stop flag then.
    if (FLink->InTick) {
        CloseHandle(FWorkerHandle);
        FWorkerHandle = nullptr;
    }
    // A tick that waits for this thread is served (and delivers nothing).
    if (FWorkerHandle) {
        Application->WaitServing(FWorkerHandle, 5000);
        CloseHandle(FWorkerHandle);
    }
    // A worker still alive after the wait holds the link and the event; it
    // finds Timer cleared and the stop flag set, and ends on its own.
    FLink->Timer = nullptr;
}

void TThreadTimer::Loaded()
{
    TComponent::Loaded();
    UpdateTimer();
}

void TThreadTimer::SetEnabled(bool value)
{
    if (value == FEnabled) return;
    FEnabled = value;
    UpdateTimer();
}

void TThreadTimer::SetInterval(unsigned value)
{
    if (value == FInterval) return;
    FInterval = value;
    UpdateTimer();
}

void TThreadTimer::SetOnTimer(TNotifyEvent value)
{
    FOnTimer = std::move(value);
    UpdateTimer();
}

TThreadPriority TThreadTimer::GetPriority() const { return FMsecThread->GetPriority(); }

void TThreadTimer::SetPriority(TThreadPriority value) { FMsecThread->SetPriority(value); }

void TThreadTimer::Synchronize(const std::function<void()>& fn) { Application->Synchronize(fn); }

void TThreadTimer::UpdateTimer()
{
    if (InState(csDesigning) || InState(csLoading)) return;
    if (FTimerID != 0) {
        // Synchronous kill: once it returns no callback of that timer runs.
        ThTimerKillEvent(FTimerID);
        FTimerID = 0;
    }
    // A signal of the old period that the worker has not taken yet would
    // otherwise arrive early as the new period's first tick.
    ResetEvent(FLink->Event);
    if (FEnabled && FInterval != 0 && FOnTimer) {
        FTimerID = ThTimerSetEvent(FInterval, FInterval, &TimerCallback, reinterpret_cast<DWORD_PTR>(FLink.get()),
                                   TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
        if (FTimerID == 0) {
            FEnabled = false;
            throw EOutOfResources("タイマーを取得できません");
        }
    }
}

void TThreadTimer::Tick(UINT firedID)
{
    // A tick of a timer that has been killed or restarted since it was
    // signalled belongs to no running period and is dropped.
    if (!FEnabled || !FOnTimer || InState(csDestroying) || firedID != FTimerID || FTimerID == 0) return;
    try {
        // From a copy: the handler may free this timer, and with it FOnTimer.
        TNotifyEvent handler = FOnTimer;
        handler(this);
    } catch (...) {
        // The error box, then the next period as usual.
        Application->HandleException(std::current_exception());
    }
}

// The worker starts at tpNormal, so the forms store their priority even when
// it is the usual one.
static const TEnumInfo ThreadPriorityNames{"tpIdle",   "tpLowest",  "tpLower",       "tpNormal",
                                           "tpHigher", "tpHighest", "tpTimeCritical"};

PUBLISHED(TThreadTimer, TComponent)
{
    p.Bool("Enabled", &TThreadTimer::GetEnabled, &TThreadTimer::SetEnabled, true);
    p.Unsigned("Interval", &TThreadTimer::GetInterval, &TThreadTimer::SetInterval, 1000);
    p.Event("OnTimer", &TThreadTimer::GetOnTimer, &TThreadTimer::SetOnTimer);
    p.Enum("Priority", &TThreadTimer::GetPriority, &TThreadTimer::SetPriority, ThreadPriorityNames, tpIdle);
}

void Thtimer::Register()
{
    // Only a form designer would put the timer on its palette page "MyUnits";
    // the programs have none.
}

// Form resources name the class; the programs register it at start.
static const TClassRegistration<TThreadTimer> kzThtimerClasses;
