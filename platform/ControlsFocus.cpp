// Focus and dialog keys of the windowed control: the keys handed to the
// form, the tab order, taking and moving the focus, and the input method.
#include "Controls.h"

#include <imm.h>

#include <algorithm>

#include "SysUtils.h"

// Before the key is translated (from the message loop): Tab, the arrows,
// Enter and Esc that this control does not ask for (WM_GETDLGCODE) go to the
// form as dialog keys; one the form uses never reaches the control.
void TWinControl::CNKeyDown(TMessage& m)
{
    m.Result = 0;
    LRESULT mask;
    switch (m.WParam) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_ESCAPE: mask = DLGC_WANTALLKEYS; break;
    default: return;
    }
    // Asked without the message: an edit asked with one takes itself for a
    // control of a system dialog box and closes its parent on Esc.
    if (Perform(WM_GETDLGCODE, 0, 0) & mask) return;
    TWinControl* top = this;
    while (top->GetParent()) top = top->GetParent();
    if (top->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0) m.Result = 1;
}

// ---- focus --------------------------------------------------------------------------

int TWinControl::GetTabOrder() const
{
    if (InState(csLoading) && FLoadedTabOrder >= 0) return FLoadedTabOrder;
    if (!GetParent()) return -1;
    const auto& list = GetParent()->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// While a form is read the orders come in any sequence; the parent puts its
// children in their places once everything is read (Loaded).
void TWinControl::SetTabOrder(int value)
{
    if (InState(csLoading)) {
        FLoadedTabOrder = std::max(value, 0);
        return;
    }
    if (!GetParent()) return;
    auto& list = GetParent()->FTabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    int at = std::min(std::max(value, 0), static_cast<int>(list.size()));
    list.insert(list.begin() + at, this);
}

// A child read with a tab order takes that very place, so that the order
// reads back as it was stored; children that store none (their class
// publishes no TabOrder) fill the places left, in creation order. A place
// past the end counts as the last. Of children asking one place the first
// created takes it; the others, once every free place asked for is taken,
// take the nearest free one after it (else before it), so that no child
// loses its own place to one that gave way.
void TWinControl::Loaded()
{
    TControl::Loaded();
    const int n = static_cast<int>(FTabList.size());
    std::vector<TWinControl*> places(FTabList.size(), nullptr);
    // Sorted by the stored order itself, so that a place past the end
    // comes after one who asked for the last place.
    std::vector<std::pair<int, size_t>> asked, gaveWay;  // stored order, creation index
    for (size_t i = 0; i < FTabList.size(); ++i)
        if (FTabList[i]->FLoadedTabOrder >= 0) asked.emplace_back(FTabList[i]->FLoadedTabOrder, i);
    std::sort(asked.begin(), asked.end());
    for (const auto& [order, i] : asked) {
        auto at = static_cast<size_t>(std::min(order, n - 1));
        if (places[at])
            gaveWay.emplace_back(order, i);
        else
            places[at] = FTabList[i];
    }
    for (const auto& [order, i] : gaveWay) {
        int at = std::min(order, n - 1), up = at;
        while (up < n && places[static_cast<size_t>(up)]) ++up;
        if (up < n)
            at = up;
        else
            while (places[static_cast<size_t>(at)]) --at;
        places[static_cast<size_t>(at)] = FTabList[i];
    }
    size_t free = 0;
    for (TWinControl* c : FTabList) {
        if (c->FLoadedTabOrder < 0) {
            while (places[free]) ++free;
            places[free] = c;
        }
    }
    for (TWinControl* c : FTabList) c->FLoadedTabOrder = -1;
    FTabList = std::move(places);
}

bool TWinControl::CanFocus() const
{
    // The top window's own state is not asked: a form may set its focus
    // before it is shown.
    for (const TControl* c = this; c->GetParent(); c = c->GetParent())
        if (!c->FVisible || !c->FEnabled) return false;
    return true;
}

bool TWinControl::ContainsControl(const TControl* c) const
{
    for (; c; c = c->GetParent())
        if (c == this) return true;
    return false;
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation(Format("コントロール '%s' にフォーカスを設定できません", GetName().c_str()));
    TWinControl* top = this;
    while (top->GetParent()) top = top->GetParent();
    top->FocusControl(this);
}

void TWinControl::SetFocusedControl(TWinControl* Control)
{
    if (GetParent()) GetParent()->SetFocusedControl(Control);
}

void TWinControl::FocusControl(TWinControl* Control)
{
    if (GetParent())
        GetParent()->FocusControl(Control);
    else
        ::SetFocus(Control->Handle());
}

void TWinControl::DefocusControl(TWinControl* Control)
{
    if (GetParent()) GetParent()->DefocusControl(Control);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    for (TWinControl* c : FTabList) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop, bool checkParent) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    int n = static_cast<int>(list.size());
    if (n == 0) return nullptr;
    auto it = std::find(list.begin(), list.end(), cur);
    // Without a current control the first step lands on the first (last) one.
    int start = it != list.end() ? static_cast<int>(it - list.begin()) : (goForward ? n - 1 : 0);
    for (int step = 1; step <= n; ++step) {
        int i = ((start + (goForward ? step : -step)) % n + n) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c == cur) return nullptr;
        if ((!checkTabStop || c->FTabStop) && (!checkParent || c->GetParent() == this) && c->CanFocus()) return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* cur, bool goForward, bool checkTabStop)
{
    if (TWinControl* c = FindNextControl(cur, goForward, checkTabStop, !checkTabStop)) c->SetFocus();
}

void TWinControl::SetImeMode(TImeMode value)
{
    if (value == FImeMode) return;
    FImeMode = value;
    if (FHandle) ApplyImeMode();
}

void TWinControl::ApplyImeMode()
{
    if (FImeMode == imDisable) {
        ImmAssociateContext(FHandle, nullptr);  // the window has no input context
        return;
    }
    ImmAssociateContextEx(FHandle, nullptr, IACE_DEFAULT);
    if (FImeMode == imDontCare) return;
    if (HIMC imc = ImmGetContext(FHandle)) {
        ImmSetOpenStatus(imc, FImeMode == imOpen);
        ImmReleaseContext(FHandle, imc);
    }
}
