// The generated pictures and sounds: their file formats, and the pixel rules
// that the shaped controls and the window layout rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr uint32_t kWhite = 0xFFFFFF;

std::vector<uint8_t> ReadAsset(const std::string& name)
{
    const char* dir = std::getenv("KZ_ASSETS_DIR");
    std::string path = std::string(dir ? dir : ".") + "/" + name;
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.good()) << "cannot open " << path;
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }
std::string Tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

struct Bmp {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0xRRGGBB, row 0 = top row
    uint32_t At(int x, int y) const { return px[size_t(y) * w + x]; }
    bool Opaque(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && At(x, y) != kKey; }
};

// Reads a picture, checking that it is a plain 24-bit bottom-up BMP of w x h
// whose bottom-left pixel is the key colour. Anything else gives an empty Bmp.
Bmp LoadBmp(const std::string& name, int w, int h)
{
    SCOPED_TRACE(name);
    std::vector<uint8_t> b = ReadAsset(name);
    const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u;
    if (b.size() != 54 + stride * uint32_t(h)) {
        ADD_FAILURE() << "file size " << b.size() << ", expected " << 54 + stride * uint32_t(h);
        return {};
    }
    bool ok = true;
    auto check = [&](bool cond, const char* what) {
        if (!cond) ADD_FAILURE() << what;
        ok = ok && cond;
    };
    check(b[0] == 'B' && b[1] == 'M', "signature");
    check(U32(b, 2) == b.size(), "bfSize");
    check(U32(b, 10) == 54, "bfOffBits");
    check(U32(b, 14) == 40, "biSize");
    check(int32_t(U32(b, 18)) == w, "biWidth");
    check(int32_t(U32(b, 22)) == h, "biHeight (positive: bottom-up)");
    check(U16(b, 26) == 1, "biPlanes");
    check(U16(b, 28) == 24, "biBitCount");
    check(U32(b, 30) == 0, "biCompression (BI_RGB)");
    if (!ok) return {};
    Bmp bmp;
    bmp.w = w;
    bmp.h = h;
    bmp.px.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &b[54 + stride * uint32_t(h - 1 - y)];
        for (int x = 0; x < w; ++x) bmp.px[size_t(y) * w + x] = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    }
    if (bmp.At(0, h - 1) != kKey) {
        ADD_FAILURE() << "bottom-left pixel is not the key colour";
        return {};
    }
    return bmp;
}

int ColourDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift <= 16; shift += 8) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
    return d;
}

struct Label {
    int left, width;
};

struct FaceCase {
    std::string name;
    int buttons;  // countdown timers; the stopwatch has one button of its own
    bool stopwatch;
    std::vector<Label> labels;
};

std::vector<FaceCase> FaceCases()
{
    const int lefts[7] = {3, 37, 71, 105, 137, 171, 205};
    std::vector<FaceCase> cases;
    for (int n = 1; n <= 7; ++n) {
        FaceCase c{"face" + std::to_string(n) + ".bmp", n, false, {}};
        for (int k = 0; k < n; ++k) c.labels.push_back({lefts[k], 30});
        cases.push_back(c);
    }
    cases.push_back({"facesw.bmp", 1, true, {{1, 36}}});
    return cases;
}

// Everything placed over a face must lie inside the window outline the face
// gives, or the window region would cut it off.
TEST(Assets, FacesFitTheWindowLayout)
{
    Bmp timerBtn = LoadBmp("btn_off.bmp", 34, 34);
    Bmp watchBtn = LoadBmp("swbtn_off.bmp", 34, 34);
    Bmp closeBtn = LoadBmp("close.bmp", 10, 9);
    ASSERT_TRUE(timerBtn.w && watchBtn.w && closeBtn.w);
    for (const FaceCase& c : FaceCases()) {
        SCOPED_TRACE(c.name);
        const int width = 34 * c.buttons + 8;
        Bmp face = LoadBmp(c.name, width, 52);
        ASSERT_TRUE(face.w);

        // The outline is 50 pixels high: the two bottom rows are all key colour.
        for (int y = 50; y < 52; ++y)
            for (int x = 0; x < width; ++x) ASSERT_EQ(face.At(x, y), kKey) << x << "," << y;
        bool lastRowUsed = false;
        for (int x = 0; x < width; ++x) lastRowUsed |= face.Opaque(x, 49);
        EXPECT_TRUE(lastRowUsed);

        // Pure white exactly under each label, so the label's own white blends in.
        for (const Label& l : c.labels)
            for (int y = 38; y < 50; ++y)
                for (int x = l.left; x < l.left + l.width; ++x) ASSERT_EQ(face.At(x, y), kWhite) << x << "," << y;

        const Bmp& btn = c.stopwatch ? watchBtn : timerBtn;
        for (int k = 0; k < c.buttons; ++k)
            for (int y = 0; y < 34; ++y)
                for (int x = 0; x < 34; ++x) {
                    if (!btn.Opaque(x, y)) continue;
                    ASSERT_TRUE(face.Opaque(1 + 34 * k + x, 2 + y)) << "button " << k + 1 << " at " << x << "," << y;
                }

        // The close button sits at (34N - 1, -1); what of it falls on the face is shown.
        int closeOnFace = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 10; ++x) {
                int fx = 34 * c.buttons - 1 + x, fy = y - 1;
                if (!closeBtn.Opaque(x, y) || fy < 0 || fx >= width) continue;
                ASSERT_TRUE(face.Opaque(fx, fy)) << "close button pixel " << x << "," << y;
                ++closeOnFace;
            }
        EXPECT_GE(closeOnFace, 30);

        // The drag strip is grabbable along its whole length, apart from the rounded corners.
        for (int y = 0; y <= 12; ++y)
            for (int x = 4; x < 34 * c.buttons - 1; ++x) ASSERT_TRUE(face.Opaque(x, y)) << x << "," << y;
    }
}

