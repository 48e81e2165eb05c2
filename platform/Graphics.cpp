/*
 * Implements GDI drawing: fonts, brushes and pens that make their handles only when asked and
 * remake them after their fields change, a canvas that keeps them selected in its DC, and bitmaps
 * held as DIB sections whose pixels can be reached directly. A drawing call asks RequireState for
 * the objects it needs, and a stale handle is taken out of the DC before it is replaced. Each
 * change of a bitmap's size, format or colour table first builds a complete TImage, then hands it
 * over through Adopt, which swaps the DIB in the canvas's memory DC and raises OnChange. Pixels
 * move between layouts through TPixelCodec. Bitmaps read and write BMP streams, which also serve
 * as their stored form data and as the source for bitmap resources.
 */
#include "Graphics.h"

#include "FormStream.h"
#include "TypInfo.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

namespace {

// Pixel data we agree to hold in one bitmap. Larger sizes come only from a
// damaged file or a runaway computation, and would fail later in GDI anyway.
const int64_t kMaxImageBytes = int64_t(1) << 30;

// GDI text calls take an int count, so a longer string is passed as INT_MAX characters rather than
// wrapping to a negative count.
int Len(const std::string& s) { return s.size() > size_t(INT_MAX) ? INT_MAX : static_cast<int>(s.size()); }

// Bits per pixel for a format. pf15bit shares 16 bits with pf16bit (one bit unused), and pfDevice,
// pf32bit and pfCustom all fall to 32.
int BitsOf(TPixelFormat pf)
{
    switch (pf) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
    }
}

// Fills m with the red, green and blue masks of a format: 5-5-5 for pf15bit, 5-6-5 for pf16bit,
// and 8 bits per channel for everything else (24 and 32-bit).
void StandardMasks(TPixelFormat pf, DWORD* m)
{
    if (pf == pf15bit) {
        m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F;
    } else if (pf == pf16bit) {
        m[0] = 0xF800, m[1] = 0x07E0, m[2] = 0x001F;
    } else {
        m[0] = 0xFF0000, m[1] = 0x00FF00, m[2] = 0x0000FF;
    }
}

RGBQUAD Quad(int r, int g, int b)
{
    RGBQUAD q;
    q.rgbRed = static_cast<BYTE>(r), q.rgbGreen = static_cast<BYTE>(g), q.rgbBlue = static_cast<BYTE>(b);
    q.rgbReserved = 0;
    return q;
}

