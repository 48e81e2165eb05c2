// The formatted edit (TFmtEdit): its kind, modes and bounds, its texts and
// the thousands grouping, validity and range, and the value accessors. Its
// window, keys and focus are in FmteditFormatKeys.cpp.
#include "FmteditImpl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Default bounds of the integer kind. SetFmtKind puts them in when the kind becomes fkInt with no
// bound set. It takes them out again when the kind leaves fkInt while they are still unchanged, so
// they never become the bounds of another kind.
const char* const kIntMax = "2147483647";
const char* const kIntMin = "-2147483647";

// The C library's reading of a leading number, '.' as the point, but only by
// the decimal grammar: no hexadecimal, no "inf".
long double LeadingNumber(const std::string& s) { return ReadFloatPrefix(s.c_str(), '.'); }

// The standard atol's reading, saturated to 32 bits instead of overflowing.
long LeadingInteger(const std::string& s)
{
    // Leading whitespace (space, tab, newline, vertical tab, form feed, carriage return) is
    // skipped, then one optional sign.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.c_str());
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    int64_t v = 0;
    // The running value is capped at 2^40, so the multiply by ten cannot overflow 64 bits; a
    // longer run of digits stays at that cap, which lies beyond any 32-bit long. Reading stops at
    // the first byte that is not a digit: "12ab" gives 12, and "" or "x" gives 0.
    for (; IsDigitByte(*p); ++p) v = std::min<int64_t>(v * 10 + (*p - '0'), int64_t(1) << 40);
    v = negative ? -v : v;
    return static_cast<long>(std::max<int64_t>(LONG_MIN, std::min<int64_t>(LONG_MAX, v)));
}

// The template of a blank date or time: blanks with the separators in place.
std::string BlankTemplate(TFmtKind kind)
{
    // Four places for the year and two each for month and day, e.g. "    /  /  " with '/' as
    // separator; a time has three two-place fields.
    if (kind == fkDate) return std::string("    ") + DateSeparator + "  " + DateSeparator + "  ";
    return std::string("  ") + TimeSeparator + "  " + TimeSeparator + "  ";
}

// The trimmed blank template of a date or time.
std::string BlankCore(char sep) { return std::string(1, sep) + "  " + sep; }


}  // namespace

TFmtEdit::TFmtEdit(TComponent* AOwner) : TEdit(AOwner) {}

void TFmtEdit::Beep()
{
    // Every refused key calls this, so the single fmIllegalBeep mode silences all of them at once.
    if (Mode(fmIllegalBeep)) ControlsMessageBeep(0);
}

// ---- kind, modes and bounds

void TFmtEdit::SetFmtKind(TFmtKind Value)
{
    if (Value == FFmtKind) return;
    auto fixed = [](TFmtKind k) { return k == fkYesNo || k == fkDate || k == fkTime; };
    // While loading, the streamed text, bounds and MaxLength are kept as they are; only the kind,
    // the fixed flag and the overwrite mode below are set.
    if (!InState(csLoading)) {
        // Integer bounds still at their defaults are dropped, and a fixed kind's length limit is
        // lifted, before the new kind puts in its own.
        if (FFmtKind == fkInt) {
            if (FMaxValue == kIntMax) FMaxValue.clear();
            if (FMinValue == kIntMin) FMinValue.clear();
        } else if (FFixedFormat) {
            SetMaxLength(0);
        }
        FFmtKind = Value;
        FFixedFormat = fixed(Value);
        switch (Value) {
        case fkInt:
            if (FMaxValue.empty()) FMaxValue = kIntMax;
            if (FMinValue.empty()) FMinValue = kIntMin;
            // A text that is not a whole number, such as "abc" or "1.5", is cleared; "12" or
            // "12.0" stays.
            if (!IsValidStr(GetText())) SetEditText("");
            break;
        case fkYesNo:
            SetCharCase(ecUpperCase);
            // Any text but "Y" becomes "N", so a yes/no edit is never blank.
            if (GetText() != "Y") SetEditText("N");
            break;
        case fkDate:
        case fkTime:
            // An invalid text is replaced by the blank template, so the separators are in place to
            // be typed over.
            if (!IsValidStr(GetText())) SetEditText(BlankTemplate(Value));
            break;
        default:
            if (!IsValidStr(GetText())) SetEditText("");
            break;
        }
        // The limit is the length of the template or text now shown, so overwrite typing stays
        // inside it.
        if (FFixedFormat) SetMaxLength(static_cast<int>(GetEditText().size()));
    }
    // Set again here so the loading path, which skips the block above, gets them too.
    FFmtKind = Value;
    FFixedFormat = fixed(Value);
    // Fixed kinds always type over; SetOverWriteMode keeps it that way.
    if (FFixedFormat) FOverWriteMode = owOverWrite;
    if (FThousands) ReformatEditText();
}

