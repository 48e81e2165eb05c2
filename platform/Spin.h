// The spin button and the spin edit: a text box for an integer with a small
// up/down button at its right edge.
#pragma once
#include "Controls.h"
#include "StdCtrls.h"

// Two arrow buttons, one above the other. A left press on one raises its
// event at once and again while it is held over it: first after 400 ms,
// then every 100 ms. Before that, the press gives FocusControl the focus
// when it has TabStop, can take the focus and does not have it yet.
// FocusControl must outlive the button.
class TCSpinButton : public TCustomControl {
public:
    explicit TCSpinButton(TComponent* AOwner);

    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value) { FFocusControl = value; }

    void Dispatch(TMessage& Message) override;

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    enum TPart { spNone, spUp, spDown };
    TPart PartAt(int X, int Y);
    void Step();
    void StopRepeat();

    TWinControl* FFocusControl = nullptr;
    TPart FPressed = spNone;  // the part a held left press began on
    bool FOver = false;       // the mouse is over that part now
    bool FRepeatFast = false;  // the first pause is over
};

// An edit for an integer with a TCSpinButton at its right. The up and down
// arrow keys step the value as the buttons do (then OnKeyDown runs; the key
// goes on to the edit). A typed character that IsValidChar rejects is
// dropped with a beep. MinValue < MaxValue bounds the value; otherwise there
// are no bounds. When the edit is left, a value out of bounds is put in.
//
// A derived edit may take CM_ENTER, CM_EXIT, WM_CUT and WM_PASTE first in its
// own Dispatch and reach this class's handling of them through CMEnter,
// CMExit, WMCut and WMPaste. This class raises neither OnEnter nor OnExit.
class TCSpinEdit : public TCustomEdit {
public:
    explicit TCSpinEdit(TComponent* AOwner);

    // The text as a number; a text that is none reads as MinValue.
    long GetValue();
    void SetValue(long value);  // brought within the bounds
    long GetMinValue() const { return FMinValue; }
    void SetMinValue(long value) { FMinValue = value; }
    long GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(long value) { FMaxValue = value; }
    long GetIncrement() const { return FIncrement; }
    void SetIncrement(long value) { FIncrement = value; }
    // Off: nothing can be typed (the buttons and arrow keys still step).
    bool GetEditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool value) { FEditorEnabled = value; }
    TCSpinButton* GetButton() const { return FButton; }

    void Dispatch(TMessage& Message) override;

    // Digits, signs and control characters but Enter; without EditorEnabled
    // only control characters but Backspace.
    virtual bool IsValidChar(char Key);
    // One Increment up or down (a read-only edit only beeps). The buttons
    // call them, also repeatedly while held, and so do the arrow keys.
    virtual void UpClick(TObject* Sender);
    virtual void DownClick(TObject* Sender);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;

    // Selects the whole text with AutoSelect unless the left button is down.
    void CMEnter(TMessage& Message);
    // Rewrites a text whose value is out of bounds with the nearer bound.
    void CMExit(TMessage& Message);
    // Cut and paste go on to the edit unless it is read-only or EditorEnabled is off.
    void WMCut(TMessage& Message);
    void WMPaste(TMessage& Message);

    long CheckValue(long value) const;
    // The text stays left of the button.
    void SetEditRect();

    long FMinValue = 0;
    long FMaxValue = 0;
    long FIncrement = 1;
    bool FEditorEnabled = true;

private:
    void PlaceButton();
    TCSpinButton* FButton;
};
