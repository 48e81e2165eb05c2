#include "Controls.h"

#include <commctrl.h>
#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <set>

#include "Application.h"
#include "SysUtils.h"
#include "TypInfo.h"

namespace {

const char* const kControlProp = "KzControl";

// The control whose window CreateWindowExA is making: its first message binds
// the two (WM_NCCREATE is not the first one for every window).
TWinControl* gCreatingControl = nullptr;
// Window messages being handled on this (the user-interface) thread, nested.
int gDispatchDepth = 0;
// Control canvases that hold a DC taken outside a paint.
std::vector<TControlCanvas*> gCanvasesWithDC;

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
THintWindow gHintWindow;
// The text handed to the tip last; it must outlive the notification.
std::string gHintText;

// Registered window classes made from system classes: their own procedure.
std::map<std::string, WNDPROC> gSysClassProcs;

int ClampInt(int64_t v, int64_t lo = INT_MIN, int64_t hi = INT_MAX)
{
    return static_cast<int>(std::min(std::max(v, lo), hi));
}

TShiftState KeysToShift(WPARAM keys)
{
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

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

}  // namespace

TMessageBeepFunc ControlsMessageBeep = ::MessageBeep;
TKeyStateFunc ControlsGetAsyncKeyState = ::GetAsyncKeyState;

void TSizeConstraints::Apply(int& width, int& height) const
{
    if (MinWidth > 0) width = std::max(width, MinWidth);
    if (MaxWidth > 0) width = std::min(width, MaxWidth);
    if (MinHeight > 0) height = std::max(height, MinHeight);
    if (MaxHeight > 0) height = std::min(height, MaxHeight);
}

void TSizeConstraints::Changed()
{
    if (OnChange) OnChange(this);
}

TShiftState KeyboardShiftState()
{
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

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

// ---- TControlCanvas ------------------------------------------------------------------

TControlCanvas::TControlCanvas(TControl* AControl) : FControl(AControl) {}

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::CreateHandle()
{
    HWND window;
    POINT origin{0, 0};
    bool windowless = false;
    if (auto* wc = dynamic_cast<TWinControl*>(FControl)) {
        window = wc->Handle();
    } else {
        TWinControl* parent = FControl->GetParent();
        if (!parent) throw EInvalidOperation(Format("コントロール '%s' に親ウィンドウがありません", FControl->GetName().c_str()));
        window = parent->Handle();
        origin = POINT{FControl->GetLeft(), FControl->GetTop()};
        windowless = true;
    }
    HDC dc = GetDC(window);
    if (!dc) throw EOutOfResources("デバイスコンテキストを取得できません");
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    // In the moved coordinates, so the clip is the control's own rectangle.
    if (windowless) IntersectClipRect(dc, 0, 0, FControl->GetWidth(), FControl->GetHeight());
    FWindow = window;
    FDC = dc;
    gCanvasesWithDC.push_back(this);
    SetHandle(dc);
}

void TControlCanvas::FreeHandle()
{
    if (!FDC) return;
    SetHandle(nullptr);
    ReleaseDC(FWindow, FDC);
    FDC = nullptr;
    FWindow = nullptr;
    gCanvasesWithDC.erase(std::remove(gCanvasesWithDC.begin(), gCanvasesWithDC.end(), this), gCanvasesWithDC.end());
}

// A DC kept by a canvas after the message that took it would go stale as the
// control moves, and the system has only so many to give.
void FreeDeviceContexts()
{
    while (!gCanvasesWithDC.empty()) gCanvasesWithDC.back()->FreeHandle();
}

// ---- TControl --------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(new TFont), FConstraints(new TSizeConstraints)
{
    FFont->OnChange = [this](TObject*) {
        if (!FTakingParentFont) FParentFont = false;
        FontChanged();
    };
    FConstraints->OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

TControl::~TControl()
{
    if (FParent) FParent->RemoveControl(this);
    delete FFont;
    delete FConstraints;
}

void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == FParent) return;
    for (TControl* p = AParent; p; p = p->FParent)
        if (p == this) throw EInvalidOperation("コントロールを自身の子にはできません");
    if (FParent) FParent->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
    ParentFontChanged();
    ParentColorChanged();
    ParentShowHintChanged();
    UpdateAnchorRules();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    FConstraints->Apply(AWidth, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    Invalidate();
    FLeft = ALeft, FTop = ATop, FWidth = AWidth, FHeight = AHeight;
    Invalidate();
    BoundsChanged();
}

RECT TControl::GetClientRect() { return RECT{0, 0, FWidth, FHeight}; }

int TControl::GetClientWidth()
{
    RECT r = GetClientRect();
    return r.right - r.left;
}

int TControl::GetClientHeight()
{
    RECT r = GetClientRect();
    return r.bottom - r.top;
}

// The frame around the client area stays as it is.
void TControl::SetClientWidth(int value)
{
    SetWidth(ClampInt(int64_t(FWidth) - GetClientWidth() + value, 0));
}

void TControl::SetClientHeight(int value)
{
    SetHeight(ClampInt(int64_t(FHeight) - GetClientHeight() + value, 0));
}

POINT TControl::ClientToScreen(POINT p)
{
    if (IsWindowed()) {
        ::ClientToScreen(static_cast<TWinControl*>(this)->Handle(), &p);
        return p;
    }
    p.x += FLeft, p.y += FTop;
    return FParent ? FParent->ClientToScreen(p) : p;
}

POINT TControl::ScreenToClient(POINT p)
{
    if (IsWindowed()) {
        ::ScreenToClient(static_cast<TWinControl*>(this)->Handle(), &p);
        return p;
    }
    if (FParent) p = FParent->ScreenToClient(p);
    p.x -= FLeft, p.y -= FTop;
    return p;
}

void TControl::SetVisible(bool value)
{
    if (value == FVisible) return;
    if (FVisible) Invalidate();  // the place it leaves
    FVisible = value;
    Invalidate();
    NotifyParent();
}

void TControl::SetEnabled(bool value)
{
    if (value == FEnabled) return;
    FEnabled = value;
    Invalidate();
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetCaption(const std::string& value)
{
    if (value == FCaption) return;
    FCaption = value;
    CaptionChanged();
}

void TControl::SetColor(TColor value)
{
    FParentColor = false;
    if (value == FColor) return;
    FColor = value;
    ColorChanged();
}

void TControl::SetParentColor(bool value)
{
    FParentColor = value;
    ParentColorChanged();
}

void TControl::ParentColorChanged()
{
    if (!FParentColor || !FParent || FParent->FColor == FColor) return;
    FColor = FParent->FColor;
    ColorChanged();
}

void TControl::SetShowHint(bool value)
{
    FParentShowHint = false;
    if (value == FShowHint) return;
    FShowHint = value;
    ShowHintChanged();
}

void TControl::SetParentShowHint(bool value)
{
    FParentShowHint = value;
    ParentShowHintChanged();
}

void TControl::ParentShowHintChanged()
{
    if (!FParentShowHint || !FParent || FParent->FShowHint == FShowHint) return;
    FShowHint = FParent->FShowHint;
    ShowHintChanged();
}

void TControl::SetFont(const TFont& value)
{
    FFont->Assign(value);  // its OnChange ends ParentFont
    FParentFont = false;
}

void TControl::SetParentFont(bool value)
{
    FParentFont = value;
    ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (!FParentFont || !FParent) return;
    FTakingParentFont = true;
    try {
        FFont->Assign(*FParent->FFont);
    } catch (...) {
        FTakingParentFont = false;
        throw;
    }
    FTakingParentFont = false;
}

void TControl::BringToFront()
{
    if (!FParent) return;
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    Invalidate();
}

void TControl::SendToBack()
{
    if (!FParent) return;
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin(), this);
    Invalidate();
}

void TControl::Invalidate()
{
    if (FVisible && FParent) FParent->InvalidateArea(GetBoundsRect());
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

void TControl::Update()
{
    if (FParent) FParent->Update();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage m{Msg, WParam, LParam, 0};
    Dispatch(m);
    return m.Result;
}

// Mouse messages arrive here in the control's own coordinates; their
// default handling is the window's business (TWinControl::WndMouse).
void TControl::Dispatch(TMessage& Message)
{
    if (!(ControlStyle & csDoubleClicks) && (Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK ||
                                             Message.Msg == WM_MBUTTONDBLCLK))
        Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;  // the same step for all three buttons
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: ButtonDown(Message, mbLeft, false); return;
    case WM_RBUTTONDOWN: ButtonDown(Message, mbRight, false); return;
    case WM_MBUTTONDOWN: ButtonDown(Message, mbMiddle, false); return;
    case WM_LBUTTONDBLCLK: ButtonDown(Message, mbLeft, true); return;
    case WM_RBUTTONDBLCLK: ButtonDown(Message, mbRight, true); return;
    case WM_MBUTTONDBLCLK: ButtonDown(Message, mbMiddle, true); return;
    case WM_LBUTTONUP: ButtonUp(Message, mbLeft); return;
    case WM_RBUTTONUP: ButtonUp(Message, mbRight); return;
    case WM_MBUTTONUP: ButtonUp(Message, mbMiddle); return;
    case WM_MOUSEMOVE:
        MouseMove(KeysToShift(Message.WParam), GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        if (FParent) FParent->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    default: DefaultHandler(Message);
    }
}

void TControl::DefaultHandler(TMessage&) {}

TWinControl* TControl::MouseWindow()
{
    return IsWindowed() ? static_cast<TWinControl*>(this) : FParent;
}

// A handler may free the control it was called for: the window's
// FMouseTarget tells whether this control is still there to go on with.
void TControl::ButtonDown(TMessage& m, TMouseButton button, bool dbl)
{
    int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
    TShiftState shift = KeysToShift(m.WParam);
    TWinControl* w = MouseWindow();
    if (w) {
        if (ControlStyle & csCaptureMouse) w->SetCaptureControl(this);
        if (button == mbLeft) w->FClickedControl = (!dbl && (ControlStyle & csClickEvents)) ? this : nullptr;
        w->FMouseTarget = this;
    }
    if (dbl) {
        if (ControlStyle & csClickEvents) DblClick();
        if (w && w->FMouseTarget != this) return;
        shift |= ssDouble;
    }
    MouseDown(button, shift, x, y);
}

void TControl::ButtonUp(TMessage& m, TMouseButton button)
{
    int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
    TShiftState shift = KeysToShift(m.WParam);
    TWinControl* w = MouseWindow();
    bool click = false;
    if (w) {
        if (button == mbLeft && w->FClickedControl == this) {
            w->FClickedControl = nullptr;
            RECT r = GetClientRect();
            click = PtInRect(&r, POINT{x, y}) != 0;
        }
        w->FMouseTarget = this;
    }
    if (click) {
        Click();
        if (w && w->FMouseTarget != this) return;
    }
    MouseUp(button, shift, x, y);
}

void TControl::Click()
{
    if (OnClick) OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

// ---- TGraphicControl -----------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(new TControlCanvas(this)) {}

TGraphicControl::~TGraphicControl() { delete FCanvas; }

void TGraphicControl::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_PAINT && Message.WParam) {
        TCanvasPaint paint(FCanvas, reinterpret_cast<HDC>(Message.WParam));
        Paint();
        return;
    }
    TControl::Dispatch(Message);
}

// ---- TWinControl -----------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(new TBrush)
{
    FBrush->Color = GetColor();
}

TWinControl::~TWinControl()
{
    // While the chain of parents still holds: the form forgets a focused
    // control inside this one before its children are let go.
    if (GetParent()) GetParent()->DefocusControl(this);
    for (TControl* c : FControls) c->FParent = nullptr;
    FControls.clear();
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

TWinControl* TWinControl::FromHandle(HWND h)
{
    return h ? static_cast<TWinControl*>(GetPropA(h, kControlProp)) : nullptr;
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
    TWinControl* c = FromHandle(h);
    if (!c) {
        c = gCreatingControl;
        if (!c) return DefWindowProcA(h, msg, wp, lp);
        gCreatingControl = nullptr;
        c->FHandle = h;
        SetPropA(h, kControlProp, c);
    }
    if (msg == CM_RELEASE) {
        // Freed only when none of its own messages is being handled further
        // up the stack; otherwise once the outermost of them is done.
        if (c->FDispatchDepth == 0) {
            try {
                FreeComponent(c);
            } catch (...) {
                Application->HandleException(std::current_exception());
            }
        } else {
            c->FReleasePending = true;
        }
        return 0;
    }
    TMessage m{msg, wp, lp, 0};
    ++gDispatchDepth;
    ++c->FDispatchDepth;
    try {
        c->Dispatch(m);
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
    --c->FDispatchDepth;
    --gDispatchDepth;
    if (msg == WM_NCDESTROY) {
        RemovePropA(h, kControlProp);
        if (c->FHandle == h) c->FHandle = nullptr;
    } else if (c->FReleasePending && c->FDispatchDepth == 0) {
        c->FReleasePending = false;
        PostMessageA(h, CM_RELEASE, 0, 0);
    }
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
            auto* info = reinterpret_cast<NMTTDISPINFOA*>(hdr);
            const TControl* c = this;
            while (c && c->GetHint().empty()) c = c->GetParent();
            gHintText = GetShowHint() && c ? GetShortHint(c->GetHint()) : std::string();
            info->lpszText = &gHintText[0];
            info->szText[0] = '\0';
            info->hinst = nullptr;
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

// Before the key is translated (from the message loop): Tab, the arrows,
// Enter and Esc that this control does not ask for (WM_GETDLGCODE) go to the
// form as dialog keys; one the form uses never reaches the control.
void TWinControl::CNKeyDown(TMessage& m)
{
    m.Result = 0;
    LRESULT mask;
    switch (m.WParam) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_ESCAPE: mask = DLGC_WANTALLKEYS; break;
    default: return;
    }
    // Asked without the message: an edit asked with one takes itself for a
    // control of a system dialog box and closes its parent on Esc.
    if (Perform(WM_GETDLGCODE, 0, 0) & mask) return;
    TWinControl* top = this;
    while (top->GetParent()) top = top->GetParent();
    if (top->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0) m.Result = 1;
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

// ---- focus --------------------------------------------------------------------------

int TWinControl::GetTabOrder() const
{
    if (InState(csLoading) && FLoadedTabOrder >= 0) return FLoadedTabOrder;
    if (!GetParent()) return -1;
    const auto& list = GetParent()->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// While a form is read the orders come in any sequence; the parent sorts its
// children by them once everything is read (Loaded).
void TWinControl::SetTabOrder(int value)
{
    if (InState(csLoading)) {
        FLoadedTabOrder = std::max(value, 0);
        return;
    }
    if (!GetParent()) return;
    auto& list = GetParent()->FTabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    int at = std::min(std::max(value, 0), static_cast<int>(list.size()));
    list.insert(list.begin() + at, this);
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    std::vector<std::pair<int, TWinControl*>> keyed;
    for (size_t i = 0; i < FTabList.size(); ++i) {
        TWinControl* c = FTabList[i];
        keyed.emplace_back(c->FLoadedTabOrder >= 0 ? c->FLoadedTabOrder : static_cast<int>(i), c);
        c->FLoadedTabOrder = -1;
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<int, TWinControl*>& a, const std::pair<int, TWinControl*>& b) {
                         return a.first < b.first;
                     });
    for (size_t i = 0; i < keyed.size(); ++i) FTabList[i] = keyed[i].second;
}

bool TWinControl::CanFocus() const
{
    // The top window's own state is not asked: a form may set its focus
    // before it is shown.
    for (const TControl* c = this; c->GetParent(); c = c->GetParent())
        if (!c->FVisible || !c->FEnabled) return false;
    return true;
}

bool TWinControl::ContainsControl(const TControl* c) const
{
    for (; c; c = c->GetParent())
        if (c == this) return true;
    return false;
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation(Format("コントロール '%s' にフォーカスを設定できません", GetName().c_str()));
    TWinControl* top = this;
    while (top->GetParent()) top = top->GetParent();
    top->FocusControl(this);
}

void TWinControl::SetFocusedControl(TWinControl* Control)
{
    if (GetParent()) GetParent()->SetFocusedControl(Control);
}

void TWinControl::FocusControl(TWinControl* Control)
{
    if (GetParent())
        GetParent()->FocusControl(Control);
    else
        ::SetFocus(Control->Handle());
}

void TWinControl::DefocusControl(TWinControl* Control)
{
    if (GetParent()) GetParent()->DefocusControl(Control);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    for (TWinControl* c : FTabList) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop, bool checkParent) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    int n = static_cast<int>(list.size());
    if (n == 0) return nullptr;
    auto it = std::find(list.begin(), list.end(), cur);
    // Without a current control the first step lands on the first (last) one.
    int start = it != list.end() ? static_cast<int>(it - list.begin()) : (goForward ? n - 1 : 0);
    for (int step = 1; step <= n; ++step) {
        int i = ((start + (goForward ? step : -step)) % n + n) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c == cur) return nullptr;
        if ((!checkTabStop || c->FTabStop) && (!checkParent || c->GetParent() == this) && c->CanFocus()) return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* cur, bool goForward, bool checkTabStop)
{
    if (TWinControl* c = FindNextControl(cur, goForward, checkTabStop, !checkTabStop)) c->SetFocus();
}

void TWinControl::SetImeMode(TImeMode value)
{
    if (value == FImeMode) return;
    FImeMode = value;
    if (FHandle) ApplyImeMode();
}

void TWinControl::ApplyImeMode()
{
    if (FImeMode == imDisable) {
        ImmAssociateContext(FHandle, nullptr);  // the window has no input context
        return;
    }
    ImmAssociateContextEx(FHandle, nullptr, IACE_DEFAULT);
    if (FImeMode == imDontCare) return;
    if (HIMC imc = ImmGetContext(FHandle)) {
        ImmSetOpenStatus(imc, FImeMode == imOpen);
        ImmReleaseContext(FHandle, imc);
    }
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

void TWinControl::DefaultHandler(TMessage& Message)
{
    Message.Result = FHandle ? CallWindowProcA(FDefWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam) : 0;
}

// The window takes every mouse message of its client area and hands it to
// the topmost windowless child under the point, or to the child that keeps
// the capture, or handles it itself.
void TWinControl::WndMouse(TMessage& m)
{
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

// ---- alignment, hover, cursor, resize ---------------------------------------------------


HCURSOR CursorHandle(TCursor c)
{
    LPCSTR id;
    switch (c) {
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: id = IDC_WAIT; break;
    case crNo: id = IDC_NO; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    default: id = IDC_ARROW; break;  // crDrag has no system cursor of its own
    }
    return LoadCursorA(nullptr, id);
}

void TControl::SetAlign(TAlign value)
{
    if (value == FAlign) return;
    FAlign = value;
    if (FParent) FParent->AlignControls();
}

// Top and bottom take the whole width first, then left and right the height
// that is left, then alClient the rest, each group in child order.
void TWinControl::AlignControls()
{
    RECT r = GetClientRect();
    static const TAlign kOrder[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign a : kOrder) {
        for (size_t i = 0; i < FControls.size(); ++i) {
            TControl* c = FControls[i];
            if (c->FAlign != a || !c->FVisible) continue;
            int w = c->FWidth, h = c->FHeight;
            int cw = std::max<int>(0, r.right - r.left), ch = std::max<int>(0, r.bottom - r.top);
            switch (a) {
            case alTop: c->SetBounds(r.left, r.top, cw, h); r.top += c->FHeight; break;
            case alBottom: c->SetBounds(r.left, r.bottom - h, cw, h); r.bottom -= c->FHeight; break;
            case alLeft: c->SetBounds(r.left, r.top, w, ch); r.left += c->FWidth; break;
            case alRight: c->SetBounds(r.right - w, r.top, w, ch); r.right -= c->FWidth; break;
            default: c->SetBounds(r.left, r.top, cw, ch); break;
            }
        }
    }
    for (size_t i = 0; i < FControls.size(); ++i) FControls[i]->ApplyAnchors();
}

// Only a change of size counts: SetWindowRgn, for one, reports a position
// change with the size the window already had.
void TWinControl::CheckResize()
{
    if (FWidth == FResizedWidth && FHeight == FResizedHeight) return;
    FResizedWidth = FWidth, FResizedHeight = FHeight;
    AlignControls();
    Resize();
}

void TWinControl::TrackMouseHover(POINT pt)
{
    TControl* c = ControlAtPos(pt);
    if (!c) c = this;
    if (c == FMouseHover) return;
    if (!FMouseHover) {
        // The system tells of the leaving (WM_MOUSELEAVE) once per request.
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, FHandle, 0};
        TrackMouseEvent(&tme);
    }
    SetMouseHover(c);
}

void TWinControl::SetMouseHover(TControl* c)
{
    TControl* old = FMouseHover;
    if (c == old) return;
    FMouseHover = c;
    if (old) old->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(old));
    // The leave handler may have moved things: enter only what is still ours.
    if (c && FMouseHover == c) c->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(c));
}

void TWinControl::WMSetCursor(TMessage& m)
{
    if (reinterpret_cast<HWND>(m.WParam) == FHandle && LOWORD(m.LParam) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ::ScreenToClient(FHandle, &p);
        TControl* c = ControlAtPos(p, true);
        if (!c) c = this;
        if (c->Cursor != crDefault) {
            SetCursor(CursorHandle(c->Cursor));
            m.Result = 1;
            return;
        }
    }
    DefaultHandler(m);
}

namespace {

// The visible child of parent under a point of parent's client area, its
// window region honoured, disabled windows included; null for none.
HWND ChildWindowAt(HWND parent, POINT client)
{
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!IsWindowVisible(h)) continue;
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
        if (!PtInRect(&r, client)) continue;
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        bool inside = true;
        if (rgn && GetWindowRgn(h, rgn) != ERROR) inside = PtInRegion(rgn, client.x - r.left, client.y - r.top) != 0;
        if (rgn) DeleteObject(rgn);
        if (inside) return h;
    }
    return nullptr;
}

}  // namespace

TControl* FindControlAtPos(POINT screen)
{
    HWND h = WindowFromPoint(screen);
    if (!h) return nullptr;
    // Up to the top-level window, then down again: WindowFromPoint skips
    // disabled children, and the search must not.
    while (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) {
        HWND p = GetParent(h);
        if (!p) break;
        h = p;
    }
    for (;;) {
        POINT c = screen;
        ::ScreenToClient(h, &c);
        HWND child = ChildWindowAt(h, c);
        if (!child) break;
        h = child;
    }
    TWinControl* w = TWinControl::FromHandle(h);
    if (!w) return nullptr;
    POINT c = screen;
    ::ScreenToClient(h, &c);
    TControl* hit = w->ControlAtPos(c, true);
    return hit ? hit : w;
}

// ---- published ------------------------------------------------------------------------------

const TIdentMap CursorIdents{
    {"crDefault", 0},     {"crNone", -1},       {"crArrow", -2},      {"crCross", -3},     {"crIBeam", -4},
    {"crSizeNESW", -6},   {"crSizeNS", -7},     {"crSizeNWSE", -8},   {"crSizeWE", -9},    {"crUpArrow", -10},
    {"crHourGlass", -11}, {"crDrag", -12},      {"crNoDrop", -13},    {"crHSplit", -14},   {"crVSplit", -15},
    {"crMultiDrag", -16}, {"crSQLWait", -17},   {"crNo", -18},        {"crAppStart", -19}, {"crHelp", -20},
    {"crHandPoint", -21}, {"crSizeAll", -22},
};
const TEnumInfo DragModeNames{"dmManual", "dmAutomatic"};
const TEnumInfo AnchorNames{"akLeft", "akTop", "akRight", "akBottom"};
const TEnumInfo BorderStyleNames{"bsNone", "bsSingle"};

PUBLISHED(TControl, TComponent)
{
    p.Int("Left", &TControl::GetLeft, &TControl::SetLeft);
    p.Int("Top", &TControl::GetTop, &TControl::SetTop);
    p.Int("Width", &TControl::GetWidth, &TControl::SetWidth);
    p.Int("Height", &TControl::GetHeight, &TControl::SetHeight);
    p.Bool("Enabled", &TControl::GetEnabled, &TControl::SetEnabled, true);
    p.Bool("Visible", &TControl::GetVisible, &TControl::SetVisible, true);
    p.Component(
        "PopupMenu", [](TControl* c) -> TComponent* { return dynamic_cast<TComponent*>(c->PopupMenu); },
        [](TControl* c, TComponent* menu) {
            auto* hook = dynamic_cast<TPopupMenuHook*>(menu);
            if (menu && !hook)
                throw EReadError(Format("%s.PopupMenu: %s はポップアップメニューではありません", c->GetName().c_str(),
                                        menu->GetName().c_str()));
            c->PopupMenu = hook;
        });
    p.Event("OnClick", &TControl::OnClick, &TControl::OnClick);
    p.Event("OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick);
    p.Event("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    p.Event("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    p.Event("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    // A control is stored inside its parent.
    p.Nesting([](TControl* c) -> TComponent* { return c->GetParent(); },
              [](TControl* c, TComponent* parent) {
                  if (auto* w = dynamic_cast<TWinControl*>(parent)) c->SetParent(w);
              });
}

// A limit read from a form brings the control within it at once.
PUBLISHED(TSizeConstraints, TObject)
{
    auto field = [&p](const char* name, int TSizeConstraints::*f) {
        p.Int(name, [f](TSizeConstraints* c) { return c->*f; },
              [f](TSizeConstraints* c, int v) {
                  c->*f = v;
                  c->Changed();
              },
              0);
    };
    field("MaxHeight", &TSizeConstraints::MaxHeight);
    field("MaxWidth", &TSizeConstraints::MaxWidth);
    field("MinHeight", &TSizeConstraints::MinHeight);
    field("MinWidth", &TSizeConstraints::MinWidth);
}

PUBLISHED(TGraphicControl, TControl) {}
PUBLISHED(TWinControl, TControl) {}
PUBLISHED(TCustomControl, TWinControl) {}
