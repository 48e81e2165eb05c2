// Region data from bitmaps, and the shaped controls built on it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "FormStream.h"
#include "FormText.h"
#include "Forms.h"
#include "Graphics.h"
#include "RBtn.h"
#include "Region.h"
#include "TestUtil.h"
#include "TypInfo.h"

namespace {

// Pixels of this colour fall outside the region. Its red and blue bytes are equal, so it is the
// same colour in either byte order.
const TColor kKey = 0xFF00FF;  // magenta
// Every character other than '.' in a picture becomes this colour. The region tests only need it
// to differ from kKey. On screen it reads as RGB(0x80, 0x40, 0x20): the TColor value holds red in
// its low byte.
const TColor kInk = 0x204080;

// A 24-bit bitmap from rows of text: '.' is the key colour, any other
// character an ink pixel. The bottom-left pixel must be '.'.
std::unique_ptr<TBitmap> Picture(const std::vector<std::string>& rows, TPixelFormat pf = pf24bit)
{
    // The picture is drawn at 24 bits so that SetPixel stores exact colours. Only afterwards is it
    // converted to the requested format.
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    // The width is taken from the first row, and every row is indexed up to that width, so all
    // rows must be the same length.
    b->SetSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < b->GetHeight(); ++y)
        for (int x = 0; x < b->GetWidth(); ++x)
            b->Canvas()->SetPixel(x, y, rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '.' ? kKey : kInk);
    // The conversion comes last, so a palette format receives pixels that were already drawn in
    // the two colours.
    if (pf != pf24bit) b->SetPixelFormat(pf);
    return b;
}

// One decoded region block: its bounding rectangle and its rectangles, in the order they are
// stored.
struct Rects {
    RECT bound{};
    std::vector<RECT> list;
};

// Reads the RGNDATAHEADER layout: a 32-byte header, then nCount RECTs of 16 bytes each. It checks
// that the header agrees with the size that was passed. For two rectangles, nRgnSize is 32 and
// size is 64. The checks are EXPECTs, so a mismatch is recorded but decoding still goes on.
Rects Parse(const char* block, int32_t size)
{
    Rects r;
    RGNDATAHEADER h;
    // The header is copied out with memcpy rather than read through a cast, so the block needs no
    // alignment.
    std::memcpy(&h, block, sizeof h);
    EXPECT_EQ(h.dwSize, 32u);
    EXPECT_EQ(h.iType, 1u);
    EXPECT_EQ(h.nRgnSize, 16u * h.nCount);
    EXPECT_EQ(static_cast<uint32_t>(size), 32u + 16u * h.nCount);
    r.bound = h.rcBound;
    for (DWORD i = 0; i < h.nCount; ++i) {
        RECT rc;
        // Rectangle i starts after the header. The third one (i = 2) is at byte 64.
        std::memcpy(&rc, block + 32 + 16 * i, 16);
        r.list.push_back(rc);
    }
    return r;
}

// Writes each rectangle as "(left,top,right,bottom)", with no separator between them. A string
// comparison therefore checks the order of the rectangles as well as their values. Right and
// bottom are exclusive, as in GDI.
std::string Str(const std::vector<RECT>& v)
{
    std::string s;
    for (const RECT& r : v)
        s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
             std::to_string(r.bottom) + ")";
    return s;
}

// One picture, given as rows of text, with the rectangle list MakeRgnData is expected to produce
// for it.
struct RgnCase {
    const char* name;
    std::vector<std::string> rows;
    const char* rects;
};

TEST(MakeRgnData, RectangleListsOfSmallBitmaps)
{
    // The expected lists read the rows top to bottom and give one rectangle per run of ink. Runs
    // with the same span in consecutive rows join into one rectangle. In "block", rows 1 and 2
    // both have ink at x 1..2, which gives (1,1,3,3). In "hole", the middle row splits into two
    // runs. Every bottom row is all '.', as Picture requires.
    const RgnCase cases[] = {
        {"block", {"....", ".##.", ".##.", "...."}, "(1,1,3,3)"},
        {"hole", {"#####", "#...#", "#####", "....."}, "(0,0,5,1)(0,1,1,2)(4,1,5,2)(0,2,5,3)"},
        {"two runs then one", {"#.#", "#.#", "###", "..."}, "(0,0,1,2)(2,0,3,2)(0,2,3,3)"},
        {"edge to edge", {"###", "..."}, "(0,0,3,1)"},
        {"lone pixels", {".#.", "...", "#..", "..."}, "(1,0,2,1)(0,2,1,3)"},
    };
    for (const RgnCase& c : cases) {
        auto b = Picture(c.rows);
        char* block = nullptr;
        int32_t size = MakeRgnData(b.get(), block);
        // Takes ownership of the array MakeRgnData allocated, so it is freed with delete[] even
        // when an expectation fails.
        std::unique_ptr<char[]> own(block);
        Rects r = Parse(block, size);
        EXPECT_EQ(Str(r.list), c.rects) << c.name;
        // The bound holds exactly the rectangles.
        RECT want{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const RECT& rc : r.list) {
            want.left = std::min(want.left, rc.left);
            want.top = std::min(want.top, rc.top);
            want.right = std::max(want.right, rc.right);
            want.bottom = std::max(want.bottom, rc.bottom);
        }
        // The single rectangles are wrapped in vectors so they can be compared as text through
        // Str.
        EXPECT_EQ(Str({r.bound}), Str({want})) << c.name;
    }
}

// A picture with no ink still yields a full 32-byte header, with a count of zero and an all-zero
// bound.
TEST(MakeRgnData, AFaceAllInTheKeyColourGivesNoRectangles)
{
    auto b = Picture({"...", "..."});
    char* block = nullptr;
    int32_t size = MakeRgnData(b.get(), block);
    std::unique_ptr<char[]> own(block);
    EXPECT_EQ(size, 32);
    Rects r = Parse(block, size);
    EXPECT_TRUE(r.list.empty());
    EXPECT_EQ(Str({r.bound}), "(0,0,0,0)");
}

