// Menu items with their sub-items, and the pop-up menu shown as a real
// system menu.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "SysUtils.h"

DECLARE_EXCEPTION(EMenuError, Exception);

class TPopupMenu;

// One entry of a menu. A form owns its items; in the menu they are children
// of the menu's root item or of a parent item. Once the real menu exists,
// every change shows in it, also while it is open.
class TMenuItem : public TComponent {
    friend class TPopupMenu;

public:
    explicit TMenuItem(TComponent* AOwner);
    // Leaves its parent and frees its sub-items.
    ~TMenuItem() override;

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& value);  // "-" makes a separator
    bool IsLine() const { return FCaption == "-"; }
    bool GetChecked() const { return FChecked; }
    // Checking a radio item clears the other radio items of its group under the same parent.
    void SetChecked(bool value);
    bool GetRadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value);
    uint8_t GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(uint8_t value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);

    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int index) const;  // raises EMenuError outside 0..Count-1
    int IndexOf(const TMenuItem* item) const;  // -1 when it is not a sub-item
    TMenuItem* GetParent() const { return FParent; }
    // The pop-up menu whose tree holds the item, or null.
    TPopupMenu* GetMenu() const;

    // An item belongs to one parent at a time and never inside itself.
    void Add(TMenuItem* item) { Insert(Count(), item); }
    void Insert(int index, TMenuItem* item);  // index 0..Count
    // Takes the sub-item out of the list; it is not freed.
    void Delete(int index);

    // Runs OnClick when the item is enabled.
    virtual void Click();

    // The item's identifier in the real menu.
    UINT Command() const { return FCommand; }
    // The real sub-menu of this item's entries, built on first use.
    HMENU Handle();

    TNotifyEvent OnClick;

private:
    void ClearSiblings();
    void Detach(TMenuItem* item);
    void UpdateEntry();  // this item's entry in its parent's real menu
    void Rebuild();      // the entries of this item's own real menu
    static void RebuildDeferred();  // what changed while a menu was open
    void FillInfo(MENUITEMINFOA& mi);
    void StructureChanged();

    std::string FCaption;
    bool FChecked = false;
    bool FRadioItem = false;
    bool FEnabled = true;
    bool FVisible = true;
    uint8_t FGroupIndex = 0;
    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;
    TPopupMenu* FMenu = nullptr;  // set on a menu's root item only
    HMENU FHandle = nullptr;      // owned; built by Handle()
    UINT FCommand = 0;
};

class TPopupMenu : public TComponent, public TPopupMenuHook {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    TMenuItem* Items() const { return FItems; }  // the root item
    // Whether a right click or the menu key on its control opens it.
    bool GetAutoPopup() const override { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }

    // Shows the menu with its top-left corner at the screen point and returns
    // once it has closed; the chosen item's OnClick runs after that.
    void Popup(int X, int Y) override;
    // The control under the point of the last Popup that carries this menu, or null.
    TComponent* PopupComponent = nullptr;
    // Raised before the menu is shown.
    TNotifyEvent OnPopup;

    HMENU Handle() { return FItems->Handle(); }

private:
    HWND OwnerWindow();

    TMenuItem* FItems;
    bool FAutoPopup = true;
    HWND FOwnerWindow = nullptr;  // hidden; the open menu's owner
    bool FTracking = false;       // this menu is open now
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
