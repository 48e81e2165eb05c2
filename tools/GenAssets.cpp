// GenAssets [folder]: draws the programs' own pictures and sounds and writes them
// into folder (default: the current folder) as BMP and WAV files.
//
// Every picture is a 24-bit bottom-up BMP whose bottom-left pixel is the
// transparent key colour (pure magenta, used by no other pixel). The shaped
// controls cut out exactly the key pixels, so an edge has no soft pixels: every
// outline here is drawn with whole pixels against the key.
//
// Plain C++ only: the generator needs nothing from Windows but the files it writes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Rgb = uint32_t;  // 0xRRGGBB

constexpr Rgb kKey = 0xFF00FF;
constexpr Rgb kWhite = 0xFFFFFF;

// Window face: a dark slate body with a bevel.
constexpr Rgb kFaceOutline = 0x12161C;
constexpr Rgb kFaceLight = 0x5E6978;
constexpr Rgb kFaceShadow = 0x1F242B;
constexpr Rgb kFaceTop = 0x3C4450;
constexpr Rgb kFaceBottom = 0x2E343D;
constexpr Rgb kGripLight = 0x6B7787;
constexpr Rgb kGripDark = 0x191D23;
constexpr Rgb kWellDark = 0x14181D;
constexpr Rgb kWellLight = 0x535D6B;

constexpr double kPi = 3.14159265358979323846;

Rgb Mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    Rgb out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<Rgb>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

struct Image {
    int w, h;
    std::vector<Rgb> px;
    Image(int width, int height, Rgb fill = kKey) : w(width), h(height), px(size_t(width) * height, fill) {}
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgb Get(int x, int y) const { return px[size_t(y) * w + x]; }
    void Set(int x, int y, Rgb c)
    {
        if (In(x, y)) px[size_t(y) * w + x] = c;
    }
    void Fill(int x0, int y0, int x1, int y1, Rgb c)  // inclusive corners
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y, c);
    }
};

// A shape: which pixels are opaque, and how deep inside each one lies (1 = the
// outline, 2 = the ring just inside it, ...), counted in 4-neighbour steps from
// the nearest pixel outside the shape or the image border.
struct Shape {
    int w, h;
    std::vector<int> depth;  // 0 outside
    Shape(int width, int height) : w(width), h(height), depth(size_t(width) * height, 0) {}
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && depth[size_t(y) * w + x] > 0; }
    int Depth(int x, int y) const { return In(x, y) ? depth[size_t(y) * w + x] : 0; }
    void Add(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < w && y < h) depth[size_t(y) * w + x] = 1;
    }
    void ComputeDepth()
    {
        for (auto& d : depth) d = d ? 1000000 : 0;
        bool changed = true;
        while (changed) {
            changed = false;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int& d = depth[size_t(y) * w + x];
                    if (!d) continue;
                    int best = std::min({Depth(x - 1, y), Depth(x + 1, y), Depth(x, y - 1), Depth(x, y + 1)}) + 1;
                    if (best < d) {
                        d = best;
                        changed = true;
                    }
                }
        }
    }
};

// Pixel (x, y) covers [x, x+1) x [y, y+1); a disc takes the pixels whose centres it holds.
bool InDisc(int x, int y, double cx, double cy, double r)
{
    double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    return dx * dx + dy * dy <= r * r;
}

// Rounded rectangle with pixel corner cuts: cut[i] key pixels at row i from each corner.
void AddRoundRect(Shape& s, int x0, int y0, int x1, int y1, const std::vector<int>& topCut,
                  const std::vector<int>& bottomCut)
{
    for (int y = y0; y <= y1; ++y) {
        int cut = 0;
        if (y - y0 < int(topCut.size())) cut = topCut[y - y0];
        if (y1 - y < int(bottomCut.size())) cut = std::max(cut, bottomCut[y1 - y]);
        for (int x = x0 + cut; x <= x1 - cut; ++x) s.Add(x, y);
    }
}

