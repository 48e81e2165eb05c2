// winprobe: the Windows-side facts the end-to-end scripts need, run under the
// same Wine as the program under test. One subcommand per call; results go to
// stdout as key=value lines, and the exit code is 0 when the subcommand did
// what it was asked.
//
//   winprobe info CLASS [X,Y ...]   the window's class, client rectangle on the
//                                   screen, topmost flag and region; for every
//                                   client point whether the region holds it
//   winprobe wait CLASS MS          wait until a visible window of CLASS exists
//   winprobe close CLASS MS         post WM_CLOSE and print when (Unix time in
//                                   ms); then wait up to MS (0: not at all)
//                                   until the window is gone
//   winprobe exists CLASS           exit 0 if a window of CLASS exists
//   winprobe errorbox MS            wait for a message box, print its text (hex
//                                   bytes), dismiss it with OK
//   winprobe focuswindow MS         open a window of our own, take the focus,
//                                   report the keys it receives, end after MS
//                                   or at WM_CLOSE
//   winprobe timetext UNIXSECONDS...  each moment as the user's short date and
//                                   time format write it, one per line
//   winprobe idle MS                do nothing for MS (keeps Wine's server up)
//   winprobe clearkeys              ask every key's state once: a key pressed
//                                   by an earlier test keeps its "pressed
//                                   since the last query" mark until then
//   winprobe desktop MS             make a hidden window, so that Wine's desktop
//                                   starts with this process's display, then
//                                   wait MS (keeps the desktop up)
//   winprobe mkwav PATH SECONDS     write a 22 050 Hz mono 16-bit tone
//   winprobe wavlen PATH            seconds of sample data in a WAV file
//   winprobe menu MS TEXT...        wait for an open pop-up menu and tell for
//                                   each text whether the menu shows it (its
//                                   pixels drawn in the menu font are found in
//                                   the menu's) and whether a check mark stands
//                                   left of it: shown_N=0|1 mark_N=0|1, and
//                                   the screen point of its middle: at_N=X,Y
//   winprobe image CLASS X,Y FILE... which of the BMP files the window shows
//                                   with its top-left corner at client X,Y
//                                   (the file's transparent colour, that of its
//                                   bottom-left pixel, is not compared)
//   winprobe endsession CLASS       send WM_QUERYENDSESSION and WM_ENDSESSION
//                                   (TRUE), as the system does at a log-off:
//                                   query=1 when the window agreed, sent=1
//                                   once WM_ENDSESSION was handled
//   winprobe label CLASS X,Y,W,H HEIGHT TEXT...
//                                   which of the texts a label at client
//                                   rectangle X,Y,W,H shows: each is drawn as
//                                   the label draws it (centred, black on white,
//                                   "ＭＳ ゴシック" of the given height) and
//                                   compared with the screen's pixels
//                                   (label and image also print read=T0,T1,NAME:
//                                   the Unix ms just before and after the
//                                   screen was read, and what it showed)
//   winprobe watch CLASS MS|@T STOP label|image ...
//                                   the same reads again and again, each
//                                   change with its time (see Watch)
//   winprobe screen                 the primary screen's width and height
//   winprobe menurect MS            wait for a visible pop-up menu, print its
//                                   window rectangle (left,top,right,bottom)
//   winprobe pid CLASS              the process that owns the window
// Paths are Unix paths; Wine maps / to drive Z:.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string WinPath(const std::string& unixPath)
{
    std::string p = "Z:" + unixPath;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

std::string Hex(const std::string& s)
{
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

HWND WaitWindow(const char* cls, DWORD ms, bool visible)
{
    DWORD start = GetTickCount();
    for (;;) {
        HWND h = FindWindowA(cls, nullptr);
        if (h && (!visible || IsWindowVisible(h))) return h;
        if (GetTickCount() - start >= ms) return nullptr;
        Sleep(20);
    }
}

int Info(int argc, char** argv)
{
    HWND h = WaitWindow(argv[2], 10000, true);
    if (!h) {
        std::printf("found=0\n");
        return 1;
    }
    char cls[256] = {};
    GetClassNameA(h, cls, sizeof cls);
    RECT c{}, w{};
    GetClientRect(h, &c);
    POINT o{0, 0};
    ClientToScreen(h, &o);
    GetWindowRect(h, &w);
    LONG ex = GetWindowLongA(h, GWL_EXSTYLE);
    std::printf("found=1\nclass=%s\n", cls);
    std::printf("client=%ld,%ld,%ld,%ld\n", o.x, o.y, c.right - c.left, c.bottom - c.top);
    std::printf("window=%ld,%ld,%ld,%ld\n", w.left, w.top, w.right - w.left, w.bottom - w.top);
    std::printf("topmost=%d\n", (ex & WS_EX_TOPMOST) ? 1 : 0);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    int type = GetWindowRgn(h, r);
    std::printf("rgntype=%d\n", type);
    if (type != ERROR) {
        RECT box{};
        GetRgnBox(r, &box);
        std::printf("rgnbox=%ld,%ld,%ld,%ld\n", box.left, box.top, box.right, box.bottom);
        // The region is in window coordinates; without a frame they are the client's.
        HRGN full = CreateRectRgn(0, 0, c.right, c.bottom);
        std::printf("rgnfull=%d\n", EqualRgn(r, full) ? 1 : 0);
        DeleteObject(full);
        for (int i = 3; i < argc; ++i) {
            int x = 0, y = 0;
            if (std::sscanf(argv[i], "%d,%d", &x, &y) == 2)
                std::printf("pt_%d_%d=%d\n", x, y, PtInRegion(r, x, y) ? 1 : 0);
        }
    }
    DeleteObject(r);
    return 0;
}

const int64_t kUnixEpochFileTime = 116444736000000000LL;  // 1970-01-01 in 100 ns units since 1601

int64_t UnixMs()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    int64_t t = (int64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return (t - kUnixEpochFileTime) / 10000;
}

int Close(const char* cls, DWORD ms)
{
    HWND h = FindWindowA(cls, nullptr);
    if (!h) {
        std::printf("found=0\n");
        return 1;
    }
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    std::printf("post_unix_ms=%lld\n", static_cast<long long>(UnixMs()));
    PostMessageA(h, WM_CLOSE, 0, 0);
    if (ms == 0) return 0;
    DWORD start = GetTickCount();
    while (IsWindow(h)) {
        if (GetTickCount() - start >= ms) {
            std::printf("gone=0\n");
            return 1;
        }
        Sleep(5);
    }
    QueryPerformanceCounter(&t1);
    std::printf("gone=1\ngone_ms=%.0f\n", (t1.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart);
    return 0;
}

int ErrorBox(DWORD ms)
{
    HWND box = WaitWindow("#32770", ms, true);
    if (!box) {
        std::printf("found=0\n");
        return 1;
    }
    // Wine's message box shows its text in a static control of id 0xFFFF.
    char text[4096] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    char title[512] = {};
    GetWindowTextA(box, title, sizeof title);
    std::printf("found=1\ntext=%s\ntitle=%s\n", Hex(text).c_str(), Hex(title).c_str());
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    DWORD start = GetTickCount();
    while (IsWindow(box)) {
        if (GetTickCount() - start >= 5000) {
            std::printf("dismissed=0\n");
            return 1;
        }
        Sleep(10);
    }
    std::printf("dismissed=1\n");
    return 0;
}

LRESULT CALLBACK FocusProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_KEYDOWN:
        std::printf("keydown=0x%02x fg=%d\n", static_cast<unsigned>(wp), GetForegroundWindow() == h ? 1 : 0);
        std::fflush(stdout);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(h, msg, wp, lp);
    }
}

int FocusWindow(DWORD ms)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = FocusProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KzProbeFocus";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "KzProbeFocus", "probe", WS_OVERLAPPEDWINDOW, 400, 300, 300, 200, nullptr, nullptr,
                             wc.hInstance, nullptr);
    ShowWindow(h, SW_SHOW);
    SetForegroundWindow(h);
    SetFocus(h);
    DWORD start = GetTickCount();
    bool told = false;
    for (;;) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) return 0;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (!told && GetForegroundWindow() == h && GetFocus() == h) {
            std::printf("focus=1\n");
            std::fflush(stdout);
            told = true;
        }
        if (GetTickCount() - start >= ms) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    if (!told) std::printf("focus=0\n");
    DestroyWindow(h);
    return told ? 0 : 1;
}

