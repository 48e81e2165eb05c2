// The formatted edit (TFmtEdit): its window, keys and focus, and its
// published properties. Its kinds, texts, validity and values are in
// FmteditFormat.cpp.
#include "FmteditImpl.h"

#include "Application.h"
#include "Dialogs.h"

namespace {

const TEnumInfo FmtKindIdents{"fkAll", "fkInt", "fkFloat", "fkYesNo", "fkDate", "fkTime", "fkAppoint"};
const TEnumInfo FmtModeIdents{"fmStrictRange", "fmIllegalBeep", "fmErrMsg", "fmErrNext",
                              "fmArrowNext",   "fmEnterNext",   "fmThousands"};

// Set while an edit takes the focus back after a range message: another
// edit that the focus leaves meanwhile does not do the same, so the focus
// cannot bounce between two edits out of range.
bool gTakingFocusBack = false;

}  // namespace

// ---- window, keys and focus

void TFmtEdit::CreateParams(TCreateParams& Params)
{
    TEdit::CreateParams(Params);
    // With a password character, the alignment and multiline styles are removed.
    if (GetPasswordChar() != 0) {
        Params.Style &= ~static_cast<DWORD>(ES_CENTER | ES_RIGHT | ES_MULTILINE);
    } else {
        // Indexed by FAlignment in TAlignment order: left, right, center. The multiline style is
        // what lets the EM_SETRECT message in ApplyTextRect take effect.
        static const DWORD kAlign[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
        Params.Style |= ES_MULTILINE | kAlign[FAlignment];
    }
}

void TFmtEdit::CreateWnd()
{
    TEdit::CreateWnd();
    // A recreated window has lost its text rectangle, so it is applied again.
    if (FRectSet) ApplyTextRect();
    // Carries out the select-all that Loaded asked for before the window existed.
    if (FSelectAll) {
        FSelectAll = false;
        SendMessageA(Handle(), EM_SETSEL, 0, static_cast<LPARAM>(GetEditText().size()));
    }
}

void TFmtEdit::ApplyTextRect()
{
    // The text area is inset by one pixel, and FAlignmentV moves its top edge down by that many
    // pixels.
    RECT r{1, FAlignmentV + 1, GetWidth() - 2, GetHeight() - 2};
    SendMessageA(Handle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

// The rectangle needs the window; one that does not exist yet gets it when made.
void TFmtEdit::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment) return;
    FAlignment = Value;
    // From here on, every new window gets the rectangle in CreateWnd.
    FRectSet = true;
    if (!HandleAllocated()) return;
    // The alignment style is fixed when the window is made, so the window must be made again.
    RecreateWnd();
}

void TFmtEdit::SetVAlignment(int Value)
{
    if (Value == FAlignmentV) return;
    FAlignmentV = Value;
    FRectSet = true;
    if (HandleAllocated()) ApplyTextRect();
}

void TFmtEdit::Loaded()
{
    TEdit::Loaded();
    // The number text is trimmed and put through SetText again now that all properties are read,
    // so range and grouping use the final bounds and modes.
    if (FFmtKind == fkInt || FFmtKind == fkFloat) SetText(TrimText(GetText()));
    if (FFmtKind == fkYesNo) SetCharCase(ecUpperCase);
    SetValidChars(FValidChars);
    // The whole text starts selected; without a window, CreateWnd does it later.
    if (HandleAllocated())
        SendMessageA(Handle(), EM_SETSEL, 0, static_cast<LPARAM>(GetEditText().size()));
    else
        FSelectAll = true;
}

bool TFmtEdit::IsSeparator(int Index)
{
    std::string t = GetEditText();
    // An index outside the text is no separator, so callers can probe one place before or after
    // the caret.
    if (Index < 0 || Index >= static_cast<int>(t.size())) return false;
    char c = t[static_cast<size_t>(Index)];
    return (FFmtKind == fkDate && c == DateSeparator) || (FFmtKind == fkTime && c == TimeSeparator) ||
           (Mode(fmThousands) && c == ThousandSeparator);
}

void TFmtEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        TEdit::Dispatch(Message);
        // Tab and other keys go back to the dialog, as the multiline style would otherwise keep
        // them.
        Message.Result &= ~static_cast<LRESULT>(DLGC_WANTTAB | DLGC_WANTALLKEYS);
        return;
    case WM_CHAR:
        TEdit::Dispatch(Message);
        // The text is regrouped after each character typed.
        if (FThousands) ReformatEditText();
        return;
    case WM_PASTE:
        // A paste goes through PasteSingleLine, and a read-only edit ignores it; the default paste
        // never runs.
        if (!GetReadOnly()) PasteSingleLine();
        Message.Result = 0;
        return;
    default: break;
    }
    TEdit::Dispatch(Message);
}

