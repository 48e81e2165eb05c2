// The selection edit (TSelEdit): a spin edit that chooses among items named
// by a key character.
#include "FmteditImpl.h"

#include <algorithm>

namespace {

const TEnumInfo SelEditModeIdents{"smArrowWrap", "smEnterNext", "smCaseSensitive", "smAddHint"};

unsigned char OtherCase(unsigned char c)
{
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    return c;
}

}  // namespace

TSelEdit::TSelEdit(TComponent* AOwner) : TRevisedSpinEdit(AOwner) { TCustomEdit::SetText(""); }

int TSelEdit::Match(unsigned char Key) const
{
    if (Defined(Key)) return Key;
    if (Mode(smCaseSensitive)) return -1;
    // The upper-case letter first, then the lower-case one.
    unsigned char upper = Key >= 'a' && Key <= 'z' ? OtherCase(Key) : Key;
    unsigned char lower = Key >= 'A' && Key <= 'Z' ? OtherCase(Key) : Key;
    if (Defined(upper)) return upper;
    if (Defined(lower)) return lower;
    return -1;
}

// The new list is read into the table in place; one that defines no key puts
// the old items back, so SelectStr and the items always belong together.
void TSelEdit::SetSelectStr(const std::string& Value)
{
    if (Value == FSelectStr) return;
    std::string oldItems[kItems];
    std::copy(std::begin(FSelItems), std::end(FSelItems), std::begin(oldItems));
    const unsigned char oldMax = FMaxKey, oldMin = FMinKey;
    const std::bitset<256> oldValid = FValidCharSet;
    for (std::string& item : FSelItems) item.clear();
    FMaxKey = 0;
    FMinKey = 127;
    FValidCharSet.reset();
    const size_t n = Value.size();
    size_t i = 0;
    while (i < n) {
        auto k = static_cast<unsigned char>(Value[i]);
        if (k < '!' || k > '~') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < n && (Value[j] == ' ' || (Value[j] >= '\t' && Value[j] <= '\r'))) ++j;
        if (j + 1 >= n || Value[j] != ':') {
            i = j;  // no item: the next character may be a key itself
            continue;
        }
        size_t start = j + 1;
        size_t end = Value.find(',', start + 1);
        if (end == std::string::npos) end = n;
        SetSelItems(k, Value.substr(start, end - start));
        i = end < n ? end + 1 : n;
    }
    if (FMaxKey < FMinKey) {
        std::copy(std::begin(oldItems), std::end(oldItems), std::begin(FSelItems));
        FMaxKey = oldMax;
        FMinKey = oldMin;
        FValidCharSet = oldValid;
        throw ESelEditError(Format(Fmtedit::LangText("無効文字列です (%s)", "Invalid AnsiString (%s)"), Value.c_str()));
    }
    if (!InState(csLoading)) SetValue(FMinKey);
    if (Mode(smAddHint) && !FSelectStr.empty()) {
        std::string hint = GetHint();
        size_t at = hint.find(FSelectStr);
        if (at != std::string::npos) SetHint(hint.erase(at, FSelectStr.size()));
    }
    FSelectStr = Value;
}

std::string TSelEdit::GetSelItems(unsigned char Key)
{
    if (!Defined(Key))
        throw ESelEditError(Format(Fmtedit::LangText("無効文字です (%s : %s)", "Invalid char (%s : %s)"),
                                   GetName().c_str(), std::string(1, static_cast<char>(Key)).c_str()));
    return FSelItems[Key];
}

void TSelEdit::SetSelItems(unsigned char Key, const std::string& Text)
{
    if (Key < '!' || Key > '~')
        throw ESelEditError(Format(Fmtedit::LangText("無効文字です (%s : %s)", "Invalid Char (%s : %s)"),
                                   GetName().c_str(), std::string(1, static_cast<char>(Key)).c_str()));
    if (Text == FSelItems[Key]) return;
    FSelItems[Key] = TrimText(Text);
    if (!FSelItems[Key].empty()) {
        FValidCharSet.set(Key);
        FMaxKey = std::max(FMaxKey, Key);
        FMinKey = std::min(FMinKey, Key);
        return;
    }
    FValidCharSet.reset(Key);
    // The table has kItems entries: the search starts inside it.
    if (Key == FMaxKey) {
        int k = kItems - 1;
        while (k >= FMinKey && !Defined(k)) --k;
        FMaxKey = k >= FMinKey ? static_cast<unsigned char>(k) : 0;
    }
    if (Key == FMinKey) {
        int k = 0;
        while (k <= FMaxKey && !Defined(k)) ++k;
        FMinKey = k <= FMaxKey ? static_cast<unsigned char>(k) : 127;
    }
}

void TSelEdit::CaretToEnd()
{
    if (HandleAllocated()) SetSelStart(static_cast<int>(GetText().size()));
}

