/*
 * Builds window outlines from bitmaps. MakeRgnData scans each row for runs of pixels that differ
 * from the bottom-left colour and stores the resulting region data block, which the controls
 * stream as the "RgnData" property. At load, MakeControlRgn turns that block into a region scaled
 * to the control. TRgn gives its parent window the outline, and TRgnList ORs the outlines of its
 * listed TRgn controls onto its owner; a TRgn leaves every live list when freed. TShapedButton and
 * TRgnBtn keep their outline in their own coordinates and accept presses only inside it. Region
 * data must exist, from a bitmap or the stream, before UpdateRgn, and UpdateRgn must run before
 * either SetWndRgn.
 */
#include "Region.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

#include "Forms.h"
#include "SysUtils.h"
#include "TypInfo.h"

namespace {

// A memory DC with one object selected into it: on every path the object is
// selected out again before the DC goes, and the DC is deleted.
struct TMemDCOwner {
    // Null when CreateCompatibleDC fails; the destructor then skips both the restore and the
    // delete.
    HDC DC;
    HGDIOBJ Old = nullptr;
    TMemDCOwner() : DC(CreateCompatibleDC(nullptr)) {}
    ~TMemDCOwner()
    {
        if (!DC) return;
        if (Old) SelectObject(DC, Old);
        DeleteDC(DC);
    }
    TMemDCOwner(const TMemDCOwner&) = delete;
    TMemDCOwner& operator=(const TMemDCOwner&) = delete;
    // Old keeps what the first SelectObject returned; after a second call it would hold the first
    // selected object instead of the DC's original.
    void Select(HGDIOBJ obj) { Old = SelectObject(DC, obj); }
};

// Every list alive, so that a control being freed can leave all of them.
// Never destroyed: forms owned by the application are freed after every
// static object of this unit, and their controls still look here.
std::set<TRgnList*>& LiveLists()
{
    // Built on first call, so a list constructed during another unit's static initialisation still
    // finds the set.
    static auto* lists = new std::set<TRgnList*>;
    return *lists;
}

const int kMaxRuns = 100;

}  // namespace

// Compares byte for byte, so the pixels' byte order does not matter.
bool SameColor(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

int32_t MakeRgnData(TBitmap* bitmap, char*& block)
{
    if (!bitmap || bitmap->Empty()) throw EInvalidGraphic("ﾋﾞｯﾄﾏｯﾌﾟが正しくｾｯﾄされていません");
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (w == 0 || h == 0) throw EInvalidGraphic("幅または高さが 0 です");
    // Pixels must be one byte (palette index) or three bytes wide, so 1- and 4-bit images become
    // 8-bit and every other format becomes 24-bit.
    switch (bitmap->GetPixelFormat()) {
    case pf1bit:
    case pf4bit: bitmap->SetPixelFormat(pf8bit); break;
    case pf8bit:
    case pf24bit: break;
    default: bitmap->SetPixelFormat(pf24bit); break;
    }
    // 8 bits compare palette indexes (two entries of one colour differ), 24 bits colours.
    const int bytes = bitmap->GetPixelFormat() == pf8bit ? 1 : 3;
    uint8_t key[3] = {};
    // ScanLine(h - 1) is the bottom row, and its first bytes are pixel x = 0, so the key is the
    // bottom-left pixel.
    std::memcpy(key, bitmap->ScanLine(h - 1), static_cast<size_t>(bytes));
    auto isKey = [&](const uint8_t* row, int x) {
        return bytes == 1 ? row[x] == key[0] : SameColor(row + 3 * x, key);
    };

    // Starts empty; each run is ORed in as a one-pixel-high rectangle.
    TRgnOwner r(CreateRectRgn(0, 0, 0, 0));
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const uint8_t*>(bitmap->ScanLine(y));
        int runs = 0;
        int x = 0;
        // Example row of six pixels K A A K B K (K is the key): x skips to 1, the run ends at 3
        // and gives (1,y)-(3,y+1); x becomes 4, the next run ends at 5 and gives (4,y)-(5,y+1); x
        // becomes 6 and the row ends.
        while (x < w) {
            // The test comes before each search for a further run, so a row
            // may hold a 101st run when at most one pixel follows it.
            if (runs > kMaxRuns) throw EInvalidGraphic("ﾋﾞｯﾄﾏｯﾌﾟの形状が不適です");
            while (x < w && isKey(row, x)) ++x;
            // The rest of the row is key colour, or the row ends with a run.
            if (x == w) break;
            int start = x;
            while (x < w && !isKey(row, x)) ++x;
            // x is the first key pixel after the run, so the rectangle's right edge excludes it.
            TRgnOwner run(CreateRectRgn(start, y, x, y + 1));
            CombineRgn(r.H, r.H, run.H, RGN_OR);
            ++runs;
            ++x;  // the key pixel that ended the run
        }
    }
    // A null buffer asks for the size that is needed.
    DWORD size = GetRegionData(r.H, 0, nullptr);
    // Even an empty region has a header: no size means no region to read.
    if (size == 0) throw EConvertError("ﾘｰｼﾞｮﾝﾃﾞｰﾀが抽出できません");
    char* data = new (std::nothrow) char[size];
    if (!data) throw Exception("ﾒﾓﾘ獲得に失敗しました");
    // On a short read the buffer is freed before the throw, so block is never set on any failing
    // path.
    if (GetRegionData(r.H, size, reinterpret_cast<RGNDATA*>(data)) != size) {
        delete[] data;
        throw EConvertError("ﾘｰｼﾞｮﾝﾃﾞｰﾀが抽出できません");
    }
    block = data;
    return static_cast<int32_t>(size);
}