void TFmtEdit::DoEnter()
{
    // A half-typed double-byte character does not carry over from an earlier visit.
    FLeadByte = 0;
    TEdit::DoEnter();
    if (FOverWriteMode != owOverWrite) FOverWrite = false;
    // With EnterColumn set, the caret goes to that column instead of where TEdit put it.
    if (EnterColumn >= 0) SetSelStart(EnterColumn);
    // In overwrite mode no selection is left, so the first key replaces one character, not the
    // whole text.
    if (FOverWrite) SetSelLength(0);
}

// An exception while the text is brought into its final form (a date the
// platform cannot encode) or in OnExit is shown in the error box here: the
// focus change that called this must go on to enter the next control.
void TFmtEdit::DoExit()
{
    FLeadByte = 0;
    bool valid = true;
    try {
        // The repaint shows the reformatted text before any message box appears.
        if (ReformatText()) Update();
        FErrorText.clear();
        valid = !IsOutOfRange();
        FValidInput = valid;
        if (!valid) {
            // The message names only the bounds that are set.
            bool hasMin = !FMinValue.empty(), hasMax = !FMaxValue.empty();
            if (Fmtedit::JapaneseMessages()) {
                if (hasMin && hasMax)
                    FErrorText = "入力範囲は " + FMinValue + " ～ " + FMaxValue + " です";
                else if (hasMin)
                    FErrorText = "入力範囲は " + FMinValue + " 以上です";
                else if (hasMax)
                    FErrorText = "入力範囲は " + FMaxValue + " 以下です";
            } else {
                if (hasMin && hasMax)
                    FErrorText = "Range : " + FMinValue + " - " + FMaxValue;
                else if (hasMin)
                    FErrorText = "Range : Above " + FMinValue;
                else if (hasMax)
                    FErrorText = "Range : Below " + FMaxValue;
            }
        }
        // OnExit runs inside the try, so an exception from it is reported here as well.
        TEdit::DoExit();
    } catch (...) {
        // After an exception, no range message is shown and the focus is not taken back.
        Application->HandleException(std::current_exception());
        return;
    }
    // Nothing more is done if the text is in range, or if another edit is already taking the focus
    // back.
    if (valid || gTakingFocusBack) return;
    // Used when no bound text produced a message.
    if (TrimText(FErrorText).empty()) FErrorText = Fmtedit::LangText("不正な入力です", "Invalid input");
    gTakingFocusBack = true;
    try {
        if (Mode(fmErrMsg)) MessageDlg(FErrorText, mtWarning, 1u << mbOK, 0);
        // With fmErrNext the focus is allowed to move on; otherwise the edit pulls the focus back
        // for correction.
        if (!Mode(fmErrNext) && CanFocus()) SetFocus();
    } catch (...) {
        // The flag is cleared before reporting, so later exits are not blocked.
        gTakingFocusBack = false;
        Application->HandleException(std::current_exception());
        return;
    }
    gTakingFocusBack = false;
}

