/*
 * Builds a memo-based edit with a three-dot speed button as a right-aligned child. The button's
 * click raises OnEllipsisClick, and its mouse-down moves the focus into the edit. Text is kept off
 * the button in one of two ways. A multi-line window gets GetEditRect as its formatting rectangle;
 * a one-line window, made when a password character is set, gets a right margin. UpdateEditRect
 * runs again after creation, resizing and font changes. Erasing, painting and the cursor shape are
 * split the same way between the text area and the button.
 */
#include "ELIEDIT.h"

#include <algorithm>

#include "TypInfo.h"

namespace {

// Each of red, green and blue as (a x wa + b x wb) / (wa + wb), rounded down.
TColor MixColor(TColor a, TColor b, int wa, int wb)
{
    COLORREF x = ColorToRGB(a), y = ColorToRGB(b);
    // wa + wb must not be zero. With the weights 8 and 1 that Paint uses, a channel of 192 mixed
    // with 128 gives (1536 + 128) / 9 = 184.
    auto mix = [&](int ca, int cb) { return static_cast<BYTE>((ca * wa + cb * wb) / (wa + wb)); };
    return static_cast<TColor>(RGB(mix(GetRValue(x), GetRValue(y)), mix(GetGValue(x), GetGValue(y)),
                                   mix(GetBValue(x), GetBValue(y))));
}

}  // namespace

// ---- TEllipsisButton ---------------------------------------------------------------------------

TEllipsisButton::TEllipsisButton(TComponent* AOwner) : TSpeedButton(AOwner) { SetParentColor(false); }

void TEllipsisButton::Paint()
{
    TCanvas* c = Canvas();
    const int w = GetWidth(), h = GetHeight();
    TColor dot = MixColor(clBtnFace, clBtnShadow, 8, 1);
    int offset = 0;
    // Pressed: a flat framed rectangle, and every dot is drawn one pixel further right and down.
    if (FState == bsDown || FState == bsExclusive) {
        c->Brush->Color = clBtnFace;
        c->Brush->Style = bsSolid;
        c->Pen->Color = clBtnShadow;
        c->Rectangle(0, 0, w, h);
        offset = 1;
    } else {
        RECT r{0, 0, w, h};
        // Raised: the system's combo-box button frame. Its arrow is then covered by filling
        // everything inside a 2-pixel border with the face colour.
        DrawFrameControl(c->GetHandle(), &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
        c->Brush->Color = clBtnFace;
        c->Brush->Style = bsSolid;
        c->FillRect(RECT{2, 2, w - 2, h - 2});
    }
    auto cross = [c](int x, int y, TColor color) {
        c->Pen->Color = color;
        c->MoveTo(x - 1, y);
        c->LineTo(x + 2, y);
        c->MoveTo(x, y - 1);
        c->LineTo(x, y + 2);
    };
    // Enabled, a dot is a 3x3 square with a shadow cross and its centre pixel darkest. Disabled,
    // it is a highlight cross one pixel down and right, under the same cross in shadow.
    auto drawDot = [&](int x, int y) {
        if (GetEnabled()) {
            c->Brush->Color = dot;
            c->FillRect(RECT{x - 1, y - 1, x + 2, y + 2});
            cross(x, y, clBtnShadow);
            c->SetPixel(x, y, cl3DDkShadow);
        } else {
            cross(x + 1, y + 1, clBtnHighlight);
            cross(x, y, clBtnShadow);
        }
    };
    // The centre of the area inside the frame, with the dots 4 pixels apart: a 17-pixel button
    // gives cx 7 and dots at 3, 7 and 11.
    const int cx = (w - 2) / 2, cy = (h - 2) / 2;
    drawDot(cx + offset, cy + offset);
    drawDot(cx - 4 + offset, cy + offset);
    drawDot(cx + 4 + offset, cy + offset);
}

// ---- TCustomEllipsisEdit -----------------------------------------------------------------------

TCustomEllipsisEdit::TCustomEllipsisEdit(TComponent* AOwner) : TCustomMemo(AOwner)
{
    SetText(GetName());
    FWidth = 150, FHeight = 20;
    SetWordWrap(false);
    SetWantReturns(false);
    // The button is owned by the edit and is a child of it. alRight keeps it on the right edge
    // through resizes, and its width is the system's vertical scroll-bar width.
    FButton = new TEllipsisButton(this);
    FButton->SetParent(this);
    FButton->SetAlign(alRight);
    FButton->SetWidth(GetSystemMetrics(SM_CXVSCROLL));
    FButton->OnClick = [this](TObject* s) { DoEllipsisClick(s); };
    FButton->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        DoEllipsisMouseDown(s, b, sh, x, y);
    };
}