void TFmtEdit::SetFmtModes(TFmtModes Value)
{
    if (Value == FFmtModes) return;
    FFmtModes = Value;
    // Cached copy of the fmThousands bit, read by Dispatch, KeyUp and ReformatEditText.
    FThousands = Mode(fmThousands);
    // Re-applies the case conversion and the kind's own character set to the stored ValidChars.
    SetValidChars(FValidChars);
    if (FThousands) ReformatEditText();
}

// Negative: a below b, by the kind's own order. The number kinds raise
// EConvertError for a text that is no number; a date text YMDToDate rejects raises too.
int TFmtEdit::Compare(const std::string& a, const std::string& b)
{
    // Generic, so the same three-way result serves integers, floating values and date/time values.
    auto cmp = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (FFmtKind) {
    case fkInt: return cmp(StrToInt(a), StrToInt(b));
    case fkFloat: return cmp(StrToFloat(a, DecimalSeparator), StrToFloat(b, DecimalSeparator));
    case fkDate: return cmp(Fmtedit::YMDToDate(a), Fmtedit::YMDToDate(b));
    case fkTime: return cmp(Fmtedit::HMSToTime(a), Fmtedit::HMSToTime(b));
    default: return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
    }
}

// A date or time bound in its canonical form, yyyy/mm/dd or hh:mm:ss.
std::string TFmtEdit::CanonicalBound(const std::string& V)
{
    if (V.empty()) return V;
    // A bound is parsed and written back, so one given in another accepted form is stored,
    // compared and shown in the single canonical form.
    if (FFmtKind == fkDate) return Fmtedit::DateToYMD(Fmtedit::YMDToDate(V));
    if (FFmtKind == fkTime) return Fmtedit::TimeToHMS(Fmtedit::HMSToTime(V));
    return V;
}

void TFmtEdit::SetMaxValue(const std::string& Value)
{
    std::string v = TrimText(Value);
    // A maximum below the minimum is raised to it: with minimum "10", setting "5" stores "10". The
    // check uses the trimmed text before it is made canonical, and an empty value removes the
    // bound without any comparison.
    if (!v.empty() && !FMinValue.empty() && Compare(v, FMinValue) < 0) v = FMinValue;
    v = CanonicalBound(v);
    if (v != FMaxValue) FMaxValue = v;
}

void TFmtEdit::SetMinValue(const std::string& Value)
{
    std::string v = TrimText(Value);
    // Mirror of SetMaxValue: a minimum above the maximum is lowered to the maximum.
    if (!v.empty() && !FMaxValue.empty() && Compare(v, FMaxValue) > 0) v = FMaxValue;
    v = CanonicalBound(v);
    if (v != FMinValue) FMinValue = v;
}

void TFmtEdit::SetOverWriteMode(TOverWrite Value)
{
    // A date, time or yes/no edit refuses any mode but overwrite.
    if (FFixedFormat) Value = owOverWrite;
    if (Value == FOverWriteMode) return;
    FOverWriteMode = Value;
    FOverWrite = Value == owOverWrite;
}

void TFmtEdit::SetValidChars(const std::string& Value)
{
    std::string v = Value;
    // The case conversion only survives for fkAppoint; every other kind replaces the set with its
    // own fixed one, and fkAll clears it.
    if (GetCharCase() == ecUpperCase) v = AnsiUpperCase(v);
    if (GetCharCase() == ecLowerCase) v = AnsiLowerCase(v);
    switch (FFmtKind) {
    case fkAll: v.clear(); break;
    case fkInt: v = "+-0123456789"; break;
    case fkFloat: v = std::string("+-") + DecimalSeparator + "0123456789"; break;
    case fkYesNo: v = "YNyn"; break;
    case fkDate:
    case fkTime: v = "0123456789"; break;
    case fkAppoint: break;
    }
    if (v != FValidChars) FValidChars = v;
}