// Colour tables a palette bitmap gets when nobody gave it one: black and
// white; the sixteen colours of the standard VGA palette; those sixteen, a
// 6x6x6 colour cube and a ramp of greys.
std::vector<RGBQUAD> DefaultColors(int bits)
{
    static const int vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                   {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                   {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                   {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // Each size extends the one before: 1-bit returns early with two entries, 4-bit returns the 16
    // VGA entries, and 8-bit adds to them.
    std::vector<RGBQUAD> c;
    if (bits == 1) return {Quad(0, 0, 0), Quad(255, 255, 255)};
    for (auto& v : vga) c.push_back(Quad(v[0], v[1], v[2]));
    if (bits == 4) return c;
    // The steps of 51 give 0, 51, ..., 255 on each axis, which makes 216 entries, 232 with the VGA
    // ones.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) c.push_back(Quad(r * 51, g * 51, b * 51));
    // Fills the last 24 slots with greys from 8 to 238 in steps of 10, so the table ends at
    // exactly 256 entries.
    for (int i = 0; c.size() < 256; ++i) c.push_back(Quad(8 + i * 10, 8 + i * 10, 8 + i * 10));
    return c;
}

// One colour channel of a 16 or 32-bit pixel, from its bit mask.
struct TChannel {
    int Shift = 0;
    int Width = 0;
};

// Finds the lowest set bit (Shift), then counts the set bits that follow (Width). Mask 0x07E0
// gives Shift 5 and Width 6. A zero mask gives Width 0, which Expand and Compress turn into 0. The
// second loop stops at bit 31 so it never shifts by 32.
TChannel ChannelOf(DWORD mask)
{
    TChannel c;
    if (!mask) return c;
    while (!((mask >> c.Shift) & 1)) ++c.Shift;
    while (c.Shift + c.Width < 32 && ((mask >> (c.Shift + c.Width)) & 1)) ++c.Width;
    return c;
}

// A narrow channel is widened by repeating its bits (31 of 5 bits is 255),
// the way GDI itself reads such pixels, so our colours match its own.
BYTE Expand(uint32_t v, TChannel c)
{
    // A channel with no mask bits contributes nothing to the colour.
    if (!c.Width) return 0;
    uint32_t x = (v >> c.Shift) & (c.Width >= 32 ? 0xFFFFFFFFu : ((1u << c.Width) - 1));
    // Eight or more bits: keep the top eight. A 10-bit value 1023 shifts right by 2 to 255.
    if (c.Width >= 8) return static_cast<BYTE>(x >> (c.Width - 8));
    uint32_t r = 0;
    int filled = 0;
    // Repeats the bits until at least eight are filled, then keeps the top eight. Value 16 of 5
    // bits: 16, then 16<<5|16 = 528 over 10 bits, >>2 = 132. Value 31 gives 1023 >> 2 = 255.
    while (filled < 8) {
        r = (r << c.Width) | x;
        filled += c.Width;
    }
    return static_cast<BYTE>(r >> (filled - 8));
}

uint32_t Compress(BYTE v, TChannel c)
{
    if (!c.Width) return 0;
    uint64_t max = c.Width >= 32 ? 0xFFFFFFFFull : ((1ull << c.Width) - 1);
    // Scales 0..255 down to the channel's range with rounding, then moves it into place. For 5
    // bits, 255 gives (7905+127)/255 = 31 and 128 gives 4095/255 = 16. The 64-bit max keeps v*max
    // from overflowing when a channel is 32 bits wide.
    return static_cast<uint32_t>(((v * max + 127) / 255) << c.Shift);
}

uint32_t ReadRaw(const uint8_t* row, int x, int bits)
{
    switch (bits) {
    // Pixels are packed from the high bit down: x = 0 is bit 7 of byte 0, and x = 9 is bit 6 of
    // byte 1.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // An even x is the high nibble and an odd x the low one.
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    // Multi-byte pixels are little-endian, as in a DIB.
    case 16: return row[2 * x] | (row[2 * x + 1] << 8);
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (static_cast<uint32_t>(row[3 * x + 2]) << 16);
    default: {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    }
}

// The mirror of ReadRaw. Sub-byte formats change only their own bits and keep the neighbouring
// pixels that share the byte. Only the low bits of v that the format holds are stored.
void WriteRaw(uint8_t* row, int x, int bits, uint32_t v)
{
    switch (bits) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>(v ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (v & 0x0F));
        else
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
        break;
    case 8: row[x] = static_cast<uint8_t>(v); break;
    case 16:
        row[2 * x] = static_cast<uint8_t>(v);
        row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        break;
    case 24:
        row[3 * x] = static_cast<uint8_t>(v);
        row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
        break;
    default: std::memcpy(row + 4 * x, &v, 4); break;
    }
}

// Turns raw pixel values of one layout into colours and back.
class TPixelCodec {
public:
    // FColors is held by reference, so the table passed in must outlive the codec. Masks only
    // matter above 8 bits.
    TPixelCodec(int bits, const DWORD* masks, const std::vector<RGBQUAD>& colors)
        : FBits(bits), FColors(colors)
    {
        for (int i = 0; i < 3; ++i) FCh[i] = ChannelOf(masks[i]);
    }

    COLORREF Color(uint32_t v) const
    {
        if (FBits <= 8) {
            // An index outside the colour table reads as black rather than past the end of the
            // table.
            if (v >= FColors.size()) return 0;
            const RGBQUAD& q = FColors[v];
            return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
        return RGB(Expand(v, FCh[0]), Expand(v, FCh[1]), Expand(v, FCh[2]));
    }

    uint32_t Raw(COLORREF c)
    {
        // Above 8 bits a colour packs straight into the channels. Palette formats need a search
        // for the nearest entry, below.
        if (FBits > 8) return Compress(GetRValue(c), FCh[0]) | Compress(GetGValue(c), FCh[1]) | Compress(GetBValue(c), FCh[2]);
        // The search is linear in the table size, so its answers are cached per COLORREF.
        // Converting a whole image repeats the same few colours many times.
        auto it = FNearest.find(c);
        if (it != FNearest.end()) return it->second;
        uint32_t best = 0;
        long bestDist = LONG_MAX;
        // Picks the entry with the smallest squared RGB distance. On a tie the earlier index wins
        // because the comparison is strict.
        for (size_t i = 0; i < FColors.size(); ++i) {
            long dr = long(GetRValue(c)) - FColors[i].rgbRed, dg = long(GetGValue(c)) - FColors[i].rgbGreen,
                 db = long(GetBValue(c)) - FColors[i].rgbBlue;
            long d = dr * dr + dg * dg + db * db;
            if (d < bestDist) bestDist = d, best = static_cast<uint32_t>(i);
        }
        FNearest.emplace(c, best);
        return best;
    }

private:
    int FBits;
    const std::vector<RGBQUAD>& FColors;
    TChannel FCh[3];
    std::unordered_map<COLORREF, uint32_t> FNearest;
};

template <class T>
void Read(TStream& s, T& v)
{
    // Reads exactly sizeof v bytes. TStream::ReadBuffer is expected to raise on a short read,
    // which ends loading.
    s.ReadBuffer(&v, static_cast<int32_t>(sizeof v));
}

}  // namespace

COLORREF ColorToRGB(TColor c)
{
    // A negative TColor names a system colour, whose index is in the low byte. Any other value is
    // an RGB value with the top byte dropped.
    if (c < 0) return GetSysColor(c & 0xFF);
    return static_cast<COLORREF>(c) & 0xFFFFFF;
}

void TGraphicsObject::Changed()
{
    if (OnChange) OnChange(this);
}

// ---- TFont ---------------------------------------------------------------------

TFont::TFont() : Name("ＭＳ Ｐゴシック") {}

TFont::~TFont()
{
    if (FHandle) DeleteObject(FHandle);
}

// Converts the negative pixel Height to points at 96 pixels per inch, rounding to nearest. Height
// -15 gives (1080+48)/96 = 11, and -16 gives 12.
int TFont::GetSize() const { return static_cast<int>(-(int64_t(Height) * 72 + (Height < 0 ? -48 : 48)) / 96); }

void TFont::SetSize(int points)
{
    // The inverse of GetSize: points to a negative pixel height, rounded to nearest and clamped to
    // int. 12 points gives -(1152+36)/72 = -16, and 9 gives -12.
    int64_t h = -(int64_t(points) * 96 + (points < 0 ? -36 : 36)) / 72;
    Height = static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, h)));
}

bool TFont::HandleStale() const
{
    // The font's fields are public and change without notice, so staleness is found by comparing
    // them with the values the handle was made from.
    return FHandle && (Name != FMadeName || Height != FMadeHeight || Charset != FMadeCharset || Style != FMadeStyle);
}

HFONT TFont::Handle()
{
    if (FHandle && !HandleStale()) return FHandle;
    LOGFONTA lf{};
    lf.lfHeight = Height;
    // Style is a bit set indexed by the fs... enumerators.
    lf.lfWeight = (Style & (1u << fsBold)) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (Style & (1u << fsItalic)) ? TRUE : FALSE;
    lf.lfUnderline = (Style & (1u << fsUnderline)) ? TRUE : FALSE;
    lf.lfStrikeOut = (Style & (1u << fsStrikeOut)) ? TRUE : FALSE;
    lf.lfCharSet = Charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // A face name longer than the field is cut before a whole character, never
    // between the two bytes of a Shift-JIS one.
    size_t n = 0;
    while (n < Name.size()) {
        size_t step = (IsDBCSLeadByte(static_cast<BYTE>(Name[n])) && n + 1 < Name.size()) ? 2 : 1;
        // LF_FACESIZE-1 leaves the last byte of the zero-initialised lfFaceName as the terminator.
        if (n + step > LF_FACESIZE - 1) break;
        n += step;
    }
    std::memcpy(lf.lfFaceName, Name.data(), n);
    // The new font is made before the old handle is deleted, so a failure throws and leaves the
    // previous handle in use.
    HFONT h = CreateFontIndirectA(&lf);
    if (!h) throw EOutOfResources("フォントを作成できません");
    if (FHandle) DeleteObject(FHandle);
    FHandle = h;
    FMadeName = Name, FMadeHeight = Height, FMadeCharset = Charset, FMadeStyle = Style;
    return h;
}

