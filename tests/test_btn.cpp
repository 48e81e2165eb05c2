// The image buttons and their glyph pool: which glyph shows, the mouse and
// the focus, and a pool freed under its buttons.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "Btn.h"
#include "Forms.h"
#include "OwnDemoTest.h"
#include "TestUtil.h"
#include "TypInfo.h"

namespace {

std::unique_ptr<TBitmap> Solid(TColor c, int w = 12, int h = 10)
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    b->Canvas()->Brush->Color = c;
    b->Canvas()->FillRect(RECT{0, 0, w, h});
    return b;
}

const TColor kGlyphColor[5] = {0x0000C0, 0x00C000, 0xC00000, 0x00C0C0, 0xC0C000};

TEST(ImageButton, GlyphFallbacks)
{
    struct Case {
        const char* glyphs;  // which of the five are set
        bool checked, in, enabled;
        int expect;
    } cases[] = {
        {"10000", true, false, true, 0},   // checked without Glyph2: Glyph1
        {"11000", true, false, true, 1},
        {"11000", true, true, true, 1},    // hot and checked without Glyph5: Glyph2
        {"10000", true, true, true, 0},    // ... and without Glyph2 either: Glyph1
        {"11111", true, true, true, 4},
        {"11111", false, true, true, 3},
        {"11101", false, true, true, 0},   // hot without Glyph4: Glyph1
        {"11011", true, false, false, 0},  // disabled without Glyph3: Glyph1, checked or not
        {"11011", false, true, false, 0},
        {"11111", true, true, false, 2},
    };
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 200, 100);
    form->Show();
    for (const Case& c : cases) {
        auto* b = new TBtn(form.get());
        b->SetParent(form.get());
        for (int i = 0; i < 5; ++i)
            if (c.glyphs[i] == '1') b->SetGlyph(i, Solid(kGlyphColor[i]).get());
        b->SetChecked(c.checked);
        b->SetEnabled(c.enabled);
        if (c.in) b->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(b));
        b->Repaint();
        EXPECT_EQ(b->GetCurIndex(), c.expect) << c.glyphs << " " << c.checked << c.in << c.enabled;
        EXPECT_EQ(b->GetCurGlyph()->PixelColor(3, 3), kGlyphColor[c.expect]);
        delete b;
    }
}

TEST(ImageButton, GlyphOneSizesTheButtonAndOwnBitmapChangesNothing)
{
    TForm form(nullptr);
    auto* b = new TBtn(&form);
    EXPECT_EQ(b->GetWidth(), 8);
    b->SetGlyph(1, Solid(clRed, 30, 20).get());
    EXPECT_EQ(b->GetWidth(), 8);
    b->SetGlyph(0, Solid(clRed, 30, 20).get());
    EXPECT_EQ(b->GetWidth(), 30);
    EXPECT_EQ(b->GetHeight(), 20);
    TBitmap* own = b->GetGlyph(0);
    b->SetGlyph(0, own);
    EXPECT_EQ(b->GetGlyph(0), own);
    EXPECT_EQ(b->GetGlyph(0)->GetWidth(), 30);
    // Indexes outside the five are refused, not used.
    EXPECT_EQ(b->GetGlyph(5), nullptr);
    EXPECT_EQ(b->GetGlyph(-1), nullptr);
    b->SetGlyph(7, Solid(clRed).get());
    // A leave without an enter keeps the count at 0.
    b->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(b->GetMouseIn(), 0);
}

TEST(GlyphPool, FreedPoolLeavesItsButtonsShowingNothing)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 200, 100);
    auto* pool = new TCBIPool(form.get());
    pool->SetParent(form.get());
    for (int i = 0; i < 5; ++i) pool->SetGlyph(i, Solid(kGlyphColor[i], 20, 14).get());
    EXPECT_EQ(pool->Tag, 4);
    auto* a = new TCBtn(form.get());
    auto* b = new TCBtn(form.get());
    a->SetParent(form.get());
    b->SetParent(form.get());
    b->SetLeft(40);
    a->SetPool(pool);
    b->SetPool(pool);
    EXPECT_EQ(a->GetWidth(), 20);
    form->Show();
    PumpFor(100);  // the first paints, with the pool
    EXPECT_EQ(a->GetCurGlyph()->PixelColor(2, 2), kGlyphColor[0]);
    delete pool;
    a->Repaint();
    b->Repaint();
    // Repaints that would reach a freed pool run now, if they are queued.
    PumpFor(50);
    EXPECT_EQ(a->GetPool(), nullptr);
    EXPECT_TRUE(a->GetCurGlyph()->Empty());
    EXPECT_TRUE(b->GetCurGlyph()->Empty());
    a->SetChecked(true);
    a->Repaint();
    EXPECT_TRUE(a->GetCurGlyph()->Empty());
    // Without a pool a button draws nothing; a button freed first leaves the pool alone.
    auto* pool2 = new TCBIPool(form.get());
    pool2->SetGlyph(0, Solid(clRed).get());
    a->SetPool(pool2);
    delete a;
    delete pool2;
    b->Repaint();
}