int TimeText(int argc, char** argv)
{
    for (int i = 2; i < argc; ++i) {
        int64_t t = std::strtoll(argv[i], nullptr, 10) * 10000000LL + kUnixEpochFileTime;
        FILETIME utc{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)}, local;
        SYSTEMTIME st;
        FileTimeToLocalFileTime(&utc, &local);
        FileTimeToSystemTime(&local, &st);
        char d[128] = {}, tm[128] = {};
        GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, d, sizeof d);
        GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, tm, sizeof tm);
        std::printf("%s %s\n", d, tm);
    }
    return 0;
}

void Put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

int MakeWav(const std::string& path, double seconds)
{
    const int rate = 22050;
    int frames = static_cast<int>(rate * seconds);
    std::string data;
    for (int i = 0; i < frames; ++i)
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::sin(2 * 3.14159265 * 660.0 * i / rate) * 12000)));
    std::string w = "RIFF";
    Put32(w, static_cast<uint32_t>(36 + data.size()));
    w += "WAVEfmt ";
    Put32(w, 16);
    Put16(w, 1);
    Put16(w, 1);
    Put32(w, rate);
    Put32(w, rate * 2);
    Put16(w, 2);
    Put16(w, 16);
    w += "data";
    Put32(w, static_cast<uint32_t>(data.size()));
    w += data;
    FILE* f = std::fopen(WinPath(path).c_str(), "wb");
    if (!f) return 1;
    bool ok = std::fwrite(w.data(), 1, w.size(), f) == w.size();
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : 1;
}