// Paints the outline (depth 1) and a one-pixel bevel inside it. Raised: light
// where the outline lies above or left of the pixel, dark where it lies below
// or right, as lit from the top left; pressed: the other way round.
void PaintEdge(Image& img, const Shape& s, Rgb outline, Rgb light, Rgb dark, bool raised)
{
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            int d = s.Depth(x, y);
            if (d == 1) {
                img.Set(x, y, outline);
            } else if (d == 2) {
                int up = (s.Depth(x, y - 1) == 1) + (s.Depth(x - 1, y) == 1) + (s.Depth(x - 1, y - 1) == 1);
                int down = (s.Depth(x, y + 1) == 1) + (s.Depth(x + 1, y) == 1) + (s.Depth(x + 1, y + 1) == 1);
                bool lit = up > down || (up == down && (s.Depth(x, y - 1) == 1 || s.Depth(x - 1, y) == 1));
                if (!raised) lit = !lit;
                img.Set(x, y, lit ? light : dark);
            }
        }
}

// ---------------------------------------------------------------------------
// Window faces

struct FaceLayout {
    int width;
    std::vector<std::pair<int, int>> labels;  // left, width; y = 38, height 12
};

constexpr int kFaceHeight = 52;
constexpr int kBodyBottom = 49;  // rows 50 and 51 stay key colour
constexpr int kLabelTop = 38, kLabelHeight = 12;
constexpr int kStripBottom = 12;  // the drag strip: rows 0..12

const std::vector<int> kFaceTopCut = {3, 2, 1, 1};
const std::vector<int> kFaceBottomCut = {2, 1};

Image DrawFace(const FaceLayout& f)
{
    Image img(f.width, kFaceHeight);
    Shape body(f.width, kFaceHeight);
    AddRoundRect(body, 0, 0, f.width - 1, kBodyBottom, kFaceTopCut, kFaceBottomCut);
    body.ComputeDepth();

    for (int y = 0; y <= kBodyBottom; ++y)
        for (int x = 0; x < f.width; ++x)
            if (body.In(x, y)) img.Set(x, y, Mix(kFaceTop, kFaceBottom, double(y) / kBodyBottom));

    // Grip dots over the drag strip: a raised dot with its shadow below right,
    // the texture of a handle. They show between the round buttons and beside
    // the close button.
    for (int y = 2; y <= kStripBottom - 2; y += 3)
        for (int x = 2 + (y / 3) % 2 * 2; x < f.width - 3; x += 4)
            if (body.Depth(x, y) >= 3 && body.Depth(x + 1, y + 1) >= 3) {
                img.Set(x, y, kGripLight);
                img.Set(x + 1, y + 1, kGripDark);
            }
    // A groove closes the strip off below.
    for (int x = 0; x < f.width; ++x)
        if (body.Depth(x, kStripBottom + 1) >= 3) {
            img.Set(x, kStripBottom + 1, kGripDark);
            img.Set(x, kStripBottom + 2, kFaceLight);
        }

    PaintEdge(img, body, kFaceOutline, kFaceLight, kFaceShadow, true);

    // Each label sits in a well: shadow above and left, light on the right. The
    // label itself covers the strip of pure white, so its white background merges
    // with the face.
    for (auto [left, width] : f.labels) {
        int right = left + width - 1;
        for (int x = left - 1; x <= right + 1; ++x)
            if (body.Depth(x, kLabelTop - 1) >= 2) img.Set(x, kLabelTop - 1, kWellDark);
        for (int y = kLabelTop; y <= kBodyBottom; ++y) {
            if (body.Depth(left - 1, y) >= 2 || (y == kBodyBottom && body.In(left - 1, y)))
                img.Set(left - 1, y, kWellDark);
            if (body.Depth(right + 1, y) >= 2 || (y == kBodyBottom && body.In(right + 1, y)))
                img.Set(right + 1, y, kWellLight);
        }
        img.Fill(left, kLabelTop, right, kLabelTop + kLabelHeight - 1, kWhite);
    }
    return img;
}