void TFont::Assign(const TFont& source)
{
    // Assigning to itself would still raise Changed without this check.
    if (&source == this) return;
    Name = source.Name, Height = source.Height, Charset = source.Charset, Color = source.Color,
    Style = source.Style;
    Changed();
}

// ---- TBrush, TPen ----------------------------------------------------------------

TBrush::~TBrush()
{
    // A clear brush uses the stock NULL_BRUSH, which belongs to the system and is never deleted.
    if (FHandle && FMadeStyle != bsClear) DeleteObject(FHandle);
}

bool TBrush::HandleStale() const { return FHandle && (Color != FMadeColor || Style != FMadeStyle); }

HBRUSH TBrush::Handle()
{
    if (FHandle && !HandleStale()) return FHandle;
    HBRUSH h;
    // Each style other than clear and solid maps by its offset from bsHorizontal onto the HS_
    // hatch constants counted from HS_HORIZONTAL.
    if (Style == bsClear)
        h = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    else if (Style == bsSolid)
        h = CreateSolidBrush(ColorToRGB(Color));
    else
        h = CreateHatchBrush(HS_HORIZONTAL + (Style - bsHorizontal), ColorToRGB(Color));
    if (!h) throw EOutOfResources("ブラシを作成できません");
    // The same ownership rule as the destructor: only a brush this object created is deleted.
    if (FHandle && FMadeStyle != bsClear) DeleteObject(FHandle);
    FHandle = h, FMadeColor = Color, FMadeStyle = Style;
    return h;
}

void TBrush::Assign(const TBrush& source)
{
    if (&source == this) return;
    Color = source.Color, Style = source.Style;
    Changed();
}

TPen::~TPen()
{
    if (FHandle && FMadeStyle != psClear) DeleteObject(FHandle);
}

bool TPen::HandleStale() const
{
    return FHandle && (Color != FMadeColor || Width != FMadeWidth || Style != FMadeStyle);
}

HPEN TPen::Handle()
{
    if (FHandle && !HandleStale()) return FHandle;
    // Pen styles map by their offset from psSolid onto PS_ constants. A negative Width is treated
    // as 0, which GDI draws one pixel wide.
    HPEN h = Style == psClear ? static_cast<HPEN>(GetStockObject(NULL_PEN))
                              : CreatePen(PS_SOLID + (Style - psSolid), std::max(0, Width), ColorToRGB(Color));
    if (!h) throw EOutOfResources("ペンを作成できません");
    // As with brushes, the stock NULL_PEN of a clear pen is never deleted.
    if (FHandle && FMadeStyle != psClear) DeleteObject(FHandle);
    FHandle = h, FMadeColor = Color, FMadeWidth = Width, FMadeStyle = Style;
    return h;
}

void TPen::Assign(const TPen& source)
{
    if (&source == this) return;
    Color = source.Color, Width = source.Width, Style = source.Style;
    Changed();
}

// ---- TCanvas ---------------------------------------------------------------------

TCanvas::TCanvas() : Font(new TFont), Brush(new TBrush), Pen(new TPen) {}

TCanvas::~TCanvas()
{
    // The font, brush and pen must leave the DC before their destructors delete their handles, so
    // deselecting comes before the deletes.
    DeselectObjects();
    delete Font;
    delete Brush;
    delete Pen;
}

HDC TCanvas::GetHandle()
{
    // CreateHandle is virtual. A bitmap canvas makes its memory DC here, and a canvas with no
    // handle of its own makes nothing and throws just below.
    if (!FHandle) CreateHandle();
    if (!FHandle) throw EInvalidOperation("キャンバスに描画できません");
    return FHandle;
}

void TCanvas::SetHandle(HDC dc)
{
    // Without this check, setting the same DC again would deselect our objects from it for
    // nothing.
    if (dc == FHandle) return;
    // Our objects are put back out of the old DC, restoring what it held, before the new DC is
    // taken. A DC given back to its owner keeps no reference to our handles.
    DeselectObjects();
    FHandle = dc;
}

void TCanvas::DeselectObjects()
{
    if (FHandle) {
        // FOld... hold the objects that were in the DC before our first selection. Restoring them
        // is what frees ours.
        if (FCurFont) SelectObject(FHandle, FOldFont);
        if (FCurBrush) SelectObject(FHandle, FOldBrush);
        if (FCurPen) SelectObject(FHandle, FOldPen);
    }
    FOldFont = FOldBrush = FOldPen = nullptr;
    FCurFont = FCurBrush = FCurPen = nullptr;
}

// Our objects stay selected between calls. A font, brush or pen whose fields
// changed is about to delete its handle and make a new one; the old one is
// taken out of the DC first, since a selected object must not be deleted.
HDC TCanvas::RequireState(unsigned what)
{
    HDC dc = GetHandle();
    // cur is what we last selected and old is what the DC held before our first selection. If our
    // object is stale it is swapped back out before make() deletes it.
    auto require = [dc](bool stale, HGDIOBJ& cur, HGDIOBJ& old, UINT type, auto&& make) {
        if (cur && stale) {
            SelectObject(dc, old);
            cur = nullptr;
        }
        HGDIOBJ h = make();
        // Reselects when the handle changed or when other code selected something else into the DC
        // behind our back.
        if (cur != h || GetCurrentObject(dc, type) != h) {
            HGDIOBJ prev = SelectObject(dc, h);
            // Only the first selection records the DC's original object, so later swaps never
            // overwrite it with one of ours.
            if (!cur) old = prev;
            cur = h;
        }
    };
    if (what & stFont) {
        require(Font->HandleStale(), FCurFont, FOldFont, OBJ_FONT, [this] { return Font->Handle(); });
        // Text colour is DC state rather than part of the font handle, so it is set on every call.
        SetTextColor(dc, ColorToRGB(Font->Color));
    }
    if (what & stBrush)
        require(Brush->HandleStale(), FCurBrush, FOldBrush, OBJ_BRUSH, [this] { return Brush->Handle(); });
    if (what & stPen) require(Pen->HandleStale(), FCurPen, FOldPen, OBJ_PEN, [this] { return Pen->Handle(); });
    return dc;
}

void TCanvas::FillRect(const RECT& r)
{
    // The stBrush request is needed even though FillRect takes the brush directly: a stale brush
    // has to be deselected before Handle() deletes it.
    HDC dc = RequireState(stBrush);
    ::FillRect(dc, &r, Brush->Handle());
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    HDC dc = RequireState(stPen | stBrush);
    ::Rectangle(dc, x1, y1, x2, y2);
}