// ALSA's file plugin may leave the header's lengths unfinished, so the length
// comes from the size of what follows the data chunk's header.
int WavLen(const std::string& path)
{
    FILE* f = std::fopen(WinPath(path).c_str(), "rb");
    if (!f) {
        std::printf("seconds=-1\n");
        return 1;
    }
    std::vector<unsigned char> b;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0) {
        std::printf("seconds=-2\n");
        return 1;
    }
    uint32_t byteRate;
    std::memcpy(&byteRate, &b[28], 4);
    size_t pos = 12;
    while (pos + 8 <= b.size() && byteRate != 0) {
        uint32_t len;
        std::memcpy(&len, &b[pos + 4], 4);
        if (std::memcmp(&b[pos], "data", 4) == 0) {
            std::printf("seconds=%.3f\n", static_cast<double>(b.size() - pos - 8) / byteRate);
            return 0;
        }
        pos += 8 + len;
    }
    std::printf("seconds=-3\n");
    return 1;
}

// The pixels of a w x h area, top-down, as 0x00RRGGBB.
std::vector<uint32_t> Pixels(HDC src, int x, int y, int w, int h)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC mem = CreateCompatibleDC(src);
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, src, x, y, SRCCOPY);
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    std::vector<uint32_t> out(p, p + size_t(w) * size_t(h));
    for (uint32_t& v : out) v &= 0xFFFFFF;
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return out;
}

