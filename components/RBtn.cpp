#include "RBtn.h"

#include <algorithm>

#include "SysUtils.h"
#include "TypInfo.h"

TRBtn::TRBtn(TComponent* AOwner) : TShapedButton(AOwner, 3, ":Glyph1 のﾋﾞｯﾄﾏｯﾌﾟが正しくありません") {}

void TRBtn::SetToggle(bool value)
{
    if (value == FToggle) return;
    FToggle = value;
    Invalidate();
}

void TRBtn::Paint()
{
    TBitmap* glyph;
    if (GetEnabled())
        glyph = FToggle ? GetGlyph(2) : GetGlyph(1);
    else
        glyph = GetGlyph(3)->Empty() ? GetGlyph(1) : GetGlyph(3);
    PaintGlyph(glyph);
}

PUBLISHED(TRBtn, TShapedButton)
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

// Form resources name the class; the programs register it at start.
static const TClassRegistration<TRBtn> kzRbtnClasses;