// MoveTo needs no font, brush or pen, so it takes the bare handle.
void TCanvas::MoveTo(int x, int y) { MoveToEx(GetHandle(), x, y, nullptr); }

void TCanvas::LineTo(int x, int y)
{
    HDC dc = RequireState(stPen);
    ::LineTo(dc, x, y);
}

TColor TCanvas::GetPixel(int x, int y)
{
    COLORREF c = ::GetPixel(GetHandle(), x, y);
    // CLR_INVALID, returned for instance for a point outside the clipping region, is reported as
    // clNone.
    return c == CLR_INVALID ? clNone : static_cast<TColor>(c);
}

void TCanvas::SetPixel(int x, int y, TColor c) { ::SetPixel(GetHandle(), x, y, ColorToRGB(c)); }

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    HDC dc = RequireState(stFont | stBrush);
    // A clear brush draws text without a background. Any other brush fills the text cells with its
    // colour.
    if (Brush->Style == bsClear) {
        SetBkMode(dc, TRANSPARENT);
    } else {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, ColorToRGB(Brush->Color));
    }
    ::TextOutA(dc, x, y, text.data(), Len(text));
}

void TCanvas::TextRect(const RECT& r, int x, int y, const std::string& text)
{
    HDC dc = RequireState(stFont | stBrush);
    UINT options = ETO_CLIPPED;
    if (Brush->Style == bsClear) {
        SetBkMode(dc, TRANSPARENT);
    } else {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, ColorToRGB(Brush->Color));
        // ETO_OPAQUE fills the whole of r with the background colour, not just the cells behind
        // the text. ETO_CLIPPED keeps glyphs inside r.
        options |= ETO_OPAQUE;
    }
    ExtTextOutA(dc, x, y, options, &r, text.data(), static_cast<UINT>(Len(text)), nullptr);
}

SIZE TCanvas::TextExtent(const std::string& text)
{
    SIZE sz{0, 0};
    GetTextExtentPoint32A(RequireState(stFont), text.data(), Len(text), &sz);
    return sz;
}

void TCanvas::Draw(int x, int y, TBitmap* bmp)
{
    if (!bmp) return;
    // The target rectangle is the bitmap's own size, so the image is drawn unscaled.
    BitmapBlt(RECT{x, y, x + bmp->GetWidth(), y + bmp->GetHeight()}, bmp);
}

void TCanvas::StretchDraw(const RECT& r, TBitmap* bmp) { BitmapBlt(r, bmp); }

void TCanvas::BitmapBlt(const RECT& r, TBitmap* bmp)
{
    if (!bmp || bmp->Empty()) return;
    HDC dst = GetHandle();
    // The bitmap can be selected into one DC only: its own canvas's.
    HDC src = bmp->Canvas()->GetHandle();
    int w = r.right - r.left, h = r.bottom - r.top;
    // Whole pixels only: a face or glyph keeps its hard edges when stretched.
    int oldMode = SetStretchBltMode(dst, COLORONCOLOR);
    // A transparent bitmap drops every source pixel of its transparent colour. Otherwise the copy
    // uses the canvas's CopyMode raster operation.
    if (bmp->Transparent)
        GdiTransparentBlt(dst, r.left, r.top, w, h, src, 0, 0, bmp->GetWidth(), bmp->GetHeight(),
                          ColorToRGB(bmp->GetTransparentColor()));
    else
        StretchBlt(dst, r.left, r.top, w, h, src, 0, 0, bmp->GetWidth(), bmp->GetHeight(),
                   static_cast<DWORD>(CopyMode));
    // SetStretchBltMode returns 0 on failure, in which case the mode was never changed and there
    // is nothing to restore.
    if (oldMode) SetStretchBltMode(dst, oldMode);
}

void TCanvas::CopyRect(const RECT& dest, TCanvas* source, const RECT& sourceRect)
{
    if (!source) return;
    HDC dst = GetHandle();
    HDC src = source->GetHandle();
    // Same whole-pixel stretching as BitmapBlt. The source and target rectangles may differ in
    // size.
    int oldMode = SetStretchBltMode(dst, COLORONCOLOR);
    StretchBlt(dst, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, src, sourceRect.left,
               sourceRect.top, sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top,
               static_cast<DWORD>(CopyMode));
    if (oldMode) SetStretchBltMode(dst, oldMode);
}

// ---- TBitmap ---------------------------------------------------------------------

// The canvas of a bitmap owns a memory DC and keeps the bitmap's current DIB
// selected into it (the DIB of the moment: size and format changes replace it).
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
    ~TBitmapCanvas() override
    {
        if (!FDC) return;
        // Order matters here: first our font, brush and pen leave the DC, then the DIB, and only
        // then is the DC deleted.
        SetHandle(nullptr);
        SelectBitmap(nullptr);
        DeleteDC(FDC);
    }

    // 0 takes the current DIB out of the DC, so that it may be deleted.
    void SelectBitmap(HBITMAP h)
    {
        // Before CreateHandle makes the DC there is nothing to select into, and the DIB is
        // selected when the DC is made.
        if (!FDC) return;
        if (h) {
            HGDIOBJ old = SelectObject(FDC, h);
            // Records only the DC's original bitmap. Switching from one of our DIBs to the next
            // does not overwrite it.
            if (!FOldBitmap) FOldBitmap = old;
        } else if (FOldBitmap) {
            SelectObject(FDC, FOldBitmap);
            FOldBitmap = nullptr;
        }
    }

protected:
    void CreateHandle() override
    {
        if (!FDC) {
            // A memory DC of its own, not compatible with any display, so
            // drawing works where there is none.
            FDC = CreateCompatibleDC(nullptr);
            if (!FDC) throw EOutOfResources("描画用のデバイスコンテキストを作成できません");
            // The DIB selected into the memory DC is the surface that canvas drawing lands on.
            SelectBitmap(FBitmap->Handle());
        }
        SetHandle(FDC);
    }

private:
    TBitmap* FBitmap;
    HDC FDC = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
};

