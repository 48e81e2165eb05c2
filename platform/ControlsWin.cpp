// The windowed control (TWinControl): its window and window procedure, its
// children, messages, mouse and painting; and the windowed control that
// paints through a canvas (TCustomControl).
#include "ControlsImpl.h"

#include <windowsx.h>

#include <algorithm>
#include <map>

#include "Application.h"

namespace {

const char* const kControlProp = "KzControl";

// The control whose window CreateWindowExA is making: its first message binds
// the two (WM_NCCREATE is not the first one for every window).
TWinControl* gCreatingControl = nullptr;
// Window messages being handled on this (the user-interface) thread, nested.
int gDispatchDepth = 0;

// One message in the hands of a control, innermost first. A handler may free
// the control whose message it serves (a drop target that frees the dragged
// control, say): its destructor marks the frames, so that the window
// procedure, back from the dispatch, touches nothing of what is gone.
struct TDispatchFrame {
    TWinControl* Control;
    TDispatchFrame* Outer;
    bool Gone = false;
};
TDispatchFrame* gDispatchFrames = nullptr;

// Whether a message of the control, or of a control inside it, is in hand
// further up the stack: a handler of a form's button or edit runs in the
// button's or edit's own frame (a key offered to the form comes by Perform),
// and may run a loop that serves the form's release.
bool InDispatch(const TWinControl* c)
{
    for (TDispatchFrame* f = gDispatchFrames; f; f = f->Outer) {
        if (f->Gone) continue;
        for (const TWinControl* p = f->Control; p; p = p->GetParent())
            if (p == c) return true;
    }
    return false;
}

// Controls whose release came while InDispatch: asked again once the last of
// those messages is done, whichever control it belonged to, even one freed
// in between.
std::vector<TWinControl*> gReleasesDue;

void PostDueReleases()
{
    for (size_t i = 0; i < gReleasesDue.size();) {
        TWinControl* c = gReleasesDue[i];
        if (InDispatch(c)) {
            ++i;
            continue;
        }
        gReleasesDue.erase(gReleasesDue.begin() + static_cast<ptrdiff_t>(i));
        try {
            PostMessageA(c->Handle(), CM_RELEASE, 0, 0);
        } catch (...) {
            Application->HandleException(std::current_exception());
        }
    }
}

// Registered window classes made from system classes: their own procedure.
std::map<std::string, WNDPROC> gSysClassProcs;

enum TMouseKind { mkNone, mkMove, mkDown, mkUp };

TMouseKind MouseKind(UINT msg, TMouseButton& button)
{
    switch (msg) {
    case WM_MOUSEMOVE: return mkMove;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: button = mbLeft; return mkDown;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: button = mbRight; return mkDown;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: button = mbMiddle; return mkDown;
    case WM_LBUTTONUP: button = mbLeft; return mkUp;
    case WM_RBUTTONUP: button = mbRight; return mkUp;
    case WM_MBUTTONUP: button = mbMiddle; return mkUp;
    default: return mkNone;
    }
}

// Puts a DC's state back however the drawing in between ended.
class TSavedDC {
public:
    explicit TSavedDC(HDC dc) : FDC(dc), FSaved(SaveDC(dc)) {}
    ~TSavedDC() { RestoreDC(FDC, FSaved); }
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;

private:
    HDC FDC;
    int FSaved;
};

}  // namespace

// ---- TWinControl -----------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(new TBrush)
{
    FBrush->Color = GetColor();
}

TWinControl::~TWinControl()
{
    // Before the children are let go and the window goes: a target inside
    // this control hears what it is owed while it has coordinates.
    DragControlGone(this);
    for (TDispatchFrame* f = gDispatchFrames; f; f = f->Outer)
        if (f->Control == this) f->Gone = true;
    gReleasesDue.erase(std::remove(gReleasesDue.begin(), gReleasesDue.end(), this), gReleasesDue.end());
    // While the chain of parents still holds: the form forgets a focused
    // control inside this one before its children are let go.
    if (GetParent()) GetParent()->DefocusControl(this);
    std::vector<TControl*> children;
    children.swap(FControls);
    for (TControl* c : children) c->FParent = nullptr;
    FTabList.clear();
    FCaptureControl = FClickedControl = FMouseTarget = FMouseHover = nullptr;
    if (FHandle) {
        RemoveHintTool();
        // What is left of the object is no place for the window's last messages.
        HWND h = FHandle;
        RemovePropA(h, kControlProp);
        FHandle = nullptr;
        DestroyWindow(h);
    }
    delete FBrush;
    // Told once this window is gone, so that nothing they do reaches it.
    for (TControl* c : children) ControlsImpl::NotifyParentChainChanged(c);
}

