// Exceptions and small string helpers shared by every layer.
#pragma once
#include <cstdint>
#include <exception>
#include <string>

// Base of every exception the system raises; Message holds ANSI (Shift-JIS) bytes.
class Exception : public std::exception {
public:
    explicit Exception(std::string msg) : Message(std::move(msg)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

#define DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base {        \
    public:                           \
        using Base::Base;             \
    }

DECLARE_EXCEPTION(EOutOfResources, Exception);
DECLARE_EXCEPTION(EThread, Exception);
DECLARE_EXCEPTION(EStreamError, Exception);
DECLARE_EXCEPTION(EReadError, EStreamError);
DECLARE_EXCEPTION(EWriteError, EStreamError);
DECLARE_EXCEPTION(EInvalidOperation, Exception);
DECLARE_EXCEPTION(EComponentError, Exception);
DECLARE_EXCEPTION(EConvertError, Exception);
DECLARE_EXCEPTION(EListError, Exception);

// Fixed point with four decimals: the value times 10000.
using Currency = int64_t;

// The text of whatever exception is in flight (for the error box).
std::string ExceptionMessage(std::exception_ptr e);

// The path with its extension (from the last '.' after the last '\\' or '/')
// replaced by ext, or ext appended when there is none.
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// The first of the single-byte characters chars in s at or after from (which
// begins a character), scanned character by character; npos when none.
size_t AnsiFindFirstOf(const std::string& s, const char* chars, size_t from = 0);

// printf-style formatting into a std::string.
std::string Format(const char* fmt, ...);

// Integer text: optional blanks and sign, then decimal digits or a hexadecimal
// number after "$" or "0x"; nothing may follow. Decimal must fit 32 bits
// signed, hexadecimal 32 bits as a pattern ("$FFFFFFFF" is -1).
bool TryStrToInt(const std::string& s, int& value);
int StrToIntDef(const std::string& s, int def);
int StrToInt(const std::string& s);  // raises EConvertError

// Decimal numbers as people write them: an optional sign, digits with at
// most one decimal separator (at least one digit) and an optional exponent
// (e or E, optional sign, digits). Unlike strtod, no hexadecimal, "inf" or
// "nan". A number too large for the type reads as infinity.
// The number at the front of s after blanks (as isspace); 0 when none. *end
// is the first character not read (s itself when there was no number).
long double ReadFloatPrefix(const char* s, char decimalSep, const char** end = nullptr);
// The whole text, apart from blanks at either end, is one such number.
bool TextToFloat(const std::string& s, long double& value, char decimalSep);
double StrToFloat(const std::string& s, char decimalSep);  // raises EConvertError

// ASCII letters change case; the two bytes of a double-byte character stay as they are.
std::string AnsiUpperCase(const std::string& s);
std::string AnsiLowerCase(const std::string& s);

// A whole number with the user's locale's thousands separator and grouping
// ("1,234,567"), no decimals.
std::string FormatGroupedNumber(int64_t value);
