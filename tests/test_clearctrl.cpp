// The transparent controls: their window regions, the image build and the
// mouse behaviour, on real windows with real input.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "Application.h"
#include "ClearCtrl.h"
#include "Forms.h"
#include "Menus.h"
#include "OwnDemoTest.h"
#include "RBtn.h"
#include "StdCtrls.h"
#include "TestUtil.h"

namespace {

RECT WindowRgnBox(HWND h)
{
    RECT box{0, 0, 0, 0};
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(h, r) != ERROR) GetRgnBox(r, &box);
    DeleteObject(r);
    return box;
}

bool HasWindowRgn(HWND h)
{
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    bool has = GetWindowRgn(h, r) != ERROR;
    DeleteObject(r);
    return has;
}

std::string Str(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A frameless form at a fixed place of the screen.
std::unique_ptr<TForm> PlainForm(int w = 300, int h = 200)
{
    auto f = std::make_unique<TForm>(nullptr);
    f->SetBorderStyle(bsNone);
    f->SetBounds(100, 100, w, h);
    return f;
}

// Counts the window-region compositions of a control: each one hands the
// window a region, which the system reports as a frame change without move
// or size.
class TCountingPanel : public TClearPanel {
public:
    using TClearPanel::TClearPanel;
    int Compositions = 0;
    void Dispatch(TMessage& m) override
    {
        if (m.Msg == WM_WINDOWPOSCHANGING) {
            auto* wp = reinterpret_cast<WINDOWPOS*>(m.LParam);
            if ((wp->flags & SWP_FRAMECHANGED) && (wp->flags & SWP_NOSIZE) && (wp->flags & SWP_NOMOVE)) ++Compositions;
        }
        TClearPanel::Dispatch(m);
    }
};

// A 40 x 20 opaque picture: only its bottom-left pixel (the transparent
// colour) falls outside a 36 x 16 face, which it covers completely.
void OpaquePicture(TPicture& pic, TColor fill)
{
    TBitmap* b = pic.GetBitmap();
    b->SetPixelFormat(pf24bit);
    b->SetSize(40, 20);
    b->Canvas()->Brush->Color = fill;
    b->Canvas()->FillRect(RECT{0, 0, 40, 20});
    b->Canvas()->SetPixel(0, 19, clFuchsia);
}

TColor Pixel(TBitmap* b, int x, int y) { return b->PixelColor(x, y); }

// What the screen shows at a client point of c.
TColor Shown(TControl* c, int x, int y) { return ScreenPixel(ScreenOf(c, x, y)); }

TEST(ClearControl, EmptyControlShowsNothingAndChildrenJoinItsRegion)
{
    auto form = PlainForm();
    auto* panel = new TClearPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAutoSize(false);
    panel->SetBounds(10, 10, 100, 60);
    form->Show();
    PumpFor(100);
    EXPECT_EQ(Str(WindowRgnBox(panel->Handle())), "-3000,-3000,-2999,-2999");

    auto* child = new TCustomControl(form.get());
    child->SetBounds(5, 5, 30, 30);
    child->SetParent(panel);
    SetWindowRgn(child->Handle(), CreateRectRgn(0, 0, 10, 10), TRUE);
    panel->UpdateRgn();
    PumpFor(100);
    EXPECT_EQ(Str(WindowRgnBox(panel->Handle())), "5,5,15,15");

    // Without a window region a windowed child adds its whole rectangle.
    auto* plain = new TCustomControl(form.get());
    plain->SetBounds(50, 20, 8, 6);
    plain->SetParent(panel);
    PumpFor(100);
    EXPECT_EQ(Str(WindowRgnBox(panel->Handle())), "5,5,58,26");

    // A child being freed leaves the region.
    delete plain;
    PumpFor(100);
    EXPECT_EQ(Str(WindowRgnBox(panel->Handle())), "5,5,15,15");
}

TEST(ClearControl, ChildLabelAddsItsRectangleOrOnlyItsInk)
{
    auto form = PlainForm();
    auto* panel = new TClearPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAutoSize(false);
    panel->SetBounds(10, 10, 200, 60);
    auto* label = new TLabel(form.get());
    label->SetTransparent(true);
    label->SetCaption("I");
    label->SetBounds(20, 10, 40, 20);
    label->SetAutoSize(false);
    label->SetParent(panel);
    form->Show();
    PumpFor(150);
    EXPECT_EQ(Str(WindowRgnBox(panel->Handle())), "20,10,60,30");
    panel->SetChildGraphicsTrans(true);
    PumpFor(150);
    RECT ink = WindowRgnBox(panel->Handle());
    // Only the letter's pixels: inside the label, much narrower than it.
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 40);
    EXPECT_GT(ink.right, ink.left);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 30);
}

