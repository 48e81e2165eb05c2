/*
 * Image buttons that paint one of five glyph bitmaps, chosen from the enabled state, the check
 * state and a count of hover and focus, plus a hidden pool control that holds five glyphs for
 * several buttons. TCustomGlyphButton picks an index in ChooseGlyph, copies that bitmap into its
 * own FCurGlyph only when the index changes, and draws it at the origin. TBtn owns its five
 * bitmaps, while TCBtn points at a pool's. A pool and its buttons hold pointers to each other: a
 * button is in the pool's FUsers list while it points at the pool, and whichever goes first clears
 * the other's reference. The publisher functions list the stored properties, and a static
 * registration makes the three classes known by name.
 */
#include "Btn.h"

#include <algorithm>

#include "TypInfo.h"

namespace {

// Null counts as empty, so a missing pool glyph and a blank bitmap are treated alike.
bool EmptyGlyph(const TBitmap* b) { return !b || b->Empty(); }

// With AutoSize a size asked for gives way to glyph 0's.
void KeepGlyphSize(bool autoSize, const TBitmap* glyph0, int& width, int& height)
{
    // Example: with AutoSize on and a 32x24 glyph 0, a request for 100x50 becomes 32x24; with
    // glyph 0 empty the request stands.
    if (!autoSize || EmptyGlyph(glyph0)) return;
    width = glyph0->GetWidth();
    height = glyph0->GetHeight();
}

}  // namespace

// ---- TCustomGlyphButton ------------------------------------------------------------------------

TCustomGlyphButton::TCustomGlyphButton(TComponent* AOwner) : TCustomControl(AOwner), FCurGlyph(new TBitmap)
{
    ControlStyle |= csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks;
    FWidth = 8, FHeight = 8;
    FCurGlyph->SetSize(8, 8);
}

TCustomGlyphButton::~TCustomGlyphButton() = default;

void TCustomGlyphButton::SetBtnColor(TColor value)
{
    FColor = value;
    Invalidate();
}

void TCustomGlyphButton::SetAutoSize(bool value)
{
    FAutoSize = value;
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TCustomGlyphButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    KeepGlyphSize(FAutoSize, Glyph(0), AWidth, AHeight);
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomGlyphButton::SetChecked(bool value)
{
    FChecked = value;
    Invalidate();
}

// FMouseIn counts both hover and focus, so the "in" glyphs also show while the button has the
// focus. Each choice falls back to glyph 0 when its own glyph is empty; checked and hovered tries
// 4, then 1, then 0.
int TCustomGlyphButton::ChooseGlyph() const
{
    if (!GetEnabled()) return EmptyGlyph(Glyph(2)) ? 0 : 2;
    if (FMouseIn == 0) return FChecked && !EmptyGlyph(Glyph(1)) ? 1 : 0;
    if (FChecked) return !EmptyGlyph(Glyph(4)) ? 4 : !EmptyGlyph(Glyph(1)) ? 1 : 0;
    return EmptyGlyph(Glyph(3)) ? 0 : 3;
}

void TCustomGlyphButton::Paint()
{
    int index = ChooseGlyph();
    // The chosen bitmap is copied only when the index changes; FCurIndex -1 forces the next paint
    // to copy.
    if (index != FCurIndex) {
        FCurIndex = index;
        FCurGlyph->Assign(Glyph(index));  // none empties it
    }
    Canvas()->Draw(0, 0, FCurGlyph.get());
}

void TCustomGlyphButton::TakeGlyphSize(TBitmap* glyph0)
{
    // FCurIndex 0 marks glyph 0 as already copied, so Paint copies again only when another index
    // is chosen.
    FCurIndex = 0;
    SetBounds(FLeft, FTop, glyph0->GetWidth(), glyph0->GetHeight());
    FCurGlyph->Assign(glyph0);
    // After the copy, FCurGlyph takes the size that SetBounds settled on.
    FCurGlyph->SetSize(FWidth, FHeight);
}

void TCustomGlyphButton::ForgetCurGlyph()
{
    FCurIndex = -1;
    FCurGlyph->Assign(nullptr);
    Invalidate();
}

void TCustomGlyphButton::MouseEvent(TMouseMoveEvent& ev)
{
    // Runs only when a handler is set; it gets the cursor position in client coordinates, with 0
    // as the second argument.
    if (!ev) return;
    POINT p;
    GetCursorPos(&p);
    p = ScreenToClient(p);
    ev(this, 0, p.x, p.y);
}

void TCustomGlyphButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // Never erased: the glyph covers the button, and an erase would flicker.
        Message.Result = 0;
        return;
    // Keeps FCurGlyph at the control's size and returns without passing the message on.
    case WM_SIZE:
        FCurGlyph->SetSize(FWidth, FHeight);
        Invalidate();
        return;
    case CM_MOUSEENTER:
        ++FMouseIn;
        MouseEvent(OnMouseEnter);
        Invalidate();
        break;
    case CM_MOUSELEAVE:
        // The count never goes below zero, even for a leave with no matching enter.
        if (--FMouseIn < 1) FMouseIn = 0;
        MouseEvent(OnMouseLeave);
        Invalidate();
        break;
    case CM_ENTER:
        ++FMouseIn;
        Invalidate();
        break;
    case CM_EXIT:
        FMouseIn = std::max(FMouseIn - 1, 0);
        Invalidate();
        break;
    case CM_ENABLEDCHANGED: Invalidate(); break;
    default: break;
    }
    TCustomControl::Dispatch(Message);
}