FaceLayout CountdownLayout(int n)
{
    static const int kLabelLeft[7] = {3, 37, 71, 105, 137, 171, 205};
    FaceLayout f;
    f.width = 34 * n + 8;
    for (int k = 1; k <= n; ++k) f.labels.push_back({kLabelLeft[k - 1], 30});
    return f;
}

FaceLayout StopwatchLayout()
{
    FaceLayout f;
    f.width = 42;
    f.labels = {{1, 36}};
    return f;
}

// ---------------------------------------------------------------------------
// Buttons

constexpr int kButton = 34;

// The timer button: a disc of 32 pixels across with one key pixel all round,
// so that neighbouring buttons stand apart.
Shape TimerButtonShape()
{
    Shape s(kButton, kButton);
    for (int y = 0; y < kButton; ++y)
        for (int x = 0; x < kButton; ++x)
            if (InDisc(x, y, 17, 17, 16)) s.Add(x, y);
    s.ComputeDepth();
    return s;
}

// Shading of a disc: a vertical gradient (dark at the top for a pressed look).
void ShadeDisc(Image& img, const Shape& s, Rgb top, Rgb bottom, double cy, double r)
{
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (s.In(x, y)) img.Set(x, y, Mix(top, bottom, (y + 0.5 - (cy - r)) / (2 * r)));
}

Image DrawTimerButton(bool running)
{
    Shape s = TimerButtonShape();
    Image img(kButton, kButton);
    if (!running) {
        // Stopped: raised silver with a dark play triangle.
        ShadeDisc(img, s, 0xF2F4F7, 0xA4ACB7, 17, 16);
        PaintEdge(img, s, 0x15191F, 0xFFFFFF, 0x7E8794, true);
        // Triangle pointing right, 7 wide and 13 high, set a little right of the
        // middle so that it looks centred.
        for (int y = 11; y <= 23; ++y) {
            int len = 7 - std::abs(y - 17);
            for (int x = 0; x < len; ++x) img.Set(14 + x, y, 0x2A313B);
        }
    } else {
        // Running: pressed in, glowing amber, with a light stop square.
        ShadeDisc(img, s, 0xD9650B, 0xFFB43C, 17, 16);
        PaintEdge(img, s, 0x15191F, 0xFFD27A, 0x8F3E05, false);
        // A second shadow ring at the top inside: the button sits lower than the face.
        for (int y = 0; y < kButton; ++y)
            for (int x = 0; x < kButton; ++x)
                if (s.Depth(x, y) == 3 && y < 12) img.Set(x, y, Mix(0xB4520A, img.Get(x, y), (y - 3) / 9.0));
        img.Fill(12, 12, 21, 21, 0xFFF6E6);
        for (int i = 12; i <= 21; ++i) {
            img.Set(i, 22, 0xB9550A);  // shadow under and right of the square
            img.Set(22, i, 0xB9550A);
        }
        img.Set(22, 22, 0xB9550A);
    }
    return img;
}

// The stopwatch button: a round case with a crown on top and a pusher at half
// past one.
constexpr double kWatchCx = 17, kWatchCy = 20;

// The pusher: a short stem leaving the case towards the upper right, ending in
// a square cap set on its corner.
bool IsPusher(int x, int y)
{
    double dx = x + 0.5 - kWatchCx, dy = y + 0.5 - kWatchCy;
    double along = (dx - dy) * std::sqrt(0.5), across = (dx + dy) * std::sqrt(0.5);
    bool stem = along >= 11 && along <= 15 && std::abs(across) <= 1.0;
    bool cap = std::abs(x + 0.5 - 28.0) + std::abs(y + 0.5 - 9.0) <= 2.5;
    return stem || cap;
}

Shape StopwatchShape()
{
    Shape s(kButton, kButton);
    for (int y = 0; y < kButton; ++y)
        for (int x = 0; x < kButton; ++x) {
            if (InDisc(x, y, kWatchCx, kWatchCy, 13.5) || IsPusher(x, y)) s.Add(x, y);
        }
    for (int y = 0; y <= 3; ++y)  // crown
        for (int x = 13; x <= 20; ++x)
            if (y > 0 || (x > 13 && x < 20)) s.Add(x, y);
    for (int y = 4; y <= 6; ++y)  // stem
        for (int x = 15; x <= 18; ++x) s.Add(x, y);
    s.ComputeDepth();
    return s;
}

