/*
 * Runs a vertical number control: an up button at the top, a down button at the bottom, and
 * between them a bar where a bevelled box showing the value sits at a height set by Position
 * within Min..Max. Arrow buttons, arrow keys, the repeat timer and clicks or drags on the bar all
 * end in SetPosition, which clamps the value, repaints and raises OnChange only on a real change;
 * OnBarClick reports which action it was. While the form is loading, the Min, Max and Position
 * setters only store their values, and Loaded reconciles them. AdjustBounds sizes the control to
 * the widest formatted end value. Paint recomputes FBarRect, and DoPositionClick hit-tests against
 * the rectangle from the latest paint.
 */
#include "DigitBar.h"

#include <algorithm>
#include <cstdint>

#include "Forms.h"
#include "SysUtils.h"
#include "TypInfo.h"

namespace {

// Clamps in 64 bits before narrowing, so for example INT32_MAX + 1 becomes INT32_MAX and does not
// wrap negative.
int Clamp64(int64_t v, int64_t lo, int64_t hi) { return static_cast<int>(std::min(std::max(v, lo), hi)); }

// Width one-pixel rings: top and left edges in top, bottom and right in
// bottom; r shrinks by width on every side.
void Frame3D(TCanvas* c, RECT& r, TColor top, TColor bottom, int width)
{
    // Pulls right and bottom in by one so the lines fall on the last pixels inside r, then
    // restores them at the end; r {0,0,24,10} with width 2 ends as {2,2,22,8}.
    r.right -= 1, r.bottom -= 1;
    for (int i = 0; i < width; ++i) {
        c->Pen->Color = top;
        c->MoveTo(r.left, r.bottom);
        c->LineTo(r.left, r.top);
        c->LineTo(r.right, r.top);
        c->Pen->Color = bottom;
        c->LineTo(r.right, r.bottom);
        // LineTo leaves out its end point, so going to left - 1 also paints the bottom-left corner
        // pixel.
        c->LineTo(r.left - 1, r.bottom);
        InflateRect(&r, -1, -1);
    }
    r.right += 1, r.bottom += 1;
}

// pts must hold at least one point, because the first one is dereferenced as the pen start.
void Polyline(TCanvas* c, TColor color, std::initializer_list<POINT> pts)
{
    c->Pen->Color = color;
    auto it = pts.begin();
    c->MoveTo(it->x, it->y);
    for (++it; it != pts.end(); ++it) c->LineTo(it->x, it->y);
}

// r is taken by value, so the caller's rectangle keeps its size. An inner bevel adds darkened
// lines on the innermost ring to look sunken; an outer bevel adds one darkened line along the
// outermost right and bottom edges.
void DrawBevel(TCanvas* c, RECT r, TColor top, TColor bottom, int w, bool inner)
{
    Frame3D(c, r, top, bottom, w);
    if (inner) {
        Polyline(c, DarkenColor(top, 128), {{r.left - 1, r.bottom}, {r.left - 1, r.top - 1}, {r.right, r.top - 1}});
        Polyline(c, DarkenColor(bottom, 128), {{r.right, r.top - 1}, {r.right, r.bottom}, {r.left - w, r.bottom}});
    } else {
        Polyline(c, DarkenColor(bottom, 128),
                 {{r.right + w - 1, r.top - w}, {r.right + w - 1, r.bottom + w - 1}, {r.left - w, r.bottom + w - 1}});
    }
}

}  // namespace

TDigitBar::TDigitBar(TComponent* AOwner)
    : TCustomControl(AOwner), FUpGlyph(new TBitmap), FDownGlyph(new TBitmap)
{
    // Marked opaque because Paint fills the whole client area; child controls and a caption are
    // turned off.
    ControlStyle = (ControlStyle & ~static_cast<unsigned>(csAcceptsControls | csSetCaption)) | csOpaque;
    LoadBitmapResource(FUpGlyph.get(), "DigitBarUp");
    LoadBitmapResource(FDownGlyph.get(), "DigitBarDn");
    SetParentColor(false);
    SetColor(clWindow);
    FWidth = 24, FHeight = 100;
    SetTabStop(true);
    SetImeMode(imDisable);
}

