// Common controls: the date-time picker over the system's own window.
#pragma once
#include <string>

#include "Controls.h"
#include "SysDate.h"

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateMode { dmComboBox, dmUpDown };

// The system's date and time picker (SysDateTimePick32). It holds one
// date-time value, to the millisecond, also while it has no window; once the
// window exists the value is one the window holds. The kind and the date mode
// are window styles: changing them makes the window again. Every change the
// user makes raises OnChange.
class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent* AOwner);

    TDateTime GetDateTime();
    // Rounds value to the millisecond. Raises EConvertError for a value outside
    // the picker's days (1752-09-14 to 9999-12-31) or one its window refuses,
    // and then keeps the old one.
    void SetDateTime(TDateTime value);
    TDateTime GetDate();  // the whole days
    void SetDate(TDateTime value);  // the day of value; the time of day stays
    TDateTime GetTime();  // the time of day
    void SetTime(TDateTime value);  // the time of day of value; the day stays

    TDateTimeKind GetKind() const { return FKind; }
    void SetKind(TDateTimeKind value);
    TDTDateMode GetDateMode() const { return FDateMode; }
    void SetDateMode(TDTDateMode value);
    // The picker's display format (DTM_SETFORMAT); empty: the system's default.
    const std::string& GetFormat() const { return FFormat; }
    void SetFormat(const std::string& value);

    void Dispatch(TMessage& Message) override;

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    virtual void Change();
    // The value nearest to value that the window holds: value itself, rounded
    // to the millisecond, when the window takes it or there is no window. The
    // window is left showing it; the picker's own value is not changed.
    TDateTime Holdable(TDateTime value);

private:
    void SendFormat();
    void TypeDigit(TMessage& Message);
    bool Takes(TDateTime value);
    bool Same(const SYSTEMTIME& a, const SYSTEMTIME& b) const;
    TDateTime FDateTime;
    bool FKeepsMSecs = true;  // the window gives back the milliseconds it is given
    TDateTime FTypedTime = -1;  // while a digit is typed at midnight: the time of day to put back
    TDateTimeKind FKind = dtkDate;
    TDTDateMode FDateMode = dmComboBox;
    std::string FFormat;
};

// The days a picker knows (those of its month calendar): 1752-09-14 to 9999-12-31.
constexpr TDateTime PickerFirstDay = -53797.0, PickerLastDay = 2958465.0;
// The time of day of a date-time value. Before 1899-12-30 the fraction still
// counts forward from midnight (-1.25 is 06:00), so it is the absolute one.
TDateTime TimeOfDay(TDateTime value);
// The whole days of day at the time of day of time, the way the picker holds
// such a value on either side of day 0.
TDateTime CombineDateTime(TDateTime day, TDateTime time);
