// The float edit (TFloatEdit): a spin edit of a decimal number.
#include "FmteditImpl.h"

#include <cmath>

namespace {

const TEnumInfo FloatEditModeIdents{"femArrowWrap", "femEnterNext"};

// The character at the caret is replaced by c (at the end c is appended);
// with owOverWrite the caret stays on the last place MaxLength allows.
void TypeOver(TCustomEdit* e, char c, TOverWrite mode)
{
    e->SetSelLength(1);
    e->SetSelText(std::string(1, c));
    if (mode == owOverWrite && e->GetMaxLength() > 0 && e->GetSelStart() >= e->GetMaxLength())
        e->SetSelStart(e->GetSelStart() - 1);
}

}  // namespace

TFloatEdit::TFloatEdit(TComponent* AOwner) : TRevisedSpinEdit(AOwner)
{
    FValidCharSet.set(static_cast<unsigned char>(DecimalSeparator));
    FValidCharSet.set('+');
    FValidCharSet.set('-');
    for (int c = '0'; c <= '9'; ++c) FValidCharSet.set(static_cast<size_t>(c));
}

std::string TFloatEdit::TextOf(double v) const { return FixedText(v, Decimals); }

// An infinity has no text that reads back as a number: it stands for itself.
double TFloatEdit::Shown(double v) const
{
    if (!std::isfinite(v)) return v;
    return static_cast<double>(ReadFloatPrefix(TextOf(v).c_str(), DecimalSeparator));
}

std::string TFloatEdit::GetText() { return TCustomEdit::GetText(); }

void TFloatEdit::SetText(const std::string& Text)
{
    TCustomEdit::SetText(InState(csLoading) ? Text : SaturatedValue(Text));
}

double TFloatEdit::GetValue() { return static_cast<double>(ReadFloatPrefix(GetText().c_str(), DecimalSeparator)); }

// An infinity has no text of its own that saturates ("inf" reads as no
// number): it is shown as the bound it passes. NaN lies on neither side of a
// bound; with the range switched off, or with an infinite bound on the
// infinity's side (no bound there, and no text to show), an infinity has no
// bound to take: these leave the text as it is, without a word, as nothing
// here raises.
void TFloatEdit::SetValue(double Value)
{
    if (std::isnan(Value) || (std::isinf(Value) && MaxValue < MinValue)) return;
    if (std::isinf(Value)) {
        const double bound = Value > 0 ? MaxValue : MinValue;
        if (!std::isfinite(bound)) return;
        Value = bound;
    }
    SetText(TextOf(Value));
}

// The bounds are compared as shown: a bound with more decimals than the
// text has would otherwise lie between two texts, and the text of the bound
// itself would count as outside it. An infinite bound holds nothing back (its
// text, "inf", is no number the edit could show or read back): none on that side.
std::string TFloatEdit::SaturatedValue(const std::string& Text)
{
    if (MaxValue < MinValue) return Text;
    std::string trimmed = TrimText(Text);
    bool blank = trimmed.empty() || ((Text[0] == '+' || Text[0] == '-') && trimmed.size() == 1);
    long double x = 0;
    bool valid = false;
    if (!blank) {
        valid = TextToFloat(Text, x, DecimalSeparator);
        if (!valid) x = ReadFloatPrefix(Text.c_str(), DecimalSeparator);
    }
    if (std::isfinite(MaxValue) && x > static_cast<long double>(Shown(MaxValue))) return TextOf(MaxValue);
    if (!std::isfinite(MinValue) || x >= static_cast<long double>(Shown(MinValue)))
        return valid ? Text : TextOf(static_cast<double>(x));
    return TextOf(MinValue);
}

void TFloatEdit::UpClick(TObject*)
{
    if (GetReadOnly()) return;
    if (MaxValue < MinValue)
        SetValue(GetValue() + Increment);
    else if ((EditModes & (1u << femArrowWrap)) && GetValue() == Shown(MaxValue))
        SetValue(MinValue);
    else if (GetValue() <= Shown(MaxValue) - Increment)
        SetValue(GetValue() + Increment);
    else
        SetValue(MaxValue);
}

