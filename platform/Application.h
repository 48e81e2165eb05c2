// The application object: message loop, the hidden window that carries work
// from worker threads to the user-interface thread, and the error box.
#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <string>

#include "Classes.h"

class TForm;

using TExceptionEvent = std::function<void(TObject* Sender, std::exception_ptr e)>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    void Initialize() {}
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles one message if there is one; false when the queue is empty.
    bool ProcessMessage();
    void ProcessMessages();
    // Runs the loop until pred() holds or timeoutMs passes; true if pred held.
    bool RunUntil(const std::function<bool()>& pred, DWORD timeoutMs);

    // Shows the error box for an exception that reached a boundary (loop,
    // window procedure, timer callback, thread entry), or hands it to
    // OnException when that is set. Safe from any thread.
    void HandleException(std::exception_ptr e);
    void ShowException(const std::string& message);

    // Runs fn on the user-interface thread and returns when it has run; an
    // exception of fn comes back to the caller. Served by every message loop.
    void Synchronize(const std::function<void()>& fn);
    bool IsMainThread() const { return GetCurrentThreadId() == FMainThreadID; }
    DWORD MainThreadID() const { return FMainThreadID; }

    // Waits for a handle on the user-interface thread while serving sent
    // messages (hand-overs), so a worker that needs this thread can finish.
    DWORD WaitServing(HANDLE h, DWORD timeoutMs);

    HWND Handle() const { return FHandle; }
    std::string ExeName() const;
    std::string Title;
    TExceptionEvent OnException;
    // Closing this form ends the message loop.
    TForm* MainForm = nullptr;
    // Creates a form owned by the application, finishes it (its OnCreate
    // runs) and makes the first form so created the main form. Defined in
    // Forms.h.
    template <class T> void CreateForm(T*& ref);

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    bool IsKeyMsg(MSG& m);
    void DispatchOne(MSG& m);
    HWND FHandle = nullptr;
    DWORD FMainThreadID = 0;
    bool FTerminated = false;
};

// The one application object, made on the user-interface thread before main.
extern TApplication* Application;

// The application's title for an executable's path: the file name without
// its folder or its extension.
std::string ExeTitle(const std::string& exeName);

// The program's settings file: the executable's path with the extension ".ini".
std::string SettingsPath();