HWND TWinControl::Handle()
{
    if (!FHandle) CreateWnd();
    return FHandle;
}

void TWinControl::DestroyHandle()
{
    if (FHandle) DestroyWindow(FHandle);  // WM_NCDESTROY lets go of the handle
    FHandle = nullptr;
}

void TWinControl::RecreateWnd()
{
    if (!FHandle) return;
    HWND focus = GetFocus();
    bool hadFocus = focus && (focus == FHandle || IsChild(FHandle, focus));
    // Taken away first, so that the dying window hands the focus to nobody
    // (its parent would pass it straight back to this control).
    if (hadFocus) ::SetFocus(nullptr);
    DestroyHandle();
    HandleNeeded();
    if (hadFocus && CanFocus()) ::SetFocus(FHandle);
}

// Another program built on this library marks its windows the same way, with
// an address in that program: only a window of this process holds a control.
TWinControl* TWinControl::FromHandle(HWND h)
{
    if (!h) return nullptr;
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(h, &pid) || pid != GetCurrentProcessId()) return nullptr;
    return static_cast<TWinControl*>(GetPropA(h, kControlProp));
}

void TWinControl::CreateParams(TCreateParams& Params)
{
    Params.Caption = GetCaption();
    Params.X = FLeft, Params.Y = FTop, Params.Width = FWidth, Params.Height = FHeight;
    Params.Style = GetParent() ? (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN) : (WS_POPUP | WS_CLIPCHILDREN);
    if (FVisible) Params.Style |= WS_VISIBLE;
    if (!FEnabled) Params.Style |= WS_DISABLED;
    // The window class is named after the control's class, as another
    // program sees it (FindWindow, a window list).
    const TClassInfo* info = FindClassInfo(*this);
    Params.WinClassName = info ? info->ClassName : "TWinControl";
}

void TWinControl::CreateWnd()
{
    TCreateParams p;
    CreateParams(p);
    // The parent's window is only asked for here, so that merely computing
    // the parameters (for the client size) never makes one.
    if ((p.Style & WS_CHILD) && !p.WndParent) {
        if (!GetParent()) throw EInvalidOperation(Format("コントロール '%s' に親ウィンドウがありません", GetName().c_str()));
        p.WndParent = GetParent()->Handle();
        if (FHandle) return;  // the parent's creation made this one too
    }
    HINSTANCE inst = GetModuleHandleA(nullptr);
    // Each registered name with the system class it was made from ("" for none).
    static std::map<std::string, std::string> registered;
    auto known = registered.find(p.WinClassName);
    // A class without a table of its own shares its base's name: made from
    // another system class it needs a name of its own.
    if (known != registered.end() && known->second != p.SysClassName) {
        p.WinClassName += "." + p.SysClassName;
        known = registered.find(p.WinClassName);
    }
    if (known == registered.end()) {
        WNDCLASSA wc{};
        if (!p.SysClassName.empty()) {
            // A superclass: the system class's looks and behaviour, our procedure first.
            if (!GetClassInfoA(nullptr, p.SysClassName.c_str(), &wc))
                throw EOutOfResources(Format("ウィンドウクラス %s がありません", p.SysClassName.c_str()));
            gSysClassProcs[p.WinClassName] = wc.lpfnWndProc;
            wc.style &= ~static_cast<UINT>(CS_GLOBALCLASS);
        } else {
            wc.style = p.ClassStyle;
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            // The background is ours to paint (WM_ERASEBKGND), or not to paint.
        }
        wc.lpfnWndProc = &TWinControl::WndProc;
        wc.hInstance = inst;
        wc.lpszClassName = p.WinClassName.c_str();
        if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            throw EOutOfResources(Format("ウィンドウクラス %s を登録できません", p.WinClassName.c_str()));
        registered[p.WinClassName] = p.SysClassName;
    }
    // Before the window exists: its very first messages go on to the system's procedure.
    if (!p.SysClassName.empty()) FDefWndProc = gSysClassProcs[p.WinClassName];
    gCreatingControl = this;
    HWND h = CreateWindowExA(p.ExStyle, p.WinClassName.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
                             p.Height, p.WndParent, nullptr, inst, nullptr);
    gCreatingControl = nullptr;
    if (!h) throw EOutOfResources(Format("ウィンドウ %s を作成できません", GetName().c_str()));
    FHandle = h;
    UpdateBoundsFromWindow();
    CheckResize();
    if (SubClassed()) SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()->Handle()), FALSE);
    if (FImeMode != imDontCare) ApplyImeMode();
    UpdateHintTool();
    for (TControl* c : FControls)
        if (c->IsWindowed() && c->FVisible) static_cast<TWinControl*>(c)->HandleNeeded();
}

