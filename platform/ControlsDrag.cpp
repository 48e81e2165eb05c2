// Drag and drop among the controls of the program's windows: the drag that
// waits for the mouse to move, the drag under way with its target and its
// cursor, how it ends, and the drawn drag cursor.
#include "ControlsImpl.h"

#include <windowsx.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "Application.h"

namespace {

// A drag waiting for the mouse to move, or under way. Only the
// user-interface thread drags, one drag at a time.
struct TDrag {
    TControl* Source = nullptr;
    bool UnderWay = false;
    POINT Start{0, 0};           // the threshold counts from this screen point
    SIZE Threshold{0, 0};
    TObject* Carried = nullptr;  // the targets' Source: a drag object or the source control
    TControl* Target = nullptr;  // entered and not yet left
    bool Accepted = false;       // the target's last answer
    POINT Last{0, 0};            // the screen point the target was last asked about
};

TDrag gDrag;
// Changes with each drag that begins or ends, so that code after a handler
// sees whether the handler ended the drag (or began another).
unsigned gDragNumber = 0;
// The drag whose end is being told: its controls may still go away meanwhile.
TDrag* gEnding = nullptr;
// The target whose OnDragOver runs now, and the one owed its leave because
// the source went away while it was being asked: it hears the leave when
// that question is over, not in the middle of it.
TControl* gAsked = nullptr;
TControl* gLeaveOwed = nullptr;

// Holds the mouse while a drag is under way: a hidden window of its own, so
// that no control's window takes the drag's moves and release for its own
// (a system edit would select text with them), and the source may even go.
class TDragCapture : public TWinControl {
public:
    TDragCapture() : TWinControl(nullptr) { FVisible = false; }
    void Dispatch(TMessage& m) override;
};

// Made for the first drag, kept for the program's life.
std::unique_ptr<TDragCapture> gCapture;

bool Current(unsigned number) { return gDrag.UnderWay && gDragNumber == number; }

void ReleaseDragCapture()
{
    gHintWindow.HoldDown(false);
    if (gCapture && gCapture->HandleAllocated() && GetCapture() == gCapture->Handle()) ReleaseCapture();
}

void Finish(bool drop, std::exception_ptr raised = nullptr);

// A handler that raises ends the drag there, as a cancel (a drag left holding
// the mouse would keep it from the error box); the exception goes on after.
template <class F> void Guarded(F f)
{
    try {
        f();
    } catch (...) {
        if (!gDrag.UnderWay) throw;
        Finish(false, std::current_exception());
    }
}

TControl* TargetAt(POINT screen)
{
    TControl* c = FindControlAtPos(screen);
    // A disabled control takes no drop: its parent stands in, as the system
    // hands a disabled window's mouse to its parent.
    while (c && !c->GetEnabled()) c = c->GetParent();
    return c;
}

bool AskTarget(TControl* t, TObject* carried, POINT screen, TDragState state);

// Whether a control is on a window now: one cut off from every window (its
// parent's went with a panel freed under the drag) has no coordinates but
// the screen's, and asking its window would make it anew, as a window of its
// own on the desktop.
bool OnAWindow(TControl* c)
{
    for (; c; c = c->GetParent())
        if (auto* w = dynamic_cast<TWinControl*>(c)) return w->HandleAllocated();
    return false;
}

// t is c or lies inside it.
bool Within(TControl* t, const TControl* c)
{
    for (; t; t = t->GetParent())
        if (t == c) return true;
    return false;
}

// The leave owed to t, once no question to it is under way.
void PayLeave(TControl* t, POINT screen)
{
    if (gLeaveOwed != t || gAsked == t) return;
    gLeaveOwed = nullptr;
    AskTarget(t, nullptr, screen, dsDragLeave);
}

// Without a handler a control refuses; a handler refuses by clearing Accept.
bool AskTarget(TControl* t, TObject* carried, POINT screen, TDragState state)
{
    bool accept = static_cast<bool>(t->OnDragOver);
    if (!t->OnDragOver || !OnAWindow(t)) return false;
    POINT p = t->ScreenToClient(screen);
    TControl* const outer = gAsked;
    gAsked = t;
    try {
        t->OnDragOver(t, carried, p.x, p.y, state, accept);
    } catch (...) {
        gAsked = outer;
        try {
            PayLeave(t, screen);
        } catch (...) {
            Application->HandleException(std::current_exception());
        }
        throw;
    }
    gAsked = outer;
    PayLeave(t, screen);
    return accept;
}

void ShowDragCursor()
{
    SetCursor(CursorHandle(gDrag.Target && gDrag.Accepted ? gDrag.Source->DragCursor : crNoDrop));
}

// The cursor is at a screen point: the target it left hears the leave, the
// one under it the enter or the move.
void DragTo(POINT screen)
{
    const unsigned number = gDragNumber;
    gDrag.Last = screen;
    TControl* t = TargetAt(screen);
    if (gDrag.Target && t != gDrag.Target) {
        TControl* left = gDrag.Target;
        gDrag.Target = nullptr;
        gDrag.Accepted = false;
        AskTarget(left, gDrag.Carried, screen, dsDragLeave);
        if (!Current(number)) return;
        t = TargetAt(screen);  // the handler may have changed what is there
    }
    if (t) {
        const TDragState state = t == gDrag.Target ? dsDragMove : dsDragEnter;
        gDrag.Target = t;
        const bool accept = AskTarget(t, gDrag.Carried, screen, state);
        if (!Current(number)) return;
        if (gDrag.Target == t) gDrag.Accepted = accept;  // unless it went away meanwhile
    }
    ShowDragCursor();
}

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// The target hears its leave and, when it accepts a drop, the drop; the
// source hears the end. The drag is over before any of them is told, so a
// handler finds nothing under way and may begin the next one. A handler that
// raises (or the one in raised, which ended the drag) takes the drop away,
// and the end then names no target; the others are still told, each once,
// and the first exception goes on after them, a later one to the error box.
void Finish(bool drop, std::exception_ptr raised)
{
    TDrag d = gDrag;
    gDrag = TDrag{};
    ++gDragNumber;
    ReleaseDragCapture();
    struct TRestore {
        TDrag* outer;
        ~TRestore() { gEnding = outer; }
    } restore{gEnding};
    gEnding = &d;
    auto tell = [&raised](auto f) {
        try {
            f();
        } catch (...) {
            if (!raised)
                raised = std::current_exception();
            else
                Application->HandleException(std::current_exception());
        }
    };
    const bool dropped = drop && d.Target && d.Accepted;
    if (d.Target) tell([&] { AskTarget(d.Target, d.Carried, d.Last, dsDragLeave); });
    TControl* target = nullptr;
    POINT p{0, 0};
    if (dropped && d.Target && !raised && OnAWindow(d.Target)) {
        target = d.Target;
        p = target->ScreenToClient(d.Last);
        if (target->OnDragDrop) tell([&] { target->OnDragDrop(target, d.Carried, p.x, p.y); });
        if (!d.Target || raised) {  // its handler freed it, or raised
            target = nullptr;
            p = POINT{0, 0};
        }
    }
    if (d.Source && d.Source->OnEndDrag) tell([&] { d.Source->OnEndDrag(d.Source, target, p.x, p.y); });
    if (raised) std::rethrow_exception(raised);
}

// The source went away with its drag under way: the drag ends at once and
// lets go of the mouse; the target it was over hears its leave (unless it
// goes away too, with the window they share), the source nothing more. The
// leave carries nothing: a drag object may have gone with the source. This
// runs in the source's destructor: an exception of the leave goes to the
// error box from here.
void SourceGone()
{
    TControl* const entered = gDrag.Target;
    const POINT at = gDrag.Last;
    gDrag = TDrag{};
    ++gDragNumber;
    ReleaseDragCapture();
    if (!entered || entered->InState(csDestroying)) return;
    if (entered == gAsked) {
        gLeaveOwed = entered;
        return;
    }
    try {
        AskTarget(entered, nullptr, at, dsDragLeave);
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}

// Taking the mouse ends the press in the window that had it: the control
// pressed hears CM_CAPTURELOST, so no click and no pressed look follow.
void StartDrag()
{
    TControl* s = gDrag.Source;
    gDrag.UnderWay = true;
    gDrag.Carried = s;
    const unsigned number = ++gDragNumber;
    if (!gCapture) gCapture = std::make_unique<TDragCapture>();
    SetCapture(gCapture->Handle());
    if (!Current(number)) return;
    gHintWindow.HoldDown(true);
    TDragObject* object = nullptr;
    if (s->OnStartDrag) s->OnStartDrag(s, object);
    if (!Current(number)) return;
    if (object) gDrag.Carried = object;
    POINT p;
    GetCursorPos(&p);
    DragTo(p);
}

POINT ScreenPoint(HWND h, LPARAM lp)
{
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ::ClientToScreen(h, &p);
    return p;
}

// A mouse message of the drag under way, in the client coordinates of the
// window h that got it. The other buttons and the wheel do nothing.
void DragMessage(HWND h, const TMessage& m)
{
    if (m.Msg == WM_MOUSEMOVE) {
        Guarded([&] { DragTo(ScreenPoint(h, m.LParam)); });
    } else if (m.Msg == WM_LBUTTONUP) {
        Guarded([&] {
            const unsigned number = gDragNumber;
            POINT p = ScreenPoint(h, m.LParam);
            if (!SamePoint(p, gDrag.Last)) DragTo(p);
            if (Current(number)) Finish(true);
        });
    }
}

void TDragCapture::Dispatch(TMessage& m)
{
    if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST) {
        if (gDrag.UnderWay) DragMessage(Handle(), m);
        return;
    }
    switch (m.Msg) {
    case WM_CAPTURECHANGED:
        // Another window took the mouse (a menu, a dialog): the drag is cancelled.
        if (gDrag.UnderWay && reinterpret_cast<HWND>(m.LParam) != Handle()) Finish(false);
        return;
    case WM_CANCELMODE:
        if (gDrag.UnderWay) Finish(false);
        return;
    case WM_SETCURSOR:
        if (gDrag.UnderWay) {
            ShowDragCursor();
            m.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TWinControl::Dispatch(m);
}

}  // namespace

// Under way, the drag has the mouse: each move asks the control under the
// cursor (dsDragEnter when it is new, dsDragMove after), and the one it left
// hears dsDragLeave, as does the last one when the drag ends, before any
// drop, so that every enter has its leave. The cursor is the source's
// DragCursor over a control that accepts, crNoDrop elsewhere. Escape,
// EndDrag(false) and another window taking the mouse cancel the drag. The
// threshold counts from where the cursor was at the message being handled:
// for a press, the press's point.
void TControl::BeginDrag(bool Immediate, int Threshold)
{
    if (gDrag.UnderWay) return;
    gDrag = TDrag{};
    gDrag.Source = this;
    const DWORD pos = GetMessagePos();
    gDrag.Start = POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    gDrag.Threshold = Threshold < 0 ? SIZE{GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG)}
                                    : SIZE{Threshold, Threshold};
    if (Immediate) Guarded(StartDrag);
}

void TControl::EndDrag(bool Drop)
{
    if (gDrag.Source != this) return;
    if (!gDrag.UnderWay) {
        gDrag = TDrag{};
        return;
    }
    Guarded([&] {
        const unsigned number = gDragNumber;
        POINT p;
        GetCursorPos(&p);
        if (Drop && !SamePoint(p, gDrag.Last)) DragTo(p);
        if (Current(number)) Finish(Drop);
    });
}

bool TControl::Dragging() const { return gDrag.UnderWay && gDrag.Source == this; }

// Any release, or a move without the left button, before the mouse went far
// enough ends the wait: the press was a click after all. Under way, the drag
// takes what still reaches a control's window: input that the system had
// routed there before the drag took the mouse (a release among it).
bool ControlsImpl::DragMouseMessage(TWinControl* w, const TMessage& m)
{
    if (gDrag.UnderWay) {
        DragMessage(w->Handle(), m);
        return true;
    }
    if (!gDrag.Source) return false;
    if (m.Msg == WM_LBUTTONUP || (m.Msg == WM_MOUSEMOVE && !(m.WParam & MK_LBUTTON))) {
        gDrag = TDrag{};
        return false;
    }
    if (m.Msg != WM_MOUSEMOVE) return false;
    POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
    ::ClientToScreen(w->Handle(), &p);
    if (std::abs(p.x - gDrag.Start.x) < gDrag.Threshold.cx && std::abs(p.y - gDrag.Start.y) < gDrag.Threshold.cy)
        return false;
    Guarded(StartDrag);
    return true;
}

bool ControlsImpl::DragUnderWay() { return gDrag.UnderWay; }

// Keys go to the focused window, not to the one holding the mouse: every
// window of ours looks out for Escape. Before translation (CN_KEYDOWN) the
// key is used up, so no dialog key or character comes of it.
bool ControlsImpl::DragEscape(TMessage& m)
{
    if (!gDrag.UnderWay || m.WParam != VK_ESCAPE) return false;
    if (m.Msg != CN_KEYDOWN && m.Msg != WM_KEYDOWN && m.Msg != WM_SYSKEYDOWN) return false;
    m.Result = m.Msg == CN_KEYDOWN ? 1 : 0;
    Finish(false);
    return true;
}

// A windowed control tells this first thing in its destructor, while its
// parents and its window (which its children share) still stand: the target
// inside it that the source's going owes a leave hears it there, with its
// coordinates. A target inside it, whose window goes with it, is one no
// more: it hears nothing further, as one freed itself, and a leave still
// owed to it (its question under way) is not paid, there being no window
// left to leave. Told again from ~TControl, it finds nothing to do.
void ControlsImpl::DragControlGone(TControl* c)
{
    if (gDrag.Source == c) {
        if (gDrag.UnderWay)
            SourceGone();
        else
            gDrag = TDrag{};
    } else if (Within(gDrag.Target, c)) {
        gDrag.Target = nullptr;
        gDrag.Accepted = false;
    }
    if (Within(gLeaveOwed, c)) gLeaveOwed = nullptr;
    if (gEnding) {
        if (gEnding->Source == c) gEnding->Source = nullptr;
        if (gEnding->Carried == c) gEnding->Carried = nullptr;
        if (Within(gEnding->Target, c)) gEnding->Target = nullptr;
    }
}

// The system has no cursor for carrying a control: the arrow, and below it
// to the right the outline of a sheet. 'X' black, '.' white, the rest clear.
HCURSOR ControlsImpl::DragCursorHandle()
{
    static const char* const kPicture[] = {
        "X",
        "XX",
        "X.X",
        "X..X",
        "X...X",
        "X....X",
        "X.....X",
        "X......X",
        "X.......X",
        "X........X",
        "X.....XXXXX",
        "X..X..X",
        "X.X X..X",
        "XX  X..X",
        "X    X..X   XXXXXXXXXX",
        "     X..X   X........X",
        "      X..X  X........X",
        "      X..X  X........X",
        "       XX   X........X",
        "            X........X",
        "            X........X",
        "            XXXXXXXXXX",
    };
    struct TDrawnCursor {
        HCURSOR Handle = nullptr;
        ~TDrawnCursor()
        {
            if (Handle) DestroyCursor(Handle);
        }
    };
    static TDrawnCursor drawn;
    if (drawn.Handle) return drawn.Handle;
    constexpr int kSize = 32, kRowBytes = kSize / 8;
    BYTE andPlane[kSize * kRowBytes], xorPlane[kSize * kRowBytes];
    std::memset(andPlane, 0xFF, sizeof andPlane);
    std::memset(xorPlane, 0, sizeof xorPlane);
    for (int y = 0; y < static_cast<int>(sizeof kPicture / sizeof kPicture[0]); ++y) {
        for (int x = 0; kPicture[y][x] && x < kSize; ++x) {
            const char ch = kPicture[y][x];
            if (ch != 'X' && ch != '.') continue;
            const BYTE bit = static_cast<BYTE>(0x80u >> (x % 8));
            andPlane[y * kRowBytes + x / 8] &= static_cast<BYTE>(~bit);
            if (ch == '.') xorPlane[y * kRowBytes + x / 8] |= bit;
        }
    }
    drawn.Handle = CreateCursor(GetModuleHandleA(nullptr), 0, 0, kSize, kSize, andPlane, xorPlane);
    return drawn.Handle ? drawn.Handle : LoadCursorA(nullptr, IDC_ARROW);
}
