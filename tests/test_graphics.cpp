// Bitmaps (formats, BMP images), the canvas and its fonts, drawn in memory.
// CTest runs these without an X display: drawing into memory must need none.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Graphics.h"
#include "SysUtils.h"
#include "TestUtil.h"

namespace {

// ---- BMP file images built by hand, independently of TBitmap's writer ----------

struct BmpDesc {
    // bits may be 1, 4, 8, 16, 24 or 32; BuildBmp's default branch handles 32.
    int width = 0, height = 0, bits = 24;
    bool topDown = false;
    DWORD compression = BI_RGB;
    std::vector<DWORD> masks;      // written after the header for BI_BITFIELDS
    std::vector<RGBQUAD> colors;   // colour table
    // A zero here means a full table for the depth, as in the BMP format.
    DWORD clrUsed = 0;             // the header field as written
    int32_t ppm = 0;               // pixels per metre, both directions
    // Palette indexes for depths up to 8, packed colour values above; the stored size is width
    // times height.
    std::vector<uint32_t> pixels;  // raw values, row by row from the top
};

// Writes the low 16 bits little-endian, low byte first, as BMP headers need.
void Put16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so the 32-bit value ends up little-endian too.
void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

std::string BuildBmp(const BmpDesc& b)
{
    // Each row is padded to a multiple of 4 bytes: width 10 at 1 bit is 10 bits, giving (10 + 31)
    // / 32 * 4 = 4 bytes; width 3 at 24 bits is 72 bits, giving 12 bytes, 9 used and 3 padding.
    int stride = (b.width * b.bits + 31) / 32 * 4;
    std::string bits(static_cast<size_t>(stride * b.height), '\0');
    for (int y = 0; y < b.height; ++y) {
        // A bottom-up file stores the top row last, so row y of the image goes to file row height
        // - 1 - y.
        int fileRow = b.topDown ? y : b.height - 1 - y;
        auto* row = reinterpret_cast<unsigned char*>(&bits[static_cast<size_t>(fileRow * stride)]);
        for (int x = 0; x < b.width; ++x) {
            uint32_t v = b.pixels.at(static_cast<size_t>(y * b.width + x));
            switch (b.bits) {
            // The leftmost pixel takes the most significant bit of its byte.
            case 1: row[x / 8] |= static_cast<unsigned char>((v & 1) << (7 - x % 8)); break;
            // At 4 bits the even pixel takes the high nibble, the odd one the low nibble.
            case 4: row[x / 2] |= static_cast<unsigned char>((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<unsigned char>(v); break;
            case 16: std::memcpy(row + 2 * x, &v, 2); break;
            // memcpy takes the low bytes of v in memory order on a little-endian machine: 0x102030
            // is written as 30 20 10, that is blue 0x30, green 0x20, red 0x10.
            case 24: std::memcpy(row + 3 * x, &v, 3); break;
            default: std::memcpy(row + 4 * x, &v, 4); break;
            }
        }
    }
    // Pixel offset: 14-byte file header, 40-byte info header, then the masks and the colour table,
    // 4 bytes each.
    uint32_t off = 14 + 40 + static_cast<uint32_t>(4 * b.masks.size() + 4 * b.colors.size());
    std::string s = "BM";
    Put32(s, off + static_cast<uint32_t>(bits.size()));
    // The two reserved words of the file header.
    Put32(s, 0);
    Put32(s, off);
    // Size of the info header that follows.
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(b.width));
    // A negative height marks a top-down image.
    Put32(s, static_cast<uint32_t>(b.topDown ? -b.height : b.height));
    // One plane, then the bit count.
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(b.bits));
    Put32(s, b.compression);
    // Image size: every padded row, so the stride times the height.
    Put32(s, static_cast<uint32_t>(bits.size()));
    Put32(s, static_cast<uint32_t>(b.ppm));
    Put32(s, static_cast<uint32_t>(b.ppm));
    Put32(s, b.clrUsed);
    // Important-colours count, always 0 here.
    Put32(s, 0);
    for (DWORD m : b.masks) Put32(s, m);
    // RGBQUAD bytes are written as they lie in memory: blue, green, red, reserved.
    for (const RGBQUAD& q : b.colors) s.append(reinterpret_cast<const char*>(&q), 4);
    return s + bits;
}

RGBQUAD Q(int r, int g, int b)
{
    // Value-initialised, so the reserved byte is 0.
    RGBQUAD q{};
    q.rgbRed = static_cast<BYTE>(r), q.rgbGreen = static_cast<BYTE>(g), q.rgbBlue = static_cast<BYTE>(b);
    return q;
}
COLORREF ColorOf(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

void Load(TBitmap& bmp, const std::string& bytes)
{
    TMemoryStream m;
    // The stream is written and then rewound to 0, since LoadFromStream reads from the current
    // position.
    m.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    m.SetPosition(0);
    bmp.LoadFromStream(m);
}

std::string Save(TBitmap& bmp)
{
    TMemoryStream m;
    bmp.SaveToStream(m);
    // The whole stream as bytes, starting from its memory.
    return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.GetSize()));
}

// A palette image of w by h whose raw pixel values run through the table.
BmpDesc PaletteImage(int bits, int w, int h, std::vector<RGBQUAD> colors)
{
    BmpDesc b;
    b.width = w, b.height = h, b.bits = bits;
    b.colors = std::move(colors);
    // biClrUsed is 0 when the table has 2^bits entries and the count otherwise: 16 colours at 8
    // bits give 16.
    b.clrUsed = b.colors.size() == (1u << bits) ? 0 : static_cast<DWORD>(b.colors.size());
    // Raw index (i * 5 + i / w) mod table size; the i / w term shifts each row, so at 1 bit with w
    // 10 pixel 0 is 0, pixel 1 is 1 and pixel 10 (row 1) is 1.
    for (int i = 0; i < w * h; ++i) b.pixels.push_back(static_cast<uint32_t>((i * 5 + i / w) % b.colors.size()));
    return b;
}