// Both palette entries 0 and 1 hold blue 255 and red 255 (RGBQUAD lists blue first). Row 0 holds
// the indexes 0, 1, 2, 0. Index 1 counts as ink although its colour equals the key's, so the
// result is the single run (1,0,3,1).
TEST(MakeRgnData, EightBitFacesCompareIndexesNotColours)
{
    // Palette entries 0 and 1 are both magenta; only index 0 (bottom-left) is the key.
    TBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetColors({RGBQUAD{255, 0, 255, 0}, RGBQUAD{255, 0, 255, 0}, RGBQUAD{0, 0, 0, 0}});
    b.SetSize(4, 2);
    // Zeroing every byte sets every pixel to index 0, the key.
    for (int y = 0; y < 2; ++y) std::memset(b.ScanLine(y), 0, 4);
    static_cast<uint8_t*>(b.ScanLine(0))[1] = 1;
    static_cast<uint8_t*>(b.ScanLine(0))[2] = 2;
    char* block = nullptr;
    int32_t size = MakeRgnData(&b, block);
    std::unique_ptr<char[]> own(block);
    // A picture that is already 8-bit stays 8-bit after the call.
    EXPECT_EQ(b.GetPixelFormat(), pf8bit);
    EXPECT_EQ(Str(Parse(block, size).list), "(1,0,3,1)");
}

// A row of `runs` one-pixel runs with `after` key pixels after the last one.
std::unique_ptr<TBitmap> RunsRow(int runs, int after)
{
    // Each run is one ink pixel, separated from the next by one key pixel, so the row is 2*runs -
    // 1 + after pixels wide.
    std::string row;
    for (int i = 0; i < runs; ++i) row += i ? ".#" : "#";
    row += std::string(static_cast<size_t>(after), '.');
    // A second row of key pixels keeps the bottom-left pixel at the key colour and adds no
    // rectangles.
    return Picture({row, std::string(row.size(), '.')});
}

// In these cases the failures are exactly the rows 203 or more pixels wide. 101 runs with 2 after
// is 2*101 - 1 + 2 = 203 and fails; 101 runs with 1 after is 202 and passes; 102 runs with 0 after
// is already 203.
TEST(MakeRgnData, RowsOf100To102RunsAgainstWhatFollowsTheLast)
{
    struct {
        int runs, after;
        bool ok;
    } cases[] = {{100, 0, true}, {100, 1, true}, {100, 2, true},  {101, 0, true}, {101, 1, true},
                 {101, 2, false}, {102, 0, false}, {102, 1, false}, {102, 2, false}};
    for (auto c : cases) {
        auto b = RunsRow(c.runs, c.after);
        char* block = nullptr;
        if (c.ok) {
            int32_t size = MakeRgnData(b.get(), block);
            std::unique_ptr<char[]> own(block);
            // The only ink row has no runs matching those above or below it, so each run is its
            // own rectangle.
            EXPECT_EQ(Parse(block, size).list.size(), static_cast<size_t>(c.runs)) << c.runs << "/" << c.after;
        } else {
            // Only EInvalidGraphic is caught. Any other exception leaves the test and fails it.
            try {
                MakeRgnData(b.get(), block);
                ADD_FAILURE() << c.runs << "/" << c.after << " passed";
            } catch (const EInvalidGraphic& e) {
                // "ﾋﾞｯﾄﾏｯﾌﾟの形状が不適です" in Shift-JIS, byte for byte
                EXPECT_EQ(Hex(e.Message), "CBDEAFC4CFAFCCDF82CC8C608FF382AA9573934B82C582B7");
            }
        }
    }
}

// The cases expect palette formats to become 8 bits and every other format 24 bits. The conversion
// is made on the bitmap that was passed in, as the pixel-format check after the call shows.
TEST(MakeRgnData, PixelFormatsAreNormalisedTo8Or24Bits)
{
    struct {
        TPixelFormat in, out;
    } cases[] = {{pf1bit, pf8bit},  {pf4bit, pf8bit},  {pf8bit, pf8bit},   {pf15bit, pf24bit},
                 {pf16bit, pf24bit}, {pf24bit, pf24bit}, {pf32bit, pf24bit}, {pfDevice, pf24bit}};
    for (auto c : cases) {
        auto b = Picture({"#.", ".."}, pf24bit);
        // Palette formats are built directly, with the key colour as entry 0. The one black pixel
        // at (0,0) is the only ink, and the bottom-left pixel is key.
        if (c.in == pf1bit || c.in == pf4bit || c.in == pf8bit) {
            // A palette picture with magenta as index 0.
            b = std::make_unique<TBitmap>();
            b->SetPixelFormat(c.in);
            b->SetColors({RGBQUAD{255, 0, 255, 0}, RGBQUAD{0, 0, 0, 0}});
            b->SetSize(2, 2);
            b->Canvas()->SetPixel(0, 0, clBlack);
            b->Canvas()->SetPixel(1, 0, kKey);
            b->Canvas()->SetPixel(0, 1, kKey);
            b->Canvas()->SetPixel(1, 1, kKey);
        } else {
            // Non-palette formats convert the 24-bit picture, whose only ink is the '#' at (0,0).
            b->SetPixelFormat(c.in);
        }
        char* block = nullptr;
        int32_t size = MakeRgnData(b.get(), block);
        std::unique_ptr<char[]> own(block);
        EXPECT_EQ(b->GetPixelFormat(), c.out) << c.in;
        EXPECT_EQ(Str(Parse(block, size).list), "(0,0,1,1)") << c.in;
    }
}

