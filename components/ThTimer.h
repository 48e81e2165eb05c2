// A periodic timer paced by the system's multimedia timer: a worker thread
// wakes on each period and hands the tick to the user-interface thread.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <memory>

#include "Classes.h"
#include "Thread.h"

class TThreadTimer;

// The multimedia timer's calls; the real ones unless a test records them.
using TTimeSetEventFunc = MMRESULT(WINAPI*)(UINT uDelay, UINT uResolution, LPTIMECALLBACK fptc, DWORD_PTR dwUser,
                                            UINT fuEvent);
using TTimeKillEventFunc = MMRESULT(WINAPI*)(UINT uTimerID);
extern TTimeSetEventFunc ThTimerSetEvent;
extern TTimeKillEventFunc ThTimerKillEvent;

// What the timer and its worker share. It outlives whichever of them ends
// last, so a worker that is slow to end never reaches freed memory.
struct TThreadTimerLink {
    HANDLE Event = nullptr;                 // auto-reset; signalled once per period
    std::atomic<bool> Stop{false};          // set by the timer's destructor
    std::atomic<UINT> FiredID{0};           // multimedia timer that signalled last
    TThreadTimer* Timer = nullptr;          // read and cleared on the UI thread only
    bool InTick = false;                    // UI thread only: the hand-over runs the timer's tick
    ~TThreadTimerLink();
};

class TMsecThread : public TThread {
public:
    explicit TMsecThread(TThreadTimer* AThreadTimer);

protected:
    void Execute() override;

private:
    TThreadTimer* FThreadTimer;
    std::shared_ptr<TThreadTimerLink> FLink;
};

void CALLBACK TimerCallback(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);

class TThreadTimer : public TComponent {
    friend class TMsecThread;

public:
    explicit TThreadTimer(TComponent* AOwner);
    ~TThreadTimer() override;

    void Loaded() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);
    unsigned GetInterval() const { return FInterval; }
    void SetInterval(unsigned value);
    const TNotifyEvent& GetOnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent value);
    TThreadPriority GetPriority() const;
    void SetPriority(TThreadPriority value);

    // Runs fn on the user-interface thread through the worker's hand-over.
    void Synchronize(const std::function<void()>& fn);

protected:
    void UpdateTimer();
    // The hand-over target for a tick signalled by multimedia timer firedID.
    void Tick(UINT firedID);

private:
    UINT FTimerID = 0;
    bool FEnabled = true;
    unsigned FInterval = 1000;
    TNotifyEvent FOnTimer;
    std::shared_ptr<TThreadTimerLink> FLink;
    TMsecThread* FMsecThread = nullptr;
    HANDLE FWorkerHandle = nullptr;  // our own handle: the worker frees itself
};

namespace Thtimer {
void Register();
}
