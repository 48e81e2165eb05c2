/*
 * Implements TThread on Win32 threads. The constructor creates a suspended OS thread whose entry,
 * ThreadProc, runs Execute unless a stop was already requested, then DoTerminate, and routes any
 * exception to the application's error box. It then marks the object finished and deletes it when
 * FreeOnTerminate is set. Deleting the object from another thread first makes the thread run to
 * its end and waits for it. WaitFor keeps serving hand-overs on the user-interface thread, so a
 * worker waiting in Synchronize can still finish.
 */
#include "Thread.h"

#include "Application.h"
#include "SysUtils.h"

namespace {
// Indexed by TThreadPriority, so its seven entries must stay in the enum's order from tpIdle to
// tpTimeCritical.
const int kPriorities[] = {THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,
                           THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                           THREAD_PRIORITY_TIME_CRITICAL};
}

TThread::TThread()
{
    FHandle = CreateThread(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &FThreadID);
    if (!FHandle) throw EThread(Format("スレッドの作成エラー: %lu", GetLastError()));
}

TThread::~TThread()
{
    // A thread deleted from outside while it runs is stopped and waited for;
    // a self-freeing one arrives here from its own thread, already finished.
    if (FHandle && GetCurrentThreadId() != FThreadID) {
        // A suspended thread never ends, so WaitFor would block forever; it is started with the
        // stop flag already set, and ThreadProc then skips Execute.
        if (!FStarted) {
            Terminate();
            Start();
        } else if (!FFinished) {
            Terminate();
        }
        WaitFor();
    }
    if (FHandle) CloseHandle(FHandle);
}

void TThread::Start()
{
    if (FStarted) return;
    FStarted = true;
    ResumeThread(FHandle);
}

TThreadPriority TThread::GetPriority() const
{
    int p = GetThreadPriority(FHandle);
    for (int i = 0; i < 7; ++i)
        if (kPriorities[i] == p) return static_cast<TThreadPriority>(i);
    // An OS priority missing from the table reads as tpNormal.
    return tpNormal;
}

void TThread::SetPriority(TThreadPriority p) { SetThreadPriority(FHandle, kPriorities[p]); }

int TThread::WaitFor()
{
    if (Application->IsMainThread())
        Application->WaitServing(FHandle, INFINITE);
    else
        WaitForSingleObject(FHandle, INFINITE);
    return ReturnValue;
}

void TThread::Synchronize(const std::function<void()>& fn) { Application->Synchronize(fn); }

void TThread::DoTerminate()
{
    if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

DWORD WINAPI TThread::ThreadProc(LPVOID param)
{
    auto* self = static_cast<TThread*>(param);
    // No exception leaves a thread entry: it goes to the error box.
    try {
        if (!self->Terminated()) self->Execute();
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
    try {
        self->DoTerminate();
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
    // FreeOnTerminate and ReturnValue are copied out first, because after the delete the object
    // can no longer be read.
    bool freeIt = self->FreeOnTerminate;
    self->FFinished = true;
    int rv = self->ReturnValue;
    if (freeIt) delete self;
    return static_cast<DWORD>(rv);
}
