// The published properties of the other own controls: a form that stores them
// reads, writes and reads again unchanged, and each one does what it says.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Read from its resource, which the form compiler made from its text form;
// or empty, for a stream written at run time.
class TOwnParentForm : public TForm {
public:
    explicit TOwnParentForm(TComponent* owner, bool fromResource = true) : TForm(owner)
    {
        if (fromResource) ReadComponentResource(this);
    }
};

}  // namespace

PUBLISHED(TOwnPropsForm, TForm) {}
PUBLISHED(TOwnParentForm, TForm) {}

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

// The transparent controls that follow their form's colour and font go on
// following them through the form compiler, and through a run-time write and
// read; one with a colour and font of its own keeps them.
TEST(OwnControlProperties, ParentColourAndFontStayOnThroughTheFormCompiler)
{
    auto check = [](TForm* f, const char* when) {
        SCOPED_TRACE(when);
        auto* follower = dynamic_cast<TClearButton*>(f->FindComponent("Follower"));
        auto* own = dynamic_cast<TClearButton*>(f->FindComponent("OwnLook"));
        auto* panel = dynamic_cast<TClearPanel*>(f->FindComponent("Panel"));
        ASSERT_TRUE(follower && own && panel);
        EXPECT_TRUE(follower->GetParentColor());
        EXPECT_TRUE(follower->GetParentFont());
        EXPECT_TRUE(panel->GetParentColor());
        EXPECT_TRUE(panel->GetParentFont());
        EXPECT_FALSE(own->GetParentColor());
        EXPECT_FALSE(own->GetParentFont());
        EXPECT_EQ(follower->GetColor(), f->GetColor());
        EXPECT_EQ(follower->GetFont()->Height, f->GetFont()->Height);
        EXPECT_EQ(follower->GetFont()->Color, f->GetFont()->Color);
        EXPECT_EQ(panel->GetFont()->Height, f->GetFont()->Height);
        EXPECT_EQ(own->GetColor(), clRed);
        EXPECT_EQ(own->GetFont()->Height, -20);
        // Following, not merely equal: a change of the form's reaches them.
        const TColor colour = f->GetColor() == 0x102030 ? 0x203040 : 0x102030;
        const int height = f->GetFont()->Height == -30 ? -32 : -30;
        f->SetColor(colour);
        f->GetFont()->Height = height;
        f->GetFont()->Changed();
        EXPECT_EQ(follower->GetColor(), colour);
        EXPECT_EQ(panel->GetColor(), colour);
        EXPECT_EQ(follower->GetFont()->Height, height);
        EXPECT_EQ(panel->GetFont()->Height, height);
        EXPECT_EQ(own->GetColor(), clRed);
        EXPECT_EQ(own->GetFont()->Height, -20);
    };
    TOwnParentForm compiled(nullptr);
    check(&compiled, "compiled");
    TMemoryStream stream;
    TWriter(stream).WriteRootComponent(&compiled);
    stream.SetPosition(0);
    TOwnParentForm again(nullptr, false);
    TReader(stream).ReadRootComponent(&again);
    check(&again, "written and read again");
}