// A DIB section not yet given to a bitmap: built completely first, so that
// a failure leaves the bitmap as it was.
struct TBitmap::TImage {
    // The image owns Handle until Adopt takes it. If a throw leaves it unadopted, the destructor
    // deletes it.
    HBITMAP Handle = nullptr;
    uint8_t* Bits = nullptr;
    int Width = 0, Height = 0, Stride = 0;
    TPixelFormat PixelFormat = pfDevice;
    int BitCount = 32;
    DWORD Masks[3] = {0xFF0000, 0xFF00, 0xFF};
    std::vector<RGBQUAD> Colors;

    TImage(int w, int h, TPixelFormat pf, int bits, const DWORD* masks, std::vector<RGBQUAD> colors);
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;
    ~TImage()
    {
        if (Handle) DeleteObject(Handle);
    }
    // DIBs are stored bottom-up (positive biHeight), so top row 0 lies in the last Stride bytes of
    // the block.
    uint8_t* Row(int y) { return Bits + int64_t(Height - 1 - y) * Stride; }  // y = 0 is the top row
};

TBitmap::TImage::TImage(int w, int h, TPixelFormat pf, int bits, const DWORD* masks, std::vector<RGBQUAD> colors)
    : PixelFormat(pf), BitCount(bits), Colors(std::move(colors))
{
    std::copy(masks, masks + 3, Masks);
    // A zero or negative size gives an image with no handle, which Adopt turns into an empty
    // bitmap that still keeps its format and colour table.
    if (w <= 0 || h <= 0) return;
    // Rows are padded to whole 32-bit words. A width of 10 at 24 bits gives (240+31)/32*4 = 32
    // bytes.
    int64_t stride = (int64_t(w) * bits + 31) / 32 * 4;
    if (stride * h > kMaxImageBytes) throw EOutOfResources("ビットマップが大きすぎます");
    // Room for the header and the largest colour table. Three masks fit in the first bytes of the
    // same area.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = w;
    bi->bmiHeader.biHeight = h;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = static_cast<WORD>(bits);
    if (bits <= 8) {
        bi->bmiHeader.biClrUsed = static_cast<DWORD>(Colors.size());
        std::copy(Colors.begin(), Colors.end(), bi->bmiColors);
    } else if (pf == pf16bit || pf == pfCustom) {
        bi->bmiHeader.biCompression = BI_BITFIELDS;
        std::memcpy(bi->bmiColors, Masks, sizeof Masks);
    }
    void* p = nullptr;
    Handle = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &p, nullptr, 0);
    if (!Handle || !p) throw EOutOfResources("ビットマップを作成できません");
    Bits = static_cast<uint8_t*>(p);
    Width = w, Height = h, Stride = static_cast<int>(stride);
    // A new image starts black, or index 0 for palette formats.
    std::memset(Bits, 0, static_cast<size_t>(stride * h));
}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap()
{
    // The canvas goes first: its destructor takes the DIB out of its DC, so that the delete below
    // succeeds.
    FCanvas.reset();
    if (FHandle) DeleteObject(FHandle);
}

void TBitmap::Adopt(TImage&& img)
{
    // The old DIB is deselected before it is deleted, since a DIB still selected into a DC cannot
    // be deleted.
    if (FCanvas) FCanvas->SelectBitmap(nullptr);
    if (FHandle) DeleteObject(FHandle);
    FHandle = img.Handle, FBits = img.Bits;
    img.Handle = nullptr;
    FWidth = img.Width, FHeight = img.Height, FStride = img.Stride;
    FPixelFormat = img.PixelFormat, FBitCount = img.BitCount;
    std::copy(img.Masks, img.Masks + 3, FMasks);
    FColors = std::move(img.Colors);
    // An empty image has no handle, and the DC then keeps its original bitmap.
    if (FCanvas && FHandle) FCanvas->SelectBitmap(FHandle);
    Changed();
}

void TBitmap::Changed()
{
    if (OnChange) OnChange(this);
}

void TBitmap::SetSize(int w, int h)
{
    w = std::max(0, w), h = std::max(0, h);
    if (w == FWidth && h == FHeight) return;
    // A palette bitmap with no table gets the default one, so that CreateDIBSection receives
    // colours.
    if (FColors.empty() && FBitCount <= 8) FColors = DefaultColors(FBitCount);
    TImage img(w, h, FPixelFormat, FBitCount, FMasks, FColors);
    // Keeps the overlap of the old and new pixels: rows up to the smaller height, bytes up to the
    // smaller width. Pixels the resize adds stay zero.
    if (FHandle && img.Handle) {
        GdiFlush();
        // Rounds up to whole bytes. At 1 bit, a width of 10 copies 2 bytes, and the few extra bits
        // belong to pixels of the row padding or of the new area.
        size_t bytes = static_cast<size_t>((int64_t(std::min(w, FWidth)) * FBitCount + 7) / 8);
        for (int y = 0; y < std::min(h, FHeight); ++y) std::memcpy(img.Row(y), ScanLine(y), bytes);
    }
    Adopt(std::move(img));
}

void TBitmap::SetPixelFormat(TPixelFormat pf)
{
    // pfCustom carries masks from a loaded file, and no standard layout exists to convert to.
    if (pf == pfCustom) throw EInvalidGraphic("このピクセル形式には変換できません");
    if (pf == FPixelFormat) return;
    int bits = BitsOf(pf);
    DWORD masks[3];
    StandardMasks(pf, masks);
    // Palette to palette keeps indexes and colour table when they fit in the
    // new depth; otherwise pixels go by colour to the nearest entry.
    bool keepIndexes = bits <= 8 && FBitCount <= 8 && !FColors.empty() && FColors.size() <= (1u << bits);
    // Going down in depth, a single pixel index that no longer fits cancels keeping the indexes.
    // Going up, every old index already fits.
    if (keepIndexes && FHandle && bits < FBitCount) {
        GdiFlush();
        // Each loop also stops as soon as keepIndexes turns false, so one bad pixel ends the scan.
        for (int y = 0; y < FHeight && keepIndexes; ++y) {
            const uint8_t* row = static_cast<uint8_t*>(ScanLine(y));
            for (int x = 0; x < FWidth && keepIndexes; ++x) keepIndexes = ReadRaw(row, x, FBitCount) < (1u << bits);
        }
    }
    std::vector<RGBQUAD> colors;
    if (bits <= 8) colors = keepIndexes ? FColors : DefaultColors(bits);
    TImage img(FWidth, FHeight, pf, bits, masks, colors);
    if (FHandle) {
        GdiFlush();
        TPixelCodec from(FBitCount, FMasks, FColors), to(bits, masks, img.Colors);
        for (int y = 0; y < FHeight; ++y) {
            const uint8_t* src = static_cast<uint8_t*>(ScanLine(y));
            uint8_t* dst = img.Row(y);
            for (int x = 0; x < FWidth; ++x) {
                uint32_t v = ReadRaw(src, x, FBitCount);
                // With kept indexes the value is copied unchanged. Otherwise it becomes a colour
                // and then the new format's value, the nearest table entry for palette formats.
                WriteRaw(dst, x, bits, keepIndexes ? v : to.Raw(from.Color(v)));
            }
        }
    }
    Adopt(std::move(img));
}