// The timer is only created by the first press with dbmAllowTimer, so it may still be null here.
TDigitBar::~TDigitBar() { delete FRepeatTimer; }

void TDigitBar::Loaded()
{
    TCustomControl::Loaded();
    // Min, Max and Position come in any order while read: they are brought
    // into line once all three are there.
    if (FMax < FMin) FMax = FMin;
    FPosition = std::min(std::max(FPosition, FMin), FMax);
    AdjustBounds();
}

void TDigitBar::SetAutoSize(bool value)
{
    if (value == FAutoSize) return;
    FAutoSize = value;
    if (value) AdjustBounds();
}

void TDigitBar::SetBarColor(TColor value)
{
    if (value == FBarColor) return;
    FBarColor = value;
    Invalidate();
}

// The bevel is kept at least one pixel wide.
void TDigitBar::SetBevelWidth(int value)
{
    value = std::max(value, 1);
    if (value == FBevelWidth) return;
    FBevelWidth = value;
    AdjustBounds();
}

void TDigitBar::SetBtnHeight(int value)
{
    if (value == FBtnHeight) return;
    FBtnHeight = value;
    AdjustBounds();
}

void TDigitBar::SetSpacing(int value)
{
    // Spacing is never negative.
    value = std::max(value, 0);
    if (value == FSpacing) return;
    FSpacing = value;
    AdjustBounds();
}

void TDigitBar::SetMax(int value)
{
    // While loading, Min may not have been read yet, so the raw value is stored without clamping.
    if (InState(csLoading)) {
        FMax = value;
        return;
    }
    // Max never drops below Min, and lowering it under Position first moves Position, which raises
    // OnChange before the resize.
    value = std::max(value, FMin);
    if (value == FMax) return;
    FMax = value;
    if (FPosition > FMax) SetPosition(FMax);
    AdjustBounds();
}

void TDigitBar::SetMin(int value)
{
    if (InState(csLoading)) {
        FMin = value;
        return;
    }
    value = std::min(value, FMax);
    if (value == FMin) return;
    FMin = value;
    if (FPosition < FMin) SetPosition(FMin);
    AdjustBounds();
}

void TDigitBar::SetModes(TDigitBarModes value)
{
    if (value == FModes) return;
    FModes = value;
    AdjustBounds();
}

void TDigitBar::SetPosition(int value)
{
    if (InState(csLoading)) {
        FPosition = value;
        return;
    }
    // With Min 0 and Max 100, SetPosition(150) stores 100; setting the current value again raises
    // no OnChange.
    value = std::min(std::max(value, FMin), FMax);
    if (value == FPosition) return;
    FPosition = value;
    Invalidate();
    Change();
}

void TDigitBar::Change()
{
    if (OnChange) OnChange(this);
}

// In 64 bits: Max - Increment and Min + Increment overflow at the ends of int.
void TDigitBar::UpClick()
{
    // Wraps only when exactly at Max; otherwise it steps by Increment when the step fits and lands
    // on Max when it doesn't. With Max 100, Position 98 and Increment 5, 100 - 5 = 95 is below 98,
    // so Position becomes 100.
    if ((FModes & DbmBit(dbmArrowWrap)) && FPosition == FMax)
        SetPosition(FMin);
    else if (int64_t(FMax) - Increment >= FPosition)
        SetPosition(Clamp64(int64_t(FPosition) + Increment, INT32_MIN, INT32_MAX));
    else
        SetPosition(FMax);
}

void TDigitBar::DownClick()
{
    // Mirrors UpClick: with Min 0, Position 3 and Increment 5, 0 + 5 is above 3, so Position
    // becomes 0.
    if ((FModes & DbmBit(dbmArrowWrap)) && FPosition == FMin)
        SetPosition(FMax);
    else if (int64_t(FMin) + Increment <= FPosition)
        SetPosition(Clamp64(int64_t(FPosition) - Increment, INT32_MIN, INT32_MAX));
    else
        SetPosition(FMin);
}

