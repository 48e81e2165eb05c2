#include "IniFiles.h"

#include <windows.h>

#include <vector>

TIniFile::TIniFile(const std::string& FileName) : FFileName(FileName) {}

TIniFile::~TIniFile() { UpdateFile(); }

namespace {
// A list of NUL-terminated names ending in an empty one, as the system's
// section and key listings give it; the buffer grows until the list fits
// (the system reports a cut-off list as the buffer size less two).
template <class Fetch>
std::vector<std::string> ReadList(Fetch fetch)
{
    std::vector<char> buf(1024);
    for (;;) {
        const DWORD n = fetch(buf.data(), static_cast<DWORD>(buf.size()));
        if (n + 2 < buf.size() || buf.size() >= (1u << 24)) {
            std::vector<std::string> names;
            for (size_t i = 0; i < n && buf[i];) {
                std::string name(&buf[i]);
                i += name.size() + 1;
                names.push_back(std::move(name));
            }
            return names;
        }
        buf.resize(buf.size() * 2);
    }
}

// The system matches section and key names whatever their letter case.
bool SameName(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }
}  // namespace

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default)
{
    // The system would drop trailing blanks of a default it is given, so it
    // gets none: an empty answer is the value only when the key exists.
    char buf[2048];
    const DWORD n = GetPrivateProfileStringA(Section.c_str(), Ident.c_str(), "", buf, sizeof buf, FFileName.c_str());
    if (n == 0 && !ValueExists(Section, Ident)) return Default;
    return std::string(buf, n);
}

int TIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default)
{
    return StrToIntDef(ReadString(Section, Ident, std::string()), Default);
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default)
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

TDateTime TIniFile::ReadDateTime(const std::string& Section, const std::string& Ident, TDateTime Default)
{
    TDateTime v;
    return TryStrToDateTime(ReadString(Section, Ident, std::string()), v) ? v : Default;
}

void TIniFile::WriteError() const { throw EIniFileException(Format("%s に書き込めません", FFileName.c_str())); }

namespace {
// What the system's reader takes off a value: blanks at either end (Wine
// counts every white-space character and ^Z among them), then one pair of
// like quotes around it.
bool Trimmed(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A; }

bool WouldNotReadBack(const std::string& v)
{
    if (v.empty()) return false;
    if (Trimmed(static_cast<unsigned char>(v.front())) || Trimmed(static_cast<unsigned char>(v.back()))) return true;
    return v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
}
}  // namespace

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value)
{
    // A value that the reader would trim or unquote goes into quotes of its
    // own, so that what was read is what is read again after a save.
    const std::string text = WouldNotReadBack(Value) ? "\"" + Value + "\"" : Value;
    if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), text.c_str(), FFileName.c_str())) WriteError();
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value)
{
    WriteString(Section, Ident, std::to_string(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? "1" : "0");
}

void TIniFile::WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value)
{
    WriteString(Section, Ident, DateTimeToStr(Value));
}

bool TIniFile::SectionExists(const std::string& Section)
{
    const auto names = ReadList(
        [&](char* buf, DWORD size) { return GetPrivateProfileSectionNamesA(buf, size, FFileName.c_str()); });
    for (const auto& name : names)
        if (SameName(name, Section)) return true;
    return false;
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident)
{
    const auto keys = ReadList([&](char* buf, DWORD size) {
        return GetPrivateProfileStringA(Section.c_str(), nullptr, "", buf, size, FFileName.c_str());
    });
    for (const auto& key : keys)
        if (SameName(key, Ident)) return true;
    return false;
}

// Erasing or deleting what is not there succeeds (the system answers so for
// a missing file, section or key); only a file that cannot be written fails.
void TIniFile::EraseSection(const std::string& Section)
{
    if (!WritePrivateProfileStringA(Section.c_str(), nullptr, nullptr, FFileName.c_str())) WriteError();
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident)
{
    if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), nullptr, FFileName.c_str())) WriteError();
}

// The flush call answers failure even when there is nothing to flush (Wine
// always does), so its answer carries no news; the writes report their own.
void TIniFile::UpdateFile() { WritePrivateProfileStringA(nullptr, nullptr, nullptr, FFileName.c_str()); }
