// Windows, windowless controls, the mouse routing between them, painting in
// z-order, forms and labels: real windows under the X display, real messages
// and, where the system's own input handling matters, real input.
#include <gtest/gtest.h>

#include <windows.h>
#include <windowsx.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "Controls.h"
#include "FormStream.h"
#include "FormText.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TestUtil.h"
#include "TypInfo.h"

namespace {

struct Event {
    char Kind;  // 'D' down, 'U' up, 'M' move, 'C' click, '2' double click
    TObject* Who;
    int Button;
    TShiftState Shift;
    int X, Y;
};

std::vector<Event> gLog;

std::vector<Event> Only(const std::string& kinds)
{
    std::vector<Event> out;
    for (const Event& e : gLog)
        if (kinds.find(e.Kind) != std::string::npos) out.push_back(e);
    return out;
}

std::string Kinds(TObject* who = nullptr)
{
    std::string s;
    for (const Event& e : gLog)
        if (e.Kind != 'M' && (!who || e.Who == who)) s += e.Kind;
    return s;
}

void Hook(TControl* c)
{
    c->OnMouseDown = [](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        gLog.push_back({'D', s, b, sh, x, y});
    };
    c->OnMouseUp = [](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        gLog.push_back({'U', s, b, sh, x, y});
    };
    c->OnMouseMove = [](TObject* s, TShiftState sh, int x, int y) { gLog.push_back({'M', s, -1, sh, x, y}); };
    c->OnClick = [](TObject* s) { gLog.push_back({'C', s, 0, 0, 0, 0}); };
    c->OnDblClick = [](TObject* s) { gLog.push_back({'2', s, 0, 0, 0, 0}); };
}

// A windowless control that fills itself (and, with Overdraw, more than
// itself) with one colour.
class TProbe : public TGraphicControl {
public:
    TProbe(TComponent* owner, TColor fill) : TGraphicControl(owner), Fill(fill) {}
    TColor Fill;
    int Overdraw = 0;
    int Paints = 0;

protected:
    void Paint() override
    {
        ++Paints;
        Canvas()->Brush->Color = Fill;
        Canvas()->Brush->Style = bsSolid;
        Canvas()->FillRect(RECT{-Overdraw, -Overdraw, GetWidth() + Overdraw, GetHeight() + Overdraw});
    }
};

class TFakeMenu : public TPopupMenuHook {
public:
    bool GetAutoPopup() const override { return Auto; }
    void Popup(int X, int Y) override { Calls.push_back(POINT{X, Y}); }
    bool Auto = true;
    std::vector<POINT> Calls;
};

COLORREF WindowPixel(HWND h, int x, int y)
{
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
}

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }
DWORD ExStyle(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_EXSTYLE)); }

// A windowed control that fills its window with one colour.
class TPanelProbe : public TCustomControl {
public:
    TPanelProbe(TComponent* owner, TColor fill) : TCustomControl(owner), Fill(fill) {}
    TColor Fill;
    int Paints = 0;

protected:
    void Paint() override
    {
        ++Paints;
        Canvas()->Brush->Color = Fill;
        Canvas()->FillRect(GetClientRect());
    }
};

// ---- real input -----------------------------------------------------------------

void MoveTo(int x, int y) { SendMouse(MOUSEEVENTF_MOVE, x, y); }

// Input that must reach the window while a loop of the system's own runs
// (moving a window) comes from another thread, step by step.
class TInputThread {
public:
    explicit TInputThread(std::function<void()> script)
        : FThread([this, script, ui = GetCurrentThreadId()] {
              script();
              Done = true;
              PostThreadMessageA(ui, WM_NULL, 0, 0);  // wakes the loop that waits for Done
          })
    {
    }
    ~TInputThread() { FThread.join(); }
    std::atomic<bool> Done{false};

private:
    std::thread FThread;
};

// ---- the fixture: a frameless stay-on-top form with two overlapping probes ----------

class ControlsTest : public ::testing::Test {
public:
    // One window for all these tests: showing and destroying a window costs
    // seconds under a display without a window manager.
    static void SetUpTestSuite()
    {
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetFormStyle(fsStayOnTop);
        Form->SetBounds(100, 100, 200, 120);
        Form->Show();
    }
    static void TearDownTestSuite()
    {
        delete Form;
        Form = nullptr;
    }
    void SetUp() override
    {
        gLog.clear();
        SetCursorPos(2, 2);  // away from the window, so no real move gets in the way
        Form->PopupMenu = nullptr;
        Form->SetColor(clBtnFace);
        A = new TProbe(Form, clRed);
        A->SetName("A");
        A->SetBounds(10, 10, 60, 40);
        A->SetParent(Form);
        B = new TProbe(Form, clBlue);
        B->SetName("B");
        B->SetBounds(40, 20, 60, 40);
        B->SetParent(Form);
        Hook(Form);
        Hook(A);
        Hook(B);
        ASSERT_TRUE(PumpUntil([this] { return A->Paints > 0 && B->Paints > 0; }, 5000));
        PumpFor(50);
        gLog.clear();
    }
    void TearDown() override
    {
        delete A;
        delete B;
        Form->PopupMenu = nullptr;
        PumpFor(30);
    }

    // A posted mouse message, handled before this returns.
    void Post(UINT msg, WPARAM keys, int x, int y)
    {
        PostMessageA(Form->Handle(), msg, keys, MAKELPARAM(x, y));
        Application->ProcessMessages();
    }
    void Click(int x, int y)
    {
        Post(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        Post(WM_LBUTTONUP, 0, x, y);
    }
    POINT Screen(int x, int y) { return Form->ClientToScreen(POINT{x, y}); }

    static TForm* Form;
    TProbe* A = nullptr;
    TProbe* B = nullptr;
};

TForm* ControlsTest::Form = nullptr;

TEST_F(ControlsTest, PressGoesToTopmostControlUnderPoint)
{
    using Pick = TObject* (*)(ControlsTest*);
    Pick a = [](ControlsTest* t) -> TObject* { return t->A; };
    Pick b = [](ControlsTest* t) -> TObject* { return t->B; };
    Pick form = [](ControlsTest* t) -> TObject* { return t->Form; };
    struct Case {
        const char* what;
        void (*prepare)(ControlsTest*);
        int x, y;
        Pick who;
        int localX, localY;
    };
    const Case cases[] = {
        {"overlap: the later (upper) control", nullptr, 50, 30, b, 10, 10},
        {"only the lower control", nullptr, 15, 15, a, 5, 5},
        {"no control: the form", nullptr, 150, 100, form, 150, 100},
        {"upper one hidden", [](ControlsTest* t) { t->B->SetVisible(false); }, 50, 30, a, 40, 20},
        {"upper one disabled", [](ControlsTest* t) { t->B->SetEnabled(false); }, 50, 30, a, 40, 20},
        {"lower one brought to front", [](ControlsTest* t) { t->A->BringToFront(); }, 50, 30, a, 40, 20},
        {"upper one sent to back", [](ControlsTest* t) { t->B->SendToBack(); }, 50, 30, a, 40, 20},
        {"right edge belongs to the next pixel", nullptr, 100, 30, form, 100, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the fixture's order.
        A->SetVisible(true), B->SetVisible(true), A->SetEnabled(true), B->SetEnabled(true);
        A->BringToFront(), B->BringToFront();
        if (c.prepare) c.prepare(this);
        gLog.clear();
        Post(WM_RBUTTONDOWN, MK_RBUTTON, c.x, c.y);
        Post(WM_RBUTTONUP, 0, c.x, c.y);
        TObject* who = c.who(this);
        auto downs = Only("D");
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].Who, who);
        EXPECT_EQ(downs[0].Button, mbRight);
        EXPECT_EQ(downs[0].X, c.localX);
        EXPECT_EQ(downs[0].Y, c.localY);
        EXPECT_TRUE(downs[0].Shift & ssRight);
        EXPECT_EQ(Kinds(), "DU");  // no click for the right button
    }
}