// ---- texts and grouping

std::string TFmtEdit::GetEditText() { return TCustomEdit::GetText(); }

void TFmtEdit::SetEditText(const std::string& Value) { TCustomEdit::SetText(Value); }

std::string TFmtEdit::GetText()
{
    std::string t = GetEditText();
    // "1,234" in the window reads as "1234", so callers never see separators; GetEditText gives
    // the raw window text.
    return Mode(fmThousands) ? DelComma(t) : t;
}

void TFmtEdit::SetText(const std::string& Value)
{
    // A text handed in with its separators is grouped once, not twice.
    std::string v = Mode(fmThousands) ? DelComma(Value) : Value;
    // The range is checked on the plain text before grouping, so a bound is compared with a number
    // that has no separators in it.
    if (Mode(fmStrictRange) || InState(csDesigning)) v = SaturatedValue(v);
    if (Mode(fmThousands)) v = InsComma(v);
    SetEditText(v);
}

std::string TFmtEdit::DelComma(const std::string& S)
{
    std::string r;
    // Every separator is removed wherever it stands, in the fraction as well as the integer part.
    for (char c : S)
        if (c != ThousandSeparator) r += c;
    return r;
}

// Positions count in signed 64-bit arithmetic: a short text such as "1."
// gives a negative limit, not a huge one past its end.
std::string TFmtEdit::InsComma(const std::string& S)
{
    std::string t = S;
    size_t found = t.find(DecimalSeparator);
    // Index just past the decimal separator, or 0 when there is none; the integer part then spans
    // the whole text.
    int64_t p = found == std::string::npos ? 0 : int64_t(found) + 1;
    auto len = [&t] { return static_cast<int64_t>(t.size()); };
    int64_t n;
    if (p > 0) {
        // With an exponent, a separator goes in only where an 'E' still lies at or after the next
        // group, so the exponent digits are not grouped.
        bool hasE = FFmtKind == fkFloat && t.find('E') != std::string::npos;
        int64_t i = p;
        // Fraction digits are grouped in threes from the point: "1234567.891234" becomes
        // "1234567.891,234".
        while (i < len() - 3) {
            i += 4;
            if (hasE && t.find('E', static_cast<size_t>(i)) == std::string::npos) break;
            t.insert(static_cast<size_t>(i - 1), 1, ThousandSeparator);
        }
        // Length of the integer part, which is grouped leftwards from the point below.
        n = p - 1;
    } else {
        n = len();
    }
    // Continuing the trace: n=7 inserts at 4, giving "1234,567.891,234", then n=1 inserts at 1,
    // giving "1,234,567.891,234".
    while (n > 3) {
        n -= 3;
        // A sign is never followed by a separator: for "-123456", n reaches 1 with '-' at the
        // front and the loop stops, leaving "-123,456".
        if (n == 1 && (t[0] == '+' || t[0] == '-')) break;
        t.insert(static_cast<size_t>(n), 1, ThousandSeparator);
    }
    return t;
}

int TFmtEdit::CountLeftComma(const std::string& S, const int N)
{
    if (S.empty()) return 0;
    // N is clamped to 0..size, so a caret position past the end or a negative one is harmless.
    size_t n = std::min(static_cast<size_t>(std::max(N, 0)), S.size());
    return static_cast<int>(std::count(S.begin(), S.begin() + static_cast<std::ptrdiff_t>(n), ThousandSeparator));
}

