// Bitmap-shaped outlines: the region data block made from a bitmap, the
// picture control that gives its form the outline, the list that joins
// several outlines, and the five-look button pressed only inside its outline.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "Controls.h"
#include "Graphics.h"

// Builds the region data block (RGNDATAHEADER and banded rectangles) of all
// pixels whose colour differs from the bottom-left one. block receives a new
// block (delete[]) that the caller owns; the result is its size in bytes.
// May change the bitmap's pixel format to 8 or 24 bits.
int32_t MakeRgnData(TBitmap* bitmap, char*& block);
// True when two 24-bit pixels are equal in all three bytes.
bool SameColor(const uint8_t* a, const uint8_t* b);
// True when block holds a whole rectangle region data block of size bytes.
bool ValidRgnData(const char* block, int32_t size);

// Owner of a region data block and its reader and writer "RgnData".
struct TRgnDataBlock {
    char* Data = nullptr;
    int32_t Size = 0;
    ~TRgnDataBlock() { Free(); }
    void Free();
    void Read(TStream& s);
    void Write(TStream& s) const;
};

class TRgnList;

class TRgn : public TGraphicControl {
    friend class TRgnList;

public:
    explicit TRgn(TComponent* AOwner);
    ~TRgn() override;

    void DefineProperties(TFiler* filer) override;
    void Loaded() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    void SetWndRgn();
    void UpdateRgn();
    void MakeMask();
    void DestoryRgn();

    TBitmap* GetRgnBitmap() const { return FBitmap; }
    void SetRgnBmp(TBitmap* value);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

    const char* GetRgnData() const { return FRgnData.Data; }
    int32_t GetRgnSize() const { return FRgnData.Size; }
    HRGN GetRgn() const { return FRgn; }
    bool GetActive() const { return FActive; }
    TBitmap* GetMaskBmp() const { return FMaskBmp; }
    TBitmap* GetMaskedBmp() const { return FMaskedBmp; }

    bool Transparent = false;

protected:
    void Paint() override;
    void ReadRgnData(TStream& s);
    void WriteRgnData(TStream& s);

private:
    TBitmap* FBitmap;
    TBitmap* FWorkBmp;
    TBitmap* FMaskedBmp;
    TBitmap* FMaskBmp;
    bool FAutoSize = false;
    TRgnDataBlock FRgnData;
    HRGN FRgn = nullptr;
    bool FActive = true;
};

class TRgnList : public TComponent {
public:
    explicit TRgnList(TComponent* AOwner);
    ~TRgnList() override;

    int Add(TRgn* item);
    void Delete(TRgn* item);
    int GetCount() const { return static_cast<int>(FItems.size()); }
    TRgn* GetItem(int index) const;  // EListError out of range
    void Clear() { FItems.clear(); }
    void SetWndRgn();

    bool AutoClear = true;
    TNotifyEvent OnShowWnd;

private:
    friend class TRgn;
    void Forget(TRgn* item);  // a listed control is being freed
    std::vector<TRgn*> FItems;
    std::vector<TGraphicControl*> FOthers;
};

// What the two shaped buttons share: glyphs, the region data of the first
// glyph ("RgnData") and its region in the button's own coordinates, the
// size that follows the first glyph under AutoSize, and painting a glyph
// transparently. The second press of a double click is a plain press.
class TShapedButton : public TGraphicControl {
public:
    ~TShapedButton() override;

    void DefineProperties(TFiler* filer) override;
    void Loaded() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    bool GetToggle() const { return FToggle; }
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TBitmap* GetGlyph(int index) const;  // 1..glyph count
    // Index 1 also makes the region data (in the designer: and the size).
    void SetGlyph(int index, TBitmap* value);
    void UpdateRgn();
    void DestroyRgn();

    HRGN GetRgn() const { return FRgn; }
    const char* GetRgnData() const { return FRgnData.Data; }
    int32_t GetRgnSize() const { return FRgnData.Size; }

protected:
    // glyph1Label follows the name in the message about an unusable first glyph.
    TShapedButton(TComponent* AOwner, int glyphCount, const char* glyph1Label);
    void PaintGlyph(TBitmap* glyph);
    void ReadRgnData(TStream& s);
    void WriteRgnData(TStream& s);

    bool FToggle = false;

private:
    bool FAutoSize = false;
    std::vector<TBitmap*> FGlyphs;
    TBitmap* FWorkBmp;
    TRgnDataBlock FRgnData;
    HRGN FRgn = nullptr;
    const char* FGlyph1Label;
};

using TBmpArray = TBitmap* [5];

class TRgnBtn : public TShapedButton {
public:
    explicit TRgnBtn(TComponent* AOwner);

    void SetToggle(bool value);
    bool GetPressed() const { return FPressed; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    bool FPressed = false;
};

// The region of a shaped control: its block scaled from the bitmap to the
// control's size (1:1 under autoSize) and moved by (dx, dy). Raises with the
// control's name when there is no block ("... のﾘｰｼﾞｮﾝ情報がありません") or no
// usable bitmap (name + bitmapLabel), and failMessage when no region results.
HRGN MakeControlRgn(const TComponent* control, const TRgnDataBlock& data, TBitmap* bitmap,
                    const char* bitmapLabel, bool autoSize, int width, int height, int dx, int dy,
                    const char* failMessage);

namespace Region {
void Register();
}