BmpDesc TrueColorImage(int bits, int w, std::vector<uint32_t> raw, DWORD compression = BI_RGB,
                       std::vector<DWORD> masks = {})
{
    BmpDesc b;
    // The height is the value count divided by w, so raw must hold whole rows.
    b.width = w, b.height = static_cast<int>(raw.size()) / w, b.bits = bits;
    b.compression = compression, b.masks = std::move(masks), b.pixels = std::move(raw);
    return b;
}

std::vector<RGBQUAD> Sixteen()
{
    std::vector<RGBQUAD> c;
    // Sixteen different colours, as the red part i * 16 differs for each entry.
    for (int i = 0; i < 16; ++i) c.push_back(Q(i * 16, 255 - i * 8, (i * 37) & 0xFF));
    return c;
}

// ---- reading every depth -----------------------------------------------------

struct ReadCase {
    const char* name;
    BmpDesc desc;
    TPixelFormat format;
    // Non-empty expect is used for depths above 8, where the pixels hold no table index.
    std::vector<COLORREF> expect;  // per pixel, from the top; empty: through the colour table
};

std::vector<ReadCase> ReadCases()
{
    std::vector<ReadCase> v;
    v.push_back({"1bit", PaletteImage(1, 10, 3, {Q(0x11, 0x22, 0x33), Q(0xEE, 0xDD, 0xCC)}), pf1bit, {}});
    v.push_back({"4bit", PaletteImage(4, 5, 3, Sixteen()), pf4bit, {}});
    std::vector<RGBQUAD> many;
    for (int i = 0; i < 256; ++i) many.push_back(Q(i, 255 - i, (i * 7) & 0xFF));
    v.push_back({"8bit", PaletteImage(8, 5, 3, many), pf8bit, {}});
    // With BI_RGB, 16 bits are read as 5-5-5: 0x4210 has 16 in each field, scaled to 16 * 255 / 31
    // rounded, which is 132.
    v.push_back({"16bit555", TrueColorImage(16, 3, {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4210, 0x0000}), pf15bit,
                 {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(132, 132, 132), 0}});
    // 5-6-5 masks: 0x8410 holds red 16 (to 132) and green 32 of 63, scaled to 130.
    v.push_back({"16bit565",
                 TrueColorImage(16, 3, {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410, 0x0000}, BI_BITFIELDS,
                                {0xF800, 0x07E0, 0x001F}),
                 pf16bit,
                 {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(132, 130, 132), 0}});
    // Masks that are neither 5-5-5 nor 5-6-5 give pfCustom; each 4-bit 8 scales to 0x88.
    v.push_back({"16bit444",
                 TrueColorImage(16, 2, {0xF00, 0x0F0, 0x00F, 0x888}, BI_BITFIELDS, {0xF00, 0x0F0, 0x00F}),
                 pfCustom, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0x88, 0x88, 0x88)}});
    v.push_back({"24bit", TrueColorImage(24, 3, {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFEDCBA, 0x000000}),
                 pf24bit,
                 {RGB(0x10, 0x20, 0x30), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0xFE, 0xDC, 0xBA), 0}});
    // The top byte of a 32-bit pixel is ignored: 0xAB102030 reads as RGB(0x10, 0x20, 0x30).
    v.push_back({"32bit", TrueColorImage(32, 2, {0xAB102030, 0x00FF0000, 0x0000FF00, 0xFF0000FF}), pf32bit,
                 {RGB(0x10, 0x20, 0x30), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}});
    // The red mask is the lowest byte here, so 0x10 in the low byte is red and 0xFF0000 is blue;
    // such masks give pfCustom.
    v.push_back({"32bitSwapped",
                 TrueColorImage(32, 2, {0x00000010, 0x00FF0000, 0x0000FF00, 0x000000FF}, BI_BITFIELDS,
                                {0x0000FF, 0x00FF00, 0xFF0000}),
                 pfCustom, {RGB(0x10, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0)}});
    return v;
}

TEST(BitmapFile, ReadsEveryDepthBottomUpAndTopDown)
{
    for (const ReadCase& c : ReadCases()) {
        // The same pixel list is written both ways, so both orientations must read back the same
        // image.
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (topDown ? " top-down" : " bottom-up"));
            BmpDesc desc = c.desc;
            desc.topDown = topDown;
            TBitmap bmp;
            Load(bmp, BuildBmp(desc));
            ASSERT_EQ(bmp.GetWidth(), desc.width);
            ASSERT_EQ(bmp.GetHeight(), desc.height);
            EXPECT_EQ(bmp.GetPixelFormat(), c.format);
            HDC dc = bmp.Canvas()->GetHandle();
            for (int y = 0; y < desc.height; ++y)
                for (int x = 0; x < desc.width; ++x) {
                    uint32_t raw = desc.pixels[static_cast<size_t>(y * desc.width + x)];
                    // For palette images the expected colour is the table entry of the raw index.
                    COLORREF want = c.expect.empty() ? ColorOf(desc.colors[raw]) : c.expect[static_cast<size_t>(y * desc.width + x)];
                    ASSERT_EQ(static_cast<COLORREF>(bmp.PixelColor(x, y)), want) << x << "," << y;
                    // GDI reads the same DIB to the same colour.
                    ASSERT_EQ(GetPixel(dc, x, y), want) << x << "," << y;
                }
            // Up to 8 bits the loaded colour table must match the file's entries byte for byte,
            // count included.
            if (desc.bits <= 8) {
                std::vector<RGBQUAD> colors = bmp.GetColors();
                ASSERT_EQ(colors.size(), desc.colors.size());
                EXPECT_EQ(std::memcmp(colors.data(), desc.colors.data(), 4 * colors.size()), 0);
            }
        }
    }
}

