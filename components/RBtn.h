// A windowless image button with a look per Toggle state and one for the
// disabled state, drawn transparently over what lies beneath it.
#pragma once
#include "Controls.h"
#include "Graphics.h"
#include "Region.h"

class TRBtn : public TGraphicControl {
public:
    explicit TRBtn(TComponent* AOwner);
    ~TRBtn() override;

    void DefineProperties(TFiler* filer) override;
    void Loaded() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    bool GetToggle() const { return FToggle; }
    void SetToggle(bool value);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TBitmap* GetGlyph(int index) const;  // 1 Glyph1_off, 2 Glyph2_on, 3 Glyph3_xxx
    void SetGlyph(int index, TBitmap* value);
    void UpdateRgn();
    void DestroyRgn();

    HRGN GetRgn() const { return FRgn; }
    const char* GetRgnData() const { return FRgnData.Data; }
    int32_t GetRgnSize() const { return FRgnData.Size; }

protected:
    void Paint() override;
    void ReadRgnData(TStream& s);
    void WriteRgnData(TStream& s);

private:
    bool FAutoSize = false;
    bool FToggle = false;
    TBitmap* FGlyphs[3];
    TBitmap* FWorkBmp;
    TRgnDataBlock FRgnData;
    HRGN FRgn = nullptr;
};

namespace Rbtn {
void Register();
}
