// Tick accuracy: a 1000 ms thread-paced timer against the high-resolution
// clock, and beside it in the same run a SetTimer/WM_TIMER timer. Prints the
// drift of the last tick from its ideal time and the lateness percentiles.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Application.h"
#include "ThTimer.h"

namespace {
// Milliseconds from the performance counter. The frequency is read once, by the static's
// initializer on the first call. A count of 30,000,000 at 10,000,000 per second gives 3000 ms.
double NowMs()
{
    static LARGE_INTEGER f = [] {
        LARGE_INTEGER x;
        QueryPerformanceFrequency(&x);
        return x;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// gStart is the baseline both timers measure from; each vector gets one entry per tick, holding
// its milliseconds since gStart.
double gStart = 0;
std::vector<double> gThread, gWmTimer;

void CALLBACK OnWmTimer(HWND, UINT, UINT_PTR, DWORD) { gWmTimer.push_back(NowMs() - gStart); }

// Takes v by copy, so sorting leaves the caller's order alone. The index is p times the last
// index, rounded: with 30 values, p 0.99 gives 29 and p 0.5 gives 15. v must not be empty, which
// Report checks first.
double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void Report(const char* name, const std::vector<double>& at, double period)
{
    if (at.empty()) {
        std::printf("%s: no ticks\n", name);
        return;
    }
    std::vector<double> late;
    // Tick k, counted from 0, is due at (k+1) periods: a third tick at 3004.2 ms is 4.2 ms late.
    for (size_t k = 0; k < at.size(); ++k) late.push_back(at[k] - period * (k + 1));
    std::printf("%s ticks: %u\n", name, static_cast<unsigned>(at.size()));
    std::printf("%s drift of last tick (ms): %.2f\n", name, late.back());
    std::printf("%s lateness p50 (ms): %.2f\n", name, Percentile(late, 0.50));
    std::printf("%s lateness p99 (ms): %.2f\n", name, Percentile(late, 0.99));
    std::printf("%s lateness max (ms): %.2f\n", name, *std::max_element(late.begin(), late.end()));
}
}  // namespace

int main(int argc, char** argv)
{
    int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    if (seconds < 2) seconds = 2;
    const double period = 1000;
    TThreadTimer timer(nullptr);
    // Configured while disabled and enabled only right after gStart is taken, so its first
    // interval starts at the baseline.
    timer.SetEnabled(false);
    timer.SetInterval(1000);
    timer.SetPriority(tpNormal);
    timer.SetOnTimer([](TObject*) { gThread.push_back(NowMs() - gStart); });
    gStart = NowMs();
    timer.SetEnabled(true);
    UINT_PTR id = SetTimer(nullptr, 0, 1000, &OnWmTimer);
    Application->RunUntil([&] { return gThread.size() >= static_cast<size_t>(seconds) &&
                                       gWmTimer.size() >= static_cast<size_t>(seconds); },
                          static_cast<DWORD>(seconds * 1000 + 5000));
    KillTimer(nullptr, id);
    timer.SetEnabled(false);
    // Both lists are cut to the same count, because the faster timer can tick again while the loop
    // waits for the other.
    gThread.resize(std::min<size_t>(gThread.size(), seconds));
    gWmTimer.resize(std::min<size_t>(gWmTimer.size(), seconds));
    std::printf("period (ms): %.0f\nduration (s): %d\n", period, seconds);
    Report("TThreadTimer", gThread, period);
    Report("SetTimer", gWmTimer, period);
    return 0;
}