// An empty bitmap and a null bitmap both raise EInvalidGraphic, and the output pointer is never
// set.
TEST(MakeRgnData, AnEmptyBitmapFailsAndLeavesNothing)
{
    TBitmap empty;
    char* block = nullptr;
    try {
        MakeRgnData(&empty, block);
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(Hex(e.Message), "CBDEAFC4CFAFCCDF82AA90B382B582ADBEAFC482B382EA82C482A282DC82B982F1");  // "ﾋﾞｯﾄﾏｯﾌﾟが正しくｾｯﾄされていません"
    }
    // No block is handed out when the call fails, so the caller has nothing to free.
    EXPECT_EQ(block, nullptr);
    EXPECT_THROW(MakeRgnData(nullptr, block), EInvalidGraphic);
}

TEST(RegionData, ValidityCheckOfStoredBlocks)
{
    // One row with a single run gives a block of one rectangle: 32 + 16 = 48 bytes.
    auto b = Picture({"##.", "..."});
    char* block = nullptr;
    int32_t size = MakeRgnData(b.get(), block);
    std::unique_ptr<char[]> own(block);
    EXPECT_TRUE(ValidRgnData(block, size));
    // Size - 1 is one byte short of the declared rectangles.
    EXPECT_FALSE(ValidRgnData(block, size - 1));  // a rectangle cut short
    // Size 31 is too short to hold the header.
    EXPECT_FALSE(ValidRgnData(block, 31));
    // Overwrites four bytes at the given offset with x. In the header, offset 0 is dwSize, 4 is
    // iType and 8 is nCount.
    auto dword = [](std::vector<char>& v, size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); };
    struct {
        const char* what;
        size_t at;
        uint32_t value;
        // Zero keeps the copy at the original 48 bytes. Any other value pads it with zeros or cuts
        // it to that size.
        size_t blockSize;
    } bad[] = {
        {"header size 40", 0, 40, 0},
        {"type 2", 4, 2, 0},
        {"count 127 in a block of one rectangle", 8, 127, 0},
        // 32 + 16 x 0x10000002 is 64 in 32-bit arithmetic: a check that
        // wraps would take this block of two rectangles as whole, and the
        // system would read 4 GB past it.
        {"count 0x10000002 in a block of 64 bytes", 8, 0x10000002u, 64},
        {"count 0xFFFFFFFF", 8, 0xFFFFFFFFu, 64},
    };
    for (const auto& c : bad) {
        // Each case works on its own copy, so the owned block stays valid for the next case.
        std::vector<char> v(block, block + size);
        if (c.blockSize) v.resize(c.blockSize, 0);
        dword(v, c.at, c.value);
        EXPECT_FALSE(ValidRgnData(v.data(), static_cast<int32_t>(v.size()))) << c.what;
    }
}


// ---- the shaped controls on real windows -------------------------------------------

COLORREF WindowPixel(HWND h, int x, int y)
{
    // Reads the pixel through the window's own device context, so the result shows only what has
    // already been painted there.
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
}

std::vector<RECT> RegionRects(HRGN rgn)
{
    // The first call, with no buffer, returns the size needed. The second call fills a buffer of
    // that size.
    DWORD n = GetRegionData(rgn, 0, nullptr);
    std::vector<char> buf(n);
    GetRegionData(rgn, n, reinterpret_cast<RGNDATA*>(buf.data()));
    // Parse also checks the header that GDI returns against the size it reported.
    return Parse(buf.data(), static_cast<int32_t>(n)).list;
}

// Exception texts are compared as hex so that a mismatch in these multibyte messages prints
// readably, byte for byte.
std::string Msg(const std::exception& e) { return Hex(e.what()); }

// A glyph of one colour with the key colour in its four corners and along the bottom row.
std::unique_ptr<TBitmap> Glyph(TColor ink, int w = 8, int h = 8)
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For w = h = 8 the key corners are (0,0), (7,0), (0,6) and (7,6). The lower corners
            // sit on row h-2 because row h-1 is already all key. That key bottom row also makes
            // the bottom-left pixel key.
            bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 2);
            b->Canvas()->SetPixel(x, y, corner || y == h - 1 ? kKey : ink);
        }
    return b;
}

// One borderless form, white-brushed, at screen position (300,200) and 120x80 in size, shared by
// every test in the suite. The tests place controls on it and read back its pixels.
class ShapedTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(300, 200, 120, 80);
        Form->GetBrush()->Color = clWhite;
        Form->Show();
        // Gives the form time to paint before the first test reads from it.
        PumpFor(200);
    }
    static void TearDownTestSuite()
    {
        // Deleting the form also frees any control it still owns.
        delete Form;
        Form = nullptr;
    }
    static TForm* Form;
};
// Defines the static shared form member.
TForm* ShapedTest::Form = nullptr;

TEST_F(ShapedTest, UpdateRgnMovesTheOutlineToTheControlAndStretchesIt)
{
    TRgn rgn(nullptr);
    rgn.SetName("Rgn1");
    auto face = Picture({"....", ".##.", ".##.", "...."});
    rgn.SetRgnBmp(face.get());
    // The 4x4 face is stretched to 8x4 at (10,5). Ink at x 1..3 scales to 2..6 and is offset to
    // 12..16; y 1..3 becomes 6..8. The outline is given in the parent's coordinates.
    rgn.SetBounds(10, 5, 8, 4);  // twice as wide as the face
    rgn.UpdateRgn();
    EXPECT_EQ(Str(RegionRects(rgn.GetRgn())), "(12,6,16,8)");
    // With AutoSize the width returns to 4. The same ink becomes x 11..13 and y 6..8.
    rgn.SetAutoSize(true);  // back to the face's size and a 1:1 outline
    EXPECT_EQ(rgn.GetWidth(), 4);
    rgn.UpdateRgn();
    EXPECT_EQ(Str(RegionRects(rgn.GetRgn())), "(11,6,13,8)");
}

