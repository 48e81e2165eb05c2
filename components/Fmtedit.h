// The formatted edit controls and the conversion functions they are built on.
#pragma once
#include <windows.h>

#include <string>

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

// True when the user's primary language is Japanese; asked anew at every call.
bool JapaneseMessages();
// The Japanese or the English wording of a message, by JapaneseMessages().
const char* LangText(const char* Japanese, const char* English);

}  // namespace Fmtedit