TEST(ClearControl, ChangesInsideOneUpdateComposeOnce)
{
    auto form = PlainForm();
    auto* panel = new TCountingPanel(form.get());
    panel->SetParent(form.get());
    panel->SetCaption("Abc");
    form->Show();
    PumpFor(150);
    panel->Compositions = 0;
    panel->BeginUpdate();
    panel->SetCaptionLeft(2);
    panel->SetHotLightDepth(40);
    panel->SetStretch(true);
    EXPECT_EQ(panel->Compositions, 0);
    panel->EndUpdate();
    PumpFor(150);
    EXPECT_EQ(panel->Compositions, 1);

    // A burst of requests: one composition, when the last one is dispatched.
    panel->Compositions = 0;
    panel->SetChildGraphicsTrans(true);
    panel->SetChildGraphicsTrans(false);
    panel->SetChildGraphicsTrans(true);
    PumpFor(150);
    EXPECT_EQ(panel->Compositions, 1);

    // A queued request dispatched inside an update only beeps.
    gBeeps = 0;
    auto oldBeep = ControlsMessageBeep;
    ControlsMessageBeep = CountBeep;
    RECT before = WindowRgnBox(panel->Handle());
    panel->UpdateRgn();
    panel->BeginUpdate();
    PumpFor(100);
    ControlsMessageBeep = oldBeep;
    EXPECT_EQ(gBeeps, 1);
    EXPECT_EQ(Str(WindowRgnBox(panel->Handle())), Str(before));
    panel->EndUpdate();
}

TEST(ClearControl, ButtonWidthIsCappedPanelWidthIsNot)
{
    auto form = PlainForm();
    auto* button = new TClearButton(form.get());
    auto* panel = new TClearPanel(form.get());
    button->SetAutoSize(false);
    panel->SetAutoSize(false);
    button->SetWidth(500);
    panel->SetWidth(500);
    EXPECT_EQ(button->GetWidth(), 320);
    EXPECT_EQ(panel->GetWidth(), 500);
    button->SetHeight(400);
    EXPECT_EQ(button->GetHeight(), 320);
}

class ImageBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = PlainForm();
        button = new TClearButton(form.get());
        button->SetParent(form.get());
        button->SetAutoSize(false);
        button->SetBounds(10, 10, 40, 20);
        button->SetColor(0x404040);
        button->SetLightColor(0xE0E0E0);
        button->SetShadowColor(0x202020);
        OpaquePicture(pic, kFace);
        button->SetPicture(&pic);
        form->Show();
        PumpFor(100);
    }
    static constexpr TColor kFace = 0x3070B0;
    std::unique_ptr<TForm> form;
    TClearButton* button = nullptr;
    TPicture pic;
};