Image DrawStopwatchButton(bool running)
{
    Shape s = StopwatchShape();
    Image img(kButton, kButton);
    const Rgb ink = 0x2A313B;
    Rgb caseTop = running ? 0x7BE695 : 0xF2F4F7;
    Rgb caseBottom = running ? 0x179443 : 0x9AA3AE;
    for (int y = 0; y < kButton; ++y)
        for (int x = 0; x < kButton; ++x)
            if (s.In(x, y)) img.Set(x, y, Mix(caseTop, caseBottom, (y - 4) / 30.0));
    if (running)
        PaintEdge(img, s, 0x15191F, 0xC2F7CF, 0x0F6A2E, false);
    else
        PaintEdge(img, s, 0x15191F, 0xFFFFFF, 0x737C88, true);
    // The pusher's cap is too small for a bevel: solid metal.
    for (int y = 0; y < kButton; ++y)
        for (int x = 0; x < kButton; ++x)
            if (IsPusher(x, y) && s.Depth(x, y) >= 2 && !InDisc(x, y, kWatchCx, kWatchCy, 13.5))
                img.Set(x, y, running ? 0x2FB25A : 0xB7BEC7);
    // Dial: an ivory face in a dark rim; while running, the quarter the hand has
    // swept is tinted.
    const double dialR = 9.5;
    for (int y = 0; y < kButton; ++y)
        for (int x = 0; x < kButton; ++x) {
            if (!InDisc(x, y, kWatchCx, kWatchCy, dialR + 1)) continue;
            if (!InDisc(x, y, kWatchCx, kWatchCy, dialR)) {
                img.Set(x, y, ink);
                continue;
            }
            bool swept = running && x >= 17 && y < 20;
            img.Set(x, y, swept ? 0xBFEFCB : 0xFBF8F0);
        }
    img.Fill(16, 11, 17, 12, ink);  // ticks at 12, 6, 9 and 3 o'clock
    img.Fill(16, 27, 17, 28, ink);
    img.Fill(8, 19, 9, 20, ink);
    img.Fill(24, 19, 25, 20, ink);
    if (running) {
        img.Fill(18, 19, 22, 20, 0xD23A2A);  // hand at 3 o'clock
        img.Fill(16, 19, 17, 20, 0xD23A2A);
    } else {
        img.Fill(16, 14, 17, 18, ink);  // hand at 12 o'clock
        img.Fill(16, 19, 17, 20, ink);
    }
    return img;
}

// The close button: a small red dot with a light cross in the face's top right
// corner. The window places it one pixel above the top edge, so its top row is
// never seen.
Image DrawCloseButton()
{
    Image img(10, 9);
    Shape s(10, 9);
    for (int y = 1; y <= 8; ++y)
        for (int x = 0; x <= 7; ++x)
            if (InDisc(x, y, 4, 5, 4.1)) s.Add(x, y);
    s.ComputeDepth();
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x)
            if (s.In(x, y)) img.Set(x, y, s.Depth(x, y) == 1 ? 0x4A100C : Mix(0xEE6B60, 0xB02C26, (y - 2) / 5.0));
    for (int i = 0; i < 4; ++i) {
        img.Set(2 + i, 3 + i, 0xFFF4F2);
        img.Set(5 - i, 3 + i, 0xFFF4F2);
    }
    return img;
}

// ---------------------------------------------------------------------------
// Pictures of the other own controls (a demonstration form shows them)

