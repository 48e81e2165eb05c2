// Menu items and the pop-up menu: the item tree and its radio groups, the
// real system menu kept in step with the items, the menu shown under the X
// display with the thread-paced timers ticking while it is open, and menus
// stored in form data.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "FormStream.h"
#include "FormText.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TestUtil.h"
#include "ThTimer.h"
#include "TypInfo.h"

namespace {

// Deleter that lets a unique_ptr release a component through FreeComponent instead of plain
// delete. In these tests the root's owned items and menus go with it when the pointer leaves
// scope.
struct TFree {
    void operator()(TComponent* c) const { FreeComponent(c); }
};
template <class T> using TOwned = std::unique_ptr<T, TFree>;

// Every property is set before the item is added to the parent, so Checked is applied while the
// item has no parent yet. With a null parent the item stays loose, and the caller places it later
// with Add or Insert. The group is cut to a byte; the tests only pass 0 to 2.
TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const std::string& caption, bool radio = false,
                   int group = 0, bool checked = false)
{
    auto* m = new TMenuItem(owner);
    m->SetCaption(caption);
    m->SetRadioItem(radio);
    m->SetGroupIndex(static_cast<uint8_t>(group));
    m->SetChecked(checked);
    if (parent) parent->Add(m);
    return m;
}

// One entry of a real menu, as the system reports it.
struct TEntry {
    std::string Text;
    UINT Type = 0, State = 0, ID = 0;
    HMENU Sub = nullptr;
};

// Reads one entry by position (the TRUE argument) into a 256-char buffer. A failed read is
// reported through EXPECT_TRUE but still returns the zero-filled fields, so the test goes on and
// shows the mismatch.
TEntry Entry(HMENU menu, int pos)
{
    char buf[256] = {};
    MENUITEMINFOA mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    mi.dwTypeData = buf;
    mi.cch = sizeof buf;
    EXPECT_TRUE(GetMenuItemInfoA(menu, static_cast<UINT>(pos), TRUE, &mi)) << "entry " << pos;
    TEntry e;
    e.Text = buf;
    e.Type = mi.fType;
    e.State = mi.fState;
    e.ID = mi.wID;
    e.Sub = mi.hSubMenu;
    return e;
}

// Checks the check state by position, the same way Entry reads an entry.
bool Checked(HMENU menu, int pos) { return (GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION) & MF_CHECKED) != 0; }

// Posts the keys rather than sending them, so the menu's own loop handles them after the timer
// callback returns. Both messages carry a repeat count of 1. The key-up also sets bits 30 and 31,
// the previous-state and transition flags.
void PressKey(HWND w, WPARAM vk)
{
    PostMessageA(w, WM_KEYDOWN, vk, 1);
    PostMessageA(w, WM_KEYUP, vk, 1u | (3u << 30));
}

// Screen pixels of a rectangle.
std::vector<COLORREF> Grab(const RECT& r)
{
    // Reads row by row, top to bottom, left to right, so two grabs of the same rectangle compare
    // pixel for pixel. An empty rectangle gives an empty vector, which the callers assert against.
    std::vector<COLORREF> px;
    HDC screen = GetDC(nullptr);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) px.push_back(GetPixel(screen, x, y));
    ReleaseDC(nullptr, screen);
    return px;
}

// ---- the item tree ---------------------------------------------------------------------

TEST(MenuItem, CheckingARadioItemClearsTheOtherRadioItemsOfItsGroupUnderTheSameParent)
{
    // The form owns every item and the menu, so freeing it through TOwned frees them all.
    TOwned<TComponent> form(new TComponent(nullptr));
    auto* menu = new TPopupMenu(form.get());
    TMenuItem* root = menu->Items();
    TMenuItem* a = NewItem(form.get(), root, "a", true, 1, true);
    TMenuItem* b = NewItem(form.get(), root, "b", true, 1);
    TMenuItem* c = NewItem(form.get(), root, "c", true, 2, true);
    TMenuItem* d = NewItem(form.get(), root, "d", false, 1, true);  // in group 1, but no radio item
    TMenuItem* sub = NewItem(form.get(), root, "sub", false, 1);
    TMenuItem* e = NewItem(form.get(), sub, "e", true, 1, true);    // group 1 under another parent

    // Only a counts as b's group mate: a radio item with the same index under the same parent. c
    // has another index, d is no radio item, and e hangs under another parent, so their checks
    // stay.
    b->SetChecked(true);
    EXPECT_FALSE(a->GetChecked());
    EXPECT_TRUE(b->GetChecked());
    EXPECT_TRUE(c->GetChecked());
    EXPECT_TRUE(d->GetChecked());
    EXPECT_TRUE(e->GetChecked());

    // Clearing checks nothing else.
    b->SetChecked(false);
    EXPECT_FALSE(a->GetChecked());
    EXPECT_FALSE(b->GetChecked());

    // A checked item that becomes a radio item, or moves into a group, takes
    // the group's check.
    a->SetChecked(true);
    // d is already checked, so becoming a radio item in group 1 takes the check from a, just as
    // checking it would.
    d->SetRadioItem(true);
    EXPECT_FALSE(a->GetChecked());
    EXPECT_TRUE(d->GetChecked());
    // c is checked and moves from group 2 into group 1, so it clears d. e shares the index but not
    // the parent, so it keeps its check.
    c->SetGroupIndex(1);
    EXPECT_FALSE(d->GetChecked());
    EXPECT_TRUE(c->GetChecked());
    EXPECT_TRUE(e->GetChecked());
}

