// A WAV sound kept in the form (or named as a WAVE resource), played on a
// worker thread of its own, with a notice on the user-interface thread when
// it has ended.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Classes.h"
#include "Thread.h"

enum TResKind : uint8_t { rkMemory = 0, rkResource = 1 };

// The system's sound call; tests put a recorder in its place.
using TPlaySoundFunc = BOOL(WINAPI*)(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound);
extern TPlaySoundFunc SndBoxPlaySound;

class TSoundBox;

class TSoundThread : public TThread {
public:
    explicit TSoundThread(TSoundBox* ASoundBox);

protected:
    void DoTerminate() override;
    void Execute() override;

private:
    TSoundBox* FSoundBox;
};

class TSoundBox : public TComponent {
    friend class TSoundThread;

public:
    explicit TSoundBox(TComponent* AOwner);
    ~TSoundBox() override;

    void DefineProperties(TFiler* filer) override;

    void Play();
    void PlayASync();
    // Writes all of data at FData's current position (no rewind, no clear).
    void SetData(TMemoryStream* data);
    TMemoryStream* GetData() const { return FData; }
    bool Playing() const { return FSoundThread != nullptr; }

    TResKind Kind = rkMemory;
    std::string ResName;
    TNotifyEvent OnFinal;

private:
    void DoFinal(DWORD worker);  // the end notice of the worker with that thread id
    void ReadData(TStream& s);
    void WriteData(TStream& s);

    TMemoryStream* FData;
    TSoundThread* FSoundThread = nullptr;
    // Our own handles of the workers not yet seen gone (they free themselves),
    // each with its thread id.
    std::vector<std::pair<DWORD, HANDLE>> FWorkers;
};

namespace Sndbox {
void Register();
}