void TWinControl::CreateSubClass(TCreateParams& Params, const char* ControlClassName)
{
    Params.SysClassName = ControlClassName;
}

LRESULT CALLBACK TWinControl::WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // A window procedure runs in its window's process: no need to ask whose it is.
    auto* c = static_cast<TWinControl*>(GetPropA(h, kControlProp));
    if (!c) {
        c = gCreatingControl;
        if (!c) return DefWindowProcA(h, msg, wp, lp);
        gCreatingControl = nullptr;
        c->FHandle = h;
        SetPropA(h, kControlProp, c);
    }
    if (msg == CM_RELEASE) {
        // Freed only when no message of it or of its controls is being
        // handled further up the stack; otherwise once the last of them is done.
        if (InDispatch(c)) {
            if (std::find(gReleasesDue.begin(), gReleasesDue.end(), c) == gReleasesDue.end())
                gReleasesDue.push_back(c);
        } else {
            try {
                FreeComponent(c);
            } catch (...) {
                Application->HandleException(std::current_exception());
            }
        }
        return 0;
    }
    TMessage m{msg, wp, lp, 0};
    TDispatchFrame frame{c, gDispatchFrames};
    gDispatchFrames = &frame;
    ++gDispatchDepth;
    try {
        c->Dispatch(m);
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
    gDispatchFrames = frame.Outer;
    --gDispatchDepth;
    // Freed meanwhile, the control let go of its window too: nothing is left to tidy.
    if (!frame.Gone && msg == WM_NCDESTROY) {
        RemovePropA(h, kControlProp);
        if (c->FHandle == h) c->FHandle = nullptr;
    }
    if (!gReleasesDue.empty()) PostDueReleases();
    if (gDispatchDepth == 0) FreeDeviceContexts();
    return m.Result;
}

void TWinControl::InsertControl(TControl* c)
{
    FControls.push_back(c);
    c->FParent = this;
    if (c->IsWindowed()) {
        FTabList.push_back(static_cast<TWinControl*>(c));
        if (FHandle && c->FVisible) static_cast<TWinControl*>(c)->HandleNeeded();
    } else {
        c->Invalidate();
        UpdateHintTool();
    }
    if (c->FAlign != alNone) AlignControls();
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(c), 1);
}

void TWinControl::RemoveControl(TControl* c)
{
    if (!InState(csDestroying)) Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(c), 0);
    if (c == FMouseHover) FMouseHover = nullptr;
    if (!c->IsWindowed()) c->Invalidate();
    // A windowed control being destroyed is no longer one here (its own
    // destructor has run, and has defocused it): it goes by its address.
    if (c->IsWindowed()) DefocusControl(static_cast<TWinControl*>(c));
    FTabList.erase(std::remove_if(FTabList.begin(), FTabList.end(),
                                  [c](TWinControl* w) { return static_cast<TControl*>(w) == c; }),
                   FTabList.end());
    FControls.erase(std::remove(FControls.begin(), FControls.end(), c), FControls.end());
    c->FParent = nullptr;
    UpdateHintTool();  // a windowless child that showed hints went
    if (c == FClickedControl) FClickedControl = nullptr;
    if (c == FMouseTarget) FMouseTarget = nullptr;
    if (c == FCaptureControl) {
        FCaptureControl = nullptr;
        if (FHandle && GetCapture() == FHandle) ReleaseCapture();
    }
}

TControl* TWinControl::ControlAtPos(POINT p, bool allowDisabled) const
{
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (c->IsWindowed() || !c->FVisible || (!c->FEnabled && !allowDisabled)) continue;
        RECT r = c->GetBoundsRect();
        if (PtInRect(&r, p)) return c;
    }
    return nullptr;
}

void TWinControl::InvalidateArea(const RECT& r)
{
    if (FHandle) InvalidateRect(FHandle, &r, TRUE);
}

