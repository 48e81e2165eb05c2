#include "ComCtrls.h"

#include <commctrl.h>

#include <cmath>

#include "StdCtrls.h"
#include "SysUtils.h"
#include "TypInfo.h"

namespace {

SYSTEMTIME ToSystemTime(TDateTime v)
{
    SYSTEMTIME st{};
    DecodeDate(v, st.wYear, st.wMonth, st.wDay);
    DecodeTime(v, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    return st;
}

// A time the window gives back is always a valid one.
TDateTime FromSystemTime(const SYSTEMTIME& st)
{
    TDateTime d = 0, t = 0;
    if (!TryEncodeDate(st.wYear, st.wMonth, st.wDay, d)) return 0;
    TryEncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, t);
    return d < 0 ? d - t : d + t;
}

TDateTime Days(TDateTime v) { return std::trunc(v); }

// The value to the millisecond, as a window shows it.
TDateTime ToMSec(TDateTime v) { return MSecsToDateTime(DateTimeToMSecs(v)); }

bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

}  // namespace

TDateTime TimeOfDay(TDateTime value) { return std::fabs(std::fmod(value, 1.0)); }

TDateTime CombineDateTime(TDateTime day, TDateTime time)
{
    TDateTime d = Days(day), t = TimeOfDay(time);
    return d < 0 ? d - t : d + t;
}

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner)
{
    FWidth = 186, FHeight = 21;
    SetTabStop(true);
    SetColor(clWindow);
    FDateTime = Now();
    // The system class exists only once the common controls have registered it.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_DATE_CLASSES};
    InitCommonControlsEx(&icc);
}

void TDateTimePicker::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, DATETIMEPICK_CLASSA);
    Params.Style |= (FKind == dtkTime ? DTS_TIMEFORMAT : DTS_SHORTDATEFORMAT) | (FDateMode == dmUpDown ? DTS_UPDOWN : 0);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TDateTimePicker::CreateWnd()
{
    TWinControl::CreateWnd();
    // Whether this window keeps milliseconds is asked with a moment every
    // picker takes; the value is set right after.
    SYSTEMTIME probe = ToSystemTime(EncodeDate(2000, 1, 1) + EncodeTime(12, 0, 0, 123)), back{};
    if (SendMessageA(Handle(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&probe)) != 0 &&
        SendMessageA(Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&back)) == GDT_VALID && SameSecond(probe, back))
        FKeepsMSecs = back.wMilliseconds == probe.wMilliseconds;
    // A value taken while there was no window, or one the user stepped to in
    // the window before, may be one this window refuses: it gets the nearest
    // one the window holds, not the window's own default (the current time).
    // No OnChange: neither the user nor the program changed it.
    FDateTime = Holdable(FDateTime);
    SendFormat();
}

void TDateTimePicker::SendFormat()
{
    // An empty format text would show an empty field: the default is asked for by none.
    SendMessageA(Handle(), DTM_SETFORMATA, 0, FFormat.empty() ? 0 : reinterpret_cast<LPARAM>(FFormat.c_str()));
}

TDateTime TDateTimePicker::GetDateTime()
{
    if (HandleAllocated()) {
        SYSTEMTIME st{};
        // The value set stays exactly as it was while the window shows it unchanged.
        if (SendMessageA(Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID &&
            !Same(st, ToSystemTime(FDateTime)))
            FDateTime = FromSystemTime(st);
    }
    return FDateTime;
}

// Down to the second where the window does not keep the milliseconds it is given.
bool TDateTimePicker::Same(const SYSTEMTIME& a, const SYSTEMTIME& b) const
{
    return SameSecond(a, b) && (!FKeepsMSecs || a.wMilliseconds == b.wMilliseconds);
}

// A window may answer success and keep its old value (Wine's does for its
// last day past midnight): only what it holds afterwards tells whether it
// took the value.
bool TDateTimePicker::Takes(TDateTime value)
{
    SYSTEMTIME st = ToSystemTime(value), held{};
    return SendMessageA(Handle(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)) != 0 &&
           SendMessageA(Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&held)) == GDT_VALID && Same(st, held);
}

// What a window holds is taken to be one stretch of time, whose ends it does
// not tell: the end nearest to a refused value is found by halving between
// that value and one the window takes, to the millisecond. That is some fifty
// tries at most. The search must start from a value the window takes when it
// is set, and what it shows need not be one: Wine's picker lets the user step
// past the last midnight it takes and then shows that moment, and setting the
// very moment a window shows cannot tell whether it would take it. So the
// current time is tried first, while the window shows something else; what
// the window shows only when that is refused.
TDateTime TDateTimePicker::Holdable(TDateTime value)
{
    value = ToMSec(value);
    if (!HandleAllocated() || Takes(value)) return value;
    SYSTEMTIME shown{};
    bool readable = SendMessageA(Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)) == GDT_VALID;
    TDateTime in = ToMSec(Now());
    if ((readable && Same(shown, ToSystemTime(in))) || !Takes(in)) {
        if (!readable) return value;  // it takes nothing
        in = FromSystemTime(shown);
        if (!Takes(in)) return in;  // it takes nothing: it keeps what it shows
    }
    int64_t taken = DateTimeToMSecs(in), refused = DateTimeToMSecs(value);
    bool last = true;
    while (taken - refused > 1 || refused - taken > 1) {
        int64_t mid = taken + (refused - taken) / 2;
        last = Takes(MSecsToDateTime(mid));
        (last ? taken : refused) = mid;
    }
    in = MSecsToDateTime(taken);
    if (!last) Takes(in);  // the refused try may have left the window elsewhere
    return in;
}