bool ValidRgnData(const char* block, int32_t size)
{
    if (!block || size < static_cast<int32_t>(sizeof(RGNDATAHEADER))) return false;
    RGNDATAHEADER hdr;
    std::memcpy(&hdr, block, sizeof hdr);
    if (hdr.dwSize != sizeof(RGNDATAHEADER) || hdr.iType != RDH_RECTANGLES) return false;
    // The header plus nCount rectangles of 16 bytes each must fit in size; the 64-bit sum cannot
    // overflow even at the largest nCount. Example: nCount 3 needs the header plus 48 bytes.
    return sizeof(RGNDATAHEADER) + 16ull * hdr.nCount <= static_cast<unsigned long long>(size);
}

// ---- region data block --------------------------------------------------------------

void TRgnDataBlock::Free()
{
    // Free may run repeatedly; it always leaves the block null with size 0.
    delete[] Data;
    Data = nullptr;
    Size = 0;
}

// The block takes everything from the stream's position to its end.
void TRgnDataBlock::Read(TStream& s)
{
    Free();
    int64_t n = s.GetSize() - s.GetPosition();
    // An empty remainder leaves the block null and sized 0, which MakeControlRgn later reports as
    // missing data.
    if (n <= 0) return;
    Data = new char[static_cast<size_t>(n)];
    Size = static_cast<int32_t>(n);
    s.ReadBuffer(Data, Size);
}

void TRgnDataBlock::Write(TStream& s) const
{
    // An empty block writes nothing.
    if (Data && Size > 0) s.WriteBuffer(Data, Size);
}

namespace {
// The region of a block through a transform, or null when the block is not
// a whole rectangle block (the system would otherwise read past it).
HRGN CreateFromBlock(const TRgnDataBlock& data, const XFORM& xf)
{
    if (!ValidRgnData(data.Data, data.Size)) return nullptr;
    return ExtCreateRegion(&xf, static_cast<DWORD>(data.Size), reinterpret_cast<const RGNDATA*>(data.Data));
}

// Example: a 50x40 bitmap on a 100x80 control gives scale 2 on both axes. Under autoSize the scale
// stays 1:1, since SetBounds keeps the control at the bitmap's size.
XFORM ScaleTo(bool autoSize, int width, int height, TBitmap* bmp, int dx, int dy)
{
    // Zero-initialised so both shear terms stay 0.
    XFORM xf{};
    if (autoSize) {
        xf.eM11 = xf.eM22 = 1;
    } else {
        xf.eM11 = static_cast<FLOAT>(static_cast<double>(width) / bmp->GetWidth());
        xf.eM22 = static_cast<FLOAT>(static_cast<double>(height) / bmp->GetHeight());
    }
    xf.eDx = static_cast<FLOAT>(dx);
    xf.eDy = static_cast<FLOAT>(dy);
    return xf;
}

bool Unusable(TBitmap* bmp) { return bmp->Empty() || bmp->GetWidth() == 0 || bmp->GetHeight() == 0; }
}  // namespace