void* TBitmap::ScanLine(int y)
{
    // An empty bitmap has no row at all, so any y is out of range there.
    if (!FHandle || y < 0 || y >= FHeight) throw EInvalidGraphic("走査線の位置が範囲外です");
    // GDI may still hold drawing calls in its batch.
    GdiFlush();
    // Same bottom-up mapping as TImage::Row: y = 0 is the top of the picture.
    return FBits + int64_t(FHeight - 1 - y) * FStride;
}

void TBitmap::SetColors(const std::vector<RGBQUAD>& colors)
{
    // The table must be non-empty and fit the index range: at most 2, 16 or 256 entries for 1, 4
    // or 8 bits.
    if (FBitCount > 8 || colors.empty() || colors.size() > (1u << FBitCount))
        throw EInvalidGraphic("カラーテーブルがピクセル形式に合いません");
    TImage img(FWidth, FHeight, FPixelFormat, FBitCount, FMasks, colors);
    if (FHandle) {
        GdiFlush();
        // Pixel indexes are copied unchanged, so each pixel takes the colour of the new table's
        // entry at the same index.
        std::memcpy(img.Bits, FBits, static_cast<size_t>(int64_t(FStride) * FHeight));
    }
    Adopt(std::move(img));
}

TColor TBitmap::PixelColor(int x, int y)
{
    if (x < 0 || x >= FWidth) throw EInvalidGraphic("ピクセルの位置が範囲外です");
    const uint8_t* row = static_cast<uint8_t*>(ScanLine(y));
    // Palette pixels whose index is past the table read as black.
    return static_cast<TColor>(TPixelCodec(FBitCount, FMasks, FColors).Color(ReadRaw(row, x, FBitCount)));
}

void TBitmap::Assign(const TBitmap* source)
{
    if (source == this) return;
    if (!source) {
        // Assigning null empties the bitmap but keeps its own format and colour table.
        Adopt(TImage(0, 0, FPixelFormat, FBitCount, FMasks, FColors));
        return;
    }
    TImage img(source->FWidth, source->FHeight, source->FPixelFormat, source->FBitCount, source->FMasks,
               source->FColors);
    if (source->FHandle) {
        GdiFlush();
        std::memcpy(img.Bits, source->FBits, static_cast<size_t>(int64_t(source->FStride) * source->FHeight));
    }
    // Resolution and transparency settings are copied along with the pixels, before Adopt raises
    // OnChange.
    FXPelsPerMeter = source->FXPelsPerMeter, FYPelsPerMeter = source->FYPelsPerMeter;
    Transparent = source->Transparent;
    TransparentMode = source->TransparentMode;
    FTransparentColor = source->FTransparentColor;
    Adopt(std::move(img));
}

TColor TBitmap::GetTransparentColor()
{
    if (TransparentMode == tmFixed) return FTransparentColor;
    if (Empty()) return clDefault;
    // tmAuto takes the bottom-left pixel, since y = FHeight-1 is the bottom row.
    return PixelColor(0, FHeight - 1);
}

void TBitmap::SetTransparentColor(TColor c)
{
    FTransparentColor = c;
    TransparentMode = tmFixed;
}

TCanvas* TBitmap::Canvas()
{
    // Made on first use. Adopt and the destructor check FCanvas, so a bitmap never drawn on has no
    // DC.
    if (!FCanvas) FCanvas.reset(new TBitmapCanvas(this));
    return FCanvas.get();
}