TEST(BitmapFile, RoundTripIsByteForByte)
{
    BmpDesc rgb = TrueColorImage(24, 3, {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFEDCBA, 0x000001});
    // A non-zero resolution, which the saved file must keep.
    rgb.ppm = 2835;
    std::vector<RGBQUAD> many;
    for (int i = 0; i < 256; ++i) many.push_back(Q(255 - i, i, (i * 13) & 0xFF));
    BmpDesc full = PaletteImage(8, 5, 4, many);  // whole table: biClrUsed 0
    BmpDesc part = PaletteImage(8, 7, 2, Sixteen());  // 16 entries: biClrUsed 16
    BmpDesc mono = PaletteImage(1, 9, 2, {Q(0, 0, 0), Q(255, 255, 255)});
    BmpDesc hi = TrueColorImage(16, 2, {0xF800, 0x07E0, 0x001F, 0x1234}, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F});
    for (const BmpDesc* s : {&rgb, &full, &part, &mono, &hi}) {
        SCOPED_TRACE(s->bits);
        std::string file = BuildBmp(*s);
        TBitmap bmp;
        Load(bmp, file);
        // Compared as hex so a failure shows where the bytes differ.
        EXPECT_EQ(Hex(Save(bmp)), Hex(file));
    }
}

TEST(BitmapFile, TopDownImageSavesAsTheSameBottomUpImage)
{
    // Width 3 and nine values make a 3 by 3 image.
    for (BmpDesc desc : {TrueColorImage(24, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), PaletteImage(8, 5, 3, Sixteen())}) {
        std::string bottomUp = BuildBmp(desc);
        desc.topDown = true;
        TBitmap bmp;
        Load(bmp, BuildBmp(desc));
        // The top-down file must save as exactly the bottom-up file built from the same
        // description.
        EXPECT_EQ(Hex(Save(bmp)), Hex(bottomUp));
    }
}

TEST(BitmapFile, ReadingStopsAtTheEndOfTheImage)
{
    std::string file = BuildBmp(TrueColorImage(24, 2, {1, 2, 3, 4}));
    TMemoryStream m;
    // Two bytes before the image and four after; reading starts at position 2.
    m.WriteBuffer("xy", 2);
    m.WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
    m.WriteBuffer("tail", 4);
    m.SetPosition(2);
    TBitmap bmp;
    bmp.LoadFromStream(m);
    // The reader consumes the image exactly, leaving the stream at the start of the tail.
    EXPECT_EQ(m.GetPosition(), 2 + static_cast<int64_t>(file.size()));
    EXPECT_EQ(bmp.GetWidth(), 2);
}

TEST(BitmapFile, EmptyBitmapWritesNothingAndNothingReadsAsEmpty)
{
    TBitmap bmp;
    EXPECT_TRUE(bmp.Empty());
    // An empty bitmap writes zero bytes.
    EXPECT_EQ(Save(bmp), "");
    Load(bmp, BuildBmp(TrueColorImage(24, 1, {5})));
    ASSERT_FALSE(bmp.Empty());
    // An empty stream makes the bitmap empty again.
    Load(bmp, "");
    EXPECT_TRUE(bmp.Empty());
    EXPECT_EQ(bmp.GetWidth(), 0);
}

TEST(BitmapFile, DamagedImagesRaiseAndLeaveTheBitmapAsItWas)
{
    std::string good = BuildBmp(TrueColorImage(24, 2, {0x112233, 0x445566, 0x778899, 0xAABBCC}));
    auto patch = [&good](size_t at, std::vector<uint8_t> bytes) {
        std::string s = good;
        for (size_t i = 0; i < bytes.size(); ++i) s[at + i] = static_cast<char>(bytes[i]);
        return s;
    };
    struct Bad {
        const char* name;
        std::string bytes;
    };
    // Offsets into the BMP headers: 0 the signature, 10 the pixel offset (20 would fall inside the
    // headers), 14 the header size (12 for the older core header), 18 the width, 22 the height, 28
    // the bit count, 30 the compression; the huge case sets a width of 0x40000000.
    std::vector<Bad> bad = {
        {"magic", patch(0, {'B', 'N'})},
        {"core header", patch(14, {12, 0, 0, 0})},
        {"rle8", patch(30, {BI_RLE8})},
        {"2 bits", patch(28, {2})},
        {"zero width", patch(18, {0, 0, 0, 0})},
        {"zero height", patch(22, {0, 0, 0, 0})},
        {"bits inside header", patch(10, {20, 0, 0, 0})},
        {"huge", patch(18, {0, 0, 0, 0x40})},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        TBitmap bmp;
        // A 1 by 1 image is loaded first, so each failed load can be shown to have left it
        // unchanged.
        Load(bmp, BuildBmp(TrueColorImage(24, 1, {0x123456})));
        EXPECT_THROW(Load(bmp, b.bytes), EInvalidGraphic);
        EXPECT_EQ(bmp.GetWidth(), 1);
        EXPECT_EQ(static_cast<COLORREF>(bmp.PixelColor(0, 0)), RGB(0x12, 0x34, 0x56));
    }
    TBitmap bmp;
    // A file cut 3 bytes short raises EReadError instead, and a new bitmap stays empty.
    EXPECT_THROW(Load(bmp, good.substr(0, good.size() - 3)), EReadError);
    EXPECT_TRUE(bmp.Empty());
}

TEST(BitmapFile, FileRoundTrip)
{
    std::string path = ScratchDir("graphics") + "\\face.bmp";
    BmpDesc desc = PaletteImage(4, 7, 3, Sixteen());
    TBitmap bmp;
    Load(bmp, BuildBmp(desc));
    bmp.SaveToFile(path);
    TBitmap back;
    back.LoadFromFile(path);
    EXPECT_EQ(Hex(Save(back)), Hex(BuildBmp(desc)));
    DeleteFileA(path.c_str());
    // Once the file is deleted, loading it raises EStreamError.
    EXPECT_THROW(back.LoadFromFile(path), EStreamError);
}