void TSelEdit::SetValue(unsigned char Key)
{
    if (InState(csLoading)) {
        FValue = Key;
        return;
    }
    int k = Match(Key);
    if (k >= 0) {
        FValue = static_cast<unsigned char>(k);
        TCustomEdit::SetText(FSelItems[k]);
    } else if (Defined(FMaxKey) && Defined(FMinKey)) {
        SetValue(Key > FMaxKey ? FMaxKey : FMinKey);
    } else {
        throw ESelEditError(
            Format(Fmtedit::LangText("SelectStrが不正です (%s)", "Invalid SelectStr (%s)"), GetName().c_str()));
    }
    CaretToEnd();
}

unsigned char TSelEdit::GetKey(const std::string& Text)
{
    std::string t = TrimText(Text);
    for (int k = FMinKey; k <= FMaxKey; ++k)
        if (Defined(k) && FSelItems[k] == t) return static_cast<unsigned char>(k);
    return 0;
}

std::string TSelEdit::GetText() { return TCustomEdit::GetText(); }

void TSelEdit::SetText(const std::string& Text)
{
    std::string t = InState(csLoading) ? Text : SaturatedValue(Text);
    FValue = GetKey(t);
    TCustomEdit::SetText(t);
    CaretToEnd();
}

// While no key is defined there is no item to put in: the text stays.
std::string TSelEdit::SaturatedValue(const std::string& Text)
{
    unsigned char k = GetKey(Text);
    if (k > FMaxKey && Defined(FMaxKey)) return FSelItems[FMaxKey];
    if (k < FMinKey && Defined(FMinKey)) return FSelItems[FMinKey];
    return Text;
}

// A step searches from C in its direction for a defined key up to the far
// bound; where it ends, only the low 8 bits name the key, so a step past the
// end of the character codes comes round again. A search that starts before
// the first key only walks up to it (past the last, down to it): it starts
// there, so an extreme Increment costs no long walk.
void TSelEdit::Step(int64_t C, bool Up)
{
    if (Up) {
        if (C < FMinKey) C = FMinKey;
        while (C <= FMaxKey && !Defined(static_cast<int>(C))) ++C;
    } else {
        if (C > FMaxKey) C = FMaxKey;
        while (C >= FMinKey && !Defined(static_cast<int>(C))) --C;
    }
    SetValue(static_cast<unsigned char>(C & 0xFF));
}

void TSelEdit::UpClick(TObject*)
{
    if (GetReadOnly()) return;
    if (Mode(smArrowWrap) && FValue == FMaxKey)
        SetValue(FMinKey);
    else
        Step(int64_t(FValue) + FIncrement, true);
}

void TSelEdit::DownClick(TObject*)
{
    if (GetReadOnly()) return;
    if (Mode(smArrowWrap) && FValue == FMinKey)
        SetValue(FMaxKey);
    else
        Step(int64_t(FValue) - FIncrement, false);
}

bool TSelEdit::IsValidChar(char Key)
{
    auto k = static_cast<unsigned char>(Key);
    bool valid = Match(k) >= 0 || (k <= 32 && k != '\n' && (k != VK_RETURN || Mode(smEnterNext)));
    if (!FEditorEnabled) valid = valid && k < 32 && k != VK_BACK;
    return valid;
}

void TSelEdit::KeyPress(char& Key)
{
    TRevisedSpinEdit::KeyPress(Key);
    auto k = static_cast<unsigned char>(Key);
    if (k == VK_RETURN && Mode(smEnterNext)) {
        NextControl(this, false);
        Key = 0;
        return;
    }
    if (k != 0 && Match(k) >= 0) {
        SetValue(k);
        Key = 0;
    } else if (k == ' ') {
        UpClick(this);
        Key = 0;
    } else if (k != 0 && k != 3 && k != 22 && k != 24 && k != 26) {
        Key = 0;
    }
}

void TSelEdit::DoEnter()
{
    TRevisedSpinEdit::DoEnter();
    CaretToEnd();
}

// Leaving puts an item text in place of any other text; the key follows it.
void TSelEdit::DoExit()
{
    unsigned char k = GetKey(GetText());
    if (k != 0) FValue = k;
    TRevisedSpinEdit::DoExit();
}

void TSelEdit::Loaded()
{
    TRevisedSpinEdit::Loaded();
    SetValue(FValue);
    if (Mode(smAddHint) && !InState(csDesigning) && GetHint().find(FSelectStr) == std::string::npos)
        SetHint(GetHint() + FSelectStr);
}

// The list before the key it selects.
PUBLISHED(TSelEdit, TRevisedSpinEdit)
{
    p.Set("EditModes", &TSelEdit::EditModes, &TSelEdit::EditModes, SelEditModeIdents, 1u << smArrowWrap);
    p.String("SelectStr", &TSelEdit::GetSelectStr, &TSelEdit::SetSelectStr);
    p.Char("Value", &TSelEdit::GetValue, &TSelEdit::SetValue, 0);
}
