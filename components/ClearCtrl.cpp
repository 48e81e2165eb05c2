/*
 * See-through buttons and panels. The face (a picture plus a caption on the transparent key
 * colour) is composed into normal, pressed, hot and disabled bitmaps, and the non-key pixels of
 * the image being shown become the window region, so only the shape paints and takes the mouse.
 * Setters and change notifications call Rebuild or AutoSizeArrange. MakeBtnImageAndRgn builds
 * everything into locals, swaps it in, then composes the region at once with FRgnUpdating set;
 * elsewhere UpdateRgn posts CM_UPDATERGN, CMUpdateRgn merges pending posts into one, and WinRgnSet
 * adds the child controls. With FormTrans the same region, offset, also shapes the top-level form,
 * which is tagged with a window property so it can get its whole window back. Mouse handlers
 * switch looks by whether the cursor is on a non-key pixel, or drag the parent when ParentDrag is
 * set.
 */
#include "ClearCtrl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "SysUtils.h"
#include "TypInfo.h"

namespace {

using TBmp = std::unique_ptr<TBitmap>;

// System colours are resolved to RGB and any high byte is dropped, so the result compares equal to
// colours read back from pixels.
COLORREF KeyRGB(TColor c) { return ColorToRGB(c) & 0xFFFFFF; }

// On a form's window: the control whose region the form took last.
const char* const kFormRgnOwner = "KzFormRgnOwner";

// The search of ReleaseFormRgns: the windows that C shaped last, but Keep.
struct TShapedForms {
    // C is the control sought, Keep a window to leave tagged, and Found the windows to release.
    const TControl* C;
    HWND Keep;
    std::vector<HWND> Found;
};

// Collects matches and returns TRUE to go on through every window; the tags are removed only after
// the enumeration ends.
BOOL CALLBACK FindShapedForm(HWND h, LPARAM l)
{
    auto* f = reinterpret_cast<TShapedForms*>(l);
    if (h != f->Keep && GetPropA(h, kFormRgnOwner) == f->C) f->Found.push_back(h);
    return TRUE;
}

// Every top-level window of this thread that c shaped last, but keep, gets
// its whole window back. The windows are looked for rather than
// remembered: the form a control shaped may be one it no longer reaches
// (it, or a container it sits in, was put elsewhere or freed).
void ReleaseFormRgns(const TControl* c, HWND keep)
{
    TShapedForms find{c, keep, {}};
    EnumThreadWindows(GetCurrentThreadId(), FindShapedForm, reinterpret_cast<LPARAM>(&find));
    for (HWND h : find.Found) {
        RemovePropA(h, kFormRgnOwner);
        // A null region gives the window its full shape back, and TRUE redraws it.
        SetWindowRgn(h, nullptr, TRUE);
    }
}

// Negative sizes become zero. Each pixel is written as three bytes, blue first, matching the
// 24-bit scan lines the rest of the file walks.
TBmp NewImage(int w, int h, TColor fill)
{
    TBmp b(new TBitmap);
    b->SetPixelFormat(pf24bit);
    b->SetSize(std::max(w, 0), std::max(h, 0));
    COLORREF rgb = KeyRGB(fill);
    uint8_t px[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    for (int y = 0; y < b->GetHeight(); ++y) {
        auto* row = static_cast<uint8_t*>(b->ScanLine(y));
        for (int x = 0; x < b->GetWidth(); ++x) std::memcpy(row + 3 * x, px, 3);
    }
    return b;
}

void PutPixel(uint8_t* p, TColor c)
{
    COLORREF rgb = KeyRGB(c);
    p[0] = GetBValue(rgb), p[1] = GetGValue(rgb), p[2] = GetRValue(rgb);
}

// A copy of bmp as 24 bits per pixel, or null for null.
TBmp CopyImage(const TBitmap* bmp)
{
    if (!bmp) return nullptr;
    TBmp b(new TBitmap);
    b->Assign(bmp);
    // Converted to 24 bits so callers can step through its scan lines three bytes per pixel.
    b->SetPixelFormat(pf24bit);
    return b;
}

// Every pixel of src that is not key goes onto dst at (dx, dy), clipped to dst.
void DrawKeyed(TBitmap* dst, TBitmap* src, int dx, int dy, TColor key)
{
    // Rows and columns that fall outside dst are skipped, so negative offsets are allowed. Where
    // src has a key pixel, dst's pixel is left as it was, which makes the key colour see-through.
    if (!src || src->Empty()) return;
    for (int y = 0; y < src->GetHeight(); ++y) {
        int ty = y + dy;
        if (ty < 0 || ty >= dst->GetHeight()) continue;
        const auto* s = static_cast<const uint8_t*>(src->ScanLine(y));
        auto* d = static_cast<uint8_t*>(dst->ScanLine(ty));
        for (int x = 0; x < src->GetWidth(); ++x) {
            int tx = x + dx;
            if (tx < 0 || tx >= dst->GetWidth() || PixelToColor(s + 3 * x) == key) continue;
            std::memcpy(d + 3 * tx, s + 3 * x, 3);
        }
    }
}

// The region of the pixels that are not key, as one-pixel-high runs.
HRGN ImageRegion(TBitmap* img, TColor key)
{
    TRgnOwner r(CreateRectRgn(0, 0, 0, 0));
    TRgnOwner run(CreateRectRgn(0, 0, 0, 0));
    // If either region cannot be made, EOutOfResources is thrown.
    if (!r.H || !run.H) throw EOutOfResources("リージョンを作成できません");
    for (int y = 0; y < img->GetHeight(); ++y) {
        const auto* row = static_cast<const uint8_t*>(img->ScanLine(y));
        // Each row is split into runs: key pixels are skipped, and the next non-key stretch
        // becomes one rectangle. A row with key at 0-1, colour at 2-5 and key at 6 adds the
        // rectangle (2, y, 6, y+1).
        int x = 0, w = img->GetWidth();
        while (x < w) {
            while (x < w && PixelToColor(row + 3 * x) == key) ++x;
            if (x == w) break;
            int s = x;
            while (x < w && PixelToColor(row + 3 * x) != key) ++x;
            SetRectRgn(run.H, s, y, x, y + 1);
            CombineRgn(r.H, r.H, run.H, RGN_OR);
        }
    }
    // The caller takes ownership of the returned region.
    return r.Release();
}

// The state of one image build; everything in it goes when it ends.
struct TBuild {
    TColor Key;
    // B is the border width (1 for bsSingle, else 0), F is 1 when the border-and-shadow option is
    // on, and W and H are the control's size.
    int B, F, W, H;
    TBmp Face, Light, Shadow, Rim;
};

// Source's shape with its pixels of colour from turned to colour to. Only the
// shape is touched: a key-coloured outline or shadow colour cannot spread
// over the background. shape tells which pixels belong to the outline.
TBmp Recolor(TBitmap* source, TBitmap* shape, TColor from, TColor to, TColor key)
{
    // The output starts all key-coloured, and pixels outside shape stay so. Inside the shape,
    // exact matches of from take the colour to, and all other pixels are copied.
    TBmp out = NewImage(source->GetWidth(), source->GetHeight(), key);
    COLORREF f = KeyRGB(from);
    for (int y = 0; y < source->GetHeight(); ++y) {
        const auto* s = static_cast<const uint8_t*>(source->ScanLine(y));
        const auto* m = static_cast<const uint8_t*>(shape->ScanLine(y));
        auto* d = static_cast<uint8_t*>(out->ScanLine(y));
        for (int x = 0; x < source->GetWidth(); ++x) {
            if (PixelToColor(m + 3 * x) == key) continue;
            if (static_cast<COLORREF>(PixelToColor(s + 3 * x)) == f)
                PutPixel(d + 3 * x, to);
            else
                std::memcpy(d + 3 * x, s + 3 * x, 3);
        }
    }
    return out;
}

}  // namespace

// Reads three BGR bytes into a TColor with red in the low byte: bytes 0x10, 0x20, 0x30 give
// 0x102030.
TColor PixelToColor(const uint8_t* p) { return static_cast<TColor>(p[2] | (p[1] << 8) | (p[0] << 16)); }

TColor GrayColor(TColor c)
{
    COLORREF rgb = ColorToRGB(c);
    // The mean of the channels, held to 128..192: white gives 192, black 128, and (200, 100, 0)
    // averages 100 and becomes 128.
    int g = (GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb)) / 3;
    g = std::min(192, std::max(128, g));
    return static_cast<TColor>(RGB(g, g, g));
}

