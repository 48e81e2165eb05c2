// Tool tips on the demonstration form, with the real mouse: whose hint the
// tip over a windowless control shows, and the search for the control under
// a point that the tip covers.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "OwnDemoTest.h"
#include "TestUtil.h"

namespace {

constexpr DWORD kTipWaitMs = 4000;
constexpr DWORD kTipDelayMs = 100;

class HintDemo : public OwnDemoTest {
protected:
    void SetUp() override
    {
        OwnDemoTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        form->SetHint("フォーム");
        form->SetShowHint(true);
        ASSERT_TRUE(ToolTipWindow());
        delays = std::make_unique<TTipDelays>();
        // Short delays, so that a wait many times as long says a tip will not open.
        SendMessageA(ToolTipWindow(), TTM_SETDELAYTIME, TTDT_INITIAL, kTipDelayMs);
        SendMessageA(ToolTipWindow(), TTM_SETDELAYTIME, TTDT_RESHOW, kTipDelayMs / 2);
        SendMessageA(ToolTipWindow(), TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    }
    void TearDown() override
    {
        delays.reset();
        OwnDemoTest::TearDown();
    }
    std::unique_ptr<TTipDelays> delays;
    // Two moves: the tip learns of the mouse from the messages its tools get.
    void Hover(POINT p)
    {
        MoveMouse(p.x, p.y);
        PumpFor(50);
        MoveMouse(p.x + 1, p.y);
    }
    void Away()
    {
        MoveMouse(1000, 900);
        EXPECT_TRUE(PumpUntil([] { return ShownTip().empty(); }, kTipWaitMs));
    }
};

// A label inside a panel that shows hints, on a form that shows hints: the
// label's own ShowHint decides, disabled or not; its hint, or the nearest
// parent's when it has none.
TEST_F(HintDemo, TipOverAWindowlessChildFollowsItsShowHint)
{
    TClearPanel* panel = form->ClearPanel1;
    TLabel* label = form->Label1;
    ASSERT_TRUE(panel->GetShowHint());
    const POINT over = ScreenOf(label, 10, 5);
    struct Case {
        const char* what;
        bool showHint;
        bool enabled;
        const char* labelHint;
        const char* panelHint;
        const char* expect;
    } cases[] = {
        {"its own hint", true, true, "ラベル", "", "ラベル"},
        {"disabled, its own hint", true, false, "ラベル", "", "ラベル"},
        {"no hint of its own: the panel's", true, true, "", "パネル", "パネル"},
        {"no hint of its own nor the panel's: the form's", true, true, "", "", "フォーム"},
        {"ShowHint off", false, true, "", "", ""},
        {"ShowHint off, a hint of its own", false, true, "ラベル", "パネル", ""},
        {"ShowHint off, disabled", false, false, "ラベル", "", ""},
    };
    // The slowest a tip took to open after the hover in this run: on a busy
    // machine the wait for one that must not open is many times that.
    double slowestOpenMs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Away();
        label->SetShowHint(c.showHint);
        label->SetEnabled(c.enabled);
        label->SetHint(c.labelHint);
        panel->SetHint(c.panelHint);
        ASSERT_FALSE(label->GetParentShowHint());
        const double hovered = NowMs();
        Hover(over);
        if (*c.expect) {
            EXPECT_TRUE(PumpUntil([&] { return ShownTip() == c.expect; }, kTipWaitMs)) << Hex(ShownTip());
            slowestOpenMs = std::max(slowestOpenMs, NowMs() - hovered);
        } else {
            // Fifteen times the tip's delay at least, and four times the slowest
            // opening seen: a tip that opens wrongly has opened by then.
            ASSERT_GT(slowestOpenMs, 0) << "the cases where a tip opens come first";
            std::string shown;
            PumpUntil([&] { return !(shown = ShownTip()).empty(); },
                      static_cast<DWORD>(std::max(15.0 * kTipDelayMs, 4 * slowestOpenMs)));
            EXPECT_EQ(Hex(shown), "");
        }
    }
}

// The tip is no control: the search for the control under a point finds
// what lies beneath it.
TEST_F(HintDemo, ControlSearchLooksThroughTheTip)
{
    TClearButton* button = form->ClearButton1;
    button->SetHint("ボタン");
    Hover(ScreenOf(button, button->GetWidth() - 24, button->GetHeight() / 2));
    ASSERT_TRUE(PumpUntil([&] { return ShownTip() == "ボタン"; }, kTipWaitMs)) << Hex(ShownTip());
    RECT r;
    GetWindowRect(ToolTipWindow(), &r);
    const POINT inTip{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ASSERT_EQ(WindowFromPoint(inTip), ToolTipWindow());
    TControl* found = FindControlAtPos(inTip);
    SendMessageA(ToolTipWindow(), TTM_POP, 0, 0);
    ASSERT_TRUE(PumpUntil([] { return ShownTip().empty(); }, kTipWaitMs));
    TControl* beneath = FindControlAtPos(inTip);
    ASSERT_NE(beneath, nullptr);
    EXPECT_EQ(found, beneath);
}

}  // namespace
