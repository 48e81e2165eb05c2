// Fakes at the system's seams (key state, the sound box's sound call, the
// clock) and the settings file as a program test reads and writes it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SysDate.h"

class TForm;

// Keys: a held key answers its value (FakeKeyDown for down); a key in
// gKeysPressedSince answers 1 once, as the system does for a key pressed since
// its last query. Every query is recorded.
constexpr SHORT FakeKeyDown = static_cast<SHORT>(0x8000);
extern std::map<int, SHORT> gKeysHeld;
extern std::set<int> gKeysPressedSince;
extern std::vector<int> gKeyQueries;
SHORT WINAPI FakeKeyState(int vk);
void ResetFakeKeys();

// The sound box's calls, made on its worker thread; a sound that is not
// asynchronous lasts gBoxPlayMs, or, while gBoxEndsOnceFileExists names a
// file, until that file exists (at most kSettleMs).
struct BoxCall {
    const void* sound;
    DWORD flags;
    double atMs;    // NowMs() when the call was made
    double doneMs;  // NowMs() when the sound ended, 0 while it plays
};
extern DWORD gBoxPlayMs;
extern std::string gBoxEndsOnceFileExists;
BOOL WINAPI FakeBoxPlay(LPCSTR sound, HMODULE, DWORD flags);
std::vector<BoxCall> BoxCalls();
void ResetBoxCalls();  // forgets the calls made so far

// The countdown's call for an alarm file, made on the user-interface thread:
// every call is recorded and answers gSndResult.
struct SndCall {
    bool null;
    std::string name;
    UINT flags;
};
extern std::vector<SndCall> gSndCalls;
extern BOOL gSndResult;
BOOL WINAPI FakeSndPlay(LPCSTR name, UINT flags);

// The clock stands at the given moment while the object lives.
void RestoreRealClock();
struct FixedClock {
    FixedClock(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s, uint16_t ms = 0);
    ~FixedClock();
    // Moves the standing clock to another moment.
    void Set(TDateTime t);
};

TDateTime At(uint16_t y, uint16_t mo, uint16_t d, uint16_t h = 0, uint16_t mi = 0, uint16_t s = 0, uint16_t ms = 0);

// Counts a form's closes and when the last came; the form's own close
// handler still runs after each count.
struct CloseCount {
    int closes = 0;
    double lastMs = 0;  // NowMs() of the last close
};
void CountCloses(TForm* f, CloseCount& count);

// Starts the closing sound through startClosingSound, ends the session while
// it plays, with the sound made to end during the save, then serves its end
// notice as the message loop does before its quit. Tells whether the settings
// file ini was written again once the session-end save had returned; seen
// counts the closes.
bool WrittenAfterTheSessionEndSave(TForm* f, const std::function<void()>& startClosingSound,
                                   const std::string& ini, CloseCount& seen);

// ---- the settings file ----------------------------------------------------------------

bool FileExists(const std::string& path);
// Removes the file, or a folder standing in its place.
void RemoveFileOrFolder(const std::string& path);
// Writes the lines, each ended by "\r\n", as the whole file.
void WriteIniLines(const std::string& path, const std::vector<std::string>& lines);

// What the file holds, in its order: "[Section]" entries and key=value pairs.
struct IniContent {
    std::vector<std::string> sections;
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> Keys() const;
    std::string Value(const std::string& key) const;  // "<missing>" when absent
    bool Has(const std::string& key) const { return Value(key) != "<missing>"; }
};
IniContent ReadIniFile(const std::string& path);

// " に書き込めません" in Shift-JIS, as hex: the end of the ini file's write error.
extern const char* const kCannotWriteHex;