// ---- TClearControl ---------------------------------------------------------------------------

TClearControl::TClearControl(TComponent* AOwner) : TCustomControl(AOwner), FPicture(new TPicture)
{
    // Every change to the picture runs PictureChanged until the destructor unhooks it.
    FPicture->OnChange = [this](TObject* s) { PictureChanged(s); };
    FNormalImage.reset(new TBitmap);
    FHotImage.reset(new TBitmap);
    FPressedImage.reset(new TBitmap);
    FDisabledImage.reset(new TBitmap);
    SetParentColor(false);
    SetColor(clBtnFace);
    SetParentFont(false);
    // Starting size 260x48; AutoSizeArrange may replace it once the control has a parent.
    FWidth = 260, FHeight = 48;
}

TClearControl::~TClearControl()
{
    // The form's outline is handed back before anything of the control is freed.
    ReleaseFormRgn();
    // The picture's notification must not reach a control half destroyed.
    FPicture->OnChange = nullptr;
    delete FPicture;
}

void TClearControl::BeginUpdate() { ++FUpdateCount; }

void TClearControl::EndUpdate()
{
    // An unmatched EndUpdate cannot drive the count negative; each time the count reaches zero,
    // the images are rebuilt and repainted.
    if (--FUpdateCount < 0) FUpdateCount = 0;
    if (FUpdateCount == 0) {
        MakeBtnImageAndRgn();
        Invalidate();
    }
}

void TClearControl::Rebuild()
{
    MakeBtnImageAndRgn();
    Invalidate();
}

void TClearControl::SetTransColor(TColor value)
{
    if (value == FTransparentColor) return;
    FTransparentColor = value;
    // The picture's own transparent colour follows the key, except while the picture holds an
    // empty bitmap.
    if (!FPicture->GetBitmap()->Empty()) FPicture->GetBitmap()->SetTransparentColor(value);
    Rebuild();
}

void TClearControl::SetBorderStyle(TFormBorderStyle value)
{
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    // A border adds 4 pixels to the auto size, so the size is settled before the images are built
    // for it.
    AutoSizeArrange();
    Rebuild();
}

// Each generated setter ignores an unchanged value; any change rebuilds the images and the region.
#define KZ_REBUILDING_SETTER(Name, Field, Type) \
    void TClearControl::Name(Type value)        \
    {                                           \
        if (value == Field) return;             \
        Field = value;                          \
        Rebuild();                              \
    }
KZ_REBUILDING_SETTER(SetCaptionLeft, FCaptionLeft, int)
KZ_REBUILDING_SETTER(SetCaptionTop, FCaptionTop, int)
KZ_REBUILDING_SETTER(SetStyle, FStyle, TTransBtnStyle)
KZ_REBUILDING_SETTER(SetLightColor, FLightColor, TColor)
KZ_REBUILDING_SETTER(SetShadowColor, FShadowColor, TColor)
KZ_REBUILDING_SETTER(SetStretch, FStretch, bool)
KZ_REBUILDING_SETTER(SetOptions, FOptions, TTransImgOptions)
KZ_REBUILDING_SETTER(SetHotLightDepth, FHotLightDepth, int)
#undef KZ_REBUILDING_SETTER

void TClearControl::SetAutoSize(bool value)
{
    if (value == FAutoSize) return;
    FAutoSize = value;
    // No rebuild is asked for here; only the size is reworked.
    AutoSizeArrange();
}

void TClearControl::SetHotTrack(bool value)
{
    if (value == FHotTrack) return;
    FHotTrack = value;
    // Hot tracking only changes which image is painted, so no rebuild is needed.
    Invalidate();
}

void TClearControl::SetChildGraphicsTrans(bool value)
{
    if (value == FChildGraphicsTrans) return;
    FChildGraphicsTrans = value;
    // The switch changes how windowless children enter the region, so the region is composed
    // again.
    UpdateRgn();
    Invalidate();
}

// Off takes away the outline the control gave its form, at once.
void TClearControl::SetFormTrans(bool value)
{
    if (value == FFormTrans) return;
    FFormTrans = value;
    // Turning on composes the region through UpdateRgn. Turning off drops the tag only when this
    // control set it, but resets the form's region either way.
    if (value) {
        UpdateRgn();
        return;
    }
    TWinControl* top = TopParent();
    if (!top || !top->HandleAllocated()) return;
    if (GetPropA(top->Handle(), kFormRgnOwner) == this) RemovePropA(top->Handle(), kFormRgnOwner);
    SetWindowRgn(top->Handle(), nullptr, TRUE);
}