void TWinControl::SetParent(TWinControl* AParent)
{
    if (AParent == GetParent()) return;
    // The window's style depends on having a parent: it is made again when needed.
    DestroyHandle();
    TControl::SetParent(AParent);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    GetConstraints()->Apply(AWidth, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    FLeft = ALeft, FTop = ATop, FWidth = AWidth, FHeight = AHeight;
    // WM_WINDOWPOSCHANGED brings back where the window really went.
    if (FHandle) SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    BoundsChanged();
}

void TWinControl::UpdateBoundsFromWindow()
{
    if (!FHandle || IsIconic(FHandle)) return;
    RECT r;
    GetWindowRect(FHandle, &r);
    if (GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD)
        MapWindowPoints(HWND_DESKTOP, ::GetParent(FHandle), reinterpret_cast<POINT*>(&r), 2);
    FLeft = r.left, FTop = r.top, FWidth = r.right - r.left, FHeight = r.bottom - r.top;
}

RECT TWinControl::GetClientRect()
{
    if (FHandle) {
        RECT r;
        ::GetClientRect(FHandle, &r);
        return r;
    }
    // No window yet: the frame that the window's style will give it.
    TCreateParams p;
    CreateParams(p);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, p.Style, FALSE, p.ExStyle);
    int w = FWidth - static_cast<int>(frame.right - frame.left);
    int h = FHeight - static_cast<int>(frame.bottom - frame.top);
    return RECT{0, 0, std::max(0, w), std::max(0, h)};
}

void TWinControl::SetVisible(bool value)
{
    if (value == FVisible) return;
    FVisible = value;
    if (FHandle)
        ShowWindow(FHandle, !value ? SW_HIDE : GetParent() ? SW_SHOWNA : SW_SHOW);
    else if (value && (!GetParent() || GetParent()->HandleAllocated()))
        HandleNeeded();  // made visible
    Perform(CM_SHOWINGCHANGED, 0, 0);
    NotifyParent();
}