TEST_F(ControlsTest, CaptureStaysWithPressedControlUntilRelease)
{
    // Moved out and released outside: the control hears all of it, no click.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 50, 30);
    EXPECT_EQ(GetCapture(), Form->Handle());
    Post(WM_MOUSEMOVE, MK_LBUTTON, 180, 110);  // over the bare form
    Post(WM_MOUSEMOVE, MK_LBUTTON, 15, 15);    // over A
    Post(WM_LBUTTONUP, 0, 15, 15);
    for (const Event& e : gLog) EXPECT_EQ(e.Who, B) << e.Kind;
    EXPECT_EQ(Kinds(), "DU");
    auto moves = Only("M");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].X, 140);
    EXPECT_EQ(moves[0].Y, 90);
    EXPECT_EQ(moves[1].X, -25);
    EXPECT_EQ(moves[1].Y, -5);
    EXPECT_EQ(GetCapture(), nullptr);

    // Out and back in: a click.
    gLog.clear();
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 50, 30);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 180, 110);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 60, 40);
    Post(WM_LBUTTONUP, 0, 60, 40);
    EXPECT_EQ(Kinds(B), "DCU");  // the click comes before the release event
    EXPECT_EQ(Kinds(), "DCU");

    // Once released, moves go by position again.
    gLog.clear();
    Post(WM_MOUSEMOVE, 0, 15, 15);
    auto moves2 = Only("M");
    ASSERT_EQ(moves2.size(), 1u);
    EXPECT_EQ(moves2[0].Who, A);
}

TEST_F(ControlsTest, WithoutCaptureStyleReleaseGoesByPosition)
{
    B->ControlStyle = csClickEvents;
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 50, 30);
    Post(WM_LBUTTONUP, 0, 15, 15);  // over A
    EXPECT_EQ(Kinds(B), "D");
    EXPECT_EQ(Kinds(A), "U");  // and no click: A was not pressed
    gLog.clear();
    Click(50, 30);
    EXPECT_EQ(Kinds(B), "DCU");
}

TEST_F(ControlsTest, RealPressKeepsCaptureOutsideTheWindow)
{
    POINT in = Screen(50, 30), out = Screen(300, 200);  // the form is 200 x 120
    // The release comes once the press has been handled, as a hand's would.
    MoveTo(in.x, in.y);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(PumpUntil([] { return !Only("D").empty(); }, 3000));
    MoveTo(out.x, out.y);
    SendMouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([] { return !Only("U").empty(); }, 3000)) << Kinds();
    PumpFor(50);
    EXPECT_EQ(Kinds(B), "DU");
    EXPECT_EQ(Kinds(), "DU");
    auto up = Only("U");
    EXPECT_EQ(up[0].X, 300 - 40);
    EXPECT_EQ(up[0].Y, 200 - 20);
    EXPECT_EQ(GetCapture(), nullptr);

    // Released inside: a click.
    PumpFor(600);  // not the second press of a double click
    gLog.clear();
    MoveTo(in.x, in.y);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(PumpUntil([] { return !Only("D").empty(); }, 3000));
    SendMouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([] { return !Only("U").empty(); }, 3000)) << Kinds();
    EXPECT_EQ(Kinds(B), "DCU");
    MoveTo(2, 2);
}

TEST_F(ControlsTest, RealDoubleClickIsTwoPressesWithoutDoubleClickStyle)
{
    struct Case {
        TControlStyle style;
        const char* kinds;
        bool secondDouble;
    };
    const Case cases[] = {
        {csCaptureMouse | csClickEvents, "DCUDCU", false},
        {csCaptureMouse | csClickEvents | csDoubleClicks, "DCU2DU", true},
    };
    POINT p = Screen(50, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds);
        B->ControlStyle = c.style;
        PumpFor(600);  // past the double-click time of the previous case
        gLog.clear();
        MoveTo(p.x, p.y);
        for (int i = 0; i < 2; ++i) {
            SendMouse(MOUSEEVENTF_LEFTDOWN);
            SendMouse(MOUSEEVENTF_LEFTUP);
        }
        ASSERT_TRUE(PumpUntil([] { return Only("U").size() == 2; }, 3000)) << Kinds();
        PumpFor(50);
        EXPECT_EQ(Kinds(B), c.kinds);
        EXPECT_EQ(Kinds(), c.kinds);
        auto downs = Only("D");
        ASSERT_EQ(downs.size(), 2u);
        EXPECT_FALSE(downs[0].Shift & ssDouble);
        EXPECT_EQ((downs[1].Shift & ssDouble) != 0, c.secondDouble);
        EXPECT_EQ(downs[1].X, 10);
        EXPECT_EQ(downs[1].Y, 10);
    }
    MoveTo(2, 2);
}

TEST_F(ControlsTest, PostedDoubleClickOfEveryButtonBecomesAPress)
{
    B->ControlStyle = csCaptureMouse | csClickEvents;
    const UINT dbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    const UINT up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    const WPARAM keys[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        gLog.clear();
        Post(dbl[b], keys[b], 50, 30);
        Post(up[b], 0, 50, 30);
        auto downs = Only("D");
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].Who, B);
        EXPECT_EQ(downs[0].Button, b);
        EXPECT_FALSE(downs[0].Shift & ssDouble);
        EXPECT_EQ(Kinds(), b == 0 ? "DCU" : "DU");
    }
}