TEST_F(ImageBuild, FaceRimOutlineAndRegionsOfAFullyOpaqueButton)
{
    TBitmap* n = button->GetNormalImage();
    ASSERT_EQ(n->GetWidth(), 40);
    ASSERT_EQ(n->GetHeight(), 20);
    // The face is 36 x 16 at (2, 2).
    EXPECT_EQ(Pixel(n, 2, 2), kFace);
    EXPECT_EQ(Pixel(n, 37, 17), kFace);
    EXPECT_NE(Pixel(n, 38, 17), kFace);
    EXPECT_NE(Pixel(n, 1, 2), kFace);
    EXPECT_EQ(Pixel(n, 1, 1), 0x404040);    // the rim
    EXPECT_EQ(Pixel(n, 0, 0), 0xE0E0E0);    // the light line, top left
    EXPECT_EQ(Pixel(n, 39, 19), 0x202020);  // the shadow, bottom right
    RECT box;
    GetRgnBox(button->GetNormalRgn(), &box);
    EXPECT_EQ(Str(box), "0,0,40,20");
    // Every pixel but the three at the bottom-left corner, where the light
    // line along the left ends one row above the shadow line, which starts
    // three pixels in.
    int missing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (!PtInRegion(button->GetNormalRgn(), x, y)) {
                ++missing;
                EXPECT_TRUE(y == 19 && x <= 2) << x << "," << y;
            }
    EXPECT_EQ(missing, 3);

    // Pressed: x 1..39, y 1..19, face at (3, 3), the rim darker by 32.
    GetRgnBox(button->GetPressedRgn(), &box);
    EXPECT_EQ(Str(box), "1,1,40,20");
    EXPECT_FALSE(PtInRegion(button->GetPressedRgn(), 0, 5));
    EXPECT_FALSE(PtInRegion(button->GetPressedRgn(), 5, 0));
    EXPECT_TRUE(PtInRegion(button->GetPressedRgn(), 1, 1));
    TBitmap* p = button->GetPressedImage();
    EXPECT_EQ(Pixel(p, 3, 3), kFace);
    EXPECT_EQ(Pixel(p, 2, 2), 0x202020);  // rim 0x40 - 32
    EXPECT_EQ(Pixel(p, 1, 1), 0x000000);  // shadow 0x20 - 64, at least 0

    // Hot: the face lightened by HotLightDepth (128), the rim by half of it.
    TBitmap* h = button->GetHotImage();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Pixel(h, 2, 2), LightenColor(kFace, 128));
    EXPECT_EQ(Pixel(h, 1, 1), LightenColor(0x404040, 64));
    EXPECT_EQ(Pixel(h, 0, 0), 0xE0E0E0);
    // Disabled: grey levels of the normal look, kept within 128..192.
    TBitmap* d = button->GetDisabledImage();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Pixel(d, 2, 2), GrayColor(kFace));
    EXPECT_EQ(Pixel(d, 1, 1), 0x808080);
    EXPECT_EQ(Pixel(d, 0, 0), 0xC0C0C0);
}

TEST_F(ImageBuild, LightColourEqualToTheTransparentColourIsShifted)
{
    button->SetLightColor(clFuchsia);
    EXPECT_EQ(Pixel(button->GetNormalImage(), 0, 0), LightenColor(clFuchsia, 8));
    button->SetTransColor(clWhite);
    button->SetLightColor(clWhite);
    EXPECT_EQ(Pixel(button->GetNormalImage(), 0, 0), 0xF7F7F7);
}

TEST_F(ImageBuild, OutlineColoursEqualToTheTransparentColourTouchOnlyTheShape)
{
    // A shadow in the transparent colour: the background around the shape
    // stays transparent, and the image region stays the shape's.
    button->SetShadowColor(clFuchsia);
    TBitmap* n = button->GetNormalImage();
    EXPECT_EQ(Pixel(n, 2, 2), kFace);
    RECT box;
    GetRgnBox(button->GetNormalRgn(), &box);
    // The light outline reaches the right edge; the shadow line below it,
    // in the transparent colour, leaves the bottom row out.
    EXPECT_EQ(Str(box), "0,0,40,19");
    TBitmap* p = button->GetPressedImage();
    EXPECT_EQ(Pixel(p, 0, 0), clFuchsia);  // outside the pressed shape
}

TEST_F(ImageBuild, OptionsDecideWhichImagesExistAndTooSmallBuildsNothing)
{
    button->SetOptions(SioBit(sioBorderAndShadow));
    EXPECT_EQ(button->GetHotImage(), nullptr);
    EXPECT_EQ(button->GetDisabledImage(), nullptr);
    TBitmap* before = button->GetNormalImage();
    button->SetAutoSize(false);
    button->SetWidth(4);  // below 2 x B + 3 = 5
    EXPECT_EQ(button->GetNormalImage(), before);
    EXPECT_EQ(button->GetNormalImage()->GetWidth(), 40);
}

TEST(ClearColours, GreyLightenAndDarken)
{
    EXPECT_EQ(GrayColor(clBlack), 0x808080);
    EXPECT_EQ(GrayColor(clWhite), 0xC0C0C0);
    EXPECT_EQ(GrayColor(0x30A060), 0x808080);  // (96 + 160 + 48) / 3 = 101 -> 128
    EXPECT_EQ(GrayColor(0xA0B0C0), 0xB0B0B0);
    EXPECT_EQ(LightenColor(0x10F080, 32), 0x30FFA0);
    EXPECT_EQ(DarkenColor(0x10F080, 32), 0x00D060);
    EXPECT_EQ(LightenColor(clBtnFace, 0), static_cast<TColor>(ColorToRGB(clBtnFace)));
    uint8_t px[3] = {0x11, 0x22, 0x33};  // blue, green, red
    EXPECT_EQ(PixelToColor(px), 0x112233);
}

