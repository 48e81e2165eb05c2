// Image buttons: a windowed button that shows one of five glyphs by its check
// state, whether it is enabled and whether the mouse is over it or it has the
// focus; the same button taking its glyphs from a shared pool; and the pool.
#pragma once
#include <memory>
#include <vector>

#include "Controls.h"
#include "Graphics.h"

class TCBIPool;

// What the two buttons share: the choice of the glyph and the drawing.
// Glyph indexes: 0 Glyph1_off, 1 Glyph2_on, 2 Glyph3_xxx, 3 Glyph4_off_in, 4 Glyph5_on_in.
class TCustomGlyphButton : public TCustomControl {
public:
    ~TCustomGlyphButton() override;

    TColor GetBtnColor() const { return FColor; }
    void SetBtnColor(TColor value);
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool value);
    int GetCurIndex() const { return FCurIndex; }
    int GetMouseIn() const { return FMouseIn; }
    TBitmap* GetCurGlyph() const { return FCurGlyph.get(); }
    // The button keeps the size of Glyph1_off (while that is not empty).
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Dispatch(TMessage& Message) override;

    TMouseMoveEvent OnMouseEnter;
    TMouseMoveEvent OnMouseLeave;

protected:
    explicit TCustomGlyphButton(TComponent* AOwner);
    void Paint() override;
    // The glyph of an index, null when there is none (out of range, no pool).
    TBitmap* Glyph(int index) const { return index >= 0 && index < 5 ? FGlyphs[index] : nullptr; }
    // Shows glyph 0 at its own size.
    void TakeGlyphSize(TBitmap* glyph0);
    void ForgetCurGlyph();

    TBitmap* FGlyphs[5] = {};
    std::unique_ptr<TBitmap> FCurGlyph;
    int FCurIndex = -1;

private:
    int ChooseGlyph() const;
    void MouseEvent(TMouseMoveEvent& ev);

    TColor FColor = clBtnFace;
    bool FChecked = false;
    int FMouseIn = 0;
    bool FAutoSize = false;
};

class TBtn : public TCustomGlyphButton {
public:
    explicit TBtn(TComponent* AOwner);
    ~TBtn() override;

    TBitmap* GetGlyph(int index) const { return Glyph(index); }
    void SetGlyph(int index, TBitmap* bitmap);
};

class TCBtn : public TCustomGlyphButton {
    friend class TCBIPool;

public:
    explicit TCBtn(TComponent* AOwner);
    ~TCBtn() override;

    TCBIPool* GetPool() const { return FPool; }
    void SetPool(TCBIPool* pool);

private:
    void PoolGone();
    TCBIPool* FPool = nullptr;
};

// An invisible holder of five glyphs that several TCBtn share. Freed, it
// lets go of its buttons first: they then show nothing.
class TCBIPool : public TGraphicControl {
    friend class TCBtn;

public:
    explicit TCBIPool(TComponent* AOwner);
    ~TCBIPool() override;

    TBitmap* GetGlyph(int index) const;
    void SetGlyph(int index, TBitmap* bitmap);
    // The pool keeps the size of Glyph1_off (while that is not empty).
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    void Paint() override;

private:
    std::unique_ptr<TBitmap> FGlyphs[5];
    bool FAutoSize = false;
    std::vector<TCBtn*> FUsers;
};

namespace Btn {
void Register();
}