TEST(MenuItem, TheTreeRejectsWhatWouldBreakIt)
{
    TOwned<TComponent> form(new TComponent(nullptr));
    // A loose item with no parent and no menu, so it can become the top of a tree of its own.
    auto* p = NewItem(form.get(), nullptr, "p");
    auto* q = NewItem(form.get(), p, "q");
    auto* r = NewItem(form.get(), q, "r");
    auto* other = NewItem(form.get(), nullptr, "other");
    // A menu with no owner on the stack; its root item comes from Items() and must never be added
    // under another item.
    TPopupMenu menu(nullptr);

    EXPECT_THROW(other->Add(q), EMenuError);  // already in p
    EXPECT_THROW(r->Add(p), EMenuError);      // p would be inside itself
    EXPECT_THROW(p->Add(p), EMenuError);
    EXPECT_THROW(p->Add(menu.Items()), EMenuError);  // a menu's root
    EXPECT_THROW(p->Add(nullptr), EMenuError);
    auto* s = NewItem(form.get(), nullptr, "s");
    // p has one sub-item, so index 2 lies past its end and -1 lies before its start. Items(1) and
    // Delete(1) fail for the same reason.
    EXPECT_THROW(p->Insert(2, s), EMenuError);
    EXPECT_THROW(p->Insert(-1, s), EMenuError);
    EXPECT_THROW(p->Items(1), EMenuError);
    EXPECT_THROW(p->Delete(1), EMenuError);
    // After every rejected call the tree is unchanged: q is still p's only child.
    EXPECT_EQ(p->Count(), 1);
    EXPECT_EQ(q->GetParent(), p);

    // Inserting at 0 pushes q from place 0 to place 1.
    p->Insert(0, s);
    EXPECT_EQ(p->Items(0), s);
    EXPECT_EQ(p->Items(1), q);
    EXPECT_EQ(p->IndexOf(q), 1);

    // Delete takes the item out without freeing it.
    p->Delete(0);
    EXPECT_EQ(s->GetParent(), nullptr);
    EXPECT_EQ(p->Count(), 1);
    other->Add(s);
    EXPECT_EQ(s->GetParent(), other);
}

TEST(MenuItem, FreeingAnItemTakesItOutOfItsParentAndFreesItsSubItems)
{
    TOwned<TComponent> form(new TComponent(nullptr));
    TPopupMenu menu(nullptr);
    auto* keep = NewItem(form.get(), menu.Items(), "keep");
    auto* p = NewItem(form.get(), menu.Items(), "p");
    // q is added under p and r under q, so the form owns four items: keep, p, q and r.
    NewItem(form.get(), NewItem(form.get(), p, "q"), "r");
    ASSERT_EQ(form->ComponentCount(), 4);
    // Asking for the handle builds the real menu with one entry for each visible item: keep and p.
    HMENU h = menu.Handle();
    ASSERT_EQ(GetMenuItemCount(h), 2);

    // Freeing p also frees q and r. The owner count goes from 4 to 1, and p's entry leaves the
    // real menu too.
    FreeComponent(p);
    EXPECT_EQ(form->ComponentCount(), 1);
    EXPECT_EQ(menu.Items()->Count(), 1);
    EXPECT_EQ(menu.Items()->Items(0), keep);
    EXPECT_EQ(GetMenuItemCount(h), 1);
    // An entry's ID is the item's Command, which is how an entry is matched back to its item.
    EXPECT_EQ(Entry(h, 0).ID, keep->Command());
}

TEST(MenuItem, ClickRunsOnClickOnlyWhenEnabled)
{
    // An item with no owner on the stack; Click passes the item itself as the sender.
    TMenuItem item(nullptr);
    std::vector<TObject*> senders;
    item.OnClick = [&](TObject* s) { senders.push_back(s); };
    item.Click();
    item.SetEnabled(false);
    item.Click();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], &item);
}

// ---- the real menu ----------------------------------------------------------------------

