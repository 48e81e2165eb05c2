// The formatted edit controls and the conversion functions they are built on.
#pragma once
#include <windows.h>

#include <bitset>
#include <cstdint>
#include <string>

#include "ComCtrls.h"
#include "Spin.h"
#include "SysDate.h"
#include "SysUtils.h"

namespace Fmtedit {

// ---------------------------------------------------------------------------
// Conversion functions, format settings and message language
// ---------------------------------------------------------------------------

// Values are the platform's TDateTime. The functions below read the platform's
// format settings (DateSeparator, TimeSeparator, ShortDateFormat,
// LongTimeFormat) afresh at every call; the setters change those same
// settings, for the whole program.

// Remembers the formats in force when the unit starts and puts them back at exit.
class TFmtEditInit {
public:
    TFmtEditInit();
    ~TFmtEditInit();
    std::string FShortDateFormat;
    std::string FLongTimeFormat;
};
extern TFmtEditInit FmtEditInit;

// Bytes an ltos buffer must hold: sign, 32 binary digits, NUL.
constexpr int ltosBufferSize = 34;

// Radix <= 0 reads a signed value (limit +-2147483647), Radix > 0 an unsigned one;
// 0 picks the base from the text. A value beyond the limit gives the limit.
long stol(const char* Text, char** End, int Radix);
// Radix < 0 writes a signed value, Radix > 0 an unsigned one; Buffer holds ltosBufferSize bytes.
char* ltos(long Value, char* Buffer, int Radix);

int DateToDays(const TDateTime Date);
TDateTime DaysToDate(const long Days);
long TimeToSecs(const TDateTime Time);
TDateTime SecsToTime(const long Secs);
long StrToSecs(const std::string& Text);
std::string SecsToStr(const long Secs);
std::string DateToYMD(TDateTime Date);
TDateTime YMDToDate(const std::string& Text);
std::string TimeToHMS(TDateTime Time);
TDateTime HMSToTime(const std::string& Text);
std::string SecsToHMS(const long Secs);
long HMSToSecs(const std::string& Text);
std::string DateTimeToYMDHMS(TDateTime DateTime);
TDateTime YMDHMSToDateTime(const std::string& Text);
std::string dtos(const TDateTime Date);
// Months past 12 and days past the month's end carry over; 0 means the one before.
TDateTime EncodedDate(unsigned short Year, unsigned short Month, unsigned short Day);
// A blank Format restores the start-up format; both return the previous one.
std::string SetShortDateFormat(const std::string& Format);
std::string SetLongTimeFormat(const std::string& Format);

// The user's language as the system reports it; tests put a stand-in in its place.
using TLangIDFunc = LANGID(WINAPI*)();
extern TLangIDFunc FmtEditGetLangID;

// Makes the unit's seven controls creatable by name, for a form designer
// (the form compiler): TFmtEdit, TIntEdit, TFloatEdit, TSelEdit,
// TDateTimeEdit, TDateEdit, TTimeEdit.
void Register();

// True when the user's primary language is Japanese; asked anew at every call.
bool JapaneseMessages();
// The Japanese or the English wording of a message, by JapaneseMessages().
const char* LangText(const char* Japanese, const char* English);

}  // namespace Fmtedit

// ---------------------------------------------------------------------------
// Spin edits
// ---------------------------------------------------------------------------

// The spin edit that the formatted edits share: aligned text with a vertical
// inset, no input method, OnEnter and OnExit raised, and leaving the control
// passes its text through SaturatedValue. Cut and paste work unless editing
// is off; a pasted text is brought into range only on leaving.
class TRevisedSpinEdit : public TCSpinEdit {
public:
    explicit TRevisedSpinEdit(TComponent* AOwner);

    TAlignment GetAlignment() const { return FAlignment; }
    // A new alignment makes the window again (the style bit takes effect only then).
    void SetAlignment(TAlignment Value);
    int GetAlignmentV() const { return FAlignmentV; }
    // The text starts AlignmentV + 1 pixels below the top.
    void SetVAlignment(int Value);

    // The text forced into the control's range; here unchanged.
    virtual std::string SaturatedValue(const std::string& Text);

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    void CMEnter(TMessage& Message);
    void CMExit(TMessage& Message);
    void ApplyTextRect();

    TAlignment FAlignment = taLeftJustify;
    int FAlignmentV = 0;
};

enum TIntEditMode { imArrowWrap, imEnterNext };
using TIntEditModes = unsigned char;  // bit set: 1u << imArrowWrap | 1u << imEnterNext
enum TOverWrite { owInsert, owToggle, owOverWrite };

