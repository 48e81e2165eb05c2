// The date and time edits (TDateTimeEdit, TDateEdit, TTimeEdit): the
// platform's date-time picker with bounds of its own.
#include "FmteditImpl.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

namespace {

const TEnumInfo DateTimeEditModeIdents{"dmEnterNext"};
const TEnumInfo ImeModeIdents{"imDisable", "imClose", "imOpen", "imDontCare"};
const TEnumInfo DateModeIdents{"dmComboBox", "dmUpDown"};
const TEnumInfo KindIdents{"dtkDate", "dtkTime"};
constexpr TDateTime kLastMilliSecond = 0.9999999884259259675;  // 23:59:59.999

TDateTime WholeDays(TDateTime v) { return std::trunc(v); }

constexpr int64_t kMSecsPerDay = MSecsPerDay;

// The time of day in milliseconds, within its day: a time bound a hair
// before midnight must not round into the next one.
int64_t DayMSecs(TDateTime v) { return std::min<int64_t>(DateTimeToMSecs(TimeOfDay(v)), kMSecsPerDay - 1); }

}  // namespace

TDateTimeEdit::TDateTimeEdit(TComponent* AOwner) : TDateTimePicker(AOwner)
{
    TDateTime today = WholeDays(TDateTimePicker::GetDate());
    FMaxTime = CombineDateTime(today, kLastMilliSecond);
    FMinTime = today;
    SetImeMode(imDisable);
    SetDateMode(dmUpDown);
}

void TDateTimeEdit::SetCustomFormat(const std::string& S)
{
    if (S == FCustomFormat) return;
    FCustomFormat = S;
    SetFormat(S);
}

TDateTime TDateTimeEdit::GetDate() { return WholeDays(TDateTimePicker::GetDate()); }

// Nothing here raises for a day the picker cannot show (form data may hold
// one): the value becomes the nearest day it knows, and of the time of day
// what the window holds on that day (Wine's picker holds its last day only at
// midnight, so a loaded date edit's millisecond is dropped there). A value
// that is not a number has no nearest day and stays the picker's error.
void TDateTimeEdit::SetDate(TDateTime D)
{
    if (std::isnan(D)) return TDateTimePicker::SetDate(D);
    const TDateTime day = std::clamp(WholeDays(D), PickerFirstDay, PickerLastDay);
    SetDateTime(Holdable(CombineDateTime(day, GetDateTime())));
}

TDateTime TDateTimeEdit::GetTime() { return TimeOfDay(TDateTimePicker::GetTime()); }

void TDateTimeEdit::SetTime(TDateTime T) { TDateTimePicker::SetTime(T); }

TDateTime TDateTimeEdit::GetMaxDate() { return WholeDays(FMaxDate); }

TDateTime TDateTimeEdit::GetMinDate() { return WholeDays(FMinDate); }

TDateTime TDateTimeEdit::GetMaxTime() { return TimeOfDay(FMaxTime); }

TDateTime TDateTimeEdit::GetMinTime() { return TimeOfDay(FMinTime); }

// A date bound of day 0 is no bound, whatever the picker's time of day.
void TDateTimeEdit::SetMaxDate(TDateTime D)
{
    if (WholeDays(D) == 0) {
        FMaxDate = 0;
        return;
    }
    if (FMinDate != 0 && WholeDays(D) < WholeDays(FMinDate)) D = FMinDate;
    if (WholeDays(D) != WholeDays(FMaxDate)) FMaxDate = CombineDateTime(D, GetTime());
}

void TDateTimeEdit::SetMinDate(TDateTime D)
{
    if (WholeDays(D) == 0) {
        FMinDate = 0;
        return;
    }
    if (FMaxDate != 0 && WholeDays(D) > WholeDays(FMaxDate)) D = FMaxDate;
    if (WholeDays(D) != WholeDays(FMinDate)) FMinDate = CombineDateTime(D, GetTime());
}

void TDateTimeEdit::SetMaxTime(TDateTime T)
{
    if (TimeOfDay(FMinTime) > TimeOfDay(T)) T = FMinTime;
    if (TimeOfDay(T) != TimeOfDay(FMaxTime)) FMaxTime = CombineDateTime(GetDate(), T);
}

void TDateTimeEdit::SetMinTime(TDateTime T)
{
    if (TimeOfDay(FMaxTime) < TimeOfDay(T)) T = FMaxTime;
    if (TimeOfDay(T) != TimeOfDay(FMinTime)) FMinTime = CombineDateTime(GetDate(), T);
}

long TDateTimeEdit::GetMaxSecs() { return Fmtedit::TimeToSecs(FMaxTime); }

long TDateTimeEdit::GetMinSecs() { return Fmtedit::TimeToSecs(FMinTime); }

void TDateTimeEdit::SetMaxSecs(long S) { SetMaxTime(Fmtedit::SecsToTime(S)); }

void TDateTimeEdit::SetMinSecs(long S) { SetMinTime(Fmtedit::SecsToTime(S)); }

long TDateTimeEdit::GetAsDays() { return Fmtedit::DateToDays(GetDate()); }

long TDateTimeEdit::GetAsSecs() { return Fmtedit::TimeToSecs(GetTime()); }

std::string TDateTimeEdit::GetAsString() { return GetKind() == dtkTime ? TimeToStr(GetTime()) : DateToStr(GetDate()); }

std::string TDateTimeEdit::GetAsYMDStr() { return FormatDateTime("yyyy/mm/dd", GetDate()); }

std::string TDateTimeEdit::GetAsHMSStr() { return FormatDateTime("hh:mm:ss", GetTime()); }

void TDateTimeEdit::SetAsDays(long N) { SetDate(N); }