TWinControl* TClearControl::TopParent() const
{
    // Null when the control has no parent; otherwise the outermost window above it.
    TWinControl* top = GetParent();
    while (top && top->GetParent()) top = top->GetParent();
    return top;
}

// A control that leaves its form (freed, or put elsewhere) gives the form
// its whole window back, unless another control has shaped the form since.
void TClearControl::ReleaseFormRgn() { ReleaseFormRgns(this, nullptr); }

void TClearControl::SetParent(TWinControl* AParent)
{
    // Setting the same parent again would otherwise take the form's outline away.
    if (AParent == GetParent()) return;
    ReleaseFormRgn();
    TCustomControl::SetParent(AParent);
}

void TClearControl::SetPicture(TPicture* value)
{
    // The contents are copied into the owned picture; the caller keeps value.
    FPicture->Assign(value);
    PictureChanged(FPicture);
    Invalidate();
}

void TClearControl::PictureChanged(TObject*)
{
    // An empty picture brings the key back to clFuchsia and rebuilds at once.
    if (FPicture->Empty()) {
        FTransparentColor = clFuchsia;
        Rebuild();
        return;
    }
    // The batch and the detached handler stop the pixel-format and Transparent changes below from
    // re-entering PictureChanged or rebuilding part way. TRestore's destructor runs after the key
    // is read: it puts the handler back and ends the batch, which rebuilds once, also when an
    // exception leaves early.
    BeginUpdate();
    auto notify = std::move(FPicture->OnChange);
    FPicture->OnChange = nullptr;
    struct TRestore {
        TClearControl* C;
        TNotifyEvent& Slot;
        TNotifyEvent Saved;
        ~TRestore()
        {
            Slot = std::move(Saved);
            C->EndUpdate();
        }
    } restore{this, FPicture->OnChange, std::move(notify)};
    AutoSizeArrange();
    TBitmap* bmp = FPicture->GetBitmap();
    bmp->SetPixelFormat(pf24bit);
    bmp->Transparent = true;
    // The key becomes the bitmap's transparent colour as 24-bit RGB, comparable with pixels in the
    // same way as KeyRGB values.
    FTransparentColor = static_cast<TColor>(ColorToRGB(bmp->GetTransparentColor()) & 0xFFFFFF);
}

void TClearControl::CaptionChanged()
{
    TCustomControl::CaptionChanged();
    AutoSizeArrange();
    Rebuild();
}

void TClearControl::FontChanged()
{
    TCustomControl::FontChanged();
    AutoSizeArrange();
    Rebuild();
}

void TClearControl::ColorChanged()
{
    TCustomControl::ColorChanged();
    Rebuild();
}

void TClearControl::Loaded()
{
    TCustomControl::Loaded();
    AutoSizeArrange();
    Rebuild();
}

void TClearControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Zero or less means no limit; with FMaxWidth 200, a width of 300 becomes 200.
    if (FMaxWidth > 0 && AWidth > FMaxWidth) AWidth = FMaxWidth;
    if (FMaxHeight > 0 && AHeight > FMaxHeight) AHeight = FMaxHeight;
    bool moved = ALeft != FLeft || ATop != FTop;
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // A change of position alone is repainted explicitly.
    if (moved) Invalidate();
}

void TClearControl::Resize()
{
    // Images and region are remade for the new size before the base handling runs.
    Rebuild();
    TCustomControl::Resize();
}

// Measured on a bitmap's DC, so sizing needs no window (the form compiler
// sizes controls that never get one).
void TClearControl::AutoSizeArrange()
{
    // Nothing is measured with AutoSize off, while loading, or before the control has a parent.
    if (!FAutoSize || InState(csLoading) || !GetParent()) return;
    try {
        // Without a caption the content counts as 16x8.
        int cw = 16, ch = 8;
        if (!GetCaption().empty()) {
            TBitmap scratch;
            scratch.SetSize(1, 1);
            TCanvas* c = scratch.Canvas();
            c->Font->Assign(*GetFont());
            // DT_CALCRECT only measures: right and bottom come back as the caption's width and
            // height.
            RECT r{0, 0, 1000, 1000};
            c->DrawText(GetCaption(), r, DT_CALCRECT);
            cw = r.right, ch = r.bottom;
        }
        if (!FPicture->Empty()) {
            cw = std::max(cw, FPicture->GetWidth());
            ch = std::max(ch, FPicture->GetHeight());
        }
        int b = FBorderStyle == bsSingle ? 1 : 0;
        // Each side gets 2 pixels plus 2 per border pixel: a 60x20 caption with a single border
        // gives 68x28.
        int w = cw + 4 * b + 4, h = ch + 4 * b + 4;
        if (w != FWidth || h != FHeight) DoAutoSizeArrange(w, h);
    } catch (const Exception& e) {
        // The message gains where it failed, and the exception goes on to the caller.
        throw Exception(e.Message + " at AutoSizeArrange");
    }
}

// Virtual, so the panel can grow the size to fit its children before it is applied.
void TClearControl::DoAutoSizeArrange(int W, int H) { SetBounds(FLeft, FTop, W, H); }

void TClearControl::PaintWindow(HDC dc)
{
    // Set only while WinRgnSet paints the children onto its snapshot, so the snapshot holds the
    // children alone, on the key colour.
    if (FSkipOwnPaint) return;
    TCustomControl::PaintWindow(dc);
}

void TClearControl::DrawImage(TBitmap* bmp)
{
    if (bmp) Canvas()->Draw(0, 0, bmp);
}

// Without a framed build no pressed image exists, and the normal image and region stand in for it.
TBitmap* TClearControl::PressedLook() const { return FPressedBuilt ? FPressedImage.get() : FNormalImage.get(); }

HRGN TClearControl::PressedRgn() const { return FPressedBuilt ? FPressedRgn.H : FNormalRgn.H; }

void TClearControl::Paint()
{
    // Precedence: the disabled image if that option is on, then the normal image at design time,
    // then the pressed image while the press is shown, and otherwise the look that depends on the
    // cursor.
    if (!GetEnabled() && (FOptions & SioBit(sioDisableImage)))
        DrawImage(FDisabledImage.get());
    else if (Designing())
        DrawImage(FNormalImage.get());
    else if (FMouseDown && FPressedShown)
        DrawImage(PressedLook());
    else {
        MouseUpViewUpdate(false);
        return;  // it painted the child graphic controls too
    }
    PaintGraphicControls();
}