HRGN MakeControlRgn(const TComponent* control, const TRgnDataBlock& data, TBitmap* bitmap,
                    const char* bitmapLabel, bool autoSize, int width, int height, int dx, int dy,
                    const char* failMessage)
{
    if (!data.Data) throw Exception(control->GetName() + " のﾘｰｼﾞｮﾝ情報がありません");
    // Checked before ScaleTo divides by the bitmap's width and height.
    if (Unusable(bitmap)) throw Exception(control->GetName() + bitmapLabel);
    HRGN rgn = CreateFromBlock(data, ScaleTo(autoSize, width, height, bitmap, dx, dy));
    if (!rgn) throw Exception(failMessage);
    return rgn;
}

// ---- TRgn ---------------------------------------------------------------------------

TRgn::TRgn(TComponent* AOwner)
    : TGraphicControl(AOwner), FBitmap(new TBitmap), FWorkBmp(new TBitmap), FMaskedBmp(new TBitmap),
      FMaskBmp(new TBitmap)
{
    // The bitmap is still empty here, so AutoSize cannot override the 105x105 size.
    SetBounds(FLeft, FTop, 105, 105);
}

TRgn::~TRgn()
{
    // Done first, so no live list keeps a pointer to this control.
    for (TRgnList* list : LiveLists()) list->Forget(this);
    delete FBitmap;
    delete FWorkBmp;
    delete FMaskedBmp;
    delete FMaskBmp;
    DestoryRgn();
}

void TRgn::DefineProperties(TFiler* filer)
{
    TGraphicControl::DefineProperties(filer);
    // The block is streamed as it stands, so loading a form does not rebuild it from the bitmap.
    filer->DefineBinaryProperty(
        "RgnData", [this](TStream& s) { ReadRgnData(s); }, [this](TStream& s) { WriteRgnData(s); }, true);
}

void TRgn::ReadRgnData(TStream& s) { FRgnData.Read(s); }
void TRgn::WriteRgnData(TStream& s) { FRgnData.Write(s); }

void TRgn::Loaded()
{
    TGraphicControl::Loaded();
    // The mask comes first; the region is built only at run time, and it throws when there is no
    // block or no usable bitmap.
    if (Transparent || InState(csDesigning)) MakeMask();
    if (!InState(csDesigning)) UpdateRgn();
}

void TRgn::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (FAutoSize && FBitmap && FBitmap->GetWidth() >= 1 && FBitmap->GetHeight() >= 1) {
        AWidth = FBitmap->GetWidth();
        AHeight = FBitmap->GetHeight();
    }
    TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TRgn::SetAutoSize(bool value)
{
    if (value == FAutoSize) return;
    FAutoSize = value;
    if (value && FBitmap->GetWidth() >= 1 && FBitmap->GetHeight() >= 1 && !InState(csLoading)) {
        SetBounds(FLeft, FTop, FBitmap->GetWidth(), FBitmap->GetHeight());
        Repaint();
    }
}

void TRgn::SetRgnBmp(TBitmap* value)
{
    if (value == FBitmap) return;
    // Old region and block are discarded before the new block is built from the copy; MakeRgnData
    // may change the copy's pixel format.
    FBitmap->Assign(value);
    DestoryRgn();
    try {
        FRgnData.Size = MakeRgnData(FBitmap, FRgnData.Data);
    } catch (...) {
        FRgnData.Free();
        FBitmap->Assign(nullptr);
        Repaint();
        throw;
    }
    if (Transparent || InState(csDesigning)) MakeMask();
    if (InState(csDesigning)) {
        // The base SetBounds is called directly, so the designer size follows the bitmap whether
        // or not AutoSize is set.
        TGraphicControl::SetBounds(FLeft, FTop, FBitmap->GetWidth(), FBitmap->GetHeight());
        Repaint();
    }
}