// ---- pixel formats -------------------------------------------------------------

struct ConvCase {
    const char* name;
    std::function<void(TBitmap&)> make;
    TPixelFormat to;
    // Whether the conversion must keep the raw indexes and the colour table, as between palette
    // formats.
    bool keepsIndexes;
};

// Pixels as colours, from the top, for comparing a bitmap before and after.
std::vector<COLORREF> Colors(TBitmap& b)
{
    std::vector<COLORREF> v;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x) v.push_back(static_cast<COLORREF>(b.PixelColor(x, y)));
    return v;
}

// Reads raw indexes through ScanLine with the same bit packing as BuildBmp.
std::vector<int> Indexes(TBitmap& b, int bits)
{
    std::vector<int> v;
    for (int y = 0; y < b.GetHeight(); ++y) {
        auto* row = static_cast<unsigned char*>(b.ScanLine(y));
        for (int x = 0; x < b.GetWidth(); ++x)
            v.push_back(bits == 8 ? row[x] : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : (row[x / 8] >> (7 - x % 8)) & 1);
    }
    return v;
}

std::function<void(TBitmap&)> FromFile(BmpDesc desc)
{
    // desc is captured by value, so each call builds the image anew.
    return [desc](TBitmap& b) { Load(b, BuildBmp(desc)); };
}

TEST(PixelFormat, ConversionTable)
{
    // Two palette entries of the same colour: only kept indexes tell them apart.
    BmpDesc twins = PaletteImage(4, 5, 3, Sixteen());
    // Entries 3 and 7 now share a colour; a conversion that chose entries by colour could swap
    // them, which only the index check would show.
    twins.colors[3] = twins.colors[7];
    std::vector<ConvCase> cases = {
        {"1->8", FromFile(PaletteImage(1, 11, 3, {Q(200, 10, 10), Q(10, 10, 200)})), pf8bit, true},
        {"4->8", FromFile(twins), pf8bit, true},
        {"1->4", FromFile(PaletteImage(1, 11, 3, {Q(200, 10, 10), Q(10, 10, 200)})), pf4bit, true},
        {"1->24", FromFile(PaletteImage(1, 11, 3, {Q(200, 10, 10), Q(10, 10, 200)})), pf24bit, false},
        {"4->24", FromFile(twins), pf24bit, false},
        {"8->24", FromFile(PaletteImage(8, 5, 3, Sixteen())), pf24bit, false},
        {"15->24", FromFile(TrueColorImage(16, 3, {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4210, 0x0421})), pf24bit, false},
        {"16->24",
         FromFile(TrueColorImage(16, 3, {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410, 0x0821}, BI_BITFIELDS,
                                 {0xF800, 0x07E0, 0x001F})),
         pf24bit, false},
        {"custom->24",
         FromFile(TrueColorImage(16, 2, {0xF00, 0x0F0, 0x00F, 0x888}, BI_BITFIELDS, {0xF00, 0x0F0, 0x00F})),
         pf24bit, false},
        {"32->24", FromFile(TrueColorImage(32, 2, {0xAB102030, 0x00FF0000, 0x0000FF00, 0xFF0000FF})), pf24bit, false},
        {"device->24",
         [](TBitmap& b) {
             b.SetSize(3, 2);
             b.Canvas()->Brush->Color = RGB(0x12, 0x34, 0x56);
             b.Canvas()->FillRect(RECT{0, 0, 2, 2});
             b.Canvas()->SetPixel(2, 1, RGB(0xFE, 0x01, 0x80));
         },
         pf24bit, false},
        {"24->32", FromFile(TrueColorImage(24, 3, {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFEDCBA, 0})), pf32bit, false},
        {"24->16", FromFile(TrueColorImage(24, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})), pf16bit, false},
        {"16->15", FromFile(TrueColorImage(16, 2, {0xF800, 0x07E0, 0x001F, 0x8010}, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F})),
         pf15bit, false},
        {"24->8 by nearest colour", FromFile(TrueColorImage(24, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x333333})), pf8bit, false},
    };
    for (const ConvCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bmp;
        c.make(bmp);
        TPixelFormat from = bmp.GetPixelFormat();
        // Used only by the cases that keep indexes, whose source is always 1 or 4 bits.
        int fromBits = from == pf1bit ? 1 : from == pf4bit ? 4 : 8;
        std::vector<COLORREF> before = Colors(bmp);
        std::vector<RGBQUAD> table = bmp.GetColors();
        std::vector<int> indexes;
        if (c.keepsIndexes) indexes = Indexes(bmp, fromBits);
        bmp.SetPixelFormat(c.to);
        ASSERT_EQ(bmp.GetPixelFormat(), c.to);
        // Every conversion, 24 to 16 and to 8 included, must leave each pixel's colour as it was.
        EXPECT_EQ(Colors(bmp), before);
        if (c.keepsIndexes) {
            EXPECT_EQ(Indexes(bmp, c.to == pf8bit ? 8 : 4), indexes);
            std::vector<RGBQUAD> now = bmp.GetColors();
            ASSERT_EQ(now.size(), table.size());
            // The colour table must keep its size and entries: a 2-entry table stays at 2 entries
            // in the 8-bit image.
            EXPECT_EQ(std::memcmp(now.data(), table.data(), 4 * now.size()), 0);
        }
        if (c.to == pf24bit) {
            // Row 0 is the top row, and its bytes are blue, green, red.
            auto* row = static_cast<unsigned char*>(bmp.ScanLine(0));
            EXPECT_EQ(RGB(row[2], row[1], row[0]), before[0]);
            auto* last = static_cast<unsigned char*>(bmp.ScanLine(bmp.GetHeight() - 1));
            int x = bmp.GetWidth() - 1;
            EXPECT_EQ(RGB(last[3 * x + 2], last[3 * x + 1], last[3 * x]), before.back());
        }
    }
}