TEST_F(ShapedTest, EveryFailureWithItsMessage)
{
    // Hexes a literal so it can be compared with Msg's output.
    auto hex = [](const char* sjis) { return Hex(sjis); };
    TRgn rgn(nullptr);
    rgn.SetName("Rgn1");
    try {
        rgn.UpdateRgn();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(Msg(e), hex("Rgn1 のﾘｰｼﾞｮﾝ情報がありません"));
    }
    // A stored block without its bitmap.
    TMemoryStream block;
    {
        auto face = Picture({"#.", ".."});
        char* data = nullptr;
        int32_t size = MakeRgnData(face.get(), data);
        block.WriteBuffer(data, size);
        delete[] data;
    }
    block.SetPosition(0);
    // A filer that runs the read procedure of any binary property on the given stream.
    // DefineProperties therefore loads stored data as reading a form would.
    struct Filer : TFiler {
        TStream* s;
        void DefineBinaryProperty(const std::string&, TStreamProc read, TStreamProc, bool) override { read(*s); }
    } f;
    f.s = &block;
    // Region data arrives with no bitmap behind it. The message names the component and its bitmap
    // property.
    rgn.DefineProperties(&f);
    try {
        rgn.UpdateRgn();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(Msg(e), hex("Rgn1:RgnBitmap のﾋﾞｯﾄﾏｯﾌﾟが正しくありません"));
    }
    // A block that claims more rectangles than it holds never reaches the system.
    auto face = Picture({"#.", ".."});
    rgn.SetRgnBmp(face.get());
    std::string bytes(rgn.GetRgnData(), static_cast<size_t>(rgn.GetRgnSize()));
    // Byte 8 is the low byte of nCount. Five rectangles are now claimed in a block that holds one.
    bytes[8] = 5;
    TMemoryStream bad;
    bad.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    bad.SetPosition(0);
    f.s = &bad;
    rgn.DefineProperties(&f);
    try {
        rgn.UpdateRgn();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(Msg(e), hex("ｳｨﾝﾄﾞｳﾘｰｼﾞｮﾝが作成できません"));
    }
    try {
        rgn.SetWndRgn();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(Msg(e), hex("Parentが設定されていません"));
    }
    // A failing bitmap leaves an empty face without region data.
    TBitmap empty;
    // The failing SetRgnBmp also discards the face and the region data that were set before it.
    EXPECT_THROW(rgn.SetRgnBmp(&empty), EInvalidGraphic);
    EXPECT_TRUE(rgn.GetRgnBitmap()->Empty());
    EXPECT_EQ(rgn.GetRgnData(), nullptr);
    EXPECT_EQ(rgn.GetRgnSize(), 0);

    TRBtn btn(nullptr);
    btn.SetName("RBtnX");
    try {
        btn.UpdateRgn();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(Msg(e), hex("RBtnX のﾘｰｼﾞｮﾝ情報がありません"));
    }
    f.s = &block;
    block.SetPosition(0);
    // The same block fed to a TRBtn is reported against its Glyph1 property.
    btn.DefineProperties(&f);
    try {
        btn.UpdateRgn();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(Msg(e), hex("RBtnX:Glyph1 のﾋﾞｯﾄﾏｯﾌﾟが正しくありません"));
    }
    TRgnBtn rb(nullptr);
    rb.SetName("RgnBtn1");
    block.SetPosition(0);
    // For a TRgnBtn the same block is reported against Glyph1nrm.
    rb.DefineProperties(&f);
    try {
        rb.UpdateRgn();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(Msg(e), hex("RgnBtn1:Glyph1nrm のﾋﾞｯﾄﾏｯﾌﾟが正しくありません"));
    }
    bad.SetPosition(0);
    f.s = &bad;
    // A real glyph is given first, so the failure comes from the overstated rectangle count rather
    // than from a missing bitmap.
    rb.SetGlyph(1, face.get());
    rb.DefineProperties(&f);
    try {
        rb.UpdateRgn();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(Msg(e), hex("ﾘｰｼﾞｮﾝが作成できません"));
    }
    // Toggling towards an empty stored glyph: the first glyph ends up empty.
    try {
        rb.SetToggle(true);
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(Msg(e), hex("ﾋﾞｯﾄﾏｯﾌﾟが正しくｾｯﾄされていません"));
    }
    // The throw happens after the toggle was stored, so Toggle stays on while the glyph and the
    // region size are emptied.
    EXPECT_TRUE(rb.GetToggle());
    EXPECT_TRUE(rb.GetGlyph(1)->Empty());
    EXPECT_EQ(rb.GetRgnSize(), 0);
}

TEST_F(ShapedTest, MaskIsWhiteOnKeyPixelsAndTheMaskedFaceBlackThere)
{
    TRgn rgn(nullptr);
    // Transparent is set before SetRgnBmp, so the masks are built along with the face.
    rgn.Transparent = true;
    auto face = Picture({"#.#", ".#.", "..."});
    rgn.SetRgnBmp(face.get());  // transparent: the masks are made at once
    TBitmap* mask = rgn.GetMaskBmp();
    TBitmap* masked = rgn.GetMaskedBmp();
    ASSERT_FALSE(mask->Empty());
    const char* rows[] = {"#.#", ".#.", "..."};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            bool key = rows[y][x] == '.';
            // The mask is white wherever the face has the key colour and black on ink. The masked
            // face is black on key pixels and keeps the ink elsewhere.
            EXPECT_EQ(mask->PixelColor(x, y), key ? clWhite : clBlack) << x << "," << y;
            EXPECT_EQ(masked->PixelColor(x, y), key ? clBlack : kInk) << x << "," << y;
        }
}