void TFmtEdit::ReformatEditText()
{
    std::string t = GetEditText();
    // Without a window there is no caret to keep, so the text is only regrouped.
    if (!HandleAllocated()) {
        if (FThousands) SetEditText(InsComma(DelComma(t)));
        return;
    }
    int start = GetSelStart();
    int end = start + GetSelLength();
    int d = 0;
    if (FThousands) {
        // Keeps the caret on the same digit: "1234" with the caret at 4 becomes "1,234"; one
        // separator now lies left of position 4, so d=1 and the caret moves to 5, still after the
        // '4'.
        d = CountLeftComma(t, start);
        t = InsComma(DelComma(t));
    }
    SetEditText(t);
    if (FThousands) d = CountLeftComma(t, start) - d;
    SetSelStart(std::max(start + d, 0));
    // The selection end shifts by the same d; both ends are clamped at 0.
    SetSelLength(std::max(end + d, 0) - std::max(start + d, 0));
}

// ---- validity and range

bool TFmtEdit::IsSpace()
{
    std::string t = GetText();
    if (FFmtKind == fkDate) return TrimText(t) == BlankCore(DateSeparator);
    if (FFmtKind == fkTime) return TrimText(t) == BlankCore(TimeSeparator);
    // Any other kind counts as blank when it is empty or holds only spaces.
    return t.find_first_not_of(' ') == std::string::npos;
}

bool TFmtEdit::IsValidStr(const std::string& S)
{
    auto blank = [&S] { return S.find_first_not_of(' ') == std::string::npos; };
    long double v = 0;
    switch (FFmtKind) {
    case fkAll: return true;
    // The text is read as a floating value and must have no fractional part, so "12.0" counts as
    // an integer; a blank text is also valid.
    case fkInt: return blank() || (TextToFloat(S, v, DecimalSeparator) && std::floor(v) == v);
    case fkFloat: return blank() || TextToFloat(S, v, DecimalSeparator);
    case fkYesNo: return S.size() == 1 && std::string("YNyn").find(S[0]) != std::string::npos;
    case fkDate:
    case fkTime: {
        char sep = FFmtKind == fkDate ? DateSeparator : TimeSeparator;
        // The blank template counts as valid, so an untouched date or time passes.
        if (TrimText(S) == BlankCore(sep)) return true;
        int seps = 0;
        for (char c : S) {
            if (c == sep)
                ++seps;
            else if (!IsDigitByte(static_cast<unsigned char>(c)))
                return false;
        }
        // A date may have no separators, as in "20081203", or two; a time may have none, one or
        // two.
        return FFmtKind == fkDate ? (seps == 0 || seps == 2) : seps <= 2;
    }
    case fkAppoint:
        for (char c : S) {
            std::string one(1, c);
            // Under upper or lower case, a character also matches the ValidChars letter of the
            // other case.
            if (FValidChars.find(one) != std::string::npos) continue;
            if (GetCharCase() == ecLowerCase && AnsiUpperCase(FValidChars).find(one) != std::string::npos) continue;
            if (GetCharCase() == ecUpperCase && AnsiLowerCase(FValidChars).find(one) != std::string::npos) continue;
            return false;
        }
        return true;
    }
    return true;
}

bool TFmtEdit::IsAboveMax(const std::string& S)
{
    // An empty bound sets no limit.
    if (FMaxValue.empty()) return false;
    switch (FFmtKind) {
    case fkInt:
    // Both sides are read by their leading number with '.' as the point; trailing text is ignored,
    // and a text with no number reads as 0.
    case fkFloat: return LeadingNumber(S) > LeadingNumber(FMaxValue);
    case fkDate: return Fmtedit::YMDToDate(S) > Fmtedit::YMDToDate(FMaxValue);
    case fkTime: return Fmtedit::HMSToTime(S) > Fmtedit::HMSToTime(FMaxValue);
    default: return S.compare(FMaxValue) > 0;
    }
}

bool TFmtEdit::IsBelowMin(const std::string& S)
{
    if (FMinValue.empty()) return false;
    switch (FFmtKind) {
    case fkInt:
    case fkFloat: return LeadingNumber(S) < LeadingNumber(FMinValue);
    case fkDate: return Fmtedit::YMDToDate(S) < Fmtedit::YMDToDate(FMinValue);
    case fkTime: return Fmtedit::HMSToTime(S) < Fmtedit::HMSToTime(FMinValue);
    default: return S.compare(FMinValue) < 0;
    }
}

