#include "RBtn.h"

#include <algorithm>

#include "SysUtils.h"
#include "TypInfo.h"

TRBtn::TRBtn(TComponent* AOwner) : TGraphicControl(AOwner), FWorkBmp(new TBitmap)
{
    // No double clicks: the second press of one arrives as a plain press.
    ControlStyle = csCaptureMouse | csClickEvents;
    for (TBitmap*& g : FGlyphs) g = new TBitmap;
    FWorkBmp->Transparent = true;
    SetBounds(FLeft, FTop, 25, 25);
}

TRBtn::~TRBtn()
{
    for (TBitmap* g : FGlyphs) delete g;
    delete FWorkBmp;
    DestroyRgn();
}

void TRBtn::DefineProperties(TFiler* filer)
{
    TGraphicControl::DefineProperties(filer);
    filer->DefineBinaryProperty(
        "RgnData", [this](TStream& s) { ReadRgnData(s); }, [this](TStream& s) { WriteRgnData(s); }, true);
}

void TRBtn::ReadRgnData(TStream& s) { FRgnData.Read(s); }
void TRBtn::WriteRgnData(TStream& s) { FRgnData.Write(s); }

TBitmap* TRBtn::GetGlyph(int index) const { return FGlyphs[std::clamp(index, 1, 3) - 1]; }

void TRBtn::SetToggle(bool value)
{
    if (value == FToggle) return;
    FToggle = value;
    Invalidate();
}

void TRBtn::SetGlyph(int index, TBitmap* value)
{
    TBitmap* g = GetGlyph(index);
    if (value == g) return;
    g->Assign(value);
    if (index != 1) return;
    DestroyRgn();
    try {
        FRgnData.Size = MakeRgnData(g, FRgnData.Data);
    } catch (...) {
        FRgnData.Free();
        g->Assign(nullptr);
        Repaint();
        throw;
    }
    if (InState(csDesigning)) {
        TGraphicControl::SetBounds(FLeft, FTop, g->GetWidth(), g->GetHeight());
        Repaint();
    }
}

void TRBtn::SetAutoSize(bool value)
{
    FAutoSize = value;
    TBitmap* g = FGlyphs[0];
    if (value && g->GetWidth() >= 1 && g->GetHeight() >= 1 && !InState(csLoading)) {
        SetBounds(FLeft, FTop, g->GetWidth(), g->GetHeight());
        Repaint();
    }
}

void TRBtn::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TBitmap* g = FGlyphs[0];
    if (FAutoSize && g && g->GetWidth() >= 1 && g->GetHeight() >= 1) {
        AWidth = g->GetWidth();
        AHeight = g->GetHeight();
    }
    TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TRBtn::Loaded()
{
    TGraphicControl::Loaded();
    if (!InState(csDesigning)) UpdateRgn();
}

void TRBtn::UpdateRgn()
{
    // In the button's own coordinates; nothing hit-tests with it.
    HRGN rgn = MakeControlRgn(this, FRgnData, FGlyphs[0], ":Glyph1 のﾋﾞｯﾄﾏｯﾌﾟが正しくありません", FAutoSize,
                              FWidth, FHeight, 0, 0, "ﾘｰｼﾞｮﾝが作成できません");
    if (FRgn) DeleteObject(FRgn);
    FRgn = rgn;
}

void TRBtn::DestroyRgn()
{
    if (FRgn) {
        DeleteObject(FRgn);
        FRgn = nullptr;
    }
    FRgnData.Free();
}

void TRBtn::Paint()
{
    TBitmap* glyph;
    if (GetEnabled())
        glyph = FToggle ? FGlyphs[1] : FGlyphs[0];
    else
        glyph = FGlyphs[2]->Empty() ? FGlyphs[0] : FGlyphs[2];
    PaintGlyph(Canvas(), FWorkBmp, glyph, FWidth, FHeight);
}

PUBLISHED(TRBtn, TGraphicControl)
{
    p.Bool("AutoSize", &TRBtn::GetAutoSize, &TRBtn::SetAutoSize, false);
    p.Bool("Toggle", &TRBtn::GetToggle, &TRBtn::SetToggle, false);
    p.Object("Glyph1_off", [](TRBtn* b) { return b->GetGlyph(1); }, [](TRBtn* b, TBitmap* v) { b->SetGlyph(1, v); });
    p.Object("Glyph2_on", [](TRBtn* b) { return b->GetGlyph(2); }, [](TRBtn* b, TBitmap* v) { b->SetGlyph(2, v); });
    p.Object("Glyph3_xxx", [](TRBtn* b) { return b->GetGlyph(3); }, [](TRBtn* b, TBitmap* v) { b->SetGlyph(3, v); });
}

void Rbtn::Register()
{
    // Only a form designer would put the button on its palette page "MyUnits".
}