TCustomEllipsisEdit::~TCustomEllipsisEdit()
{
    // Nulling the pointer lets the FButton tests in Dispatch pass over the button for any message
    // handled after it is freed.
    delete FButton;
    FButton = nullptr;
}

// The system shows a password character only in a one-line window: with one
// the edit is made as such, its text kept off the button by a right margin.
void TCustomEllipsisEdit::CreateParams(TCreateParams& Params)
{
    TCustomMemo::CreateParams(Params);
    if (GetPasswordChar() != 0) Params.Style &= ~static_cast<DWORD>(ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL);
}

void TCustomEllipsisEdit::CreateWnd()
{
    TCustomMemo::CreateWnd();
    // The button is aligned first, so the rectangle worked out from its width is the final one.
    AlignControls();
    UpdateEditRect();
}

void TCustomEllipsisEdit::EllipsisClick() { DoEllipsisClick(this); }

void TCustomEllipsisEdit::DoEllipsisClick(TObject*)
{
    if (OnEllipsisClick) OnEllipsisClick(this);
}

// Only a control that can take the focus is given it (a hidden or disabled
// edit would raise).
void TCustomEllipsisEdit::DoEllipsisMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    if (CanFocus()) SetFocus();
}

// A width too small for the button gives an empty rectangle, never a negative one.
RECT TCustomEllipsisEdit::GetEditRect()
{
    // The 4 pixels keep a gap before the button: a width of 150 with a 17-pixel button gives a
    // right edge of 129.
    return RECT{0, 0, std::max(0, GetWidth() - FButton->GetWidth() - 4), GetHeight()};
}

void TCustomEllipsisEdit::UpdateEditRect()
{
    if (!HandleAllocated()) return;
    RECT r = GetEditRect();
    // The window's actual style, as CreateParams set it, decides. A multi-line window takes a
    // formatting rectangle, sent without a redraw; a one-line one takes a right margin.
    if (GetWindowLongA(Handle(), GWL_STYLE) & ES_MULTILINE) {
        SendMessageA(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
        return;
    }
    // The rectangle is in the outer size; the margin counts from the client edge.
    const int margin = std::max(0, GetClientWidth() - static_cast<int>(r.right));
    // Worked: a client width of 146 with the rectangle ending at 129 gives a right margin of 17.
    SendMessageA(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, margin));
}

void TCustomEllipsisEdit::ChangeScale(int M, int D)
{
    // Equal factors, or a divisor of zero or less, change nothing. The corners are scaled rather
    // than the size, so neighbours stay flush: left 10 and width 100 at 3/2 give left 15, right
    // 165 and width 150.
    if (M == D || D <= 0) return;
    int left = MulDiv(GetLeft(), M, D), top = MulDiv(GetTop(), M, D);
    int right = MulDiv(GetLeft() + GetWidth(), M, D), bottom = MulDiv(GetTop() + GetHeight(), M, D);
    if (!GetParentFont()) {
        GetFont()->SetSize(MulDiv(GetFont()->GetSize(), M, D));
        GetFont()->Changed();
    }
    SetBounds(left, top, right - left, bottom - top);
}

void TCustomEllipsisEdit::WMSetCursor(TMessage& m)
{
    // Design time, a captured mouse, a point outside the client area or a message for another
    // window get the default handling. Otherwise the text part shows the I-beam and the button
    // part the control's own Cursor, and Result 1 keeps the default from changing it.
    if (InState(csDesigning) || GetCapture() == Handle() || LOWORD(m.LParam) != HTCLIENT ||
        reinterpret_cast<HWND>(m.WParam) != Handle()) {
        TCustomMemo::Dispatch(m);
        return;
    }
    POINT p;
    GetCursorPos(&p);
    p = ScreenToClient(p);
    SetCursor(CursorHandle(p.x < GetClientWidth() - FButton->GetWidth() ? crIBeam : Cursor));
    m.Result = 1;
}

void TCustomEllipsisEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SIZE:
    case WM_SETFONT:
        // The edit puts its own formatting rectangle back on both.
        TCustomMemo::Dispatch(Message);
        UpdateEditRect();
        return;
    case WM_ERASEBKGND: {
        // Only the text area is erased with the control's brush, and the button's strip is left to
        // the button. Result 1 reports the background as erased.
        RECT r = GetEditRect();
        FillRect(reinterpret_cast<HDC>(Message.WParam), &r, GetBrush()->Handle());
        Message.Result = 1;
        return;
    }
    case WM_PAINT: {
        // The edit paints itself; the button on top of it is ours to paint.
        TCustomMemo::Dispatch(Message);
        if (!FButton) return;
        TWindowDCOwner window(Handle());
        // The speed button has no window of its own, so after the edit has painted its text the
        // child controls are painted onto the edit's window DC.
        PaintControls(window.DC);
        return;
    }
    case WM_SETCURSOR: WMSetCursor(Message); return;
    case CM_ENABLEDCHANGED:
        if (FButton) FButton->SetEnabled(GetEnabled());
        break;
    case CM_ENTER:
        // GetKeyState is negative while the left button is held. Focus that arrives by keyboard
        // selects all, while a click keeps the caret where it landed.
        if (GetAutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
        break;
    default: break;
    }
    TCustomMemo::Dispatch(Message);
}

// ---- published ----------------------------------------------------------------------------------

namespace {
const TEnumInfo AlignNames{"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
const TEnumInfo AlignmentNames{"taLeftJustify", "taRightJustify", "taCenter"};
const TEnumInfo ImeModeNames{"imDisable", "imClose", "imOpen", "imDontCare"};
}  // namespace

PUBLISHED(TEllipsisButton, TSpeedButton) {}
PUBLISHED(TCustomEllipsisEdit, TCustomMemo) {}

PUBLISHED(TEllipsisEdit, TCustomEllipsisEdit)
{
    p.Enum("Align", &TControl::GetAlign, &TControl::SetAlign, AlignNames, alNone);
    p.Enum("Alignment", &TCustomMemo::GetAlignment, &TCustomMemo::SetAlignment, AlignmentNames, taLeftJustify);
    PublishAnchors(p);
    p.Bool("AutoSize", &TCustomEdit::GetAutoSize, &TCustomEdit::SetAutoSize, false);
    p.Enum("BorderStyle", &TCustomEdit::GetBorderStyle, &TCustomEdit::SetBorderStyle, BorderStyleNames, bsSingle);
    p.Bool("Ctl3D", &TWinControl::GetCtl3D, &TWinControl::SetCtl3D, true);
    PublishDragSettings(p);
    p.String("EllipsisHint", &TCustomEllipsisEdit::GetEllipsisHint, &TCustomEllipsisEdit::SetEllipsisHint);
    p.Bool("HideSelection", &TCustomEdit::GetHideSelection, &TCustomEdit::SetHideSelection, true);
    p.Enum("ImeMode", &TWinControl::GetImeMode, &TWinControl::SetImeMode, ImeModeNames, imDontCare);
    p.Bool("OEMConvert", &TCustomEdit::GetOEMConvert, &TCustomEdit::SetOEMConvert, false);
    // Always stored, after Ctl3D: reading Ctl3D ends ParentCtl3D.
    p.Bool("ParentCtl3D", &TWinControl::GetParentCtl3D, &TWinControl::SetParentCtl3D);
    p.Char("PasswordChar", &TCustomEdit::GetPasswordChar, &TCustomEdit::SetPasswordChar, 0);
    p.String("Text", &TCustomEdit::GetText, &TCustomEdit::SetText);
    p.Event("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    p.Event("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    p.Event("OnEllipsisClick", &TCustomEllipsisEdit::OnEllipsisClick, &TCustomEllipsisEdit::OnEllipsisClick);
    p.Event("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
}

// Form resources name the class; the programs register it at start.
static const TClassRegistration<TEllipsisEdit> kzElieditClasses;
