#include "Application.h"

#include "Controls.h"
#include "Forms.h"
#include "SysUtils.h"

namespace {
const UINT WM_SYNCHRONIZE = WM_APP + 0x100;
const char* const kHiddenClass = "TApplicationHandOver";

struct SyncCall {
    const std::function<void()>* fn;
    std::exception_ptr error;
};

// Created during static initialisation, which runs on the main thread.
TApplication gApplication(nullptr);
}  // namespace

TApplication* Application = &gApplication;

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner)
{
    FMainThreadID = GetCurrentThreadId();
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &TApplication::WndProc;
    wc.hInstance = inst;
    wc.lpszClassName = kHiddenClass;
    RegisterClassA(&wc);
    // Message-only: never shown, never enumerated, but every loop of this
    // thread (modal ones too) dispatches what is sent to it.
    FHandle = CreateWindowExA(0, kHiddenClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
    Title = ExeTitle(ExeName());
}

TApplication::~TApplication()
{
    // The forms it owns go while the application's own fields are still
    // there for their destructors to look at (MainForm).
    while (ComponentCount() > 0) FreeComponent(Components(ComponentCount() - 1));
    if (FHandle) DestroyWindow(FHandle);
}

LRESULT CALLBACK TApplication::WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_SYNCHRONIZE) {
        auto* call = reinterpret_cast<SyncCall*>(lp);
        try {
            (*call->fn)();
        } catch (...) {
            call->error = std::current_exception();
        }
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

void TApplication::Synchronize(const std::function<void()>& fn)
{
    if (IsMainThread()) {
        fn();
        return;
    }
    SyncCall call{&fn, nullptr};
    SendMessageA(FHandle, WM_SYNCHRONIZE, 0, reinterpret_cast<LPARAM>(&call));
    if (call.error) std::rethrow_exception(call.error);
}

DWORD TApplication::WaitServing(HANDLE h, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        DWORD left = timeoutMs == INFINITE ? INFINITE : (elapsed >= timeoutMs ? 0 : timeoutMs - elapsed);
        // Woken by any sent message waiting, also one the queue has already
        // been looked at for since it came: without MWMO_INPUTAVAILABLE only
        // messages new since that look wake it, and a worker whose hand-over
        // came before then would wait with this thread for the whole timeout.
        DWORD r = MsgWaitForMultipleObjectsEx(1, &h, left, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0 + 1) {
            // Dispatches the sent messages only; posted input stays queued.
            MSG m;
            PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        return r;
    }
}

// An exception that a handler lets out goes to the error box; the loop goes on.
void TApplication::DispatchOne(MSG& m)
{
    try {
        if (!IsKeyMsg(m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    } catch (...) {
        HandleException(std::current_exception());
    }
}

bool TApplication::ProcessMessage()
{
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return false;
    if (m.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    DispatchOne(m);
    return true;
}

void TApplication::ProcessMessages()
{
    while (ProcessMessage()) {
    }
}

bool TApplication::RunUntil(const std::function<bool()>& pred, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        while (ProcessMessage()) {
            if (pred()) return true;
        }
        if (pred()) return true;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    }
}

void TApplication::Run()
{
    if (MainForm) MainForm->Show();
    while (!FTerminated) {
        MSG m;
        BOOL r = GetMessageA(&m, nullptr, 0, 0);
        if (r == 0 || r == -1) {
            FTerminated = true;
            break;
        }
        DispatchOne(m);
    }
}

// A key goes to its control as CN_KEYDOWN before it is translated: a key the
// form uses (Tab, Enter on a button) is neither dispatched nor made a character.
bool TApplication::IsKeyMsg(MSG& m)
{
    if (m.message != WM_KEYDOWN || !TWinControl::FromHandle(m.hwnd)) return false;
    return SendMessageA(m.hwnd, CN_KEYDOWN, m.wParam, m.lParam) != 0;
}

void TApplication::Terminate()
{
    FTerminated = true;
    PostQuitMessage(0);
}

void TApplication::HandleException(std::exception_ptr e)
{
    if (!IsMainThread()) {
        // The box belongs to the user-interface thread.
        try {
            Synchronize([this, e] { HandleException(e); });
        } catch (...) {
        }
        return;
    }
    if (OnException) {
        try {
            OnException(this, e);
        } catch (...) {
        }
        return;
    }
    ShowException(ExceptionMessage(e));
}

void TApplication::ShowException(const std::string& message)
{
    std::string text = message;
    // A full stop ends the sentence unless the text already ends in punctuation.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += ".";
    MessageBoxA(nullptr, text.c_str(), Title.c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

std::string TApplication::ExeName() const
{
    char buf[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    return std::string(buf, n);
}

// The folder ends at the last separator character: the file name's own
// bytes may hold 0x5C (表.exe). '.' is never a second byte.
std::string ExeTitle(const std::string& exeName)
{
    size_t start = 0;
    for (size_t p = AnsiFindFirstOf(exeName, "\\/"); p != std::string::npos; p = AnsiFindFirstOf(exeName, "\\/", p + 1))
        start = p + 1;
    std::string title = exeName.substr(start);
    size_t dot = title.find_last_of('.');
    if (dot != std::string::npos) title.erase(dot);
    return title;
}

std::string SettingsPath() { return ChangeFileExt(Application->ExeName(), ".ini"); }
