// The published properties of the other own controls: a form that stores them
// reads, writes and reads again unchanged, and each one does what it says.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "Btn.h"
#include "ClearCtrl.h"
#include "ELIEDIT.h"
#include "FormStream.h"
#include "FormText.h"
#include "Forms.h"
#include "OwnDemo.h"
#include "TestUtil.h"
#include "TypInfo.h"

namespace {

class TOwnPropsForm : public TForm {
public:
    explicit TOwnPropsForm(TComponent* owner) : TForm(owner) {}
};

}  // namespace

PUBLISHED(TOwnPropsForm, TForm) {}

namespace {

// Every property the own controls publish besides their own, once set away
// from its default. Read in the designing state, events keep their names.
const char* const kStoredForm = R"(object OwnPropsForm: TOwnPropsForm
  object Button: TClearButton
    DragCursor = crHandPoint
    DragMode = dmAutomatic
    Anchors = [akTop, akRight]
    OnContextPopup = AnyContextPopup
    OnStartDrag = AnyStartDrag
    OnEndDrag = AnyEndDrag
  end
  object Panel: TClearPanel
    DragMode = dmAutomatic
    DragCursor = crCross
    OnContextPopup = PanelContextPopup
    OnEndDrag = PanelEndDrag
  end
  object Pool: TCBIPool
    Anchors = [akLeft, akBottom]
    AutoSize = True
  end
  object Btn: TBtn
    Anchors = [akRight, akBottom]
    AutoSize = True
  end
  object CBtn: TCBtn
    Anchors = [akLeft, akTop, akRight]
    AutoSize = True
  end
  object Edit: TEllipsisEdit
    Alignment = taCenter
    Anchors = [akLeft, akTop, akRight, akBottom]
    AutoSize = True
    BorderStyle = bsNone
    Ctl3D = False
    DragCursor = crIBeam
    DragMode = dmAutomatic
    HideSelection = False
    OEMConvert = True
    ParentCtl3D = False
    PasswordChar = '*'
    OnDragDrop = EditDragDrop
    OnDragOver = EditDragOver
    OnEndDrag = EditEndDrag
  end
end
)";

std::unique_ptr<TOwnPropsForm> Designing()
{
    auto f = std::make_unique<TOwnPropsForm>(nullptr);
    f->SetDesigning(true);
    return f;
}

TEST(OwnControlProperties, StoredSettingsReadWriteAndReadAgain)
{
    auto first = Designing();
    ASSERT_NO_THROW(TReader(ParseFormText(kStoredForm, "own.frm")).ReadRootComponent(first.get()));
    TMemoryStream stream;
    TWriter(stream).WriteRootComponent(first.get());
    stream.SetPosition(0);
    auto second = Designing();
    ASSERT_NO_THROW(TReader(stream).ReadRootComponent(second.get()));

    constexpr unsigned L = 1u << akLeft, T = 1u << akTop, R = 1u << akRight, B = 1u << akBottom;
    struct Ord {
        const char *component, *prop;
        int64_t value;
    } ords[] = {
        {"Button", "DragCursor", crHandPoint}, {"Button", "DragMode", dmAutomatic}, {"Button", "Anchors", T | R},
        {"Panel", "DragMode", dmAutomatic},    {"Panel", "DragCursor", crCross},   {"Pool", "Anchors", L | B},
        {"Pool", "AutoSize", 1},               {"Btn", "Anchors", R | B},          {"Btn", "AutoSize", 1},
        {"CBtn", "Anchors", L | T | R},        {"CBtn", "AutoSize", 1},            {"Edit", "Alignment", taCenter},
        {"Edit", "Anchors", L | T | R | B},    {"Edit", "AutoSize", 1},            {"Edit", "BorderStyle", bsNone},
        {"Edit", "Ctl3D", 0},                  {"Edit", "DragCursor", crIBeam},    {"Edit", "DragMode", dmAutomatic},
        {"Edit", "HideSelection", 0},          {"Edit", "OEMConvert", 1},          {"Edit", "ParentCtl3D", 0},
        {"Edit", "PasswordChar", '*'},
    };
    for (const Ord& o : ords) {
        TComponent* c = second->FindComponent(o.component);
        ASSERT_NE(c, nullptr) << o.component;
        const TPropInfo* p = ClassInfoOf(*c).FindProp(o.prop);
        ASSERT_NE(p, nullptr) << o.component << "." << o.prop;
        EXPECT_EQ(p->GetOrd(c), o.value) << o.component << "." << o.prop;
    }
    struct Event {
        const char *component, *prop, *method;
    } events[] = {
        {"Button", "OnContextPopup", "AnyContextPopup"}, {"Button", "OnStartDrag", "AnyStartDrag"},
        {"Button", "OnEndDrag", "AnyEndDrag"},           {"Panel", "OnContextPopup", "PanelContextPopup"},
        {"Panel", "OnStartDrag", ""},                    {"Panel", "OnEndDrag", "PanelEndDrag"},
        {"Edit", "OnDragDrop", "EditDragDrop"},          {"Edit", "OnDragOver", "EditDragOver"},
        {"Edit", "OnEndDrag", "EditEndDrag"},
    };
    for (const Event& e : events) {
        TComponent* c = second->FindComponent(e.component);
        ASSERT_NE(c, nullptr) << e.component;
        const TPropInfo* p = ClassInfoOf(*c).FindProp(e.prop);
        ASSERT_NE(p, nullptr) << e.component << "." << e.prop;
        std::string method;
        p->GetMethod(c, method);
        EXPECT_EQ(method, e.method) << e.component << "." << e.prop;
    }
}

