// Hints: the two parts of a hint text, and the windowed control's tools in
// the program's tool-tip window.
#include "ControlsImpl.h"

#include <windowsx.h>

namespace ControlsImpl {

THintWindow gHintWindow;

}  // namespace ControlsImpl

namespace {

// The text handed to the tip last; it must outlive the notification.
std::string gHintText;
// The control whose hint the tip stands for, as the mouse last went. Only
// compared, never used: it may be gone.
const TControl* gHintControl = nullptr;

// A windowless child of w at a client point of w, disabled ones included, else w.
const TControl* HintControlAt(const TWinControl* w, POINT client)
{
    const TControl* c = w->ControlAtPos(client, true);
    return c ? c : w;
}

}  // namespace

// A Shift-JIS trail byte may be '|' (0x7C): the scan steps over whole characters.
std::string GetShortHint(const std::string& hint)
{
    size_t bar = AnsiFindFirstOf(hint, "|");
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint)
{
    size_t bar = AnsiFindFirstOf(hint, "|");
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

// ---- hints ---------------------------------------------------------------------------

// A windowless control's tip is one of its parent's window.
void TControl::ShowHintChanged()
{
    if (FParent) FParent->UpdateHintTool();
}

void TWinControl::ShowHintChanged()
{
    UpdateHintTool();
    for (size_t i = 0; i < FControls.size(); ++i) FControls[i]->ParentShowHintChanged();
}

// The window is a tool while it, or one of its windowless children, shows hints.
void TWinControl::UpdateHintTool()
{
    bool want = FHandle && GetShowHint();
    for (size_t i = 0; !want && FHandle && i < FControls.size(); ++i)
        want = !FControls[i]->IsWindowed() && FControls[i]->GetShowHint();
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

// The tip learns of the mouse from the messages its tools hand it. The
// whole window is one tool, so the tip cannot tell one windowless child from
// another: when the mouse comes over another control, the tip it shows is
// taken down, and it opens again (after its usual delay) with that control's hint.
void TWinControl::RelayHint(const TMessage& m)
{
    HWND tip = gHintWindow.Existing();
    if (!tip) return;
    if (m.Msg == WM_MOUSEMOVE) {
        const TControl* under = HintControlAt(this, POINT{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
        if (under != gHintControl) {
            gHintControl = under;
            SendMessageA(tip, TTM_POP, 0, 0);
        }
    }
    MSG msg{};
    msg.hwnd = FHandle;
    msg.message = m.Msg;
    msg.wParam = m.WParam;
    msg.lParam = m.LParam;
    msg.time = static_cast<DWORD>(GetMessageTime());
    GetCursorPos(&msg.pt);
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// The control under the cursor answers, a windowless child included: its
// hint (or its nearest parent's, when it has none) where its ShowHint holds.
// A tool that answers nothing has its question passed on by the tip to the
// tool window's parent: the parent answers only for its own tool, else a
// control that shows no hint would show its parent's.
void TWinControl::AnswerHint(NMHDR* hdr)
{
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(hdr);
    POINT p;
    GetCursorPos(&p);
    ::ScreenToClient(FHandle, &p);
    const TControl* under = HintControlAt(this, p);
    const TControl* c = under;
    while (c && c->GetHint().empty()) c = c->GetParent();
    const bool own = hdr->idFrom == reinterpret_cast<UINT_PTR>(FHandle);
    // A timer of the tip's own may still open it during a drag.
    gHintText = own && !DragUnderWay() && under->GetShowHint() && c ? GetShortHint(c->GetHint()) : std::string();
    info->lpszText = &gHintText[0];
    info->szText[0] = '\0';
    info->hinst = nullptr;
}
