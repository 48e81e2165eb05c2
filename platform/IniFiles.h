// A settings file in the Windows profile (INI) format, read and written
// through the system's profile functions.
#pragma once
#include <string>

#include "Classes.h"
#include "SysDate.h"
#include "SysUtils.h"

// A write the system refused; the message names the file.
DECLARE_EXCEPTION(EIniFileException, Exception);

class TIniFile : public TObject {
public:
    explicit TIniFile(const std::string& FileName);  // a full path
    ~TIniFile() override;

    const std::string& FileName() const { return FFileName; }

    // A missing file, section or key, or a value that does not convert,
    // gives Default.
    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default);
    int ReadInteger(const std::string& Section, const std::string& Ident, int Default);
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
    TDateTime ReadDateTime(const std::string& Section, const std::string& Ident, TDateTime Default);

    // Raise EIniFileException when the system cannot write the file.
    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
    void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
    void WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value);

    bool SectionExists(const std::string& Section);
    bool ValueExists(const std::string& Section, const std::string& Ident);
    void EraseSection(const std::string& Section);
    void DeleteKey(const std::string& Section, const std::string& Ident);
    // Hands anything the system still holds for the file to the disk.
    void UpdateFile();

private:
    [[noreturn]] void WriteError() const;
    std::string FFileName;
};
