/*
 * A flat button without a window that follows the left mouse button. MouseDown starts a drag and
 * shows the button down. MouseMove switches between down and up as the pointer leaves or re-enters
 * the button's rectangle. MouseUp, a lost capture or a change of enabled state ends the drag.
 * Paint draws from FState alone, and each mouse override still hands the event on to the base
 * class.
 */
#include "Buttons.h"

#include "TypInfo.h"

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner)
{
    FWidth = 23, FHeight = 22;
    ControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
}

void TSpeedButton::SetState(TButtonState value)
{
    // An unchanged state returns early, so a mouse move that stays inside the button causes no
    // repaint.
    if (value == FState) return;
    FState = value;
    Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && GetEnabled()) {
        FDragging = true;
        SetState(bsDown);
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y)
{
    if (FDragging) {
        // The rectangle is in client coordinates: with FWidth 23, X 22 is inside and X 23 is
        // outside.
        bool inside = X >= 0 && Y >= 0 && X < FWidth && Y < FHeight;
        SetState(inside ? bsDown : bsUp);
    }
    TGraphicControl::MouseMove(Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && FDragging) {
        FDragging = false;
        // A release shows bsDisabled instead of bsUp if the button was disabled while it was held.
        SetState(GetEnabled() ? bsUp : bsDisabled);
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_ENABLEDCHANGED:
        FDragging = false;
        SetState(GetEnabled() ? bsUp : bsDisabled);
        Invalidate();
        break;
    case CM_CAPTURELOST:
        FDragging = false;
        SetState(GetEnabled() ? bsUp : bsDisabled);
        break;
    default: break;
    }
    TGraphicControl::Dispatch(Message);
}

void TSpeedButton::Paint()
{
    RECT r{0, 0, FWidth, FHeight};
    UINT state = DFCS_BUTTONPUSH;
    if (FState == bsDown || FState == bsExclusive) state |= DFCS_PUSHED;
    if (!GetEnabled()) state |= DFCS_INACTIVE;
    DrawFrameControl(Canvas()->GetHandle(), &r, DFC_BUTTON, state);
}

PUBLISHED(TSpeedButton, TGraphicControl) {}