bool TFmtEdit::ReformatText()
{
    bool changed = false;
    // Saturation runs only under fmStrictRange or while designing, matching SetText.
    if (Mode(fmStrictRange) || InState(csDesigning)) {
        std::string s = SaturatedValue(GetText());
        if (s != GetText()) {
            SetText(s);
            changed = true;
        }
    }
    // A yes/no edit left with a single space becomes "N".
    if (FFmtKind == fkYesNo && GetText() == " ") {
        SetText("N");
        changed = true;
    } else if ((FFmtKind == fkDate || FFmtKind == fkTime) && !IsSpace()) {
        // The round trip writes the date or time in its canonical form; a text the platform cannot
        // encode throws here, and DoExit catches it.
        SetAsDateTime(GetAsDateTime());
        changed = true;
        // The canonical text may be longer than what was typed (20081203
        // shows as 2008/12/03): the limit grows with it, or overwrite typing
        // would later delete characters instead of replacing them.
        int n = static_cast<int>(GetEditText().size());
        if (GetMaxLength() > 0 && n > GetMaxLength()) SetMaxLength(n);
    }
    return changed;
}

void TFmtEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    TEdit::KeyDown(Key, Shift);
    // Any key but a bare modifier abandons a pending lead byte.
    if (Key != 0 && Key != VK_SHIFT && Key != VK_CONTROL && Key != VK_MENU) FLeadByte = 0;
    int len = static_cast<int>(GetEditText().size());
    bool noSel = GetSelLength() == 0;
    switch (Key) {
    case VK_LEFT:
        // When the caret follows a separator, it moves one extra place so the Left key passes over
        // it.
        if (noSel && GetSelStart() > 0 && IsSeparator(GetSelStart() - 1)) SetSelStart(GetSelStart() - 1);
        break;
    case VK_RIGHT:
        // The same for Right, but only when the separator has at least one character after it.
        if (noSel && GetSelStart() <= len - 3 && IsSeparator(GetSelStart() + 1)) SetSelStart(GetSelStart() + 1);
        break;
    case VK_UP:
    case VK_DOWN:
        // With fmArrowNext, Up and Down move the focus instead of the caret: Up goes to the
        // previous control, Down to the next.
        if (Mode(fmArrowNext) && GetParentForm(this)) {
            NextControl(this, Key == VK_UP);
            Key = 0;
        }
        break;
    case VK_INSERT:
        if (FOverWriteMode == owToggle) FOverWrite = !FOverWrite;
        break;
    case VK_DELETE:
        // In fixed kinds, Delete blanks the digit at the caret rather than removing it, so the
        // template keeps its length; anything else only beeps.
        if (!Fixed()) break;
        Key = 0;
        if (noSel && IsDigitByte(static_cast<unsigned char>(GetSelStart() < len ? GetEditText()[GetSelStart()] : 0))) {
            SetSelLength(1);
            SetSelText(" ");
        } else {
            Beep();
        }
        break;
    default: break;
    }
}

void TFmtEdit::KeyUp(WORD& Key, TShiftState Shift)
{
    TEdit::KeyUp(Key, Shift);
    // Grouping is redone after Delete, as the removed digit shifts the groups.
    if (FThousands && Key == VK_DELETE) ReformatEditText();
    int len = static_cast<int>(GetEditText().size());
    // A caret that lands on a separator moves past it, to the next digit.
    if (GetSelLength() == 0 && GetSelStart() <= len - 2 && IsSeparator(GetSelStart())) {
        SetSelStart(GetSelStart() + 1);
        return;
    }
    // In overwrite mode, the caret never rests past the last place MaxLength allows.
    if (FOverWriteMode == owOverWrite && GetMaxLength() > 0 && GetSelStart() >= GetMaxLength())
        SetSelStart(GetSelStart() - 1);
}