// Transparent button face: a bevelled pill in teal with a round hole at its
// left end, so a click over the hole reaches what lies beneath.
Image DrawClearButtonFace()
{
    const int w = 88, h = 34;
    Image img(w, h);
    Shape s(w, h);
    const double r = h / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool in = (x + 0.5 >= r && x + 0.5 <= w - r) || InDisc(x, y, r, r, r - 0.2) || InDisc(x, y, w - r, r, r - 0.2);
            if (in && !InDisc(x, y, 17, r, 7)) s.Add(x, y);
        }
    s.ComputeDepth();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d = s.Depth(x, y);
            if (!d) continue;
            Rgb body = Mix(0x3FB8AF, 0x1E6F6A, y / double(h - 1));
            img.Set(x, y, d == 1 ? 0x0C2B29 : d == 2 ? Mix(body, 0xFFFFFF, 0.35) : body);
        }
    return img;
}

// Transparent panel face: a slate plaque with a cut corner and a grip of
// three ridges at its left, dark enough for a light label on it.
Image DrawClearPanelFace()
{
    const int w = 150, h = 44;
    Image img(w, h);
    Shape s(w, h);
    AddRoundRect(s, 0, 0, w - 1, h - 1, {4, 2, 1, 1}, {4, 2, 1, 1});
    for (int y = 0; y < 12; ++y)
        for (int x = w - 12 + y; x < w; ++x) s.depth[size_t(y) * w + x] = 0;  // the cut corner
    s.ComputeDepth();
    PaintEdge(img, s, 0x101418, 0x7D8A9C, 0x20262E, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (s.Depth(x, y) > 2) img.Set(x, y, Mix(0x4A5566, 0x2F3641, y / double(h - 1)));
    for (int i = 0; i < 3; ++i) {
        int x = 6 + 4 * i;
        for (int y = 10; y < h - 10; ++y) {
            img.Set(x, y, 0x8895A8);
            img.Set(x + 1, y, 0x181C22);
        }
    }
    return img;
}

// Digit bar arrows: 9 x 6, white with a black triangle 1, 3, 5, 7 pixels wide
// on rows 1..4, centred on column 4.
Image DrawDigitBarArrow(bool up)
{
    Image img(9, 6, kWhite);
    for (int i = 0; i < 4; ++i) {
        int y = up ? 1 + i : 4 - i;
        for (int x = 4 - i; x <= 4 + i; ++x) img.Set(x, y, 0x000000);
    }
    return img;
}

// Image button glyphs, 40 x 22: a slide switch on a light plate. Off has the
// knob left on a grey track, on the knob right on a green track; the "in"
// looks add a blue focus ring; the disabled look is flat grey.
enum GlyphKind { kGlyphOff, kGlyphOn, kGlyphDisabled, kGlyphOffIn, kGlyphOnIn };

Image DrawSwitchGlyph(GlyphKind kind)
{
    const int w = 40, h = 22;
    const bool on = kind == kGlyphOn || kind == kGlyphOnIn;
    const bool in = kind == kGlyphOffIn || kind == kGlyphOnIn;
    const bool disabled = kind == kGlyphDisabled;
    Image img(w, h, 0xE4E1DA);
    Shape track(w, h);
    AddRoundRect(track, 3, 4, w - 4, h - 5, {3, 1, 1}, {3, 1, 1});
    track.ComputeDepth();
    Rgb fill = disabled ? 0xC6C4BF : on ? 0x2F9E44 : 0x8C8F94;
    Rgb edge = disabled ? 0xA5A39F : on ? 0x16582A : 0x4B4E53;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d = track.Depth(x, y);
            if (d) img.Set(x, y, d == 1 ? edge : fill);
        }
    if (in)
        for (int x = 1; x < w - 1; ++x) {
            img.Set(x, 1, 0x1F6FD0);
            img.Set(x, h - 2, 0x1F6FD0);
        }
    if (in)
        for (int y = 1; y < h - 1; ++y) {
            img.Set(1, y, 0x1F6FD0);
            img.Set(w - 2, y, 0x1F6FD0);
        }
    const double cx = on ? w - 12.0 : 12.0, cy = h / 2.0;
    Shape knob(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (InDisc(x, y, cx, cy, 7.2)) knob.Add(x, y);
    knob.ComputeDepth();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d = knob.Depth(x, y);
            if (!d) continue;
            Rgb k = disabled ? 0xDCDAD5 : Mix(0xFFFFFF, 0xC9CCD1, (y - 4) / 14.0);
            img.Set(x, y, d == 1 ? (disabled ? 0xA5A39F : 0x3A3D42) : k);
        }
    return img;
}