// The form takes the panel's region moved to where the panel sits in the
// form's window, also inside another panel; switching it off takes it away.
TEST(ClearControl, FormOutlineFollowsThePanelWhereverItSits)
{
    auto form = PlainForm();
    auto* outer = new TClearPanel(form.get());
    outer->SetParent(form.get());
    outer->SetAutoSize(false);
    outer->SetBounds(20, 30, 200, 100);
    auto* inner = new TClearPanel(form.get());
    inner->SetParent(outer);
    inner->SetCaption("X");
    inner->SetLeft(7);
    inner->SetTop(9);
    form->Show();
    PumpFor(150);
    inner->SetFormTrans(true);
    PumpFor(150);
    RECT own;
    GetRgnBox(inner->GetNormalRgn(), &own);
    RECT formBox = WindowRgnBox(form->Handle());
    EXPECT_EQ(Str(formBox), Str(RECT{own.left + 27, own.top + 39, own.right + 27, own.bottom + 39}));
    inner->SetFormTrans(false);
    EXPECT_FALSE(HasWindowRgn(form->Handle()));
}

// When the panel that shaped a form stops being on it, the form gets its
// whole window back: the panel freed or put elsewhere, or a container it sits
// in (however deep) moved to another form, taken off the form or freed. One
// shaped by another panel since keeps that panel's outline.
TEST(ClearControl, FormGetsItsWholeWindowBackWhenItsShapingPanelGoes)
{
    const TColor kForm = 0x30A030;
    struct Case {
        const char* what;
        int depth;          // 0: on the form; 1: on a group box; 2: on a group box in another
        bool secondShapes;  // a second panel shapes the form after the first
        // outer: the container on the form (null at depth 0); true when it freed outer
        std::function<bool(TClearPanel* first, TWinControl* outer, TForm* other)> remove;
    } cases[] = {
        {"freed", 0, false, [](TClearPanel* p, TWinControl*, TForm*) { return delete p, false; }},
        {"put on another form", 0, false, [](TClearPanel* p, TWinControl*, TForm* o) { return p->SetParent(o), false; }},
        {"taken off the form", 0, false, [](TClearPanel* p, TWinControl*, TForm*) { return p->SetParent(nullptr), false; }},
        {"freed after another shaped the form", 0, true, [](TClearPanel* p, TWinControl*, TForm*) { return delete p, false; }},
        {"its group box put on another form", 1, false,
         [](TClearPanel*, TWinControl* b, TForm* o) { return b->SetParent(o), false; }},
        {"its group box taken off the form", 1, false,
         [](TClearPanel*, TWinControl* b, TForm*) { return b->SetParent(nullptr), false; }},
        {"its group box freed", 1, false, [](TClearPanel*, TWinControl* b, TForm*) { return delete b, true; }},
        {"the group box around its group box put on another form", 2, false,
         [](TClearPanel*, TWinControl* b, TForm* o) { return b->SetParent(o), false; }},
        {"the group box around its group box freed", 2, false,
         [](TClearPanel*, TWinControl* b, TForm*) { return delete b, true; }},
        {"its group box freed after another shaped the form", 1, true,
         [](TClearPanel*, TWinControl* b, TForm*) { return delete b, true; }},
    };
    auto form = PlainForm();
    form->SetColor(kForm);
    auto other = PlainForm();
    other->SetLeft(500);
    form->Show();
    other->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The containers belong to the test, which frees what a case leaves.
        TWinControl* outer = nullptr;
        TWinControl* inner = nullptr;  // at depth 2: the group box inside the outer one
        TWinControl* holder = form.get();
        if (c.depth == 2) {
            auto* around = new TGroupBox(nullptr);
            around->SetBounds(5, 5, 170, 140);
            around->SetParent(holder);
            outer = holder = around;
        }
        if (c.depth >= 1) {
            auto* box = new TGroupBox(nullptr);
            box->SetBounds(5, 5, 140, 100);
            box->SetParent(holder);
            (outer ? inner : outer) = box;
            holder = box;
        }
        auto* first = new TClearPanel(c.depth ? nullptr : form.get());
        first->SetParent(holder);
        first->SetCaption("X");
        first->SetLeft(10);
        first->SetTop(20);
        TClearPanel* second = nullptr;
        if (c.secondShapes) {
            second = new TClearPanel(form.get());
            second->SetParent(form.get());
            second->SetCaption("Y");
            second->SetLeft(150);
            second->SetTop(100);
        }
        SetForegroundWindow(form->Handle());
        PumpFor(100);
        first->SetFormTrans(true);
        ASSERT_TRUE(PumpUntil([&] { return HasWindowRgn(form->Handle()); }, 3000));
        RECT kept{0, 0, 0, 0};
        if (second) {
            RECT was = WindowRgnBox(form->Handle());
            second->SetFormTrans(true);
            ASSERT_TRUE(PumpUntil([&] { return Str(WindowRgnBox(form->Handle())) != Str(was); }, 3000));
            kept = WindowRgnBox(form->Handle());
        }
        // A point of the form far from either panel, cut away while the form is shaped.
        ASSERT_TRUE(PumpUntil([&] { return Shown(form.get(), 290, 5) != kForm; }, 3000));
        if (c.remove(first, outer, other.get())) outer = nullptr;
        if (second) {
            // Freeing acts at once; 200 ms lets a composition that it may
            // have asked for run too: the outline must stay the second panel's.
            PumpFor(200);
            EXPECT_EQ(Str(WindowRgnBox(form->Handle())), Str(kept));
            delete second;
        }
        EXPECT_TRUE(PumpUntil([&] { return !HasWindowRgn(form->Handle()); }, 3000));
        EXPECT_TRUE(PumpUntil([&] { return Shown(form.get(), 290, 5) == kForm; }, 3000));
        if (c.depth) {
            // A freed container's window took those inside it along: what is
            // left of them holds no window of its own.
            if (!outer) {
                EXPECT_FALSE(first->HandleAllocated());
                if (inner) EXPECT_FALSE(inner->HandleAllocated());
            }
            // Inside out: no control outlives its container, to hold a window gone with it.
            delete first;
            delete inner;
            delete outer;
        }
    }
}