void TFloatEdit::DownClick(TObject*)
{
    if (GetReadOnly()) return;
    if (MaxValue < MinValue)
        SetValue(GetValue() - Increment);
    else if ((EditModes & (1u << femArrowWrap)) && GetValue() == Shown(MinValue))
        SetValue(MaxValue);
    else if (GetValue() >= Shown(MinValue) + Increment)
        SetValue(GetValue() - Increment);
    else
        SetValue(MinValue);
}

bool TFloatEdit::IsValidChar(char Key)
{
    return SpinCharValid(FValidCharSet, static_cast<unsigned char>(Key), (EditModes & (1u << femEnterNext)) != 0,
                         FEditorEnabled);
}

void TFloatEdit::SetOverWriteMode(TOverWrite Value)
{
    if (Value == FOverWriteMode) return;
    FOverWriteMode = Value;
    FOverWrite = Value == owOverWrite;
}

void TFloatEdit::DoEnter()
{
    TRevisedSpinEdit::DoEnter();
    if (FOverWriteMode != owOverWrite) FOverWrite = false;
    if (EnterColumn >= 0) SetSelStart(EnterColumn);
    if (FOverWrite) SetSelLength(0);
}

void TFloatEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    TRevisedSpinEdit::KeyDown(Key, Shift);
    if (FOverWriteMode == owToggle && Key == VK_INSERT) FOverWrite = !FOverWrite;
}

void TFloatEdit::KeyPress(char& Key)
{
    TRevisedSpinEdit::KeyPress(Key);
    bool signUnder = false;
    auto k = static_cast<unsigned char>(Key);
    if (k == VK_RETURN && (EditModes & (1u << femEnterNext))) {
        NextControl(this, false);
        Key = 0;
        return;
    }
    std::string text = GetText();
    auto atCaret = [this, &text]() -> unsigned char {
        size_t at = static_cast<size_t>(GetSelStart());
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
    };
    const auto sep = static_cast<unsigned char>(DecimalSeparator);
    if (k == sep && (Decimals <= 0 || text.find(DecimalSeparator) != std::string::npos)) {
        // A second separator is dropped silently; typed over the one there
        // in overwrite mode it moves the caret past it.
        if (FOverWrite && atCaret() == sep)
            signUnder = true;
        else
            Key = 0, k = 0;
    } else if (FValidCharSet.test(k)) {
        // A sign is always typed at the front.
        if (k == '+' || k == '-') SetSelStart(0);
        signUnder = atCaret() == '+' || atCaret() == '-';
    } else {
        if (k == 0 || k == 3 || k == 24 || k == 26) return;  // copy, cut and undo work
        if (k == 22) Key = 0, k = 0;  // pasting by keyboard does nothing
    }
    if (k >= 32 && ((FOverWrite && GetSelLength() == 0) || signUnder)) {
        TypeOver(this, static_cast<char>(k), FOverWriteMode);
        Key = 0;
    }
}

PUBLISHED(TFloatEdit, TRevisedSpinEdit)
{
    p.Int("Decimals", &TFloatEdit::Decimals, &TFloatEdit::Decimals, 2);
    p.Set("EditModes", &TFloatEdit::EditModes, &TFloatEdit::EditModes, FloatEditModeIdents, 0);
    p.Int("EnterColumn", &TFloatEdit::EnterColumn, &TFloatEdit::EnterColumn, -1);
    p.Float("Increment", &TFloatEdit::Increment, &TFloatEdit::Increment, 1.0);
    p.Float("MaxValue", &TFloatEdit::MaxValue, &TFloatEdit::MaxValue, 9999999999999990.0);
    p.Float("MinValue", &TFloatEdit::MinValue, &TFloatEdit::MinValue, -9999999999999990.0);
    p.Enum("OverWriteMode", &TFloatEdit::GetOverWriteMode, &TFloatEdit::SetOverWriteMode, OverWriteIdents, owInsert);
    p.Float("Value", [](TFloatEdit* e) { return e->GetValue(); }, [](TFloatEdit* e, double v) { e->SetValue(v); }, 0.0);
}