void TFmtEdit::KeyPress(char& Key)
{
    TEdit::KeyPress(Key);
    auto k = static_cast<unsigned char>(Key);
    std::string text = GetEditText();
    auto charAt = [&text](int i) -> unsigned char {
        return i >= 0 && i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[static_cast<size_t>(i)]) : 0;
    };
    int start = GetSelStart();
    bool noSel = GetSelLength() == 0;
    // A lead byte typed before the caret moved, the selection changed or a
    // control key came is not the first half of this character.
    if (FLeadByte && (k < 32 || !noSel || start != FLeadPos)) FLeadByte = 0;
    // 1. keys handled first
    if (k == 0 || k == 3 || k == 26) return;
    // A one-line box takes no line break: Ctrl+Enter is refused as any other key.
    if (k == 10) {
        // The line break is dropped and the key is refused.
        Key = 0;
        Beep();
        return;
    }
    if (k == VK_BACK) {
        // Backspace in a fixed kind deletes nothing. When a separator is just left of the caret,
        // the caret steps over it; the digit before is then blanked, and the caret stays in front
        // of the blank. In "2008/12/03" with the caret at 5, the caret goes to 4, then '8' is
        // blanked, giving "200 /12/03" with the caret at 3.
        if (Fixed()) {
            Key = 0;
            if (noSel && start > 0 &&
                ((FFmtKind == fkDate && charAt(start - 1) == static_cast<unsigned char>(DateSeparator)) ||
                 (FFmtKind == fkTime && charAt(start - 1) == static_cast<unsigned char>(TimeSeparator))))
                SetSelStart(--start);
            if (noSel && start > 0 && IsDigitByte(charAt(start - 1))) {
                SetSelStart(start - 1);
                SetSelLength(1);
                SetSelText(" ");
                SetSelStart(start - 1);
            }
            return;
        }
        // A separator just left of the caret is stepped over, so Backspace deletes the digit, not
        // the separator.
        if (noSel && start > 0 && Mode(fmThousands) && charAt(start - 1) == static_cast<unsigned char>(ThousandSeparator))
            SetSelStart(start - 1);
        return;
    }
    // With fmEnterNext, Enter moves the focus to the next control; otherwise it beeps. In both
    // cases the key is consumed.
    if (k == VK_RETURN) {
        if (Mode(fmEnterNext))
            NextControl(this, false);
        else
            Beep();
        Key = 0;
        return;
    }
    // Cut works only outside the fixed kinds; there it falls through to the filter and is refused.
    if (k == 24 && !Fixed()) return;
    // 2. the filter by kind
    bool over = false;
    // The character at the caret, or 0 at the end of the text, decides whether the typed key
    // replaces it.
    unsigned char right = charAt(start);
    switch (FFmtKind) {
    case fkInt:
    case fkFloat:
        // A digit typed on a sign replaces the sign.
        if (IsDigitByte(k)) {
            over = right == '+' || right == '-';
        } else if (k == '+' || k == '-') {
            // A sign either replaces a sign at the caret or is accepted only at the front.
            if (right == '+' || right == '-')
                over = true;
            else if (start != 0)
                k = 0;
        } else if (FOverWrite && right == k) {
            // In overwrite mode, a character typed on the same character (e.g. the point) just
            // passes over it.
            over = true;
        } else if (!(FFmtKind == fkFloat && k == static_cast<unsigned char>(DecimalSeparator) &&
                     GetText().find(DecimalSeparator) == std::string::npos)) {
            // Anything else is refused, except a first decimal separator in a float edit.
            k = 0;
        }
        break;
    case fkYesNo:
        // Space toggles the value, '0' and '1' map to N and Y, and a lower-case letter is made
        // upper case by clearing bit 0x20.
        if (k == ' ')
            k = GetText() == "Y" ? 'N' : 'Y';
        else if (k == '0' || k == 0xD0)
            k = 'N';
        else if (k == '1' || k == 0xDD)
            k = 'Y';
        else if (k == 'N' || k == 'Y' || k == 'n' || k == 'y')
            k = static_cast<unsigned char>(k & ~0x20);
        else
            k = 0;
        break;
    case fkDate:
    case fkTime:
        // Only digits go into a date or time; the separators are already in the template.
        if (!IsDigitByte(k)) k = 0;
        break;
    case fkAppoint:
        // Each character is checked on its own against ValidChars.
        if (!IsValidStr(std::string(1, static_cast<char>(k)))) k = 0;
        break;
    case fkAll: break;
    }
    // The filtered key, possibly changed or 0, is handed back for the edit's default handling.
    Key = static_cast<char>(k);
    // 3. typing
    if ((Fixed() || over) && k >= 32) {
        // One character is replaced; in fixed kinds the caret is then held on the last place
        // allowed.
        SetSelLength(1);
        SetSelText(std::string(1, static_cast<char>(k)));
        if (Fixed() && GetMaxLength() > 0 && GetSelStart() >= GetMaxLength()) SetSelStart(GetSelStart() - 1);
        Key = 0;
    } else if (FOverWrite && k >= 32 && noSel) {
        // A held lead byte and this trail byte are written together. When the edit does not hold a
        // one-byte selection, two bytes are taken; at MaxLength, two or three are taken, so the
        // pair does not push the text past the limit.
        if (FLeadByte) {
            SetSelLength(1);
            if (GetSelLength() != 1) {
                SetSelLength(2);
            } else if (GetMaxLength() > 0 && static_cast<int>(GetText().size()) >= GetMaxLength()) {
                SetSelLength(2);
                if (GetSelLength() != 2) SetSelLength(3);
            }
            char pair[3] = {static_cast<char>(FLeadByte), static_cast<char>(k), 0};
            SetSelText(pair);
            FLeadByte = 0;
        } else if (IsDBCSLeadByte(k)) {
            // A lead byte is held back, with the caret position, until its trail byte arrives.
            FLeadByte = k;
            FLeadPos = start;
        } else {
            SetSelLength(1);
            // If the edit widened the one-byte selection, exactly two bytes are replaced.
            if (GetSelLength() > 1) SetSelLength(2);
            SetSelText(std::string(1, static_cast<char>(k)));
        }
        if (FOverWriteMode == owOverWrite && GetMaxLength() > 0 && GetSelStart() >= GetMaxLength())
            SetSelStart(GetSelStart() - 1);
        Key = 0;
    } else if (k == 0) {
        // A refused key beeps.
        Beep();
    }
}

