#include "Menus.h"

#include <algorithm>
#include <exception>

#include "Application.h"
#include "TypInfo.h"

namespace {

// ---- command identifiers --------------------------------------------------------------

// The menu hands back the identifier of the chosen entry; this table turns it
// into the item, or into nothing when the item was freed while the menu was
// open. Identifiers stay within 16 bits, as menu commands do everywhere.
// The table is never destroyed: the forms owned by the application, and so
// their menu items, are freed during the static destruction at exit, after a
// function-local table would already be gone.
std::vector<TMenuItem*>& Commands()
{
    static std::vector<TMenuItem*>* commands = new std::vector<TMenuItem*>;
    return *commands;
}

UINT AllocCommand(TMenuItem* item)
{
    std::vector<TMenuItem*>& c = Commands();
    auto free = std::find(c.begin(), c.end(), nullptr);
    if (free != c.end()) {
        *free = item;
        return static_cast<UINT>(free - c.begin()) + 1;
    }
    if (c.size() >= 0xFFFF) throw EOutOfResources("メニュー項目が多すぎます");
    c.push_back(item);
    return static_cast<UINT>(c.size());
}

void ReleaseCommand(UINT id)
{
    std::vector<TMenuItem*>& c = Commands();
    if (id >= 1 && id <= c.size()) c[id - 1] = nullptr;
}

TMenuItem* ItemOfCommand(UINT id)
{
    std::vector<TMenuItem*>& c = Commands();
    return id >= 1 && id <= c.size() ? c[id - 1] : nullptr;
}

// ---- the open menu ----------------------------------------------------------------------

// A thread shows one menu at a time. While it is open, its handles must stay
// valid even when a handler that the menu's loop serves (a timer tick) frees
// the items or the whole menu: they are destroyed once the menu has closed.
int gTrackDepth = 0;
std::vector<HMENU> gDeadMenus;
std::vector<HWND> gDeadWindows;

void DestroyMenuLater(HMENU h)
{
    if (gTrackDepth > 0) gDeadMenus.push_back(h);
    else DestroyMenu(h);
}

void DestroyWindowLater(HWND h)
{
    if (gTrackDepth > 0) gDeadWindows.push_back(h);
    else DestroyWindow(h);
}

// Items whose entries changed while a menu was open. The open menu was sized
// when it appeared and would show entries added or moved meanwhile as blanks,
// so it keeps its entries until it has closed.
std::vector<TMenuItem*> gDirty;

void DestroyDeferred()
{
    for (HMENU h : gDeadMenus) DestroyMenu(h);
    gDeadMenus.clear();
    for (HWND h : gDeadWindows) DestroyWindow(h);
    gDeadWindows.clear();
}

// An open menu does not repaint itself when its entries change: a caption or
// check mark changed by a handler while the menu is open (a tick) shows only
// when its windows are told. They are painted at once, because the menu's own
// loop does not reliably get round to a mere invalidation.
BOOL CALLBACK RepaintMenuWindow(HWND h, LPARAM)
{
    char cls[16];
    if (GetClassNameA(h, cls, sizeof cls) && lstrcmpA(cls, "#32768") == 0)
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return TRUE;
}

void RepaintOpenMenus()
{
    if (gTrackDepth > 0) EnumThreadWindows(GetCurrentThreadId(), &RepaintMenuWindow, 0);
}

const char* const kOwnerClass = "TPopupMenuOwner";

// The control under a screen point that carries the menu: the control itself
// or its nearest parent, as the right click's own search goes.
TComponent* ControlCarrying(const TPopupMenuHook* menu, POINT sp)
{
    for (HWND h = WindowFromPoint(sp); h; h = GetAncestor(h, GA_PARENT)) {
        TWinControl* w = TWinControl::FromHandle(h);
        if (!w) continue;
        POINT cp = sp;
        ScreenToClient(h, &cp);
        TControl* c = w->ControlAtPos(cp);
        for (TControl* q = c ? c : w; q; q = q->GetParent())
            if (q->PopupMenu == menu) return q;
        return nullptr;
    }
    return nullptr;
}

}  // namespace

// ---- TMenuItem ----------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner)
{
    FCommand = AllocCommand(this);
}

TMenuItem::~TMenuItem()
{
    if (FParent) FParent->Detach(this);
    // Sub-items go with their parent, whoever owns them.
    std::vector<TMenuItem*> items;
    items.swap(FItems);
    for (TMenuItem* c : items) c->FParent = nullptr;
    if (FHandle) {
        // Emptied first, so destroying the menu never takes a sub-menu that
        // another item still owns.
        while (GetMenuItemCount(FHandle) > 0) RemoveMenu(FHandle, 0, MF_BYPOSITION);
    }
    for (auto it = items.rbegin(); it != items.rend(); ++it) FreeComponent(*it);
    if (FHandle) DestroyMenuLater(FHandle);
    gDirty.erase(std::remove(gDirty.begin(), gDirty.end(), this), gDirty.end());
    ReleaseCommand(FCommand);
}