TEST(PixelFormat, NewBitmapIsDeviceAndCustomCannotBeChosen)
{
    TBitmap bmp;
    EXPECT_EQ(bmp.GetPixelFormat(), pfDevice);
    // pfCustom can be read from a file but not chosen.
    EXPECT_THROW(bmp.SetPixelFormat(pfCustom), EInvalidGraphic);
    bmp.SetPixelFormat(pf8bit);  // on an empty bitmap only the format is recorded
    EXPECT_TRUE(bmp.Empty());
    bmp.SetSize(3, 2);
    EXPECT_EQ(bmp.GetPixelFormat(), pf8bit);
    // SetSize applies the recorded format, and an 8-bit bitmap gets a 256-entry table.
    EXPECT_EQ(bmp.GetColors().size(), 256u);
    // Rows outside 0 to height - 1, and any row of an empty bitmap, raise EInvalidGraphic.
    EXPECT_THROW(bmp.ScanLine(2), EInvalidGraphic);
    EXPECT_THROW(bmp.ScanLine(-1), EInvalidGraphic);
    TBitmap none;
    EXPECT_THROW(none.ScanLine(0), EInvalidGraphic);
}

TEST(PixelFormat, SetSizeKeepsTheSharedPixels)
{
    TBitmap bmp;
    Load(bmp, BuildBmp(PaletteImage(4, 5, 3, Sixteen())));
    std::vector<int> before = Indexes(bmp, 4);
    int changes = 0;
    bmp.OnChange = [&changes](TObject*) { ++changes; };
    bmp.SetSize(3, 4);
    // Resizing fires OnChange once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bmp.GetPixelFormat(), pf4bit);
    std::vector<int> after = Indexes(bmp, 4);
    // The top-left 3 by 3 block, shared by both sizes, keeps its indexes.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(after[static_cast<size_t>(y * 3 + x)], before[static_cast<size_t>(y * 5 + x)]);
    // Row 3 is new and comes out as index 0.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(after[static_cast<size_t>(9 + x)], 0);
    // A negative width empties the image but keeps the recorded format.
    bmp.SetSize(-4, 3);
    EXPECT_TRUE(bmp.Empty());
    EXPECT_EQ(bmp.GetPixelFormat(), pf4bit);
}

TEST(Bitmap, AssignCopiesImageFormatAndTransparency)
{
    TBitmap src;
    Load(src, BuildBmp(PaletteImage(8, 5, 3, Sixteen())));
    src.Transparent = true;
    src.SetTransparentColor(clLime);
    TBitmap dst;
    dst.Assign(&src);
    EXPECT_EQ(dst.GetPixelFormat(), pf8bit);
    EXPECT_EQ(Hex(Save(dst)), Hex(Save(src)));
    EXPECT_TRUE(dst.Transparent);
    EXPECT_EQ(dst.TransparentMode, tmFixed);
    EXPECT_EQ(dst.GetTransparentColor(), clLime);
    // A copy, not a share.
    static_cast<unsigned char*>(dst.ScanLine(0))[0] = 9;
    EXPECT_NE(static_cast<unsigned char*>(src.ScanLine(0))[0], 9);
    // Assigning a bitmap to itself keeps its image.
    dst.Assign(&dst);
    EXPECT_EQ(dst.GetWidth(), 5);
    // Assigning null empties the bitmap.
    dst.Assign(nullptr);
    EXPECT_TRUE(dst.Empty());
}

TEST(Bitmap, AutomaticTransparentColorIsTheBottomLeftPixel)
{
    TBitmap bmp;
    // Pixels from the top: 0xFF00FF is bottom-left, read as magenta.
    Load(bmp, BuildBmp(TrueColorImage(24, 2, {0x0000FF, 0x00FF00, 0xFF00FF, 0xFF0000})));
    EXPECT_EQ(bmp.TransparentMode, tmAuto);
    EXPECT_EQ(static_cast<COLORREF>(bmp.GetTransparentColor()), RGB(255, 0, 255));
    bmp.SetTransparentColor(clBlue);
    // Setting a colour switches the mode to tmFixed.
    EXPECT_EQ(bmp.TransparentMode, tmFixed);
    EXPECT_EQ(bmp.GetTransparentColor(), clBlue);
    bmp.TransparentMode = tmAuto;
    // Back in tmAuto the key again comes from the bottom-left pixel.
    EXPECT_EQ(static_cast<COLORREF>(bmp.GetTransparentColor()), RGB(255, 0, 255));
    TBitmap none;
    // With no image there is no pixel to take, so clDefault comes back.
    EXPECT_EQ(none.GetTransparentColor(), clDefault);
}

// ---- canvas ----------------------------------------------------------------------

void Fill(TBitmap& b, int w, int h, TColor c, TPixelFormat pf = pf24bit)
{
    // The format is set before the size, so SetSize creates the image in that format.
    b.SetPixelFormat(pf);
    b.SetSize(w, h);
    b.Canvas()->Brush->Color = c;
    b.Canvas()->FillRect(RECT{0, 0, w, h});
}

COLORREF At(TBitmap& b, int x, int y) { return static_cast<COLORREF>(b.PixelColor(x, y)); }