// With checkOnly it only reports whether the control is the one under the cursor; Click and
// MouseUp use this to act only on a release over the control.
bool TClearControl::MouseUpViewUpdate(bool checkOnly)
{
    if (!GetParent()) return false;
    POINT p;
    GetCursorPos(&p);
    bool under = FindControlAtPos(p) == this;
    if (checkOnly) return under;
    if (!GetEnabled() && (FOptions & SioBit(sioDisableImage)))
        DrawImage(FDisabledImage.get());
    else if (under && (FOptions & SioBit(sioHotTrackImage)) && FHotTrack && !GetCapture())
        DrawImage(FHotImage.get());
    else
        DrawImage(FNormalImage.get());
    PaintGraphicControls();
    return under;
}

void TClearControl::PaintGraphicControls()
{
    // PaintControls is called once, on the first windowless child found; windowed children paint
    // themselves.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (dynamic_cast<TWinControl*>(c)) continue;
        PaintControls(Canvas()->GetHandle());
        break;
    }
    Update();
}

// ---- region composition ------------------------------------------------------------------------

void TClearControl::UpdateRgn()
{
    // Without a handle there is no window to shape. Outside a build or a CM_UPDATERGN the work is
    // posted, so many changes in a row cost one region.
    if (!HandleAllocated()) return;
    if (!FRgnUpdating) {
        PostMessageA(Handle(), CM_UPDATERGN, 0, 0);
        return;
    }
    // While a parent clear control is batching, the child's region is left as it is.
    if (auto* p = dynamic_cast<TClearControl*>(GetParent()))
        if (p->FUpdateCount > 0) return;
    WinRgnSet(FMouseDown && FPressedShown);
}

void TClearControl::CMUpdateRgn()
{
    MSG msg;
    // If another CM_UPDATERGN is still queued for this window, this one is dropped, so only the
    // last of a burst builds the region.
    if (PeekMessageA(&msg, Handle(), CM_UPDATERGN, CM_UPDATERGN, PM_NOREMOVE)) return;
    FRgnUpdating = true;
    // TClear clears the flag on every way out, exceptions included.
    struct TClear {
        bool& F;
        ~TClear() { F = false; }
    } clear{FRgnUpdating};
    UpdateRgn();
}

void TClearControl::WinRgnSet(bool usePressed)
{
    // At design time regions are made only with sioTransAtDesigning; otherwise the control just
    // repaints whole.
    if (Designing() && !(FOptions & SioBit(sioTransAtDesigning))) {
        Invalidate();
        return;
    }
    if (InState(csLoading) || !GetVisible()) return;
    // No region is built during a batch; the rebuild in EndUpdate makes it.
    if (FUpdateCount > 0) {
        ControlsMessageBeep(0);
        return;
    }
    const TColor key = FTransparentColor;
    // The child graphic controls as they paint, on the transparent colour.
    TBmp shot = NewImage(FWidth, FHeight, key);
    FSkipOwnPaint = true;
    {
        struct TClear {
            bool& F;
            ~TClear() { F = false; }
        } clear{FSkipOwnPaint};
        // The bitmap's DC goes in WParam. FSkipOwnPaint keeps the control's own paint out, so only
        // the children land on the key colour, and TClear clears the flag even on an exception.
        Perform(WM_PAINT, reinterpret_cast<WPARAM>(shot->Canvas()->GetHandle()), 0);
    }
    TRgnOwner r(CreateRectRgn(0, 0, 0, 0));
    if (!r.H) return;
    // The region starts as the shape of the image now shown, pressed or normal.
    HRGN base = usePressed ? PressedRgn() : FNormalRgn.H;
    if (base) CombineRgn(r.H, base, nullptr, RGN_COPY);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // A control being removed is still listed while CM_CONTROLCHANGE is handled, so
        // FRemovingControl leaves it out.
        if (c == FRemovingControl || !c->GetVisible()) continue;
        RECT box = c->GetBoundsRect();
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            TRgnOwner cr(CreateRectRgn(0, 0, 0, 0));
            RECT rb{0, 0, 0, 0};
            // A windowed child counts with its own window region moved to its position, or with
            // its whole box when it has no region or an empty one.
            if (GetWindowRgn(w->Handle(), cr.H) != ERROR) GetRgnBox(cr.H, &rb);
            if (IsRectEmpty(&rb))
                SetRectRgn(cr.H, box.left, box.top, box.right, box.bottom);
            else
                OffsetRgn(cr.H, box.left, box.top);
            CombineRgn(r.H, r.H, cr.H, RGN_OR);
        } else if (FChildGraphicsTrans) {
            TRgnOwner run(CreateRectRgn(0, 0, 0, 0));
            // Its pixels come from the snapshot, clipped to both the child's box and the
            // snapshot's size.
            int y0 = std::max<int>(box.top, 0), y1 = std::min<int>(box.bottom, shot->GetHeight());
            int x0 = std::max<int>(box.left, 0), x1 = std::min<int>(box.right, shot->GetWidth());
            for (int y = y0; y < y1; ++y) {
                const auto* row = static_cast<const uint8_t*>(shot->ScanLine(y));
                int x = x0;
                while (x < x1) {
                    while (x < x1 && PixelToColor(row + 3 * x) == key) ++x;
                    if (x == x1) break;
                    int s = x;
                    while (x < x1 && PixelToColor(row + 3 * x) != key) ++x;
                    SetRectRgn(run.H, s, y, x, y + 1);
                    CombineRgn(r.H, r.H, run.H, RGN_OR);
                }
            }
        } else {
            // Otherwise a windowless child counts with its whole bounding box.
            TRgnOwner cr(CreateRectRgn(box.left, box.top, box.right, box.bottom));
            CombineRgn(r.H, r.H, cr.H, RGN_OR);
        }
    }
    shot.reset();
    RECT rb;
    GetRgnBox(r.H, &rb);
    // An empty result becomes a 1x1 rectangle at (-3000, -3000), outside the window, so nothing of
    // the control shows or takes the mouse.
    if (IsRectEmpty(&rb)) SetRectRgn(r.H, -3000, -3000, -2999, -2999);
    // Each window takes a region of its own; one it refuses stays ours to delete.
    auto give = [](HWND h, HRGN rgn) {
        if (!SetWindowRgn(h, rgn, TRUE)) DeleteObject(rgn);
    };
    TRgnOwner w(CreateRectRgn(0, 0, 0, 0));
    // The control gets the copy w and the form gets r itself, since each region can be handed to
    // only one window.
    CombineRgn(w.H, r.H, nullptr, RGN_COPY);
    if (FFormTrans && GetParent()) {
        TWinControl* top = TopParent();
        // From the control's client coordinates to the form's window
        // coordinates, wherever inside the form the control sits.
        POINT p = ClientToScreen(POINT{0, 0});
        RECT wr;
        GetWindowRect(top->Handle(), &wr);
        TRgnOwner f(r.Release());
        // Example: a client origin at screen (410, 300) and a form window at (400, 260) move the
        // region by (10, 40).
        OffsetRgn(f.H, p.x - wr.left, p.y - wr.top);
        give(Handle(), w.Release());
        give(top->Handle(), f.Release());
        // The tag lets ReleaseFormRgns find this form later, even after the control can no longer
        // reach it.
        SetPropA(top->Handle(), kFormRgnOwner, this);
    } else {
        give(Handle(), w.Release());
        // A clear parent's region includes this child's, so the parent is asked to compose its
        // region again.
        if (auto* p = dynamic_cast<TClearControl*>(GetParent()))
            if (p->HandleAllocated()) PostMessageA(p->Handle(), CM_UPDATERGN, 0, 0);
    }
}

