// Standard controls.
#pragma once
#include "Controls.h"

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
