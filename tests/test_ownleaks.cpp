// Every control of the other own controls built, shown and freed a thousand
// times: the process's count of GDI objects does not grow.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "Btn.h"
#include "ClearCtrl.h"
#include "DigitBar.h"
#include "ELIEDIT.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TestUtil.h"

namespace {

// One of everything, on the form, with its window, images and regions made;
// leak adds a region that nobody deletes (the check must see it).
void Cycle(TForm* form, TPicture* pic, TBitmap* glyph, bool leak)
{
    // Built inside an update, as a form builds its controls: one image build each.
    auto* button = new TClearButton(form);
    button->BeginUpdate();
    button->SetParent(form);
    button->SetCaption("OK");
    button->SetPicture(pic);
    button->EndUpdate();
    auto* panel = new TClearPanel(form);
    panel->BeginUpdate();
    panel->SetParent(form);
    panel->SetLeft(120);
    panel->SetPicture(pic);
    panel->SetChildGraphicsTrans(true);
    panel->EndUpdate();
    auto* label = new TLabel(form);
    label->SetCaption("x");
    label->SetParent(panel);
    panel->SetFormTrans(true);
    auto* bar = new TDigitBar(form);
    bar->SetParent(form);
    bar->SetLeft(250);
    auto* pool = new TCBIPool(form);
    pool->SetGlyph(0, glyph);
    auto* cbtn = new TCBtn(form);
    cbtn->SetParent(form);
    cbtn->SetTop(120);
    cbtn->SetPool(pool);
    auto* btn = new TBtn(form);
    btn->SetParent(form);
    btn->SetTop(150);
    btn->SetGlyph(0, glyph);
    auto* edit = new TEllipsisEdit(form);
    edit->SetParent(form);
    edit->SetTop(180);
    form->Update();
    PumpFor(0);
    button->SetEnabled(false);
    panel->SetFormTrans(false);
    if (leak) CreateRectRgn(0, 0, 1, 1);
    delete edit;
    delete btn;
    delete pool;
    delete cbtn;
    delete bar;
    delete label;
    delete panel;
    delete button;
    PumpFor(0);
}

TEST(OwnControlLeaks, ThousandBuildAndFreeCyclesLeaveTheGdiCountAlone)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(50, 50, 400, 220);
    form->Show();
    TPicture pic;
    TBitmap* b = pic.GetBitmap();
    b->SetPixelFormat(pf24bit);
    b->SetSize(60, 30);
    b->Canvas()->Brush->Color = clTeal;
    b->Canvas()->FillRect(RECT{0, 0, 60, 30});
    b->Canvas()->SetPixel(0, 29, clFuchsia);
    TBitmap glyph;
    glyph.Assign(b);

    for (int i = 0; i < 20; ++i) Cycle(form.get(), &pic, &glyph, false);  // caches, classes, fonts
    const int before = ProcessGdiObjectCount();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 1000; ++i) Cycle(form.get(), &pic, &glyph, false);
    const int after = ProcessGdiObjectCount();
    EXPECT_LE(after - before, 3) << before << " -> " << after;

    // The same cycles with one region left behind each: the count sees it.
    for (int i = 0; i < 50; ++i) Cycle(form.get(), &pic, &glyph, true);
    EXPECT_GE(ProcessGdiObjectCount() - after, 50);
}

// A window that goes without telling its control (its last message never
// arrives), so that the control's handle names a window no more and every
// region given to it is refused.
WNDPROC gControlProc = nullptr;
LRESULT CALLBACK SilentEnd(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCDESTROY) return 0;
    return CallWindowProcA(gControlProc, h, msg, wp, lp);
}

// A region the window refuses stays the control's, and it deletes it: the
// control's own one and, with FormTrans, the one its form would take.
TEST(OwnControlLeaks, RegionsAWindowRefusesAreDeleted)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(50, 50, 300, 200);
    auto* panel = new TClearPanel(form.get());
    panel->SetParent(form.get());
    panel->SetCaption("Region");
    form->Show();
    PumpFor(100);
    HWND h = panel->Handle();
    gControlProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SilentEnd)));
    ASSERT_TRUE(DestroyWindow(h));
    ASSERT_TRUE(panel->HandleAllocated());
    ASSERT_FALSE(IsWindow(h));
    HRGN probe = CreateRectRgn(0, 0, 1, 1);
    ASSERT_FALSE(SetWindowRgn(h, probe, TRUE));  // what the control meets
    DeleteObject(probe);

    for (bool formTrans : {false, true}) {
        if (formTrans) panel->SetFormTrans(true);
        PumpFor(0);
        const int before = ProcessGdiObjectCount();
        for (int i = 0; i < 50; ++i) panel->WinRgnSet(false);
        EXPECT_EQ(ProcessGdiObjectCount(), before) << "FormTrans " << formTrans;
    }
    panel->SetFormTrans(false);
}

}  // namespace
