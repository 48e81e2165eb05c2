// Colours, fonts, brushes and pens, the canvas over a device context, and the
// bitmap held in a DIB section (with its BMP file image).
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

DECLARE_EXCEPTION(EInvalidGraphic, Exception);

// ---- colours -----------------------------------------------------------------

using TColor = int32_t;  // 0x00BBGGRR, or a system colour 0x80000000 | COLOR_xxx index

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<unsigned>(index)); }

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;

constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR), clBackground = SystemColor(COLOR_BACKGROUND),
                 clActiveCaption = SystemColor(COLOR_ACTIVECAPTION),
                 clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION), clMenu = SystemColor(COLOR_MENU),
                 clWindow = SystemColor(COLOR_WINDOW), clWindowFrame = SystemColor(COLOR_WINDOWFRAME),
                 clMenuText = SystemColor(COLOR_MENUTEXT), clWindowText = SystemColor(COLOR_WINDOWTEXT),
                 clCaptionText = SystemColor(COLOR_CAPTIONTEXT), clActiveBorder = SystemColor(COLOR_ACTIVEBORDER),
                 clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER),
                 clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE), clHighlight = SystemColor(COLOR_HIGHLIGHT),
                 clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT), clBtnFace = SystemColor(COLOR_BTNFACE),
                 clBtnShadow = SystemColor(COLOR_BTNSHADOW), clGrayText = SystemColor(COLOR_GRAYTEXT),
                 clBtnText = SystemColor(COLOR_BTNTEXT),
                 clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT),
                 clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT), cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW),
                 cl3DLight = SystemColor(COLOR_3DLIGHT), clInfoText = SystemColor(COLOR_INFOTEXT),
                 clInfoBk = SystemColor(COLOR_INFOBK);

// The names a text form may give for a colour or a character set.
struct TIdentMapEntry;
extern const std::vector<TIdentMapEntry> ColorIdents;
extern const std::vector<TIdentMapEntry> CharsetIdents;

// System colours become the current RGB; clNone and clDefault have no RGB of
// their own and give white and black.
COLORREF ColorToRGB(TColor c);

// ---- fonts, brushes, pens --------------------------------------------------------

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = unsigned;  // bit set: 1u << fsBold | 1u << fsItalic ...
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// The fields are plain: Handle() makes the GDI object from them and remakes
// it when they changed, deleting the old one, so whoever keeps a handle
// selected or in use must let it go first (TCanvas does, through
// HandleStale). Whoever must hear of a change is told by Changed().
class TGraphicsObject : public TObject {
public:
    TNotifyEvent OnChange;
    void Changed();
};

class TFont : public TGraphicsObject {
public:
    TFont();
    ~TFont() override;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    std::string Name;
    int Height = -12;  // negative: character height in pixels; positive: cell height
    BYTE Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    TFontStyles Style = 0;

    // Size in points at 96 pixels per inch, the same value as -Height * 72 / 96.
    int GetSize() const;
    void SetSize(int points);

    HFONT Handle();
    bool HandleStale() const;  // the fields no longer match the handle made from them
    void Assign(const TFont& source);

private:
    HFONT FHandle = nullptr;
    std::string FMadeName;  // the fields FHandle was made from
    int FMadeHeight = 0;
    BYTE FMadeCharset = 0;
    TFontStyles FMadeStyle = 0;
};

class TBrush : public TGraphicsObject {
public:
    TBrush() = default;
    ~TBrush() override;
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;

    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;

    HBRUSH Handle();  // the stock NULL_BRUSH for bsClear
    bool HandleStale() const;
    void Assign(const TBrush& source);

private:
    HBRUSH FHandle = nullptr;
    TColor FMadeColor = 0;
    TBrushStyle FMadeStyle = bsSolid;
};

class TPen : public TGraphicsObject {
public:
    TPen() = default;
    ~TPen() override;
    TPen(const TPen&) = delete;
    TPen& operator=(const TPen&) = delete;

    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;