// A windowed child that paints itself in one colour.
class TSolid : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    TColor Fill = clLime;

protected:
    void Paint() override
    {
        Canvas()->Brush->Color = Fill;
        Canvas()->Brush->Style = bsSolid;
        Canvas()->FillRect(GetClientRect());
    }
};

// The panel's region follows its children: where a hidden child was, the
// form shows through (not the panel's transparent colour); a child moved or
// grown is seen at its new place.
TEST(ClearControl, RegionFollowsItsChildrenOnTheScreen)
{
    const TColor kForm = 0x30A030, kChild = 0x2050E0, kLabel = 0xE0C020;
    auto form = PlainForm();
    form->SetColor(kForm);
    auto* panel = new TClearPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAutoSize(false);
    panel->SetBounds(10, 10, 250, 150);
    auto* child = new TSolid(form.get());
    child->Fill = kChild;
    child->SetBounds(10, 10, 40, 30);
    child->SetParent(panel);
    auto* label = new TLabel(form.get());
    label->SetAutoSize(false);
    label->SetColor(kLabel);
    label->SetBounds(100, 10, 40, 20);
    label->SetParent(panel);
    form->Show();
    SetForegroundWindow(form->Handle());
    // What the screen shows follows each paint a while later.
    PumpUntil([&] { return Shown(panel, 30, 25) == kChild && Shown(panel, 120, 20) == kLabel; }, kSettleMs);
    ASSERT_EQ(Shown(panel, 30, 25), kChild);
    ASSERT_EQ(Shown(panel, 120, 20), kLabel);

    struct Step {
        const char* what;
        std::function<void()> act;
        int x, y;
        TColor expect;
    } steps[] = {
        {"hidden child", [&] { child->SetVisible(false); }, 30, 25, kForm},
        {"hidden label", [&] { label->SetVisible(false); }, 120, 20, kForm},
        {"child shown again", [&] { child->SetVisible(true); }, 30, 25, kChild},
        {"moved child, new place", [&] { child->SetBounds(60, 80, 40, 30); }, 80, 95, kChild},
        {"moved child, old place", [] {}, 30, 25, kForm},
        {"grown child", [&] { child->SetBounds(60, 80, 120, 50); }, 170, 125, kChild},
        {"label shown at a new place", [&] { label->SetLeft(200); label->SetVisible(true); }, 220, 20, kLabel},
        {"visible label moved, new place", [&] { label->SetBounds(190, 100, 40, 20); }, 210, 110, kLabel},
        {"visible label moved, old place", [] {}, 220, 20, kForm},
    };
    for (const Step& s : steps) {
        s.act();
        PumpUntil([&] { return Shown(panel, s.x, s.y) == s.expect; }, kSettleMs);
        EXPECT_EQ(Shown(panel, s.x, s.y), s.expect) << s.what;
        EXPECT_NE(Shown(panel, s.x, s.y), static_cast<TColor>(clFuchsia)) << s.what;
    }
}

