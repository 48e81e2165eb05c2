#include "SysUtils.h"

#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string ExceptionMessage(std::exception_ptr e)
{
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "不明な例外が発生しました";
    }
    return std::string();
}

std::string Format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, ap2);
        out.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(ap2);
    return out;
}

namespace {
int HexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

// Settings files hand us arbitrary text, so the magnitude is gathered in 64
// bits and checked before anything is narrowed; a digit run long enough to
// overflow even that is refused as soon as it leaves the 32-bit range.
bool TryStrToInt(const std::string& s, int& value)
{
    size_t i = 0, n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    bool hex = false;
    if (i < n && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == n) return false;
    uint64_t mag = 0;
    for (; i < n; ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        int d = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return false;
        mag = mag * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        if (mag > 0xFFFFFFFFull) return false;
    }
    if (hex) {
        // A hexadecimal number is a 32-bit pattern; a sign negates the pattern.
        uint32_t bits = static_cast<uint32_t>(mag);
        if (negative) bits = 0u - bits;
        value = static_cast<int>(static_cast<int32_t>(bits));
        return true;
    }
    int64_t v = negative ? -static_cast<int64_t>(mag) : static_cast<int64_t>(mag);
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToIntDef(const std::string& s, int def)
{
    int v;
    return TryStrToInt(s, v) ? v : def;
}

int StrToInt(const std::string& s)
{
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError(Format("'%s' は正しい整数ではありません", s.c_str()));
    return v;
}

std::string ChangeFileExt(const std::string& path, const std::string& ext)
{
    // Scanned as Shift-JIS: a trail byte can be 0x5C, which is not a separator.
    size_t dot = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsDBCSLeadByte(c) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':') {
            dot = std::string::npos;
        } else if (c == '.') {
            dot = i;
        }
    }
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

// The second byte of a Shift-JIS character may be '\\' (表, ソ) or '|' (ポ):
// a byte scan takes it for a separator. IsDBCSLeadByte follows the code page
// in force, as CharNextA does.
size_t AnsiFindFirstOf(const std::string& s, const char* chars, size_t from)
{
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] != '\0' && std::strchr(chars, s[i])) return i;
        // A lead byte at the very end has no second byte to step over.
        if (IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size()) ++i;
    }
    return std::string::npos;
}

namespace {
bool IsSpaceChar(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigitChar(unsigned char c) { return c >= '0' && c <= '9'; }
}  // namespace

long double ReadFloatPrefix(const char* s, char decimalSep, const char** end)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (IsSpaceChar(*p)) ++p;
    // The number is copied in the C library's own form ('.' as the point),
    // which strtold then reads exactly; only what the grammar allows gets there.
    std::string num;
    if (*p == '+' || *p == '-') num += static_cast<char>(*p++);
    int digits = 0;
    for (; IsDigitChar(*p); ++p, ++digits) num += static_cast<char>(*p);
    if (*p == static_cast<unsigned char>(decimalSep) && decimalSep != '\0') {
        const unsigned char* q = p + 1;
        int fraction = 0;
        std::string f = ".";
        for (; IsDigitChar(*q); ++q, ++fraction) f += static_cast<char>(*q);
        if (digits + fraction > 0) {
            num += f;
            digits += fraction;
            p = q;
        }
    }
    if (digits == 0) {
        if (end) *end = s;
        return 0;
    }
    if (*p == 'e' || *p == 'E') {
        const unsigned char* q = p + 1;
        std::string e = "e";
        if (*q == '+' || *q == '-') e += static_cast<char>(*q++);
        if (IsDigitChar(*q)) {
            for (; IsDigitChar(*q); ++q) e += static_cast<char>(*q);
            num += e;
            p = q;
        }
    }
    if (end) *end = reinterpret_cast<const char*>(p);
    return std::strtold(num.c_str(), nullptr);
}

bool TextToFloat(const std::string& s, long double& value, char decimalSep)
{
    size_t first = 0;
    while (first < s.size() && s[first] == ' ') ++first;
    if (first < s.size() && IsSpaceChar(static_cast<unsigned char>(s[first]))) return false;
    const char* start = s.c_str() + first;
    const char* end = nullptr;
    long double v = ReadFloatPrefix(start, decimalSep, &end);
    if (end == start) return false;
    while (*end == ' ') ++end;
    if (end != s.c_str() + s.size()) return false;
    value = v;
    return true;
}

double StrToFloat(const std::string& s, char decimalSep)
{
    long double v;
    if (!TextToFloat(s, v, decimalSep)) throw EConvertError(Format("'%s' は浮動小数点数ではありません", s.c_str()));
    return static_cast<double>(v);
}

namespace {
template <class F> std::string MapAscii(const std::string& s, F map)
{
    std::string r(s);
    for (size_t i = 0; i < r.size(); ++i) {
        auto c = static_cast<unsigned char>(r[i]);
        if (IsDBCSLeadByte(c) && i + 1 < r.size()) {
            ++i;  // the second byte may look like an ASCII letter
            continue;
        }
        r[i] = static_cast<char>(map(c));
    }
    return r;
}
}  // namespace

std::string AnsiUpperCase(const std::string& s)
{
    return MapAscii(s, [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
}

std::string AnsiLowerCase(const std::string& s)
{
    return MapAscii(s, [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
}

// The digits go to the system as text, so no value is bent through a float.
std::string FormatGroupedNumber(int64_t value)
{
    std::string digits = std::to_string(value);
    NUMBERFMTA fmt{};
    char dec[8] = ".", sep[8] = ",", grouping[16] = "3;0";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, dec, sizeof dec);
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, sizeof sep);
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, grouping, sizeof grouping);
    // "3;0" means groups of three throughout, which NUMBERFMT writes as 3;
    // "3;2;0" (India) as 32.
    UINT g = 0;
    for (const char* c = grouping; *c; ++c)
        if (*c >= '1' && *c <= '9') g = g * 10 + static_cast<UINT>(*c - '0');
    fmt.Grouping = g ? g : 3;
    fmt.NumDigits = 0;
    fmt.LeadingZero = 1;
    fmt.lpDecimalSep = dec;
    fmt.lpThousandSep = sep;
    fmt.NegativeOrder = 1;  // "-1,234"
    char out[64];
    int n = GetNumberFormatA(LOCALE_USER_DEFAULT, 0, digits.c_str(), &fmt, out, sizeof out);
    return n > 0 ? std::string(out) : digits;
}
