// The spin edit that the unit's edits stand on (TRevisedSpinEdit) and the
// integer edit (TIntEdit).
#include "FmteditImpl.h"

#include <cstdint>

namespace {

constexpr long kSignedMax = 2147483647;
constexpr long kSignedMin = -2147483647;
constexpr long kUnsignedMax = static_cast<long>(0xFFFFFFFFu);  // all 32 bits set

// No input method for a spin edit: its window gets no input context. imm32 is
// asked for at run time and stays loaded for the program's life.
void DisableIme(HWND h)
{
    using TImmAssociateContext = HANDLE(WINAPI*)(HWND, HANDLE);
    static TImmAssociateContext associate = [] {
        HMODULE imm = GetModuleHandleA("imm32.dll");
        if (!imm) imm = LoadLibraryA("imm32.dll");
        return imm ? reinterpret_cast<TImmAssociateContext>(
                         reinterpret_cast<void*>(GetProcAddress(imm, "ImmAssociateContext")))
                   : nullptr;
    }();
    if (associate) associate(h, nullptr);
}

const TEnumInfo IntEditModeIdents{"imArrowWrap", "imEnterNext"};

}  // namespace

namespace FmteditImpl {

const TEnumInfo AlignmentIdents{"taLeftJustify", "taRightJustify", "taCenter"};
const TEnumInfo OverWriteIdents{"owInsert", "owToggle", "owOverWrite"};

}  // namespace FmteditImpl

TRevisedSpinEdit::TRevisedSpinEdit(TComponent* AOwner) : TCSpinEdit(AOwner) {}

void TRevisedSpinEdit::CreateParams(TCreateParams& Params)
{
    TCSpinEdit::CreateParams(Params);
    Params.Style &= ~static_cast<DWORD>(ES_LEFT | ES_RIGHT | ES_CENTER);
    Params.Style |= FAlignment == taRightJustify ? ES_RIGHT : FAlignment == taCenter ? ES_CENTER : ES_LEFT;
}

void TRevisedSpinEdit::CreateWnd()
{
    TCSpinEdit::CreateWnd();
    DisableIme(Handle());
    ApplyTextRect();
}

// The spin edit sets its own rectangle (top 0) whenever its window is made or
// resized; the inset is put back at those moments so that it lasts.
void TRevisedSpinEdit::ApplyTextRect()
{
    RECT r{1, FAlignmentV + 1, GetWidth() - 20, GetHeight() - 2};
    SendMessageA(Handle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

void TRevisedSpinEdit::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment) return;
    FAlignment = Value;
    // Without a window the new style and rectangle come when it is made.
    if (HandleAllocated()) RecreateWnd();
}

void TRevisedSpinEdit::SetVAlignment(int Value)
{
    FAlignmentV = Value;
    if (HandleAllocated()) ApplyTextRect();
}

std::string TRevisedSpinEdit::SaturatedValue(const std::string& Text) { return Text; }

void TRevisedSpinEdit::CMEnter(TMessage& Message)
{
    TCSpinEdit::CMEnter(Message);
    DoEnter();
}

// A text in range stays exactly as typed; one out of range becomes the bound.
// The focus is never held back.
void TRevisedSpinEdit::CMExit(TMessage&)
{
    std::string text = TCustomEdit::GetText();
    std::string s = SaturatedValue(text);
    if (s != text) {
        TCustomEdit::SetText(s);
        Repaint();
    }
    DoExit();
}

void TRevisedSpinEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CUT: WMCut(Message); return;
    case WM_PASTE:
        // The spin edits are one-line boxes: a pasted text ends at its first line break.
        if (GetEditorEnabled() && !GetReadOnly()) PasteSingleLine();
        Message.Result = 0;
        return;
    case CM_ENTER: CMEnter(Message); return;
    case CM_EXIT: CMExit(Message); return;
    case WM_SIZE:
        TCSpinEdit::Dispatch(Message);
        ApplyTextRect();
        return;
    default: break;
    }
    TCSpinEdit::Dispatch(Message);
}