TEST(PopupMenuHandle, TheRealMenuMirrorsTheItemsAndFollowsEveryChange)
{
    TOwned<TComponent> form(new TComponent(nullptr));
    auto* menu = new TPopupMenu(form.get());
    TMenuItem* root = menu->Items();
    // A normal item that is checked shows MFS_CHECKED without MFT_RADIOCHECK, unlike r1.
    TMenuItem* n1 = NewItem(form.get(), root, "静止時０表示", false, 0, true);
    TMenuItem* r1 = NewItem(form.get(), root, "r1", true, 1, true);
    TMenuItem* r2 = NewItem(form.get(), root, "r2", true, 1);
    TMenuItem* line = NewItem(form.get(), root, "-");
    TMenuItem* gray = NewItem(form.get(), root, "gray");
    gray->SetEnabled(false);
    TMenuItem* hidden = NewItem(form.get(), root, "hidden");
    hidden->SetVisible(false);
    TMenuItem* sub = NewItem(form.get(), root, "sub");
    TMenuItem* inner = NewItem(form.get(), sub, "終了");

    // The real menu is built only after every item is set up, so its first build must already
    // reflect checks, separators, disabled and hidden items.
    HMENU h = menu->Handle();
    ASSERT_EQ(GetMenuItemCount(h), 6);  // the hidden item has no entry
    // One expected row per visible entry: the item, its text, and the type and state bits that are
    // compared.
    struct Want {
        TMenuItem* Item;
        std::string Text;
        UINT Type, State;
    };
    // Six rows for seven items, because hidden has no entry. The "-" item becomes a separator with
    // empty text.
    const Want want[] = {
        {n1, "静止時０表示", MFT_STRING, MFS_CHECKED},
        {r1, "r1", MFT_RADIOCHECK, MFS_CHECKED},
        {r2, "r2", MFT_RADIOCHECK, 0},
        {line, "", MFT_SEPARATOR, 0},
        {gray, "gray", MFT_STRING, MFS_GRAYED},
        {sub, "sub", MFT_STRING, 0},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        TEntry e = Entry(h, i);
        EXPECT_EQ(Hex(e.Text), Hex(want[i].Text));
        // Only the radio and separator type bits and the checked and grayed state bits are
        // compared; other bits the system sets are masked off.
        EXPECT_EQ(e.Type & (MFT_RADIOCHECK | MFT_SEPARATOR), want[i].Type);
        EXPECT_EQ(e.State & (MFS_CHECKED | MFS_GRAYED), want[i].State);
        EXPECT_EQ(e.ID, want[i].Item->Command());
        // Only sub has a sub-menu, and it is the same handle sub->Handle() returns.
        EXPECT_EQ(e.Sub, want[i].Item == sub ? sub->Handle() : nullptr);
    }
    ASSERT_EQ(GetMenuItemCount(sub->Handle()), 1);
    EXPECT_EQ(Hex(Entry(sub->Handle(), 0).Text), Hex("終了"));
    EXPECT_EQ(Entry(sub->Handle(), 0).ID, inner->Command());

    // Changes after the menu exists.
    n1->SetChecked(false);
    EXPECT_FALSE(Checked(h, 0));
    // Checking r2 clears r1 in the item and in the real entry, which is updated in place.
    r2->SetChecked(true);
    EXPECT_FALSE(Checked(h, 1));
    EXPECT_TRUE(Checked(h, 2));
    gray->SetEnabled(true);
    EXPECT_EQ(Entry(h, 4).State & MFS_GRAYED, 0u);
    // A caption of "-" makes a separator, and any other caption makes a string entry again. The
    // entry type follows each caption change.
    line->SetCaption("line");
    EXPECT_EQ(Entry(h, 3).Type & MFT_SEPARATOR, 0u);
    EXPECT_EQ(Entry(h, 3).Text, "line");
    gray->SetCaption("-");
    EXPECT_NE(Entry(h, 4).Type & MFT_SEPARATOR, 0u);
    r1->SetRadioItem(false);
    EXPECT_EQ(Entry(h, 1).Type & MFT_RADIOCHECK, 0u);

    // The entry is inserted at its place among the visible items. Order becomes n1, r1, r2, line,
    // gray, hidden, sub, so hidden takes place 5 and sub moves to 6.
    hidden->SetVisible(true);
    ASSERT_EQ(GetMenuItemCount(h), 7);
    EXPECT_EQ(Entry(h, 5).ID, hidden->Command());
    EXPECT_EQ(Entry(h, 6).ID, sub->Command());
    // Hiding n1 removes its entry, and every later entry moves up by one.
    n1->SetVisible(false);
    ASSERT_EQ(GetMenuItemCount(h), 6);
    EXPECT_EQ(Entry(h, 0).ID, r1->Command());
    // The entry of an item is found by its place among the visible ones.
    hidden->SetCaption("shown");
    // With n1 hidden the visible order is r1, r2, line, gray, hidden, sub, so hidden is at place
    // 4.
    EXPECT_EQ(Entry(h, 4).Text, "shown");

    // A loose item; it gets an entry only once Insert puts it under root.
    TMenuItem* added = NewItem(form.get(), nullptr, "added");
    root->Insert(2, added);  // after r1; n1 before it is still hidden
    EXPECT_EQ(Entry(h, 0).ID, r1->Command());
    EXPECT_EQ(Entry(h, 1).ID, added->Command());
    // Deleting it takes its entry out again, so r2 returns to visible place 1.
    root->Delete(root->IndexOf(added));
    EXPECT_EQ(Entry(h, 1).ID, r2->Command());

    // An item becomes a sub-menu with its first sub-item and stops being one with its last.
    NewItem(form.get(), r2, "under r2");
    // r2 is at visible place 1, now carrying its own sub-menu handle.
    EXPECT_EQ(Entry(h, 1).Sub, r2->Handle());
    r2->Delete(0);
    EXPECT_EQ(Entry(h, 1).Sub, nullptr);
    // inner was sub's only item, so freeing it leaves sub, at visible place 5, with no sub-menu.
    FreeComponent(inner);
    EXPECT_EQ(Entry(h, 5).Sub, nullptr);
}

// ---- the menu shown ------------------------------------------------------------------------