void TWinControl::SetEnabled(bool value)
{
    if (value == FEnabled) return;
    FEnabled = value;
    if (FHandle) EnableWindow(FHandle, value);
    Invalidate();
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

bool TWinControl::GetCtl3D() const { return FParentCtl3D && GetParent() ? GetParent()->GetCtl3D() : FCtl3D; }

void TWinControl::SetCtl3D(bool value)
{
    bool was = GetCtl3D();
    FCtl3D = value;
    FParentCtl3D = false;
    if (value != was) Ctl3DChanged();
}

// Switched off, the control keeps the look it had from its parent.
void TWinControl::SetParentCtl3D(bool value)
{
    if (value == FParentCtl3D) return;
    bool was = GetCtl3D();
    FCtl3D = was;
    FParentCtl3D = value;
    if (GetCtl3D() != was) Ctl3DChanged();
}

void TWinControl::Ctl3DChanged()
{
    for (TControl* c : FControls)
        if (c->IsWindowed() && static_cast<TWinControl*>(c)->FParentCtl3D) static_cast<TWinControl*>(c)->Ctl3DChanged();
}

void TWinControl::BringToFront()
{
    TControl::BringToFront();
    if (FHandle) SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SendToBack()
{
    TControl::SendToBack();
    if (FHandle) SetWindowPos(FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::Invalidate()
{
    if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::Update()
{
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::CaptionChanged()
{
    if (FHandle) SetWindowTextA(FHandle, GetCaption().c_str());
}

void TWinControl::FontChanged()
{
    if (FHandle && SubClassed()) SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()->Handle()), TRUE);
    for (TControl* c : FControls) c->ParentFontChanged();
    Invalidate();
}

void TWinControl::ColorChanged()
{
    FBrush->Color = GetColor();
    for (TControl* c : FControls) c->ParentColorChanged();
    Invalidate();
}

void TWinControl::Dispatch(TMessage& Message)
{
    if (DragEscape(Message)) return;
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
        if (FHintTool) RelayHint(Message);
        if (Message.Msg == WM_MOUSEMOVE) TrackMouseHover(POINT{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
        WndMouse(Message);
        return;
    case WM_PAINT:
        if (SubClassed()) break;  // a system control paints itself
        WMPaint(Message);
        return;
    case WM_ERASEBKGND:
        if (SubClassed()) break;
        // A clear brush leaves whatever the window shows; the painting on
        // top (a face bitmap) covers it.
        if (FBrush->Style != bsClear) {
            RECT r;
            ::GetClientRect(FHandle, &r);
            FillRect(reinterpret_cast<HDC>(Message.WParam), &r, FBrush->Handle());
        }
        Message.Result = 1;
        return;
    case WM_CONTEXTMENU: WMContextMenu(Message); return;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(Message.LParam) != FHandle) CancelMouse();
        break;
    case WM_CANCELMODE: CancelMouse(); break;
    case WM_WINDOWPOSCHANGED:
        UpdateBoundsFromWindow();
        CheckResize();
        break;
    case WM_MOUSELEAVE:
        SetMouseHover(nullptr);
        break;
    case WM_SETCURSOR: WMSetCursor(Message); return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        if (GetParent()) GetParent()->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    case WM_SETFOCUS:
        DefaultHandler(Message);
        if (!InState(csDestroying)) SetFocusedControl(this);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        WORD key = LOWORD(Message.WParam);
        if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN)
            KeyDown(key, KeyboardShiftState());
        else
            KeyUp(key, KeyboardShiftState());
        if (key == 0) {
            Message.Result = 0;
            return;
        }
        Message.WParam = key;
        break;
    }
    case WM_CHAR: {
        char ch = static_cast<char>(Message.WParam);
        KeyPress(ch);
        if (ch == 0) {
            Message.Result = 0;
            return;
        }
        Message.WParam = static_cast<unsigned char>(ch);
        break;
    }
    case CN_KEYDOWN: CNKeyDown(Message); return;
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    case CM_DIALOGKEY: Broadcast(Message); return;
    case CM_FOCUSCHANGED:
        for (size_t i = 0; i < FControls.size(); ++i) FControls[i]->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    case WM_COMMAND:
        if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(Message.LParam))) {
            if (child != this) {
                Message.Result = child->Perform(CN_COMMAND, Message.WParam, Message.LParam);
                return;
            }
        }
        break;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(Message.LParam))) {
            if (child != this) {
                Message.Result = child->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
                return;
            }
        }
        break;
    case CN_BASE + WM_CTLCOLORMSGBOX: case CN_BASE + WM_CTLCOLOREDIT: case CN_BASE + WM_CTLCOLORLISTBOX:
    case CN_BASE + WM_CTLCOLORBTN: case CN_BASE + WM_CTLCOLORDLG: case CN_BASE + WM_CTLCOLORSCROLLBAR:
    case CN_BASE + WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        SetTextColor(dc, ColorToRGB(GetFont()->Color));
        SetBkColor(dc, ColorToRGB(GetColor()));
        Message.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
        return;
    }
    case WM_NOTIFYFORMAT:
        // Our windows take the ANSI forms of notifications (TTN_GETDISPINFOA).
        if (Message.LParam == NF_QUERY) {
            Message.Result = NFR_ANSI;
            return;
        }
        break;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
        if (hdr && hdr->code == TTN_GETDISPINFOA && hdr->hwndFrom && hdr->hwndFrom == gHintWindow.Existing()) {
            AnswerHint(hdr);
            Message.Result = 0;
            return;
        }
        if (TWinControl* child = hdr ? FromHandle(hdr->hwndFrom) : nullptr) {
            if (child != this) {
                Message.Result = child->Perform(CN_NOTIFY, Message.WParam, Message.LParam);
                return;
            }
        }
        break;
    }
    case WM_DESTROY: RemoveHintTool(); break;
    default: break;
    }
    DefaultHandler(Message);
}

void TWinControl::Broadcast(TMessage& m)
{
    for (size_t i = 0; i < FControls.size(); ++i) {
        FControls[i]->Dispatch(m);
        if (m.Result != 0) return;
    }
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift)
{
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key)
{
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift)
{
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::DoEnter()
{
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit) OnExit(this);
}

void TWinControl::DefaultHandler(TMessage& Message)
{
    Message.Result = FHandle ? CallWindowProcA(FDefWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam) : 0;
}