std::vector<uint32_t> DrawLabel(const std::string& text, int w, int h, int height, const char* face)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    RECT r{0, 0, w, h};
    FillRect(mem, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ oldFont = SelectObject(mem, font);
    SetTextColor(mem, GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(mem, TRANSPARENT);
    DrawTextA(mem, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(mem, oldFont);
    DeleteObject(font);
    std::vector<uint32_t> out = Pixels(mem, 0, 0, w, h);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return out;
}

// Menus of another process cannot be read through their handle, so the
// texts are looked for on the screen. Call after Pixels and DrawLabel.
int Menu(int argc, char** argv)
{
    HWND w = WaitWindow("#32768", std::strtoul(argv[2], nullptr, 10), true);
    if (!w) {
        std::printf("found=0\n");
        return 1;
    }
    Sleep(300);  // drawn
    RECT wr{};
    GetWindowRect(w, &wr);
    const int mw = wr.right - wr.left, mh = wr.bottom - wr.top;
    HDC screen = GetDC(nullptr);
    const std::vector<uint32_t> shown = Pixels(screen, wr.left, wr.top, mw, mh);
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    HFONT font = CreateFontIndirectA(&ncm.lfMenuFont);
    const COLORREF bg = GetSysColor(COLOR_MENU);
    const uint32_t bgPixel = (GetRValue(bg) << 16) | (GetGValue(bg) << 8) | GetBValue(bg);
    std::printf("found=1\n");
    for (int t = 3; t < argc; ++t) {
        const std::string text = argv[t];
        // The text alone on the menu's background, cut to its ink.
        const int tw = mw, th = 40;
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, tw, th);
        HGDIOBJ oldBmp = SelectObject(mem, bmp);
        HBRUSH brush = CreateSolidBrush(bg);
        RECT r{0, 0, tw, th};
        FillRect(mem, &r, brush);
        DeleteObject(brush);
        HGDIOBJ oldFont = SelectObject(mem, font);
        SetTextColor(mem, GetSysColor(COLOR_MENUTEXT));
        SetBkMode(mem, TRANSPARENT);
        TextOutA(mem, 2, 2, text.c_str(), static_cast<int>(text.size()));
        SelectObject(mem, oldFont);
        const std::vector<uint32_t> ink = Pixels(mem, 0, 0, tw, th);
        SelectObject(mem, oldBmp);
        DeleteObject(bmp);
        DeleteDC(mem);
        int l = tw, tp = th, rr = -1, b = -1;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x)
                if (ink[size_t(y) * tw + x] != bgPixel) l = std::min(l, x), rr = std::max(rr, x), tp = std::min(tp, y), b = std::max(b, y);
        int foundX = -1, foundY = -1;
        if (rr >= 0) {
            const int pw = rr - l + 1, ph = b - tp + 1;
            for (int y = 0; y + ph <= mh && foundX < 0; ++y)
                for (int x = 0; x + pw <= mw && foundX < 0; ++x) {
                    bool same = true;
                    for (int py = 0; py < ph && same; ++py)
                        for (int px = 0; px < pw && same; ++px)
                            same = shown[size_t(y + py) * mw + x + px] == ink[size_t(tp + py) * tw + l + px];
                    if (same) foundX = x, foundY = y;
                }
        }
        int mark = 0;
        if (foundX >= 0) {
            // Anything drawn between the menu's border and the text, on the text's rows.
            for (int y = foundY; y < foundY + (b - tp + 1) && !mark; ++y)
                for (int x = 4; x < foundX - 2 && !mark; ++x)
                    if (shown[size_t(y) * mw + x] != bgPixel) mark = 1;
        }
        std::printf("shown_%d=%d\nmark_%d=%d\n", t - 3, foundX >= 0 ? 1 : 0, t - 3, mark);
        if (foundX >= 0)
            std::printf("at_%d=%d,%d\n", t - 3, int(wr.left + foundX + (rr - l) / 2), int(wr.top + foundY + (b - tp) / 2));
    }
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return 0;
}

// What a part of a window can show: texts drawn as a label draws them, or
// bitmaps. Each read captures the screen once and names the first candidate
// its pixels show, so a series of reads costs one capture each.
struct Candidate {
    std::string name;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    bool keyed = false;  // a bitmap's transparent colour is not compared
    uint32_t key = 0;
};

struct Shown {
    int64_t t0 = 0, t1 = 0;  // Unix ms just before and just after the capture
    std::string name;        // empty: none of the candidates
};

