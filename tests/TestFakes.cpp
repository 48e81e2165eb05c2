/*
 * Fakes for the key state, the sound calls and the clock, and helpers for the settings file.
 * FakeKeyState, FakeBoxPlay and FakeSndPlay answer from globals a test sets and record each call
 * for it to read back. FixedClock swaps SysDateGetLocalTime for a fixed moment while it lives.
 */
#include "TestFakes.h"

#include <mmsystem.h>

#include <mutex>

#include "Forms.h"
#include "TestUtil.h"

std::map<int, SHORT> gKeysHeld;
std::set<int> gKeysPressedSince;
std::vector<int> gKeyQueries;

SHORT WINAPI FakeKeyState(int vk)
{
    gKeyQueries.push_back(vk);
    auto it = gKeysHeld.find(vk);
    if (it != gKeysHeld.end()) return it->second;
    // erase returns 1 only the first time, so a pressed-since key answers 1 once, then 0; a held
    // key is checked first and wins.
    return gKeysPressedSince.erase(vk) ? 1 : 0;
}

void ResetFakeKeys()
{
    gKeysHeld.clear();
    gKeysPressedSince.clear();
    gKeyQueries.clear();
}

namespace {
// Guards gBoxCalls, which FakeBoxPlay fills on the sound box's worker thread while the test reads
// it.
std::mutex gBoxMutex;
std::vector<BoxCall> gBoxCalls;

SYSTEMTIME gClock{};
void WINAPI FakeClock(LPSYSTEMTIME st) { *st = gClock; }
// Saved so that RestoreRealClock and the FixedClock destructor put back the pointer read here.
const TGetLocalTimeFunc gRealClock = SysDateGetLocalTime;
}  // namespace

DWORD gBoxPlayMs = 0;
std::string gBoxEndsOnceFileExists;

BOOL WINAPI FakeBoxPlay(LPCSTR sound, HMODULE, DWORD flags)
{
    // The entry is added under the lock and the lock is dropped while the sound lasts, so BoxCalls
    // can be read during it; doneMs goes to that index later.
    size_t index;
    {
        std::lock_guard<std::mutex> lock(gBoxMutex);
        index = gBoxCalls.size();
        gBoxCalls.push_back({sound, flags, NowMs(), 0});
    }
    // A null sound or SND_ASYNC returns at once; otherwise the call waits gBoxPlayMs, or polls
    // until the named file exists, at most kSettleMs.
    if (sound && !(flags & SND_ASYNC)) {
        if (gBoxEndsOnceFileExists.empty())
            Sleep(gBoxPlayMs);
        else
            SleepUntil([] { return FileExists(gBoxEndsOnceFileExists); }, kSettleMs);
    }
    std::lock_guard<std::mutex> lock(gBoxMutex);
    // Skipped when ResetBoxCalls emptied the list while the sound lasted.
    if (index < gBoxCalls.size()) gBoxCalls[index].doneMs = NowMs();
    return TRUE;
}

std::vector<BoxCall> BoxCalls()
{
    std::lock_guard<std::mutex> lock(gBoxMutex);
    // A copy, so the caller holds a snapshot while the worker keeps appending.
    return gBoxCalls;
}

void ResetBoxCalls()
{
    std::lock_guard<std::mutex> lock(gBoxMutex);
    gBoxCalls.clear();
}

std::vector<SndCall> gSndCalls;
BOOL gSndResult = TRUE;

BOOL WINAPI FakeSndPlay(LPCSTR name, UINT flags)
{
    gSndCalls.push_back({name == nullptr, name ? name : "", flags});
    return gSndResult;
}

void RestoreRealClock() { SysDateGetLocalTime = gRealClock; }

FixedClock::FixedClock(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s, uint16_t ms)
{
    // Zeroed first, so wDayOfWeek stays 0 rather than being computed.
    gClock = SYSTEMTIME{};
    gClock.wYear = y, gClock.wMonth = mo, gClock.wDay = d;
    gClock.wHour = h, gClock.wMinute = mi, gClock.wSecond = s, gClock.wMilliseconds = ms;
    SysDateGetLocalTime = &FakeClock;
}