// An integer in a chosen radix: negative Radix a signed value, positive an
// unsigned one (MinValue and MaxValue then read as unsigned 32-bit numbers).
// MaxValue < MinValue switches the range off. A typed value stays as typed
// until the control is left; leaving or setting Value brings it into range.
class TIntEdit : public TRevisedSpinEdit {
public:
    explicit TIntEdit(TComponent* AOwner);

    long GetValue();  // the text read without clamping
    void SetValue(long Value);
    std::string GetText();
    // Saturated unless the form is being read; OnChange fires at once on a change.
    void SetText(const std::string& Text);
    std::string SaturatedValue(const std::string& Text) override;

    void UpClick(TObject* Sender) override;
    void DownClick(TObject* Sender) override;
    bool IsValidChar(char Key) override;

    int GetRadix() const { return FRadix; }
    void SetRadix(int Value);  // 2..36 in magnitude; others are ignored
    TOverWrite GetOverWriteMode() const { return FOverWriteMode; }
    void SetOverWriteMode(TOverWrite Value);
    bool GetOverWrite() const { return FOverWrite; }  // overwrite typing is on now

    TIntEditModes EditModes = 0;
    int EnterColumn = -1;  // caret column on entry; negative: where the focus put it

protected:
    void DoEnter() override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;

private:
    bool RangeOff() const;
    bool Less(long a, long b) const;  // unsigned for a positive radix
    std::string TextOf(long v) const;

    TOverWrite FOverWriteMode = owInsert;
    bool FOverWrite = false;
    int FRadix = -10;
    std::bitset<256> FValidCharSet;
};

// ---------------------------------------------------------------------------
// Formatted edit
// ---------------------------------------------------------------------------

enum TFmtKind { fkAll, fkInt, fkFloat, fkYesNo, fkDate, fkTime, fkAppoint };
enum TFmtMode { fmStrictRange, fmIllegalBeep, fmErrMsg, fmErrNext, fmArrowNext, fmEnterNext, fmThousands };
using TFmtModes = unsigned char;  // bit set: 1u << fmStrictRange | ...

DECLARE_EXCEPTION(EFmtEditError, Exception);

// A one-line text box whose text follows a kind: free text, an integer, a
// decimal number, Y or N, a date or a time in a fixed template, or text of
// the characters of ValidChars. Number, date and time kinds keep a range as
// texts (empty: no bound). Yes/no, date and time are the fixed kinds: typing
// replaces, deleting blanks a digit. Text is read without the thousands
// separators that fmThousands shows.
class TFmtEdit : public TEdit {
public:
    explicit TFmtEdit(TComponent* AOwner);

    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);  // makes the window again
    int GetAlignmentV() const { return FAlignmentV; }
    void SetVAlignment(int Value);
    TFmtKind GetFmtKind() const { return FFmtKind; }
    void SetFmtKind(TFmtKind Value);
    TFmtModes GetFmtModes() const { return FFmtModes; }
    void SetFmtModes(TFmtModes Value);
    const std::string& GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(const std::string& Value);  // never below MinValue
    const std::string& GetMinValue() const { return FMinValue; }
    void SetMinValue(const std::string& Value);  // never above MaxValue
    TOverWrite GetOverWriteMode() const { return FOverWriteMode; }
    void SetOverWriteMode(TOverWrite Value);
    const std::string& GetValidChars() const { return FValidChars; }
    void SetValidChars(const std::string& Value);
    bool GetOverWrite() const { return FOverWrite; }
    // The message of the last exit with a text out of range, and whether it was in range.
    const std::string& GetErrorText() const { return FErrorText; }
    bool GetValidInput() const { return FValidInput; }

    int Decimals = 2;  // digits after the decimal separator of SetAsFloat
    int EnterColumn = -1;

    // The window text exactly as shown.
    std::string GetEditText();
    void SetEditText(const std::string& Value);
    std::string GetText();  // without thousands separators
    // Forced into the range with fmStrictRange, grouped with fmThousands.
    void SetText(const std::string& Value);

    std::string DelComma(const std::string& S);
    std::string InsComma(const std::string& S);
    int CountLeftComma(const std::string& S, const int N);
    // Regroups the window text; the caret keeps its place among the digits.
    virtual void ReformatEditText();

    bool IsSpace();  // blank (the blank template of a date or time)
    bool IsValidStr(const std::string& S);
    bool IsAboveMax(const std::string& S);
    bool IsBelowMin(const std::string& S);
    virtual bool IsOutOfRange();
    std::string SaturatedValue(const std::string& S);

    virtual bool GetAsBoolean();
    virtual Currency GetAsCurrency();
    virtual TDateTime GetAsDateTime();
    virtual double GetAsFloat();
    virtual long GetAsInteger();
    virtual void SetAsBoolean(bool Value);
    virtual void SetAsCurrency(Currency Value);
    virtual void SetAsDateTime(TDateTime Value);
    virtual void SetAsFloat(double Value);
    virtual void SetAsInteger(long Value);

    void Loaded() override;
    void Dispatch(TMessage& Message) override;