TEST_F(ShapedTest, SetWndRgnGivesTheFormTheStoredOutlineAndPaintsTheFaceOpaquely)
{
    TForm form(nullptr);
    // A separate form, so the shared form's window region is left untouched.
    form.SetBounds(200, 150, 40, 30);
    auto* rgn = new TRgn(&form);
    rgn->SetName("Rgn1");
    rgn->SetParent(&form);
    rgn->Transparent = true;
    auto face = Picture({"..####..", ".######.", "########", "########", "##....##", "##....##", "........"});
    rgn->SetRgnBmp(face.get());
    rgn->SetBounds(0, 0, 8, 7);
    // Stands in for the end of reading a form, as the streamed forms get it.
    rgn->Loaded();
    // The block is copied before SetWndRgn, which gives the region away.
    std::string stored(rgn->GetRgnData(), static_cast<size_t>(rgn->GetRgnSize()));
    rgn->SetWndRgn();
    EXPECT_EQ(form.GetBorderStyle(), bsNone);
    EXPECT_EQ(form.GetBrush()->Style, bsClear);
    EXPECT_FALSE(rgn->Transparent);
    // After SetWndRgn the control no longer holds the region handle. The window does.
    EXPECT_EQ(rgn->GetRgn(), nullptr);  // the window owns it now
    // GetWindowRgn copies into an existing region, so an empty one is made first and deleted after
    // use.
    HRGN wr = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(form.Handle(), wr), ERROR);
    DWORD n = GetRegionData(wr, 0, nullptr);
    std::string got(n, '\0');
    GetRegionData(wr, n, reinterpret_cast<RGNDATA*>(&got[0]));
    DeleteObject(wr);
    // The face sits at (0,0), so the window's outline is byte for byte the stored block, with no
    // offset.
    EXPECT_EQ(Hex(got), Hex(stored));
    form.Show();
    form.Update();
    PumpFor(100);
    // Pixel (3,0) lies in "..####.." and pixel (0,4) in "##....##". Both are ink, painted opaquely
    // as kInk.
    EXPECT_EQ(WindowPixel(form.Handle(), 3, 0), RGB(0x80, 0x40, 0x20));
    EXPECT_EQ(WindowPixel(form.Handle(), 0, 4), RGB(0x80, 0x40, 0x20));
}

// Each test gets a new 8x8 TRBtn at (20,20) on the shared form. Its first glyph is red.
class TGlyphBtnTest : public ShapedTest {
protected:
    void SetUp() override
    {
        g1 = Glyph(clRed);
        g2 = Glyph(clLime);
        g3 = Glyph(clBlue);
        btn = new TRBtn(Form);
        btn->SetName("RBtn1");
        btn->SetParent(Form);
        btn->SetBounds(20, 20, 8, 8);
        btn->SetGlyph(1, g1.get());
        btn->Loaded();
    }
    // Frees the button so that the shared form carries no controls into the next test.
    void TearDown() override { delete btn; }
    COLORREF Centre()
    {
        btn->Repaint();
        // Form point (24,24) is the button's point (4,4), inside the ink of every glyph. The
        // Repaint before it makes the read show the current look.
        return WindowPixel(Form->Handle(), 24, 24);
    }
    std::unique_ptr<TBitmap> g1, g2, g3;
    TRBtn* btn = nullptr;
};

TEST_F(TGlyphBtnTest, TheLookFollowsToggleAndEnabled)
{
    // From the table: with Toggle off, glyph 1 shows. With Toggle on and a second glyph, glyph 2
    // shows. With Toggle on, no second glyph and the button enabled, only the white background
    // shows. Disabled with a third glyph, glyph 3 shows; disabled without one, glyph 1 shows
    // whatever Toggle is.
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), back = RGB(255, 255, 255);
    struct {
        bool glyph2, glyph3, toggle, enabled;
        COLORREF want;
    } cases[] = {
        {true, true, false, true, red},     {true, true, true, true, green},  {false, true, true, true, back},
        {true, true, true, false, blue},    {true, false, true, false, red},  {true, false, false, false, red},
    };
    for (auto c : cases) {
        // An empty bitmap clears that glyph slot.
        TBitmap none;
        btn->SetGlyph(2, c.glyph2 ? g2.get() : &none);
        btn->SetGlyph(3, c.glyph3 ? g3.get() : &none);
        btn->SetToggle(c.toggle);
        btn->SetEnabled(c.enabled);
        EXPECT_EQ(Centre(), c.want) << c.glyph2 << c.glyph3 << c.toggle << c.enabled;
    }
    // Key pixels of the glyph show what lies beneath.
    btn->SetEnabled(true);
    btn->SetToggle(false);
    btn->Repaint();
    // Form point (20,20) is the button's key corner, where the background shows. One pixel to the
    // right is red ink.
    EXPECT_EQ(WindowPixel(Form->Handle(), 20, 20), back);
    EXPECT_EQ(WindowPixel(Form->Handle(), 21, 20), red);
}

// The windows only call SetToggle; the new look must reach the screen by the
// paint that the button itself asks for, so nothing here forces one.
TEST_F(TGlyphBtnTest, SetToggleShowsTheNewLookAfterTheMessageLoopHasRun)
{
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
    // Only runs the message loop, so the colour seen comes from a paint the button itself asked
    // for.
    auto shown = [&] {
        PumpFor(150);
        return WindowPixel(Form->Handle(), 24, 24);
    };
    btn->SetGlyph(2, g2.get());
    btn->SetToggle(false);
    EXPECT_EQ(shown(), red);
    btn->SetToggle(true);
    EXPECT_EQ(shown(), green);
    btn->SetToggle(false);
    EXPECT_EQ(shown(), red);
    btn->SetToggle(true);
    EXPECT_EQ(shown(), green);
    // A new second glyph and the same Toggle again: no repaint is asked for,
    // so the old look stays until something else repaints the button.
    btn->SetGlyph(2, g3.get());
    btn->SetToggle(true);
    EXPECT_EQ(shown(), green);
    btn->Repaint();
    // g3 is blue, and it appears only after an explicit repaint.
    EXPECT_EQ(WindowPixel(Form->Handle(), 24, 24), RGB(0, 0, 255));
}