void TDigitBar::DoUpClick()
{
    UpClick();
    // OnBarClick fires even when the step changed nothing because Position was already at the end.
    if (OnBarClick) OnBarClick(this, bctUp);
}

void TDigitBar::DoDownClick()
{
    DownClick();
    if (OnBarClick) OnBarClick(this, bctDown);
}

// The plain digits or the locale's grouping; no printf directive that could
// write through a pointer is ever built from data.
std::string TDigitBar::FormatPosition(int Value, TDigitBarModes Modes)
{
    return (Modes & DbmBit(dbmThousands)) ? FormatGroupedNumber(Value) : std::to_string(Value);
}

std::string TDigitBar::PositionToStr(TPositionToStr Kind)
{
    switch (Kind) {
    case ptsPosition: return FormatPosition(FPosition, FModes);
    case ptsWidest: {
        std::string mx = FormatPosition(FMax, FModes), mn = FormatPosition(FMin, FModes);
        // Compares character counts, not pixel widths; on a tie the Max text is used. AdjustBounds
        // sizes the control from this.
        return mn.size() > mx.size() ? mn : mx;
    }
    default: return std::string();
    }
}

int TDigitBar::PositionToClick(int Range)
{
    if (FMin >= FMax) return -1;
    // Position's share of Range, rounded to pixels: Min 0, Max 100, Position 25 and Range 80 give
    // 20.5, so 20. It returns -1 when Min equals Max, since there is no span.
    double v = double(int64_t(FPosition) - FMin) / double(int64_t(FMax) - FMin) * Range + 0.5;
    return static_cast<int>(v);
}

void TDigitBar::ClickToPosition(int Y, int Top, int Bottom)
{
    if (Y >= Bottom) {
        SetPosition(FMin);
    } else if (Y <= Top) {
        SetPosition(FMax);
    } else {
        // Inverse of PositionToClick: Bottom maps to Min and Top to Max, rounded half away from
        // zero. With Top 10, Bottom 90, Y 30 and Min 0..Max 100, 100 * 60 / 80 = 75, so Position
        // 75.
        double v = FMin + double(int64_t(FMax) - FMin) * (Bottom - Y) / double(Bottom - Top);
        v += v >= 0 ? 0.5 : -0.5;
        SetPosition(Clamp64(static_cast<int64_t>(v), INT32_MIN, INT32_MAX));
    }
}

void TDigitBar::DoPositionClick(int X, int Y, TBarClickType ClickType)
{
    // Points outside the bar rectangle from the last paint are ignored.
    if (X < FBarRect.left || X > FBarRect.right || Y < FBarRect.top || Y > FBarRect.bottom) return;
    // The inset is about half the value box height, so the usable span is where the box centre can
    // travel.
    int h = Canvas()->TextHeight("7") / 2 + FBevelWidth + FSpacing;
    ClickToPosition(Y, FBarRect.top + h, FBarRect.bottom - h);
    if (OnBarClick) OnBarClick(this, ClickType);
}

void TDigitBar::AdjustBounds()
{
    // While loading or reading, or with AutoSize off, it only repaints.
    if (InState(csLoading) || InState(csReading) || !FAutoSize) {
        Invalidate();
        return;
    }
    std::string t = PositionToStr(ptsWidest);
    SIZE sz{0, 0};
    {
        // Measures on the screen DC with the control's font, so no window of its own is needed,
        // and restores the DC's previous font afterwards.
        TWindowDCOwner screen(nullptr);
        HGDIOBJ old = SelectObject(screen.DC, GetFont()->Handle());
        GetTextExtentPoint32A(screen.DC, t.c_str(), static_cast<int>(t.size()), &sz);
        SelectObject(screen.DC, old);
    }
    int cx = sz.cx + 2 * (FBevelWidth + FSpacing);
    int cy = sz.cy + 2 * (FBevelWidth + FSpacing) + 2 * FBtnHeight;
    // Height only grows to fit, so a taller bar that the user set is kept.
    cy = std::max(cy, GetClientHeight());
    // When the size already fits it just repaints; a WM_SIZE that comes back through Dispatch
    // lands here again and ends in Invalidate.
    if (cx == GetClientWidth() && cy == GetClientHeight())
        Invalidate();
    else
        SetBounds(FLeft, FTop, cx, cy);
}