void TDateTimeEdit::SetAsSecs(long S) { SetTime(Fmtedit::SecsToTime(S)); }

void TDateTimeEdit::SetAsString(const std::string& S)
{
    if (GetKind() == dtkTime)
        SetTime(StrToTime(S));
    else
        SetDate(StrToDate(S));
}

void TDateTimeEdit::SetAsYMDStr(const std::string& S) { SetDate(Fmtedit::YMDToDate(S)); }

void TDateTimeEdit::SetAsHMSStr(const std::string& S) { SetTime(Fmtedit::HMSToTime(S)); }

// The bounds hold only for what the user changes: the control reports it
// here, and a value outside them is put onto the bound. Where the window
// holds no such moment (Wine's picker ends its last day at its midnight),
// the value becomes the nearest one within the bounds that the window holds,
// as silently.
void TDateTimeEdit::CNNotify(TMessage& Message)
{
    TDateTimePicker::Dispatch(Message);
    if (reinterpret_cast<NMHDR*>(Message.LParam)->code != DTN_DATETIMECHANGE) return;
    const TDateTime v = GetDateTime();
    if (GetKind() == dtkDate) {
        // The nearest moment the window holds to a bound day keeps that day
        // (a picker takes at least its days' midnights).
        if (FMinDate != 0 && WholeDays(v) < WholeDays(FMinDate))
            SetDateTime(Holdable(CombineDateTime(FMinDate, v)));
        else if (FMaxDate != 0 && WholeDays(v) > WholeDays(FMaxDate))
            SetDateTime(Holdable(CombineDateTime(FMaxDate, v)));
        return;
    }
    // In milliseconds, the window's own unit.
    const int64_t lo = DayMSecs(FMinTime), hi = DayMSecs(FMaxTime);
    auto within = [lo, hi](TDateTime x) { return DayMSecs(x) >= lo && DayMSecs(x) <= hi; };
    if (within(v)) return;
    const int64_t day = DateTimeToMSecs(v) - DayMSecs(v);
    const int64_t target = day + (DayMSecs(v) < lo ? lo : hi);
    TDateTime held = Holdable(MSecsToDateTime(target));
    if (!within(held)) {
        // The window holds nothing of the bound's day within the bounds: the
        // nearest moment within them on the side of the day that it holds.
        const int64_t at = DayMSecs(held), heldDay = DateTimeToMSecs(held) - at;
        const int64_t next = heldDay + at < target ? (at > hi ? heldDay + hi : heldDay - kMSecsPerDay + hi)
                                                   : (at < lo ? heldDay + lo : heldDay + kMSecsPerDay + lo);
        TDateTime other = Holdable(MSecsToDateTime(next));
        if (within(other)) held = other;
    }
    SetDateTime(held);
}

void TDateTimeEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_NOTIFY: CNNotify(Message); return;
    case CN_KEYDOWN:
        // With "enter next" the control takes Enter itself: no default button
        // of the form may take it first.
        if (Message.WParam == VK_RETURN && (EditModes & (1u << dmEnterNext))) {
            Message.Result = 0;
            return;
        }
        break;
    default: break;
    }
    TDateTimePicker::Dispatch(Message);
}

void TDateTimeEdit::KeyPress(char& Key)
{
    TDateTimePicker::KeyPress(Key);
    if (Key == VK_RETURN && (EditModes & (1u << dmEnterNext))) {
        NextControl(this, false);
        Key = 0;
    }
}

// A date picker's time of day is one millisecond once its form is read.
void TDateTimeEdit::Loaded()
{
    TDateTimePicker::Loaded();
    if (GetKind() == dtkDate) SetTime(1.0 / MSecsPerDay);
}

TDateEdit::TDateEdit(TComponent* AOwner) : TDateTimeEdit(AOwner) { SetKind(dtkDate); }

TTimeEdit::TTimeEdit(TComponent* AOwner) : TDateTimeEdit(AOwner) { SetKind(dtkTime); }

PUBLISHED(TDateTimeEdit, TDateTimePicker)
{
    p.Enum("DateMode", &TDateTimePicker::GetDateMode, &TDateTimePicker::SetDateMode, DateModeIdents, dmUpDown);
    p.Float("Date", &TDateTimeEdit::GetDate, &TDateTimeEdit::SetDate);
    p.Float("Time", &TDateTimeEdit::GetTime, &TDateTimeEdit::SetTime);
    p.String("CustomFormat", &TDateTimeEdit::GetCustomFormat, &TDateTimeEdit::SetCustomFormat);
    p.Set("EditModes", &TDateTimeEdit::EditModes, &TDateTimeEdit::EditModes, DateTimeEditModeIdents, 0);
    p.Float("MaxDate", &TDateTimeEdit::GetMaxDate, &TDateTimeEdit::SetMaxDate, 0.0);
    p.Float("MinDate", &TDateTimeEdit::GetMinDate, &TDateTimeEdit::SetMinDate, 0.0);
    p.Float("MaxTime", &TDateTimeEdit::GetMaxTime, &TDateTimeEdit::SetMaxTime);
    p.Float("MinTime", &TDateTimeEdit::GetMinTime, &TDateTimeEdit::SetMinTime);
    p.Enum("ImeMode", &TWinControl::GetImeMode, &TWinControl::SetImeMode, ImeModeIdents, imDisable);
}

PUBLISHED(TDateEdit, TDateTimeEdit)
{
    p.Enum("Kind", &TDateTimePicker::GetKind, &TDateTimePicker::SetKind, KindIdents, dtkDate);
}

PUBLISHED(TTimeEdit, TDateTimeEdit)
{
    p.Enum("Kind", &TDateTimePicker::GetKind, &TDateTimePicker::SetKind, KindIdents, dtkTime);
}