TEST_F(TGlyphBtnTest, ADoubleClickIsTwoPressesAndAKeyCornerStillCounts)
{
    int downs = 0, clicks = 0, dbl = 0;
    std::vector<POINT> at;
    btn->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        ++downs;
        at.push_back(POINT{x, y});
    };
    btn->OnClick = [&](TObject*) { ++clicks; };
    btn->OnDblClick = [&](TObject*) { ++dbl; };
    HWND h = Form->Handle();
    // Messages are posted to the form's window and dispatched from there, as real mouse input
    // would be.
    auto post = [&](UINT m, WPARAM k, int x, int y) {
        PostMessageA(h, m, k, MAKELPARAM(x, y));
        Application->ProcessMessages();
    };
    // Form point (20,20) is the button's (0,0), a key pixel, yet the button still receives the
    // press at its own coordinates.
    post(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);  // the key-colour corner
    post(WM_LBUTTONUP, 0, 20, 20);
    post(WM_LBUTTONDBLCLK, MK_LBUTTON, 20, 20);
    post(WM_LBUTTONUP, 0, 20, 20);
    // The double-click message counts as a second press and a second click, and OnDblClick never
    // fires.
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(dbl, 0);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0].x, 0);
    EXPECT_EQ(at[0].y, 0);
}

TEST_F(ShapedTest, RgnBtnShowsThePressedLookOnlyInsideItsOutline)
{
    auto normal = Glyph(clRed), down = Glyph(clLime);
    auto* b = new TRgnBtn(Form);
    b->SetParent(Form);
    // Form point (64,24) is the centre of this 8x8 button.
    b->SetBounds(60, 20, 8, 8);
    b->SetGlyph(1, normal.get());
    b->SetGlyph(2, down.get());
    b->Loaded();
    HWND h = Form->Handle();
    auto post = [&](UINT m, WPARAM k, int x, int y) {
        PostMessageA(h, m, k, MAKELPARAM(x, y));
        Application->ProcessMessages();
        // Update forces the pending paint, so WindowPixel sees the look that follows each message.
        Form->Update();
    };
    int downs = 0;
    b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    // OnMouseDown fires for the key corner, but the button does not take the pressed state or look
    // there.
    post(WM_LBUTTONDOWN, MK_LBUTTON, 60, 20);  // key-colour corner: pressed, but not the look
    EXPECT_EQ(downs, 1);
    EXPECT_FALSE(b->GetPressed());
    EXPECT_EQ(WindowPixel(h, 64, 24), RGB(255, 0, 0));
    post(WM_LBUTTONUP, 0, 60, 20);
    // A right-button press inside the outline shows the pressed glyph, and releasing it restores
    // the normal one.
    post(WM_RBUTTONDOWN, MK_RBUTTON, 64, 24);  // any button inside the outline
    EXPECT_TRUE(b->GetPressed());
    EXPECT_EQ(WindowPixel(h, 64, 24), RGB(0, 255, 0));
    post(WM_RBUTTONUP, 0, 64, 24);
    EXPECT_FALSE(b->GetPressed());
    EXPECT_EQ(WindowPixel(h, 64, 24), RGB(255, 0, 0));
    // Disabled without its own glyph: the normal look, never the pressed one.
    b->SetEnabled(false);
    b->Repaint();
    EXPECT_EQ(WindowPixel(h, 64, 24), RGB(255, 0, 0));
    // The button is owned by the shared form, so it is freed here to keep the form empty for later
    // tests.
    delete b;
}

TEST_F(ShapedTest, RgnListJoinsListedFacesAndSilencesTheOthers)
{
    TForm form(nullptr);
    form.SetBounds(250, 300, 30, 10);
    // Each face is 3x2 ink inside a 4x3 picture, placed at the given left on the 30x10 form.
    auto make = [&](int left, TColor) {
        auto* r = new TRgn(&form);
        r->SetParent(&form);
        auto face = Picture({"###.", "###.", "...."});
        r->SetRgnBmp(face.get());
        r->SetBounds(left, 0, 4, 3);
        r->Loaded();
        return r;
    };
    TRgn* a = make(0, clRed);
    TRgn* b = make(4, clRed);
    TRgn* c = make(8, clRed);
    auto* list = new TRgnList(&form);
    EXPECT_EQ(list->Add(a), 0);
    // b is added twice, so the count of three below includes the duplicate.
    list->Add(b);
    list->Add(b);
    EXPECT_EQ(list->GetCount(), 3);
    // One Delete of b leaves two entries.
    list->Delete(b);
    EXPECT_EQ(list->GetCount(), 2);
    // With two entries, index 2 is out of range.
    EXPECT_THROW(list->GetItem(2), EListError);
    list->AutoClear = false;
    int shown = 0;
    list->OnShowWnd = [&](TObject*) { ++shown; };
    list->SetWndRgn();
    // OnShowWnd fires once for each SetWndRgn.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(list->GetCount(), 2);  // kept without AutoClear
    EXPECT_TRUE(a->GetActive());
    EXPECT_TRUE(b->GetActive());
    EXPECT_FALSE(c->GetActive());
    HRGN wr = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(form.Handle(), wr), ERROR);
    // The window's outline joins only the listed faces: a at x 0..3 and b at x 4..7. c, at 8, is
    // left out and inactive.
    EXPECT_EQ(Str(RegionRects(wr)), "(0,0,3,2)(4,0,7,2)");
    DeleteObject(wr);
    list->AutoClear = true;
    list->SetWndRgn();
    // With AutoClear on, the list empties itself after setting the outline.
    EXPECT_EQ(list->GetCount(), 0);
    // A listed face that is freed leaves the list.
    list->Add(c);
    // Freeing c removes it from the list, which would otherwise keep a dangling entry.
    delete c;
    EXPECT_EQ(list->GetCount(), 0);
}