void TDigitBar::Paint()
{
    TCanvas* c = Canvas();
    const int w = GetClientWidth(), h = GetClientHeight(), b = FBtnHeight;
    TColor light = clBtnHighlight, dark = clBtnShadow;
    // The system button colours are used unless a custom bar colour is set, in which case both
    // shades come from that colour.
    if (FBarColor != clBtnFace) {
        light = LightenColor(FBarColor, 128);
        dark = DarkenColor(FBarColor, 128);
    }
    std::string text = PositionToStr(ptsPosition);
    RECT up{0, 0, w, b};
    FBarRect = RECT{0, b, w, h - b};
    RECT down{0, h - b, w, h};
    c->Font->Assign(*GetFont());
    c->Brush->Color = FBarColor;
    c->Brush->Style = bsSolid;
    c->Pen->Style = psSolid;
    c->FillRect(RECT{0, 0, w, h});
    // The glyphs are combined with a different raster operation when the control is disabled, to
    // give the disabled look.
    c->CopyMode = GetEnabled() ? SRCAND : MERGEPAINT;
    c->Draw((w - FUpGlyph->GetWidth()) / 2, up.top + (b - FUpGlyph->GetHeight()) / 2, FUpGlyph.get());
    c->Draw((w - FDownGlyph->GetWidth()) / 2, down.top + (b - FDownGlyph->GetHeight()) / 2, FDownGlyph.get());
    c->CopyMode = SRCCOPY;
    // FPressedBtn is 1 for up and 2 for down; the pressed one swaps its colours and gets the inner
    // lines so it looks sunken.
    DrawBevel(c, up, FPressedBtn == 1 ? dark : light, FPressedBtn == 1 ? light : dark, FBevelWidth, FPressedBtn == 1);
    DrawBevel(c, down, FPressedBtn == 2 ? dark : light, FPressedBtn == 2 ? light : dark, FBevelWidth,
              FPressedBtn == 2);
    c->Pen->Color = dark;
    c->MoveTo(FBarRect.left, FBarRect.top);
    c->LineTo(FBarRect.left, FBarRect.bottom);
    c->Pen->Color = light;
    c->MoveTo(FBarRect.right - 1, FBarRect.top);
    c->LineTo(FBarRect.right - 1, FBarRect.bottom);

    SIZE ts = c->TextExtent(text);
    // The text is centred but never starts left of the bar.
    int x = std::max((w - static_cast<int>(ts.cx)) / 2, 0) + FBarRect.left;
    int boxH = ts.cy + 2 * (FBevelWidth + FSpacing);
    // Offsets count up from the bar bottom: 0 puts the box at the bottom (Min) and range puts it
    // at the top (Max). A bar 80 high with a box 20 high gives range 60, and Position 50 of 0..100
    // gives an offset of 30.
    int range = (FBarRect.bottom - FBarRect.top) - boxH;
    int off = PositionToClick(range);
    // With no span the box is centred, and a bar shorter than the box pins it at the bottom.
    if (off < 0) off = range / 2;
    if (off < 0) off = 0;
    int half = boxH / 2;
    // 2 * half rounds an odd box height down to an even one.
    RECT box{FBarRect.left, FBarRect.bottom - off - 2 * half, FBarRect.right, FBarRect.bottom - off};
    RECT inner = box;
    Frame3D(c, inner, clBtnShadow, clBtnHighlight, FBevelWidth);
    Polyline(c, DarkenColor(clBtnShadow, 128),
             {{inner.left - 1, inner.bottom}, {inner.left - 1, inner.top - 1}, {inner.right, inner.top - 1}});
    Polyline(c, DarkenColor(clBtnHighlight, 128),
             {{inner.right, inner.top - 1}, {inner.right, inner.bottom}, {inner.left - FBevelWidth, inner.bottom}});
    c->Brush->Color = Focused() ? FocusColor : GetColor();
    c->Brush->Style = bsSolid;
    // TextRect clips the value to the inside of the bevel, filled with the focus colour while
    // focused.
    c->TextRect(inner, x, inner.top + FSpacing, text);
}