class Screen {
public:
    Screen(HWND hw, int x, int y, std::vector<Candidate> cs) : FWindow(hw), FCands(std::move(cs))
    {
        FOrigin = POINT{x, y};
        ClientToScreen(hw, &FOrigin);
        for (const Candidate& c : FCands) FW = std::max(FW, c.w), FH = std::max(FH, c.h);
    }
    Shown Read() const
    {
        Shown r;
        HDC screen = GetDC(nullptr);
        r.t0 = UnixMs();
        const std::vector<uint32_t> shown = Pixels(screen, FOrigin.x, FOrigin.y, FW, FH);
        r.t1 = UnixMs();
        ReleaseDC(nullptr, screen);
        for (const Candidate& c : FCands) {
            bool same = true;
            for (int y = 0; y < c.h && same; ++y)
                for (int x = 0; x < c.w && same; ++x) {
                    const uint32_t want = c.px[size_t(y) * c.w + x];
                    same = (c.keyed && want == c.key) || want == shown[size_t(y) * FW + x];
                }
            if (same) {
                r.name = c.name;
                break;
            }
        }
        return r;
    }
    bool WindowAlive() const { return IsWindow(FWindow) != FALSE; }

private:
    HWND FWindow;
    std::vector<Candidate> FCands;
    POINT FOrigin{};
    int FW = 0, FH = 0;
};

const char kLabelFace[] = "ＭＳ ゴシック";

