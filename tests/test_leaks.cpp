// Long use must not cost the process anything: after many thousands of timer
// switches, sounds, dialog openings, region rebuilds and whole countdown
// windows, the process holds as many GDI objects and kernel handles and about
// as much memory as before. Each phase runs a few warm-up cycles first, so
// what is made once and kept (caches, the system's worker threads) is in the
// count before it is taken.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "Application.h"
#include "Kelmou.h"
#include "Kelmou8.h"
#include "SndBox.h"
#include "TestUtil.h"
#include "ThTimer.h"

namespace {

// Xvfb runs no window manager, and Wine waits two seconds for one at every
// hiding of a framed window: this program's windows are left unmanaged. The
// display driver reads that setting as the process starts, so the first run
// that sets it runs itself again.
[[maybe_unused]] const bool gUnmanaged = [] {
    HKEY k;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\test_leaks.exe\\X11 Driver", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS)
        return false;
    char v[4] = {};
    DWORD n = sizeof v - 1;
    const bool already = RegQueryValueExA(k, "Managed", nullptr, nullptr, reinterpret_cast<BYTE*>(v), &n) == ERROR_SUCCESS &&
                         v[0] == 'N';
    if (!already) RegSetValueExA(k, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(k);
    if (already) return true;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, GetCommandLineA(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return false;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD rc = 1;
    GetExitCodeProcess(pi.hProcess, &rc);
    ExitProcess(rc);
}();

struct Counts {
    int Gdi;
    int Kernel;
    long long HeapBytes;
    long long PrivateKiB;
};

// Bytes of every heap's blocks in use: the memory that a leak keeps. What
// the heaps have committed grows in steps of megabytes as they find room,
// so that figure is only shown.
long long HeapBytesInUse()
{
    HANDLE heaps[256];
    const DWORD n = GetProcessHeaps(256, heaps);
    long long bytes = 0;
    for (DWORD i = 0; i < n && i < 256; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY e{};
        while (HeapWalk(heaps[i], &e))
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += e.cbData;
        HeapUnlock(heaps[i]);
    }
    return bytes;
}

// Committed private memory (heaps, stacks), walked region by region: Wine's
// process memory counters leave the private usage at 0.
long long PrivateKiB()
{
    long long bytes = 0;
    MEMORY_BASIC_INFORMATION mbi;
    for (const char* p = nullptr; VirtualQuery(p, &mbi, sizeof mbi) == sizeof mbi;) {
        if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) bytes += static_cast<long long>(mbi.RegionSize);
        const char* next = static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize;
        if (next <= p) break;
        p = next;
    }
    return bytes / 1024;
}

Counts Take() { return {ProcessGdiObjectCount(), ProcessKernelHandleCount(), HeapBytesInUse(), PrivateKiB()}; }

// What a phase may leave behind whatever its length: a leak of one object per
// cycle shows as hundreds or thousands, one of a few bytes per cycle as more
// than the heap slack.
constexpr int kObjectSlack = 4;
constexpr long long kHeapSlackBytes = 64 * 1024;

// Runs warm-up cycles, counts, runs the cycles, lets the threads that ended
// go, counts again; prints both counts and checks that nothing grew.
void RunPhase(const char* what, int warmUp, int cycles, const std::function<void(int)>& cycle)
{
    for (int i = 0; i < warmUp; ++i) cycle(i);
    PumpFor(100);
    const Counts before = Take();
    ASSERT_GT(before.Gdi, 0);
    ASSERT_GT(before.Kernel, 0);
    const double t0 = NowMs();
    for (int i = 0; i < cycles; ++i) {
        cycle(i);
        if (::testing::Test::HasFatalFailure()) return;
    }
    const double ms = NowMs() - t0;
    // Workers that free themselves end just after their last hand-over, on a
    // busy machine some time later.
    Counts after = Take();
    PumpUntil([&] {
        after = Take();
        return after.Gdi <= before.Gdi && after.Kernel <= before.Kernel + kObjectSlack;
    }, kSettleMs);
    std::printf("[ LEAKS    ] %s: %d cycles in %.1f s; GDI objects %d -> %d, kernel handles %d -> %d, heap bytes "
                "in use %lld -> %lld, committed private memory %lld -> %lld KiB\n",
                what, cycles, ms / 1000.0, before.Gdi, after.Gdi, before.Kernel, after.Kernel, before.HeapBytes,
                after.HeapBytes, before.PrivateKiB, after.PrivateKiB);
    std::fflush(stdout);
    EXPECT_LE(after.Gdi, before.Gdi + kObjectSlack) << what;
    EXPECT_LE(after.Kernel, before.Kernel + kObjectSlack) << what;
    EXPECT_LE(after.HeapBytes, before.HeapBytes + kHeapSlackBytes) << what;
}

TEST(Leaks, TimerEnableDisableCycles)
{
    TThreadTimer t(nullptr);
    t.SetInterval(1000);
    t.SetEnabled(false);
    int ticks = 0;
    t.SetOnTimer([&](TObject*) { ++ticks; });
    RunPhase("thread-paced timer enable/disable", 100, 100000, [&](int i) {
        t.SetEnabled(true);
        t.SetEnabled(false);
        // Now and then the hand-over gets a chance, as between user actions.
        if (i % 1000 == 0) Application->ProcessMessages();
    });
    // Every period was cut off before it fell due.
    EXPECT_EQ(ticks, 0);
}

// A 1 ms sound: the system call opens and closes the device every time.
std::string ShortWav()
{
    const int rate = 8000, frames = rate / 1000;
    auto put = [](std::string& s, uint32_t v, int n) { s.append(reinterpret_cast<const char*>(&v), n); };
    std::string w = "RIFF";
    put(w, 36 + frames, 4);
    w += "WAVEfmt ";
    put(w, 16, 4);
    put(w, 1, 2);
    put(w, 1, 2);
    put(w, rate, 4);
    put(w, rate, 4);
    put(w, 1, 2);
    put(w, 8, 2);
    w += "data";
    put(w, frames, 4);
    for (int i = 0; i < frames; ++i) w += static_cast<char>(i % 16 < 8 ? 0x60 : 0xA0);
    return w;
}

long long FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return -1;
    return (static_cast<long long>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

TEST(Leaks, SoundsThroughTheCaptureDevice)
{
    const char* capture = std::getenv("KZ_CAPTURE_FILE");
    ASSERT_NE(capture, nullptr) << "the test command sets up the capture device";
    std::string path = std::string("Z:") + capture;
    for (char& c : path)
        if (c == '/') c = '\\';
    TSoundBox box(nullptr);
    TMemoryStream wav;
    const std::string image = ShortWav();
    wav.Write(image.data(), static_cast<int>(image.size()));
    box.SetData(&wav);
    int finals = 0;
    box.OnFinal = [&](TObject*) { ++finals; };
    auto playOne = [&](int) {
        const int want = finals + 1;
        box.Play();
        ASSERT_TRUE(PumpUntil([&] { return finals == want; }, 5000)) << "no end notice";
    };
    RunPhase("sounds played through the capture device", 20, 10000, playOne);
    // The device still takes sounds: the next one is written to the capture
    // file, which the device starts anew at every opening.
    DeleteFileA(path.c_str());
    playOne(0);
    EXPECT_GE(FileSize(path), 44 + 8) << "the last sound did not reach the capture device";
}

// Opens the settings dialog of timer 1 and closes it with Cancel as soon as
// it is up; a fast timer watches for it, as the user's click would come.
struct DialogCloser {
    TThreadTimer Timer{nullptr};
    DialogCloser()
    {
        Timer.SetInterval(1);
        Timer.SetOnTimer([](TObject*) {
            if (FormX && FormX->HandleAllocated() && IsWindowVisible(FormX->Handle()) && FormX->FInitialized)
                PostMessageA(FormX->CanselBtn->Handle(), BM_CLICK, 0, 0);
        });
    }
};

TEST(Leaks, SettingsDialogOpenings)
{
    std::unique_ptr<TForm3> w(new TForm3(nullptr));
    w->AfterConstruction();
    w->Show();
    PumpFor(100);
    DialogCloser closer;
    RunPhase("settings dialog openings", 10, 1000, [&](int) { w->OpenTimerSettings(1); });
}

TEST(Leaks, RegionRebuilds)
{
    std::unique_ptr<TForm7> w(new TForm7(nullptr));
    w->AfterConstruction();
    w->Show();
    PumpFor(100);
    RunPhase("region rebuilds", 10, 1000, [&](int i) {
        w->Rgn1->UpdateRgn();
        w->Rgn1->SetWndRgn();
        w->RBtn[i % 7]->UpdateRgn();
    });
    HRGN kept = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(w->Handle(), kept), COMPLEXREGION) << "the window kept no outline";
    DeleteObject(kept);
}

TEST(Leaks, CountdownWindowsFromFormData)
{
    RunPhase("countdown windows created and destroyed", 7, 1000, [](int i) {
        std::unique_ptr<TCountdownForm> w;
        switch (i % 7) {
        case 0: w.reset(new TForm1(nullptr)); break;
        case 1: w.reset(new TForm2(nullptr)); break;
        case 2: w.reset(new TForm3(nullptr)); break;
        case 3: w.reset(new TForm4(nullptr)); break;
        case 4: w.reset(new TForm5(nullptr)); break;
        case 5: w.reset(new TForm6(nullptr)); break;
        default: w.reset(new TForm7(nullptr)); break;
        }
        w->AfterConstruction();
        ASSERT_EQ(w->TimerCount(), i % 7 + 1);
    });
}

}  // namespace