// Stored tab orders read back as stored, in whatever order the controls were
// created, also where siblings that store none (their classes publish no
// TabOrder) stand among them; those fill the places left. Of two asking one
// place the later created takes the nearest free one.
TEST(OwnControlProperties, StoredTabOrdersReadBackAsStored)
{
    // Through the form compiler: the demonstration form's transparent
    // controls, stored before these, have no TabOrder.
    TOwnDemo demo(nullptr);
    EXPECT_EQ(demo.DigitBar1->GetTabOrder(), 0);
    EXPECT_EQ(demo.CBtn1->GetTabOrder(), 1);
    EXPECT_EQ(demo.EllipsisEdit1->GetTabOrder(), 2);

    struct Child {
        const char* cls;
        int stored;  // -1: none stored
        int expect;
    };
    struct Case {
        const char* what;
        std::vector<Child> children;
    } cases[] = {
        {"among siblings without one",
         {{"TClearButton", -1, 3}, {"TEllipsisEdit", 1, 1}, {"TClearPanel", -1, 4}, {"TCBtn", 0, 0}, {"TDigitBar", 2, 2}}},
        {"one place asked twice", {{"TCBtn", 0, 0}, {"TEllipsisEdit", 0, 1}, {"TClearButton", -1, 2}}},
        {"a place past the end", {{"TEllipsisEdit", 7, 2}, {"TClearButton", -1, 1}, {"TCBtn", 0, 0}}},
        {"in another order than their creation", {{"TEllipsisEdit", 2, 2}, {"TCBtn", 0, 0}, {"TDigitBar", 1, 1}}},
        // The later of the two gives way, and no one else for it.
        {"out of creation order, two asking one place",
         {{"TEllipsisEdit", 2, 2}, {"TCBtn", 0, 0}, {"TDigitBar", 1, 1}, {"TCBtn", 1, 3}}},
        {"two asking the first place, one the second",
         {{"TDigitBar", 1, 1}, {"TEllipsisEdit", 0, 0}, {"TCBtn", 0, 2}}},
        // No free place after the last: the later one takes the nearest before it.
        {"two asking the last place", {{"TCBtn", 0, 0}, {"TEllipsisEdit", 2, 2}, {"TDigitBar", 2, 1}}},
        // The one that asked the last place itself keeps it, though created later.
        {"the last place against one past the end",
         {{"TDigitBar", 0, 0}, {"TCBtn", 3, 1}, {"TEllipsisEdit", 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "object F: TForm\n";
        for (size_t i = 0; i < c.children.size(); ++i) {
            text += "  object C" + std::to_string(i) + ": " + c.children[i].cls + "\n";
            if (c.children[i].stored >= 0) text += "    TabOrder = " + std::to_string(c.children[i].stored) + "\n";
            text += "  end\n";
        }
        text += "end\n";
        TForm f(nullptr);
        TReader(ParseFormText(text, "taborder.frm")).ReadRootComponent(&f);
        std::vector<TWinControl*> byOrder(c.children.size());
        for (size_t i = 0; i < c.children.size(); ++i) {
            auto* w = dynamic_cast<TWinControl*>(f.FindComponent("C" + std::to_string(i)));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->GetTabOrder(), c.children[i].expect) << "C" << i;
            byOrder.at(static_cast<size_t>(c.children[i].expect)) = w;
        }
        // The focus goes round in that order.
        for (size_t i = 0; i < byOrder.size(); ++i)
            EXPECT_EQ(f.FindNextControl(byOrder[i], true, false, true), byOrder[(i + 1) % byOrder.size()]) << i;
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

// Switched off on a flat form, ParentCtl3D keeps the flat look the edit had
// from its form; the form's later change of look no longer reaches it.
TEST_F(ShownProperties, ParentCtl3DOffOnAFlatFormKeepsTheFlatLook)
{
    form->SetCtl3D(false);
    ASSERT_TRUE(PumpUntil([&] { return FrameOf(right) == frFlat; }, 3000));
    const int flatHeight = LineHeight(right->GetFont()) + 6;
    ASSERT_EQ(right->GetHeight(), flatHeight);
    // A change of look makes the window again at once, with the sunken
    // edge or without it: no wait would show more than the style does now.
    right->SetParentCtl3D(false);
    EXPECT_FALSE(right->GetCtl3D());
    EXPECT_EQ(FrameOf(right), frFlat);
    EXPECT_EQ(right->GetHeight(), flatHeight);
    form->SetCtl3D(true);
    EXPECT_FALSE(right->GetCtl3D());
    EXPECT_EQ(FrameOf(right), frFlat);
    EXPECT_EQ(right->GetHeight(), flatHeight);
    EXPECT_EQ(right->GetText(), "abc");
}

// The font of an auto-size edit changed once its window exists: the height
// follows, the window's too.
TEST_F(ShownProperties, AutoSizeFollowsAFontChangedOnTheShownEdit)
{
    ASSERT_TRUE(right->HandleAllocated());
    for (int height : {-30, -12, -20}) {
        SCOPED_TRACE(height);
        right->GetFont()->Height = height;
        right->GetFont()->Changed();
        const int expected = LineHeight(right->GetFont()) + 8;
        EXPECT_EQ(right->GetHeight(), expected);
        RECT wr;
        GetWindowRect(right->Handle(), &wr);
        EXPECT_EQ(wr.bottom - wr.top, expected);
    }
}

// Styles a window takes only when it is made, written on an edit already
// shown: the window is made again with them, its text kept.
TEST_F(ShownProperties, FrameAndStylesWrittenOnAShownEditReachItsWindow)
{
    struct Case {
        const char* what;
        TEllipsisEdit* edit;
        std::function<void()> write;
        std::function<bool()> shown;
    } cases[] = {
        {"a frame where there was none", plain, [&] { plain->SetBorderStyle(bsSingle); },
         [&] { return (ExStyle(plain) & WS_EX_CLIENTEDGE) != 0; }},
        {"no frame where there was one", right, [&] { right->SetBorderStyle(bsNone); },
         [&] { return FrameOf(right) == frNone; }},
        {"selection kept shown", right, [&] { right->SetHideSelection(false); },
         [&] { return (Style(right) & ES_NOHIDESEL) != 0; }},
        {"selection hidden again", secret, [&] { secret->SetHideSelection(true); },
         [&] { return (Style(secret) & ES_NOHIDESEL) == 0; }},
        {"OEM conversion on", right, [&] { right->SetOEMConvert(true); },
         [&] { return (Style(right) & ES_OEMCONVERT) != 0; }},
        {"OEM conversion off", secret, [&] { secret->SetOEMConvert(false); },
         [&] { return (Style(secret) & ES_OEMCONVERT) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = c.edit->GetText();
        ASSERT_FALSE(c.shown());
        c.write();
        // The styles are there at once; a frame's absence shows once painted.
        EXPECT_TRUE(PumpUntil(c.shown, 3000));
        EXPECT_EQ(c.edit->GetText(), text);
    }
    // The auto-size edit without its frame: a line of the font and no more.
    EXPECT_EQ(right->GetHeight(), LineHeight(right->GetFont()) + 4);
    // And the window does as its style says: the selection stays in sight
    // with the focus elsewhere.
    right->SetFocus();
    right->SelectAll();
    plain->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return ShowsSelection(right); }, 3000));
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

// The anchors' own moves are no new rule: an edit squeezed to no width by a
// narrow form comes back at its width when the form is widened again.
TEST_F(ShownProperties, AnEditSqueezedToNoWidthComesBackAtItsWidth)
{
    const int width = secret->GetWidth(), rightGap = 320 - (secret->GetLeft() + width);
    ASSERT_EQ(width, 200);
    const int top = form->GetTop(), left = form->GetLeft();
    // 100 leaves the edit 20 pixels less than nothing.
    form->SetBounds(left, top, 100, 220);
    ASSERT_TRUE(PumpUntil([&] { return form->GetClientWidth() == 100; }, 3000));
    EXPECT_EQ(secret->GetWidth(), 0);
    form->SetBounds(left, top, 320, 220);
    ASSERT_TRUE(PumpUntil([&] { return form->GetClientWidth() == 320; }, 3000));
    EXPECT_EQ(secret->GetLeft(), 10);
    EXPECT_EQ(secret->GetWidth(), width);
    EXPECT_EQ(320 - (secret->GetLeft() + secret->GetWidth()), rightGap);
    RECT wr;
    GetWindowRect(secret->Handle(), &wr);
    EXPECT_EQ(wr.right - wr.left, width);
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