// A form at run time with the settings that show.
const char* const kShownForm = R"(object F: TForm
  Left = 100
  Top = 100
  BorderStyle = bsNone
  ClientWidth = 320
  ClientHeight = 220
  object Secret: TEllipsisEdit
    Left = 10
    Top = 10
    Width = 200
    Height = 24
    Anchors = [akLeft, akTop, akRight]
    Ctl3D = False
    HideSelection = False
    OEMConvert = True
    PasswordChar = '*'
    Text = 'secret'
  end
  object Right: TEllipsisEdit
    Left = 10
    Top = 50
    Width = 150
    Alignment = taRightJustify
    AutoSize = True
    ParentFont = False
    Font.Height = -20
    Text = 'abc'
  end
  object Plain: TEllipsisEdit
    Left = 10
    Top = 90
    BorderStyle = bsNone
    Text = 'plain'
  end
  object Button: TClearButton
    Left = 200
    Top = 120
    Caption = 'X'
    Anchors = [akRight, akBottom]
  end
  object Btn: TBtn
    Left = 10
    Top = 180
    Anchors = [akLeft, akBottom]
  end
end
)";

LONG Style(TWinControl* c) { return GetWindowLongA(c->Handle(), GWL_STYLE); }
LONG ExStyle(TWinControl* c) { return GetWindowLongA(c->Handle(), GWL_EXSTYLE); }

// The frame an edit shows: a sunken edge is the window's own (a frame outside
// the client area); a flat line the edit paints at its outer pixels itself.
enum TFrame { frNone, frFlat, frSunken };
TFrame FrameOf(TWinControl* c)
{
    if (ExStyle(c) & WS_EX_CLIENTEDGE) return frSunken;
    RECT wr;
    GetWindowRect(c->Handle(), &wr);
    return ScreenPixel(POINT{wr.left, wr.top + 5}) == static_cast<TColor>(GetSysColor(COLOR_WINDOW)) ? frNone : frFlat;
}

// Whether the screen shows the selection colour somewhere in the edit's text.
bool ShowsSelection(TEllipsisEdit* e)
{
    const int w = e->GetEditRect().right, h = e->GetClientHeight();
    TBitmap shot;
    shot.SetPixelFormat(pf24bit);
    shot.SetSize(w, h);
    POINT o = ScreenOf(e, 0, 0);
    HDC screen = GetDC(nullptr);
    BitBlt(shot.Canvas()->GetHandle(), 0, 0, w, h, screen, o.x, o.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    const TColor hl = static_cast<TColor>(GetSysColor(COLOR_HIGHLIGHT));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (shot.PixelColor(x, y) == hl) return true;
    return false;
}

int LineHeight(TFont* font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font->Handle());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight;
}