TEST_F(ControlsTest, ChildrenPaintInZOrderClippedToThemselves)
{
    HWND h = Form->Handle();
    A->Overdraw = 30;  // paints far beyond its rectangle: the clip must hold it in
    A->Invalidate();
    B->Invalidate();
    Form->Update();
    COLORREF face = ColorToRGB(clBtnFace);
    EXPECT_EQ(WindowPixel(h, 15, 15), RGB(255, 0, 0));   // A only
    EXPECT_EQ(WindowPixel(h, 50, 30), RGB(0, 0, 255));   // both: B is above
    EXPECT_EQ(WindowPixel(h, 95, 55), RGB(0, 0, 255));   // B only
    EXPECT_EQ(WindowPixel(h, 5, 5), face);               // beside A, inside its overdraw
    EXPECT_EQ(WindowPixel(h, 75, 15), face);
    EXPECT_EQ(WindowPixel(h, 150, 100), face);

    A->BringToFront();
    Form->Update();
    EXPECT_EQ(WindowPixel(h, 50, 30), RGB(255, 0, 0));
    EXPECT_EQ(WindowPixel(h, 95, 55), RGB(0, 0, 255));

    B->SetVisible(false);
    Form->Update();
    EXPECT_EQ(WindowPixel(h, 95, 55), face);

    A->SetBounds(120, 60, 20, 20);  // moving repaints where it was and where it is
    Form->Update();
    EXPECT_EQ(WindowPixel(h, 15, 15), face);
    EXPECT_EQ(WindowPixel(h, 125, 65), RGB(255, 0, 0));
}

TEST_F(ControlsTest, CanvasOutsidePaintDrawsAtTheControlAndIsGivenBack)
{
    HWND h = Form->Handle();
    B->Canvas()->Brush->Color = clLime;
    B->Canvas()->FillRect(RECT{-20, -20, 5, 5});  // clipped to B, origin at B
    EXPECT_TRUE(B->Canvas()->HandleAllocated());
    EXPECT_EQ(WindowPixel(h, 42, 22), RGB(0, 255, 0));
    EXPECT_EQ(WindowPixel(h, 35, 15), RGB(255, 0, 0));  // A, outside B: untouched
    // The DC goes back when the next message of a window is done.
    PostMessageA(h, WM_NULL, 0, 0);
    Application->ProcessMessages();
    EXPECT_FALSE(B->Canvas()->HandleAllocated());
}

TEST_F(ControlsTest, FreedControlLeavesItsParent)
{
    ASSERT_EQ(Form->ControlCount(), 2);
    // Freed in the middle of a press that it holds the capture of.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 50, 30);
    TObject* gone = B;
    delete B;
    B = nullptr;
    ASSERT_EQ(Form->ControlCount(), 1);
    EXPECT_EQ(Form->Controls(0), A);
    EXPECT_EQ(GetCapture(), nullptr);
    gLog.clear();
    Post(WM_MOUSEMOVE, MK_LBUTTON, 50, 30);
    Post(WM_LBUTTONUP, 0, 50, 30);
    // What was under B is A now; it gets the release, but it was not pressed.
    for (const Event& e : gLog) EXPECT_EQ(e.Who, A) << e.Kind;
    EXPECT_EQ(Kinds(), "U");
    EXPECT_NE(gone, nullptr);

    // Freed by its own click handler: nothing more is delivered to it.
    gLog.clear();
    A->OnClick = [this](TObject* s) {
        gLog.push_back({'C', s, 0, 0, 0, 0});
        delete A;
        A = nullptr;
    };
    Click(15, 15);
    EXPECT_EQ(A, nullptr);
    EXPECT_EQ(Form->ControlCount(), 0);
    EXPECT_EQ(Kinds(), "DC");  // no release event after the click freed it
}

TEST_F(ControlsTest, RightClickOpensTheMenuOfTheControlOrItsForm)
{
    TFakeMenu formMenu, ownMenu;
    Form->PopupMenu = &formMenu;
    A->PopupMenu = &ownMenu;
    POINT s = Screen(50, 30);
    Post(WM_RBUTTONDOWN, MK_RBUTTON, 50, 30);  // B: no menu of its own
    Post(WM_RBUTTONUP, 0, 50, 30);
    ASSERT_EQ(formMenu.Calls.size(), 1u);
    EXPECT_EQ(formMenu.Calls[0].x, s.x);
    EXPECT_EQ(formMenu.Calls[0].y, s.y);
    Post(WM_RBUTTONDOWN, MK_RBUTTON, 15, 15);  // A has its own
    Post(WM_RBUTTONUP, 0, 15, 15);
    EXPECT_EQ(ownMenu.Calls.size(), 1u);
    EXPECT_EQ(formMenu.Calls.size(), 1u);
    Post(WM_RBUTTONDOWN, MK_RBUTTON, 150, 100);  // the bare form
    Post(WM_RBUTTONUP, 0, 150, 100);
    EXPECT_EQ(formMenu.Calls.size(), 2u);
    ownMenu.Auto = false;  // no automatic opening: the form's is next
    Post(WM_RBUTTONDOWN, MK_RBUTTON, 15, 15);
    Post(WM_RBUTTONUP, 0, 15, 15);
    EXPECT_EQ(ownMenu.Calls.size(), 1u);
    EXPECT_EQ(formMenu.Calls.size(), 3u);

    // The menu key: at the window's top-left corner.
    SendMessageA(Form->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Form->Handle()), MAKELPARAM(-1, -1));
    ASSERT_EQ(formMenu.Calls.size(), 4u);
    EXPECT_EQ(formMenu.Calls[3].x, 100);
    EXPECT_EQ(formMenu.Calls[3].y, 100);

    // A left click opens nothing.
    Click(50, 30);
    EXPECT_EQ(formMenu.Calls.size(), 4u);
    Form->PopupMenu = nullptr;
    A->PopupMenu = nullptr;
}

