/*
 * The spin button paints two scroll arrows that split its client height in half, and turns a held
 * left press into steps driven by one timer. The press steps once and starts the timer at 400 ms;
 * the first tick resets it to 100 ms, and each tick steps only while the pointer is over the
 * pressed half. Release, capture taken by another window, or WM_CANCELMODE ends the press through
 * StopRepeat. The spin edit owns one button, sends its events to UpClick and DownClick, and keeps
 * the button at its right edge and the text left of it after creation and each resize.
 */
#include "Spin.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "SysUtils.h"
#include "TypInfo.h"

namespace {

const UINT_PTR kRepeatTimer = 1;
const UINT kFirstRepeatPause = 400;  // ms from the press to the first repeat
const UINT kRepeatPause = 100;       // ms between repeats after that

// Sums are made in 64 bits and saturated, so stepping past the edge stops there: LONG_MAX plus an
// Increment of 1 gives LONG_MAX.
long ClampLong(int64_t v) { return static_cast<long>(std::min<int64_t>(std::max<int64_t>(v, LONG_MIN), LONG_MAX)); }

}  // namespace

// ---- TCSpinButton ------------------------------------------------------------------------

TCSpinButton::TCSpinButton(TComponent* AOwner) : TCustomControl(AOwner)
{
    FWidth = 20, FHeight = 25;
    // Every press is a step, the second of a double click too.
    ControlStyle = csCaptureMouse | csClickEvents;
}

TCSpinButton::TPart TCSpinButton::PartAt(int X, int Y)
{
    RECT r = GetClientRect();
    if (X < r.left || X >= r.right || Y < r.top || Y >= r.bottom) return spNone;
    // Same split as Paint: with a height of 25 the middle is 12, so rows 0 to 11 are up and 12 to
    // 24 are down.
    return Y < r.bottom / 2 ? spUp : spDown;
}

void TCSpinButton::Paint()
{
    RECT r = GetClientRect();
    HDC dc = Canvas()->GetHandle();
    int middle = r.bottom / 2;
    RECT up{r.left, r.top, r.right, middle}, down{r.left, middle, r.right, r.bottom};
    UINT inactive = GetEnabled() ? 0 : DFCS_INACTIVE;
    // The pushed look shows only while the pointer is over the pressed part, so dragging off shows
    // it raised.
    DrawFrameControl(dc, &up, DFC_SCROLL,
                     DFCS_SCROLLUP | inactive | (FPressed == spUp && FOver ? DFCS_PUSHED : 0));
    DrawFrameControl(dc, &down, DFC_SCROLL,
                     DFCS_SCROLLDOWN | inactive | (FPressed == spDown && FOver ? DFCS_PUSHED : 0));
}

void TCSpinButton::Step()
{
    if (FPressed == spUp && OnUpClick) OnUpClick(this);
    if (FPressed == spDown && OnDownClick) OnDownClick(this);
}

void TCSpinButton::StopRepeat()
{
    if (HandleAllocated()) KillTimer(Handle(), kRepeatTimer);
    FRepeatFast = false;
    if (FPressed != spNone) {
        FPressed = spNone;
        Invalidate();
    }
}

void TCSpinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The focus first, so that the step is made in the focused control.
    if (Button == mbLeft && FFocusControl && FFocusControl->GetTabStop() && FFocusControl->CanFocus() &&
        !FFocusControl->Focused())
        FFocusControl->SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FPressed = PartAt(X, Y);
    if (FPressed == spNone) return;
    FOver = true;
    Invalidate();
    FRepeatFast = false;
    // Dispatch switches this same timer to the shorter pause on its first tick.
    SetTimer(Handle(), kRepeatTimer, kFirstRepeatPause, nullptr);
    Step();
}

void TCSpinButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (FPressed == spNone) return;
    // Moving onto the other half counts as being off; the pressed part never changes during a
    // press.
    bool over = PartAt(X, Y) == FPressed;
    if (over == FOver) return;
    FOver = over;
    Invalidate();
}

void TCSpinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) StopRepeat();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCSpinButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_TIMER:
        // Ticks of other timers go on to the base class.
        if (Message.WParam != kRepeatTimer) break;
        // A tick that arrives after the press has ended only kills the timer.
        if (FPressed == spNone) {
            StopRepeat();
        } else {
            if (!FRepeatFast) {
                FRepeatFast = true;
                // Setting the same identifier again replaces the interval of the running timer.
                SetTimer(Handle(), kRepeatTimer, kRepeatPause, nullptr);
            }
            // Ticks keep coming while the pointer is off, so coming back steps again at the fast
            // pace, without a new first pause.
            if (FOver) Step();
        }
        Message.Result = 0;
        return;
    case WM_CAPTURECHANGED:
        // Another loop took the mouse (a dialog opened by a step): the press is over.
        if (reinterpret_cast<HWND>(Message.LParam) != Handle()) StopRepeat();
        break;
    case WM_CANCELMODE: StopRepeat(); break;
    default: break;
    }
    TCustomControl::Dispatch(Message);
}

// ---- TCSpinEdit ---------------------------------------------------------------------------

TCSpinEdit::TCSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner), FButton(new TCSpinButton(this))
{
    // Replaced by PlaceButton once the window exists.
    FButton->SetBounds(0, 0, 15, 17);
    FButton->SetFocusControl(this);
    FButton->OnUpClick = [this](TObject*) { UpClick(this); };
    FButton->OnDownClick = [this](TObject*) { DownClick(this); };
    FButton->SetParent(this);
    SetText("0");
}

