/*
 * Wraps the system's EDIT and BUTTON windows as edit, memo, push-button and check-box controls,
 * and draws a label and a group box itself. The wrapped controls choose their window styles in
 * CreateParams, and their setters either send a message to a live window or recreate it so that
 * the style is applied again. The window's notices come back as CN_COMMAND to Dispatch, which
 * turns them into Change or Click. Selection positions pass through the helpers above, which
 * convert between byte offsets and the edit control's own units. The PUBLISHED blocks list the
 * stored properties, with their defaults, in the order they are read.
 */
#include "StdCtrls.h"

#include <algorithm>
#include <cstring>

#include "Forms.h"
#include "SysUtils.h"
#include "TypInfo.h"

namespace {

// Windows' edit control counts positions in bytes of an ANSI window's text,
// Wine's in characters: a hidden edit holding two double-byte characters
// tells which, once.
bool EditCountsBytes()
{
    // The lambda runs on the first call only, and later calls return its stored answer. Selecting
    // all and reading back the end gives 2 when the control counts characters, and any other end
    // means it counts bytes.
    static const bool bytes = [] {
        HWND h = CreateWindowExA(0, "EDIT", "\x93\xFA\x96\x7B", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        // Without a probe window, bytes are assumed, so both converters pass positions through
        // unchanged.
        if (!h) return true;
        SendMessageA(h, EM_SETSEL, 0, -1);
        DWORD start = 0, end = 0;
        SendMessageA(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        DestroyWindow(h);
        return end != 2;
    }();
    return bytes;
}

std::string WindowTextA(HWND h)
{
    // The buffer is one longer than the length to hold the terminator that GetWindowTextA writes.
    // It is then cut to the count actually copied, so a failed read gives an empty string.
    int n = GetWindowTextLengthA(h);
    std::string s(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    n = GetWindowTextA(h, &s[0], static_cast<int>(s.size()));
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

// A position of the edit control in bytes of its text.
int PosToBytes(HWND h, DWORD pos)
{
    if (EditCountsBytes()) return static_cast<int>(pos);
    int n = GetWindowTextLengthW(h);
    std::wstring w(static_cast<size_t>(std::max(n, 0)) + 1, L'\0');
    n = GetWindowTextW(h, &w[0], static_cast<int>(w.size()));
    // The position is clamped to the text's length in characters, and the ANSI bytes of that
    // prefix are counted: position 1 over a text that starts with a double-byte character gives 2.
    int chars = static_cast<int>(std::min<DWORD>(pos, static_cast<DWORD>(std::max(n, 0))));
    return chars ? WideCharToMultiByte(CP_ACP, 0, w.data(), chars, nullptr, 0, nullptr, nullptr) : 0;
}

// A byte offset of the text as a position of the edit control; an offset
// inside a double-byte character counts that character.
DWORD BytesToPos(HWND h, int bytes)
{
    if (EditCountsBytes()) return static_cast<DWORD>(std::max(bytes, 0));
    std::string a = WindowTextA(h);
    // The offset is clamped to 0..size, and the characters in that many bytes are counted: 3 bytes
    // of "A" followed by a double-byte character give position 2.
    int n = std::min(std::max(bytes, 0), static_cast<int>(a.size()));
    return n ? static_cast<DWORD>(MultiByteToWideChar(CP_ACP, 0, a.data(), n, nullptr, 0)) : 0;
}

}  // namespace

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    FWidth = 65, FHeight = 17;
}

void TLabel::SetAlignment(TAlignment value)
{
    // An unchanged value returns early, so setting a property again costs no repaint or resize.
    if (value == FAlignment) return;
    FAlignment = value;
    Invalidate();
}

void TLabel::SetAutoSize(bool value)
{
    if (value == FAutoSize) return;
    FAutoSize = value;
    // Turning AutoSize off keeps the current size, because AdjustBounds returns at once.
    AdjustBounds();
}

void TLabel::SetTransparent(bool value)
{
    if (value == FTransparent) return;
    FTransparent = value;
    Invalidate();
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    // AdjustBounds does nothing while csLoading is set, so the size held back during reading is
    // taken here, after the base class's Loaded.
    AdjustBounds();
}

void TLabel::CaptionChanged()
{
    AdjustBounds();
    Invalidate();
}

void TLabel::FontChanged()
{
    AdjustBounds();
    Invalidate();
}

// The caption as it stands, in the label's font and text colour; the
// background is the caller's.
void TLabel::DrawCaption(HDC dc, RECT& r, UINT flags)
{
    // An empty caption still measures one line high.
    const std::string& caption = GetCaption();
    // The space applies only when measuring; painting an empty caption draws nothing.
    std::string text = (flags & DT_CALCRECT) && caption.empty() ? std::string(" ") : caption;
    HGDIOBJ oldFont = SelectObject(dc, GetFont()->Handle());
    COLORREF oldColor = SetTextColor(dc, ColorToRGB(GetFont()->Color));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    // DT_NOPREFIX shows '&' as itself, not as an accelerator underline.
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | DT_EXPANDTABS | DT_NOPREFIX);
    // The mode, colour and font are restored in reverse order, so the DC leaves as it came.
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
    SelectObject(dc, oldFont);
}

// Right-justified text keeps its right edge; the others keep the left edge.
void TLabel::AdjustBounds()
{
    // While loading this is skipped, and Loaded calls it again.
    if (!FAutoSize || InState(csLoading)) return;
    RECT r{0, 0, 0, 0};
    {
        TWindowDCOwner screen(nullptr);
        // Without a screen DC, the label keeps its current bounds.
        if (!screen.DC) return;
        // With DT_CALCRECT and an empty rectangle, DrawTextA only measures, setting right and
        // bottom to the text's width and height.
        DrawCaption(screen.DC, r, DT_CALCRECT);
    }
    // For example, left 10, width 100 and a text 60 wide give left 50, so the right edge stays at
    // 110; centred text keeps its left edge.
    int left = FAlignment == taRightJustify ? FLeft + FWidth - r.right : FLeft;
    SetBounds(left, FTop, r.right, r.bottom);
}

void TLabel::Paint()
{
    RECT r = GetClientRect();
    TCanvas* canvas = Canvas();
    // An opaque label fills its client area first; a transparent one leaves what lies beneath.
    if (!FTransparent) {
        canvas->Brush->Color = GetColor();
        canvas->Brush->Style = bsSolid;
        canvas->FillRect(r);
    }
    // Indexed by FAlignment in the enum's order: left, right, centre.
    static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    DrawCaption(canvas->GetHandle(), r, kAlign[FAlignment]);
}

// ---- TCustomEdit ----------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    FWidth = 121, FHeight = 21;
    SetColor(clWindow);
    SetTabStop(true);
    // The edit window follows the mouse itself.
    ControlStyle = csClickEvents | csDoubleClicks;
}

void TCustomEdit::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "EDIT");
    // Indexed by FCharCase in the order ecNormal, ecUpperCase, ecLowerCase.
    static const DWORD kCase[] = {0, ES_UPPERCASE, ES_LOWERCASE};
    Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | kCase[FCharCase] | (FReadOnly ? ES_READONLY : 0) |
                    (FPasswordChar ? ES_PASSWORD : 0) | (FHideSelection ? 0 : ES_NOHIDESEL) |
                    (FOEMConvert ? ES_OEMCONVERT : 0);
    // A sunken client edge or a flat WS_BORDER; AdjustHeight counts 4 or 2 pixels for these.
    if (FBorderStyle == bsSingle) {
        if (GetCtl3D())
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            Params.Style |= WS_BORDER;
    }
    // The text saved at WM_DESTROY, or set while there was no window, becomes the new window's
    // text, so the text survives RecreateWnd.
    Params.Caption = FText;
}