// A frameless stay-on-top form with a label, the countdown window's menu and
// a thread-paced timer whose ticks run a script while the menu is open.
class MenuShown : public ::testing::Test {
public:
    // Showing and destroying a window takes seconds without a window manager.
    static void SetUpTestSuite()
    {
        // One form is shared by every test of the suite, and each test adds its own menu in SetUp.
        // At (100,100) with no border, client and screen coordinates differ by exactly 100.
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetFormStyle(fsStayOnTop);
        Form->SetBounds(100, 100, 200, 120);
        // The label covers screen x 120 to 180 and y 120 to 140, where the right-click test aims
        // its point.
        Label = new TLabel(Form);
        Label->SetBounds(20, 20, 60, 20);
        Label->SetCaption("label");
        Label->SetParent(Form);
        // Shows the form and pumps 300 ms so the window is up before the first test.
        Form->Show();
        PumpFor(300);
    }
    static void TearDownTestSuite()
    {
        FreeComponent(Form);
        Form = nullptr;
    }

    void SetUp() override
    {
        // Parks the cursor in the screen corner, well away from the menus opened at (300,300), so
        // a hovering pointer cannot select an entry.
        SetCursorPos(2, 2);
        // Owned by the form, so FreeComponent on the form would also take it. TearDown frees it
        // itself after each test.
        Menu = new TPopupMenu(Form);
        N1 = NewItem(Form, Menu->Items(), "静止時０表示", false, 0, true);
        // Nine items in all: N1, "1 Timer" to "7 Timer", then Close1.
        for (int k = 1; k <= 7; ++k) Timers.push_back(NewItem(Form, Menu->Items(), Format("%d Timer", k)));
        Close1 = NewItem(Form, Menu->Items(), "終了");
        for (TMenuItem* m : {N1, Close1}) m->OnClick = [this](TObject* s) { Clicked(s); };
        for (TMenuItem* m : Timers) m->OnClick = [this](TObject* s) { Clicked(s); };
        // A timer with no owner, disabled until PopupTicking. With a 50 ms interval, 20 ticks are
        // about a second and 200 ticks about ten.
        Timer = new TThreadTimer(nullptr);
        Timer->SetEnabled(false);
        Timer->SetInterval(50);
        // Each tick counts itself and counts again if a menu window is open at that moment. It
        // then runs the test's script with the tick number.
        Timer->SetOnTimer([this](TObject*) {
            ++Ticks;
            if (OpenMenuWindow()) ++TicksOpen;
            if (Script) Script(Ticks);
            if (Ticks >= 200) EndMenu();  // a script that failed must not hang the run
        });
    }
    void TearDown() override
    {
        // The timer goes first, so no tick can run a script against a menu already freed. The
        // PopupMenu links some tests set on the shared form and label are cleared, because Menu no
        // longer exists.
        FreeComponent(Timer);
        FreeComponent(Menu);
        Form->PopupMenu = nullptr;
        Label->PopupMenu = nullptr;
        PumpFor(30);
    }

    void Clicked(TObject* s)
    {
        // OpenAtClick stays true once any click sees a menu window open. TicksAtClick keeps the
        // tick count of the latest click.
        ClickedItems.push_back(static_cast<TMenuItem*>(s));
        OpenAtClick = OpenAtClick || OpenMenuWindow() != nullptr;
        TicksAtClick = Ticks;
    }

    // Pops the menu up with the timer running; returns when the menu has closed.
    void PopupTicking(TPopupMenu* menu, int x, int y)
    {
        // The counters are reset before the timer starts, so tick 1 is the first tick of this
        // popup.
        Ticks = TicksOpen = 0;
        Timer->SetEnabled(true);
        // Popup blocks until the menu closes, so every tick in between runs from the menu's loop.
        menu->Popup(x, y);
        Timer->SetEnabled(false);
    }

    static TForm* Form;
    static TLabel* Label;
    TPopupMenu* Menu = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* Close1 = nullptr;
    std::vector<TMenuItem*> Timers;
    TThreadTimer* Timer = nullptr;
    std::function<void(int tick)> Script;
    // TicksAtClick starts at -1, so a test can tell no click from a click at tick 0.
    int Ticks = 0, TicksOpen = 0, TicksAtClick = -1;
    std::vector<TMenuItem*> ClickedItems;
    bool OpenAtClick = false;
};

TForm* MenuShown::Form = nullptr;
TLabel* MenuShown::Label = nullptr;

TEST_F(MenuShown, TicksGoOnWhileTheMenuIsOpenAndEndMenuClosesItWithoutAChoice)
{
    Script = [](int tick) {
        // Closes the menu from inside a tick. PopupTicking then returns without any item chosen.
        if (tick == 5) EndMenu();
    };
    PopupTicking(Menu, 300, 300);
    // At least five ticks saw the menu window open, which proves the timer kept ticking while
    // Popup was blocked.
    EXPECT_GE(TicksOpen, 5);
    EXPECT_LE(Ticks, 6);  // one more may come while the menu winds down
    EXPECT_TRUE(ClickedItems.empty());
    EXPECT_EQ(OpenMenuWindow(), nullptr);
}

// A window of another thread with its own loop: to this thread it is as
// foreign as another program's window.
class TForeignWindow {
public:
    // The thread creates a topmost popup window at (700,600) and runs its own message loop. The
    // constructor waits on Ready, so Window and FThreadID are set before anyone uses them.
    TForeignWindow()
        : FThread([this] {
              Window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "foreign", WS_POPUP | WS_VISIBLE, 700, 600, 120, 80,
                                       nullptr, nullptr, nullptr, nullptr);
              FThreadID = GetCurrentThreadId();
              Ready = true;
              MSG m;
              while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
              DestroyWindow(Window);
          })
    {
        while (!Ready) Sleep(5);
    }
    ~TForeignWindow()
    {
        // WM_QUIT goes to the thread, not the window, because the loop reads every message of the
        // thread.
        PostThreadMessageA(FThreadID, WM_QUIT, 0, 0);
        FThread.join();
    }
    HWND Window = nullptr;

