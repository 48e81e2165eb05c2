// Where a control keeps itself in its parent: the anchors, and the parent's
// notice of a child that moved, changed its size or was shown or hidden.
#include <algorithm>
#include <cstdint>

#include "Controls.h"
#include "ControlsImpl.h"

void TControl::NotifyParent(bool look)
{
    if (FParent && !FParent->InState(csDestroying))
        FParent->Perform(CM_CHILDCHANGED, reinterpret_cast<WPARAM>(this), look ? 1 : 0);
}

void TControl::BoundsChanged()
{
    UpdateAnchorRules();
    NotifyParent();
}

void TControl::SetAnchors(TAnchors value)
{
    if (value == FAnchors) return;
    FAnchors = value;
    UpdateAnchorRules();
}

// The rule is the place the control was given last, by whatever set it, in
// the parent client area of that moment; the anchors' own moves keep it, so
// that a control shrunk to nothing by a small parent grows back with it.
void TControl::UpdateAnchorRules()
{
    if (FAnchoring || !FParent || FAnchors == akLeftTop) return;
    RECT pr = FParent->GetClientRect();
    FAnchorRect = GetBoundsRect();
    FAnchorParentSize = SIZE{pr.right - pr.left, pr.bottom - pr.top};
}

namespace {

// One direction: start and size in a parent of size parent0 placed again in
// one of size parent.
void Anchor(bool low, bool high, int start, int size, int parent0, int parent, int& newStart, int& newSize)
{
    const int64_t grow = int64_t(parent) - parent0;
    newStart = start, newSize = size;
    if (low && high)
        newSize = ClampInt(std::max<int64_t>(0, size + grow));
    else if (high)
        newStart = ClampInt(start + grow);
    else if (!low && parent0 > 0)  // the centre keeps its relative place
        newStart = ClampInt(((int64_t(2) * start + size) * parent / parent0 - size) / 2);
}

}  // namespace

void TControl::ApplyAnchors()
{
    if (!FParent || FAlign != alNone || FAnchors == akLeftTop) return;
    RECT pr = FParent->GetClientRect();
    int left, top, width, height;
    Anchor(FAnchors & (1u << akLeft), FAnchors & (1u << akRight), FAnchorRect.left,
           FAnchorRect.right - FAnchorRect.left, FAnchorParentSize.cx, pr.right - pr.left, left, width);
    Anchor(FAnchors & (1u << akTop), FAnchors & (1u << akBottom), FAnchorRect.top,
           FAnchorRect.bottom - FAnchorRect.top, FAnchorParentSize.cy, pr.bottom - pr.top, top, height);
    struct TAnchoring {
        bool& F;
        ~TAnchoring() { F = false; }
    } anchoring{FAnchoring};
    FAnchoring = true;
    SetBounds(left, top, width, height);
}