void TDigitBar::FontChanged()
{
    TCustomControl::FontChanged();
    AdjustBounds();
}

void TDigitBar::StopRepeat()
{
    if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

void TDigitBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // Any button press re-arms the timer: 400 ms to the first repeat, then TimerExpired shortens
    // it to 100 ms.
    if (FModes & DbmBit(dbmAllowTimer)) {
        if (!FRepeatTimer) {
            FRepeatTimer = new TTimer(this);
            FRepeatTimer->SetEnabled(false);
            FRepeatTimer->OnTimer = [this](TObject* s) { TimerExpired(s); };
        }
        FRepeatTimer->SetEnabled(false);
        FRepeatTimer->SetInterval(400);
        FRepeatTimer->SetEnabled(true);
    }
    if (Button != mbLeft) return;
    if (CanFocus() && !Focused()) SetFocus();
    const int b = FBtnHeight;
    // The top FBtnHeight pixels step up and the bottom ones step down; the bar between acts only
    // with dbmPosClick.
    if (Y < b) {
        FPressedBtn = 1;
        DoUpClick();
    } else if (Y >= GetClientHeight() - b) {
        FPressedBtn = 2;
        DoDownClick();
    } else if (FModes & DbmBit(dbmPosClick)) {
        DoPositionClick(X, Y, bctPosClick);
    }
    Invalidate();
}

void TDigitBar::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    // Dragging with the left button moves the value only with dbmPosMove, and only while the
    // pointer is inside the bar.
    if ((Shift & ssLeft) && (FModes & DbmBit(dbmPosMove))) DoPositionClick(X, Y, bctPosMove);
}

void TDigitBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    // Any release stops the repeat and restores the raised button look.
    StopRepeat();
    FPressedBtn = 0;
    Invalidate();
}

void TDigitBar::TimerExpired(TObject*)
{
    FRepeatTimer->SetInterval(100);
    // Steps repeat only while a button is pressed and this control holds the mouse capture.
    if (FPressedBtn == 0 || GetCapture() != Handle()) return;
    try {
        if (FPressedBtn == 1)
            DoUpClick();
        else
            DoDownClick();
    } catch (...) {
        // A failing step stops the timer so it doesn't run again every 100 ms, and the exception
        // still propagates.
        StopRepeat();
        throw;
    }
}

void TDigitBar::NextControl(bool previous)
{
    if (TForm* f = GetParentForm(this))
        if (f->HandleAllocated()) PostMessageA(f->Handle(), WM_NEXTDLGCTL, previous ? 1 : 0, 0);
}

void TDigitBar::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    switch (Key) {
    case VK_LEFT: NextControl(true); break;
    case VK_RIGHT: NextControl(false); break;
    // Up and Down reach here as keys only when WM_GETDLGCODE asks for arrows, that is with
    // dbmArrowKeys. Held keys repeat through keyboard auto-repeat, and SetPosition repaints on a
    // change.
    case VK_UP:
        FPressedBtn = 1;
        DoUpClick();
        break;
    case VK_DOWN:
        FPressedBtn = 2;
        DoDownClick();
        break;
    default: break;
    }
}

void TDigitBar::KeyUp(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyUp(Key, Shift);
    // Releasing any key clears the pressed look.
    FPressedBtn = 0;
    Invalidate();
}

void TDigitBar::KeyPress(char& Key)
{
    TCustomControl::KeyPress(Key);
    if (Key == '\r' && (FModes & DbmBit(dbmEnterNext))) NextControl(false);
}

