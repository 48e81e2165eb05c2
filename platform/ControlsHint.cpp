// Hints: the two parts of a hint text, and the windowed control's tools in
// the program's tool-tip window.
#include "ControlsImpl.h"

namespace ControlsImpl {

THintWindow gHintWindow;

}  // namespace ControlsImpl

// A Shift-JIS trail byte may be '|' (0x7C): the scan steps over whole characters.
static size_t HintBar(const std::string& hint)
{
    for (size_t i = 0; i < hint.size(); ++i) {
        if (hint[i] == '|') return i;
        if (IsDBCSLeadByte(static_cast<BYTE>(hint[i])) && i + 1 < hint.size()) ++i;
    }
    return std::string::npos;
}

std::string GetShortHint(const std::string& hint)
{
    size_t bar = HintBar(hint);
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint)
{
    size_t bar = HintBar(hint);
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

// ---- hints ---------------------------------------------------------------------------

void TWinControl::ShowHintChanged()
{
    UpdateHintTool();
    for (size_t i = 0; i < FControls.size(); ++i) FControls[i]->ParentShowHintChanged();
}

void TWinControl::UpdateHintTool()
{
    bool want = FHandle && GetShowHint();
    if (want == FHintTool) return;
    if (!want) {
        RemoveHintTool();
        return;
    }
    TTTOOLINFOA ti{};
    ti.cbSize = TTTOOLINFOA_V2_SIZE;  // the size every version of the tool-tip control takes
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = FHandle;
    ti.uId = reinterpret_cast<UINT_PTR>(FHandle);
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    FHintTool = SendMessageA(gHintWindow.Handle(), TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

void TWinControl::RemoveHintTool()
{
    if (!FHintTool) return;
    FHintTool = false;
    HWND tip = gHintWindow.Existing();
    if (!tip || !FHandle) return;
    TTTOOLINFOA ti{};
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    ti.hwnd = FHandle;
    ti.uId = reinterpret_cast<UINT_PTR>(FHandle);
    SendMessageA(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

// The tip learns of the mouse from the messages its tools hand it.
void TWinControl::RelayHint(const TMessage& m)
{
    HWND tip = gHintWindow.Existing();
    if (!tip) return;
    MSG msg{};
    msg.hwnd = FHandle;
    msg.message = m.Msg;
    msg.wParam = m.WParam;
    msg.lParam = m.LParam;
    msg.time = static_cast<DWORD>(GetMessageTime());
    GetCursorPos(&msg.pt);
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}