void TRgn::UpdateRgn()
{
    // In the parent's coordinates: moved to the control's place.
    HRGN rgn = MakeControlRgn(this, FRgnData, FBitmap, ":RgnBitmap のﾋﾞｯﾄﾏｯﾌﾟが正しくありません", FAutoSize, FWidth,
                              FHeight, FLeft, FTop, "ｳｨﾝﾄﾞｳﾘｰｼﾞｮﾝが作成できません");
    // The old region is deleted only after the new one exists, so a throw above keeps it.
    if (FRgn) DeleteObject(FRgn);
    FRgn = rgn;
}

// Call UpdateRgn first: FRgn is null after any earlier SetWndRgn, and SetWindowRgn with a null
// region gives the parent back its whole window.
void TRgn::SetWndRgn()
{
    TWinControl* parent = GetParent();
    if (!parent) throw Exception("Parentが設定されていません");
    if (auto* form = dynamic_cast<TForm*>(parent)) {
        // A borderless form with a clear brush shows only what lies inside the outline.
        form->SetBorderStyle(bsNone);
        form->GetBrush()->Style = bsClear;
    }
    FActive = true;
    // With Transparent off, Paint draws the bitmap opaque.
    Transparent = false;
    // The system owns a region it accepts; one it refuses is still ours.
    if (!SetWindowRgn(parent->Handle(), FRgn, FALSE) && FRgn) DeleteObject(FRgn);
    FRgn = nullptr;
}

void TRgn::MakeMask()
{
    if (FBitmap->Empty()) return;
    const int w = FBitmap->GetWidth(), h = FBitmap->GetHeight();
    TBitmap c;
    c.Assign(FBitmap);
    // A 24-bit copy makes the key a colour rather than a palette index, and the same bottom-left
    // pixel is used as in MakeRgnData.
    c.SetPixelFormat(pf24bit);
    const COLORREF key = static_cast<COLORREF>(c.PixelColor(0, h - 1));

    // A monochrome DDB: copying colour into it turns the source's background
    // colour white and everything else black.
    // Declared in this order, the bitmap outlives the DC it is selected into.
    TBitmapOwner mono(CreateBitmap(w, h, 1, 1, nullptr));
    TMemDCOwner mask;
    mask.Select(mono.H);
    HDC maskDC = mask.DC;
    HDC src = c.Canvas()->GetHandle();
    COLORREF oldBk = SetBkColor(src, key);
    BitBlt(maskDC, 0, 0, w, h, src, 0, 0, SRCCOPY);
    SetBkColor(src, oldBk);

    // Held as a 1-bit image with black and white as its colours.
    FMaskBmp->Assign(nullptr);
    FMaskBmp->SetPixelFormat(pf1bit);
    FMaskBmp->SetColors({RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
    FMaskBmp->SetSize(w, h);
    BitBlt(FMaskBmp->Canvas()->GetHandle(), 0, 0, w, h, maskDC, 0, 0, SRCCOPY);

    FMaskedBmp->Assign(&c);
    // Blitting the mono mask into a colour DC gives its black bits the text colour and its white
    // bits the background colour; both are set so the mask arrives as pure black and white.
    SetTextColor(FMaskedBmp->Canvas()->GetHandle(), RGB(0, 0, 0));
    SetBkColor(FMaskedBmp->Canvas()->GetHandle(), RGB(255, 255, 255));
    // Destination and not source: key pixels turn black, the others stay.
    BitBlt(FMaskedBmp->Canvas()->GetHandle(), 0, 0, w, h, maskDC, 0, 0, 0x220326);
}

// Afterwards UpdateRgn throws until a new block is read or built.
void TRgn::DestoryRgn()
{
    if (FRgn) {
        DeleteObject(FRgn);
        FRgn = nullptr;
    }
    FRgnData.Free();
}

void TRgn::Paint()
{
    // A TRgn left out by a TRgnList's SetWndRgn is inactive and paints nothing.
    if (!FActive || FBitmap->Empty()) return;
    RECT r{0, 0, FWidth, FHeight};
    if (!Transparent && !InState(csDesigning)) {
        Canvas()->CopyMode = SRCCOPY;
        Canvas()->StretchDraw(r, FBitmap);
        return;
    }
    // Key-colour pixels show what lies beneath the control.
    FWorkBmp->SetSize(FWidth, FHeight);
    TCanvas* work = FWorkBmp->Canvas();
    work->CopyMode = SRCCOPY;
    work->CopyRect(r, Canvas(), r);
    // At a key pixel the white mask keeps the background B, and XOR with black keeps B; elsewhere
    // the black mask gives 0, and XOR with the image pixel P gives P.
    work->CopyMode = SRCAND;
    work->StretchDraw(r, FMaskBmp);
    work->CopyMode = SRCINVERT;
    work->StretchDraw(r, FMaskedBmp);
    work->CopyMode = SRCCOPY;
    Canvas()->CopyMode = SRCCOPY;
    // The composed image is drawn in a single step.
    Canvas()->Draw(0, 0, FWorkBmp);
}

// ---- TRgnList -------------------------------------------------------------------------

TRgnList::TRgnList(TComponent* AOwner) : TComponent(AOwner) { LiveLists().insert(this); }

TRgnList::~TRgnList() { LiveLists().erase(this); }

// Duplicates are allowed; the result is the new item's index.
int TRgnList::Add(TRgn* item)
{
    FItems.push_back(item);
    return static_cast<int>(FItems.size()) - 1;
}

// Removes only the first occurrence, while Forget removes them all.
void TRgnList::Delete(TRgn* item)
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it != FItems.end()) FItems.erase(it);
}