// The system's picker (its month calendar) knows the days from 1752-09-14
// to 9999-12-31; not every version of it refuses a day outside them, so the
// range is checked here as well, by whole days: before 1899-12-30 a time of
// day makes the number smaller, so 1752-09-14 12:00 lies below the first day
// as a number. The value is kept to the millisecond, as the window shows it:
// a time a hair before midnight is the next day's midnight there.
void TDateTimePicker::SetDateTime(TDateTime value)
{
    const TDateTime held = ToMSec(value);
    bool ok = std::isfinite(value) && Days(held) >= PickerFirstDay && Days(held) <= PickerLastDay;
    if (ok && HandleAllocated() && !Takes(held)) {
        ok = false;
        Takes(FDateTime);  // the old value back, whatever the window made of the refused one
    }
    if (!ok) throw EConvertError(Format("日時 %s は設定できません", FormatDateTime("yyyy/mm/dd hh:nn:ss", value).c_str()));
    bool changed = held != FDateTime;
    FDateTime = held;
    if (changed && !InState(csLoading)) Change();
}

TDateTime TDateTimePicker::GetDate() { return Days(GetDateTime()); }

void TDateTimePicker::SetDate(TDateTime value) { SetDateTime(CombineDateTime(value, GetDateTime())); }

TDateTime TDateTimePicker::GetTime() { return TimeOfDay(GetDateTime()); }

void TDateTimePicker::SetTime(TDateTime value) { SetDateTime(CombineDateTime(GetDateTime(), value)); }

void TDateTimePicker::SetKind(TDateTimeKind value)
{
    if (value == FKind) return;
    GetDateTime();
    FKind = value;
    if (HandleAllocated()) RecreateWnd();
}

void TDateTimePicker::SetDateMode(TDTDateMode value)
{
    if (value == FDateMode) return;
    GetDateTime();
    FDateMode = value;
    if (HandleAllocated()) RecreateWnd();
}

void TDateTimePicker::SetFormat(const std::string& value)
{
    if (value == FFormat) return;
    FFormat = value;
    if (HandleAllocated()) SendFormat();
}

void TDateTimePicker::Change()
{
    if (OnChange) OnChange(this);
}

// A window may check a typed date at the time of day it holds and refuse it
// for that time alone (Wine's picker takes its last day only at midnight, so
// a date at 00:00:00.001 could not be typed to it). A date window does not
// show its time of day: the digits are given to it at the shown day's
// midnight, which every day has, and what they make gets the time of day
// back, as far as the window holds it there.
void TDateTimePicker::TypeDigit(TMessage& Message)
{
    const TDateTime before = GetDateTime();
    const bool moved = TimeOfDay(before) != 0 && Takes(Days(before));
    if (!moved) return TWinControl::Dispatch(Message);
    FTypedTime = TimeOfDay(before);
    // However the key's handling ends (OnKeyPress may raise before the
    // window sees the digit), the window is not left at midnight: with
    // nothing typed it gets the time of day back. A destructor throws
    // nothing: what goes wrong here leaves the window as it is.
    struct TReset {
        TDateTimePicker& picker;
        TDateTime before;
        ~TReset()
        {
            picker.FTypedTime = -1;
            if (!picker.HandleAllocated()) return;
            try {
                SYSTEMTIME st{};
                if (SendMessageA(picker.Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID &&
                    picker.Same(st, ToSystemTime(Days(before))))
                    picker.Takes(before);  // nothing typed yet: the time of day back
            } catch (...) {
            }
        }
    } reset{*this, before};
    TWinControl::Dispatch(Message);
}

void TDateTimePicker::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
        if (hdr->code == DTN_DATETIMECHANGE) {
            auto* change = reinterpret_cast<NMDATETIMECHANGE*>(hdr);
            if (change->dwFlags == GDT_VALID) {
                FDateTime = FromSystemTime(change->st);
                if (FTypedTime >= 0) {
                    FDateTime = Holdable(CombineDateTime(FDateTime, FTypedTime));
                    FTypedTime = -1;
                }
            }
            Change();
        }
        Message.Result = 0;
        return;
    }
    case WM_CHAR:
        if (FKind == dtkDate && Message.WParam >= '0' && Message.WParam <= '9') {
            TypeDigit(Message);
            return;
        }
        break;
    case WM_DESTROY:
        GetDateTime();  // for the window made next
        break;
    default: break;
    }
    TWinControl::Dispatch(Message);
}

static const TEnumInfo DateTimeKindNames{"dtkDate", "dtkTime"};
static const TEnumInfo DateModeNames{"dmComboBox", "dmUpDown"};

PUBLISHED(TDateTimePicker, TWinControl)
{
    p.Int("Color", &TControl::GetColor, &TControl::SetColor, ColorIdents, clWindow);
    p.Bool("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor, false);
    PublishControlLook(p, true);
    p.Enum("DateMode", &TDateTimePicker::GetDateMode, &TDateTimePicker::SetDateMode, DateModeNames, dmComboBox);
    p.Enum("Kind", &TDateTimePicker::GetKind, &TDateTimePicker::SetKind, DateTimeKindNames, dtkDate);
    p.Float("Date", &TDateTimePicker::GetDate, &TDateTimePicker::SetDate);
    p.Float("Time", &TDateTimePicker::GetTime, &TDateTimePicker::SetTime);
    p.Event("OnChange", &TDateTimePicker::OnChange, &TDateTimePicker::OnChange);
    p.Event("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    p.Event("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
}