protected:
    // The exception a value accessor of an unfitting kind raises.
    virtual EFmtEditError AccessError(const std::string& TypeName);
    // Brings the text into its final form on exit; true when it changed it.
    virtual bool ReformatText();

    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DoEnter() override;
    void DoExit() override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;

private:
    bool IsSeparator(int Index);  // a separator of the kind at that index of the window text
    bool Fixed() const { return FFixedFormat; }
    bool Mode(TFmtMode m) const { return (FFmtModes & (1u << m)) != 0; }
    void Beep();  // with fmIllegalBeep
    int Compare(const std::string& a, const std::string& b);  // by kind, for the bound setters
    std::string CanonicalBound(const std::string& V);
    void ApplyTextRect();

    TAlignment FAlignment = taLeftJustify;
    int FAlignmentV = 1;
    TFmtKind FFmtKind = fkAll;
    TFmtModes FFmtModes = 1u << fmStrictRange | 1u << fmIllegalBeep;
    std::string FMaxValue;
    std::string FMinValue;
    TOverWrite FOverWriteMode = owInsert;
    std::string FValidChars;
    std::string FErrorText;
    bool FValidInput = true;
    unsigned char FLeadByte = 0;
    int FLeadPos = -1;  // the caret where FLeadByte was typed
    bool FFixedFormat = false;
    bool FOverWrite = false;
    bool FThousands = false;
    bool FRectSet = false;    // a setter placed the text rectangle: it is placed again on a new window
    bool FSelectAll = false;  // select the whole text once the window exists
};

// ---------------------------------------------------------------------------
// Float edit
// ---------------------------------------------------------------------------

enum TFloatEditMode { femArrowWrap, femEnterNext };
using TFloatEditModes = unsigned char;  // bit set

// A decimal number with Decimals digits after DecimalSeparator. Its own
// double Increment, MaxValue and MinValue take the place of the spin edit's
// integer ones; MaxValue < MinValue switches the range off. Bounds with more
// decimals than shown count as their shown value.
class TFloatEdit : public TRevisedSpinEdit {
public:
    explicit TFloatEdit(TComponent* AOwner);

    // The number at the front of the text, by the decimal grammar; 0 without one.
    double GetValue();
    void SetValue(double Value);
    std::string GetText();
    void SetText(const std::string& Text);  // saturated unless the form is being read
    std::string SaturatedValue(const std::string& Text) override;

    void UpClick(TObject* Sender) override;
    void DownClick(TObject* Sender) override;
    bool IsValidChar(char Key) override;

    TOverWrite GetOverWriteMode() const { return FOverWriteMode; }
    void SetOverWriteMode(TOverWrite Value);
    bool GetOverWrite() const { return FOverWrite; }

    int Decimals = 2;  // a negative count counts as 0
    TFloatEditModes EditModes = 0;
    int EnterColumn = -1;
    double Increment = 1.0;
    double MaxValue = 9999999999999990.0;
    double MinValue = -9999999999999990.0;

protected:
    void DoEnter() override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;

private:
    std::string TextOf(double v) const;
    double Shown(double v) const;  // v as its text shows it

    TOverWrite FOverWriteMode = owInsert;
    bool FOverWrite = false;
    std::bitset<256> FValidCharSet;
};

// ---------------------------------------------------------------------------
// Selection edit
// ---------------------------------------------------------------------------

enum TSelEditMode { smArrowWrap, smEnterNext, smCaseSensitive, smAddHint };
using TSelEditModes = unsigned char;  // bit set

DECLARE_EXCEPTION(ESelEditError, Exception);

// A choice among a few items, each named by a printable character (its key)
// and shown by its text. SelectStr lists them as "a:Apple,b:Banana". Typing a
// key shows its item; the buttons, the arrows and the space step through the
// items in key order.
class TSelEdit : public TRevisedSpinEdit {
public:
    explicit TSelEdit(TComponent* AOwner);