TEST(Canvas, TransparentDrawLeavesKeyPixelsUntouched)
{
    // 4 by 4: magenta (the bottom-left, so the key) with a red diagonal and a blue corner.
    for (TPixelFormat pf : {pf24bit, pf8bit, pfDevice, pf16bit, pf4bit}) {
        // The same checks run for each of five pixel formats of the glyph.
        SCOPED_TRACE(pf);
        TBitmap glyph;
        Fill(glyph, 4, 4, clFuchsia, pf);
        for (int i = 0; i < 4; ++i) glyph.Canvas()->SetPixel(i, i, clRed);
        glyph.Canvas()->SetPixel(3, 0, clBlue);
        glyph.Transparent = true;
        auto expect = [](int gx, int gy, COLORREF key) -> COLORREF {
            COLORREF c = gx == gy ? RGB(255, 0, 0) : (gx == 3 && gy == 0) ? RGB(0, 0, 255) : RGB(255, 0, 255);
            // The pixel of the key colour shows the green destination beneath it; clGreen is
            // RGB(0, 128, 0).
            return c == key ? RGB(0, 128, 0) : c;
        };
        for (COLORREF key : {RGB(255, 0, 255), RGB(255, 0, 0)}) {
            // The first pass keeps the automatic key (the magenta bottom-left); the second fixes
            // red, so the diagonal shows green and the magenta is drawn.
            if (key == RGB(255, 0, 0)) glyph.SetTransparentColor(clRed);
            TBitmap dst;
            Fill(dst, 8, 8, clGreen);
            dst.Canvas()->Draw(2, 3, &glyph);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // The glyph covers x 2 to 5 and y 3 to 6 of the destination.
                    bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
                    ASSERT_EQ(At(dst, x, y), inside ? expect(x - 2, y - 3, key) : RGB(0, 128, 0)) << x << "," << y;
                }
        }
        glyph.Transparent = false;
        TBitmap dst;
        Fill(dst, 4, 4, clGreen);
        dst.Canvas()->Draw(0, 0, &glyph);
        // Without transparency the bottom-left magenta is drawn as it is.
        EXPECT_EQ(At(dst, 0, 3), RGB(255, 0, 255));
    }
}

TEST(Canvas, StretchDrawAndCopyRectSamplePixels)
{
    TBitmap src;
    // 2 by 2: red, green on top; blue, white below.
    Load(src, BuildBmp(TrueColorImage(24, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})));
    const COLORREF tl = RGB(255, 0, 0), tr = RGB(0, 255, 0), bl = RGB(0, 0, 255), br = RGB(255, 255, 255);
    TBitmap dst;
    Fill(dst, 8, 6, clBlack);
    dst.Canvas()->StretchDraw(RECT{1, 1, 7, 5}, &src);  // each pixel becomes 3 by 2
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            COLORREF want = 0;
            // The rectangle is 6 by 4, so each source pixel fills 3 by 2: columns 1 to 3 and rows
            // 1 to 2 are the top-left pixel.
            if (x >= 1 && x < 7 && y >= 1 && y < 5) want = y < 3 ? (x < 4 ? tl : tr) : (x < 4 ? bl : br);
            ASSERT_EQ(At(dst, x, y), want) << x << "," << y;
        }

    // CopyRect: the bottom-right quarter of dst, shrunk by half, onto a grey field.
    TBitmap out;
    Fill(out, 4, 4, RGB(0x0F, 0xF0, 0x33));
    // The 6 by 4 drawn area shrinks to 3 by 2, so out (0,0) samples red and (2,1) white; column 3
    // stays untouched.
    out.Canvas()->CopyRect(RECT{0, 0, 3, 2}, dst.Canvas(), RECT{1, 1, 7, 5});
    EXPECT_EQ(At(out, 0, 0), tl);
    EXPECT_EQ(At(out, 2, 1), br);
    EXPECT_EQ(At(out, 3, 3), RGB(0x0F, 0xF0, 0x33));
    out.Canvas()->CopyMode = SRCAND;
    out.Canvas()->CopyRect(RECT{3, 0, 4, 1}, src.Canvas(), RECT{0, 0, 1, 1});
    // SRCAND: (0x0F, 0xF0, 0x33) AND red (0xFF, 0, 0) gives (0x0F, 0, 0).
    EXPECT_EQ(At(out, 3, 0), RGB(0x0F, 0, 0));
    out.Canvas()->CopyMode = SRCINVERT;
    out.Canvas()->CopyRect(RECT{3, 1, 4, 2}, src.Canvas(), RECT{1, 1, 2, 2});
    // SRCINVERT with white: each part XOR 0xFF, so (0x0F, 0xF0, 0x33) becomes (0xF0, 0x0F, 0xCC).
    EXPECT_EQ(At(out, 3, 1), RGB(0xF0, 0x0F, 0xCC));
}

// What a shaped control does to show what lies beneath its key-colour pixels:
// AND a mask (key white, others black), then XOR the image with the key black.
TEST(Canvas, StretchDrawWithCopyModesComposesMaskedImage)
{
    TBitmap mask, masked;
    // White on the diagonal: those 2 by 2 quarters keep the background through the AND.
    Load(mask, BuildBmp(TrueColorImage(24, 2, {0xFFFFFF, 0, 0, 0xFFFFFF})));
    Load(masked, BuildBmp(TrueColorImage(24, 2, {0, 0xFF0000, 0x0000FF, 0})));
    TBitmap work;
    Fill(work, 4, 4, RGB(0x40, 0x80, 0xC0));
    TCanvas* c = work.Canvas();
    c->CopyMode = SRCAND;
    // AND with the mask clears the top-right and bottom-left quarters to black.
    c->StretchDraw(RECT{0, 0, 4, 4}, &mask);
    c->CopyMode = SRCINVERT;
    // XOR puts red and blue into the cleared quarters and leaves the kept ones as they were, since
    // XOR with black changes nothing.
    c->StretchDraw(RECT{0, 0, 4, 4}, &masked);
    EXPECT_EQ(At(work, 0, 0), RGB(0x40, 0x80, 0xC0));
    EXPECT_EQ(At(work, 3, 1), RGB(255, 0, 0));
    EXPECT_EQ(At(work, 1, 3), RGB(0, 0, 255));
    EXPECT_EQ(At(work, 3, 3), RGB(0x40, 0x80, 0xC0));
}