// ---- TBtn ---------------------------------------------------------------------------------------

TBtn::TBtn(TComponent* AOwner) : TCustomGlyphButton(AOwner)
{
    // TBtn owns these five bitmaps and deletes them in its destructor; TCBtn's slots only point at
    // a pool's.
    for (TBitmap*& g : FGlyphs) g = new TBitmap;
}

TBtn::~TBtn()
{
    for (TBitmap*& g : FGlyphs) {
        delete g;
        g = nullptr;
    }
}

void TBtn::SetGlyph(int index, TBitmap* bitmap)
{
    TBitmap* g = Glyph(index);
    // Out-of-range indexes and assigning a glyph to itself do nothing.
    if (!g || bitmap == g) return;
    g->Assign(bitmap);
    // Only a non-null glyph 0 resizes and repaints here.
    if (index == 0 && bitmap) {
        TakeGlyphSize(g);
        Invalidate();
    }
}

// ---- TCBtn --------------------------------------------------------------------------------------

TCBtn::TCBtn(TComponent* AOwner) : TCustomGlyphButton(AOwner) {}

TCBtn::~TCBtn()
{
    // Leaves the pool's user list, so the pool never calls PoolGone on a freed button.
    if (FPool) {
        auto& users = FPool->FUsers;
        users.erase(std::remove(users.begin(), users.end(), this), users.end());
    }
}

void TCBtn::SetPool(TCBIPool* pool)
{
    // Registers with the new pool and leaves the old one, so each button sits in at most one
    // FUsers list, once; setting the same pool again only rereads its glyphs.
    if (FPool && FPool != pool) {
        auto& users = FPool->FUsers;
        users.erase(std::remove(users.begin(), users.end(), this), users.end());
    }
    if (pool && pool != FPool) pool->FUsers.push_back(this);
    FPool = pool;
    for (int i = 0; i < 5; ++i) FGlyphs[i] = pool ? pool->GetGlyph(i) : nullptr;
    // A pool whose glyph 0 is empty keeps the current size; having no pool clears the shown glyph.
    if (pool && !EmptyGlyph(FGlyphs[0]))
        TakeGlyphSize(FGlyphs[0]);
    else if (!pool)
        ForgetCurGlyph();
    Invalidate();
}

// The pool is going: no reference to its bitmaps may stay, and without it
// there is nothing to show.
void TCBtn::PoolGone()
{
    // FPool goes null first, so the button's own destructor later skips the pool.
    FPool = nullptr;
    for (TBitmap*& g : FGlyphs) g = nullptr;
    ForgetCurGlyph();
}

// ---- TCBIPool -----------------------------------------------------------------------------------

TCBIPool::TCBIPool(TComponent* AOwner) : TGraphicControl(AOwner)
{
    for (auto& g : FGlyphs) g.reset(new TBitmap);
    FWidth = 16, FHeight = 16;
    FVisible = false;
}

TCBIPool::~TCBIPool()
{
    // The list is moved out before the buttons are told, so the pool's own vector is already empty
    // while PoolGone runs.
    std::vector<TCBtn*> users;
    users.swap(FUsers);
    for (TCBtn* b : users) b->PoolGone();
}