// A button's outline is made from its "off" picture and used for both looks,
// so the two must share their key pixels, and differ plainly inside.
TEST(Assets, ButtonLooksShareOutlineAndDiffer)
{
    const char* pairs[2][2] = {{"btn_off.bmp", "btn_on.bmp"}, {"swbtn_off.bmp", "swbtn_on.bmp"}};
    for (auto& p : pairs) {
        SCOPED_TRACE(p[0]);
        Bmp a = LoadBmp(p[0], 34, 34);
        Bmp b = LoadBmp(p[1], 34, 34);
        ASSERT_TRUE(a.w && b.w);
        int opaque = 0, differing = 0;
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 34; ++x) {
                ASSERT_EQ(a.Opaque(x, y), b.Opaque(x, y)) << x << "," << y;
                if (!a.Opaque(x, y)) continue;
                ++opaque;
                if (ColourDistance(a.At(x, y), b.At(x, y)) > 96) ++differing;
            }
        EXPECT_GT(opaque, 34 * 34 / 2);
        EXPECT_GT(differing, opaque / 3) << "of " << opaque;
        // Corners are cut: a shaped button, not a square.
        EXPECT_FALSE(a.Opaque(0, 0));
        EXPECT_FALSE(a.Opaque(33, 0));
        EXPECT_FALSE(a.Opaque(33, 33));
    }
}

struct WavCase {
    const char* name;
    unsigned channels, bits, frames, fileSize;
};

// Samples of the first channel, centred on 0.
std::vector<int> FirstChannel(const std::vector<uint8_t>& b, const WavCase& c)
{
    std::vector<int> s;
    const unsigned frameBytes = c.channels * c.bits / 8;
    for (unsigned i = 0; i < c.frames; ++i) {
        size_t at = 44 + size_t(i) * frameBytes;
        s.push_back(c.bits == 16 ? int(int16_t(U16(b, at))) : int(b[at]) - 128);
    }
    return s;
}

int Peak(const std::vector<int>& s, size_t from, size_t to)
{
    int p = 0;
    for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

// Upward zero crossings per second: the pitch of a plain tone.
double Pitch(const std::vector<int>& s, size_t from, size_t to)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
    return crossings * 22050.0 / double(to - from);
}

TEST(Assets, SoundsAreExactPcmFiles)
{
    const WavCase cases[] = {{"alarm.wav", 2, 16, 8176, 32748}, {"close.wav", 1, 8, 21064, 21108}};
    for (const WavCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = ReadAsset(c.name);
        ASSERT_EQ(b.size(), c.fileSize);
        EXPECT_EQ(Tag(b, 0), "RIFF");
        EXPECT_EQ(U32(b, 4), c.fileSize - 8);
        EXPECT_EQ(Tag(b, 8), "WAVE");
        EXPECT_EQ(Tag(b, 12), "fmt ");
        EXPECT_EQ(U32(b, 16), 16u);
        EXPECT_EQ(U16(b, 20), 1u);  // PCM
        EXPECT_EQ(U16(b, 22), c.channels);
        EXPECT_EQ(U32(b, 24), 22050u);
        EXPECT_EQ(U32(b, 28), 22050u * c.channels * c.bits / 8);
        EXPECT_EQ(U16(b, 32), c.channels * c.bits / 8);
        EXPECT_EQ(U16(b, 34), c.bits);
        EXPECT_EQ(Tag(b, 36), "data");
        EXPECT_EQ(U32(b, 40), c.frames * c.channels * c.bits / 8);

        // Starts and ends in silence (no click), and is well audible in between.
        std::vector<int> s = FirstChannel(b, c);
        const int full = c.bits == 16 ? 32767 : 127;
        EXPECT_LE(Peak(s, 0, 22), full / 50);
        EXPECT_LE(Peak(s, s.size() - 22, s.size()), full / 50);
        EXPECT_GE(Peak(s, 0, s.size()), full / 2);
    }
}

TEST(Assets, AlarmIsTwoTonesAndClosingSoundFallsAndFades)
{
    std::vector<uint8_t> alarm = ReadAsset("alarm.wav");
    std::vector<uint8_t> close = ReadAsset("close.wav");
    ASSERT_EQ(alarm.size(), 32748u);
    ASSERT_EQ(close.size(), 21108u);

    std::vector<int> a = FirstChannel(alarm, {"alarm.wav", 2, 16, 8176, 32748});
    double first = Pitch(a, 400, 3000), second = Pitch(a, 5000, 7500);
    EXPECT_GT(first, second * 1.15) << first << " Hz then " << second << " Hz";

    std::vector<int> c = FirstChannel(close, {"close.wav", 1, 8, 21064, 21108});
    double start = Pitch(c, 200, 4200), later = Pitch(c, 8000, 12000);
    EXPECT_GT(start, later * 1.25) << start << " Hz then " << later << " Hz";
    EXPECT_LT(Peak(c, 18000, 21064) * 4, Peak(c, 0, 3000));
}

}  // namespace