// Reads an uncompressed BMP of 1, 4, 8, 16, 24 or 32 bits, bottom-up or
// top-down, with an info header of version 3 or later. Nothing remaining in
// the stream reads as an empty bitmap (what SaveToStream writes for one).
void TBitmap::LoadFromStream(TStream& s)
{
    const int64_t start = s.GetPosition();
    // A stream with nothing left reads as an empty bitmap, which keeps the current format and
    // table.
    if (s.GetSize() - start <= 0) {
        Adopt(TImage(0, 0, FPixelFormat, FBitCount, FMasks, FColors));
        return;
    }
    auto bad = [] { return EInvalidGraphic("ビットマップの形式が正しくありません"); };
    BITMAPFILEHEADER fh;
    Read(s, fh);
    if (fh.bfType != 0x4D42) throw bad();
    DWORD headerSize;
    Read(s, headerSize);
    // The info header is at least the 40-byte BITMAPINFOHEADER. The 4096 cap bounds the buffer a
    // damaged size field could request.
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > 4096) throw bad();
    std::vector<uint8_t> header(headerSize);
    // The size field already read is put back at the head of the buffer, so header holds the
    // complete info header.
    std::memcpy(header.data(), &headerSize, 4);
    s.ReadBuffer(header.data() + 4, static_cast<int32_t>(headerSize - 4));
    BITMAPINFOHEADER ih;
    std::memcpy(&ih, header.data(), sizeof ih);

    int bits = ih.biBitCount;
    bool bitfields = ih.biCompression == BI_BITFIELDS;
    if (ih.biPlanes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        throw bad();
    if (ih.biCompression != BI_RGB && !(bitfields && (bits == 16 || bits == 32)))
        throw EInvalidGraphic("圧縮されたビットマップは読めません");
    // A height of INT32_MIN cannot be negated, and a top-down picture is given by a negative
    // height.
    if (ih.biWidth <= 0 || ih.biHeight == 0 || ih.biHeight == INT32_MIN) throw bad();
    bool topDown = ih.biHeight < 0;
    int w = ih.biWidth, h = topDown ? -ih.biHeight : ih.biHeight;

    // pos is the offset from the file start where the data read so far ends, and the pixels are
    // expected there unless bfOffBits says otherwise.
    int64_t pos = int64_t(sizeof fh) + headerSize;
    DWORD masks[3];
    if (bitfields) {
        // Headers of 52 bytes or more carry the masks right after the first 40 bytes. A plain
        // 40-byte header is followed by them in the stream instead.
        if (headerSize >= 52) {
            std::memcpy(masks, header.data() + 40, sizeof masks);
        } else {
            Read(s, masks);
            pos += sizeof masks;
        }
    } else {
        // Without BI_BITFIELDS, 16 bits means 5-5-5 and 32 bits means 8 per channel. For 24 bits
        // and palettes the masks are unused.
        StandardMasks(bits == 16 ? pf15bit : pf32bit, masks);
    }

    std::vector<RGBQUAD> colors;
    if (bits <= 8) {
        // biClrUsed 0 means a full table. A count above 2^bits is cut to 2^bits.
        DWORD count = ih.biClrUsed ? ih.biClrUsed : (1u << bits);
        colors.resize(std::min<DWORD>(count, 1u << bits));
        s.ReadBuffer(colors.data(), static_cast<int32_t>(colors.size() * sizeof(RGBQUAD)));
        pos += int64_t(colors.size()) * sizeof(RGBQUAD);
    }

    TPixelFormat pf;
    auto is = [&masks](DWORD r, DWORD g, DWORD b) { return masks[0] == r && masks[1] == g && masks[2] == b; };
    switch (bits) {
    case 1: pf = pf1bit; break;
    case 4: pf = pf4bit; break;
    case 8: pf = pf8bit; break;
    // 16 and 32-bit files keep a standard format only when their masks match it exactly. Any other
    // masks give pfCustom with the file's masks.
    case 16: pf = is(0x7C00, 0x3E0, 0x1F) ? pf15bit : is(0xF800, 0x7E0, 0x1F) ? pf16bit : pfCustom; break;
    case 24: pf = pf24bit; break;
    default: pf = is(0xFF0000, 0xFF00, 0xFF) ? pf32bit : pfCustom; break;
    }

    if (fh.bfOffBits != 0) {
        // An offset pointing back into the headers or colour table is rejected. A larger one skips
        // the gap.
        if (fh.bfOffBits < pos) throw bad();
        pos = fh.bfOffBits;
    }
    // Checked before TImage is built so that an oversized file fails as a bad file, not for lack
    // of resources.
    if ((int64_t(w) * bits + 31) / 32 * 4 * h > kMaxImageBytes) throw bad();
    TImage img(w, h, pf, bits, masks, std::move(colors));
    s.SetPosition(start + pos);
    // Memory rows are bottom-up. A top-down file is read row by row into reversed positions, and a
    // bottom-up one matches and is read in one block.
    if (topDown) {
        for (int y = 0; y < h; ++y) s.ReadBuffer(img.Row(y), img.Stride);
    } else {
        s.ReadBuffer(img.Bits, static_cast<int32_t>(int64_t(img.Stride) * h));
    }
    int64_t end = pos + int64_t(img.Stride) * h;
    // A file may pad its image beyond the bits; its own size says where it ends.
    if (fh.bfSize > end && start + fh.bfSize <= s.GetSize()) s.SetPosition(start + fh.bfSize);
    FXPelsPerMeter = ih.biXPelsPerMeter, FYPelsPerMeter = ih.biYPelsPerMeter;
    Adopt(std::move(img));
}

