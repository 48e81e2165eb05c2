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

// The text of whatever exception is in flight (for the error box).
std::string ExceptionMessage(std::exception_ptr e);

// The path with its extension (from the last '.' after the last '\\' or '/')
// replaced by ext, or ext appended when there is none.
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// printf-style formatting into a std::string.
std::string Format(const char* fmt, ...);

// Integer text: optional blanks and sign, then decimal digits or a hexadecimal
// number after "$" or "0x"; nothing may follow. Decimal must fit 32 bits
// signed, hexadecimal 32 bits as a pattern ("$FFFFFFFF" is -1).
bool TryStrToInt(const std::string& s, int& value);
int StrToIntDef(const std::string& s, int def);
int StrToInt(const std::string& s);  // raises EConvertError

// A whole number with the user's locale's thousands separator and grouping
// ("1,234,567"), no decimals.
std::string FormatGroupedNumber(int64_t value);