// ---- image build ---------------------------------------------------------------------------------

bool TClearControl::Rebuilding() const
{
    // No build while batching, while loading, or before the window exists.
    return FUpdateCount > 0 || InState(csLoading) || !HandleAllocated();
}

// Every new image and region is made first and swapped in at the end, so a
// failure half way leaves the last build in place and nothing freed twice.
void TClearControl::MakeBtnImageAndRgn()
{
    const int b = FBorderStyle == bsSingle ? 1 : 0;
    // A control that is too small keeps its last images; the minimum is 3 pixels plus 2 per border
    // pixel, so 5x5 with a single border.
    if (Rebuilding() || FWidth < 2 * b + 3 || FHeight < 2 * b + 3) return;
    // Setting Transparent on the picture below must not call back into PictureChanged; TRestore
    // puts the handler back on every way out.
    auto notify = std::move(FPicture->OnChange);
    FPicture->OnChange = nullptr;
    struct TRestore {
        TNotifyEvent& Slot;
        TNotifyEvent Saved;
        ~TRestore() { Slot = std::move(Saved); }
    } restore{FPicture->OnChange, std::move(notify)};

    TBuild k{FTransparentColor, b, (FOptions & SioBit(sioBorderAndShadow)) ? 1 : 0, FWidth, FHeight, {}, {}, {}, {}};
    const bool withFrame = k.F == 1;

    // The face: picture and caption on the transparent colour.
    int fw = withFrame ? k.W - 2 - 2 * b : k.W, fh = withFrame ? k.H - 2 - 2 * b : k.H;
    k.Face = NewImage(fw, fh, k.Key);
    if (!FPicture->Empty()) {
        TBitmap* pic = FPicture->GetBitmap();
        pic->Transparent = true;
        if (FStretch)
            k.Face->Canvas()->StretchDraw(RECT{0, 0, fw, fh}, pic);
        else
            k.Face->Canvas()->Draw((fw - pic->GetWidth()) / 2, (fh - pic->GetHeight()) / 2, pic);
    }
    if (!GetCaption().empty()) {
        // Black on white, then every dark pixel becomes a pixel of the font
        // colour: letters with hard edges, whatever the font smoothing did.
        TBitmap text;
        text.SetPixelFormat(pf24bit);
        text.SetSize(1, 1);
        TCanvas* tc = text.Canvas();
        tc->Font->Assign(*GetFont());
        tc->Font->Color = clBlack;
        RECT m{0, 0, 0, 0};
        tc->DrawText(GetCaption(), m, DT_CALCRECT);
        // Measured first on a 1x1 bitmap, then sized to the text plus one pixel each way.
        text.SetSize(m.right + 1, m.bottom + 1);
        tc->Brush->Color = clWhite;
        tc->Brush->Style = bsSolid;
        tc->FillRect(RECT{0, 0, text.GetWidth(), text.GetHeight()});
        tc->Brush->Style = bsClear;
        RECT dr{0, 0, text.GetWidth(), text.GetHeight()};
        tc->DrawText(GetCaption(), dr, 0);
        // -1 centres the caption, and the (b + 1) allows for the face's offset into the control.
        // Width 68, text 61 and b 1 give 3 - 2 = 1.
        int x = FCaptionLeft == -1 ? (k.W - text.GetWidth()) / 2 - (b + 1) : FCaptionLeft;
        int y = FCaptionTop == -1 ? (k.H - text.GetHeight()) / 2 - (b + 1) : FCaptionTop;
        TColor ink = GetFont()->Color;
        for (int ty = 0; ty < text.GetHeight(); ++ty) {
            int fy = y + ty;
            if (fy < 0 || fy >= fh) continue;
            const auto* row = static_cast<const uint8_t*>(text.ScanLine(ty));
            auto* dst = static_cast<uint8_t*>(k.Face->ScanLine(fy));
            for (int tx = 0; tx < text.GetWidth(); ++tx) {
                int fx = x + tx;
                const uint8_t* p = row + 3 * tx;
                // A pixel counts as ink when its channels sum below 384, that is, darker than
                // mid-grey on average.
                if (fx < 0 || fx >= fw || p[0] + p[1] + p[2] >= 3 * 128) continue;
                PutPixel(dst + 3 * fx, ink);
            }
        }
    }

    TColor light = 0;
    if (withFrame) {
        light = static_cast<TColor>(ColorToRGB(FLightColor));
        // The light colour must differ from the key, or the outline would be see-through: it is
        // lightened by 8, and darkened by 8 if it still equals the key.
        if (light == k.Key) light = LightenColor(light, 8);
        if (light == k.Key) light = DarkenColor(light, 8);
        // The light outline: the face's runs moved by (B + 1, B + 1), one pixel longer.
        k.Light = NewImage(k.W, k.H, k.Key);
        for (int y = 0; y < fh; ++y) {
            const auto* row = static_cast<const uint8_t*>(k.Face->ScanLine(y));
            int ty = y + b + 1;
            if (ty >= k.H) break;
            auto* dst = static_cast<uint8_t*>(k.Light->ScanLine(ty));
            int x = 0;
            while (x < fw) {
                while (x < fw && PixelToColor(row + 3 * x) == k.Key) ++x;
                if (x == fw) break;
                int s = x;
                while (x < fw && PixelToColor(row + 3 * x) != k.Key) ++x;
                // Example with b 1: a run at x 2..5 (s 2, x 6) fills x 4 to 7 on row y + 2.
                for (int dx = s + b + 1; dx < x + b + 2 && dx < k.W; ++dx) PutPixel(dst + 3 * dx, light);
            }
        }
        // Shadow and rim are the light outline recoloured; using Light as the shape keeps the key
        // pixels untouched.
        k.Shadow = Recolor(k.Light.get(), k.Light.get(), light, FShadowColor, k.Key);
        k.Rim = Recolor(k.Light.get(), k.Light.get(), light, GetColor(), k.Key);
    }

    auto compose = [&](bool pressed) {
        TBmp img = NewImage(k.W, k.H, k.Key);
        // A pressed frame shifts the rim and the face one pixel right and down, except in image
        // style.
        int s = pressed && FStyle != sbsImage ? 1 : 0;
        if (withFrame) {
            // The unpressed push button draws the shadow at offsets b..b+1 and then the light
            // outline over it at offsets -b-1..b.
            if (FStyle == sbsPushBtn && !pressed) {
                for (int y = b; y <= b + 1; ++y)
                    for (int x = b; x <= b + 1; ++x) DrawKeyed(img.get(), k.Shadow.get(), x, y, k.Key);
                for (int y = -b - 1; y <= b; ++y)
                    for (int x = -b - 1; x <= b; ++x) DrawKeyed(img.get(), k.Light.get(), x, y, k.Key);
            } else if (FStyle == sbsPushBtn) {
                if (b == 1) {
                    DrawKeyed(img.get(), k.Shadow.get(), -1, -1, k.Key);
                    DrawKeyed(img.get(), k.Shadow.get(), 0, -1, k.Key);
                    DrawKeyed(img.get(), k.Shadow.get(), -1, 0, k.Key);
                } else {
                    DrawKeyed(img.get(), k.Shadow.get(), 0, 0, k.Key);
                }
            } else if (FStyle == sbsFloatBtn && !pressed) {
                DrawKeyed(img.get(), k.Shadow.get(), 2 * b + 1, 2 * b + 1, k.Key);
            }
            // With a single border the rim is drawn at the nine offsets around the shifted
            // position.
            if (b == 1)
                for (int y = -1; y <= 1; ++y)
                    for (int x = -1; x <= 1; ++x) DrawKeyed(img.get(), k.Rim.get(), x + s, y + s, k.Key);
        }
        // The face goes on last, over the outline and the rim.
        DrawKeyed(img.get(), k.Face.get(), b + k.F + s, b + k.F + s, k.Key);
        return img;
    };

    TBmp normal = compose(false);
    TRgnOwner normalRgn(ImageRegion(normal.get(), k.Key));
    // For push or image style with a frame and a single border, the pressed look uses a rim
    // darkened by 32 and a shadow darkened by 64, both recoloured inside the light outline.
    if (FStyle != sbsFloatBtn && withFrame && b == 1) {
        k.Rim = Recolor(k.Rim.get(), k.Light.get(), GetColor(), DarkenColor(GetColor(), 32), k.Key);
        k.Shadow = Recolor(k.Shadow.get(), k.Light.get(), FShadowColor, DarkenColor(FShadowColor, 64), k.Key);
    }
    TBmp pressed;
    TRgnOwner pressedRgn;
    if (withFrame) {
        pressed = compose(true);
        pressedRgn.Reset(ImageRegion(pressed.get(), k.Key));
        if (FOptions & SioBit(sioHotTrackImage)) {
            // The hot build relightens the rim by half the depth and the shadow by a quarter: 128
            // gives 64 and 32.
            k.Rim = Recolor(k.Light.get(), k.Light.get(), light, LightenColor(GetColor(), FHotLightDepth / 2), k.Key);
            k.Shadow =
                Recolor(k.Light.get(), k.Light.get(), light, LightenColor(FShadowColor, FHotLightDepth / 4), k.Key);
        }
    }
    TBmp hot;
    if (FOptions & SioBit(sioHotTrackImage)) {
        // The face is lightened in place after the normal and pressed images are made, so only the
        // hot image gets it.
        for (int y = 0; y < fh; ++y) {
            auto* row = static_cast<uint8_t*>(k.Face->ScanLine(y));
            for (int x = 0; x < fw; ++x) {
                TColor c = PixelToColor(row + 3 * x);
                if (c != k.Key) PutPixel(row + 3 * x, LightenColor(c, FHotLightDepth));
            }
        }
        hot = compose(false);
    }
    TBmp disabled;
    if (FOptions & SioBit(sioDisableImage)) {
        // Built from the normal image, with each non-key pixel turned to grey.
        disabled = CopyImage(normal.get());
        for (int y = 0; y < disabled->GetHeight(); ++y) {
            auto* row = static_cast<uint8_t*>(disabled->ScanLine(y));
            for (int x = 0; x < disabled->GetWidth(); ++x) {
                TColor c = PixelToColor(row + 3 * x);
                if (c != k.Key) PutPixel(row + 3 * x, GrayColor(c));
            }
        }
    }

    // Everything is made: in with the new, out with the old.
    FNormalImage = std::move(normal);
    FNormalRgn.Reset(normalRgn.Release());
    // Without a frame the old pressed image and region stay, but FPressedBuilt false makes
    // PressedLook and PressedRgn use the normal ones.
    if (withFrame) {
        FPressedImage = std::move(pressed);
        FPressedRgn.Reset(pressedRgn.Release());
    }
    FPressedBuilt = withFrame;
    FHotImage = std::move(hot);
    FDisabledImage = std::move(disabled);
    // Frees the build's bitmaps now rather than at the end of the method.
    k = TBuild{};

    // With the flag set, UpdateRgn composes at once instead of posting, so the new region comes
    // with the new images.
    FRgnUpdating = true;
    {
        struct TClear {
            bool& F;
            ~TClear() { F = false; }
        } clear{FRgnUpdating};
        UpdateRgn();
    }
    Update();
}