// A real right click: each control on the way up hears of it at its own
// client point, a windowless one too, not at its parent's.
TEST_F(ControlsTest, ContextPopupOfAWindowlessControlComesInItsOwnCoordinates)
{
    struct Call {
        TObject* who;
        POINT at;
    };
    std::vector<Call> calls;
    auto hear = [&calls](TObject* s, POINT at, bool&) { calls.push_back({s, at}); };
    A->OnContextPopup = B->OnContextPopup = Form->OnContextPopup = hear;
    struct TUnhook {
        ~TUnhook() { ControlsTest::Form->OnContextPopup = nullptr; }
    } unhook;
    struct Case {
        int x, y;  // in the form
        TControl* control;
        int localX, localY;
    } cases[] = {
        {50, 30, B, 10, 10},  // B (at 40, 20) over A
        {15, 15, A, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->GetName());
        calls.clear();
        gLog.clear();
        POINT s = Screen(c.x, c.y);
        MoveTo(s.x, s.y);
        SendMouse(MOUSEEVENTF_RIGHTDOWN);
        ASSERT_TRUE(PumpUntil([] { return !Only("D").empty(); }, 3000));
        SendMouse(MOUSEEVENTF_RIGHTUP);
        ASSERT_TRUE(PumpUntil([&calls] { return calls.size() >= 2; }, 3000)) << calls.size();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].who, c.control);
        EXPECT_EQ(calls[0].at.x, c.localX);
        EXPECT_EQ(calls[0].at.y, c.localY);
        EXPECT_EQ(calls[1].who, Form);
        EXPECT_EQ(calls[1].at.x, c.x);
        EXPECT_EQ(calls[1].at.y, c.y);
    }
    MoveTo(2, 2);
}

TEST_F(ControlsTest, HandlerExceptionGoesToTheErrorBoxAndFreesTheMouse)
{
    B->OnClick = [](TObject*) { throw Exception("クリックに失敗しました"); };
    Click(50, 30);
    ASSERT_EQ(gErrorBox.size(), 1u);
    EXPECT_EQ(Hex(gErrorBox[0]), Hex("クリックに失敗しました"));
    gErrorBox.clear();
    EXPECT_EQ(GetCapture(), nullptr);
    Hook(B);
    gLog.clear();
    Post(WM_MOUSEMOVE, 0, 15, 15);
    ASSERT_EQ(Only("M").size(), 1u);
    EXPECT_EQ(Only("M")[0].Who, A);  // not stuck with B
    Click(50, 30);
    EXPECT_EQ(Kinds(B), "DCU");
}

TEST_F(ControlsTest, WindowedChildHasItsOwnWindowAndFollowsItsParent)
{
    auto* p = new TPanelProbe(Form, clLime);
    p->SetBounds(120, 10, 50, 40);
    Hook(p);
    p->SetParent(Form);  // the form's window exists, so the child's is made now
    ASSERT_TRUE(p->HandleAllocated());
    HWND h = p->Handle();
    EXPECT_EQ(::GetParent(h), Form->Handle());
    EXPECT_TRUE(Style(h) & WS_CHILD);
    ASSERT_TRUE(PumpUntil([p] { return p->Paints > 0; }, 3000));
    EXPECT_EQ(WindowPixel(h, 5, 5), RGB(0, 255, 0));
    POINT s = Form->ClientToScreen(POINT{120, 10});
    RECT wr;
    GetWindowRect(h, &wr);
    EXPECT_EQ(wr.left, s.x);
    EXPECT_EQ(wr.top, s.y);
    EXPECT_EQ(p->ClientToScreen(POINT{0, 0}).x, s.x);

    // Its mouse messages are its own, in its own coordinates.
    gLog.clear();
    PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    PostMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
    Application->ProcessMessages();
    EXPECT_EQ(Kinds(p), "DCU");
    EXPECT_EQ(Kinds(), "DCU");
    EXPECT_EQ(Only("D")[0].X, 5);

    // Colour and font come from the parent; place and size go to the window.
    Form->SetColor(clYellow);
    EXPECT_EQ(p->GetColor(), clYellow);
    EXPECT_EQ(p->GetBrush()->Color, clYellow);
    p->SetBounds(130, 20, 40, 30);
    GetWindowRect(h, &wr);
    EXPECT_EQ(wr.left, s.x + 10);
    EXPECT_EQ(wr.right - wr.left, 40);
    RECT cr = p->GetClientRect();
    EXPECT_EQ(cr.bottom, 30);

    delete p;
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(ControlsTest, TransparentLabelShowsWhatLiesBeneath)
{
    auto* l = new TLabel(Form);
    l->SetAutoSize(false);
    l->SetBounds(12, 12, 40, 20);  // over A
    l->SetColor(clWhite);
    l->SetParent(Form);
    Form->Update();
    EXPECT_EQ(WindowPixel(Form->Handle(), 14, 14), RGB(255, 255, 255));
    l->SetTransparent(true);
    Form->Update();
    EXPECT_EQ(WindowPixel(Form->Handle(), 14, 14), RGB(255, 0, 0));
    delete l;
}

void CALLBACK EndMenuSoon(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    EndMenu();
}

TEST_F(ControlsTest, PressTakenOverByAnotherLoopOpensNoMenuAndNoClick)
{
    // What a pop-up menu or a modal dialog opened by a press handler does:
    // the mouse belongs to a loop of its own until the handler returns.
    struct Case {
        const char* what;
        void (*takeOver)(HWND form);
    };
    const Case cases[] = {
        {"another window takes the capture",
         [](HWND) {
             HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
             SetCapture(other);
             ReleaseCapture();
             DestroyWindow(other);
         }},
        {"a real pop-up menu runs",
         [](HWND form) {
             HMENU m = CreatePopupMenu();
             AppendMenuA(m, MF_STRING, 1, "item");
             SetTimer(nullptr, 0, 100, &EndMenuSoon);
             TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, form, nullptr);
             DestroyMenu(m);
         }},
    };
    TFakeMenu menu;
    Form->PopupMenu = &menu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        static void (*takeOver)(HWND);
        takeOver = c.takeOver;
        B->OnMouseDown = [](TObject* s, TMouseButton b, TShiftState, int, int) {
            takeOver(ControlsTest::Form->Handle());
            gLog.push_back({'D', s, b, 0, 0, 0});
        };
        gLog.clear();
        menu.Calls.clear();
        Post(WM_RBUTTONDOWN, MK_RBUTTON, 50, 30);
        Post(WM_RBUTTONUP, 0, 50, 30);
        EXPECT_TRUE(menu.Calls.empty());
        Post(WM_LBUTTONDOWN, MK_LBUTTON, 50, 30);
        Post(WM_LBUTTONUP, 0, 50, 30);
        EXPECT_EQ(Kinds(B), "DUDU");  // the releases arrive as events, but no click
        EXPECT_TRUE(menu.Calls.empty());
        EXPECT_EQ(GetCapture(), nullptr);
        // The next ordinary press works as before.
        B->OnMouseDown = nullptr;
        Post(WM_RBUTTONDOWN, MK_RBUTTON, 50, 30);
        Post(WM_RBUTTONUP, 0, 50, 30);
        EXPECT_EQ(menu.Calls.size(), 1u);
        Click(50, 30);
        EXPECT_EQ(Kinds(B), "DUDUUCU");
    }
}

