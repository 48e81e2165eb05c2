// The ellipsis edit: its text rectangle beside the button, the button's
// click and press, the cursor and the selection on entry.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "ELIEDIT.h"
#include "Forms.h"
#include "OwnDemoTest.h"
#include "TestUtil.h"

namespace {

class EllipsisEditTest : public OwnDemoTest {
protected:
    void SetUp() override
    {
        OwnDemoTest::SetUp();
        edit = form->EllipsisEdit1;
    }
    RECT TextRect()
    {
        RECT r{};
        SendMessageA(edit->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    POINT OnButton() { return ScreenOf(edit, edit->GetClientWidth() - edit->GetButton()->GetWidth() / 2, 8); }
    TEllipsisEdit* edit = nullptr;
};

// What the edit reports (EM_GETRECT) may be a pixel inside what it was
// given: the system's edit keeps room for its caret.
void ExpectRoomForButton(TEllipsisEdit* edit, RECT r, int width)
{
    const int bw = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(edit->GetEditRect().right, width - bw - 4);
    EXPECT_LE(r.right, width - bw - 4);
    EXPECT_GE(r.right, width - bw - 6);
    EXPECT_LE(r.right, edit->GetButton()->GetLeft());
}

TEST_F(EllipsisEditTest, TextRectangleLeavesRoomForTheButton)
{
    const int bw = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(edit->GetButton()->GetWidth(), bw);
    EXPECT_EQ(edit->GetButton()->GetLeft() + bw, edit->GetClientWidth());
    ExpectRoomForButton(edit, TextRect(), 200);
    edit->SetWidth(260);
    PumpFor(50);
    ExpectRoomForButton(edit, TextRect(), 260);
    EXPECT_EQ(edit->GetButton()->GetLeft() + bw, edit->GetClientWidth());
    TFont big;
    big.Assign(*edit->GetFont());
    big.Height = -18;
    edit->SetFont(big);
    PumpFor(50);
    ExpectRoomForButton(edit, TextRect(), 260);
    // Narrower than the button: an empty rectangle, not a negative one.
    edit->SetWidth(10);
    EXPECT_EQ(edit->GetEditRect().right, 0);
}

TEST_F(EllipsisEditTest, ClickOnTheDotsRaisesTheEventAndFocusesTheEdit)
{
    POINT b = OnButton();
    MoveMouse(b.x, b.y);
    PumpFor(100);
    LeftDown();
    LeftUp();
    PumpUntil([&] { return form->EllipsisClicks == 1 && edit->Focused(); }, kSettleMs);
    EXPECT_EQ(form->EllipsisClicks, 1);
    EXPECT_EQ(form->EllipsisSender, edit);
    EXPECT_TRUE(edit->Focused());

    // A middle press focuses the edit without the event (a right one too, but
    // its release opens the edit's own menu).
    form->DigitBar1->SetFocus();
    PumpFor(50);
    SendMouse(MOUSEEVENTF_MIDDLEDOWN);
    SendMouse(MOUSEEVENTF_MIDDLEUP);
    // The focus comes with the press; by then a click event would have come too.
    PumpUntil([&] { return edit->Focused(); }, kSettleMs);
    EXPECT_EQ(form->EllipsisClicks, 1);
    EXPECT_TRUE(edit->Focused());

    edit->EllipsisClick();
    EXPECT_EQ(form->EllipsisClicks, 2);
    EXPECT_EQ(form->EllipsisSender, edit);
}

TEST_F(EllipsisEditTest, TabSelectsAllAClickDoesNot)
{
    form->CBtn1->SetFocus();
    PumpFor(50);
    PressKey(VK_TAB);
    PumpUntil([&] { return edit->Focused(); }, kSettleMs);
    ASSERT_TRUE(edit->Focused());
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_EQ(edit->GetSelLength(), static_cast<int>(edit->GetText().size()));

    form->DigitBar1->SetFocus();
    PumpFor(50);
    POINT t = ScreenOf(edit, 20, 8);
    MoveMouse(t.x, t.y);
    PumpFor(80);
    LeftDown();
    LeftUp();
    PumpUntil([&] { return edit->Focused(); }, kSettleMs);
    PumpFor(50);  // the release, after the press that focused it
    ASSERT_TRUE(edit->Focused());
    EXPECT_EQ(edit->GetSelLength(), 0);
}

TEST_F(EllipsisEditTest, IBeamOverTheTextOwnCursorOverTheButton)
{
    edit->Cursor = crHandPoint;
    POINT t = ScreenOf(edit, 20, 8);
    MoveMouse(t.x, t.y);
    PumpUntil([] { return GetCursor() == LoadCursorA(nullptr, IDC_IBEAM); }, kSettleMs);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    POINT b = OnButton();
    MoveMouse(b.x, b.y);
    PumpUntil([] { return GetCursor() == LoadCursorA(nullptr, IDC_HAND); }, kSettleMs);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
}

TEST_F(EllipsisEditTest, DisablingTheEditDisablesTheButtonUntilItIsEnabledAgain)
{
    edit->SetEllipsisEnabled(false);
    EXPECT_FALSE(edit->GetEllipsisEnabled());
    edit->SetEnabled(false);
    EXPECT_FALSE(edit->GetButton()->GetEnabled());
    edit->SetEnabled(true);
    EXPECT_TRUE(edit->GetEllipsisEnabled());
}

// The tip shows the hint of the control under the mouse: the button's
// (EllipsisHint) over the button, the edit's over the text, changing as
// the mouse goes from one to the other.
TEST_F(EllipsisEditTest, TipShowsTheHintOfWhatIsUnderTheMouse)
{
    edit->SetHint("パスの欄");
    edit->SetShowHint(true);
    ASSERT_TRUE(ToolTipWindow());
    // A tip left open long enough closes by itself and opens again with
    // whatever is under the mouse then: kept open, it must change on its own.
    SendMessageA(ToolTipWindow(), TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    auto hover = [&](POINT p) {
        MoveMouse(p.x, p.y);
        PumpFor(50);
        MoveMouse(p.x + 1, p.y);
    };
    const POINT text = ScreenOf(edit, 20, 8), button = OnButton();
    const std::string editHint = "パスの欄", buttonHint = "ファイルを選ぶ";
    hover(text);
    EXPECT_TRUE(PumpUntil([&] { return ShownTip() == editHint; }, 4000)) << Hex(ShownTip());
    hover(button);
    EXPECT_TRUE(PumpUntil([&] { return ShownTip() == buttonHint; }, 4000)) << Hex(ShownTip());
    hover(text);
    EXPECT_TRUE(PumpUntil([&] { return ShownTip() == editHint; }, 4000)) << Hex(ShownTip());

    // The button alone shows hints, on a form that shows its own: only over
    // the button is there a tip.
    edit->SetShowHint(false);
    edit->GetButton()->SetShowHint(true);
    form->SetHint("フォーム");
    form->SetShowHint(true);
    hover(button);
    EXPECT_TRUE(PumpUntil([&] { return ShownTip() == buttonHint; }, 4000)) << Hex(ShownTip());
    hover(text);
    // Three times the tip's delay (500 ms) and more: long enough for a tip to open.
    PumpFor(1800);
    EXPECT_EQ(Hex(ShownTip()), "");
}

TEST(EllipsisEditScale, ScalesPlaceSizeAndFontIgnoresABadDivisor)
{
    TForm form(nullptr);
    auto* e = new TEllipsisEdit(&form);
    e->SetBounds(10, 20, 150, 20);
    e->SetParentFont(false);
    e->GetFont()->SetSize(10);
    e->ChangeScale(3, 2);
    EXPECT_EQ(e->GetLeft(), 15);
    EXPECT_EQ(e->GetTop(), 30);
    EXPECT_EQ(e->GetWidth(), 225);
    EXPECT_EQ(e->GetHeight(), 30);
    EXPECT_EQ(e->GetFont()->GetSize(), 15);
    e->ChangeScale(3, 0);
    e->ChangeScale(3, -2);
    EXPECT_EQ(e->GetWidth(), 225);
}

}  // namespace