TIntEdit::TIntEdit(TComponent* AOwner) : TRevisedSpinEdit(AOwner)
{
    FMaxValue = kSignedMax;
    FMinValue = kSignedMin;
    FValidCharSet.set('+');
    FValidCharSet.set('-');
    for (int c = '0'; c <= '9'; ++c) FValidCharSet.set(static_cast<size_t>(c));
    SetCharCase(ecUpperCase);
}

bool TIntEdit::Less(long a, long b) const
{
    if (FRadix > 0) return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
    return a < b;
}

bool TIntEdit::RangeOff() const { return Less(FMaxValue, FMinValue); }

std::string TIntEdit::TextOf(long v) const
{
    char buf[Fmtedit::ltosBufferSize];
    return Fmtedit::ltos(v, buf, FRadix);
}

std::string TIntEdit::GetText() { return TCustomEdit::GetText(); }

void TIntEdit::SetText(const std::string& Text)
{
    TCustomEdit::SetText(InState(csLoading) ? Text : SaturatedValue(Text));
}

long TIntEdit::GetValue() { return Fmtedit::stol(GetText().c_str(), nullptr, FRadix); }

void TIntEdit::SetValue(long Value) { SetText(TextOf(Value)); }

std::string TIntEdit::SaturatedValue(const std::string& Text)
{
    if (RangeOff()) return Text;
    char* end = nullptr;
    long v = Fmtedit::stol(Text.c_str(), &end, FRadix);
    // The parse ended before the text did: a number too long for 32 bits
    // stops at the digit that overflowed.
    bool stopped = static_cast<unsigned char>(*end) >= 32;
    long upper = FRadix > 0 ? kUnsignedMax : kSignedMax;
    long lower = FRadix > 0 ? 0 : kSignedMin;
    if ((stopped && v == upper) || Less(FMaxValue, v)) return TextOf(FMaxValue);
    if ((stopped && v == lower) || Less(v, FMinValue)) return TextOf(FMinValue);
    return Text;
}

// The comparisons with the bounds are made in 64 bits, so that a bound near
// the end of the 32-bit range cannot wrap the test.
void TIntEdit::UpClick(TObject*)
{
    if (GetReadOnly()) return;
    long v = GetValue();
    if (RangeOff()) {
        SetValue(static_cast<long>(static_cast<uint32_t>(v) + static_cast<uint32_t>(FIncrement)));
        return;
    }
    auto wide = [this](long x) { return FRadix > 0 ? int64_t(uint32_t(x)) : int64_t(x); };
    if ((EditModes & (1u << imArrowWrap)) && GetValue() == FMaxValue)
        SetValue(FMinValue);
    else if (wide(GetValue()) <= wide(FMaxValue) - FIncrement)
        SetValue(static_cast<long>(static_cast<uint32_t>(GetValue()) + static_cast<uint32_t>(FIncrement)));
    else
        SetValue(FMaxValue);
}

void TIntEdit::DownClick(TObject*)
{
    if (GetReadOnly()) return;
    long v = GetValue();
    if (RangeOff()) {
        SetValue(static_cast<long>(static_cast<uint32_t>(v) - static_cast<uint32_t>(FIncrement)));
        return;
    }
    auto wide = [this](long x) { return FRadix > 0 ? int64_t(uint32_t(x)) : int64_t(x); };
    if ((EditModes & (1u << imArrowWrap)) && GetValue() == FMinValue)
        SetValue(FMaxValue);
    else if (wide(GetValue()) >= wide(FMinValue) + FIncrement)
        SetValue(static_cast<long>(static_cast<uint32_t>(GetValue()) - static_cast<uint32_t>(FIncrement)));
    else
        SetValue(FMinValue);
}

bool TIntEdit::IsValidChar(char Key)
{
    auto k = static_cast<unsigned char>(Key);
    return SpinCharValid(FValidCharSet, k, (EditModes & (1u << imEnterNext)) != 0, FEditorEnabled);
}

