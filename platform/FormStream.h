// The form stream: a root component (a form) and the components it owns, in
// creation order, each nested inside its parent component, with their
// published properties and define-properties blocks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"
#include "TypInfo.h"

DECLARE_EXCEPTION(EResNotFound, Exception);

// A form as data, the meeting point of the binary and the text forms.
struct TFormValue {
    enum TKind { fvInteger, fvFalse, fvTrue, fvIdent, fvString, fvSet, fvBinary, fvFile, fvList, fvFloat } Kind = fvInteger;
    int64_t Int = 0;
    double Float = 0;
    std::string Str;                 // ident, string, bytes, file name
    std::vector<std::string> Items;  // set elements, the strings of a list
};

struct TFormObject {
    std::string ClassName, Name;
    std::vector<std::pair<std::string, TFormValue>> Props;  // "Prop" or "Prop.Sub"
    std::vector<TFormObject> Children;
    std::string Where;  // source position for messages ("file(line)"), may be empty
};

// The bytes a `file '...'` value names; raises when there is no such file.
using TFileResolver = std::function<std::string(const std::string& name)>;

// Reads a form into an existing root: creates each component through the
// class registry (owned by the root, csLoading and csReading set), sets its
// properties, then resolves references and binds events by the names of the
// root's published methods, then calls Loaded on the root and each component
// in creation order. In the designing state (a designing root) events keep
// only the method's name.
class TReader : public TFiler {
public:
    explicit TReader(TStream& stream);          // a binary form stream
    explicit TReader(const TFormObject& form);  // a parsed text form
    TFileResolver Files;                        // for file values

    void ReadRootComponent(TComponent* root);
    void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                              bool hasData) override;

private:
    TStream* FStream = nullptr;
    TFormObject FForm;
    // The block being read asks the component for its reader proc by name.
    const std::string* FDefineName = nullptr;
    TStreamProc FDefineRead;
    friend struct TFormLoader;
};

class TWriter : public TFiler {
public:
    explicit TWriter(TStream& stream) : FStream(stream) {}
    // className replaces the root's registered class name (the form compiler
    // writes a form class it does not contain).
    void WriteRootComponent(TComponent* root, const std::string& className = "");
    void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                              bool hasData) override;

private:
    void WriteComponent(TComponent* c, const std::string& className);
    void WriteProps(TObject* obj, const TClassInfo& info, const std::string& prefix);
    void WriteStr(const std::string& s);
    void WriteTag(uint8_t tag);
    void WriteU32(uint32_t v);
    TStream& FStream;
    TComponent* FRoot = nullptr;
    std::vector<TComponent*> FWritten;
};

// Reads the form resource (RCDATA named after the root's class, upper case)
// into root; call it from the most derived constructor.
void ReadComponentResource(TComponent* root);