// ---- mouse --------------------------------------------------------------------------------------

void TClearControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // At design time presses and drags are ignored, and the base gets nothing.
    if (Designing()) return;
    if (ParentDrag && GetParent() && GetParent()->HandleAllocated()) {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        if (Button == mbLeft) {
            FDragging = true;
            // The grab point is kept in client coordinates for MouseMove.
            FDragOffset = POINT{X, Y};
        }
        return;
    }
    // Image style has no pressed look; for the others the region is redone for the pressed image.
    if (Button == mbLeft && FStyle != sbsImage) {
        FMouseDown = FPressedShown = true;
        FLastMousePos = POINT{X, Y};
        UpdateRgn();
        Invalidate();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TClearControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (Designing()) return;
    if (FDragging) {
        if (X == FDragOffset.x && Y == FDragOffset.y) return;
        TCustomControl::MouseMove(Shift, X, Y);
        if (!FDragging) return;  // the handler ended it
        POINT cur;
        GetCursorPos(&cur);
        POINT o = ClientToScreen(POINT{0, 0});
        TWinControl* p = GetParent();
        // The parent moves by how far the cursor is from the grab point: a client origin at screen
        // x 500, a grab at x 10 and the cursor at x 530 move it 20 right.
        p->SetBounds(p->GetLeft() + cur.x - FDragOffset.x - o.x, p->GetTop() + cur.y - FDragOffset.y - o.y,
                     p->GetWidth(), p->GetHeight());
        Repaint();
        return;
    }
    if (FMouseDown && (X != FLastMousePos.x || Y != FLastMousePos.y)) {
        FLastMousePos = POINT{X, Y};
        TBitmap* shown = FPressedShown ? PressedLook() : FNormalImage.get();
        // Inside means on a non-key pixel of the image now shown; the bounds are checked before
        // the scan line is read.
        bool inside = X >= 0 && Y >= 0 && X < FWidth && Y < FHeight && shown && X < shown->GetWidth() &&
                      Y < shown->GetHeight() &&
                      PixelToColor(static_cast<const uint8_t*>(shown->ScanLine(Y)) + 3 * X) != FTransparentColor;
        // Region and image change only when the cursor crosses the shape's edge.
        if (inside != FPressedShown) {
            FPressedShown = inside;
            UpdateRgn();
            // The parent is updated so the area the region no longer covers is painted.
            if (GetParent()) GetParent()->Update();
            if (!GetEnabled() && (FOptions & SioBit(sioDisableImage)))
                DrawImage(FDisabledImage.get());
            else
                DrawImage(FPressedShown ? PressedLook() : FNormalImage.get());
            PaintGraphicControls();
        }
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TClearControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FDragging) {
        TCustomControl::MouseUp(Button, Shift, X, Y);
        FDragging = false;
        Repaint();
        return;
    }
    FMouseDown = false;
    if (FStyle != sbsImage) {
        UpdateRgn();
        if (GetParent()) GetParent()->Update();
        POINT p;
        GetCursorPos(&p);
        TControl* under = FindControlAtPos(p);
        // Another control now under the cursor is repainted.
        if (under && under != this) under->Invalidate();
    }
    // With the border-and-shadow option on, the base mouse-up runs only when the button is
    // released over the control.
    if (!(FOptions & SioBit(sioBorderAndShadow)) || MouseUpViewUpdate(true))
        TCustomControl::MouseUp(Button, Shift, X, Y);
    Repaint();
}

