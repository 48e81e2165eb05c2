// A one-line edit with a small button of three dots at its right edge: a
// click on the button raises OnEllipsisClick, and the text never runs under it.
#pragma once
#include "Buttons.h"
#include "StdCtrls.h"

class TEllipsisButton : public TSpeedButton {
public:
    explicit TEllipsisButton(TComponent* AOwner);

protected:
    void Paint() override;
};

class TCustomEllipsisEdit : public TCustomMemo {
public:
    explicit TCustomEllipsisEdit(TComponent* AOwner);
    ~TCustomEllipsisEdit() override;

    // As if the button had been clicked.
    void EllipsisClick();
    RECT GetEditRect();
    void UpdateEditRect();
    const std::string& GetEllipsisHint() const { return FButton->GetHint(); }
    void SetEllipsisHint(const std::string& value) { FButton->SetHint(value); }
    bool GetEllipsisEnabled() const { return FButton->GetEnabled(); }
    void SetEllipsisEnabled(bool value) { FButton->SetEnabled(value); }
    TEllipsisButton* GetButton() const { return FButton; }
    // Scales place, size and (without ParentFont) the font by M / D.
    void ChangeScale(int M, int D);

    void Dispatch(TMessage& Message) override;

    TNotifyEvent OnEllipsisClick;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    void DoEllipsisClick(TObject* Sender);
    void DoEllipsisMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void WMSetCursor(TMessage& m);

    TEllipsisButton* FButton;
};

class TEllipsisEdit : public TCustomEllipsisEdit {
public:
    explicit TEllipsisEdit(TComponent* AOwner) : TCustomEllipsisEdit(AOwner) {}
};
