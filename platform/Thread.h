// Worker threads with a stop request, priority, self-freeing and the
// hand-over of work to the user-interface thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>

#include "Classes.h"

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThread : public TObject {
public:
    // The thread is always made suspended; Start() lets it run, so a derived
    // constructor finishes before Execute can see the object.
    TThread();
    ~TThread() override;

    void Start();
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    bool Finished() const { return FFinished; }

    TThreadPriority GetPriority() const;
    void SetPriority(TThreadPriority p);

    // Waits for the end of Execute; on the user-interface thread it keeps
    // serving hand-overs meanwhile. Returns ReturnValue.
    int WaitFor();

    // Runs fn on the user-interface thread and waits until it has run.
    void Synchronize(const std::function<void()>& fn);

    HANDLE Handle() const { return FHandle; }
    DWORD ThreadID() const { return FThreadID; }

    bool FreeOnTerminate = false;
    int ReturnValue = 0;
    TNotifyEvent OnTerminate;

protected:
    virtual void Execute() = 0;
    // The termination hook: runs on the thread after Execute; raises
    // OnTerminate on the user-interface thread.
    virtual void DoTerminate();

private:
    static DWORD WINAPI ThreadProc(LPVOID param);
    HANDLE FHandle = nullptr;
    DWORD FThreadID = 0;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    bool FStarted = false;
};