void TCustomEdit::CreateWnd()
{
    TWinControl::CreateWnd();
    SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
    // The cast to unsigned char keeps a high-byte character from sign-extending into a large
    // WPARAM.
    if (FPasswordChar) SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<unsigned char>(FPasswordChar), 0);
    AdjustHeight();
}

// These are styles the window takes only when it is made.
#define KZ_RECREATING_SETTER(Name, Field, Type)     \
    void TCustomEdit::Name(Type value)              \
    {                                               \
        if (value == Field) return;                 \
        Field = value;                              \
        if (HandleAllocated()) RecreateWnd();       \
        AdjustHeight();                             \
    }
// After the recreation, AdjustHeight runs because the border style changes the frame counted in
// the height.
KZ_RECREATING_SETTER(SetBorderStyle, FBorderStyle, TBorderStyle)
KZ_RECREATING_SETTER(SetHideSelection, FHideSelection, bool)
KZ_RECREATING_SETTER(SetOEMConvert, FOEMConvert, bool)
#undef KZ_RECREATING_SETTER

void TCustomEdit::Ctl3DChanged()
{
    // Ctl3D chooses between WS_EX_CLIENTEDGE and WS_BORDER in CreateParams, so a live window must
    // be made again.
    if (HandleAllocated()) RecreateWnd();
    AdjustHeight();
    TWinControl::Ctl3DChanged();
}

