// What the sources of the controls share among themselves and nothing
// outside them needs: the program's one tool-tip window (the windowed
// control answers its questions, the hint code hands it its tools) and the
// guard that lends a canvas the DC of a paint.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "Controls.h"
#include "SysUtils.h"

namespace ControlsImpl {

// Sends CM_PARENTCHAINCHANGED to c and to every control inside it.
void NotifyParentChainChanged(TControl* c);

// A size or place computed in 64 bits, brought back into an int's range.
inline int ClampInt(int64_t v, int64_t lo = INT_MIN, int64_t hi = INT_MAX)
{
    return static_cast<int>(std::min(std::max(v, lo), hi));
}

// The one tool-tip window of the program, made when the first control wants
// a tool tip. Its tools are the windows of the controls that show hints; the
// text is asked for (TTN_GETDISPINFOA) each time a tip opens, so it is the
// hint as it is then.
class THintWindow {
public:
    ~THintWindow()
    {
        if (FHandle) DestroyWindow(FHandle);
    }
    HWND Existing() const { return FHandle; }
    // While a drag is under way no tip opens, and one that is up goes down:
    // it would stand between the cursor and the targets.
    void HoldDown(bool hold)
    {
        if (!FHandle) return;
        if (hold) SendMessageA(FHandle, TTM_POP, 0, 0);
        SendMessageA(FHandle, TTM_ACTIVATE, !hold, 0);
    }
    HWND Handle()
    {
        if (FHandle) return FHandle;
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        FHandle = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        if (!FHandle) throw EOutOfResources("ツールチップのウィンドウを作成できません");
        // With a maximum width the tip breaks its lines at CR LF.
        SendMessageA(FHandle, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN));
        return FHandle;
    }

private:
    HWND FHandle = nullptr;
};
// Defined in ControlsHint.cpp.
extern THintWindow gHintWindow;

// Detaches a borrowed DC from a canvas when the painting ends.
class TCanvasPaint {
public:
    TCanvasPaint(TControlCanvas* canvas, HDC dc) : FCanvas(canvas)
    {
        FCanvas->FreeHandle();
        FCanvas->SetHandle(dc);
    }
    ~TCanvasPaint() { FCanvas->SetHandle(nullptr); }
    TCanvasPaint(const TCanvasPaint&) = delete;
    TCanvasPaint& operator=(const TCanvasPaint&) = delete;

private:
    TControlCanvas* FCanvas;
};

// Drag and drop (ControlsDrag.cpp), as the windows' messages feed it.
// A mouse message of window w: true when a drag uses it up (one under way,
// or one that waited for the mouse to move and begins with it).
bool DragMouseMessage(TWinControl* w, const TMessage& m);
bool DragUnderWay();
// Escape on its way to any of our windows cancels a drag: true when it did.
bool DragEscape(TMessage& m);
// A control going away is no source or target any more, nor is a target
// inside it; a windowed one tells it before its children are let go.
void DragControlGone(TControl* c);
HCURSOR DragCursorHandle();  // the drawn crDrag

}  // namespace ControlsImpl

// The controls' sources call these by their plain names, as file-local helpers.
using namespace ControlsImpl;