// A button moved to another pool is no user of the first one any more: the
// first pool's end leaves it with the second pool's glyphs, and once the
// button is gone the second pool's end has no button to tell.
TEST(GlyphPool, AButtonSwitchedToAnotherPoolLeavesTheFirst)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 200, 100);
    auto* first = new TCBIPool(form.get());
    auto* second = new TCBIPool(form.get());
    first->SetGlyph(0, Solid(kGlyphColor[0], 20, 14).get());
    second->SetGlyph(0, Solid(kGlyphColor[1], 24, 16).get());
    auto* b = new TCBtn(form.get());
    b->SetParent(form.get());
    form->Show();
    b->SetPool(first);
    b->SetPool(second);
    delete first;
    EXPECT_EQ(b->GetPool(), second);
    b->Repaint();
    EXPECT_EQ(b->GetWidth(), 24);
    EXPECT_EQ(b->GetCurGlyph()->PixelColor(2, 2), kGlyphColor[1]);
    delete b;
    delete second;  // would tell the freed button if it were still listed
}

// AutoSize keeps a button and a pool at the size of Glyph1_off; without it
// a size set later stays.
TEST(ImageButton, AutoSizeKeepsTheSizeOfGlyphOne)
{
    TForm form(nullptr);
    auto* b = new TBtn(&form);
    auto* pool = new TCBIPool(&form);
    auto* c = new TCBtn(&form);
    b->SetGlyph(0, Solid(clRed, 30, 20).get());
    pool->SetGlyph(0, Solid(clRed, 26, 18).get());
    c->SetPool(pool);
    TControl* controls[] = {b, pool, c};
    const SIZE glyph[] = {{30, 20}, {26, 18}, {26, 18}};
    for (int i = 0; i < 3; ++i) {
        TControl* ctl = controls[i];
        ctl->SetBounds(0, 0, 50, 40);
        EXPECT_EQ(ctl->GetWidth(), 50) << i;
        const TClassInfo& info = ClassInfoOf(*ctl);
        const TPropInfo* autoSize = info.FindProp("AutoSize");
        ASSERT_NE(autoSize, nullptr) << i;
        autoSize->SetOrd(ctl, 1);
        EXPECT_EQ(ctl->GetWidth(), glyph[i].cx) << i;
        EXPECT_EQ(ctl->GetHeight(), glyph[i].cy) << i;
        ctl->SetBounds(5, 6, 70, 60);
        EXPECT_EQ(ctl->GetLeft(), 5) << i;
        EXPECT_EQ(ctl->GetWidth(), glyph[i].cx) << i;
        EXPECT_EQ(ctl->GetHeight(), glyph[i].cy) << i;
    }
}

class ImageButtonOnForm : public OwnDemoTest {
protected:
};

TEST_F(ImageButtonOnForm, MouseAndFocusShowTheInGlyph)
{
    TCBtn* b = form->CBtn1;
    TBitmap* offIn = form->CBIPool1->GetGlyph(3);
    POINT p = ScreenOf(b, 30, 11);
    MoveMouse(p.x, p.y);
    // The look changes as the move is handled; the screen shows it a while later.
    PumpUntil([&] { return ScreenPixel(ScreenOf(b, 1, 1)) == offIn->PixelColor(1, 1); }, kSettleMs);
    EXPECT_EQ(b->GetCurIndex(), 3);
    EXPECT_EQ(ScreenPixel(ScreenOf(b, 1, 1)), offIn->PixelColor(1, 1));
    // Leaving the window is told by the system's own tracking timer, which
    // under load can take longer than a move inside the window.
    MoveMouse(1000, 900);
    EXPECT_TRUE(PumpUntil([&] { return b->GetCurIndex() == 0; }, kSettleMs));

    // Focus from the keyboard: Tab from the digit bar.
    form->DigitBar1->SetFocus();
    PumpFor(50);
    PressKey(VK_TAB);
    PumpUntil([&] { return b->Focused() && ScreenPixel(ScreenOf(b, 1, 1)) == offIn->PixelColor(1, 1); }, kSettleMs);
    ASSERT_TRUE(b->Focused());
    EXPECT_EQ(b->GetCurIndex(), 3);
    EXPECT_EQ(ScreenPixel(ScreenOf(b, 1, 1)), offIn->PixelColor(1, 1));
    // Disabled shows Glyph3 whatever the mouse does.
    TCBtn* d = form->CBtn3;
    p = ScreenOf(d, 30, 11);
    MoveMouse(p.x, p.y);
    // Nothing changes to wait for: the move is handled within this time even
    // on a busy machine, and a hot look would show by then.
    PumpFor(200);
    EXPECT_EQ(d->GetCurIndex(), 2);
}

TEST_F(ImageButtonOnForm, AClickLetsTheOwnerCheckTheButton)
{
    TBtn* b = form->Btn1;
    POINT p = ScreenOf(b, 20, 11);
    MoveMouse(p.x, p.y);
    PumpUntil([&] { return b->GetCurIndex() == 3; }, kSettleMs);
    EXPECT_EQ(b->GetCurIndex(), 3);
    LeftDown();
    LeftUp();
    PumpUntil([&] {
        return b->GetChecked() && ScreenPixel(ScreenOf(b, 30, 11)) == b->GetGlyph(1)->PixelColor(30, 11);
    }, kSettleMs);
    EXPECT_TRUE(b->GetChecked());
    EXPECT_EQ(b->GetCurIndex(), 1);  // hot and checked, no Glyph5: Glyph2
    EXPECT_EQ(ScreenPixel(ScreenOf(b, 30, 11)), b->GetGlyph(1)->PixelColor(30, 11));
}

}  // namespace