// A step that fails for want of a GDI handle raises; whatever MakeMask had
// made by then is freed, wherever the failure comes.
TEST(RgnMask, AFailingStepLeaksNoHandle)
{
    TRgn rgn(nullptr);
    auto face = Picture({"##..##", "######", "......"});
    rgn.SetRgnBmp(face.get());
    // The room is measured after a successful MakeMask, so the masks' own handles are part of the
    // baseline.
    rgn.MakeMask();  // the masks now hold their handles, as after every success
    const size_t room = GdiRoom();
    int failures = 0;
    // Twelve runs under TGdiFill(k) for k from 0 to 11. At least three must fail, and after one
    // more successful MakeMask the room must equal the baseline.
    for (size_t k = 0; k < 12; ++k) {
        TGdiFill fill(k);
        try {
            rgn.MakeMask();
        } catch (const Exception&) {
            ++failures;
        }
    }
    EXPECT_GT(failures, 2);
    rgn.MakeMask();
    EXPECT_EQ(GdiRoom(), room);
}

// With no region to read, the size query fails: that is the conversion
// error, never an empty block.
TEST(MakeRgnData, AFailedRegionQueryRaisesTheConversionError)
{
    auto face = Picture({"##.", "..."});
    char* block = nullptr;
    int32_t size = -1;
    {
        // TGdiFill(0) is in force only inside this block, so the cleanup below runs without it.
        TGdiFill fill(0);
        try {
            size = MakeRgnData(face.get(), block);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, "ﾘｰｼﾞｮﾝﾃﾞｰﾀが抽出できません");
            // -2 marks that the expected exception, with its message, was caught. A call that
            // returned a size or threw anything else fails the check below.
            size = -2;
        }
    }
    EXPECT_EQ(size, -2);
    // Deleting null is harmless if the call never set the block.
    delete[] block;
}

// Run in a process of its own: a form owned by the application, with a list
// and its faces, is still alive when the program ends.
TEST(RgnListAtExit, DISABLED_FormLeftAliveForTheApplication)
{
    // The form is owned by Application and never deleted, so it, its list and its faces are still
    // alive when the process ends.
    auto* form = new TForm(Application);
    auto* list = new TRgnList(form);
    for (int i = 0; i < 2; ++i) {
        auto* r = new TRgn(form);
        r->SetParent(form);
        auto face = Picture({"##.", "..."});
        r->SetRgnBmp(face.get());
        list->Add(r);
    }
    EXPECT_EQ(list->GetCount(), 2);
}

// The DISABLED_ prefix keeps that test out of normal runs. Here it runs alone in a child process,
// and its exit code must be 0.
TEST(RgnListAtExit, AFormWithAListAliveAtTheEndExitsCleanly)
{
    EXPECT_EQ(RunTestInChild("RgnListAtExit.DISABLED_FormLeftAliveForTheApplication"), 0u);
}

TEST(RgnDataProperty, IsAlwaysWrittenAndReadsBackByteForByte)
{
    // Checks that the property is named RgnData, records the hasData flag, and captures whatever
    // the write procedure produces.
    struct Capture : TFiler {
        bool has = false;
        TMemoryStream out;
        void DefineBinaryProperty(const std::string& name, TStreamProc, TStreamProc write, bool hasData) override
        {
            EXPECT_EQ(name, "RgnData");
            has = hasData;
            write(out);
        }
    };
    TRgn empty(nullptr);
    Capture c0;
    empty.DefineProperties(&c0);
    // An empty region still reports data to write, and writes zero bytes.
    EXPECT_TRUE(c0.has);  // always written, possibly empty
    EXPECT_EQ(c0.out.GetSize(), 0);

    TRgn rgn(nullptr);
    auto face = Picture({"#.#.##", "######", "......"});
    rgn.SetRgnBmp(face.get());
    Capture c1;
    rgn.DefineProperties(&c1);
    std::string stored(static_cast<char*>(c1.out.Memory()), static_cast<size_t>(c1.out.GetSize()));
    EXPECT_EQ(stored, std::string(rgn.GetRgnData(), static_cast<size_t>(rgn.GetRgnSize())));
    struct Feed : TFiler {
        TStream* s;
        void DefineBinaryProperty(const std::string&, TStreamProc read, TStreamProc, bool) override { read(*s); }
    } f;
    c1.out.SetPosition(0);
    f.s = &c1.out;
    // A TRBtn reads the block written by a TRgn unchanged, so both classes share the RgnData
    // layout.
    TRBtn back(nullptr);
    back.DefineProperties(&f);
    EXPECT_EQ(std::string(back.GetRgnData(), static_cast<size_t>(back.GetRgnSize())), stored);
}


// A window made from form data alone: the face and its outline come from the
// stored bitmap and region data, nothing is scanned at run time.
class TShapedTestForm : public TForm {
public:
    explicit TShapedTestForm(TComponent* owner) : TForm(owner)
    {
        // Reading the resource creates the components and fills Rgn1 and RBtn1 by name. SetWndRgn
        // must come after it, or Rgn1 would still be null.
        ReadComponentResource(this);
        Rgn1->SetWndRgn();
    }
    TRgn* Rgn1 = nullptr;
    TRBtn* RBtn1 = nullptr;
};

}  // namespace

// Registers the two fields, so reading the resource assigns the components with these names to
// them.
PUBLISHED(TShapedTestForm, TForm)
{
    p.Field("Rgn1", &TShapedTestForm::Rgn1);
    p.Field("RBtn1", &TShapedTestForm::RBtn1);
}