void TCustomEdit::FontChanged()
{
    TWinControl::FontChanged();
    AdjustHeight();
}

void TCustomEdit::SetAutoSize(bool value)
{
    if (value == FAutoSize) return;
    FAutoSize = value;
    AdjustHeight();
}

// A line of the font with two pixels above and below it, inside the frame:
// a sunken edge takes two pixels a side, a flat line one.
void TCustomEdit::AdjustHeight()
{
    if (!FAutoSize || InState(csLoading)) return;
    TEXTMETRICA tm{};
    {
        TWindowDCOwner screen(nullptr);
        HGDIOBJ old = SelectObject(screen.DC, GetFont()->Handle());
        GetTextMetricsA(screen.DC, &tm);
        SelectObject(screen.DC, old);
    }
    // For example, tmHeight 12 gives 20 with a sunken frame, 18 with a flat one and 16 with no
    // border.
    const int frame = FBorderStyle != bsSingle ? 0 : GetCtl3D() ? 4 : 2;
    SetHeight(tm.tmHeight + 4 + frame);
}

// Made anew: a derived edit may need another style with a password character.
void TCustomEdit::SetPasswordChar(char value)
{
    if (value == FPasswordChar) return;
    FPasswordChar = value;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::PasteSingleLine()
{
    // With no text on the clipboard, or if it cannot be opened, nothing changes.
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(Handle())) return;
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            // The clipboard's block may be larger than its text, never shorter.
            text.assign(p, strnlen(p, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    // The clipboard is closed before SetSelText sends to the edit.
    CloseClipboard();
    // find_first_of gives npos when there is no break, and min then keeps the whole text:
    // "ab\r\ncd" becomes "ab".
    text.resize(std::min(text.find_first_of("\r\n"), text.size()));
    SetSelText(text);
}

// The window holds the text while it exists; FText holds it only between windows.
std::string TCustomEdit::GetText() { return HandleAllocated() ? WindowTextA(Handle()) : FText; }

// The window's own change notice is not waited for: a multi-line edit sends
// none for a text set in code.
void TCustomEdit::SetText(const std::string& value)
{
    // An equal text returns early, so it raises no OnChange.
    if (GetText() == value) return;
    if (HandleAllocated()) {
        FSettingText = true;
        SetWindowTextA(Handle(), value.c_str());
        FSettingText = false;
    } else {
        FText = value;
    }
    // Change is raised in both branches, so a text set before the window exists notifies too.
    Change();
}

void TCustomEdit::Change()
{
    if (OnChange) OnChange(this);
}

void TCustomEdit::GetSel(DWORD& start, DWORD& end)
{
    // Zeroed first, so a send that writes nothing leaves 0, 0.
    start = end = 0;
    SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
}

void TCustomEdit::SetSel(int start, int end)
{
    HWND h = Handle();
    SendMessageA(h, EM_SETSEL, BytesToPos(h, start), static_cast<LPARAM>(BytesToPos(h, end)));
}

int TCustomEdit::GetSelStart()
{
    DWORD start, end;
    GetSel(start, end);
    return PosToBytes(Handle(), start);
}

void TCustomEdit::SetSelStart(int value) { SetSel(value, value); }

int TCustomEdit::GetSelLength()
{
    DWORD start, end;
    GetSel(start, end);
    // The length is the difference of both ends in bytes, so a selected double-byte character
    // counts 2.
    return PosToBytes(Handle(), end) - PosToBytes(Handle(), start);
}

void TCustomEdit::SetSelLength(int value)
{
    int start = GetSelStart();
    // The sum is taken in 64 bits so that it cannot overflow, and a negative result clamps to 0:
    // start 5 with value -3 selects bytes 2..5, and with value -9 selects 0..5.
    SetSel(start, static_cast<int>(std::max<int64_t>(int64_t(start) + value, 0)));
}

std::string TCustomEdit::GetSelText()
{
    std::string text = GetText();
    // Both values are bytes, which matches the std::string; the start is clamped so that substr
    // cannot throw.
    size_t start = std::min(static_cast<size_t>(GetSelStart()), text.size());
    return text.substr(start, static_cast<size_t>(std::max(GetSelLength(), 0)));
}

void TCustomEdit::SetSelText(const std::string& value)
{
    // TRUE lets the replacement be undone.
    SendMessageA(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(value.c_str()));
}

void TCustomEdit::SelectAll() { SendMessageA(Handle(), EM_SETSEL, 0, -1); }

void TCustomEdit::SetMaxLength(int value)
{
    // A negative value is stored as 0.
    FMaxLength = std::max(value, 0);
    if (HandleAllocated()) SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}

void TCustomEdit::SetReadOnly(bool value)
{
    FReadOnly = value;
    // A live window is told directly; CreateParams gives ES_READONLY to any window made later.
    if (HandleAllocated()) SendMessageA(Handle(), EM_SETREADONLY, value, 0);
}

// The case styles act on the text the window is made with too.
void TCustomEdit::SetCharCase(TEditCharCase value)
{
    if (value == FCharCase) return;
    FCharCase = value;
    RecreateWnd();
}

void TCustomEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_COMMAND:
        // Only EN_CHANGE from outside SetText raises Change; the message counts as handled with
        // result 0.
        if (HIWORD(Message.WParam) == EN_CHANGE && !FSettingText) Change();
        Message.Result = 0;
        return;
    case CM_ENTER:
        // Not when entered by a click, which places the caret.
        if (FAutoSelect && GetKeyState(VK_LBUTTON) >= 0 && !(GetWindowLongA(Handle(), GWL_STYLE) & ES_MULTILINE))
            SelectAll();
        DoEnter();
        return;
    case WM_DESTROY:
        // The text is saved before the window goes, and the message still reaches the base class.
        FText = WindowTextA(Handle());  // for the window made next
        break;
    default: break;
    }
    TWinControl::Dispatch(Message);
}

