/*
 * Implements the radio group and the timer. The radio group keeps one TGroupButton per line of
 * Items, rebuilt through the items' OnChange handler. FItemIndex alone decides which button is
 * checked: UpdateChecks copies it to every button and to the tab stops, and ArrangeButtons
 * recomputes the bounds whenever the size, font, column count or item count changes. Each button
 * reports clicks and arrow keys back to the group through SetItemIndex and MoveSelection. The
 * timer owns a hidden message-only window whose user data points back at it, so WM_TIMER reaches
 * OnTimer; setting Enabled or Interval restarts the system timer.
 */
#include "ExtCtrls.h"

#include <algorithm>

#include "Application.h"
#include "TypInfo.h"

// One item's radio button. The group decides which one is checked; the
// button only reports a click and the arrow keys.
class TRadioGroup::TGroupButton : public TButtonControl {
public:
    // The group is both the owner and the parent, so the group's component list frees the button.
    TGroupButton(TRadioGroup* group, int index) : TButtonControl(group), FGroup(group), FIndex(index)
    {
        ControlStyle = csDoubleClicks;
        SetParent(group);
    }

    void SetChecked(bool value)
    {
        // FChecked keeps the state while no window exists yet; CreateWnd sends it once the handle
        // is made.
        FChecked = value;
        if (HandleAllocated()) SendMessageA(Handle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    void Dispatch(TMessage& Message) override
    {
        switch (Message.Msg) {
        case CN_COMMAND: {
            WORD code = HIWORD(Message.WParam);
            // A radio button reports the second press of a double click apart.
            if (code == BN_CLICKED || code == BN_DOUBLECLICKED) FGroup->SetItemIndex(FIndex);
            // The command is consumed here and never reaches the base Dispatch.
            Message.Result = 0;
            return;
        }
        case CN_KEYDOWN:
            switch (Message.WParam) {
            case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
                // Alt with an arrow is left to the base class's handling.
                if (KeyboardShiftState() & ssAlt) break;
                // Right and Down move forward, Left and Up move back; MoveSelection wraps around
                // at the ends.
                FGroup->MoveSelection(FIndex, Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN);
                Message.Result = 1;
                return;
            default: break;
            }
            break;
        default: break;
        }
        TButtonControl::Dispatch(Message);
    }

protected:
    void CreateParams(TCreateParams& Params) override
    {
        TButtonControl::CreateParams(Params);
        Params.Style |= BS_RADIOBUTTON;  // not automatic: the group checks it
    }
    void CreateWnd() override
    {
        TButtonControl::CreateWnd();
        // The window may be created after SetChecked ran, so the stored state is sent to the new
        // handle.
        SendMessageA(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    }

private:
    TRadioGroup* FGroup;
    int FIndex;
    bool FChecked = false;
};

TRadioGroup::TRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner), FItems(new TStrings)
{
    // Every change to the item list rebuilds the buttons and their captions.
    FItems->OnChange = [this](TObject*) { UpdateButtons(); };
}

TRadioGroup::~TRadioGroup()
{
    // Detached before the list is deleted, so the lambda that captures this is not called from
    // here on.
    FItems->OnChange = nullptr;
    // The buttons are the group's components: its destructor frees them.
    delete FItems;
}

TButtonControl* TRadioGroup::Buttons(int index) const
{
    if (index < 0 || index >= ButtonCount()) throw EListError(Format("ボタンのインデックスが範囲外です (%d)", index));
    return FButtons[static_cast<size_t>(index)];
}

void TRadioGroup::SetItemIndex(int value)
{
    // While the form is read the items may come later: put in range by Loaded.
    if (InState(csLoading)) {
        FItemIndex = value;
        return;
    }
    // Clamped: with 3 items, 7 becomes 2 and -5 becomes -1; with no items every value becomes -1.
    value = std::min(std::max(value, -1), FItems->Count() - 1);
    // An unchanged index raises no OnClick, so clicking the button that is already checked does
    // nothing.
    if (value == FItemIndex) return;
    FItemIndex = value;
    UpdateChecks();
    // OnClick comes after the checks are updated, so a handler sees the new state.
    Click();
}

void TRadioGroup::SetColumns(int value)
{
    // For example, 0 becomes 1 and 20 becomes 16.
    value = std::min(std::max(value, 1), 16);
    if (value == FColumns) return;
    FColumns = value;
    ArrangeButtons();
}

void TRadioGroup::Loaded()
{
    TCustomGroupBox::Loaded();
    // An index stored during loading, possibly before the items arrived, is clamped now: 5 with 3
    // items becomes 2.
    FItemIndex = std::min(std::max(FItemIndex, -1), FItems->Count() - 1);
    UpdateChecks();
}

void TRadioGroup::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomGroupBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    ArrangeButtons();
}

void TRadioGroup::FontChanged()
{
    TCustomGroupBox::FontChanged();
    ArrangeButtons();
}

// One button per item, reused where there is one.
void TRadioGroup::UpdateButtons()
{
    int n = FItems->Count();
    // Buttons are removed from the end, so every remaining button's FIndex still equals its
    // position.
    while (ButtonCount() > n) {
        TGroupButton* b = FButtons.back();
        FButtons.pop_back();
        FreeComponent(b);
    }
    while (ButtonCount() < n) FButtons.push_back(new TGroupButton(this, ButtonCount()));
    for (int i = 0; i < n; ++i) FButtons[static_cast<size_t>(i)]->SetCaption(FItems->Strings(i));
    // Only the upper end needs lowering here; with no items this gives -1. While loading, Loaded
    // clamps instead.
    if (!InState(csLoading)) FItemIndex = std::min(FItemIndex, n - 1);
    ArrangeButtons();
    UpdateChecks();
}

// The items fill the columns top to bottom, in the space below the caption.
void TRadioGroup::ArrangeButtons()
{
    int n = ButtonCount();
    if (n == 0) return;
    // Rows are rounded up: 5 items in 2 columns give 3 rows, the second column holding items 3 and
    // 4.
    int rows = (n + FColumns - 1) / FColumns;
    int captionHeight = CaptionHeight();
    // Never negative, even on a group narrower than 10 pixels.
    int columnWidth = std::max((GetWidth() - 10) / FColumns, 0);
    int space = std::max(GetHeight() - captionHeight - 5, 0);
    // Example: height 100, caption 15 gives space 80; with 3 rows, rowHeight is 26 and the
    // leftover 2 pixels split to put top at 17, so rows start at 17, 43 and 69.
    int rowHeight = space / rows;
    int top = captionHeight + 1 + (space % rows) / 2;
    // Item i goes to column i / rows and row i % rows, with the first column 8 pixels in.
    for (int i = 0; i < n; ++i)
        FButtons[static_cast<size_t>(i)]->SetBounds(8 + (i / rows) * columnWidth, top + (i % rows) * rowHeight,
                                                    columnWidth, rowHeight);
}

// Tab enters the group at the checked item, or the first when none is.
void TRadioGroup::UpdateChecks()
{
    for (int i = 0; i < ButtonCount(); ++i) {
        TGroupButton* b = FButtons[static_cast<size_t>(i)];
        b->SetChecked(i == FItemIndex);
        b->SetTabStop(FItemIndex < 0 ? i == 0 : i == FItemIndex);
    }
}

void TRadioGroup::MoveSelection(int from, bool forward)
{
    int n = ButtonCount();
    if (n == 0) return;
    // Wraps both ways: with 4 buttons, backward from 0 gives ((-1 % 4) + 4) % 4 = 3, and forward
    // from 3 gives 0.
    int to = ((from + (forward ? 1 : -1)) % n + n) % n;
    TGroupButton* b = FButtons[static_cast<size_t>(to)];
    // A button that cannot take focus stops the move, and the selection stays where it is.
    if (!b->CanFocus()) return;
    b->SetFocus();
    // Focus moves first, then the index changes and raises OnClick.
    SetItemIndex(to);
}

// ---- published ------------------------------------------------------------------------------

using TGroupButton = TRadioGroup::TGroupButton;
// The button publishes nothing of its own beyond its base class's properties.
PUBLISHED(TGroupButton, TButtonControl) {}

// The items come before the index, which they bound.
PUBLISHED(TRadioGroup, TCustomGroupBox)
{
    p.Int("Columns", &TRadioGroup::GetColumns, &TRadioGroup::SetColumns, 1);
    p.Strings("Items", &TRadioGroup::GetItems);
    p.Int("ItemIndex", &TRadioGroup::GetItemIndex, &TRadioGroup::SetItemIndex, -1);
}

// ---- TTimer -------------------------------------------------------------------------------------

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    // The window class is registered once, when the first timer is made.
    static bool registered = false;
    HINSTANCE inst = GetModuleHandleA(nullptr);
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &TTimer::WndProc;
        wc.hInstance = inst;
        wc.lpszClassName = "KzTimerWindow";
        RegisterClassA(&wc);
        registered = true;
    }
    // HWND_MESSAGE makes a window that is never shown and only receives messages.
    FWindow = CreateWindowExA(0, "KzTimerWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
    if (!FWindow) throw EOutOfResources("タイマーのウィンドウを作成できません");
    // The window procedure finds its timer through this pointer.
    SetWindowLongPtrA(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TTimer::~TTimer()
{
    // Timer id 1 is the only timer this window ever gets.
    KillTimer(FWindow, 1);
    DestroyWindow(FWindow);
}

void TTimer::SetEnabled(bool value)
{
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned value)
{
    FInterval = value;
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    KillTimer(FWindow, 1);
    // Killing first makes every change restart the period; no timer runs at design time or with
    // Interval 0.
    if (FEnabled && FInterval > 0 && !InState(csDesigning)) SetTimer(FWindow, 1, FInterval, nullptr);
}

// No exception leaves the window procedure: the error box shows it.
LRESULT CALLBACK TTimer::WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_TIMER) {
        auto* t = reinterpret_cast<TTimer*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (t && t->OnTimer) {
            try {
                t->OnTimer(t);
            } catch (...) {
                Application->HandleException(std::current_exception());
            }
        }
        // WM_TIMER is answered here; every other message goes to the default procedure.
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}