void TIntEdit::SetRadix(int Value)
{
    if (Value < -36 || Value > 36 || (Value > -2 && Value < 2) || Value == FRadix) return;
    long v = GetValue();
    FRadix = Value;
    FValidCharSet.reset();
    if (Value > 0) {
        if (FMaxValue == kSignedMax && FMinValue == kSignedMin) FMaxValue = kUnsignedMax, FMinValue = 0;
    } else {
        FValidCharSet.set('+');
        FValidCharSet.set('-');
        if (FMaxValue == kUnsignedMax && FMinValue == 0) FMaxValue = kSignedMax, FMinValue = kSignedMin;
    }
    int base = Value < 0 ? -Value : Value;
    for (int d = 0; d < base && d < 10; ++d) FValidCharSet.set(static_cast<size_t>('0' + d));
    for (int d = 10; d < base; ++d) {
        FValidCharSet.set(static_cast<size_t>('A' + d - 10));
        FValidCharSet.set(static_cast<size_t>('a' + d - 10));
    }
    SetValue(v);
}

void TIntEdit::SetOverWriteMode(TOverWrite Value)
{
    if (Value == FOverWriteMode) return;
    FOverWriteMode = Value;
    FOverWrite = Value == owOverWrite;
}

void TIntEdit::DoEnter()
{
    TRevisedSpinEdit::DoEnter();
    if (FOverWriteMode != owOverWrite) FOverWrite = false;
    if (EnterColumn >= 0) SetSelStart(EnterColumn);
    if (FOverWrite) SetSelLength(0);
}

void TIntEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    TRevisedSpinEdit::KeyDown(Key, Shift);
    if (FOverWriteMode == owToggle && Key == VK_INSERT) FOverWrite = !FOverWrite;
}

void TIntEdit::KeyPress(char& Key)
{
    TRevisedSpinEdit::KeyPress(Key);
    bool signUnder = false;
    auto k = static_cast<unsigned char>(Key);
    if (k == VK_RETURN && (EditModes & (1u << imEnterNext))) {
        if (TForm* form = GetParentForm(this)) SendMessageA(form->Handle(), WM_NEXTDLGCTL, 0, 0);
        Key = 0;
        return;
    }
    if (FValidCharSet.test(k)) {
        // A sign is always typed at the front.
        if (k == '+' || k == '-') SetSelStart(0);
        std::string text = GetText();
        size_t at = static_cast<size_t>(GetSelStart());
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) signUnder = true;
    } else {
        if (k == 0 || k == 3 || k == 24 || k == 26) return;  // copy, cut and undo work
        if (k == 22) Key = 0, k = 0;  // pasting by keyboard does nothing
    }
    if (k >= 32 && ((FOverWrite && GetSelLength() == 0) || signUnder)) {
        char c = static_cast<char>(k >= 'a' && k <= 'z' ? k - 'a' + 'A' : k);
        SetSelLength(1);
        SetSelText(std::string(1, c));
        if (FOverWriteMode == owOverWrite && GetMaxLength() > 0 && GetSelStart() >= GetMaxLength())
            SetSelStart(GetSelStart() - 1);
        Key = 0;
    }
}

PUBLISHED(TRevisedSpinEdit, TCSpinEdit)
{
    p.Enum("Alignment", &TRevisedSpinEdit::GetAlignment, &TRevisedSpinEdit::SetAlignment, AlignmentIdents);
    p.Int("AlignmentV", &TRevisedSpinEdit::GetAlignmentV, &TRevisedSpinEdit::SetVAlignment);
}

// The radix comes before the bounds it reads them in, and the value last.
PUBLISHED(TIntEdit, TRevisedSpinEdit)
{
    p.Set("EditModes", &TIntEdit::EditModes, &TIntEdit::EditModes, IntEditModeIdents, 0);
    p.Int("EnterColumn", &TIntEdit::EnterColumn, &TIntEdit::EnterColumn, -1);
    p.Enum("OverWriteMode", &TIntEdit::GetOverWriteMode, &TIntEdit::SetOverWriteMode, OverWriteIdents, owInsert);
    p.Int("Radix", &TIntEdit::GetRadix, &TIntEdit::SetRadix, -10);
    p.Int("MaxValue", &TCSpinEdit::GetMaxValue, &TCSpinEdit::SetMaxValue, kSignedMax);
    p.Int("MinValue", &TCSpinEdit::GetMinValue, &TCSpinEdit::SetMinValue, kSignedMin);
    p.Int("Value", [](TIntEdit* e) { return e->GetValue(); }, [](TIntEdit* e, long v) { e->SetValue(v); }, 0);
}