int DarkPixels(TBitmap& b)
{
    int n = 0;
    // Dark means the red, green and blue parts add up to less than 384.
    for (COLORREF c : Colors(b)) n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
    return n;
}

TEST(Canvas, JapaneseTextRenders)
{
    struct Face {
        const char* name;
        const char* file;
    };
    for (const Face& f : {Face{"ＭＳ ゴシック", "gothic.bmp"}, Face{"ＭＳ Ｐゴシック", "pgothic.bmp"}}) {
        const char* face = f.name;
        SCOPED_TRACE(f.file);
        auto draw = [face](TBitmap& b, const std::string& text) {
            Fill(b, 48, 24, clWhite);
            TCanvas* c = b.Canvas();
            c->Font->Name = face;
            c->Font->Charset = SHIFTJIS_CHARSET;
            c->Font->Height = -16;
            c->Font->Color = clBlack;
            c->TextOut(2, 2, text);
            EXPECT_EQ(GetTextCharset(c->GetHandle()), SHIFTJIS_CHARSET);
        };
        TBitmap both, first, second;
        draw(both, "終了");
        draw(first, "終");
        draw(second, "了");
        // A missing glyph or a lost conversion draws the same box or "?" twice.
        EXPECT_GT(DarkPixels(first), 30);
        EXPECT_GT(DarkPixels(second), 10);
        // 終 has more strokes than 了, so it needs clearly more dark pixels.
        EXPECT_GT(DarkPixels(first), DarkPixels(second) + 10);
        EXPECT_NE(Colors(first), Colors(second));
        EXPECT_GE(DarkPixels(both), DarkPixels(first) + DarkPixels(second) - 4);
        SIZE one = both.Canvas()->TextExtent("終"), two = both.Canvas()->TextExtent("終了");
        EXPECT_GE(one.cx, 12);
        // Both faces draw the two characters as exactly twice the width of one.
        EXPECT_EQ(two.cx, 2 * one.cx);
        EXPECT_GE(one.cy, 16);
        both.SaveToFile(ScratchDir("graphics") + "\\" + f.file);  // kept for a look at the glyphs
    }
}

TEST(Canvas, TextRectClipsAndPaintsTheBrush)
{
    TBitmap b;
    Fill(b, 40, 20, clWhite);
    TCanvas* c = b.Canvas();
    c->Font->Height = -14;
    c->Font->Color = clBlack;
    c->Brush->Color = clYellow;
    // The text starts 3 rows below the rectangle's top and runs far past its right.
    c->TextRect(RECT{5, 4, 25, 14}, 5, 7, "終了終了終了");
    int dark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            COLORREF px = At(b, x, y);
            bool inside = x >= 5 && x < 25 && y >= 4 && y < 14;
            if (!inside)
                ASSERT_EQ(px, RGB(255, 255, 255)) << x << "," << y;
            else if (y < 7)
                ASSERT_EQ(px, RGB(255, 255, 0)) << x << "," << y;  // the brush fills the rectangle
            else
                dark += GetRValue(px) < 128;
        }
    EXPECT_GT(dark, 10);

    auto yellow = [&b] {
        int n = 0;
        for (COLORREF px : Colors(b)) n += px == RGB(255, 255, 0);
        return n;
    };
    Fill(b, 40, 20, clWhite);
    c->Brush->Color = clYellow;
    c->TextOut(2, 2, "了");
    EXPECT_GT(yellow(), 50);  // opaque: the text's cell in the brush colour
    Fill(b, 40, 20, clWhite);
    c->Brush->Color = clYellow;
    // With bsClear neither TextRect nor TextOut paints the brush.
    c->Brush->Style = bsClear;
    c->TextRect(RECT{0, 0, 40, 20}, 2, 2, "了");
    c->TextOut(20, 2, "了");
    EXPECT_EQ(yellow(), 0);
    EXPECT_GT(DarkPixels(b), 20);
}

