// Alignment, mouse hover, the cursor and resizing of the controls, and the
// search for the control under a point of the screen.
#include "ControlsImpl.h"

#include <algorithm>

// ---- alignment, hover, cursor, resize ---------------------------------------------------


HCURSOR CursorHandle(TCursor c)
{
    LPCSTR id;
    switch (c) {
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: id = IDC_WAIT; break;
    case crNo: case crNoDrop: id = IDC_NO; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    case crDrag: return DragCursorHandle();
    default: id = IDC_ARROW; break;
    }
    return LoadCursorA(nullptr, id);
}

void TControl::SetAlign(TAlign value)
{
    if (value == FAlign) return;
    FAlign = value;
    if (FParent) FParent->AlignControls();
}

// Top and bottom take the whole width first, then left and right the height
// that is left, then alClient the rest, each group in child order.
void TWinControl::AlignControls()
{
    RECT r = GetClientRect();
    static const TAlign kOrder[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign a : kOrder) {
        for (size_t i = 0; i < FControls.size(); ++i) {
            TControl* c = FControls[i];
            if (c->FAlign != a || !c->FVisible) continue;
            int w = c->FWidth, h = c->FHeight;
            int cw = std::max<int>(0, r.right - r.left), ch = std::max<int>(0, r.bottom - r.top);
            switch (a) {
            case alTop: c->SetBounds(r.left, r.top, cw, h); r.top += c->FHeight; break;
            case alBottom: c->SetBounds(r.left, r.bottom - h, cw, h); r.bottom -= c->FHeight; break;
            case alLeft: c->SetBounds(r.left, r.top, w, ch); r.left += c->FWidth; break;
            case alRight: c->SetBounds(r.right - w, r.top, w, ch); r.right -= c->FWidth; break;
            default: c->SetBounds(r.left, r.top, cw, ch); break;
            }
        }
    }
    for (size_t i = 0; i < FControls.size(); ++i) FControls[i]->ApplyAnchors();
}

// Only a change of size counts: SetWindowRgn, for one, reports a position
// change with the size the window already had.
void TWinControl::CheckResize()
{
    if (FWidth == FResizedWidth && FHeight == FResizedHeight) return;
    FResizedWidth = FWidth, FResizedHeight = FHeight;
    AlignControls();
    Resize();
}

void TWinControl::TrackMouseHover(POINT pt)
{
    TControl* c = ControlAtPos(pt);
    if (!c) c = this;
    if (c == FMouseHover) return;
    if (!FMouseHover) {
        // The system tells of the leaving (WM_MOUSELEAVE) once per request.
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, FHandle, 0};
        TrackMouseEvent(&tme);
    }
    SetMouseHover(c);
}

void TWinControl::SetMouseHover(TControl* c)
{
    TControl* old = FMouseHover;
    if (c == old) return;
    FMouseHover = c;
    if (old) old->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(old));
    // The leave handler may have moved things: enter only what is still ours.
    if (c && FMouseHover == c) c->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(c));
}

void TWinControl::WMSetCursor(TMessage& m)
{
    if (reinterpret_cast<HWND>(m.WParam) == FHandle && LOWORD(m.LParam) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ::ScreenToClient(FHandle, &p);
        TControl* c = ControlAtPos(p, true);
        if (!c) c = this;
        if (c->Cursor != crDefault) {
            SetCursor(CursorHandle(c->Cursor));
            m.Result = 1;
            return;
        }
    }
    DefaultHandler(m);
}

namespace {

// A visible window under a screen point, its window region honoured.
bool WindowHolds(HWND h, POINT screen)
{
    if (!IsWindowVisible(h)) return false;
    RECT r;
    GetWindowRect(h, &r);
    if (!PtInRect(&r, screen)) return false;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    bool inside = true;
    if (rgn && GetWindowRgn(h, rgn) != ERROR) inside = PtInRegion(rgn, screen.x - r.left, screen.y - r.top) != 0;
    if (rgn) DeleteObject(rgn);
    return inside;
}

// The first window from h on in the z-order (h included) under a screen
// point, disabled windows included; null for none.
HWND WindowAt(HWND h, POINT screen)
{
    while (h && !WindowHolds(h, screen)) h = GetWindow(h, GW_HWNDNEXT);
    return h;
}

bool IsTipWindow(HWND h)
{
    char cls[32];
    return GetClassNameA(h, cls, sizeof cls) && lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0;
}

}  // namespace

TControl* FindControlAtPos(POINT screen)
{
    HWND h = WindowFromPoint(screen);
    if (!h) return nullptr;
    // Up to the top-level window, then down again: WindowFromPoint skips
    // disabled children, and the search must not.
    while (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) {
        HWND p = GetParent(h);
        if (!p) break;
        h = p;
    }
    // A tool tip stands near the cursor, often right under it, and is never
    // what the mouse points at: the search goes on beneath it.
    while (h && IsTipWindow(h)) h = WindowAt(GetWindow(h, GW_HWNDNEXT), screen);
    if (!h) return nullptr;
    while (HWND child = WindowAt(GetWindow(h, GW_CHILD), screen)) h = child;
    TWinControl* w = TWinControl::FromHandle(h);
    if (!w) return nullptr;
    POINT c = screen;
    ::ScreenToClient(h, &c);
    TControl* hit = w->ControlAtPos(c, true);
    return hit ? hit : w;
}