private:
    // Atomic because the thread writes it while the constructor polls it.
    std::atomic<bool> Ready{false};
    DWORD FThreadID = 0;
    // Declared last, so it is started only after Window, Ready and FThreadID are initialized; the
    // thread's lambda writes all three.
    std::thread FThread;
};

void SendClick(int x, int y)
{
    INPUT in[3] = {};
    for (INPUT& i : in) i.type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // Absolute mouse input runs from 0 to 65535 across the screen. For x = 50 on a 1920-pixel-wide
    // screen: 50 × 65535 / 1919 = 1707. The product is taken in 64 bits.
    in[0].mi.dx = static_cast<LONG>(x * 65535LL / (GetSystemMetrics(SM_CXSCREEN) - 1));
    in[0].mi.dy = static_cast<LONG>(y * 65535LL / (GetSystemMetrics(SM_CYSCREEN) - 1));
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // The move, press and release go in one call, so they reach the input queue together.
    SendInput(3, in, sizeof in[0]);
}

TEST_F(MenuShown, AClickElsewhereClosesTheMenuWhoeverWasInTheForeground)
{
    Script = [](int tick) {
        if (tick == 3) SendClick(50, 900);  // over no window at all
    };
    {
        SCOPED_TRACE("our form in the foreground");
        // Our form has the activation before the popup, and the later check confirms the menu left
        // it there.
        SetForegroundWindow(Form->Handle());
        PumpFor(50);
        PopupTicking(Menu, 300, 300);
        // The click closed the menu in under a second, long before the 200-tick limit.
        EXPECT_LT(Ticks, 20);
        EXPECT_TRUE(ClickedItems.empty());
        // The menu did not take the activation from the form.
        EXPECT_EQ(GetForegroundWindow(), Form->Handle());
    }
    {
        SCOPED_TRACE("a foreign window in the foreground");
        // The foreign window lives only in this block; its destructor stops the thread and
        // destroys it.
        TForeignWindow foreign;
        SetForegroundWindow(foreign.Window);
        PumpFor(50);
        ASSERT_EQ(GetForegroundWindow(), foreign.Window);
        PopupTicking(Menu, 300, 300);
        EXPECT_LT(Ticks, 20);
        EXPECT_TRUE(ClickedItems.empty());
    }
    // The click moved the real cursor, so it is parked again for the tests that follow.
    SetCursorPos(2, 2);
}

TEST_F(MenuShown, AnItemChosenByKeyboardRunsAfterTheMenuHasClosed)
{
    Script = [](int tick) {
        if (tick != 3) return;
        HWND w = OpenMenuWindow();
        ASSERT_NE(w, nullptr);
        PressKey(w, VK_DOWN);  // 静止時０表示
        PressKey(w, VK_DOWN);  // 1 Timer
        PressKey(w, VK_DOWN);  // 2 Timer
        PressKey(w, VK_RETURN);
    };
    PopupTicking(Menu, 300, 300);
    ASSERT_EQ(ClickedItems.size(), 1u);
    EXPECT_EQ(ClickedItems[0], Timers[1]);
    // The handler saw no menu window, so it ran after the menu had closed, not from within the
    // menu's loop.
    EXPECT_FALSE(OpenAtClick);
    EXPECT_GE(TicksOpen, 3);
    EXPECT_EQ(TicksAtClick, Ticks);  // no tick between the choice and the click: it ran at once
}

TEST_F(MenuShown, AnExceptionOfTheChosenItemGoesToTheErrorBox)
{
    // The handler throws instead of running; the test checks that the message ends up in
    // gErrorBox.
    Close1->OnClick = [](TObject*) { throw EInvalidOperation("終了できません"); };
    Script = [](int tick) {
        if (tick != 2) return;
        HWND w = OpenMenuWindow();
        ASSERT_NE(w, nullptr);
        // With no entry selected, the up arrow selects the last entry, Close1.
        PressKey(w, VK_UP);
        PressKey(w, VK_RETURN);
    };
    PopupTicking(Menu, 300, 300);
    // Exactly one message is recorded, and it is cleared so later tests start with an empty box.
    ASSERT_EQ(gErrorBox.size(), 1u);
    EXPECT_EQ(Hex(gErrorBox[0]), Hex("終了できません"));
    gErrorBox.clear();
}

TEST_F(MenuShown, TheMenuOpensWithItsTopLeftCornerAtThePoint)
{
    const POINT points[] = {{300, 300}, {517, 211}};
    for (POINT pt : points) {
        SCOPED_TRACE(pt.x);
        RECT r{};
        // Captures r by reference and is replaced for each point, so each pass reads its own
        // rectangle.
        Script = [&](int tick) {
            if (tick != 2) return;
            if (HWND w = OpenMenuWindow()) GetWindowRect(w, &r);
            EndMenu();
        };
        PopupTicking(Menu, pt.x, pt.y);
        EXPECT_EQ(r.left, pt.x);
        EXPECT_EQ(r.top, pt.y);
        EXPECT_GT(r.bottom - r.top, 9 * 10);  // nine items and more
    }
}