// ---- forms -----------------------------------------------------------------------------

TEST(Form, FramelessStayOnTopStylesCountWhenSetBeforeTheWindowExists)
{
    const DWORD frame = WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME | WS_MAXIMIZEBOX;
    TForm f(nullptr);
    f.SetBounds(50, 60, 150, 80);
    EXPECT_FALSE(f.HandleAllocated());
    f.SetBorderStyle(bsNone);
    f.SetFormStyle(fsStayOnTop);
    EXPECT_FALSE(f.HandleAllocated());
    HWND h = f.Handle();
    EXPECT_TRUE(f.HandleAllocated());
    EXPECT_TRUE(Style(h) & WS_POPUP);
    EXPECT_EQ(Style(h) & frame, 0u);
    EXPECT_TRUE(ExStyle(h) & WS_EX_TOPMOST);
    RECT wr, cr;
    GetWindowRect(h, &wr);
    GetClientRect(h, &cr);
    EXPECT_EQ(wr.right - wr.left, 150);
    EXPECT_EQ(cr.right, 150);
    EXPECT_EQ(cr.bottom, 80);
    EXPECT_EQ(f.GetClientWidth(), 150);
    f.SetFormStyle(fsNormal);
    EXPECT_FALSE(ExStyle(h) & WS_EX_TOPMOST);
}

TEST(Form, ClientSizeAndPointsFollowTheFrame)
{
    for (TFormBorderStyle b : {bsNone, bsSizeable, bsDialog}) {
        SCOPED_TRACE(b);
        TForm f(nullptr);
        f.SetBorderStyle(b);
        f.SetBounds(200, 150, 300, 200);
        f.SetClientWidth(246);  // before the window exists
        f.SetClientHeight(52);
        f.Show();
        PumpFor(50);
        RECT cr;
        GetClientRect(f.Handle(), &cr);
        EXPECT_EQ(cr.right, 246);
        EXPECT_EQ(cr.bottom, 52);
        f.SetClientWidth(178);  // and after (a framed window has a minimum width)
        GetClientRect(f.Handle(), &cr);
        EXPECT_EQ(cr.right, 178);
        EXPECT_EQ(f.GetClientWidth(), 178);
        EXPECT_EQ(f.GetLeft(), 200);
        EXPECT_EQ(f.GetTop(), 150);
        POINT origin{0, 0};
        ClientToScreen(f.Handle(), &origin);
        POINT s = f.ClientToScreen(POINT{7, 9});
        EXPECT_EQ(s.x, origin.x + 7);
        EXPECT_EQ(s.y, origin.y + 9);
        POINT c = f.ScreenToClient(s);
        EXPECT_EQ(c.x, 7);
        EXPECT_EQ(c.y, 9);
        if (b == bsNone) EXPECT_EQ(origin.x, 200);
        else EXPECT_GT(origin.y, 150);  // below the caption
    }
}

TEST(Form, BorderChangeOfAnExistingWindowTakesTheFrameAway)
{
    TForm f(nullptr);
    f.SetBounds(100, 100, 200, 100);
    HWND h = f.Handle();
    EXPECT_TRUE(Style(h) & WS_CAPTION);
    f.SetBorderStyle(bsNone);
    EXPECT_EQ(f.Handle(), h);
    EXPECT_FALSE(Style(h) & (WS_CAPTION | WS_THICKFRAME));
    RECT cr;
    GetClientRect(h, &cr);
    EXPECT_EQ(cr.right, 200);
    EXPECT_EQ(cr.bottom, 100);
}