// ---- buttons ----------------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
    // The button window follows the mouse itself and reports its clicks.
    ControlStyle = csDoubleClicks;
}

void TButtonControl::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "BUTTON");
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { FWidth = 75, FHeight = 25; }

void TButton::CreateParams(TCreateParams& Params)
{
    TButtonControl::CreateParams(Params);
    // FActive chooses the default-button frame at creation; SetActive changes it on a live window.
    Params.Style |= FActive ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetActive(bool value)
{
    if (value == FActive) return;
    FActive = value;
    // BM_SETSTYLE with TRUE redraws the button in its new style.
    if (HandleAllocated()) SendMessageA(Handle(), BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::SetDefault(bool value)
{
    FDefault = value;
    TForm* form = GetParentForm(this);
    TWinControl* focused = form ? form->GetActiveControl() : nullptr;
    // While a button has the focus, only that button is active; otherwise Default decides.
    SetActive(dynamic_cast<TButton*>(focused) ? focused == this : value);
}

void TButton::Click()
{
    // The form's ModalResult is set before the base Click, so an OnClick handler already sees it.
    if (FModalResult != mrNone)
        if (TForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_COMMAND:
        if (HIWORD(Message.WParam) == BN_CLICKED) Click();
        Message.Result = 0;
        return;
    case CM_DIALOGKEY:
        // Enter and Esc count only with no shift keys held and a button that can take the focus;
        // Result 1 marks the key as used.
        if (((Message.WParam == VK_RETURN && FActive) || (Message.WParam == VK_ESCAPE && FCancel)) &&
            KeyboardShiftState() == 0 && CanFocus()) {
            Click();
            Message.Result = 1;
        }
        return;
    case CM_FOCUSCHANGED: {
        // Enter presses the focused button; with the focus elsewhere, the default one.
        auto* focused = reinterpret_cast<TControl*>(Message.LParam);
        // LParam carries the control that now has the focus.
        SetActive(dynamic_cast<TButton*>(focused) ? focused == this : FDefault);
        return;
    }
    default: break;
    }
    TButtonControl::Dispatch(Message);
}

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) { FWidth = 97, FHeight = 17; }

void TCheckBox::CreateParams(TCreateParams& Params)
{
    TButtonControl::CreateParams(Params);
    Params.Style |= BS_CHECKBOX;  // the state is ours: a click asks for the change
}

void TCheckBox::CreateWnd()
{
    TButtonControl::CreateWnd();
    // The new window is given FChecked, so the state survives recreation.
    SendMessageA(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::SetChecked(bool value)
{
    if (value == FChecked) return;
    FChecked = value;
    if (HandleAllocated()) SendMessageA(Handle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    // Reading a form while loading raises no OnClick.
    if (!InState(csLoading)) Click();
}

void TCheckBox::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_COMMAND) {
        // A BS_CHECKBOX window does not toggle itself; the toggle goes through SetChecked, which
        // updates the window and raises Click.
        if (HIWORD(Message.WParam) == BN_CLICKED) SetChecked(!FChecked);
        Message.Result = 0;
        return;
    }
    TButtonControl::Dispatch(Message);
}

// ---- group box --------------------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) { FWidth = 185, FHeight = 105; }

int TCustomGroupBox::CaptionHeight()
{
    TWindowDCOwner screen(nullptr);
    // Without a DC the height is 0, and the frame then starts at the top.
    if (!screen.DC) return 0;
    HGDIOBJ old = SelectObject(screen.DC, GetFont()->Handle());
    TEXTMETRICA tm{};
    GetTextMetricsA(screen.DC, &tm);
    SelectObject(screen.DC, old);
    return tm.tmHeight;
}

void TCustomGroupBox::Paint()
{
    TCanvas* canvas = Canvas();
    RECT r = GetClientRect();
    HDC dc = canvas->GetHandle();
    // Half the caption height puts the etched line through the middle of the caption's line.
    RECT frame{r.left, r.top + CaptionHeight() / 2, r.right, r.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::string& caption = GetCaption();
    if (caption.empty()) return;
    canvas->Font->Assign(*GetFont());
    // A disabled box draws its caption in clGrayText.
    if (!GetEnabled()) canvas->Font->Color = clGrayText;
    // The brush is set solid in the box's colour before the caption is drawn over the frame line.
    canvas->Brush->Color = GetColor();
    canvas->Brush->Style = bsSolid;
    // The caption starts 8 pixels in from the left, at the top.
    canvas->TextOut(8, 0, caption);
}

// ---- published ------------------------------------------------------------------------------

static const TEnumInfo AlignmentNames{"taLeftJustify", "taRightJustify", "taCenter"};

PUBLISHED(TLabel, TGraphicControl)
{
    p.Enum("Alignment", &TLabel::GetAlignment, &TLabel::SetAlignment, AlignmentNames, taLeftJustify);
    p.Bool("AutoSize", &TLabel::GetAutoSize, &TLabel::SetAutoSize, true);
    p.String("Caption", &TControl::GetCaption, &TControl::SetCaption);
    p.Int("Color", &TControl::GetColor, &TControl::SetColor, ColorIdents);
    // Always stored, after Color: a label that follows its parent's colour
    // goes on following it once read.
    p.Bool("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor);
    // The lambda copies the read font into the label through SetFont.
    p.Object("Font", &TControl::GetFont, [](TLabel* l, TFont* v) { l->SetFont(*v); });
    // Always stored, after Font: reading a font's fields ends ParentFont.
    p.Bool("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont);
    p.Bool("Transparent", &TLabel::GetTransparent, &TLabel::SetTransparent, false);
}

static const TEnumInfo EditCharCaseNames{"ecNormal", "ecUpperCase", "ecLowerCase"};

PUBLISHED(TCustomEdit, TWinControl)
{
    p.Bool("AutoSelect", &TCustomEdit::GetAutoSelect, &TCustomEdit::SetAutoSelect, true);
    p.Enum("CharCase", &TCustomEdit::GetCharCase, &TCustomEdit::SetCharCase, EditCharCaseNames, ecNormal);
    // The default clWindow matches the colour the constructor sets.
    p.Int("Color", &TControl::GetColor, &TControl::SetColor, ColorIdents, clWindow);
    p.Bool("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor, false);
    // true matches the SetTabStop(true) in TCustomEdit's constructor.
    PublishControlLook(p, true);
    p.Int("MaxLength", &TCustomEdit::GetMaxLength, &TCustomEdit::SetMaxLength, 0);
    p.Bool("ReadOnly", &TCustomEdit::GetReadOnly, &TCustomEdit::SetReadOnly, false);
    p.Event("OnChange", &TCustomEdit::OnChange, &TCustomEdit::OnChange);
    p.Event("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    p.Event("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    p.Event("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
}

// The spin edits store their Value instead.
PUBLISHED(TEdit, TCustomEdit)
{
    p.String("Text", &TCustomEdit::GetText, &TCustomEdit::SetText);
    p.Char("PasswordChar", &TCustomEdit::GetPasswordChar, &TCustomEdit::SetPasswordChar, 0);
}

PUBLISHED(TButtonControl, TWinControl)
{
    p.String("Caption", &TControl::GetCaption, &TControl::SetCaption);
    // true matches the SetTabStop(true) in TButtonControl's constructor.
    PublishControlLook(p, true);
}

PUBLISHED(TButton, TButtonControl)
{
    p.Bool("Cancel", &TButton::GetCancel, &TButton::SetCancel, false);
    p.Bool("Default", &TButton::GetDefault, &TButton::SetDefault, false);
    p.Int("ModalResult", &TButton::GetModalResult, &TButton::SetModalResult, mrNone);
}

PUBLISHED(TCheckBox, TButtonControl)
{
    // Reading Checked goes through SetChecked, which raises no Click while loading.
    p.Bool("Checked", &TCheckBox::GetChecked, &TCheckBox::SetChecked, false);
    p.Int("Color", &TControl::GetColor, &TControl::SetColor, ColorIdents);
    p.Bool("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor);
}

PUBLISHED(TCustomGroupBox, TCustomControl)
{
    p.String("Caption", &TControl::GetCaption, &TControl::SetCaption);
    p.Int("Color", &TControl::GetColor, &TControl::SetColor, ColorIdents);
    p.Bool("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor);
    // false: the group box's constructor sets no tab stop.
    PublishControlLook(p, false);
}

PUBLISHED(TGroupBox, TCustomGroupBox) {}

// ---- TCustomMemo ------------------------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) { FWidth = 185, FHeight = 89; }

void TCustomMemo::CreateParams(TCreateParams& Params)
{
    TCustomEdit::CreateParams(Params);
    static const DWORD kAlign[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    // ES_MULTILINE also turns off AutoSelect on entry, through the style check in
    // TCustomEdit::Dispatch.
    Params.Style |= ES_MULTILINE | kAlign[FAlignment];
    // This clears the ES_AUTOHSCROLL that TCustomEdit::CreateParams set, so lines break at the
    // right edge.
    if (FWordWrap) Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
    if (FWantReturns) Params.Style |= ES_WANTRETURN;
}

void TCustomMemo::SetAlignment(TAlignment value)
{
    if (value == FAlignment) return;
    FAlignment = value;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool value)
{
    if (value == FWordWrap) return;
    FWordWrap = value;
    RecreateWnd();
}

void TCustomMemo::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        TCustomEdit::Dispatch(Message);
        // Without DLGC_WANTALLKEYS, the dialog keys go to the form, so Enter becomes a dialog key.
        if (!FWantReturns) Message.Result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
        return;
    case WM_CHAR:
        // Outside a dialog box a multi-line edit types every Enter it gets.
        if (!FWantReturns && (Message.WParam == '\r' || Message.WParam == '\n')) {
            // The character is swallowed and never reaches the window.
            Message.Result = 0;
            return;
        }
        break;
    default: break;
    }
    TCustomEdit::Dispatch(Message);
}

PUBLISHED(TCustomMemo, TCustomEdit) {}