    HPEN Handle();
    bool HandleStale() const;
    void Assign(const TPen& source);

private:
    HPEN FHandle = nullptr;
    TColor FMadeColor = 0;
    int FMadeWidth = 0;
    TPenStyle FMadeStyle = psSolid;
};

// ---- canvas --------------------------------------------------------------------

class TBitmap;

class TCanvas : public TObject {
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Asks CreateHandle for a DC when there is none; raises EInvalidOperation
    // when there is still none.
    HDC GetHandle();
    // The DC is not owned. 0 detaches, putting back what the DC held before
    // this canvas selected its font, brush and pen into it.
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TFont* const Font;    // owned; selected into the DC when drawing
    TBrush* const Brush;  // owned
    TPen* const Pen;      // owned
    int32_t CopyMode = SRCCOPY;  // raster operation of Draw, StretchDraw and CopyRect

    void FillRect(const RECT& r);
    void Rectangle(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    TColor GetPixel(int x, int y);
    void SetPixel(int x, int y, TColor c);

    // Background in the brush colour unless Brush->Style is bsClear.
    void TextOut(int x, int y, const std::string& text);
    void TextRect(const RECT& r, int x, int y, const std::string& text);  // clipped to r
    SIZE TextExtent(const std::string& text);
    // DrawTextA with the canvas's font: with DT_CALCRECT r becomes the text's
    // extent (line by line for a text with line breaks). Returns the height.
    int DrawText(const std::string& text, RECT& r, UINT flags);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }

    // A transparent bitmap leaves its TransparentColor pixels out; otherwise
    // the bitmap goes through CopyMode.
    void Draw(int x, int y, TBitmap* bmp);
    void StretchDraw(const RECT& r, TBitmap* bmp);
    // StretchBlt of source's rectangle onto dest with CopyMode.
    void CopyRect(const RECT& dest, TCanvas* source, const RECT& sourceRect);

protected:
    virtual void CreateHandle() {}  // a subclass gets its DC here when GetHandle finds none

private:
    enum : unsigned { stFont = 1, stBrush = 2, stPen = 4 };
    HDC RequireState(unsigned what);
    void DeselectObjects();
    void BitmapBlt(const RECT& r, TBitmap* bmp);

    HDC FHandle = nullptr;
    HGDIOBJ FOldFont = nullptr, FOldBrush = nullptr, FOldPen = nullptr;  // what the DC held before
    HGDIOBJ FCurFont = nullptr, FCurBrush = nullptr, FCurPen = nullptr;  // ours, now selected
};

// ---- bitmap --------------------------------------------------------------------

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

class TBitmapCanvas;

// Pixels live in a DIB section, bottom-up as in a BMP file. pfDevice is a
// bitmap whose format nobody chose: 32 bits per pixel, saved as pf32bit.
class TBitmap : public TObject {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetWidth(int w) { SetSize(w, FHeight); }
    void SetHeight(int h) { SetSize(FWidth, h); }
    // Keeps the pixels that the old and new sizes share; new ones are 0.
    void SetSize(int w, int h);
    bool Empty() const { return FHandle == nullptr; }

    TPixelFormat GetPixelFormat() const { return FPixelFormat; }
    // Converts the pixels: a palette bitmap going to more bits keeps its
    // indexes and colour table; anything going to 15..32 bits keeps colours.
    void SetPixelFormat(TPixelFormat pf);

    // Row y, 0 = top row (raises EInvalidGraphic out of range or when empty).
    void* ScanLine(int y);
    // Colour table of a 1, 4 or 8-bit bitmap (empty for the others).
    std::vector<RGBQUAD> GetColors() const { return FColors; }
    void SetColors(const std::vector<RGBQUAD>& colors);
    TColor PixelColor(int x, int y);  // RGB of a pixel, through the colour table

    // Copies image, format, colour table and transparency; nullptr empties.
    void Assign(const TBitmap* source);

