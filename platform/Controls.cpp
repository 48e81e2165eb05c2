// The control (TControl) and the windowless control (TGraphicControl), the
// control canvas, the size constraints and the shift-key state, and what the
// controls publish. The tables stay in this source: the platform is an
// ordinary library, of which a program takes a source's code only when it
// calls into it, and every program with a control calls into this one. The
// windowed control is in ControlsWin.cpp; focus and dialog keys, hints, drag
// and drop, and alignment, hover, cursor and resizing have sources of their
// own beside it.
#include "ControlsImpl.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "SysUtils.h"
#include "TypInfo.h"

namespace {

// Control canvases that hold a DC taken outside a paint.
std::vector<TControlCanvas*> gCanvasesWithDC;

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

}  // namespace

// Depth first, the control before what it holds; by index, as a handler
// may change what a container holds.
void ControlsImpl::NotifyParentChainChanged(TControl* c)
{
    c->Perform(CM_PARENTCHAINCHANGED, 0, 0);
    if (auto* w = dynamic_cast<TWinControl*>(c))
        for (int i = 0; i < w->ControlCount(); ++i) NotifyParentChainChanged(w->Controls(i));
}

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
    DragControlGone(this);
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
    ControlsImpl::NotifyParentChainChanged(this);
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

// What a windowless control paints is part of its parent's window: a parent
// shaped by its children's pixels hears that they may have changed (a new
// caption, font, colour or picture all come this way).
void TControl::Invalidate()
{
    if (!FVisible || !FParent) return;
    FParent->InvalidateArea(GetBoundsRect());
    NotifyParent(true);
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
    // The drag waits for the mouse to move; released before that, the press is a click.
    if (button == mbLeft && DragMode == dmAutomatic && !InState(csDesigning)) BeginDrag(false);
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
