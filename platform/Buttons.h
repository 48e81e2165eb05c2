// Windowless buttons.
#pragma once
#include "Controls.h"

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// A flat push button without a window: it looks pressed while the left
// button is held over it, and a release over it raises OnClick.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);

    TButtonState GetState() const { return FState; }

    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    TButtonState FState = bsUp;

private:
    void SetState(TButtonState value);
    bool FDragging = false;  // the left button went down on the button and is held
};
