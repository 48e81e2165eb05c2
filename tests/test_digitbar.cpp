// The digit bar: its value box, steps, auto-repeat, text and form data.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "DigitBar.h"
#include "FormText.h"
#include "Forms.h"
#include "OwnDemoTest.h"
#include "TestUtil.h"

namespace {

// Fixture that runs the demo form's setup and then points `bar` at its DigitBar1. BoxRows reads
// the value box's rows back from the screen.
class DigitBarTest : public OwnDemoTest {
protected:
    void SetUp() override
    {
        OwnDemoTest::SetUp();
        bar = form->DigitBar1;
    }
    // The rows of the value box's inside: column 2 (inside the box's bevel,
    // left of any text) shows the box colour there and the bar colour elsewhere.
    std::pair<int, int> BoxRows()
    {
        // Repaint and pump first, so the screen shows the current position before any pixel is
        // read.
        bar->Repaint();
        PumpFor(50);
        RECT r = bar->GetBarRect();
        // The box is drawn in FocusColor while the bar has the focus and in its own colour
        // otherwise. ColorToRGB makes the value comparable with a screen pixel.
        TColor box = static_cast<TColor>(ColorToRGB(bar->Focused() ? bar->FocusColor : bar->GetColor()));
        // Both stay -1 when no row has the box colour; otherwise they are the inclusive first and
        // last rows.
        int first = -1, last = -1;
        for (int y = r.top; y < r.bottom; ++y)
            if (ScreenPixel(ScreenOf(bar, 2, y)) == box) {
                if (first < 0) first = y;
                last = y;
            }
        return {first, last};
    }
    TDigitBar* bar = nullptr;
};

TEST_F(DigitBarTest, ValueBoxAtTheBottomForMinAtTheTopForMaxCentredWithoutRange)
{
    RECT r = bar->GetBarRect();
    const int bevel = bar->GetBevelWidth();
    bar->SetPosition(0);
    auto low = BoxRows();
    EXPECT_EQ(low.second, r.bottom - 1 - bevel);
    bar->SetPosition(100);
    auto high = BoxRows();
    // The box is 2 x (its height div 2) high: an odd height leaves one row above it.
    EXPECT_GE(high.first - r.top - bevel, 0);
    EXPECT_LE(high.first - r.top - bevel, 1);
    const int boxH = high.second - high.first;
    // Min 0 = Max 0 leaves no range. The position of 100 is pulled down to 0, as the setter test
    // below shows.
    bar->SetMax(0);  // Min = Max
    auto mid = BoxRows();
    EXPECT_EQ(mid.second - mid.first, boxH);
    int above = mid.first - r.top, below = r.bottom - 1 - mid.second;
    // A difference of up to 2 allows for the odd row left above the box plus rounding.
    EXPECT_LE(std::abs(above - below), 2) << above << " " << below;
    EXPECT_GT(above, 20);
}

// From 9 with Increment 3, the first Up stops at Max 10 in both cases. The second Up stays at 10
// without wrap and goes to Min 0 with it.
TEST_F(DigitBarTest, StepsStopAtMaxOrWrapWithRealKeys)
{
    struct Case {
        bool wrap;
        int first, second;
    } cases[] = {{false, 10, 10}, {true, 10, 0}};
    for (const Case& c : cases) {
        bar->SetMin(0);
        bar->SetMax(10);
        bar->Increment = 3;
        bar->SetPosition(9);
        // Clear the wrap bit and then set it again only for the wrapping case, so a mode left by
        // the previous case does not carry over.
        TDigitBarModes m = bar->GetModes() & ~DbmBit(dbmArrowWrap);
        bar->SetModes(c.wrap ? m | DbmBit(dbmArrowWrap) : m);
        bar->SetFocus();
        PumpFor(50);
        std::vector<int> seen;
        bar->OnChange = [&](TObject*) { seen.push_back(bar->GetPosition()); };
        PressKey(VK_UP);
        PumpFor(150);
        EXPECT_EQ(bar->GetPosition(), c.first) << c.wrap;
        PressKey(VK_UP);
        PumpFor(150);
        EXPECT_EQ(bar->GetPosition(), c.second) << c.wrap;
        // The handler captures `seen`, a local of this pass, by reference, so it is removed before
        // `seen` goes.
        bar->OnChange = nullptr;
    }
    // Down from Min mirrors it.
    bar->SetPosition(1);
    // Wrap is still on from the last case. From 1, the first step down stops at Min 0, and the
    // second step wraps to Max 10.
    bar->DownClick();
    EXPECT_EQ(bar->GetPosition(), 0);
    bar->DownClick();
    EXPECT_EQ(bar->GetPosition(), 10);
}

TEST_F(DigitBarTest, ArrowKeysMoveTheFocusWhenTheBarDoesNotWantThem)
{
    bar->SetModes(bar->GetModes() & ~DbmBit(dbmArrowKeys));
    bar->SetPosition(5);
    bar->SetFocus();
    PumpFor(50);
    // Searching backwards from the bar gives the control that a refused Up key should focus.
    TWinControl* previous = form->FindNextControl(bar, false, false, true);
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(previous, bar);
    PressKey(VK_UP);
    PumpFor(150);
    EXPECT_EQ(bar->GetPosition(), 5);
    EXPECT_EQ(form->GetActiveControl(), previous);
    EXPECT_EQ(GetFocus(), previous->Handle());
}

// Each press holds the button for twelve clicks, releases it and sees the
// repeat stop; the pace is judged over the presses.
TEST_F(DigitBarTest, AHeldButtonRepeatsAfter400AndThenEvery100Ms)
{
    bar->SetMax(1000);
    bar->SetPosition(0);
    std::vector<double> at;
    // Only up-clicks are timed; the press is on the up part.
    bar->OnBarClick = [&](TObject*, TBarClickType t) {
        if (t == bctUp) at.push_back(NowMs());
    };
    // The middle of the bar's top GetBtnHeight rows, where a press gives bctUp clicks.
    POINT up = ScreenOf(bar, bar->GetWidth() / 2, bar->GetBtnHeight() / 2);
    MoveMouse(up.x, up.y);
    PumpFor(80);
    int press = 0;
    EXPECT_TRUE(RepeatKeepsPace(
        [&](double& sent) {
            ++press;
            at.clear();
            sent = NowMs();
            LeftDown();
            const bool repeated = PumpUntil([&] { return at.size() >= 12; }, kSettleMs);
            LeftUp();
            EXPECT_TRUE(repeated) << "press " << press << ": " << at.size() << " clicks";
            // Released: the repeat stops. A timer message still due would come
            // within a period and a half of the last one.
            PumpFor(300);
            // Snapshot taken after the first 300 ms; the next 300 ms must add no click.
            const std::vector<double> held = at;
            PumpFor(300);
            EXPECT_EQ(at.size(), held.size()) << "press " << press;
            EXPECT_EQ(bar->GetPressedBtn(), 0);
            return held;
        },
        400, 100));
}

// With -5 and 10, both texts have two characters and Max's text is given. With -50, three
// characters make Min's text the widest.
TEST(DigitBarText, GroupedNumbersAndTheWidestText)
{
    EXPECT_EQ(TDigitBar::FormatPosition(1234567, DbmBit(dbmThousands)), "1,234,567");
    EXPECT_EQ(TDigitBar::FormatPosition(-1234, DbmBit(dbmThousands)), "-1,234");
    EXPECT_EQ(TDigitBar::FormatPosition(1234567, 0), "1234567");
    TForm form(nullptr);
    // Created with the form as its owner and not deleted here.
    auto* bar = new TDigitBar(&form);
    bar->SetMin(-5);
    bar->SetMax(10);
    EXPECT_EQ(bar->PositionToStr(ptsWidest), "10");
    bar->SetMin(-50);
    EXPECT_EQ(bar->PositionToStr(ptsWidest), "-50");
}

TEST(DigitBarValues, SettersCorrectAndArithmeticDoesNotOverflow)
{
    TForm form(nullptr);
    auto* bar = new TDigitBar(&form);
    bar->SetPosition(80);
    bar->SetMax(50);
    EXPECT_EQ(bar->GetPosition(), 50);
    // A Max below Min is raised to Min, and the position follows it.
    bar->SetMax(-10);  // below Min 0
    EXPECT_EQ(bar->GetMax(), 0);
    EXPECT_EQ(bar->GetPosition(), 0);
    bar->SetMax(100);
    bar->SetPosition(20);
    bar->SetMin(30);
    EXPECT_EQ(bar->GetPosition(), 30);
    // A Min above Max is lowered to Max 100, and the position follows it.
    bar->SetMin(200);  // above Max 100
    EXPECT_EQ(bar->GetMin(), 100);
    EXPECT_EQ(bar->GetPosition(), 100);
    bar->SetMin(0);
    struct Case {
        int set, kept;
    } positions[] = {{-1, 0}, {101, 100}, {INT32_MIN, 0}, {INT32_MAX, 100}, {57, 57}};
    for (const Case& c : positions) {
        bar->SetPosition(c.set);
        EXPECT_EQ(bar->GetPosition(), c.kept) << c.set;
    }

    // Max is set first so that Min can then drop to INT32_MIN, giving the whole int32 range.
    bar->SetMax(INT32_MAX);
    bar->SetMin(INT32_MIN);
    bar->Increment = 1000;
    // Adding 1000 here would pass INT32_MAX in int arithmetic; the step must stop at Max instead.
    bar->SetPosition(INT32_MAX - 10);
    bar->UpClick();
    EXPECT_EQ(bar->GetPosition(), INT32_MAX);
    bar->SetPosition(INT32_MIN + 10);
    bar->DownClick();
    EXPECT_EQ(bar->GetPosition(), INT32_MIN);
    EXPECT_EQ(bar->PositionToClick(100), 0);
    bar->ClickToPosition(50, 0, 100);  // the middle of the whole range
    // The middle of INT32_MIN..INT32_MAX lies between -1 and 0. The int64 cast keeps std::abs
    // defined even for an extreme result.
    EXPECT_LE(std::abs(int64_t(bar->GetPosition())), 1);
}

// Max -10 comes before Min -50 in the text. Applied with Min still 0, Max would be clamped up to
// 0, so loading must keep the stored values as written.
TEST(DigitBarValues, StoredNegativeRangeStaysAsStored)
{
    TForm form(nullptr);
    const char* text =
        "object F: TForm\n"
        "  object Bar: TDigitBar\n"
        "    Max = -10\n"
        "    Min = -50\n"
        "    Position = -20\n"
        "  end\n"
        "end\n";
    TReader(ParseFormText(text, "bar.frm")).ReadRootComponent(&form);
    auto* bar = dynamic_cast<TDigitBar*>(form.FindComponent("Bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMin(), -50);
    EXPECT_EQ(bar->GetMax(), -10);
    EXPECT_EQ(bar->GetPosition(), -20);
}

}  // namespace
