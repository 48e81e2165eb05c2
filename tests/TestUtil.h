// Helpers shared by the tests.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Exceptions that reached the application's error box during the test.
extern std::vector<std::string> gErrorBox;

// Milliseconds on the high-resolution clock.
double NowMs();

// Runs the message loop for ms milliseconds. After an action, only for a
// quiet moment: a state that must stay unchanged for that long.
void PumpFor(DWORD ms);
// Runs the message loop until pred holds or ms pass; true if it held. The
// way to wait for a state that arrives asynchronously.
bool PumpUntil(const std::function<bool()>& pred, DWORD ms);
// How long a test waits for a state that arrives asynchronously (a repaint
// that reaches the screen, a focus change, a tick, a thread's end): ample on
// a busy machine, and spent in full only when the state never comes.
constexpr DWORD kSettleMs = 5000;

// Polls pred every 10 ms until it holds or ms pass, serving no message (for
// another thread, or where serving would change what is waited for); true if
// it held.
bool SleepUntil(const std::function<bool()>& pred, DWORD ms);

// Whether a worker waits in the hand-over for this thread (a message sent to
// it is pending), waited for up to ms without serving it. The look at the
// queue counts as one: a message already there is no longer new.
bool HandOverWaiting(DWORD ms);

// Bytes of a text as the programs hold it (Shift-JIS), written as hex escapes
// so the comparison does not depend on the compiler's charset options.
std::string Hex(const std::string& s);

// Whether a held button's auto-repeat keeps its pace: the first repeat
// `delay` ms after the press, then one every `period` ms. press(sent) holds
// the button once, sets `sent` to the moment (NowMs) just before it sent the
// press, and returns the steps' times (ms), the first at the press and at
// least two repeats; a busy machine may hold up any of them, so up to
// `presses` presses are made until one shows the pace (see the definition).
testing::AssertionResult RepeatKeepsPace(const std::function<std::vector<double>(double& sent)>& press, double delay,
                                         double period, int presses = 5);

// Processor time (user + kernel) of this process in milliseconds.
double ProcessCpuMs();
// The same of one thread; a failed read fails the test and reads -1.
double ThreadCpuMs(HANDLE thread);

// Folder for scratch files of one test, created empty.
std::string ScratchDir(const std::string& name);

// A whole file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Writes the bytes as the whole file; a failure fails the test.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Real mouse input through SendInput; with MOUSEEVENTF_MOVE, (x, y) is a screen point.
void SendMouse(DWORD flags, int x = 0, int y = 0);

// The open pop-up menu's window (the system's menu class) of this thread, or null.
HWND OpenMenuWindow();

// The program's tool-tip window (made by this thread), or null.
HWND ToolTipWindow();
// The text of the tool tip on the screen, "" while none is shown.
std::string ShownTip();
// The delays of the program's tool tip, set back as they were at the end of the scope.
class TTipDelays {
public:
    TTipDelays();
    ~TTipDelays();
    TTipDelays(const TTipDelays&) = delete;
    TTipDelays& operator=(const TTipDelays&) = delete;

private:
    HWND FTip;
    LRESULT FInitial, FReshow, FAutoPop;
};

// A stand-in for the system's beep that counts the beeps in gBeeps.
extern int gBeeps;
BOOL WINAPI CountBeep(UINT);

// Puts text on the clipboard as CF_TEXT, owner being a window of this thread.
void PutOnClipboard(HWND owner, const std::string& text);

// Real key strokes through SendInput, to whatever window has the focus: one
// key going down or up.
void SendKey(WORD vk, bool up);
// Presses and releases vk, with Ctrl held when ctrl is set, then runs the messages.
void TapKey(WORD vk, bool ctrl = false);
// Types each character as the key (and Shift) that makes it, then runs the messages.
void TypeKeys(const std::string& text);

// GDI objects of this process: its in-use entries of the GDI handle table that
// the system shares with the process (GetGuiResources reports 0 under Wine).
int ProcessGdiObjectCount();
// Kernel handles of this process, from the system handle information query
// (GetProcessHandleCount reports 0 under Wine).
int ProcessKernelHandleCount();

// Runs one test of this executable in a process of its own and returns that
// process's exit code (STILL_ACTIVE when it ran longer than ms, then ended).
// The child test is named DISABLED_..., so that only such a run starts it.
DWORD RunTestInChild(const std::string& testName, DWORD ms = 30000);

// How many more GDI objects the process may make: brushes are made until the
// system refuses one, then all freed. Exact wherever GDI has a handle limit,
// also where GetGuiResources is not implemented (Wine).
size_t GdiRoom();

// Takes every GDI handle the process may still make but `room`, so that a
// step of the code under test fails for want of one; frees them at its end.
class TGdiFill {
public:
    explicit TGdiFill(size_t room);
    ~TGdiFill();
    TGdiFill(const TGdiFill&) = delete;
    TGdiFill& operator=(const TGdiFill&) = delete;

private:
    std::vector<HBRUSH> FMade;
};

// Objects whose memory becomes inaccessible when they are freed: a touch of
// one afterwards faults, and a TFreedWatch records it and lets the code go
// on, so that a use after free fails the test where it happens, with
// whatever heap, instead of passing by luck or crashing some time later.
void* GuardedAlloc(size_t n);
void GuardedFree(void* p, size_t n);
template <class T> class TGuarded : public T {
public:
    using T::T;
    static void* operator new(size_t n) { return GuardedAlloc(n); }
    static void operator delete(void* p, size_t n) { GuardedFree(p, n); }
};
// Touches of freed guarded objects while it lives: how many, and the offset
// of the first in its object. Its end gives their memory back.
extern int gTouches;
extern ptrdiff_t gTouchedOffset;
struct TFreedWatch {
    TFreedWatch();
    ~TFreedWatch();
    TFreedWatch(const TFreedWatch&) = delete;
    TFreedWatch& operator=(const TFreedWatch&) = delete;
    PVOID handler;
};