namespace {

TEST(ShapedWindow, FromFormDataTheOutlineIsTheStoredBlockAndOnlyTheFaceShows)
{
    TShapedTestForm form(nullptr);
    ASSERT_NE(form.Rgn1->GetRgnData(), nullptr);
    std::string stored(form.Rgn1->GetRgnData(), static_cast<size_t>(form.Rgn1->GetRgnSize()));
    HRGN wr = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(form.Handle(), wr), ERROR);
    DWORD n = GetRegionData(wr, 0, nullptr);
    std::string got(n, '\0');
    GetRegionData(wr, n, reinterpret_cast<RGNDATA*>(&got[0]));
    EXPECT_EQ(Hex(got), Hex(stored));
    // The face's bottom rows are key colour: the outline ends above them.
    RECT box;
    GetRgnBox(wr, &box);
    // The outline ends at 50, above the face's key bottom rows.
    EXPECT_EQ(box.bottom, 50);
    DeleteObject(wr);

    form.Show();
    form.Update();
    // On the screen: the face inside the outline, the desktop (black under
    // Xvfb) outside it, in the cut corner and below the outline. The paint
    // reaches the screen a while after the show.
    PumpUntil([&] {
        HDC dc = GetDC(nullptr);
        const bool shown = GetPixel(dc, 40 + 60, 300 + 45) == RGB(255, 255, 255) &&
                           GetPixel(dc, 40 + 18, 300 + 19) == form.RBtn1->GetGlyph(2)->PixelColor(17, 17);
        ReleaseDC(nullptr, dc);
        return shown;
    }, kSettleMs);
    HDC screen = GetDC(nullptr);
    // The pixel reads treat (40,300) as the window's screen origin and add client points to it.
    COLORREF corner = GetPixel(screen, 40 + 0, 300 + 0);
    COLORREF below = GetPixel(screen, 40 + 50, 300 + 51);
    COLORREF inside = GetPixel(screen, 40 + 60, 300 + 45);  // the white label strip of timer 2
    COLORREF button = GetPixel(screen, 40 + 18, 300 + 19);  // the stopped look's middle
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(corner, RGB(0, 0, 0));
    EXPECT_EQ(below, RGB(0, 0, 0));
    EXPECT_EQ(inside, RGB(255, 255, 255));
    // The key colour must never reach the screen inside the button.
    EXPECT_NE(button, RGB(255, 0, 255));
    EXPECT_EQ(button, form.RBtn1->GetGlyph(2)->PixelColor(17, 17));
}

}  // namespace

namespace {
// An empty form class. Its components are found by name with FindComponent, since no fields are
// registered.
class TDragSettingsForm : public TForm {
public:
    explicit TDragSettingsForm(TComponent* owner) : TForm(owner) {}
};
}  // namespace

// Registers the class with no fields.
PUBLISHED(TDragSettingsForm, TForm) {}

namespace {

// The shaped controls store the drag settings and events and the hint
// switches (the drag itself is never carried out): a form with them reads,
// writes and reads again unchanged.
TEST(ShapedControlProperties, DragAndHintSettingsAreStoredAndRead)
{
    const char* text = R"(object DragSettingsForm: TDragSettingsForm
  object Rgn1: TRgn
    DragCursor = crHandPoint
    DragMode = dmAutomatic
    ShowHint = True
    ParentShowHint = False
    OnDragDrop = FaceDragDrop
    OnDragOver = FaceDragOver
    OnEndDrag = FaceEndDrag
    OnStartDrag = FaceStartDrag
  end
  object RgnBtn1: TRgnBtn
    DragCursor = -3
    ParentShowHint = False
    OnDragOver = FaceDragOver
  end
  object RBtn1: TRBtn
    DragMode = dmAutomatic
    OnStartDrag = FaceStartDrag
  end
end
)";
    // Reading in the designing state keeps each event's method name instead of binding it.
    auto designing = [] {
        auto f = std::make_unique<TDragSettingsForm>(nullptr);
        f->SetDesigning(true);
        return f;
    };
    auto first = designing();
    ASSERT_NO_THROW(TReader(ParseFormText(text, "drag.frm")).ReadRootComponent(first.get()));
    TMemoryStream stream;
    TWriter(stream).WriteRootComponent(first.get());
    stream.SetPosition(0);
    auto second = designing();
    ASSERT_NO_THROW(TReader(stream).ReadRootComponent(second.get()));

    struct Case {
        const char* name;
        int cursor;
        TDragMode mode;
        bool showHint, parentShowHint;
        const char *dragDrop, *dragOver, *endDrag, *startDrag;
    } cases[] = {
        {"Rgn1", -21, dmAutomatic, true, false, "FaceDragDrop", "FaceDragOver", "FaceEndDrag", "FaceStartDrag"},
        {"RgnBtn1", -3, dmManual, false, false, "", "FaceDragOver", "", ""},
        {"RBtn1", crDrag, dmAutomatic, false, true, "", "", "", "FaceStartDrag"},
    };
    for (const Case& c : cases) {
        auto* ctl = dynamic_cast<TControl*>(second->FindComponent(c.name));
        ASSERT_NE(ctl, nullptr) << c.name;
        EXPECT_EQ(ctl->DragCursor, c.cursor) << c.name;
        EXPECT_EQ(ctl->DragMode, c.mode) << c.name;
        EXPECT_EQ(ctl->GetShowHint(), c.showHint) << c.name;
        EXPECT_EQ(ctl->GetParentShowHint(), c.parentShowHint) << c.name;
        const TClassInfo& info = ClassInfoOf(*ctl);
        const char* names[4] = {"OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag"};
        const char* want[4] = {c.dragDrop, c.dragOver, c.endDrag, c.startDrag};
        for (int i = 0; i < 4; ++i) {
            const TPropInfo* event = info.FindProp(names[i]);
            ASSERT_NE(event, nullptr) << c.name << " " << names[i];
            std::string method;
            // GetMethod gives the stored method name, so the events are checked by name rather
            // than by call.
            event->GetMethod(ctl, method);
            EXPECT_EQ(method, want[i]) << c.name << " " << names[i];
        }
    }
}

}  // namespace
