#include "TestUtil.h"

#include <winternl.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <gtest/gtest.h>

#include "Application.h"

std::vector<std::string> gErrorBox;

double NowMs()
{
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

void PumpFor(DWORD ms)
{
    Application->RunUntil([] { return false; }, ms);
}

bool PumpUntil(const std::function<bool()>& pred, DWORD ms)
{
    // Asked every 20 ms as well as after each message: what another thread
    // changes, or what reaches the screen, brings no message of its own.
    const double end = NowMs() + ms;
    for (;;) {
        const double left = end - NowMs();
        if (left <= 0) return pred();
        if (Application->RunUntil(pred, static_cast<DWORD>(std::min(left, 20.0)) + 1)) return true;
    }
}

bool SleepUntil(const std::function<bool()>& pred, DWORD ms)
{
    const double end = NowMs() + ms;
    while (!pred()) {
        if (NowMs() > end) return false;
        Sleep(10);
    }
    return true;
}

bool HandOverWaiting(DWORD ms)
{
    return SleepUntil([] { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; }, ms);
}

std::string Hex(const std::string& s)
{
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02X", c);
        out += b;
    }
    return out;
}

// The repeat's timer is set at the press, and set anew to the period at the
// first repeat; the system counts a periodic timer's periods from the moment
// it was set. A timer message is never early, but a busy machine hands any
// one over late, and may hold this thread up between setting the timer and
// recording the step by tens of milliseconds, which makes the next one look
// early. So the first repeat is taken against the press, within 50 ms early
// (the clock's steps and such a hold-up) to 40 ms late; and the period as the
// pace from the second repeat to the last, over nine periods, where a step
// held up by 200 ms moves the pace by 22 ms: within 20 ms below the period to
// 25 ms above it. A press outside that says nothing on a busy machine (its
// messages were held up), so another one is made; the first delay must be
// kept in one of them and the pace in one of them. A period too long (150
// for 100) keeps every press's pace a third slow, as a step held up by more
// than a period merges the periods behind it and slows the pace further; one
// too short (50 for 100), or a first delay too short (300 for 400), comes
// early.
// Every press, too, is held to what a timer that is never early allows,
// counted from the moment the press was sent, which comes before the
// control sets its timer on receiving it: the first repeat no sooner than
// the delay after that, and the last of n steps no sooner than delay +
// (n - 2) x period (the timer is set anew at the first repeat, before its
// step). Load only delays the press's arrival and the messages, which
// lengthens these spans, so a press that falls short of them fails at once;
// 5 ms are allowed for the clocks' steps. A period of 90 for 100 comes
// 100 ms short over ten periods, a first delay of 340 for 400 60 ms short,
// less only what the press took to arrive.
testing::AssertionResult RepeatKeepsPace(const std::function<std::vector<double>(double& sent)>& press, double delay,
                                         double period, int presses)
{
    constexpr double kFirstEarly = -50.0, kFirstLate = 40.0, kPaceSlow = 25.0, kPaceFast = -20.0;
    constexpr double kClockSteps = 5.0;
    std::string seen;
    bool firstKept = false, paceKept = false;
    for (int n = 1; n <= presses; ++n) {
        double sent = 0;
        const std::vector<double> at = press(sent);
        if (at.size() < 5)
            return testing::AssertionFailure() << "press " << n << ": " << at.size() << " steps, too few to judge";
        const double first = at[1] - at[0] - delay;
        const double pace = (at.back() - at[2]) / static_cast<double>(at.size() - 3) - period;
        const double sinceSent = at[1] - sent - delay;
        const double span = at.back() - sent - delay - static_cast<double>(at.size() - 2) * period;
        char line[240];
        std::snprintf(line, sizeof line,
                      "\n  press %d: the first repeat %+.1f ms off its due time, the pace %+.1f ms; from the press "
                      "sent, the first repeat %+.1f ms, the last %+.1f ms",
                      n, first, pace, sinceSent, span);
        seen += line;
        if (sinceSent < -kClockSteps || span < -kClockSteps)
            return testing::AssertionFailure() << "press " << n << " came sooner than " << delay << " then " << period
                                               << " ms per step allow:" << seen;
        firstKept = firstKept || (first >= kFirstEarly && first <= kFirstLate);
        paceKept = paceKept || (pace >= kPaceFast && pace <= kPaceSlow);
        if (firstKept && paceKept) return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "no press kept the pace of " << delay << " then " << period << " ms:" << seen;
}

namespace {
double FileTimeMs(FILETIME f)
{
    return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 10000.0;
}
}  // namespace

double ProcessCpuMs()
{
    FILETIME c, e, k, u;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
    return FileTimeMs(k) + FileTimeMs(u);
}

double ThreadCpuMs(HANDLE thread)
{
    FILETIME c, e, k, u;
    if (!GetThreadTimes(thread, &c, &e, &k, &u)) {
        ADD_FAILURE() << "GetThreadTimes failed: error " << GetLastError();
        return -1;
    }
    return FileTimeMs(k) + FileTimeMs(u);
}

std::string ScratchDir(const std::string& name)
{
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    std::string dir = std::string(tmp) + "kz-" + name + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

std::string ReadFileBytes(const std::string& path)
{
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        ADD_FAILURE() << "cannot write " << path;
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void SendMouse(DWORD flags, int x, int y)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_MOVE) {
        // Absolute coordinates run 0..65535 over the screen.
        in.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
        in.mi.dx = static_cast<LONG>((x * 65535LL + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1));
        in.mi.dy = static_cast<LONG>((y * 65535LL + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    }
    SendInput(1, &in, sizeof in);
}

HWND OpenMenuWindow()
{
    struct Find {
        static BOOL CALLBACK Proc(HWND h, LPARAM lp)
        {
            char cls[16];
            if (IsWindowVisible(h) && GetClassNameA(h, cls, sizeof cls) && lstrcmpA(cls, "#32768") == 0) {
                *reinterpret_cast<HWND*>(lp) = h;
                return FALSE;
            }
            return TRUE;
        }
    };
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &Find::Proc, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND ToolTipWindow()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM out) {
            char cls[64];
            GetClassNameA(h, cls, sizeof cls);
            if (lstrcmpiA(cls, "tooltips_class32") != 0) return TRUE;
            *reinterpret_cast<HWND*>(out) = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A setting back through TTDT_AUTOMATIC would not do: Wine takes its -1 for 65535 ms.
TTipDelays::TTipDelays() : FTip(ToolTipWindow())
{
    FInitial = FTip ? SendMessageA(FTip, TTM_GETDELAYTIME, TTDT_INITIAL, 0) : 0;
    FReshow = FTip ? SendMessageA(FTip, TTM_GETDELAYTIME, TTDT_RESHOW, 0) : 0;
    FAutoPop = FTip ? SendMessageA(FTip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0) : 0;
}

TTipDelays::~TTipDelays()
{
    if (!FTip) return;
    SendMessageA(FTip, TTM_SETDELAYTIME, TTDT_INITIAL, FInitial);
    SendMessageA(FTip, TTM_SETDELAYTIME, TTDT_RESHOW, FReshow);
    SendMessageA(FTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, FAutoPop);
}

std::string ShownTip()
{
    HWND tip = ToolTipWindow();
    if (!tip || !IsWindowVisible(tip)) return "";
    char text[256] = "";
    GetWindowTextA(tip, text, sizeof text);
    return text;
}

void SendKey(WORD vk, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    // The arrows and the editing keys are extended keys of the keyboard.
    if ((vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE) in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    SendInput(1, &in, sizeof in);
}

void TapKey(WORD vk, bool ctrl)
{
    if (ctrl) SendKey(VK_CONTROL, false);
    SendKey(vk, false);
    SendKey(vk, true);
    if (ctrl) SendKey(VK_CONTROL, true);
    PumpFor(40);
}

void TypeKeys(const std::string& text)
{
    for (char c : text) {
        SHORT scan = VkKeyScanA(c);
        bool shift = (scan >> 8) & 1;
        if (shift) SendKey(VK_SHIFT, false);
        SendKey(static_cast<WORD>(scan & 0xFF), false);
        SendKey(static_cast<WORD>(scan & 0xFF), true);
        if (shift) SendKey(VK_SHIFT, true);
        PumpFor(30);
    }
}

namespace {
// One entry of the shared GDI handle table; the layout is the same for 32- and
// 64-bit processes. An entry whose Type is 0 is free.
struct GdiHandleEntry {
    std::uint64_t Object;
    std::uint32_t Owner;
    std::uint16_t Unique;
    std::uint8_t Type;
    std::uint8_t Flags;
    std::uint64_t UserPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24, "GDI handle table entry layout");
constexpr int kGdiHandleTableEntries = 0x10000;
}  // namespace

int ProcessGdiObjectCount()
{
    // The table's address sits in the process environment block, at a fixed
    // offset that mingw's short PEB declaration does not name.
    const size_t offset = sizeof(void*) == 8 ? 0xF8 : 0x94;
    const auto* peb = reinterpret_cast<const unsigned char*>(NtCurrentTeb()->ProcessEnvironmentBlock);
    const auto* table = *reinterpret_cast<const GdiHandleEntry* const*>(peb + offset);
    if (!table) return -1;
    int n = 0;
    for (int i = 0; i < kGdiHandleTableEntries; ++i)
        if (table[i].Type != 0) ++n;
    return n;
}

int ProcessKernelHandleCount()
{
    using QueryFn = NTSTATUS(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    static const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return -1;
    // Every process's handles come back at once; grow the buffer until they fit.
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        ULONG needed = 0;
        NTSTATUS st = query(SystemHandleInformation, buf.data(), static_cast<ULONG>(buf.size()), &needed);
        if (st == static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
            buf.resize(std::max<size_t>(buf.size() * 2, needed + 4096));
            continue;
        }
        if (st < 0) return -1;
        break;
    }
    const auto* info = reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(buf.data());
    const ULONG self = GetCurrentProcessId();
    int n = 0;
    for (ULONG i = 0; i < info->Count; ++i)
        if (info->Handle[i].OwnerPid == self) ++n;
    return n;
}

DWORD RunTestInChild(const std::string& testName, DWORD ms)
{
    char exe[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string cmd = "\"" + std::string(exe, n) + "\" --gtest_also_run_disabled_tests --gtest_filter=" + testName;
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ADD_FAILURE() << "cannot start " << cmd;
        return static_cast<DWORD>(-1);
    }
    CloseHandle(pi.hThread);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    return code;
}

TGdiFill::TGdiFill(size_t room)
{
    while (FMade.size() < 300000) {
        HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
        if (!b) break;
        FMade.push_back(b);
    }
    for (size_t i = 0; i < room && !FMade.empty(); ++i) {
        DeleteObject(FMade.back());
        FMade.pop_back();
    }
}

TGdiFill::~TGdiFill()
{
    for (HBRUSH b : FMade) DeleteObject(b);
}

size_t GdiRoom()
{
    std::vector<HBRUSH> made;
    while (made.size() < 300000) {
        HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
        if (!b) break;
        made.push_back(b);
    }
    for (HBRUSH b : made) DeleteObject(b);
    return made.size();
}

int gBeeps = 0;

BOOL WINAPI CountBeep(UINT)
{
    ++gBeeps;
    return TRUE;
}

void PutOnClipboard(HWND owner, const std::string& text)
{
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(g), text.c_str(), text.size() + 1);
    GlobalUnlock(g);
    SetClipboardData(CF_TEXT, g);
    CloseClipboard();
}

int gTouches = 0;
ptrdiff_t gTouchedOffset = -1;

namespace {
std::vector<std::pair<char*, size_t>> gFreedBlocks;

LONG CALLBACK RecordTouchOfFreed(EXCEPTION_POINTERS* e)
{
    const EXCEPTION_RECORD* r = e->ExceptionRecord;
    if (r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    char* at = reinterpret_cast<char*>(r->ExceptionInformation[1]);
    for (const auto& b : gFreedBlocks) {
        if (at < b.first || at >= b.first + b.second) continue;
        if (gTouches++ == 0) gTouchedOffset = at - b.first;
        DWORD old;
        VirtualProtect(b.first, b.second, PAGE_READWRITE, &old);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}
}  // namespace

void* GuardedAlloc(size_t n)
{
    void* p = VirtualAlloc(nullptr, n, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
    return p;
}

// Kept reserved until the watch ends, so that nothing else comes to live there.
void GuardedFree(void* p, size_t n)
{
    DWORD old;
    VirtualProtect(p, n, PAGE_NOACCESS, &old);
    gFreedBlocks.emplace_back(static_cast<char*>(p), n);
}

TFreedWatch::TFreedWatch() : handler(AddVectoredExceptionHandler(1, RecordTouchOfFreed))
{
    gTouches = 0;
    gTouchedOffset = -1;
}

TFreedWatch::~TFreedWatch()
{
    RemoveVectoredExceptionHandler(handler);
    for (const auto& b : gFreedBlocks) VirtualFree(b.first, 0, MEM_RELEASE);
    gFreedBlocks.clear();
}