TBitmap* TCBIPool::GetGlyph(int index) const { return index >= 0 && index < 5 ? FGlyphs[index].get() : nullptr; }

void TCBIPool::SetGlyph(int index, TBitmap* bitmap)
{
    TBitmap* g = GetGlyph(index);
    if (!g || bitmap == g) return;
    g->Assign(bitmap);
    if (!bitmap) return;
    // Tag records the glyph set last, and Paint draws that one; a null bitmap leaves Tag
    // unchanged.
    Tag = index;
    if (index == 0) SetBounds(FLeft, FTop, bitmap->GetWidth(), bitmap->GetHeight());
    Invalidate();
}

void TCBIPool::SetAutoSize(bool value)
{
    FAutoSize = value;
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TCBIPool::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    KeepGlyphSize(FAutoSize, FGlyphs[0].get(), AWidth, AHeight);
    TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCBIPool::Paint()
{
    // A Tag out of range draws glyph 0.
    TBitmap* g = GetGlyph(Tag);
    Canvas()->Draw(0, 0, g ? g : FGlyphs[0].get());
}

// ---- published ----------------------------------------------------------------------------------

namespace {

const char* const kGlyphNames[5] = {"Glyph1_off", "Glyph2_on", "Glyph3_xxx", "Glyph4_off_in", "Glyph5_on_in"};
const TEnumInfo AlignNames{"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};

template <class C> void PublishButtonHead(TPublisher<C>& p)
{
    p.Int("Color", &C::GetBtnColor, &C::SetBtnColor, ColorIdents);
    p.Bool("Checked", &C::GetChecked, &C::SetChecked, false);
    p.Event("OnMouseEnter", &C::OnMouseEnter, &C::OnMouseEnter);
    p.Event("OnMouseLeave", &C::OnMouseLeave, &C::OnMouseLeave);
    p.Event("OnEnter", &TWinControl::OnEnter, &TWinControl::OnEnter);
    p.Event("OnExit", &TWinControl::OnExit, &TWinControl::OnExit);
    p.Event("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    p.Event("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    p.Event("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    p.Enum("Align", &TControl::GetAlign, &TControl::SetAlign, AlignNames, alNone);
    PublishAnchors(p);
    p.Bool("AutoSize", &C::GetAutoSize, &C::SetAutoSize, false);
    p.Int("Cursor", [](C* c) { return c->Cursor; }, [](C* c, int v) { c->Cursor = v; }, CursorIdents, crDefault);
}

template <class C> void PublishButtonTail(TPublisher<C>& p)
{
    p.String("Hint", &TControl::GetHint, &TControl::SetHint);
    p.Bool("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint, false);
    p.Int("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder);
    p.Bool("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop, false);
}

template <class C> void PublishGlyphs(TPublisher<C>& p)
{
    // Each lambda captures its own i, so property n reads and writes glyph n.
    for (int i = 0; i < 5; ++i)
        p.Object(kGlyphNames[i], [i](C* c) { return c->GetGlyph(i); },
                 [i](C* c, TBitmap* v) { c->SetGlyph(i, v); });
}

}  // namespace

PUBLISHED(TCustomGlyphButton, TCustomControl) {}

PUBLISHED(TBtn, TCustomGlyphButton)
{
    PublishButtonHead(p);
    PublishGlyphs(p);
    PublishButtonTail(p);
}

PUBLISHED(TCBtn, TCustomGlyphButton)
{
    PublishButtonHead(p);
    PublishButtonTail(p);
    // The pool is stored as a component reference, after the other properties.
    p.Component("Pool", &TCBtn::GetPool, &TCBtn::SetPool);
}

PUBLISHED(TCBIPool, TGraphicControl)
{
    PublishGlyphs(p);
    p.Enum("Align", &TControl::GetAlign, &TControl::SetAlign, AlignNames, alNone);
    PublishAnchors(p);
    p.Bool("AutoSize", &TCBIPool::GetAutoSize, &TCBIPool::SetAutoSize, false);
}

void Btn::Register()
{
    // Only a form designer would put these on its component palette.
}

// Form resources name these classes; the programs register them at start.
static const TClassRegistration<TBtn, TCBIPool, TCBtn> kzBtnClasses;
