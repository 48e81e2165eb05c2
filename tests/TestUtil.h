// Helpers shared by the tests.
#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

// Exceptions that reached the application's error box during the test.
extern std::vector<std::string> gErrorBox;

// Milliseconds on the high-resolution clock.
double NowMs();

// Runs the message loop for ms milliseconds.
void PumpFor(DWORD ms);
// Runs the message loop until pred holds or ms pass; true if it held.
bool PumpUntil(const std::function<bool()>& pred, DWORD ms);

// Bytes of a text as the programs hold it (Shift-JIS), written as hex escapes
// so the comparison does not depend on the compiler's charset options.
std::string Hex(const std::string& s);

// Processor time (user + kernel) of this process in milliseconds.
double ProcessCpuMs();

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

// GDI objects of this process: its in-use entries of the GDI handle table that
// the system shares with the process (GetGuiResources reports 0 under Wine).
int ProcessGdiObjectCount();
// Kernel handles of this process, from the system handle information query
// (GetProcessHandleCount reports 0 under Wine).
int ProcessKernelHandleCount();