void TRgnList::Forget(TRgn* item)
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), item), FItems.end());
    FOthers.erase(std::remove(FOthers.begin(), FOthers.end(), static_cast<TGraphicControl*>(item)), FOthers.end());
}

TRgn* TRgnList::GetItem(int index) const
{
    // Example: with three items, indexes 0 to 2 are valid and 3 throws EListError.
    if (index < 0 || index >= GetCount())
        throw EListError(Format("リストのインデックスが範囲を超えています (%d)", index));
    return FItems[static_cast<size_t>(index)];
}

void TRgnList::SetWndRgn()
{
    auto* owner = dynamic_cast<TWinControl*>(GetOwner());
    if (!owner) throw Exception("ﾘｰｼﾞｮﾝが合成できません．");
    TRgnOwner r(CreateRectRgn(0, 0, 0, 0));
    // FOthers is rebuilt on each call from the owner's current components.
    FOthers.clear();
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto* g = dynamic_cast<TGraphicControl*>(owner->Components(i));
        if (!g) continue;
        if (auto* rgn = dynamic_cast<TRgn*>(g)) {
            if (std::find(FItems.begin(), FItems.end(), rgn) != FItems.end()) {
                // A listed control whose region has not been built, or was already given away,
                // adds nothing.
                if (rgn->FRgn) CombineRgn(r.H, r.H, rgn->FRgn, RGN_OR);
                rgn->BringToFront();
                rgn->FActive = true;
            } else {
                // Unlisted TRgn controls become inactive, so their Paint draws nothing.
                rgn->FActive = false;
            }
        } else {
            FOthers.push_back(g);
        }
    }
    if (!r.H) throw Exception("ﾘｰｼﾞｮﾝが合成できません．");
    if (auto* form = dynamic_cast<TForm*>(owner)) {
        form->SetBorderStyle(bsNone);
        form->GetBrush()->Style = bsClear;
    }
    // Brought forward after the listed shapes, so other graphic controls stay above them.
    for (TGraphicControl* g : FOthers) g->BringToFront();
    // The handler runs before the outline is applied.
    if (OnShowWnd) OnShowWnd(this);
    // An accepted region belongs to the system, so it is released; a refused one is still deleted
    // by its owner.
    if (SetWindowRgn(owner->Handle(), r.H, TRUE)) r.Release();
    // With AutoClear, the next call needs fresh Add calls; the controls keep their own regions.
    if (AutoClear) FItems.clear();
}