void TClearControl::Click()
{
    FMouseDown = false;
    if (FStyle != sbsImage) {
        UpdateRgn();
        if (GetParent()) GetParent()->Update();
    }
    // The click goes through only while the cursor is still over the control.
    if (MouseUpViewUpdate(true)) TCustomControl::Click();
    Repaint();
}

// A menu or dialog that took the mouse during a press or a drag ends it.
void TClearControl::EndPress()
{
    // Only a press or drag in progress is redrawn; otherwise the flags are just cleared.
    bool was = FMouseDown || FDragging;
    FMouseDown = FPressedShown = FDragging = false;
    if (!was) return;
    UpdateRgn();
    Invalidate();
}

void TClearControl::MouseEnterLeave(TMessage& m, bool enter)
{
    // The hot look applies only outside design time, with no press, hot tracking on in both
    // places, a usable image and a window.
    bool look = !Designing() && !FMouseDown && (FOptions & SioBit(sioHotTrackImage)) && FHotTrack &&
                (GetEnabled() || !(FOptions & SioBit(sioDisableImage))) && HandleAllocated();
    if (enter && look && !GetCapture()) {
        POINT p;
        GetCursorPos(&p);
        // Shown only when the control itself, not a child, is the one under the cursor.
        if (FindControlAtPos(p) == this) {
            DrawImage(FHotImage.get());
            PaintGraphicControls();
        }
    } else if (!enter && look) {
        DrawImage(FNormalImage.get());
        PaintGraphicControls();
    }
    // The base sees the message before OnMouseEnter or OnMouseLeave runs.
    TCustomControl::Dispatch(m);
    TNotifyEvent& ev = enter ? OnMouseEnter : OnMouseLeave;
    if (ev) ev(this);
}

void TClearControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_UPDATERGN: CMUpdateRgn(); return;
    case CM_MOUSEENTER: MouseEnterLeave(Message, true); return;
    case CM_MOUSELEAVE: MouseEnterLeave(Message, false); return;
    case CM_CAPTURELOST:
        EndPress();
        break;
    case WM_CAPTURECHANGED:
        // Mouse-up and click paint while the window still holds the mouse,
        // when no hot look may show; once it is let go the look is the
        // cursor's again.
        TCustomControl::Dispatch(Message);
        if (!FMouseDown && !FDragging) Invalidate();
        return;
    case CM_CHILDCHANGED:
        // The region holds the children where they are and as they show;
        // what a windowless child paints counts where its pixels make the shape.
        if (Message.LParam == 0 || FChildGraphicsTrans) UpdateRgn();
        return;
    case CM_ENABLEDCHANGED: Invalidate(); break;
    case CM_PARENTCHAINCHANGED: {
        // The form's outline is this control's only while it is on that form.
        TWinControl* top = TopParent();
        // Every other form this control tagged is released; the form it now sits on keeps its
        // outline.
        ReleaseFormRgns(this, top && top->HandleAllocated() ? top->Handle() : nullptr);
        break;
    }
    case CM_SHOWINGCHANGED:
        TCustomControl::Dispatch(Message);
        // A hidden control builds no region; the region is composed when the control shows again.
        if (GetVisible()) UpdateRgn();
        return;
    case CM_CONTROLCHANGE:
        // LParam 0 means a removal, with the control in WParam; that control is left out of the
        // region while it is still listed.
        if (Message.LParam == 0) {
            FRemovingControl = reinterpret_cast<TControl*>(Message.WParam);
            UpdateRgn();
            FRemovingControl = nullptr;
        } else {
            UpdateRgn();
        }
        Invalidate();
        return;
    default: break;
    }
    TCustomControl::Dispatch(Message);
}