void TMenuItem::SetCaption(const std::string& value)
{
    if (value == FCaption) return;
    FCaption = value;
    UpdateEntry();
}

void TMenuItem::SetChecked(bool value)
{
    if (value == FChecked) return;
    FChecked = value;
    if (value && FRadioItem) ClearSiblings();
    UpdateEntry();
}

void TMenuItem::SetRadioItem(bool value)
{
    if (value == FRadioItem) return;
    FRadioItem = value;
    if (value && FChecked) ClearSiblings();
    UpdateEntry();
}

void TMenuItem::SetGroupIndex(uint8_t value)
{
    if (value == FGroupIndex) return;
    FGroupIndex = value;
    if (FRadioItem && FChecked) ClearSiblings();
}

void TMenuItem::SetEnabled(bool value)
{
    if (value == FEnabled) return;
    FEnabled = value;
    UpdateEntry();
}

void TMenuItem::SetVisible(bool value)
{
    if (value == FVisible) return;
    FVisible = value;
    // A hidden item has no entry, so the positions of those after it move.
    if (FParent) FParent->Rebuild();
}

void TMenuItem::ClearSiblings()
{
    if (!FParent) return;
    for (TMenuItem* s : FParent->FItems) {
        if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex && s->FChecked) {
            s->FChecked = false;
            s->UpdateEntry();
        }
    }
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count()) throw EMenuError(Format("メニュー項目の位置 %d は範囲外です", index));
    return FItems[static_cast<size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TPopupMenu* TMenuItem::GetMenu() const
{
    const TMenuItem* root = this;
    while (root->FParent) root = root->FParent;
    return root->FMenu;
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item) throw EMenuError("メニュー項目がありません");
    if (item->FParent || item->FMenu)
        throw EMenuError(Format("メニュー項目 %s はすでにメニューに入っています", item->GetName().c_str()));
    for (const TMenuItem* p = this; p; p = p->FParent)
        if (p == item) throw EMenuError(Format("メニュー項目 %s をそれ自身の中に入れることはできません", item->GetName().c_str()));
    if (index < 0 || index > Count()) throw EMenuError(Format("メニュー項目の位置 %d は範囲外です", index));
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    StructureChanged();
}

void TMenuItem::Delete(int index)
{
    TMenuItem* item = Items(index);
    FItems.erase(FItems.begin() + index);
    item->FParent = nullptr;
    StructureChanged();
}

void TMenuItem::Detach(TMenuItem* item)
{
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
}

void TMenuItem::Click()
{
    if (FEnabled && OnClick) OnClick(this);
}

HMENU TMenuItem::Handle()
{
    if (!FHandle) {
        FHandle = CreatePopupMenu();
        if (!FHandle) throw EOutOfResources("メニューを作れません");
        Rebuild();
    }
    return FHandle;
}