// ---- the shaped buttons --------------------------------------------------------------

TShapedButton::TShapedButton(TComponent* AOwner, int glyphCount, const char* glyph1Label)
    : TGraphicControl(AOwner), FWorkBmp(new TBitmap), FGlyph1Label(glyph1Label)
{
    ControlStyle = csCaptureMouse | csClickEvents;
    // Glyph index 1 is FGlyphs[0].
    for (int i = 0; i < glyphCount; ++i) FGlyphs.push_back(new TBitmap);
    FWorkBmp->Transparent = true;
    SetBounds(FLeft, FTop, 25, 25);
}

TShapedButton::~TShapedButton()
{
    for (TBitmap* g : FGlyphs) delete g;
    delete FWorkBmp;
    DestroyRgn();
}

void TShapedButton::DefineProperties(TFiler* filer)
{
    TGraphicControl::DefineProperties(filer);
    filer->DefineBinaryProperty(
        "RgnData", [this](TStream& s) { ReadRgnData(s); }, [this](TStream& s) { WriteRgnData(s); }, true);
}

void TShapedButton::ReadRgnData(TStream& s) { FRgnData.Read(s); }
void TShapedButton::WriteRgnData(TStream& s) { FRgnData.Write(s); }

TBitmap* TShapedButton::GetGlyph(int index) const
{
    // Out-of-range indexes clamp: with five glyphs, 0 gives glyph 1 and 7 gives glyph 5.
    return FGlyphs[static_cast<size_t>(std::clamp(index, 1, static_cast<int>(FGlyphs.size())) - 1)];
}

void TShapedButton::SetGlyph(int index, TBitmap* value)
{
    TBitmap* g = GetGlyph(index);
    if (value == g) return;
    g->Assign(value);
    // Only glyph 1 shapes the region; the others change the look alone.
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

void TShapedButton::SetAutoSize(bool value)
{
    // Unlike TRgn, setting the same value again still resizes.
    FAutoSize = value;
    TBitmap* g = GetGlyph(1);
    if (value && g->GetWidth() >= 1 && g->GetHeight() >= 1 && !InState(csLoading)) {
        SetBounds(FLeft, FTop, g->GetWidth(), g->GetHeight());
        Repaint();
    }
}

void TShapedButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Also called by the constructor, before the glyphs exist.
    TBitmap* g = FGlyphs.empty() ? nullptr : FGlyphs[0];
    if (FAutoSize && g && g->GetWidth() >= 1 && g->GetHeight() >= 1) {
        AWidth = g->GetWidth();
        AHeight = g->GetHeight();
    }
    TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TShapedButton::Loaded()
{
    TGraphicControl::Loaded();
    // Only the region is built; unlike TRgn there is no mask.
    if (!InState(csDesigning)) UpdateRgn();
}

void TShapedButton::UpdateRgn()
{
    // In the button's own coordinates.
    HRGN rgn = MakeControlRgn(this, FRgnData, GetGlyph(1), FGlyph1Label, FAutoSize, FWidth, FHeight, 0, 0,
                              "ﾘｰｼﾞｮﾝが作成できません");
    // Replaced only after the new region exists, so a failure keeps the old one.
    if (FRgn) DeleteObject(FRgn);
    FRgn = rgn;
}

void TShapedButton::DestroyRgn()
{
    if (FRgn) {
        DeleteObject(FRgn);
        FRgn = nullptr;
    }
    FRgnData.Free();
}

void TShapedButton::PaintGlyph(TBitmap* glyph)
{
    // An empty glyph leaves the canvas untouched.
    if (glyph->Empty()) return;
    // Stretched to the button and cut at the glyph's size; the work image's
    // bottom-left colour is left out.
    FWorkBmp->SetSize(glyph->GetWidth(), glyph->GetHeight());
    FWorkBmp->Canvas()->CopyMode = SRCCOPY;
    FWorkBmp->Canvas()->StretchDraw(RECT{0, 0, FWidth, FHeight}, glyph);
    Canvas()->Draw(0, 0, FWorkBmp);
}

// ---- TRgnBtn --------------------------------------------------------------------------

TRgnBtn::TRgnBtn(TComponent* AOwner) : TShapedButton(AOwner, 5, ":Glyph1nrm のﾋﾞｯﾄﾏｯﾌﾟが正しくありません") {}

void TRgnBtn::SetToggle(bool value)
{
    if (value == FToggle) return;
    FToggle = value;
    // Example: true copies glyph 4 into glyph 1, which rebuilds the region data and drops the old
    // region.
    SetGlyph(1, GetGlyph(value ? 4 : 5));
    Repaint();
    // Without this, GetRgn would stay null and MouseDown would never register a press.
    if (!InState(csDesigning)) UpdateRgn();
}

void TRgnBtn::Paint()
{
    TBitmap* glyph;
    // Enabled: glyph 2 while pressed, else glyph 1; disabled: glyph 3, or glyph 1 when glyph 3 is
    // empty.
    if (GetEnabled())
        glyph = FPressed ? GetGlyph(2) : GetGlyph(1);
    else
        glyph = GetGlyph(3)->Empty() ? GetGlyph(1) : GetGlyph(3);
    PaintGlyph(glyph);
}

void TRgnBtn::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TShapedButton::MouseDown(Button, Shift, X, Y);
    // X and Y are in the button's coordinates, the same ones its region uses.
    if (!InState(csDesigning) && GetRgn() && PtInRegion(GetRgn(), X, Y)) {
        FPressed = true;
        Repaint();
    }
}