// What the screen shows of a control's client rectangle (0, 0, w, h).
std::unique_ptr<TBitmap> Grab(TControl* c, int w, int h)
{
    auto shot = std::make_unique<TBitmap>();
    shot->SetPixelFormat(pf24bit);
    shot->SetSize(w, h);
    POINT o = ScreenOf(c, 0, 0);
    HDC screen = GetDC(nullptr);
    BitBlt(shot->Canvas()->GetHandle(), 0, 0, w, h, screen, o.x, o.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return shot;
}

// The box of the pixels of shot that are not the colour c; empty for none.
RECT BoxOfAllBut(TBitmap* shot, TColor c)
{
    RECT box{shot->GetWidth(), shot->GetHeight(), 0, 0};
    for (int y = 0; y < shot->GetHeight(); ++y)
        for (int x = 0; x < shot->GetWidth(); ++x)
            if (shot->PixelColor(x, y) != c) {
                box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1), box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return IsRectEmpty(&box) ? RECT{0, 0, 0, 0} : box;
}

int CountOf(TBitmap* shot, TColor c)
{
    int n = 0;
    for (int y = 0; y < shot->GetHeight(); ++y)
        for (int x = 0; x < shot->GetWidth(); ++x) n += shot->PixelColor(x, y) == c;
    return n;
}

// A glyph of a shaped button: the bottom-left pixel's colour (white) is left
// out; the colour fills the rectangle r.
std::unique_ptr<TBitmap> GlyphOf(int w, int h, RECT r, TColor colour)
{
    auto g = std::make_unique<TBitmap>();
    g->SetPixelFormat(pf24bit);
    g->SetSize(w, h);
    g->Canvas()->Brush->Color = clWhite;
    g->Canvas()->FillRect(RECT{0, 0, w, h});
    g->Canvas()->Brush->Color = colour;
    g->Canvas()->FillRect(r);
    return g;
}

// Shaped by the pixels its windowless children paint, the panel follows what
// they paint: a new caption, font, colour or picture is seen as it is, and
// nothing of the old one stays behind in the transparent colour.
TEST(ClearControl, RegionFollowsWhatItsChildrenPaintOnTheScreen)
{
    const TColor kForm = 0x30A030, kInk = 0x2050E0, kBack = 0xE0C020, kGlyph = 0x0030C0;
    auto form = PlainForm(400, 220);
    form->SetColor(kForm);
    auto* panel = new TClearPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAutoSize(false);
    panel->SetBounds(10, 10, 380, 200);
    panel->SetChildGraphicsTrans(true);
    auto* text = new TLabel(form.get());
    text->SetTransparent(true);
    text->SetAutoSize(false);
    text->SetBounds(10, 10, 200, 60);
    text->SetParentFont(false);
    text->GetFont()->Height = -20;
    text->GetFont()->Style = 1u << fsBold;
    text->GetFont()->Color = kInk;
    text->GetFont()->Changed();
    text->SetCaption("I");
    text->SetParent(panel);
    // An opaque label in the transparent colour and without a caption: none of it is shown.
    auto* box = new TLabel(form.get());
    box->SetAutoSize(false);
    box->SetColor(clFuchsia);
    box->SetBounds(250, 10, 60, 30);
    box->SetParent(panel);
    // A shaped button whose second glyph is larger than the first.
    auto small = GlyphOf(40, 30, RECT{0, 0, 8, 8}, kGlyph), large = GlyphOf(40, 30, RECT{0, 0, 40, 29}, kGlyph);
    auto* button = new TRBtn(form.get());
    button->SetParent(panel);
    button->SetBounds(10, 120, 40, 30);
    button->SetGlyph(1, small.get());
    button->SetGlyph(2, large.get());
    form->Show();
    SetForegroundWindow(form->Handle());
    PumpFor(200);

    auto shot = [&] { return Grab(text, 200, 60); };
    RECT ink;
    ASSERT_TRUE(PumpUntil([&] { return !IsRectEmpty(&(ink = BoxOfAllBut(shot().get(), kForm))); }, 3000));
    ASSERT_LT(ink.right - ink.left, 15) << Str(ink);  // the narrow letter
    EXPECT_EQ(Shown(box, 30, 15), kForm);
    EXPECT_EQ(Shown(button, 30, 20), kForm);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool()> seen;
    } steps[] = {
        {"new caption: the new letters show, no trace of the old one",
         [&] { text->SetCaption("WWWW"); },
         [&] {
             auto s = shot();
             RECT now = BoxOfAllBut(s.get(), kForm);
             return now.right > ink.right + 20 && CountOf(s.get(), clFuchsia) == 0;
         }},
        {"larger font: the letters reach further down",
         [&] {
             ink = BoxOfAllBut(shot().get(), kForm);
             text->GetFont()->Height = -40;
             text->GetFont()->Changed();
         },
         [&] {
             auto s = shot();
             return BoxOfAllBut(s.get(), kForm).bottom > ink.bottom + 8 && CountOf(s.get(), clFuchsia) == 0;
         }},
        {"new colour: the whole label shows", [&] { box->SetColor(kBack); },
         [&] { return Shown(box, 30, 15) == kBack && Shown(box, 58, 28) == kBack; }},
        {"other glyph: its whole picture shows", [&] { button->SetToggle(true); },
         [&] { return Shown(button, 30, 20) == kGlyph; }},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_TRUE(PumpUntil(s.seen, 3000)) << s.what << "; the letters' box on the screen "
                                             << Str(BoxOfAllBut(shot().get(), kForm)) << ", " << Str(ink)
                                             << " before, in the transparent colour: "
                                             << CountOf(shot().get(), clFuchsia) << " pixels";
    }
}