void TMenuItem::FillInfo(MENUITEMINFOA& mi)
{
    mi = MENUITEMINFOA{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    if (IsLine()) {
        mi.fType = MFT_SEPARATOR;
    } else {
        mi.fMask |= MIIM_STRING;
        mi.fType = MFT_STRING | (FRadioItem ? MFT_RADIOCHECK : 0);
        mi.dwTypeData = const_cast<char*>(FCaption.c_str());
        mi.cch = static_cast<UINT>(FCaption.size());
    }
    mi.fState = (FChecked ? MFS_CHECKED : MFS_UNCHECKED) | (FEnabled ? MFS_ENABLED : MFS_GRAYED);
    mi.wID = FCommand;
    mi.hSubMenu = FItems.empty() ? nullptr : Handle();
}

void TMenuItem::UpdateEntry()
{
    if (!FParent || !FParent->FHandle || !FVisible) return;
    // By identifier: while a menu is open its entries may lag behind the items.
    MENUITEMINFOA mi;
    FillInfo(mi);
    SetMenuItemInfoA(FParent->FHandle, FCommand, FALSE, &mi);
    RepaintOpenMenus();
}

void TMenuItem::Rebuild()
{
    if (!FHandle) return;
    if (gTrackDepth > 0) {
        if (std::find(gDirty.begin(), gDirty.end(), this) == gDirty.end()) gDirty.push_back(this);
        return;
    }
    // RemoveMenu, not DeleteMenu: the sub-menus belong to their items.
    while (GetMenuItemCount(FHandle) > 0) RemoveMenu(FHandle, 0, MF_BYPOSITION);
    UINT pos = 0;
    for (TMenuItem* c : FItems) {
        if (!c->FVisible) continue;
        MENUITEMINFOA mi;
        c->FillInfo(mi);
        InsertMenuItemA(FHandle, pos++, TRUE, &mi);
    }
}

void TMenuItem::RebuildDeferred()
{
    std::vector<TMenuItem*> dirty;
    dirty.swap(gDirty);
    for (TMenuItem* m : dirty) m->Rebuild();
}

void TMenuItem::StructureChanged()
{
    Rebuild();
    // Gaining the first sub-item or losing the last changes this item's own
    // entry into a sub-menu or back.
    UpdateEntry();
}

// ---- TPopupMenu ------------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr))
{
    FItems->FMenu = this;
}

TPopupMenu::~TPopupMenu()
{
    *FAlive = false;
    // Freed by a handler while it is open: the menu closes, and Popup, when
    // it returns, touches nothing of it.
    if (FTracking) EndMenu();
    FreeComponent(FItems);
    if (FOwnerWindow) DestroyWindowLater(FOwnerWindow);
}

HWND TPopupMenu::OwnerWindow()
{
    if (!FOwnerWindow) {
        HINSTANCE inst = GetModuleHandleA(nullptr);
        WNDCLASSA wc{};
        if (!GetClassInfoA(inst, kOwnerClass, &wc)) {
            wc = WNDCLASSA{};
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = inst;
            wc.lpszClassName = kOwnerClass;
            RegisterClassA(&wc);
        }
        FOwnerWindow = CreateWindowExA(WS_EX_TOOLWINDOW, kOwnerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       inst, nullptr);
        if (!FOwnerWindow) throw EOutOfResources("メニューのウィンドウを作れません");
    }
    return FOwnerWindow;
}

// The menu has an owner window of its own, so it works over any window, ours
// or not. The menu's modal loop serves sent messages, so the timers' hand-overs
// go on while it is open. The chosen item runs only after the menu has closed
// and its loop has ended, as a command posted by the menu would.
void TPopupMenu::Popup(int X, int Y)
{
    if (gTrackDepth > 0) return;  // one open menu per thread
    PopupComponent = ControlCarrying(this, POINT{X, Y});
    if (OnPopup) OnPopup(this);
    HMENU menu = Handle();
    HWND owner = OwnerWindow();
    // A menu whose owner is not in the foreground stays open when the user
    // clicks elsewhere. When one of this thread's windows is active it already
    // is, and taking the activation away from it would cost it the keyboard.
    HWND fg = GetForegroundWindow();
    if (!fg || GetWindowThreadProcessId(fg, nullptr) != GetCurrentThreadId()) SetForegroundWindow(owner);

    std::shared_ptr<bool> alive = FAlive;
    FTracking = true;
    ++gTrackDepth;
    UINT cmd = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, X, Y, 0, owner, nullptr));
    // Lets the owner's queue run once, so the next menu's loop starts clean.
    PostMessageA(owner, WM_NULL, 0, 0);
    if (--gTrackDepth == 0) {
        DestroyDeferred();
        TMenuItem::RebuildDeferred();
    }
    if (!*alive) return;
    FTracking = false;

    // What a handler did to the chosen item while the menu was open counts.
    TMenuItem* item = cmd ? ItemOfCommand(cmd) : nullptr;
    if (!item || item->GetMenu() != this) return;
    for (const TMenuItem* m = item; m; m = m->GetParent())
        if (!m->GetVisible()) return;
    try {
        item->Click();
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}

// ---- published -------------------------------------------------------------------------------

PUBLISHED(TMenuItem, TComponent)
{
    p.String("Caption", &TMenuItem::GetCaption, &TMenuItem::SetCaption);
    p.Bool("Checked", &TMenuItem::GetChecked, &TMenuItem::SetChecked, false);
    p.Bool("RadioItem", &TMenuItem::GetRadioItem, &TMenuItem::SetRadioItem, false);
    p.Int(
        "GroupIndex", [](TMenuItem* m) -> int64_t { return m->GetGroupIndex(); },
        [](TMenuItem* m, int64_t v) {
            if (v < 0 || v > 255)
                throw EReadError(Format("%s.GroupIndex の値 %d は 0..255 の範囲外です", m->GetName().c_str(),
                                        static_cast<int>(v)));
            m->SetGroupIndex(static_cast<uint8_t>(v));
        },
        0);
    p.Bool("Enabled", &TMenuItem::GetEnabled, &TMenuItem::SetEnabled, true);
    p.Bool("Visible", &TMenuItem::GetVisible, &TMenuItem::SetVisible, true);
    p.Event("OnClick", &TMenuItem::OnClick, &TMenuItem::OnClick);
    // Stored inside the menu when it hangs from the menu's root item, inside
    // its parent item otherwise.
    p.Nesting(
        [](TMenuItem* m) -> TComponent* {
            TMenuItem* parent = m->GetParent();
            if (!parent) return nullptr;
            if (!parent->GetParent() && parent->GetMenu()) return parent->GetMenu();
            return parent;
        },
        [](TMenuItem* m, TComponent* parent) {
            if (auto* menu = dynamic_cast<TPopupMenu*>(parent)) menu->Items()->Add(m);
            else if (auto* item = dynamic_cast<TMenuItem*>(parent)) item->Add(m);
        });
}

PUBLISHED(TPopupMenu, TComponent)
{
    p.Bool("AutoPopup", &TPopupMenu::GetAutoPopup, &TPopupMenu::SetAutoPopup, true);
}