// TEXT or TEXT@HEIGHT: drawn in a w x h rectangle at the given font height.
std::vector<Candidate> LabelCandidates(int w, int h, int height, const char* face, char** first, char** last)
{
    std::vector<Candidate> out;
    for (char** a = first; a != last; ++a) {
        std::string text = *a;
        int ht = height;
        const size_t at = text.rfind('@');
        if (at != std::string::npos) {
            ht = std::atoi(text.c_str() + at + 1);
            text.resize(at);
        }
        Candidate c;
        c.name = text;
        c.w = w, c.h = h;
        c.px = DrawLabel(text, w, h, ht, face);
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<Candidate> ImageCandidates(char** first, char** last)
{
    std::vector<Candidate> out;
    HDC screen = GetDC(nullptr);
    for (char** a = first; a != last; ++a) {
        HBITMAP bmp = static_cast<HBITMAP>(
            LoadImageA(nullptr, WinPath(*a).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        if (!bmp) continue;
        BITMAP info{};
        GetObjectA(bmp, sizeof info, &info);
        HDC mem = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(mem, bmp);
        Candidate c;
        const char* base = std::strrchr(*a, '/');
        c.name = base ? base + 1 : *a;
        c.w = info.bmWidth, c.h = info.bmHeight;
        c.px = Pixels(mem, 0, 0, c.w, c.h);
        c.keyed = true;
        c.key = c.px[size_t(c.h - 1) * c.w];
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(bmp);
        out.push_back(std::move(c));
    }
    ReleaseDC(nullptr, screen);
    return out;
}

void PrintShown(const char* key, const Shown& r)
{
    std::printf("%s=%lld,%lld,%s\n", key, static_cast<long long>(r.t0), static_cast<long long>(r.t1), r.name.c_str());
}

int ReadOnce(const Screen& sc, const char* key)
{
    const Shown r = sc.Read();
    std::printf("%s=%s\n", key, r.name.c_str());
    PrintShown("read", r);
    return r.name.empty() ? 1 : 0;
}

int Label(int argc, char** argv)
{
    HWND hw = WaitWindow(argv[2], 10000, true);
    int x, y, w, h;
    if (!hw || std::sscanf(argv[3], "%d,%d,%d,%d", &x, &y, &w, &h) != 4) {
        std::printf("found=0\n");
        return 1;
    }
    return ReadOnce(Screen(hw, x, y, LabelCandidates(w, h, std::atoi(argv[4]), kLabelFace, argv + 5, argv + argc)), "label");
}

int Image(int argc, char** argv)
{
    HWND hw = WaitWindow(argv[2], 10000, true);
    int x, y;
    if (!hw || std::sscanf(argv[3], "%d,%d", &x, &y) != 2) {
        std::printf("found=0\n");
        return 1;
    }
    return ReadOnce(Screen(hw, x, y, ImageCandidates(argv + 4, argv + argc)), "image");
}

// winprobe watch CLASS MS|@T STOP label[=FACE] X,Y,W,H TEXT@HEIGHT...
// winprobe watch CLASS MS|@T STOP image X,Y FILE...
// Reads the window every 10 ms for up to MS, or until the Unix ms T (at
// least once: a probe that starts late still reads), and prints
// read=T0,T1,NAME for the first read and each read that shows something
// else than the one before, that one before it as before=T0,T1,NAME (the
// time between the two captures, the probe's own hold-ups included, lies
// within before's T0 and read's T1), then prior=T0,T1,NAME (the read before
// the last one, when there was one), last=T0,T1,NAME and stop=1 when STOP
// was met. STOP is "-" (watch the whole time), "=NAME" (until NAME is
// shown), ">=NAME" (until NAME or a candidate listed after it is shown:
// with the texts of a count in the order it counts, until it has come to
// NAME, read in time or late) or "still:Q" (until one thing has been shown
// unchanged for Q ms).
int Watch(int argc, char** argv)
{
    HWND hw = WaitWindow(argv[2], 10000, true);
    const bool absolute = argv[3][0] == '@';
    const int64_t until = std::strtoll(argv[3] + (absolute ? 1 : 0), nullptr, 10);
    const std::string stop = argv[4], kind = argv[5];
    int x, y, w = 0, h = 0;
    std::vector<Candidate> cs;
    const bool label = kind == "label" || kind.rfind("label=", 0) == 0;
    if (hw && label && std::sscanf(argv[6], "%d,%d,%d,%d", &x, &y, &w, &h) == 4)
        cs = LabelCandidates(w, h, -12, kind.size() > 6 ? kind.c_str() + 6 : kLabelFace, argv + 7, argv + argc);
    else if (hw && kind == "image" && std::sscanf(argv[6], "%d,%d", &x, &y) == 2)
        cs = ImageCandidates(argv + 7, argv + argc);
    if (cs.empty()) {
        std::printf("found=0\n");
        return 1;
    }
    // The texts from NAME on, for ">=NAME".
    std::vector<std::string> from;
    if (stop.rfind(">=", 0) == 0) {
        auto c = std::find_if(cs.begin(), cs.end(), [&](const Candidate& k) { return k.name == stop.substr(2); });
        for (; c != cs.end(); ++c) from.push_back(c->name);
    }
    const Screen sc(hw, x, y, std::move(cs));
    const int64_t end = absolute ? until : UnixMs() + until;
    const bool untilStill = stop.rfind("still:", 0) == 0;
    const int64_t still = untilStill ? std::atoll(stop.c_str() + 6) : 0;
    Shown last, prior, since;
    bool met = false, first = true, hasPrior = false;
    for (;;) {
        const Shown r = sc.Read();
        if (first || r.name != last.name) {
            if (!first) PrintShown("before", last);
            PrintShown("read", r);
            since = r;
        }
        if (!first) prior = last, hasPrior = true;
        first = false;
        last = r;
        if (stop.size() > 1 && stop[0] == '=' && r.name == stop.substr(1)) met = true;
        if (!r.name.empty() && std::find(from.begin(), from.end(), r.name) != from.end()) met = true;
        if (untilStill && r.t0 - since.t1 >= still) met = true;
        if (met || r.t1 >= end || !sc.WindowAlive()) break;
        Sleep(10);
    }
    if (hasPrior) PrintShown("prior", prior);
    PrintShown("last", last);
    std::printf("stop=%d\n", met ? 1 : 0);
    return 0;
}

int MenuRect(DWORD ms)
{
    struct Find {
        static BOOL CALLBACK Proc(HWND h, LPARAM lp)
        {
            char cls[16];
            if (IsWindowVisible(h) && GetClassNameA(h, cls, sizeof cls) && lstrcmpA(cls, "#32768") == 0) {
                *reinterpret_cast<HWND*>(lp) = h;
                return FALSE;
            }
            return TRUE;
        }
    };
    DWORD start = GetTickCount();
    for (;;) {
        HWND found = nullptr;
        EnumWindows(&Find::Proc, reinterpret_cast<LPARAM>(&found));
        if (found) {
            RECT r{};
            GetWindowRect(found, &r);
            std::printf("menu=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right, r.bottom);
            return 0;
        }
        if (GetTickCount() - start >= ms) return 1;
        Sleep(20);
    }
}

int Pid(const char* cls)
{
    HWND h = FindWindowA(cls, nullptr);
    if (!h) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    std::printf("pid=%lu\n", pid);
    return 0;
}

int EndSession(const char* cls)
{
    HWND h = FindWindowA(cls, nullptr);
    if (!h) {
        std::printf("found=0\n");
        return 1;
    }
    DWORD_PTR agrees = 0, result = 0;
    SendMessageTimeoutA(h, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &agrees);
    std::printf("query=%d\npost_unix_ms=%lld\n", agrees ? 1 : 0, static_cast<long long>(UnixMs()));
    LRESULT ok = SendMessageTimeoutA(h, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &result);
    std::printf("sent=%d\nsent_unix_ms=%lld\n", ok ? 1 : 0, static_cast<long long>(UnixMs()));
    return ok ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: winprobe info|wait|close|exists|errorbox|focuswindow|timetext|idle|mkwav|wavlen|"
                         "menu|label|image|watch|endsession|screen|menurect|pid ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    std::string cmd = argv[1];
    int r;
    if (cmd == "info" && argc >= 3)
        r = Info(argc, argv);
    else if (cmd == "wait" && argc == 4)
        r = WaitWindow(argv[2], std::strtoul(argv[3], nullptr, 10), true) ? 0 : 1;
    else if (cmd == "close" && argc == 4)
        r = Close(argv[2], std::strtoul(argv[3], nullptr, 10));
    else if (cmd == "exists" && argc == 3)
        r = FindWindowA(argv[2], nullptr) ? 0 : 1;
    else if (cmd == "errorbox" && argc == 3)
        r = ErrorBox(std::strtoul(argv[2], nullptr, 10));
    else if (cmd == "focuswindow" && argc == 3)
        r = FocusWindow(std::strtoul(argv[2], nullptr, 10));
    else if (cmd == "timetext" && argc >= 3)
        r = TimeText(argc, argv);
    else if (cmd == "clearkeys" && argc == 2) {
        for (int vk = 1; vk < 256; ++vk) GetAsyncKeyState(vk);
        r = 0;
    } else if (cmd == "desktop" && argc == 3) {
        // Never shown: it takes no focus from the windows under test.
        HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        std::printf("desktop=%d\n", GetDesktopWindow() && w ? 1 : 0);
        std::fflush(stdout);
        Sleep(std::strtoul(argv[2], nullptr, 10));
        if (w) DestroyWindow(w);
        r = 0;
    } else if (cmd == "idle" && argc == 3) {
        Sleep(std::strtoul(argv[2], nullptr, 10));
        r = 0;
    } else if (cmd == "mkwav" && argc == 4)
        r = MakeWav(argv[2], std::atof(argv[3]));
    else if (cmd == "wavlen" && argc == 3)
        r = WavLen(argv[2]);
    else if (cmd == "menu" && argc >= 4)
        r = Menu(argc, argv);
    else if (cmd == "image" && argc >= 5)
        r = Image(argc, argv);
    else if (cmd == "endsession" && argc == 3)
        r = EndSession(argv[2]);
    else if (cmd == "label" && argc >= 6)
        r = Label(argc, argv);
    else if (cmd == "watch" && argc >= 8)
        r = Watch(argc, argv);
    else if (cmd == "screen" && argc == 2) {
        std::printf("width=%d\nheight=%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        r = 0;
    } else if (cmd == "menurect" && argc == 3)
        r = MenuRect(std::strtoul(argv[2], nullptr, 10));
    else if (cmd == "pid" && argc == 3)
        r = Pid(argv[2]);
    else
        return Usage();
    std::fflush(stdout);
    return r;
}
