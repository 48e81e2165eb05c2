// Standard controls: the label, and the edit, button, check box and group
// box over the system's own windows.
#pragma once
#include <string>

#include "Controls.h"
#include "TypInfo.h"

// Text in the label's font on its colour (or on whatever lies beneath when
// transparent). With AutoSize the label takes the size of its text.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);

    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool value);

    void Loaded() override;

protected:
    void Paint() override;
    void CaptionChanged() override;
    void FontChanged() override;
    void AdjustBounds();

private:
    void DrawCaption(HDC dc, RECT& r, UINT flags);

    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    bool FTransparent = false;
};

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A text box over a real EDIT window. Setting Text in code raises OnChange
// once when it changes the text; so does every change the user makes.
// SelStart and SelLength count bytes of the (Shift-JIS) text, whatever unit
// the system's edit control counts in. With AutoSelect a single-line edit
// selects all of its text when it is entered from the keyboard.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);

    std::string GetText();
    void SetText(const std::string& value);
    int GetSelStart();
    void SetSelStart(int value);  // places the caret, no selection
    int GetSelLength();
    void SetSelLength(int value);  // from SelStart
    std::string GetSelText();
    void SetSelText(const std::string& value);  // replaces the selection as typing would
    void SelectAll();

    // The edit's own limit on what may be typed (0: none).
    int GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    bool GetAutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    // Shown for every character when not #0 (a single-line window only).
    char GetPasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char value);
    // bsSingle: a frame, sunken or flat as Ctl3D says; bsNone: none.
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // Off: the selection stays shown while the focus is elsewhere.
    bool GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value);
    // Typed characters go through the OEM code page and back.
    bool GetOEMConvert() const { return FOEMConvert; }
    void SetOEMConvert(bool value);
    // The height follows the font: a line of text and the frame around it.
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

    void Dispatch(TMessage& Message) override;

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void FontChanged() override;
    void Ctl3DChanged() override;
    virtual void Change();
    void AdjustHeight();
    // Pastes the clipboard's text up to its first line break over the
    // selection: a one-line text box never takes a line break.
    void PasteSingleLine();

private:
    void GetSel(DWORD& start, DWORD& end);
    void SetSel(int start, int end);  // bytes

    std::string FText;  // the text while there is no window
    int FMaxLength = 0;
    bool FReadOnly = false;
    TEditCharCase FCharCase = ecNormal;
    bool FAutoSelect = true;
    char FPasswordChar = 0;
    TBorderStyle FBorderStyle = bsSingle;
    bool FHideSelection = true;
    bool FOEMConvert = false;
    bool FAutoSize = false;
    bool FSettingText = false;  // the change that SetText makes raises OnChange itself
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// A control over a real BUTTON window: its click is the window's BN_CLICKED.
class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* AOwner);

protected:
    void CreateParams(TCreateParams& Params) override;
};

// A push button. Enter presses the focused button, or, while the focus is
// on a control that is no button, the Default one; Esc presses a Cancel
// button. A click sets the form's ModalResult to the button's (unless
// mrNone), then raises OnClick.
class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);

    bool GetDefault() const { return FDefault; }
    void SetDefault(bool value);
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }

    void Click() override;
    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    void SetActive(bool value);

    bool FDefault = false;
    bool FCancel = false;
    bool FActive = false;  // Enter presses this button now
    TModalResult FModalResult = mrNone;
};

// A check box. Checked, set in code or by the user, raises OnClick whenever
// it changes the state (and only then).
class TCheckBox : public TButtonControl {
public:
    explicit TCheckBox(TComponent* AOwner);

    bool GetChecked() const { return FChecked; }
    void SetChecked(bool value);

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    bool FChecked = false;
};

// A frame with a caption at its top edge around other controls.
class TCustomGroupBox : public TCustomControl {
public:
    explicit TCustomGroupBox(TComponent* AOwner);

protected:
    void Paint() override;
    void CaptionChanged() override { Invalidate(); }
    // Height of a line of the group's font: the frame's top edge sits at half of it.
    int CaptionHeight();
};

class TGroupBox : public TCustomGroupBox {
public:
    explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// The published properties that the standard controls share, in the order
// they are read: a font or ShowHint read ends ParentFont or ParentShowHint,
// so those are stored after them, always.
template <class C> void PublishControlLook(TPublisher<C>& p, bool tabStop)
{
    p.Object("Font", &TControl::GetFont, [](C* c, TFont* v) { c->SetFont(*v); });
    p.Bool("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont);
    p.String("Hint", &TControl::GetHint, &TControl::SetHint);
    p.Bool("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint, false);
    p.Bool("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint);
    p.Int("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder);
    p.Bool("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop, tabStop);
    p.Event("OnEnter", &TWinControl::OnEnter, &TWinControl::OnEnter);
    p.Event("OnExit", &TWinControl::OnExit, &TWinControl::OnExit);
}

// A text box over a multi-line EDIT window. Without WordWrap the lines scroll
// sideways; without WantReturns Enter is not typed into it but goes to the
// form as a dialog key, so the box holds one line as long as code puts none
// in.
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* AOwner);

    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool GetWantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    // The lines' alignment between the edges of the text rectangle.
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    bool FWordWrap = true;
    bool FWantReturns = true;
    TAlignment FAlignment = taLeftJustify;
};