TEST_F(MenuShown, ChangesWhileTheMenuIsOpenShowInIt)
{
    // N1 starts unchecked, so the check added while the menu is open changes the pixels.
    N1->SetChecked(false);
    std::vector<COLORREF> before0, before1, after0, after1;
    bool checkedInMenu = false;
    std::string textInMenu;
    // The entry rectangles are read on every tick, but pixels are grabbed only at tick 3 and tick
    // 8. That leaves five ticks, about 250 ms, for the menu to redraw.
    Script = [&](int tick) {
        HMENU h = Menu->Handle();
        RECT r0{}, r1{};
        GetMenuItemRect(nullptr, h, 0, &r0);
        GetMenuItemRect(nullptr, h, 1, &r1);
        if (tick == 3) {
            before0 = Grab(r0);
            before1 = Grab(r1);
            N1->SetChecked(true);
            Timers[0]->SetCaption("9 Timer 0秒");
        } else if (tick == 8) {
            after0 = Grab(r0);
            after1 = Grab(r1);
            checkedInMenu = Checked(h, 0);
            textInMenu = Entry(h, 1).Text;
            EndMenu();
        }
    };
    PopupTicking(Menu, 300, 300);
    EXPECT_TRUE(checkedInMenu);
    EXPECT_EQ(Hex(textInMenu), Hex("9 Timer 0秒"));
    ASSERT_FALSE(before0.empty());
    ASSERT_EQ(before0.size(), after0.size());
    ASSERT_EQ(before1.size(), after1.size());
    // The grabs differ only if the open menu repainted the changed entries.
    EXPECT_TRUE(before0 != after0) << "the check mark was not drawn";
    EXPECT_TRUE(before1 != after1) << "the new caption was not drawn";
}

// The open menu was sized when it appeared: entries added or moved under it
// would show as blanks, so it keeps its entries until it closes.
TEST_F(MenuShown, ItemsAddedOrHiddenWhileTheMenuIsOpenChangeItOnceItHasClosed)
{
    HMENU h = Menu->Handle();
    TMenuItem* added = nullptr;
    int countOpen = -1;
    std::string text2;
    std::vector<COLORREF> before, after;
    Script = [&](int tick) {
        RECT r0{};
        GetMenuItemRect(nullptr, h, 0, &r0);
        if (tick == 3) {
            before = Grab(r0);
            // Hiding one item and adding another while the menu is open leaves the real menu at
            // nine entries; both changes wait until it closes.
            Timers[0]->SetVisible(false);
            added = NewItem(Form, Menu->Items(), "added");
            countOpen = GetMenuItemCount(h);
            Timers[1]->SetCaption("two");  // its entry is still the third
            text2 = Entry(h, 2).Text;
            HWND w = OpenMenuWindow();
            ASSERT_NE(w, nullptr);
            // Two downs select entry 1, the entry of Timers[0], which is now hidden.
            PressKey(w, VK_DOWN);
            PressKey(w, VK_DOWN);  // the entry of the item now hidden
        } else if (tick == 8) {
            after = Grab(r0);
            HWND w = OpenMenuWindow();
            ASSERT_NE(w, nullptr);
            // Return chooses that entry; no item may run, because its item is hidden.
            PressKey(w, VK_RETURN);
        }
    };
    PopupTicking(Menu, 300, 300);
    EXPECT_TRUE(ClickedItems.empty()) << "a hidden item ran";
    EXPECT_EQ(countOpen, 9);
    EXPECT_EQ(text2, "two");
    ASSERT_FALSE(before.empty());
    // Entry 0's pixels match, so the open menu was not redrawn.
    EXPECT_TRUE(before == after) << "the open menu was redrawn from entries it has no place for";

    // After closing, the real menu has nine entries: N1, Timers[1] to Timers[6], Close1, then
    // added at place 8.
    ASSERT_EQ(GetMenuItemCount(h), 9);
    EXPECT_EQ(Entry(h, 1).ID, Timers[1]->Command());
    EXPECT_EQ(Entry(h, 1).Text, "two");
    EXPECT_EQ(Entry(h, 8).ID, added->Command());
}

TEST_F(MenuShown, AMenuFreedWhileOpenClosesAndPopupReturnsSafely)
{
    // The menu and its one item are both owned by the form: two components.
    auto* other = new TPopupMenu(Form);
    TMenuItem* item = NewItem(Form, other->Items(), "item");
    item->OnClick = [this](TObject* s) { Clicked(s); };
    HMENU h = other->Handle();
    int before = Form->ComponentCount();
    Script = [&](int tick) {
        if (tick != 2) return;
        HWND w = OpenMenuWindow();
        ASSERT_NE(w, nullptr);
        PressKey(w, VK_DOWN);
        PressKey(w, VK_RETURN);
        // The keys are only posted, so the menu is freed while still open, before it can handle
        // the choice.
        FreeComponent(other);
    };
    PopupTicking(other, 300, 300);
    EXPECT_TRUE(ClickedItems.empty());
    // The menu and its item are both gone from the form.
    EXPECT_EQ(Form->ComponentCount(), before - 2);
    EXPECT_EQ(OpenMenuWindow(), nullptr);
    EXPECT_FALSE(IsMenu(h));  // destroyed once it had closed
}