// ---------------------------------------------------------------------------
// Files

void Put16(std::vector<uint8_t>& b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

// BITMAPFILEHEADER + BITMAPINFOHEADER, 24 bits per pixel, rows bottom-up, each
// row padded to four bytes.
std::vector<uint8_t> EncodeBmp(const Image& img)
{
    const uint32_t stride = (uint32_t(img.w) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(img.h);
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + imageSize);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, uint32_t(img.w));
    Put32(b, uint32_t(img.h));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);  // BI_RGB
    Put32(b, imageSize);
    Put32(b, 3780);  // 96 dots per inch
    Put32(b, 3780);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = img.h - 1; y >= 0; --y) {
        for (int x = 0; x < img.w; ++x) {
            Rgb c = img.Get(x, y);
            b.push_back(uint8_t(c));
            b.push_back(uint8_t(c >> 8));
            b.push_back(uint8_t(c >> 16));
        }
        for (uint32_t pad = uint32_t(img.w) * 3; pad < stride; ++pad) b.push_back(0);
    }
    return b;
}

// The same with 4 bits per pixel and the 16 colours of the standard palette;
// every pixel must be one of them (the pictures using it are black and white).
std::vector<uint8_t> EncodeBmp4(const Image& img)
{
    static const Rgb kPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                     0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    const uint32_t stride = ((uint32_t(img.w) * 4 + 31) / 32) * 4;
    const uint32_t imageSize = stride * uint32_t(img.h);
    const uint32_t offset = 54 + 64;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + imageSize);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, uint32_t(img.w));
    Put32(b, uint32_t(img.h));
    Put16(b, 1);
    Put16(b, 4);
    Put32(b, 0);
    Put32(b, imageSize);
    Put32(b, 3780);
    Put32(b, 3780);
    Put32(b, 16);
    Put32(b, 0);
    for (Rgb c : kPalette) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        b.push_back(0);
    }
    for (int y = img.h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < img.w; ++x) {
            int index = 0;
            for (int i = 0; i < 16; ++i)
                if (kPalette[i] == img.Get(x, y)) index = i;
            row[size_t(x) / 2] |= uint8_t(x % 2 ? index : index << 4);
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// RIFF/WAVE with a 16-byte PCM format chunk and the data chunk, nothing else.
std::vector<uint8_t> EncodeWav(unsigned channels, unsigned rate, unsigned bits, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, uint32_t(36 + data.size()));
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * bits / 8);
    Put16(b, channels * bits / 8);
    Put16(b, bits);
    PutTag(b, "data");
    Put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// ---------------------------------------------------------------------------
// Sounds

constexpr unsigned kRate = 22050;

// Raised-cosine ramp from 0 to 1 over n samples: a fade without a corner.
double Ramp(double i, double n) { return i >= n ? 1.0 : 0.5 - 0.5 * std::cos(kPi * std::max(0.0, i) / n); }

// A struck chime note: a few partials, each decaying on its own.
double Chime(double t, double freq)
{
    if (t < 0) return 0;
    double v = std::sin(2 * kPi * freq * t) * std::exp(-t / 0.16) +
               0.35 * std::sin(2 * kPi * freq * 2.0 * t) * std::exp(-t / 0.07) +
               0.12 * std::sin(2 * kPi * freq * 3.01 * t) * std::exp(-t / 0.04);
    return v * Ramp(t * kRate, 0.003 * kRate);  // 3 ms strike
}