// Multi-line: Enter arrives as a character, and the text rectangle can be set.
void TCSpinEdit::CreateParams(TCreateParams& Params)
{
    TCustomEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
}

void TCSpinEdit::CreateWnd()
{
    TCustomEdit::CreateWnd();
    PlaceButton();
    SetEditRect();
}

void TCSpinEdit::PlaceButton()
{
    FButton->SetBounds(GetClientWidth() - FButton->GetWidth(), 0, FButton->GetWidth(), GetClientHeight());
}

void TCSpinEdit::SetEditRect()
{
    // EM_SETRECTNP takes effect only because the style is multi-line, and sets the rectangle
    // without redrawing.
    RECT r{0, 0, GetClientWidth() - FButton->GetWidth() - 2, GetClientHeight() + 1};
    SendMessageA(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

long TCSpinEdit::CheckValue(long value) const
{
    // Defaults of 0 and 0 leave every value alone; with 5 and 10, 12 becomes 10 and 3 becomes 5.
    if (FMinValue >= FMaxValue) return value;
    return std::min(std::max(value, FMinValue), FMaxValue);
}

long TCSpinEdit::GetValue()
{
    int v;
    return TryStrToInt(GetText(), v) ? v : FMinValue;
}

void TCSpinEdit::SetValue(long value) { SetText(Format("%ld", CheckValue(value))); }

void TCSpinEdit::UpClick(TObject*)
{
    if (GetReadOnly())
        ControlsMessageBeep(0);
    else
        SetValue(ClampLong(int64_t(GetValue()) + FIncrement));
}

void TCSpinEdit::DownClick(TObject*)
{
    if (GetReadOnly())
        ControlsMessageBeep(0);
    else
        SetValue(ClampLong(int64_t(GetValue()) - FIncrement));
}

bool TCSpinEdit::IsValidChar(char Key)
{
    auto k = static_cast<unsigned char>(Key);
    // Control characters pass so editing keys keep working; Enter (13) is refused because the
    // multi-line edit would take it as a line break.
    bool valid = k == '+' || k == '-' || (k >= '0' && k <= '9') || (k < 32 && k != VK_RETURN);
    // Control characters other than Backspace, such as Ctrl+C, still pass.
    if (!FEditorEnabled && valid && (k >= 32 || k == VK_BACK)) valid = false;
    return valid;
}

void TCSpinEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    if (Key == VK_UP)
        UpClick(this);
    else if (Key == VK_DOWN)
        DownClick(this);
    // The arrow key is not consumed; the base class still gets it.
    TCustomEdit::KeyDown(Key, Shift);
}

void TCSpinEdit::KeyPress(char& Key)
{
    if (!IsValidChar(Key)) {
        Key = 0;
        ControlsMessageBeep(0);
    }
    // A zeroed key never reaches the base class.
    if (Key != 0) TCustomEdit::KeyPress(Key);
}

void TCSpinEdit::CMEnter(TMessage&)
{
    // A negative state means the button is down, so a click into the edit keeps the caret where it
    // landed.
    if (GetAutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
}

void TCSpinEdit::CMExit(TMessage&)
{
    long v = GetValue();
    // An unparsable text reads as MinValue, which lies within bounds, so it is left as typed.
    if (CheckValue(v) != v) SetValue(v);
}

void TCSpinEdit::WMCut(TMessage& Message)
{
    // Otherwise the message is swallowed without any default handling.
    if (FEditorEnabled && !GetReadOnly()) TCustomEdit::Dispatch(Message);
}

void TCSpinEdit::WMPaste(TMessage& Message)
{
    if (FEditorEnabled && !GetReadOnly()) TCustomEdit::Dispatch(Message);
}

void TCSpinEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_ENTER: CMEnter(Message); return;
    case CM_EXIT: CMExit(Message); return;
    case WM_CUT: WMCut(Message); return;
    case WM_PASTE: WMPaste(Message); return;
    case WM_SIZE:
        // The base class runs first so the client size is current before the button and text
        // rectangle follow it.
        TCustomEdit::Dispatch(Message);
        PlaceButton();
        SetEditRect();
        return;
    default: break;
    }
    TCustomEdit::Dispatch(Message);
}

// ---- published ------------------------------------------------------------------------------

PUBLISHED(TCSpinButton, TCustomControl)
{
    p.Component("FocusControl", &TCSpinButton::GetFocusControl, &TCSpinButton::SetFocusControl);
    p.Event("OnUpClick", &TCSpinButton::OnUpClick, &TCSpinButton::OnUpClick);
    p.Event("OnDownClick", &TCSpinButton::OnDownClick, &TCSpinButton::OnDownClick);
}

// The bounds come before the value they bound.
PUBLISHED(TCSpinEdit, TCustomEdit)
{
    p.Bool("EditorEnabled", &TCSpinEdit::GetEditorEnabled, &TCSpinEdit::SetEditorEnabled, true);
    p.Int("Increment", &TCSpinEdit::GetIncrement, &TCSpinEdit::SetIncrement, 1);
    p.Int("MaxValue", &TCSpinEdit::GetMaxValue, &TCSpinEdit::SetMaxValue, 0);
    p.Int("MinValue", &TCSpinEdit::GetMinValue, &TCSpinEdit::SetMinValue, 0);
    p.Int("Value", &TCSpinEdit::GetValue, &TCSpinEdit::SetValue, 0);
}