// Puts back the saved pointer, not the one this object replaced, so nested FixedClocks all end at
// the real clock.
FixedClock::~FixedClock() { SysDateGetLocalTime = gRealClock; }

void FixedClock::Set(TDateTime t)
{
    uint16_t y, mo, d, h, mi, s, ms;
    DecodeDate(t, y, mo, d);
    DecodeTime(t, h, mi, s, ms);
    gClock = SYSTEMTIME{};
    gClock.wYear = y, gClock.wMonth = mo, gClock.wDay = d;
    gClock.wHour = h, gClock.wMinute = mi, gClock.wSecond = s, gClock.wMilliseconds = ms;
}

TDateTime At(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s, uint16_t ms)
{
    // The parts add because a TDateTime holds days in its whole part and the time of day as the
    // fraction: At(2000, 1, 1, 12) is that day's value plus 0.5.
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void RemoveFileOrFolder(const std::string& path)
{
    // Clearing read-only first lets the delete succeed; only one of the two removals fits what is
    // there, and the other does nothing.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    RemoveDirectoryA(path.c_str());
}

void WriteIniLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    WriteFileBytes(path, text);
}

std::vector<std::string> IniContent::Keys() const
{
    std::vector<std::string> k;
    for (const auto& e : entries) k.push_back(e.first);
    return k;
}

std::string IniContent::Value(const std::string& key) const
{
    // On duplicate keys the first one wins.
    for (const auto& e : entries)
        if (e.first == key) return e.second;
    return "<missing>";
}

IniContent ReadIniFile(const std::string& path)
{
    IniContent c;
    const std::string text = ReadFileBytes(path);
    size_t pos = 0;
    // Splits on '\n' and drops a trailing '\r', so both line ends read alike; blank lines are
    // skipped.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[') {
            c.sections.push_back(line);
            continue;
        }
        size_t eq = line.find('=');
        // A line with no '=' becomes a key with an empty value; "a=b=c" gives key "a" and value
        // "b=c".
        c.entries.emplace_back(line.substr(0, eq), eq == std::string::npos ? "" : line.substr(eq + 1));
    }
    return c;
}

const char* const kCannotWriteHex = "2082C98F9182AB8D9E82DF82DC82B982F1";

void CountCloses(TForm* f, CloseCount& count)
{
    // The previous handler is copied into the lambda and runs after the count; count is captured
    // by reference and must outlive the handler.
    TCloseEvent bound = f->OnClose;
    f->OnClose = [&count, bound](TObject* s, TCloseAction& a) {
        ++count.closes;
        count.lastMs = NowMs();
        if (bound) bound(s, a);
    };
}

bool WrittenAfterTheSessionEndSave(TForm* f, const std::function<void()>& startClosingSound,
                                   const std::string& ini, CloseCount& seen)
{
    // The file is removed first, so its reappearance marks the save's first write, which ends the
    // fake sound.
    RemoveFileOrFolder(ini);
    gBoxEndsOnceFileExists = ini;  // the first write of the save ends the sound
    startClosingSound();
    EXPECT_TRUE(SleepUntil([] { return !BoxCalls().empty(); }, kSettleMs)) << "the closing sound did not start";
    // SendMessageA returns only once the form has handled the session end, so the check that
    // follows sees what that save wrote.
    SendMessageA(f->Handle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(FileExists(ini)) << "the session's end saved nothing";
    // Removed again, so a file found at the end was written after the session-end save returned.
    RemoveFileOrFolder(ini);
    EXPECT_TRUE(PumpUntil([&] { return seen.closes > 0; }, kSettleMs)) << "the end notice closed nothing";
    // Cleared, so later sounds go back to lasting gBoxPlayMs.
    gBoxEndsOnceFileExists.clear();
    return FileExists(ini);
}