bool TFmtEdit::IsOutOfRange()
{
    std::string t = GetText();
    return IsAboveMax(t) || IsBelowMin(t);
}

std::string TFmtEdit::SaturatedValue(const std::string& S)
{
    std::string r = S;
    // The bound's own text replaces the input: "150" with maximum "100" becomes "100".
    if (IsAboveMax(S))
        r = FMaxValue;
    else if (IsBelowMin(S))
        r = FMinValue;
    else
        return r;
    // The beep marks that a bound replaced the text, and it also sounds while designing.
    if (Mode(fmIllegalBeep) || InState(csDesigning)) ControlsMessageBeep(0);
    return r;
}

// ---- value accessors

EFmtEditError TFmtEdit::AccessError(const std::string& TypeName)
{
    // Builds the error from the component name and the type asked for; each caller throws it.
    const char* fmt = Fmtedit::LangText("項目 '%s' を %s 型としてｱｸｾｽすることはできません", "Item '%s' cannot access as %s.");
    return EFmtEditError(Format(fmt, GetName().c_str(), TypeName.c_str()));
}

bool TFmtEdit::GetAsBoolean()
{
    if (FFmtKind != fkYesNo) throw AccessError("Boolean");
    std::string t = GetText();
    // Spaces are removed first, so " Y" still reads as true; any other text is false.
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return t == "Y";
}

// Beyond the currency's range the value saturates rather than overflowing.
Currency TFmtEdit::GetAsCurrency()
{
    // Currency is held scaled by 10000: 1.23456 becomes 12345.6, rounded to 12346 under the
    // default rounding mode.
    double v = std::nearbyint(GetAsFloat() * 10000.0);
    // Written as !(v < 9.2e18) so NaN is caught too; it gives 0, because NaN > 0 is false, while
    // +infinity gives INT64_MAX.
    if (!(v < 9.2e18)) return v > 0 ? INT64_MAX : 0;
    if (v < -9.2e18) return INT64_MIN;
    return static_cast<Currency>(v);
}

TDateTime TFmtEdit::GetAsDateTime()
{
    // A blank date or time reads as 0.
    if (FFmtKind == fkDate) return IsSpace() ? 0 : Fmtedit::YMDToDate(GetText());
    if (FFmtKind == fkTime) return IsSpace() ? 0 : Fmtedit::HMSToTime(GetText());
    throw AccessError("DateTime");
}

double TFmtEdit::GetAsFloat()
{
    if (FFmtKind != fkInt && FFmtKind != fkFloat) throw AccessError("Float");
    return static_cast<double>(LeadingNumber(GetText()));
}

long TFmtEdit::GetAsInteger()
{
    if (FFmtKind != fkInt && FFmtKind != fkFloat) throw AccessError("Integer");
    // Only the integer part counts: "12.9" gives 12, with no rounding.
    return LeadingInteger(GetText());
}

void TFmtEdit::SetAsBoolean(bool Value)
{
    if (FFmtKind != fkYesNo) throw AccessError("Boolean");
    SetText(Value ? "Y" : "N");
}

// Inverse of GetAsCurrency's scaling by 10000.
void TFmtEdit::SetAsCurrency(Currency Value) { SetAsFloat(static_cast<double>(Value) * 0.0001); }

void TFmtEdit::SetAsDateTime(TDateTime Value)
{
    // The texts SetAsDateTime writes are in the canonical bound forms, yyyy/mm/dd and hh:mm:ss.
    if (FFmtKind == fkDate)
        SetText(FormatDateTime("yyyy/mm/dd", Value));
    else if (FFmtKind == fkTime)
        SetText(FormatDateTime("hh:mm:ss", Value));
    else
        throw AccessError("DateTime");
}

void TFmtEdit::SetAsFloat(double Value)
{
    if (FFmtKind != fkInt && FFmtKind != fkFloat) throw AccessError("Float");
    SetText(FixedText(Value, Decimals));
}

void TFmtEdit::SetAsInteger(long Value)
{
    if (FFmtKind != fkInt && FFmtKind != fkFloat) throw AccessError("Integer");
    char buf[Fmtedit::ltosBufferSize];
    SetText(Fmtedit::ltos(Value, buf, -10));
}