TEST_F(MenuShown, ASecondPopupWhileOneIsOpenDoesNothing)
{
    auto* other = new TPopupMenu(Form);
    NewItem(Form, other->Items(), "other");
    int otherPopups = 0;
    other->OnPopup = [&](TObject*) { ++otherPopups; };
    int ticksInside = -1;
    Script = [&](int tick) {
        if (tick == 2) {
            // Runs inside the first menu's loop. The call must return at once and must not raise
            // OnPopup.
            other->Popup(400, 400);
            ticksInside = Ticks;
        }
        if (tick == 4) EndMenu();
    };
    PopupTicking(Menu, 300, 300);
    EXPECT_EQ(otherPopups, 0);
    // No tick ran while the second Popup was in progress.
    EXPECT_EQ(ticksInside, 2);  // returned at once
    EXPECT_LE(Ticks, 5);
    FreeComponent(other);
}

TEST_F(MenuShown, TheRightClickOpensTheMenuOnlyWithAutoPopup)
{
    Form->PopupMenu = Menu;
    std::vector<bool> openInOnPopup;
    // Records whether a menu window already exists when OnPopup is raised.
    Menu->OnPopup = [&](TObject*) { openInOnPopup.push_back(OpenMenuWindow() != nullptr); };
    RECT r{};
    Script = [&](int tick) {
        if (tick != 2) return;
        if (HWND w = OpenMenuWindow()) GetWindowRect(w, &r);
        EndMenu();
    };
    HWND fw = Form->Handle();
    // Sends WM_CONTEXTMENU to the form, with the form as the window and a screen point. The send
    // is synchronous, so it returns only once any menu has closed.
    auto contextMenu = [&](int x, int y) {
        Ticks = TicksOpen = 0;
        Timer->SetEnabled(true);
        SendMessageA(fw, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(fw), MAKELPARAM(x, y));
        Timer->SetEnabled(false);
    };

    Menu->SetAutoPopup(false);
    // Screen (130,125) is client (30,25) on the borderless form at (100,100), which lies inside
    // the label's (20,20)-(80,40).
    contextMenu(130, 125);  // over the label
    EXPECT_TRUE(openInOnPopup.empty());
    // With AutoPopup off there is no OnPopup and no open menu.
    EXPECT_EQ(TicksOpen, 0);

    Menu->SetAutoPopup(true);
    contextMenu(130, 125);
    ASSERT_EQ(openInOnPopup.size(), 1u);
    EXPECT_FALSE(openInOnPopup[0]);  // raised before the menu shows
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 125);
    EXPECT_EQ(Menu->PopupComponent, Form);  // the label has no menu of its own

    // With its own menu set, the label becomes the PopupComponent.
    Label->PopupMenu = Menu;
    contextMenu(130, 125);
    EXPECT_EQ(Menu->PopupComponent, Label);

    // The menu key: at the window's top-left corner.
    contextMenu(-1, -1);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    // Three calls: none while AutoPopup was off, then three times with it on.
    EXPECT_EQ(openInOnPopup.size(), 3u);
}

// ---- form data ------------------------------------------------------------------------------

class TMenuForm : public TComponent {
public:
    explicit TMenuForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // Filled in by the reader from the objects of the same names in the form data.
    TPopupMenu* PopupMenu1 = nullptr;
    TPopupMenu* PopupMenu2 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* MStart1 = nullptr;
    TMenuItem* MStart2 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* Sub1 = nullptr;
    TMenuItem* Sub1a = nullptr;
    std::vector<std::string> Calls;
    // Records the sender's name, which shows the reader bound this handler with the item as
    // sender.
    void N1Click(TObject* Sender) { Calls.push_back("N1Click " + static_cast<TComponent*>(Sender)->GetName()); }
    void MStart1Click(TObject*) { Calls.push_back("MStart1Click"); }
};

// Maps the field and method names the form data uses onto the members.
PUBLISHED(TMenuForm, TComponent)
{
    p.Field("PopupMenu1", &TMenuForm::PopupMenu1);
    p.Field("PopupMenu2", &TMenuForm::PopupMenu2);
    p.Field("N1", &TMenuForm::N1);
    p.Field("MStart1", &TMenuForm::MStart1);
    p.Field("MStart2", &TMenuForm::MStart2);
    p.Field("N2", &TMenuForm::N2);
    p.Field("Sub1", &TMenuForm::Sub1);
    p.Field("Sub1a", &TMenuForm::Sub1a);
    p.Method("N1Click", &TMenuForm::N1Click);
    p.Method("MStart1Click", &TMenuForm::MStart1Click);
}

// PopupMenu1 stores AutoPopup = False. Sub1a uses GroupIndex 255, the largest byte value, and is
// hidden inside a disabled item. PopupMenu2 has no items.
const char* const kMenuForm = u8R"(object MenuForm1: TMenuForm
  object PopupMenu1: TPopupMenu
    AutoPopup = False
    object N1: TMenuItem
      Caption = '静止時０表示'
      Checked = True
      OnClick = N1Click
    end
    object MStart1: TMenuItem
      Caption = 'Endスタート'
      Checked = True
      RadioItem = True
      GroupIndex = 1
      OnClick = MStart1Click
    end
    object MStart2: TMenuItem
      Caption = 'Homeリセット'
      RadioItem = True
      GroupIndex = 1
    end
    object N2: TMenuItem
      Caption = '-'
    end
    object Sub1: TMenuItem
      Caption = 'Sub'
      Enabled = False
      object Sub1a: TMenuItem
        Caption = 'Inner'
        GroupIndex = 255
        Visible = False
      end
    end
  end
  object PopupMenu2: TPopupMenu
  end