// ---- on the demonstration form, with the real mouse ----------------------------------------

class DemoForm : public OwnDemoTest {
protected:
    void At(TControl* c, int x, int y)
    {
        POINT p = ScreenOf(c, x, y);
        MoveMouse(p.x, p.y);
        PumpFor(80);
    }
};

TEST_F(DemoForm, ClickOnlyWhenReleasedOverTheButton)
{
    TClearButton* b = form->ClearButton1;
    const int cx = b->GetWidth() - 20, cy = b->GetHeight() / 2;
    // Press, move out, release: the pressed look ends, no click.
    At(b, cx, cy);
    LeftDown();
    PumpFor(100);
    EXPECT_TRUE(b->GetPressedShown());
    At(b, b->GetWidth() + 30, cy);
    EXPECT_FALSE(b->GetPressedShown());
    LeftUp();
    PumpFor(100);
    EXPECT_EQ(form->Clicks, 0);

    // Out and back in before the release: one click.
    PumpFor(600);
    At(b, cx, cy);
    LeftDown();
    PumpFor(100);
    At(b, b->GetWidth() + 30, cy);
    At(b, cx, cy);
    EXPECT_TRUE(b->GetPressedShown());
    LeftUp();
    PumpFor(150);
    EXPECT_EQ(form->Clicks, 1);

    // Released over the hole of the picture: no click.
    PumpFor(600);
    const int hx = 21, hy = 21;  // the hole's centre: picture (17, 17), face and frame add 4
    ASSERT_EQ(b->GetNormalImage()->PixelColor(hx, hy), b->GetTransColor());
    At(b, cx, cy);
    LeftDown();
    PumpFor(100);
    At(b, hx, hy);
    EXPECT_FALSE(b->GetPressedShown());
    LeftUp();
    PumpFor(150);
    EXPECT_EQ(form->Clicks, 1);
}