PUBLISHED(TFmtEdit, TEdit)
{
    // Text first, in the place of the inherited one: the kind read after it brings it in line.
    p.String("Text", &TFmtEdit::GetText, &TFmtEdit::SetText);
    p.Enum("Alignment", &TFmtEdit::GetAlignment, &TFmtEdit::SetAlignment, AlignmentIdents, taLeftJustify);
    p.Int("AlignmentV", &TFmtEdit::GetAlignmentV, &TFmtEdit::SetVAlignment, 0);
    p.Int("Decimals", &TFmtEdit::Decimals, &TFmtEdit::Decimals, 2);
    p.Int("EnterColumn", &TFmtEdit::EnterColumn, &TFmtEdit::EnterColumn, -1);
    p.Enum("FmtKind", &TFmtEdit::GetFmtKind, &TFmtEdit::SetFmtKind, FmtKindIdents, fkAll);
    // By default the range is enforced and refused keys beep.
    p.Set("FmtModes", &TFmtEdit::GetFmtModes, &TFmtEdit::SetFmtModes, FmtModeIdents,
          1u << fmStrictRange | 1u << fmIllegalBeep);
    p.String("MaxValue", &TFmtEdit::GetMaxValue, &TFmtEdit::SetMaxValue);
    p.String("MinValue", &TFmtEdit::GetMinValue, &TFmtEdit::SetMinValue);
    p.Enum("OverWriteMode", &TFmtEdit::GetOverWriteMode, &TFmtEdit::SetOverWriteMode, OverWriteIdents, owInsert);
    p.String("ValidChars", &TFmtEdit::GetValidChars, &TFmtEdit::SetValidChars);
}