// The window takes every mouse message of its client area and hands it to
// the topmost windowless child under the point, or to the child that keeps
// the capture, or handles it itself.
void TWinControl::WndMouse(TMessage& m)
{
    if (DragMouseMessage(this, m)) return;
    HWND h = FHandle;
    TMouseButton button = mbLeft;
    TMouseKind kind = MouseKind(m.Msg, button);
    unsigned bit = 1u << button;
    bool pressed = true;  // an up whose press nothing took over in between
    if (kind == mkDown) FButtonsDown |= bit;
    if (kind == mkUp) {
        pressed = (FButtonsDown & bit) != 0;
        FButtonsDown &= ~bit;
    }
    POINT pt{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
    TControl* target = FCaptureControl;
    if (!target) target = ControlAtPos(pt);
    if (!target) target = this;
    bool own = target == this;
    // Also when a handler raised: a capture left behind would keep the
    // whole screen's mouse in this window.
    auto settle = [&] {
        // A handler that ran a loop of its own (a menu, a dialog) lost the
        // capture: the press is over for us, and its release is nobody's click.
        if (kind == mkDown && FCaptureControl && GetCapture() != h) CancelMouse();
        if (kind == mkUp && !(m.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && FCaptureControl) {
            FCaptureControl = nullptr;
            if (GetCapture() == h) ReleaseCapture();
        }
    };
    try {
        if (own) {
            TControl::Dispatch(m);
        } else {
            TMessage t{m.Msg, m.WParam, MAKELPARAM(pt.x - target->FLeft, pt.y - target->FTop), 0};
            target->Dispatch(t);
            m.Result = t.Result;
        }
    } catch (...) {
        settle();
        throw;
    }
    settle();
    // A drag begun by this message has the mouse: a system control's own
    // handling of the press would take it back.
    if (DragUnderWay()) return;
    // The default handling of a right release raises WM_CONTEXTMENU.
    if (m.Msg == WM_RBUTTONUP ? pressed : own) {
        TMessage d = m;
        DefaultHandler(d);
    }
}

void TWinControl::SetCaptureControl(TControl* c)
{
    FCaptureControl = c;
    if (FHandle && GetCapture() != FHandle) SetCapture(FHandle);
}

void TWinControl::CancelMouse()
{
    TControl* held = FCaptureControl;
    FCaptureControl = nullptr;
    FClickedControl = nullptr;
    FButtonsDown = 0;
    if (FHandle && GetCapture() == FHandle) ReleaseCapture();
    if (held) held->Perform(CM_CAPTURELOST, 0, 0);
}

void TWinControl::WMContextMenu(TMessage& m)
{
    POINT sp{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
    TControl* c = this;
    const bool fromKeys = sp.x == -1 && sp.y == -1;
    if (fromKeys) {
        // From the keyboard: at the window's top-left corner.
        sp = ClientToScreen(POINT{0, 0});
    } else {
        POINT cp = sp;
        ::ScreenToClient(FHandle, &cp);
        if (TControl* hit = ControlAtPos(cp)) c = hit;
    }
    // The controls of this window hear of it first; the parents' windows
    // from the default handling, when no menu opened.
    bool events = true;
    for (TControl* q = c; q; q = q->GetParent()) {
        if (events && q->OnContextPopup) {
            bool handled = false;
            q->OnContextPopup(q, fromKeys ? POINT{-1, -1} : q->ScreenToClient(sp), handled);
            if (handled) {
                m.Result = 0;
                return;
            }
        }
        if (q == this) events = false;
        if (q->PopupMenu && q->PopupMenu->GetAutoPopup()) {
            q->PopupMenu->Popup(sp.x, sp.y);
            m.Result = 0;
            return;
        }
    }
    DefaultHandler(m);
}

void TWinControl::WMPaint(TMessage& m)
{
    auto paint = [this](HDC dc) {
        {
            TSavedDC saved(dc);
            PaintWindow(dc);
        }
        PaintControls(dc);
    };
    if (m.WParam) {
        paint(reinterpret_cast<HDC>(m.WParam));
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(FHandle, &ps);
    struct TEndPaint {
        HWND h;
        PAINTSTRUCT* ps;
        ~TEndPaint() { EndPaint(h, ps); }
    } end{FHandle, &ps};
    if (dc) paint(dc);
}

void TWinControl::PaintWindow(HDC) {}

// Bottom of the z-order first, so each control paints over those beneath.
void TWinControl::PaintControls(HDC dc)
{
    for (size_t i = 0; i < FControls.size(); ++i) {
        TControl* c = FControls[i];
        if (c->IsWindowed() || !c->FVisible) continue;
        RECT r = c->GetBoundsRect();
        if (!RectVisible(dc, &r)) continue;
        TSavedDC saved(dc);
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        POINT org;
        GetViewportOrgEx(dc, &org);
        SetViewportOrgEx(dc, org.x + r.left, org.y + r.top, nullptr);
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    }
}

// ---- TCustomControl ----------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(new TControlCanvas(this)) {}

TCustomControl::~TCustomControl() { delete FCanvas; }

void TCustomControl::PaintWindow(HDC dc)
{
    TCanvasPaint paint(FCanvas, dc);
    Paint();
}