void TDigitBar::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SIZE:
        // The base handler runs first so the client size is current before AdjustBounds reads it.
        TCustomControl::Dispatch(Message);
        if (InState(csLoading))
            Invalidate();
        else
            AdjustBounds();
        return;
    case WM_GETDLGCODE:
        TCustomControl::Dispatch(Message);
        // The arrow-key request is added to whatever the base handler returned.
        if (FModes & DbmBit(dbmArrowKeys)) Message.Result |= DLGC_WANTARROWS;
        return;
    case CM_MOUSELEAVE:
    case CM_CAPTURELOST:
        // Leaving the control, or a menu or dialog taking the mouse, ends the repeat.
        TCustomControl::Dispatch(Message);
        StopRepeat();
        FPressedBtn = 0;
        Invalidate();
        return;
    case CM_ENABLEDCHANGED:
    case CM_FOCUSCHANGED:
        TCustomControl::Dispatch(Message);
        Invalidate();
        return;
    default: break;
    }
    TCustomControl::Dispatch(Message);
}

// ---- published ----------------------------------------------------------------------------------

namespace {
const TEnumInfo ModeNames{"dbmAllowTimer", "dbmArrowKeys", "dbmArrowWrap", "dbmEnterNext",
                          "dbmPosClick",   "dbmPosMove",   "dbmThousands"};
const TEnumInfo AlignNames{"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
}  // namespace

// Min comes before Max and Position last: the values are brought into line in Loaded anyway.
PUBLISHED(TDigitBar, TCustomControl)
{
    p.Bool("AutoSize", &TDigitBar::GetAutoSize, &TDigitBar::SetAutoSize, true);
    p.Int("BtnHeight", &TDigitBar::GetBtnHeight, &TDigitBar::SetBtnHeight, 10);
    // Stored as a colour; the focused value box uses clAqua unless set otherwise.
    p.Int("FocusColor", &TDigitBar::FocusColor, &TDigitBar::FocusColor, ColorIdents, clAqua);
    p.Int("Increment", &TDigitBar::Increment, &TDigitBar::Increment, 1);
    p.Int("Max", &TDigitBar::GetMax, &TDigitBar::SetMax, 100);
    p.Int("Min", &TDigitBar::GetMin, &TDigitBar::SetMin, 0);
    // By default the timer, arrow keys and dragging are on, while position clicks, wrapping,
    // Enter-to-next and digit grouping are off.
    p.Set("Modes", &TDigitBar::GetModes, &TDigitBar::SetModes, ModeNames,
          DbmBit(dbmAllowTimer) | DbmBit(dbmArrowKeys) | DbmBit(dbmPosMove));
    p.Int("Position", &TDigitBar::GetPosition, &TDigitBar::SetPosition, 0);
    p.Enum("Align", &TControl::GetAlign, &TControl::SetAlign, AlignNames, alNone);
    p.Int("Color", &TControl::GetColor, &TControl::SetColor, ColorIdents, clWindow);
    p.Object("Font", &TControl::GetFont, [](TDigitBar* c, TFont* v) { c->SetFont(*v); });
    p.Bool("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont);
    p.Bool("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint, true);
    p.Bool("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint, false);
    p.Int("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder);
    p.Bool("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop, true);
    p.Event("OnChange", &TDigitBar::OnChange, &TDigitBar::OnChange);
    // Published as OnClick but bound to OnBarClick, which also receives the click type.
    p.Event("OnClick", &TDigitBar::OnBarClick, &TDigitBar::OnBarClick);
    p.Event("OnEnter", &TWinControl::OnEnter, &TWinControl::OnEnter);
    p.Event("OnExit", &TWinControl::OnExit, &TWinControl::OnExit);
    p.Event("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    p.Event("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    p.Event("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
}

void DigitBar::Register()
{
    // Only a form designer would put these on its component palette.
}

// Form resources name these classes; the programs register them at start.
static const TClassRegistration<TDigitBar> kzDigitbarClasses;