// Writes the image bottom-up in its own pixel format; an empty bitmap writes
// nothing.
void TBitmap::SaveToStream(TStream& s)
{
    if (Empty()) return;
    // Mirrors the TImage rule: only pf16bit and custom layouts write their masks.
    bool bitfields = FPixelFormat == pf16bit || FPixelFormat == pfCustom;
    DWORD colors = FBitCount <= 8 ? static_cast<DWORD>(FColors.size()) : 0;
    // The size includes the row padding, since the pixel block is written exactly as it lies in
    // memory.
    DWORD imageBytes = static_cast<DWORD>(int64_t(FStride) * FHeight);
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = static_cast<DWORD>(sizeof fh + sizeof(BITMAPINFOHEADER) + (bitfields ? sizeof FMasks : 0) +
                                      colors * sizeof(RGBQUAD));
    fh.bfSize = fh.bfOffBits + imageBytes;
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof ih;
    ih.biWidth = FWidth;
    ih.biHeight = FHeight;
    ih.biPlanes = 1;
    ih.biBitCount = static_cast<WORD>(FBitCount);
    ih.biCompression = bitfields ? BI_BITFIELDS : BI_RGB;
    ih.biSizeImage = imageBytes;
    ih.biXPelsPerMeter = FXPelsPerMeter;
    ih.biYPelsPerMeter = FYPelsPerMeter;
    ih.biClrUsed = colors == (1u << FBitCount) ? 0 : colors;

    std::vector<uint8_t> out;
    // Built in memory and written with one call.
    out.reserve(fh.bfSize);
    auto put = [&out](const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    put(&fh, sizeof fh);
    put(&ih, sizeof ih);
    if (bitfields) put(FMasks, sizeof FMasks);
    put(FColors.data(), colors * sizeof(RGBQUAD));
    // Pending GDI drawing must land in the pixels before they are copied.
    GdiFlush();
    put(FBits, imageBytes);
    s.WriteBuffer(out.data(), static_cast<int32_t>(out.size()));
}

void TBitmap::LoadFromFile(const std::string& fileName)
{
    TMemoryStream m;
    // The whole file is read into memory first, and LoadFromStream parses from the memory stream.
    m.LoadFromFile(fileName);
    LoadFromStream(m);
}

void TBitmap::SaveToFile(const std::string& fileName)
{
    TMemoryStream m;
    // An empty bitmap writes nothing, so the file is written empty.
    SaveToStream(m);
    m.SaveToFile(fileName);
}

// ---- form data -------------------------------------------------------------------

const TIdentMap ColorIdents = {
    {"clBlack", clBlack},         {"clMaroon", clMaroon},       {"clGreen", clGreen},
    {"clOlive", clOlive},         {"clNavy", clNavy},           {"clPurple", clPurple},
    {"clTeal", clTeal},           {"clGray", clGray},           {"clSilver", clSilver},
    {"clRed", clRed},             {"clLime", clLime},           {"clYellow", clYellow},
    {"clBlue", clBlue},           {"clFuchsia", clFuchsia},     {"clAqua", clAqua},
    {"clWhite", clWhite},         {"clNone", clNone},           {"clDefault", clDefault},
    {"clBtnFace", clBtnFace},     {"clWindow", clWindow},       {"clWindowText", clWindowText},
    {"clBtnText", clBtnText},     {"clBtnShadow", clBtnShadow}, {"clBtnHighlight", clBtnHighlight},
    {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText},
    {"clGrayText", clGrayText},   {"clInfoBk", clInfoBk},       {"clInfoText", clInfoText},
    {"clMenu", clMenu},           {"clMenuText", clMenuText},
};

// Names accepted and written for a font's Charset in form data, in place of plain numbers.
const TIdentMap CharsetIdents = {
    {"ANSI_CHARSET", ANSI_CHARSET},     {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"SYMBOL_CHARSET", SYMBOL_CHARSET}, {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
    {"OEM_CHARSET", OEM_CHARSET},
};

// Names of the Style bits in bit order: fsBold is bit 0.
static const TEnumInfo FontStyleNames{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// A stored font field changes the font as a whole: whoever listens (a
// control ending ParentFont) hears of it.
PUBLISHED(TFont, TObject)
{
    // Each setter raises Changed after storing. Values that equal the default given last are left
    // out of stored data.
    p.Int("Charset", [](TFont* f) { return f->Charset; },
          [](TFont* f, int v) {
              f->Charset = static_cast<BYTE>(v);
              f->Changed();
          },
          CharsetIdents, DEFAULT_CHARSET);
    p.Int("Color", [](TFont* f) { return f->Color; },
          [](TFont* f, TColor v) {
              f->Color = v;
              f->Changed();
          },
          ColorIdents, clWindowText);
    p.Int("Height", [](TFont* f) { return f->Height; },
          [](TFont* f, int v) {
              f->Height = v;
              f->Changed();
          },
          -12);
    p.String("Name", [](TFont* f) { return f->Name; },
             [](TFont* f, const std::string& v) {
                 f->Name = v;
                 f->Changed();
             });
    p.Set("Style", [](TFont* f) { return f->Style; },
          [](TFont* f, unsigned v) {
              f->Style = v;
              f->Changed();
          },
          FontStyleNames, 0);
}

// A bitmap is stored as its BMP file image.
PUBLISHED(TBitmap, TObject)
{
    // Stored as BMP bytes through the stream methods. The predicate writes the data only for a
    // non-empty bitmap.
    p.Data(&TBitmap::LoadFromStream, &TBitmap::SaveToStream, [](TBitmap* b) { return !b->Empty(); });
}

// ---- colour steps, text measure, picture, bitmap resources ---------------------------------

namespace {

TColor StepColor(TColor c, int n)
{
    // A system colour is resolved to its current RGB first, so the result is always a plain RGB
    // value.
    COLORREF rgb = ColorToRGB(c);
    // Adds n to each channel and clamps to 0..255: RGB(250,10,0) with n = 10 gives (255,20,10).
    auto ch = [n](int v) { return static_cast<BYTE>(std::min(255, std::max(0, v + n))); };
    return static_cast<TColor>(RGB(ch(GetRValue(rgb)), ch(GetGValue(rgb)), ch(GetBValue(rgb))));
}

}  // namespace

TColor LightenColor(TColor c, int n) { return StepColor(c, n); }
TColor DarkenColor(TColor c, int n) { return StepColor(c, -n); }

int TCanvas::DrawText(const std::string& text, RECT& r, UINT flags)
{
    // Same font and background handling as TextOut. The call's return, the text height, is passed
    // through.
    HDC dc = RequireState(stFont | stBrush);
    if (Brush->Style == bsClear) {
        SetBkMode(dc, TRANSPARENT);
    } else {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, ColorToRGB(Brush->Color));
    }
    return ::DrawTextA(dc, text.c_str(), Len(text), &r, flags);
}

TPicture::TPicture() : FBitmap(new TBitmap)
{
    // Forwards the bitmap's change notice with the picture as sender. The lambda captures this, so
    // the bitmap must not outlive its picture, which the destructor ensures.
    FBitmap->OnChange = [this](TObject*) {
        if (OnChange) OnChange(this);
    };
}

TPicture::~TPicture() { delete FBitmap; }

// A null source empties the picture's bitmap.
void TPicture::Assign(const TPicture* source) { AssignBitmap(source ? source->FBitmap : nullptr); }

void TPicture::AssignBitmap(const TBitmap* source) { FBitmap->Assign(source); }

void LoadBitmapResource(TBitmap* bmp, const char* name)
{
    HMODULE module = GetModuleHandleA(nullptr);
    // Searches only the program's own module for the bitmap resource.
    HRSRC res = FindResourceA(module, name, MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    DWORD size = res ? SizeofResource(module, res) : 0;
    // A resource too small to hold an info header counts as missing too.
    if (!bytes || size < sizeof(BITMAPINFOHEADER)) throw EResNotFound(Format("リソース %s が見つかりません", name));
    // A bitmap resource is a BMP file without its file header.
    BITMAPINFOHEADER ih;
    std::memcpy(&ih, bytes, sizeof ih);
    // The pixel offset is computed the way LoadFromStream expects: file header, info header, the
    // 12 bytes of masks only after a 40-byte header, then the colour table.
    DWORD colors = ih.biBitCount <= 8 ? (ih.biClrUsed ? ih.biClrUsed : (1u << ih.biBitCount)) : 0;
    DWORD masks = ih.biCompression == BI_BITFIELDS && ih.biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfSize = static_cast<DWORD>(sizeof fh + size);
    fh.bfOffBits = static_cast<DWORD>(sizeof fh + ih.biSize + masks + colors * 4);
    TMemoryStream s;
    s.WriteBuffer(&fh, sizeof fh);
    s.WriteBuffer(bytes, static_cast<int32_t>(size));
    s.SetPosition(0);
    // Parsed as a complete BMP file with the added file header in front.
    bmp->LoadFromStream(s);
}

PUBLISHED(TPicture, TObject)
{
    // Delegates to the bitmap's stream methods, with the same rule that an empty bitmap stores
    // nothing.
    p.Data([](TPicture* pic, TStream& s) { pic->GetBitmap()->LoadFromStream(s); },
           [](TPicture* pic, TStream& s) { pic->GetBitmap()->SaveToStream(s); },
           [](TPicture* pic) { return !pic->GetBitmap()->Empty(); });
}