TEST_F(DemoForm, DraggingThePanelMovesTheFormExactly)
{
    TClearPanel* p = form->ClearPanel1;
    int left = form->GetLeft(), top = form->GetTop();
    POINT grab = ScreenOf(p, 10, 20);  // the grip, beside the label
    MoveMouse(grab.x, grab.y);
    PumpFor(80);
    LeftDown();
    PumpFor(100);
    for (int i = 1; i <= 5; ++i) {
        MoveMouse(grab.x + 6 * i, grab.y + 4 * i);
        PumpFor(60);
    }
    LeftUp();
    PumpUntil([&] { return form->GetLeft() == left + 30 && form->GetTop() == top + 20; }, kSettleMs);
    EXPECT_EQ(form->GetLeft(), left + 30);
    EXPECT_EQ(form->GetTop(), top + 20);
    EXPECT_FALSE(p->GetDragging());
}

TEST_F(DemoForm, DisabledButtonStaysGrey)
{
    TClearButton* b = form->ClearButton2;
    const int x = b->GetWidth() - 20, y = b->GetHeight() / 2;
    TColor grey = b->GetDisabledImage()->PixelColor(x, y);
    PumpUntil([&] { return ScreenPixel(ScreenOf(b, x, y)) == grey; }, kSettleMs);
    EXPECT_EQ(ScreenPixel(ScreenOf(b, x, y)), grey);
    At(b, x, y);
    LeftDown();
    // Nothing may change: a hot or pressed look would be painted within this
    // time, and shown once the loop has gone idle at its end.
    PumpFor(100);
    EXPECT_EQ(ScreenPixel(ScreenOf(b, x, y)), grey);
    LeftUp();
    At(b, b->GetWidth() + 40, y);
    EXPECT_EQ(ScreenPixel(ScreenOf(b, x, y)), grey);
}

// The release ends the capture after the button has painted itself: the
// look under the cursor is the hot one all the same.
TEST_F(DemoForm, HotLookAfterAClickWithTheCursorStillOver)
{
    TClearButton* b = form->ClearButton1;
    const int x = b->GetWidth() - 12, y = b->GetHeight() / 2;
    At(b, x, y);
    PumpFor(150);
    LeftDown();
    PumpFor(100);
    LeftUp();
    PumpUntil([&] { return form->Clicks == 1 && ScreenPixel(ScreenOf(b, x, y)) == b->GetHotImage()->PixelColor(x, y); },
              kSettleMs);
    EXPECT_EQ(form->Clicks, 1);
    EXPECT_EQ(ScreenPixel(ScreenOf(b, x, y)), b->GetHotImage()->PixelColor(x, y));
}

TEST_F(DemoForm, HotLookUnderTheMouse)
{
    TClearButton* b = form->ClearButton1;
    const int x = b->GetWidth() - 12, y = b->GetHeight() / 2;
    At(b, x, y);
    PumpUntil([&] { return ScreenPixel(ScreenOf(b, x, y)) == b->GetHotImage()->PixelColor(x, y); }, kSettleMs);
    EXPECT_EQ(ScreenPixel(ScreenOf(b, x, y)), b->GetHotImage()->PixelColor(x, y));
    // The leave comes from the system's tracking timer.
    At(b, b->GetWidth() + 40, y);
    PumpUntil([&] { return ScreenPixel(ScreenOf(b, x, y)) == b->GetNormalImage()->PixelColor(x, y); }, kSettleMs);
    EXPECT_EQ(ScreenPixel(ScreenOf(b, x, y)), b->GetNormalImage()->PixelColor(x, y));
}

// A pop-up menu that opens during a press takes the mouse: the press ends and
// no pressed look stays behind.
TEST_F(DemoForm, MenuOpenedDuringAPressLeavesNoPressedLook)
{
    TClearButton* b = form->ClearButton1;
    auto* menu = new TPopupMenu(form.get());
    auto* item = new TMenuItem(form.get());
    item->SetCaption("x");
    menu->Items()->Add(item);
    b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            EndMenu();
        });
        POINT p = ScreenOf(b, 0, b->GetHeight() + 20);
        menu->Popup(p.x, p.y);
    };
    const int x = b->GetWidth() - 20, y = b->GetHeight() / 2;
    At(b, x, y);
    LeftDown();
    PumpFor(600);
    LeftUp();
    // No click and no pressed look may follow: the release is handled within
    // this time.
    PumpFor(200);
    EXPECT_FALSE(b->GetPressedShown());
    EXPECT_EQ(form->Clicks, 0);
    b->Repaint();
    PumpFor(0);  // idle once, so the screen shows the paint
    EXPECT_NE(ScreenPixel(ScreenOf(b, x, y)), b->GetPressedImage()->PixelColor(x, y));
}

}  // namespace