// The alarm: two chime notes a major third apart, high then low, panned a
// little apart; 8176 stereo frames.
std::vector<uint8_t> AlarmSamples()
{
    const int frames = 8176;
    const double second = 0.15;  // start of the second note
    std::vector<double> left(frames), right(frames);
    double peak = 0;
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / kRate;
        double a = Chime(t, 1318.51);           // E6
        double b = Chime(t - second, 1046.50);  // C6
        left[i] = 0.62 * a + 0.45 * b;
        right[i] = 0.45 * a + 0.62 * b;
        double env = Ramp(i, 0.004 * kRate) * Ramp(frames - 1 - i, 0.03 * kRate);
        left[i] *= env;
        right[i] *= env;
        peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    }
    std::vector<uint8_t> data;
    const double scale = 0.8 * 32767 / peak;
    for (int i = 0; i < frames; ++i) {
        Put16(data, uint16_t(int16_t(std::lround(left[i] * scale))));
        Put16(data, uint16_t(int16_t(std::lround(right[i] * scale))));
    }
    return data;
}

// The closing sound: a soft tone gliding down an octave (G5 to G4) while it
// fades out; 21064 mono 8-bit frames (unsigned, silence = 128).
std::vector<uint8_t> CloseSamples()
{
    const int frames = 21064;
    const double f0 = 783.99, f1 = 392.0;
    const double dur = double(frames) / kRate;
    std::vector<uint8_t> data;
    double phase = 0;
    uint32_t noise = 12345;
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / kRate;
        double freq = f0 * std::pow(f1 / f0, std::min(1.0, t / (0.8 * dur)));
        phase += 2 * kPi * freq / kRate;
        double v = std::sin(phase) + 0.18 * std::sin(2 * phase);
        double env = Ramp(i, 0.015 * kRate) * std::pow(1.0 - t / dur, 1.6);
        // Triangular dither keeps the quiet tail a soft hiss instead of a buzz.
        noise = noise * 1664525u + 1013904223u;
        double d1 = (noise >> 8) / double(1u << 24);
        noise = noise * 1664525u + 1013904223u;
        double d2 = (noise >> 8) / double(1u << 24);
        double s = 128 + 80 * v * env + (env > 0.02 ? d1 - d2 : 0);
        data.push_back(uint8_t(std::clamp<long>(std::lround(s), 0, 255)));
    }
    return data;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir = argc > 1 ? argv[1] : ".";
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    bool ok = true;
    auto save = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        if (!WriteFile(dir + name, bytes)) {
            std::fprintf(stderr, "GenAssets: cannot write %s%s\n", dir.c_str(), name.c_str());
            ok = false;
        }
    };
    for (int n = 1; n <= 7; ++n) save("face" + std::to_string(n) + ".bmp", EncodeBmp(DrawFace(CountdownLayout(n))));
    save("facesw.bmp", EncodeBmp(DrawFace(StopwatchLayout())));
    // "off" and "on" name the glyph slots of the toggle button, not the state:
    // a countdown button shows its "on" glyph while stopped, the stopwatch
    // button its "on" glyph while counting.
    save("btn_off.bmp", EncodeBmp(DrawTimerButton(true)));
    save("btn_on.bmp", EncodeBmp(DrawTimerButton(false)));
    save("swbtn_off.bmp", EncodeBmp(DrawStopwatchButton(false)));
    save("swbtn_on.bmp", EncodeBmp(DrawStopwatchButton(true)));
    save("close.bmp", EncodeBmp(DrawCloseButton()));
    save("clearbtn.bmp", EncodeBmp(DrawClearButtonFace()));
    save("clearpanel.bmp", EncodeBmp(DrawClearPanelFace()));
    save("digitbar_up.bmp", EncodeBmp4(DrawDigitBarArrow(true)));
    save("digitbar_dn.bmp", EncodeBmp4(DrawDigitBarArrow(false)));
    static const char* const kGlyphNames[] = {"glyph_off", "glyph_on", "glyph_xxx", "glyph_off_in", "glyph_on_in"};
    for (int k = 0; k < 5; ++k)
        save(std::string(kGlyphNames[k]) + ".bmp", EncodeBmp(DrawSwitchGlyph(static_cast<GlyphKind>(k))));
    save("alarm.wav", EncodeWav(2, kRate, 16, AlarmSamples()));
    save("close.wav", EncodeWav(1, kRate, 8, CloseSamples()));
    return ok ? 0 : 1;
}
