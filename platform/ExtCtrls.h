// Extra controls: the radio group.
#pragma once
#include <vector>

#include "Classes.h"
#include "StdCtrls.h"

// A group box with one radio button per item, laid out in Columns columns
// (filled top to bottom). ItemIndex is the checked item, -1 for none; a
// value outside -1 .. Count - 1 is brought to the nearer end. A change of
// it, by code or by the user, raises OnClick. The arrow keys move the
// selection among the items; Tab enters the group at the checked item (or
// the first one).
class TRadioGroup : public TCustomGroupBox {
public:
    explicit TRadioGroup(TComponent* AOwner);
    ~TRadioGroup() override;

    TStrings* GetItems() const { return FItems; }
    void SetItems(const TStrings& value) { FItems->Assign(value); }
    int GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    int GetColumns() const { return FColumns; }
    void SetColumns(int value);  // 1..16
    // The button of an item (a real BUTTON window once the group has one).
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    TButtonControl* Buttons(int index) const;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Loaded() override;

    class TGroupButton;  // defined with the group's code

protected:
    void FontChanged() override;

private:
    friend class TGroupButton;
    void UpdateButtons();
    void ArrangeButtons();
    void UpdateChecks();
    void MoveSelection(int from, bool forward);

    TStrings* FItems;
    std::vector<TGroupButton*> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
};

// A timer of the message loop: OnTimer comes on the user-interface thread
// every Interval milliseconds while Enabled (and Interval > 0). Changing
// Interval or Enabled starts the period again.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);
    unsigned GetInterval() const { return FInterval; }
    void SetInterval(unsigned value);

    TNotifyEvent OnTimer;

private:
    static LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    void UpdateTimer();

    HWND FWindow = nullptr;  // message-only window that receives WM_TIMER
    bool FEnabled = true;
    unsigned FInterval = 1000;
};