    bool Transparent = false;
    TTransparentMode TransparentMode = tmAuto;
    // tmAuto: the bottom-left pixel's colour (clDefault when empty).
    TColor GetTransparentColor();
    void SetTransparentColor(TColor c);  // also makes the mode tmFixed

    // The BMP file image (BITMAPFILEHEADER, BITMAPINFOHEADER, colour table or
    // bit masks, bits), read from and written at the stream's position.
    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s);
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);

    TCanvas* Canvas();  // over a memory DC that holds the DIB
    HBITMAP Handle() const { return FHandle; }

    TNotifyEvent OnChange;  // size, format, colour table or whole image changed

private:
    struct TImage;
    void Adopt(TImage&& img);
    void Changed();

    HBITMAP FHandle = nullptr;
    uint8_t* FBits = nullptr;
    int FWidth = 0, FHeight = 0, FStride = 0;
    TPixelFormat FPixelFormat = pfDevice;
    int FBitCount = 32;
    DWORD FMasks[3] = {0xFF0000, 0xFF00, 0xFF};  // red, green, blue of the 16 and 32-bit formats
    std::vector<RGBQUAD> FColors;
    int32_t FXPelsPerMeter = 0, FYPelsPerMeter = 0;
    TColor FTransparentColor = clDefault;
    std::unique_ptr<TBitmapCanvas> FCanvas;
};

// ---- colour steps, text measure, region owner, picture, bitmap resources ------------------

// Each of red, green and blue plus (minus) n, kept within 0..255; a system
// colour is turned into its RGB first.
TColor LightenColor(TColor c, int n);
TColor DarkenColor(TColor c, int n);

// Deletes a GDI object (a region, a bitmap) on every path unless it was
// handed on (Release).
template <class T> class TGdiObjectOwner {
public:
    explicit TGdiObjectOwner(T h = nullptr) : H(h) {}
    ~TGdiObjectOwner()
    {
        if (H) DeleteObject(H);
    }
    TGdiObjectOwner(const TGdiObjectOwner&) = delete;
    TGdiObjectOwner& operator=(const TGdiObjectOwner&) = delete;
    T Release()
    {
        T h = H;
        H = nullptr;
        return h;
    }
    void Reset(T h = nullptr)
    {
        if (H && H != h) DeleteObject(H);
        H = h;
    }
    T H;
};
using TRgnOwner = TGdiObjectOwner<HRGN>;
using TBitmapOwner = TGdiObjectOwner<HBITMAP>;

// A DC that GetDC gave for a window (the screen's for null), given back on
// every path.
class TWindowDCOwner {
public:
    explicit TWindowDCOwner(HWND window) : Window(window), DC(GetDC(window)) {}
    ~TWindowDCOwner()
    {
        if (DC) ReleaseDC(Window, DC);
    }
    TWindowDCOwner(const TWindowDCOwner&) = delete;
    TWindowDCOwner& operator=(const TWindowDCOwner&) = delete;
    const HWND Window;
    const HDC DC;
};

// Holder of one picture; this system's pictures are bitmaps. OnChange follows
// every change of the bitmap. Stored as the bitmap's BMP image.
class TPicture : public TObject {
public:
    TPicture();
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    TBitmap* GetBitmap() const { return FBitmap; }
    bool Empty() const { return FBitmap->Empty() || FBitmap->GetWidth() == 0 || FBitmap->GetHeight() == 0; }
    int GetWidth() const { return FBitmap->GetWidth(); }
    int GetHeight() const { return FBitmap->GetHeight(); }
    void Assign(const TPicture* source);
    void AssignBitmap(const TBitmap* source);

    TNotifyEvent OnChange;

private:
    TBitmap* FBitmap;
};

// A bitmap resource (RT_BITMAP) of the executable by name; raises
// EResNotFound (FormStream.h) when there is none.
void LoadBitmapResource(TBitmap* bmp, const char* name);