end
)";

std::string WriteForm(TComponent* root)
{
    TMemoryStream m;
    // Writes the form in binary into memory, then copies out exactly GetSize bytes.
    TWriter(m).WriteRootComponent(root);
    return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.GetSize()));
}

TOwned<TMenuForm> ReadForm(const std::string& bytes)
{
    TOwned<TMenuForm> form(new TMenuForm);
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    // The position goes back to 0 after writing, so the reader starts at the first byte.
    m.SetPosition(0);
    TReader(m).ReadRootComponent(form.get());
    return form;
}

void ExpectMenuForm(TMenuForm* f)
{
    // ASSERT stops here if any field stayed null, before later checks dereference it.
    ASSERT_TRUE(f->PopupMenu1 && f->PopupMenu2 && f->N1 && f->MStart1 && f->MStart2 && f->N2 && f->Sub1 && f->Sub1a);
    EXPECT_FALSE(f->PopupMenu1->GetAutoPopup());
    // PopupMenu2 sets no AutoPopup in the data, so it keeps the default, true.
    EXPECT_TRUE(f->PopupMenu2->GetAutoPopup());
    EXPECT_EQ(f->PopupMenu2->Items()->Count(), 0);
    TMenuItem* root = f->PopupMenu1->Items();
    ASSERT_EQ(root->Count(), 5);
    const TMenuItem* order[] = {f->N1, f->MStart1, f->MStart2, f->N2, f->Sub1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(root->Items(i), order[i]) << i;
    ASSERT_EQ(f->Sub1->Count(), 1);
    EXPECT_EQ(f->Sub1->Items(0), f->Sub1a);
    // An item two levels down still reports the top popup as its menu.
    EXPECT_EQ(f->Sub1a->GetMenu(), f->PopupMenu1);
    // Every item is the form's, wherever it hangs.
    EXPECT_EQ(f->Sub1a->GetOwner(), f);

    EXPECT_EQ(Hex(f->N1->GetCaption()), Hex("静止時０表示"));
    EXPECT_TRUE(f->N1->GetChecked());
    EXPECT_FALSE(f->N1->GetRadioItem());
    EXPECT_TRUE(f->MStart1->GetChecked());
    EXPECT_TRUE(f->MStart1->GetRadioItem());
    EXPECT_EQ(f->MStart1->GetGroupIndex(), 1);
    EXPECT_FALSE(f->MStart2->GetChecked());
    EXPECT_TRUE(f->MStart2->GetRadioItem());
    EXPECT_TRUE(f->N2->IsLine());
    EXPECT_FALSE(f->Sub1->GetEnabled());
    EXPECT_TRUE(f->Sub1->GetVisible());
    EXPECT_FALSE(f->Sub1a->GetVisible());
    EXPECT_EQ(f->Sub1a->GetGroupIndex(), 255);

    // Cleared because the same form may already have been checked once.
    f->Calls.clear();
    f->N1->Click();
    f->MStart1->Click();
    f->MStart2->Click();  // no handler
    ASSERT_EQ(f->Calls.size(), 2u);
    EXPECT_EQ(f->Calls[0], "N1Click N1");
    EXPECT_EQ(f->Calls[1], "MStart1Click");
    // The radio group works in what was read.
    f->MStart2->SetChecked(true);
    EXPECT_FALSE(f->MStart1->GetChecked());
    // Gives MStart1 its check back, so the form matches the data again before it is written out.
    f->MStart1->SetChecked(true);
}

TEST(MenuFormData, MenusRoundTripThroughTheFormReaderAndWriter)
{
    TOwned<TMenuForm> fromText(new TMenuForm);
    // The text form is parsed and read first; its binary write is the reference for the rest.
    TReader(ParseFormText(kMenuForm, "menu.frm")).ReadRootComponent(fromText.get());
    {
        SCOPED_TRACE("text");
        ExpectMenuForm(fromText.get());
    }

    std::string bytes = WriteForm(fromText.get());
    // Defaults are not written: only PopupMenu1 stores AutoPopup.
    size_t first = bytes.find("AutoPopup");
    ASSERT_NE(first, std::string::npos);
    // No second AutoPopup appears in the bytes, because PopupMenu2's true is the default and is
    // left out.
    EXPECT_EQ(bytes.find("AutoPopup", first + 1), std::string::npos);

    TOwned<TMenuForm> fromBinary = ReadForm(bytes);
    {
        SCOPED_TRACE("binary");
        ExpectMenuForm(fromBinary.get());
    }
    // Writing what was read back from binary gives the same bytes.
    EXPECT_EQ(WriteForm(fromBinary.get()), bytes);
}

TEST(MenuFormData, AGroupIndexOutsideAByteIsAReadError)
{
    // 256 is one past the byte range and -1 one below it; both must fail.
    for (const char* value : {"256", "-1"}) {
        SCOPED_TRACE(value);
        std::string text = std::string(u8R"(object MenuForm1: TMenuForm
  object PopupMenu1: TPopupMenu
    object N1: TMenuItem
      GroupIndex = )") + value + "\n    end\n  end\nend\n";
        TOwned<TMenuForm> f(new TMenuForm);
        // The out-of-range value raises EReadError while reading.
        EXPECT_THROW(TReader(ParseFormText(text, "menu.frm")).ReadRootComponent(f.get()), EReadError);
    }
}

}  // namespace
