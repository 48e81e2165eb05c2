#include "StdCtrls.h"

#include "TypInfo.h"

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    FWidth = 65, FHeight = 17;
}

void TLabel::SetAlignment(TAlignment value)
{
    if (value == FAlignment) return;
    FAlignment = value;
    Invalidate();
}

void TLabel::SetAutoSize(bool value)
{
    if (value == FAutoSize) return;
    FAutoSize = value;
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
    std::string text = (flags & DT_CALCRECT) && caption.empty() ? std::string(" ") : caption;
    HGDIOBJ oldFont = SelectObject(dc, GetFont()->Handle());
    COLORREF oldColor = SetTextColor(dc, ColorToRGB(GetFont()->Color));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | DT_EXPANDTABS | DT_NOPREFIX);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
    SelectObject(dc, oldFont);
}

// Right-justified text keeps its right edge; the others keep the left edge.
void TLabel::AdjustBounds()
{
    if (!FAutoSize || InState(csLoading)) return;
    HDC dc = GetDC(nullptr);
    if (!dc) return;
    RECT r{0, 0, 0, 0};
    DrawCaption(dc, r, DT_CALCRECT);
    ReleaseDC(nullptr, dc);
    int left = FAlignment == taRightJustify ? FLeft + FWidth - r.right : FLeft;
    SetBounds(left, FTop, r.right, r.bottom);
}

void TLabel::Paint()
{
    RECT r = GetClientRect();
    TCanvas* canvas = Canvas();
    if (!FTransparent) {
        canvas->Brush->Color = GetColor();
        canvas->Brush->Style = bsSolid;
        canvas->FillRect(r);
    }
    static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    DrawCaption(canvas->GetHandle(), r, kAlign[FAlignment]);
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
    p.Object("Font", &TControl::GetFont, [](TLabel* l, TFont* v) { l->SetFont(*v); });
    // Always stored, after Font: reading a font's fields ends ParentFont.
    p.Bool("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont);
    p.Bool("Transparent", &TLabel::GetTransparent, &TLabel::SetTransparent, false);
}