class ShownProperties : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        TReader(ParseFormText(kShownForm, "shown.frm")).ReadRootComponent(form.get());
        secret = dynamic_cast<TEllipsisEdit*>(form->FindComponent("Secret"));
        right = dynamic_cast<TEllipsisEdit*>(form->FindComponent("Right"));
        plain = dynamic_cast<TEllipsisEdit*>(form->FindComponent("Plain"));
        button = dynamic_cast<TClearButton*>(form->FindComponent("Button"));
        btn = dynamic_cast<TBtn*>(form->FindComponent("Btn"));
        ASSERT_TRUE(secret && right && plain && button && btn);
        form->Show();
        SetForegroundWindow(form->Handle());
        PumpFor(200);
    }
    std::unique_ptr<TForm> form;
    TEllipsisEdit *secret = nullptr, *right = nullptr, *plain = nullptr;
    TClearButton* button = nullptr;
    TBtn* btn = nullptr;
};

TEST_F(ShownProperties, TheEditShowsItsSettings)
{
    // The frames are read from the screen: the form's first paint reaches
    // it some time after the show.
    PumpUntil([&] { return FrameOf(secret) == frFlat && FrameOf(plain) == frNone; }, kSettleMs);
    // The password character shows in a one-line window, the text stays.
    EXPECT_EQ(Style(secret) & ES_MULTILINE, 0);
    EXPECT_EQ(SendMessageA(secret->Handle(), EM_GETPASSWORDCHAR, 0, 0), '*');
    EXPECT_EQ(secret->GetText(), "secret");
    RECT r{};
    SendMessageA(secret->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_LE(r.right, secret->GetButton()->GetLeft());
    // A flat line instead of the sunken edge; the others as set.
    EXPECT_EQ(FrameOf(secret), frFlat);
    EXPECT_EQ(FrameOf(right), frSunken);
    EXPECT_EQ(FrameOf(plain), frNone);
    EXPECT_NE(Style(secret) & ES_OEMCONVERT, 0);

    // Right-justified: the first character starts past the middle.
    LRESULT pos = SendMessageA(right->Handle(), EM_POSFROMCHAR, 0, 0);
    EXPECT_GT(static_cast<short>(LOWORD(pos)), right->GetEditRect().right / 2);
    // AutoSize: a line of the font inside the sunken edge.
    EXPECT_EQ(right->GetHeight(), LineHeight(right->GetFont()) + 8);

    // The selection stays shown where HideSelection is off, and only there.
    // Each change of focus and selection repaints, and reaches the screen a
    // while later.
    secret->SetFocus();
    secret->SelectAll();
    ASSERT_TRUE(PumpUntil([&] { return ShowsSelection(secret); }, kSettleMs));
    right->SetFocus();
    right->SelectAll();
    ASSERT_TRUE(PumpUntil([&] { return ShowsSelection(right); }, kSettleMs));
    plain->SetFocus();
    // The edit that hides its selection repaints without it; by then the
    // other one has long painted its own for the lost focus.
    EXPECT_TRUE(PumpUntil([&] { return !ShowsSelection(right); }, kSettleMs));
    EXPECT_TRUE(ShowsSelection(secret));

    // The parent's flat look reaches the edits that follow it.
    form->SetCtl3D(false);
    PumpUntil([&] { return FrameOf(right) == frFlat; }, kSettleMs);
    EXPECT_EQ(FrameOf(right), frFlat);
    EXPECT_EQ(right->GetHeight(), LineHeight(right->GetFont()) + 6);
    EXPECT_EQ(right->GetText(), "abc");
}

TEST_F(ShownProperties, AnchorsKeepTheDistancesWhenTheFormIsResized)
{
    const int secretRight = 320 - (secret->GetLeft() + secret->GetWidth());
    const int buttonRight = 320 - (button->GetLeft() + button->GetWidth());
    const int buttonBottom = 220 - (button->GetTop() + button->GetHeight());
    const int btnBottom = 220 - (btn->GetTop() + btn->GetHeight());
    const int secretWidth = secret->GetWidth(), buttonWidth = button->GetWidth();
    form->SetBounds(form->GetLeft(), form->GetTop(), 420, 300);
    PumpUntil([&] { return secret->GetWidth() == secretWidth + 100; }, kSettleMs);
    EXPECT_EQ(secret->GetLeft(), 10);
    EXPECT_EQ(secret->GetWidth(), secretWidth + 100);
    EXPECT_EQ(420 - (secret->GetLeft() + secret->GetWidth()), secretRight);
    EXPECT_EQ(button->GetWidth(), buttonWidth);
    EXPECT_EQ(420 - (button->GetLeft() + button->GetWidth()), buttonRight);
    EXPECT_EQ(300 - (button->GetTop() + button->GetHeight()), buttonBottom);
    EXPECT_EQ(btn->GetLeft(), 10);
    EXPECT_EQ(300 - (btn->GetTop() + btn->GetHeight()), btnBottom);
    // The windows went there too, and the text rectangle followed the edit.
    RECT wr;
    GetWindowRect(secret->Handle(), &wr);
    EXPECT_EQ(wr.right - wr.left, secretWidth + 100);
    RECT r{};
    SendMessageA(secret->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_GT(r.right, secretWidth);
    // Back to the first size: back to the first places.
    form->SetBounds(form->GetLeft(), form->GetTop(), 320, 220);
    PumpUntil([&] { return secret->GetWidth() == secretWidth; }, kSettleMs);
    EXPECT_EQ(secret->GetWidth(), secretWidth);
    EXPECT_EQ(320 - (button->GetLeft() + button->GetWidth()), buttonRight);
}

// The settings written at run time read back the same.
TEST_F(ShownProperties, WrittenAtRunTimeReadBackTheSame)
{
    TMemoryStream stream;
    TWriter(stream).WriteRootComponent(form.get());
    stream.SetPosition(0);
    TForm again(nullptr);
    TReader(stream).ReadRootComponent(&again);
    auto* s = dynamic_cast<TEllipsisEdit*>(again.FindComponent("Secret"));
    auto* r = dynamic_cast<TEllipsisEdit*>(again.FindComponent("Right"));
    auto* p = dynamic_cast<TEllipsisEdit*>(again.FindComponent("Plain"));
    auto* b = dynamic_cast<TClearButton*>(again.FindComponent("Button"));
    ASSERT_TRUE(s && r && p && b);
    EXPECT_EQ(s->GetPasswordChar(), '*');
    EXPECT_FALSE(s->GetCtl3D());
    EXPECT_FALSE(s->GetParentCtl3D());
    EXPECT_FALSE(s->GetHideSelection());
    EXPECT_TRUE(s->GetOEMConvert());
    EXPECT_EQ(s->GetAnchors(), (1u << akLeft) | (1u << akTop) | (1u << akRight));
    EXPECT_EQ(r->GetAlignment(), taRightJustify);
    EXPECT_TRUE(r->GetAutoSize());
    EXPECT_TRUE(r->GetCtl3D());
    EXPECT_TRUE(r->GetParentCtl3D());
    EXPECT_EQ(p->GetBorderStyle(), bsNone);
    EXPECT_EQ(b->GetAnchors(), (1u << akRight) | (1u << akBottom));
}

// A pop-up menu as the controls see one, counting its openings.
class TCountingMenu : public TPopupMenuHook {
public:
    bool GetAutoPopup() const override { return true; }
    void Popup(int, int) override { ++Opened; }
    int Opened = 0;
};

// OnContextPopup hears of the right click first, at the control's client
// point; setting Handled keeps the menu shut.
TEST_F(ShownProperties, ContextPopupComesBeforeTheMenu)
{
    TCountingMenu menu;
    button->PopupMenu = &menu;
    POINT got{0, 0};
    bool handle = false;
    int calls = 0;
    button->OnContextPopup = [&](TObject* sender, POINT at, bool& handled) {
        EXPECT_EQ(sender, button);
        got = at;
        ++calls;
        handled = handle;
    };
    POINT sp = ScreenOf(button, 5, 7);
    SendMessageA(button->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(button->Handle()), MAKELPARAM(sp.x, sp.y));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.x, 5);
    EXPECT_EQ(got.y, 7);
    EXPECT_EQ(menu.Opened, 1);
    handle = true;
    SendMessageA(button->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(button->Handle()), MAKELPARAM(-1, -1));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(got.x, -1);
    EXPECT_EQ(menu.Opened, 1);
    button->PopupMenu = nullptr;
}

}  // namespace