TEST(Form, ClearBrushLeavesTheBackgroundAlone)
{
    TForm f(nullptr);
    f.SetBorderStyle(bsNone);
    f.SetBounds(0, 0, 20, 20);
    f.SetColor(clWhite);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 20, 20);
    HGDIOBJ old = SelectObject(mem, bmp);
    ReleaseDC(nullptr, screen);
    for (TBrushStyle style : {bsSolid, bsClear}) {
        SCOPED_TRACE(style);
        RECT all{0, 0, 20, 20};
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(mem, &all, green);
        DeleteObject(green);
        f.GetBrush()->Style = style;
        SendMessageA(f.Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0);
        EXPECT_EQ(GetPixel(mem, 10, 10), style == bsClear ? RGB(0, 255, 0) : RGB(255, 255, 255));
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

class TCreateForm : public TForm {
public:
    explicit TCreateForm(TComponent* owner) : TForm(owner)
    {
        OnCreate = [this](TObject* sender) {
            ++Creates;
            SeenValue = Value;
            EXPECT_EQ(sender, this);
            if (Throw) throw Exception("作成エラー");
        };
        Value = 42;  // set after the base constructor: OnCreate must see it
    }
    int Value = 0, SeenValue = 0, Creates = 0;
    bool Throw = false;
};

TEST(Form, OnCreateRunsAfterTheWholeConstructorOnce)
{
    TCreateForm f(nullptr);
    EXPECT_EQ(f.Creates, 0);
    f.AfterConstruction();
    EXPECT_EQ(f.Creates, 1);
    EXPECT_EQ(f.SeenValue, 42);
    f.AfterConstruction();
    EXPECT_EQ(f.Creates, 1);
}

TEST(Form, FailingOnCreateIsShownAndTheFormStillOpens)
{
    TCreateForm f(nullptr);
    f.SetBorderStyle(bsNone);
    f.Throw = true;
    f.AfterConstruction();
    ASSERT_EQ(gErrorBox.size(), 1u);
    EXPECT_EQ(Hex(gErrorBox[0]), Hex("作成エラー"));
    gErrorBox.clear();
    f.Show();
    EXPECT_TRUE(IsWindowVisible(f.Handle()));
}

class TFreeWatch : public TForm {
public:
    TFreeWatch(TComponent* owner, bool* freed) : TForm(owner), FFreed(freed) {}
    ~TFreeWatch() override { *FFreed = true; }

private:
    bool* FFreed;
};

TEST(Form, CloseDoesWhatOnCloseAsks)
{
    for (TCloseAction action : {caNone, caHide, caMinimize, caFree}) {
        SCOPED_TRACE(action);
        bool freed = false;
        auto* f = new TFreeWatch(nullptr, &freed);
        f->SetBorderStyle(bsNone);
        f->SetBounds(300, 300, 100, 60);
        int closes = 0;
        f->OnClose = [&](TObject* sender, TCloseAction& a) {
            EXPECT_EQ(sender, f);
            EXPECT_EQ(a, caHide);  // the default
            a = action;
            ++closes;
        };
        f->Show();
        PumpFor(30);
        HWND h = f->Handle();
        // The system's close message goes the same way as Close().
        PostMessageA(h, WM_CLOSE, 0, 0);
        PumpFor(100);
        EXPECT_EQ(closes, 1);
        switch (action) {
        case caNone:
            EXPECT_TRUE(IsWindowVisible(h));
            EXPECT_TRUE(f->GetVisible());
            break;
        case caHide:
            EXPECT_FALSE(IsWindowVisible(h));
            EXPECT_FALSE(f->GetVisible());
            break;
        case caMinimize: EXPECT_TRUE(IsIconic(h)); break;
        case caFree:
            EXPECT_TRUE(freed);
            EXPECT_FALSE(IsWindow(h));
            break;
        }
        if (!freed) delete f;
    }
}

TEST(Form, FreeRequestedInsideItsOwnHandlerWaitsForTheHandler)
{
    bool freed = false;
    auto* f = new TFreeWatch(nullptr, &freed);
    f->SetBorderStyle(bsNone);
    f->SetBounds(300, 300, 100, 60);
    f->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    bool freedDuringHandler = true;
    f->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        f->Close();
        PumpFor(50);  // a loop inside the handler must not free the form under it
        freedDuringHandler = freed;
    };
    f->Show();
    PostMessageA(f->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PumpFor(100);
    EXPECT_FALSE(freedDuringHandler);
    EXPECT_TRUE(freed);
    if (!freed) delete f;
}

// A release served by a loop inside a handler of one of the form's controls
// waits for that handler too, though no message of the form's own window is
// in hand: Enter in an edit reaches the default button by Perform, within
// the edit's message, and a windowed control's mouse messages go to its own
// window, whose handling goes on after OnClick (ButtonUp reads the control).
// The form and its controls are guarded, so any touch after the free counts.
TEST(Form, ReleaseInsideAControlsHandlerWaitsForTheHandler)
{
    // The handler lives in a control that may be gone under it: what it
    // uses is static, not captured into that control's memory.
    static struct {
        TForm* form;
        bool enter, freed, freedDuringHandler;
        int handled;
    } s;
    for (bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter in an edit" : "click on a windowed control");
        TFreedWatch watch;
        ASSERT_NE(watch.handler, nullptr);
        s = {nullptr, enter, false, true, 0};
        TForm* f = s.form = new TGuarded<TFreeWatch>(nullptr, &s.freed);
        f->SetBorderStyle(bsNone);
        f->SetBounds(300, 300, 200, 100);
        TEdit* edit = new TGuarded<TEdit>(f);
        edit->SetBounds(5, 5, 80, 21);
        edit->SetParent(f);
        TButton* ok = new TGuarded<TButton>(f);
        ok->SetBounds(100, 5, 75, 25);
        ok->SetParent(f);
        ok->SetDefault(true);
        TCustomControl* custom = new TGuarded<TCustomControl>(f);
        custom->SetBounds(5, 40, 80, 40);
        custom->SetParent(f);
        (enter ? static_cast<TControl*>(ok) : custom)->OnClick = [](TObject*) {
            ++s.handled;
            s.form->Release();
            Application->ProcessMessages();
            s.freedDuringHandler = s.freed;
            if (s.enter) ++s.form->Tag;
        };
        f->Show();
        PumpFor(30);
        const HWND h = f->Handle();
        if (enter) {
            PostMessageA(edit->Handle(), WM_KEYDOWN, VK_RETURN, 0);
        } else {
            PostMessageA(custom->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            PostMessageA(custom->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        }
        // Not lost either: freed once the handlers are done.
        EXPECT_TRUE(PumpUntil([] { return s.freed; }, kSettleMs));
        EXPECT_EQ(s.handled, 1);
        EXPECT_FALSE(s.freedDuringHandler);
        EXPECT_FALSE(IsWindow(h));
        PumpFor(50);
        EXPECT_EQ(gTouches, 0) << "the freed form or control was touched at offset " << gTouchedOffset;
        if (!s.freed) delete f;
    }
}

TEST(Form, ClosingTheMainFormEndsTheMessageLoop)
{
    ASSERT_FALSE(Application->Terminated());
    auto* f = new TForm(nullptr);
    f->SetBorderStyle(bsNone);
    Application->MainForm = f;
    int closes = 0;
    f->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    f->Show();
    f->Close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Application->Terminated());
    delete f;
    EXPECT_EQ(Application->MainForm, nullptr);
}

// A form with a drag strip along its top, the way a frameless window offers
// one: its own hit test through the message dispatch.
class TStripForm : public TForm {
public:
    using TForm::TForm;
    std::atomic<int> HitTests{0};
    void Dispatch(TMessage& m) override
    {
        if (m.Msg == WM_NCHITTEST) {
            ++HitTests;
            POINT p = ScreenToClient(POINT{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
            m.Result = (GetAsyncKeyState(VK_LBUTTON) < 0 && p.y < 13) ? HTCAPTION : HTCLIENT;
            return;
        }
        TForm::Dispatch(m);
    }
};

TEST(Form, DispatchOverrideAnswersTheHitTestAndTheStripMovesTheWindow)
{
    TStripForm f(nullptr);
    f.SetBorderStyle(bsNone);
    f.SetFormStyle(fsStayOnTop);
    f.SetBounds(400, 300, 110, 52);
    gLog.clear();
    Hook(&f);
    f.Show();
    PumpFor(100);
    // The hit test the system asks for answers through the override.
    EXPECT_EQ(SendMessageA(f.Handle(), WM_NCHITTEST, 0, MAKELPARAM(420, 330)), HTCLIENT);
    EXPECT_GT(f.HitTests.load(), 0);

    // A real drag in the strip moves the window, and the form knows where it went.
    {
        TInputThread input([] {
            MoveTo(420, 305);
            Sleep(100);
            SendMouse(MOUSEEVENTF_LEFTDOWN);
            Sleep(300);
            for (int i = 1; i <= 5; ++i) {
                MoveTo(420 + 10 * i, 305 + 8 * i);
                Sleep(50);
            }
            Sleep(200);
            SendMouse(MOUSEEVENTF_LEFTUP);
            Sleep(100);
        });
        PumpUntil([&] { return input.Done.load(); }, kSettleMs);
        PumpUntil([&] { return f.GetLeft() == 450 && f.GetTop() == 340; }, kSettleMs);
    }
    EXPECT_EQ(f.GetLeft(), 450);
    EXPECT_EQ(f.GetTop(), 340);
    RECT wr;
    GetWindowRect(f.Handle(), &wr);
    EXPECT_EQ(wr.left, 450);
    EXPECT_EQ(Kinds(&f), "");  // the strip's press is the system's, not the form's

    // A double click in the strip neither maximises nor resizes the window.
    {
        TInputThread input([] {
            MoveTo(460, 345);
            Sleep(100);
            for (int i = 0; i < 2; ++i) {
                SendMouse(MOUSEEVENTF_LEFTDOWN);
                Sleep(60);
                SendMouse(MOUSEEVENTF_LEFTUP);
                Sleep(60);
            }
            Sleep(100);
        });
        PumpUntil([&] { return input.Done.load(); }, kSettleMs);
        // Nothing may change: a maximise or a resize would follow the second
        // press within this time.
        PumpFor(200);
    }
    EXPECT_FALSE(IsZoomed(f.Handle()));
    GetWindowRect(f.Handle(), &wr);
    EXPECT_EQ(wr.right - wr.left, 110);
    EXPECT_EQ(wr.bottom - wr.top, 52);

    // Below the strip a press is the form's own.
    gLog.clear();
    {
        TInputThread input([] {
            MoveTo(460, 370);
            Sleep(100);
            SendMouse(MOUSEEVENTF_LEFTDOWN);
            Sleep(60);
            SendMouse(MOUSEEVENTF_LEFTUP);
            Sleep(100);
            MoveTo(2, 2);
        });
        PumpUntil([&] { return input.Done.load(); }, kSettleMs);
        PumpUntil([&] { return Kinds(&f) == "DCU"; }, kSettleMs);
    }
    EXPECT_EQ(Kinds(&f), "DCU");
}

// ---- labels --------------------------------------------------------------------

TEST(Label, TakesTheParentFontAndColourUntilItsOwnAreSet)
{
    TForm f(nullptr);
    f.GetFont()->Height = -16;
    f.GetFont()->Changed();
    auto* l = new TLabel(&f);
    l->SetParent(&f);
    EXPECT_EQ(l->GetFont()->Height, -16);
    EXPECT_EQ(l->GetColor(), clBtnFace);
    EXPECT_TRUE(l->GetParentFont());
    f.GetFont()->Height = -20;
    f.GetFont()->Changed();
    f.SetColor(clYellow);
    EXPECT_EQ(l->GetFont()->Height, -20);
    EXPECT_EQ(l->GetColor(), clYellow);

    TFont own;
    own.Height = -9;
    l->SetFont(own);
    l->SetColor(clWhite);
    EXPECT_FALSE(l->GetParentFont());
    EXPECT_FALSE(l->GetParentColor());
    f.GetFont()->Height = -30;
    f.GetFont()->Changed();
    f.SetColor(clRed);
    EXPECT_EQ(l->GetFont()->Height, -9);
    EXPECT_EQ(l->GetColor(), clWhite);
    // Changing a field of its own font ends following the parent as well.
    auto* m = new TLabel(&f);
    m->SetParent(&f);
    m->GetFont()->Height = -11;
    m->GetFont()->Changed();
    f.GetFont()->Height = -14;
    f.GetFont()->Changed();
    EXPECT_EQ(m->GetFont()->Height, -11);
}

TEST(Label, AutoSizeFollowsTheCaption)
{
    TForm f(nullptr);
    auto* l = new TLabel(&f);
    l->SetParent(&f);
    l->SetBounds(100, 5, 10, 10);
    l->SetCaption("0");
    int one = l->GetWidth();
    l->SetCaption("000");
    EXPECT_GT(l->GetWidth(), 2 * one);
    EXPECT_GT(l->GetHeight(), 5);
    EXPECT_EQ(l->GetLeft(), 100);
    // Right-justified text grows to the left.
    l->SetAlignment(taRightJustify);
    int right = l->GetLeft() + l->GetWidth();
    l->SetCaption("00000");
    EXPECT_EQ(l->GetLeft() + l->GetWidth(), right);
    // Without AutoSize the size is the one set.
    l->SetAutoSize(false);
    l->SetBounds(3, 38, 30, 12);
    l->SetCaption("1234567890");
    EXPECT_EQ(l->GetWidth(), 30);
    EXPECT_EQ(l->GetHeight(), 12);
}

// The label's pixels against the same text drawn from its UTF-16 form with
// the same font: equal pixels mean the Shift-JIS caption was read as those
// characters.
TEST(Label, JapaneseCaptionIsDrawnCentredInItsFont)
{
    const int W = 80, H = 20;
    TForm f(nullptr);
    f.SetBorderStyle(bsNone);
    f.SetFormStyle(fsStayOnTop);
    f.SetBounds(500, 500, 120, 60);
    f.GetFont()->Name = "ＭＳ Ｐゴシック";
    f.GetFont()->Height = -12;
    f.GetFont()->Charset = SHIFTJIS_CHARSET;
    f.GetFont()->Color = clBlack;
    f.GetFont()->Changed();
    auto* l = new TLabel(&f);
    l->SetParent(&f);
    l->SetAutoSize(false);
    l->SetAlignment(taCenter);
    l->SetBounds(10, 20, W, H);
    l->SetColor(clWhite);
    l->SetCaption("時計");
    f.Show();
    PumpFor(100);
    f.Update();

    // Reference: the same characters through the wide call.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, W, H);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    RECT r{0, 0, W, H};
    FillRect(mem, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldFont = SelectObject(mem, l->GetFont()->Handle());
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, RGB(0, 0, 0));
    const wchar_t text[] = {0x6642, 0x8A08, 0};  // 時計
    DrawTextW(mem, text, 2, &r, DT_CENTER | DT_NOPREFIX);
    SIZE ext;
    GetTextExtentPoint32W(mem, text, 2, &ext);
    SelectObject(mem, oldFont);

    HWND h = f.Handle();
    HDC wdc = GetDC(h);
    int differ = 0, ink = 0, minX = W, maxX = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            COLORREF got = GetPixel(wdc, 10 + x, 20 + y), want = GetPixel(mem, x, y);
            if (got != want) ++differ;
            if (want != RGB(255, 255, 255)) {
                ++ink;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    ReleaseDC(h, wdc);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);

    EXPECT_EQ(differ, 0);
    EXPECT_GT(ink, 20);
    // Two full-width characters, not four narrow ones, centred in the label.
    EXPECT_GE(ext.cx, 20);
    EXPECT_LE(ext.cx, 26);
    EXPECT_LE(std::abs((minX + maxX + 1) - W), 3) << minX << ".." << maxX;
}

// ---- form data ------------------------------------------------------------------

class TDataForm : public TForm {
public:
    using TForm::TForm;
    TLabel* Lb01 = nullptr;
    TLabel* Lb02 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    int Clicks = 0, Closes = 0;
    void Lb01Click(TObject*) { ++Clicks; }
    void FormClose(TObject*, TCloseAction& Action)
    {
        ++Closes;
        Action = caNone;
    }
};

PUBLISHED(TDataForm, TForm)
{
    p.Field("Lb01", &TDataForm::Lb01);
    p.Field("Lb02", &TDataForm::Lb02);
    p.Field("PopupMenu1", &TDataForm::PopupMenu1);
    p.Method("Lb01Click", &TDataForm::Lb01Click);
    p.Method("FormClose", &TDataForm::FormClose);
}

const char* const kDataForm = u8R"(object DataForm: TDataForm
  Left = 300
  Top = 200
  Width = 400
  Height = 300
  BorderStyle = bsNone
  Caption = 'Ombrel タイマー'
  ClientWidth = 110
  ClientHeight = 52
  FormStyle = fsStayOnTop
  PopupMenu = PopupMenu1
  OnClose = FormClose
  object Lb01: TLabel
    Left = 3
    Top = 38
    Width = 30
    Height = 12
    Alignment = taCenter
    AutoSize = False
    Caption = '時計'
    Color = 16777215
    ParentColor = False
    OnClick = Lb01Click
  end
  object Lb02: TLabel
    Left = 40
    Top = 1
    Caption = '0'
    Color = 0
    ParentColor = True
    Visible = False
  end
  object PopupMenu1: TPopupMenu
  end
end
)";

void CheckDataForm(TDataForm& f)
{
    EXPECT_EQ(f.GetBorderStyle(), bsNone);
    EXPECT_EQ(f.GetFormStyle(), fsStayOnTop);
    EXPECT_EQ(Hex(f.GetCaption()), Hex("Ombrel タイマー"));
    EXPECT_EQ(f.GetLeft(), 300);
    EXPECT_EQ(f.GetTop(), 200);
    EXPECT_EQ(f.GetClientWidth(), 110);
    EXPECT_EQ(f.GetClientHeight(), 52);
    EXPECT_EQ(f.GetWidth(), 110);  // no frame
    ASSERT_NE(f.PopupMenu1, nullptr);
    EXPECT_EQ(f.PopupMenu, static_cast<TPopupMenuHook*>(f.PopupMenu1));
    ASSERT_NE(f.Lb01, nullptr);
    ASSERT_NE(f.Lb02, nullptr);
    EXPECT_EQ(f.Lb01->GetParent(), &f);
    EXPECT_EQ(f.Lb02->GetParent(), &f);
    ASSERT_EQ(f.ControlCount(), 2);
    EXPECT_EQ(f.Controls(0), f.Lb01);  // stacked in the order stored
    EXPECT_EQ(f.Lb01->GetAlignment(), taCenter);
    EXPECT_FALSE(f.Lb01->GetAutoSize());
    EXPECT_EQ(f.Lb01->GetWidth(), 30);
    EXPECT_EQ(f.Lb01->GetHeight(), 12);
    EXPECT_EQ(Hex(f.Lb01->GetCaption()), Hex("時計"));
    EXPECT_EQ(f.Lb01->GetColor(), clWhite);
    EXPECT_FALSE(f.Lb01->GetParentColor());
    // Stored with ParentColor: follows the form whatever colour it was stored with.
    EXPECT_TRUE(f.Lb02->GetParentColor());
    EXPECT_EQ(f.Lb02->GetColor(), clBtnFace);
    EXPECT_FALSE(f.Lb02->GetVisible());
    EXPECT_TRUE(f.Lb02->GetAutoSize());
    EXPECT_GT(f.Lb02->GetWidth(), 0);  // sized to "0" once loaded
    EXPECT_LT(f.Lb02->GetWidth(), 20);
    ASSERT_TRUE(f.Lb01->OnClick);
    f.Lb01->OnClick(f.Lb01);
    EXPECT_EQ(f.Clicks, 1);
    f.Close();
    EXPECT_EQ(f.Closes, 1);
}

TEST(FormData, ControlsAndFormsAreReadAndWrittenThroughTheirTables)
{
    TDataForm f(nullptr);
    TReader(ParseFormText(kDataForm, "data.frm")).ReadRootComponent(&f);
    EXPECT_FALSE(f.HandleAllocated());  // reading makes no window
    CheckDataForm(f);

    TMemoryStream m;
    TWriter(m).WriteRootComponent(&f);
    m.SetPosition(0);
    TDataForm g(nullptr);
    TReader(m).ReadRootComponent(&g);
    SCOPED_TRACE("written and read again");
    CheckDataForm(g);
}

TEST(FormData, PopupMenuMustNameAMenu)
{
    std::string text = kDataForm;
    text.replace(text.find("PopupMenu = PopupMenu1"), 22, "PopupMenu = Lb02");
    TDataForm f(nullptr);
    try {
        TReader(ParseFormText(text, "data.frm")).ReadRootComponent(&f);
        ADD_FAILURE() << "read a label as a pop-up menu";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message.find("PopupMenu"), std::string::npos) << e.Message;
    }
}

}  // namespace

namespace {

// The session ends: the main form's own handling of the message comes first,
// then the message loop ends and the program exits with code 0.
class TSessionForm : public TForm {
public:
    using TForm::TForm;
    bool Handled = false;
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == WM_ENDSESSION && Message.WParam) Handled = true;
        TForm::Dispatch(Message);
    }
};

TEST(SessionEnd, DISABLED_MainFormEndsTheLoop)
{
    TSessionForm* form = nullptr;
    Application->CreateForm(form);
    form->SetBounds(100, 100, 120, 80);
    HWND h = form->Handle();
    // A query that is not the end yet, then the end itself.
    std::thread other([h] {
        Sleep(500);
        SendMessageA(h, WM_ENDSESSION, FALSE, 0);
        Sleep(300);
        SendMessageA(h, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    });
    double start = NowMs();
    Application->Run();
    other.join();
    EXPECT_TRUE(form->Handled);
    EXPECT_GE(NowMs() - start, 700.0);  // not at the first message
}

TEST(SessionEnd, AtTheEndOfTheSessionTheProgramExitsWithZero)
{
    // A new process under Wine took over 20 s to start and end at a load of 85.
    EXPECT_EQ(RunTestInChild("SessionEnd.DISABLED_MainFormEndsTheLoop", 60000), 0u);
}

}  // namespace