// ---- button and panel ------------------------------------------------------------------------

TClearButton::TClearButton(TComponent* AOwner) : TClearControl(AOwner)
{
    FStyle = sbsPushBtn;
    FOptions = sioAll;
    SetParentFont(false);
    // The font is set inside a batch, so it costs one rebuild, at EndUpdate.
    BeginUpdate();
    GetFont()->SetSize(20);
    GetFont()->Color = clGreen;
    GetFont()->Style = 1u << fsBold;
    GetFont()->Changed();
    EndUpdate();
}

TClearPanel::TClearPanel(TComponent* AOwner) : TClearControl(AOwner)
{
    // The panel has no pressed look, takes child controls, and has no size cap and no border.
    FStyle = sbsImage;
    ControlStyle |= csAcceptsControls;
    FOptions = SioBit(sioHotTrackImage);
    FMaxWidth = FMaxHeight = 0;
    FBorderStyle = bsNone;
}

void TClearPanel::DoAutoSizeArrange(int W, int H)
{
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Example: a child at left 100 and 50 wide makes the width at least 150.
        W = std::max(W, c->GetLeft() + c->GetWidth());
        H = std::max(H, c->GetTop() + c->GetHeight());
    }
    TClearControl::DoAutoSizeArrange(W, H);
}

// ---- published ----------------------------------------------------------------------------------

namespace {

const TEnumInfo StyleNames{"sbsPushBtn", "sbsFloatBtn", "sbsImage"};
const TEnumInfo AlignNames{"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};

}  // namespace

// ParentColor and ParentFont are listed by the descendants, each after the
// colour or font it follows: reading Color or Font ends them, so they must
// be read last to stay on.
PUBLISHED(TClearControl, TCustomControl)
{
    p.Int("Cursor", [](TClearControl* c) { return c->Cursor; }, [](TClearControl* c, int v) { c->Cursor = v; },
          CursorIdents, crDefault);
}

// What the button and the panel share, in the order each lists it.
template <class C> static void PublishClearCommon(TPublisher<C>& p)
{
    // In stored forms HotTrack defaults to on and HotLightDepth to 128.
    p.Bool("HotTrack", &TClearControl::GetHotTrack, &TClearControl::SetHotTrack, true);
    p.Int("HotLightDepth", &TClearControl::GetHotLightDepth, &TClearControl::SetHotLightDepth, 128);
}

template <class C> static void PublishClearEvents(TPublisher<C>& p)
{
    // A font read from the stream is copied into the control's own font.
    p.Object("Font", &TControl::GetFont, [](C* c, TFont* v) { c->SetFont(*v); });
    p.Bool("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont, false);
    p.Bool("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint, false);
    p.Bool("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint, true);
    p.Event("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    p.Event("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    p.Event("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    p.Event("OnMouseEnter", &TClearControl::OnMouseEnter, &TClearControl::OnMouseEnter);
    p.Event("OnMouseLeave", &TClearControl::OnMouseLeave, &TClearControl::OnMouseLeave);
}

PUBLISHED(TClearButton, TClearControl)
{
    p.Bool("AutoSize", &TClearControl::GetAutoSize, &TClearControl::SetAutoSize, true);
    p.Enum("BorderStyle", &TClearControl::GetBorderStyle, &TClearControl::SetBorderStyle, BorderStyleNames, bsSingle);
    p.Object("Picture", &TClearControl::GetPicture, &TClearControl::SetPicture);
    p.Int("CaptionLeft", &TClearControl::GetCaptionLeft, &TClearControl::SetCaptionLeft, -1);
    p.Int("CaptionTop", &TClearControl::GetCaptionTop, &TClearControl::SetCaptionTop, -1);
    p.Enum("Style", &TClearControl::GetStyle, &TClearControl::SetStyle, StyleNames);
    p.Int("TransparentColor", &TClearControl::GetTransColor, &TClearControl::SetTransColor, ColorIdents, clFuchsia);
    PublishClearCommon(p);
    p.Int("ShadowColor", &TClearControl::GetShadowColor, &TClearControl::SetShadowColor, ColorIdents, clBtnShadow);
    p.Int("LightColor", &TClearControl::GetLightColor, &TClearControl::SetLightColor, ColorIdents, clBtnHighlight);
    p.Bool("Stretch", &TClearControl::GetStretch, &TClearControl::SetStretch, false);
    p.Int("Color", &TControl::GetColor, &TControl::SetColor, ColorIdents, clBtnFace);
    p.Bool("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor, false);
    p.String("Caption", &TControl::GetCaption, &TControl::SetCaption);
    PublishDragSettings(p);
    PublishAnchors(p);
    PublishClearEvents(p);
}

PUBLISHED(TClearPanel, TClearControl)
{
    p.Bool("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor, false);  // it stores no Color
    p.Enum("Align", &TControl::GetAlign, &TControl::SetAlign, AlignNames, alNone);
    p.Bool("AutoSize", &TClearControl::GetAutoSize, &TClearControl::SetAutoSize, true);
    p.String("Caption", &TControl::GetCaption, &TControl::SetCaption);
    p.Int("CaptionLeft", &TClearControl::GetCaptionLeft, &TClearControl::SetCaptionLeft, -1);
    p.Int("CaptionTop", &TClearControl::GetCaptionTop, &TClearControl::SetCaptionTop, -1);
    p.Bool("ChildGraphicsTrans", &TClearControl::GetChildGraphicsTrans, &TClearControl::SetChildGraphicsTrans);
    PublishDragSettings(p);
    p.Bool("FormTrans", &TClearControl::GetFormTrans, &TClearControl::SetFormTrans);
    PublishClearCommon(p);
    p.Bool("Stretch", &TClearControl::GetStretch, &TClearControl::SetStretch, false);
    p.Int("TransparentColor", &TClearControl::GetTransColor, &TClearControl::SetTransColor, ColorIdents, clFuchsia);
    // ParentDrag is a field, so the same member serves to read and to write it.
    p.Bool("ParentDrag", &TClearControl::ParentDrag, &TClearControl::ParentDrag);
    p.Object("Picture", &TClearControl::GetPicture, &TClearControl::SetPicture);
    PublishClearEvents(p);
}

void ClearCtrl::Register()
{
    // Only a form designer would put these on its component palette.
}

// Form resources name these classes; the programs register them at start.
static const TClassRegistration<TClearButton, TClearPanel> kzClearctrlClasses;