void TRgnBtn::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TShapedButton::MouseUp(Button, Shift, X, Y);
    // A press ends wherever the mouse is released.
    if (!InState(csDesigning) && FPressed) {
        FPressed = false;
        Repaint();
    }
}

// ---- form data --------------------------------------------------------------------

PUBLISHED(TRgn, TGraphicControl)
{
    p.Bool("AutoSize", &TRgn::GetAutoSize, &TRgn::SetAutoSize, false);
    p.Object("RgnBitmap", &TRgn::GetRgnBitmap, &TRgn::SetRgnBmp);
    // Transparent is a plain field, so setting it rebuilds neither the mask nor the region.
    p.Bool("Transparent", &TRgn::Transparent, &TRgn::Transparent, false);
    PublishDragAndHints(p);
}

PUBLISHED(TRgnList, TComponent)
{
    p.Bool("AutoClear", &TRgnList::AutoClear, &TRgnList::AutoClear, true);
    p.Event("OnShowWnd", &TRgnList::OnShowWnd, &TRgnList::OnShowWnd);
}

// Each published glyph goes through SetGlyph, so streaming Glyph1nrm also rebuilds the region
// data.
#define RGNBTN_GLYPH(Name, Index)                                                 \
    p.Object(                                                                     \
        Name, [](TRgnBtn* b) { return b->GetGlyph(Index); },                      \
        [](TRgnBtn* b, TBitmap* v) { b->SetGlyph(Index, v); })

PUBLISHED(TShapedButton, TGraphicControl) { PublishDragAndHints(p); }

PUBLISHED(TRgnBtn, TShapedButton)
{
    // Toggle is published after AutoSize and before the glyphs.
    p.Bool("AutoSize", &TRgnBtn::GetAutoSize, &TRgnBtn::SetAutoSize, false);
    p.Bool("Toggle", &TRgnBtn::GetToggle, &TRgnBtn::SetToggle, false);
    RGNBTN_GLYPH("Glyph1nrm", 1);
    RGNBTN_GLYPH("Glyph2dwn", 2);
    RGNBTN_GLYPH("Glyph3no", 3);
    RGNBTN_GLYPH("Glyph4on", 4);
    RGNBTN_GLYPH("Glyph5off", 5);
}

// Nothing is done here; the classes are registered by the static object below.
void Region::Register()
{
    // Only a form designer would put these on its palette page "MyUnits".
}

// Form resources name these classes; the programs register them at start.
static const TClassRegistration<TRgn, TRgnList, TRgnBtn> kzRegionClasses;