    TSelEditModes EditModes = 1u << smArrowWrap;
    unsigned char GetMaxValue() const { return FMaxKey; }  // highest defined key, 0 without one
    unsigned char GetMinValue() const { return FMinKey; }  // lowest defined key, 127 without one
    unsigned char GetValue() const { return FValue; }
    void SetValue(unsigned char Key);
    const std::string& GetSelectStr() const { return FSelectStr; }
    // A list that defines no key raises and changes nothing.
    void SetSelectStr(const std::string& Value);
    std::string GetSelItems(unsigned char Key);  // raises for a key not defined
    void SetSelItems(unsigned char Key, const std::string& Text);  // keys '!'..'~'
    unsigned char GetKey(const std::string& Text);  // the key of an item text, 0 for none

    std::string GetText();
    void SetText(const std::string& Text);
    std::string SaturatedValue(const std::string& Text) override;

    void UpClick(TObject* Sender) override;
    void DownClick(TObject* Sender) override;
    bool IsValidChar(char Key) override;

    void Loaded() override;

protected:
    void DoEnter() override;
    void DoExit() override;
    void KeyPress(char& Key) override;

private:
    static constexpr int kItems = 127;
    bool Defined(int Key) const { return Key >= 0 && Key < kItems && !FSelItems[Key].empty(); }
    bool Mode(TSelEditMode m) const { return (EditModes & (1u << m)) != 0; }
    // The key, or unless case-sensitive its other case, that is defined; -1 for none.
    int Match(unsigned char Key) const;
    void Step(int64_t C, bool Up);
    void CaretToEnd();

    unsigned char FMaxKey = 127;
    unsigned char FMinKey = 0;
    unsigned char FValue = 0;
    std::string FSelectStr;
    std::string FSelItems[kItems];
    std::bitset<256> FValidCharSet;
};

// ---------------------------------------------------------------------------
// Date and time edits
// ---------------------------------------------------------------------------

enum TDateTimeEditMode { dmEnterNext };
using TDateTimeEditModes = unsigned char;  // bit set

// A date or time picker with its own bounds: a change the user makes outside
// them is put back onto the bound (a bound date of 0 means none; only the
// time of day of a time bound counts). The setters and accessors do not check them.
class TDateTimeEdit : public TDateTimePicker {
public:
    explicit TDateTimeEdit(TComponent* AOwner);

    const std::string& GetCustomFormat() const { return FCustomFormat; }
    void SetCustomFormat(const std::string& S);  // empty: the system's own format
    TDateTimeEditModes EditModes = 0;

    TDateTime GetDate();  // whole days
    void SetDate(TDateTime D);  // a day the picker lacks: its nearest one
    TDateTime GetTime();  // the time of day
    void SetTime(TDateTime T);
    TDateTime GetMaxDate();
    void SetMaxDate(TDateTime D);
    TDateTime GetMinDate();
    void SetMinDate(TDateTime D);
    TDateTime GetMaxTime();
    void SetMaxTime(TDateTime T);
    TDateTime GetMinTime();
    void SetMinTime(TDateTime T);
    long GetMaxSecs();
    void SetMaxSecs(long S);
    long GetMinSecs();
    void SetMinSecs(long S);
    // The stored bounds as they are (the form data keeps these).
    TDateTime StoredMaxDate() const { return FMaxDate; }
    TDateTime StoredMinDate() const { return FMinDate; }
    TDateTime StoredMaxTime() const { return FMaxTime; }
    TDateTime StoredMinTime() const { return FMinTime; }

    virtual long GetAsDays();
    virtual long GetAsSecs();
    virtual std::string GetAsString();
    virtual std::string GetAsYMDStr();
    virtual std::string GetAsHMSStr();
    virtual void SetAsDays(long N);
    virtual void SetAsSecs(long S);
    virtual void SetAsString(const std::string& S);
    virtual void SetAsYMDStr(const std::string& S);
    virtual void SetAsHMSStr(const std::string& S);

    void Loaded() override;
    void Dispatch(TMessage& Message) override;

protected:
    void KeyPress(char& Key) override;

private:
    void CNNotify(TMessage& Message);

    std::string FCustomFormat;
    TDateTime FMaxDate = 0;
    TDateTime FMinDate = 0;
    TDateTime FMaxTime;
    TDateTime FMinTime;
};

class TDateEdit : public TDateTimeEdit {
public:
    explicit TDateEdit(TComponent* AOwner);
};

class TTimeEdit : public TDateTimeEdit {
public:
    explicit TTimeEdit(TComponent* AOwner);
};