TEST(Canvas, ShapesUsePenAndBrush)
{
    TBitmap b;
    Fill(b, 10, 10, clWhite);
    TCanvas* c = b.Canvas();
    c->Pen->Color = clBlue;
    c->Brush->Color = clRed;
    // The pen draws the border at (1,1), the brush fills the inside, and the right and bottom
    // edges end before 6.
    c->Rectangle(1, 1, 6, 6);
    EXPECT_EQ(At(b, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(At(b, 3, 3), RGB(255, 0, 0));
    EXPECT_EQ(At(b, 6, 6), RGB(255, 255, 255));
    c->Pen->Color = clLime;
    c->MoveTo(0, 8);
    c->LineTo(9, 8);
    EXPECT_EQ(At(b, 4, 8), RGB(0, 255, 0));
    EXPECT_EQ(static_cast<COLORREF>(c->GetPixel(4, 8)), RGB(0, 255, 0));
    // Outside the bitmap GetPixel gives clNone.
    EXPECT_EQ(c->GetPixel(50, 50), clNone);
}

TEST(Canvas, ChangedFontIsRemadeAndTheOldHandleFreed)
{
    TBitmap b;
    Fill(b, 40, 40, clWhite);
    TCanvas* c = b.Canvas();
    c->Font->Height = -10;
    int small = c->TextHeight("了");
    HFONT old = c->Font->Handle();
    c->Font->Height = -30;
    // Changing the height marks the handle stale until it is next used.
    EXPECT_TRUE(c->Font->HandleStale());
    EXPECT_GT(c->TextHeight("了"), small + 10);
    // The old font handle no longer exists.
    EXPECT_EQ(GetObjectType(old), 0u);  // it was out of the DC when it was deleted
    EXPECT_EQ(GetCurrentObject(c->GetHandle(), OBJ_FONT), c->Font->Handle());

    int changes = 0;
    c->Font->OnChange = [&changes](TObject*) { ++changes; };
    TFont other;
    other.Name = "ＭＳ ゴシック";
    other.SetSize(9);
    // 9 points give a height of -12 pixels, and GetSize reads back 9.
    EXPECT_EQ(other.Height, -12);
    EXPECT_EQ(other.GetSize(), 9);
    c->Font->Assign(other);
    // Assign fires OnChange once, not once per property.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(c->Font->Height, -12);
    EXPECT_EQ(c->Font->Name, "ＭＳ ゴシック");
}

// The face name field holds 31 bytes: a longer name is cut before a whole
// Shift-JIS character, never after its lead byte.
TEST(Font, LongFaceNameIsCutAtACharacterBoundary)
{
    std::string kana;
    for (int i = 0; i < 15; ++i) kana += "ア";
    struct Case {
        std::string name, face;
    };
    // Each ア counts as two bytes here: kana + "ab" is 32 bytes, cut to 31 as kana + "a"; "a" +
    // kana is 31 bytes, so the final ア is dropped whole; "ab" + kana at 31 bytes would end on a
    // lead byte, so it is cut to 30, keeping 14 of the kana.
    for (const Case& c : {Case{kana + "ab", kana + "a"}, Case{"a" + kana + "ア", "a" + kana},
                          Case{"ab" + kana, "ab" + kana.substr(0, 28)}}) {
        TFont f;
        f.Name = c.name;
        LOGFONTA lf{};
        ASSERT_EQ(GetObjectA(f.Handle(), sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_EQ(Hex(lf.lfFaceName), Hex(c.face));
    }
}

TEST(Canvas, DetachingPutsBackWhatTheDcHeld)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // What the DC holds before the canvas touches it.
    HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT), brush = GetCurrentObject(dc, OBJ_BRUSH),
            pen = GetCurrentObject(dc, OBJ_PEN);
    HGDIOBJ ours[3];
    {
        TCanvas c;
        c.SetHandle(dc);
        c.Brush->Color = clRed;
        c.Pen->Color = clBlue;
        c.Rectangle(0, 0, 2, 2);
        c.TextOut(0, 0, "了");
        ours[0] = c.Font->Handle(), ours[1] = c.Brush->Handle(), ours[2] = c.Pen->Handle();
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), ours[0]);
        // Detaching selects the DC's own font, brush and pen back in.
        c.SetHandle(nullptr);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
        // With no DC attached, GetHandle raises EInvalidOperation.
        EXPECT_THROW(c.GetHandle(), EInvalidOperation);
        c.SetHandle(dc);
        c.FillRect(RECT{0, 0, 1, 1});  // selected again, and put back by the destructor
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    // The canvas's own font, brush and pen are gone once it is destroyed.
    for (HGDIOBJ h : ours) EXPECT_EQ(GetObjectType(h), 0u);
    DeleteDC(dc);
}

// ---- no leaks ----------------------------------------------------------------------

// One round of what the windows do: a face, a glyph drawn transparently,
// text with a font that changes, shapes, a format change and a BMP round trip.
void DrawingCycle(std::vector<HGDIOBJ>* handles)
{
    TBitmap face;
    Fill(face, 42, 52, clSilver);
    TCanvas* c = face.Canvas();
    c->Font->Name = "ＭＳ ゴシック";
    c->Font->Charset = SHIFTJIS_CHARSET;
    c->TextOut(2, 2, "終了");
    // Kept before the height and style change, which replaces this font handle.
    HGDIOBJ firstFont = c->Font->Handle();
    c->Font->Height = -10;
    c->Font->Style = 1u << fsBold;
    c->TextOut(2, 20, "終了");
    c->Pen->Color = clBlue;
    c->Brush->Style = bsDiagCross;
    c->Rectangle(0, 0, 10, 10);
    c->MoveTo(0, 0);
    c->LineTo(20, 20);
    TBitmap glyph;
    Fill(glyph, 10, 9, clFuchsia);
    glyph.Canvas()->SetPixel(4, 4, clRed);
    glyph.Transparent = true;
    c->Draw(3, 3, &glyph);
    c->StretchDraw(RECT{0, 0, 20, 18}, &glyph);
    // Kept before the format change, which replaces this bitmap handle.
    HGDIOBJ firstGlyph = glyph.Handle();
    glyph.SetPixelFormat(pf8bit);
    c->CopyRect(RECT{0, 30, 10, 39}, glyph.Canvas(), RECT{0, 0, 10, 9});
    TMemoryStream m;
    face.SaveToStream(m);
    m.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(m);
    back.Canvas()->Draw(0, 0, &face);
    // Eleven handles, the replaced font and glyph bitmap among them, for the test to check after
    // the objects are gone.
    if (handles)
        *handles = {face.Handle(),     c->GetHandle(),     firstFont,      c->Font->Handle(),
                    c->Brush->Handle(), c->Pen->Handle(),   firstGlyph,     glyph.Handle(),
                    glyph.Canvas()->GetHandle(), back.Handle(), back.Canvas()->GetHandle()};
}

TEST(Gdi, EveryObjectIsFreed)
{
    std::vector<HGDIOBJ> handles;
    DrawingCycle(&handles);
    // DrawingCycle has returned, so every handle it collected should be deleted by now.
    ASSERT_EQ(handles.size(), 11u);
    for (size_t i = 0; i < handles.size(); ++i) {
        EXPECT_NE(handles[i], nullptr) << i;
        EXPECT_EQ(GetObjectType(handles[i]), 0u) << i;
    }
}

TEST(Gdi, NoLeakOverManyCycles)
{
    // One cycle runs before the counts are taken, so objects made only on a first use do not count
    // as a leak.
    DrawingCycle(nullptr);
    DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    size_t room = GdiRoom();
    ASSERT_LT(room, 300000u);
    for (int i = 0; i < 300; ++i) ASSERT_NO_THROW(DrawingCycle(nullptr)) << i;
    EXPECT_EQ(GdiRoom(), room);
    // 300 more cycles must end with the same GDI object count as before them.
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
}

}  // namespace
