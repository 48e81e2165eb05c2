/*
 * Converts forms between components and a compact binary stream. Reading takes two stages:
 * TBinaryParser turns the bytes into a TFormObject tree, checking every length against the bytes
 * left, and TFormLoader walks that tree, creating components owned by the root and setting
 * properties through their TPropInfo. Component references and event names are collected along the
 * way and resolved only after every component exists, after which each component's Loaded runs.
 * TWriter goes the other way, writing each component followed by the components whose parent it
 * is. ReadComponentResource feeds the reader from an RCDATA resource named after the root's class.
 */
#include "FormStream.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

// Binary form stream, all numbers little-endian:
//   stream    = "KZF1" component
//   component = str(class) str(name) { str(property) value } str("") { component } str("")
//   str       = u32 length, bytes
//   value     = u8 tag, then: vaInt32 i32 | vaUInt32 u32 | vaFalse | vaTrue | vaIdent str
//               | vaString str | vaSet u32 count, count * str | vaBinary u32 length, bytes
//               | vaList u32 count, count * str | vaDouble 8 bytes (IEEE double)
// A character property is a vaString of one byte.
// Published properties come in table order (base class first), then the
// define-properties blocks in the order the component defines them. Class
// names are never empty, so an empty str ends either list.

namespace {

// Every stream starts with these four bytes; Form rejects any other start.
const char kSignature[4] = {'K', 'Z', 'F', '1'};
// The tag numbers are written into streams, so changing them makes existing streams unreadable.
enum TValueTag : uint8_t { vaInt32 = 1, vaUInt32, vaFalse, vaTrue, vaIdent, vaString, vaSet, vaBinary, vaList, vaDouble };
// A stream is our own build output, but a damaged one must fail, not overflow the stack.
constexpr int kMaxDepth = 64;

[[noreturn]] void Fail(const std::string& where, const std::string& msg)
{
    // With a location, the message becomes "where: msg".
    throw EReadError(where.empty() ? msg : where + ": " + msg);
}

std::string ToBytes(TStream& s)
{
    int64_t n = s.GetSize();
    // Copies the whole stream from its start, not from its current position.
    std::string r(static_cast<size_t>(n), '\0');
    s.SetPosition(0);
    if (n) s.ReadBuffer(&r[0], static_cast<int32_t>(n));
    return r;
}

void FromBytes(TMemoryStream& m, const std::string& bytes)
{
    m.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Rewound, so the reader of the memory stream starts at its first byte.
    m.SetPosition(0);
}

// TComponent keeps its state flags protected; the filer sets csReading as the
// component's own loading step would.
struct TStateAccess : TComponent {
    using TComponent::TComponent;
    static void Set(TComponent* c, TComponentStateFlag f, bool on)
    {
        // Member pointers to the protected Include and Exclude can be formed only inside a class
        // derived from TComponent.
        auto fn = on ? &TStateAccess::Include : &TStateAccess::Exclude;
        (c->*fn)(f);
    }
};

// ---- binary stream to form data --------------------------------------------------

class TBinaryParser {
public:
    // FLeft counts the bytes from the current position to the end; every read is checked against
    // it, so no length field can read past the stream.
    explicit TBinaryParser(TStream& s) : FStream(s), FLeft(s.GetSize() - s.GetPosition()) {}

    TFormObject Form()
    {
        char sig[4];
        Take(sig, 4);
        if (std::memcmp(sig, kSignature, 4) != 0) Corrupt();
        TFormObject form = Component(0);
        // Bytes after the root's terminator count as damage too.
        if (FLeft != 0) Corrupt();
        return form;
    }

private:
    [[noreturn]] void Corrupt() { throw EReadError("フォームデータが壊れています"); }
    void Take(void* buf, int64_t n)
    {
        if (n > FLeft) Corrupt();
        FStream.ReadBuffer(buf, static_cast<int32_t>(n));
        FLeft -= n;
    }
    uint32_t U32()
    {
        unsigned char b[4];
        Take(b, 4);
        // Little-endian: bytes 01 02 00 00 give 513. The top byte is widened to uint32_t before
        // its shift of 24.
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    }
    std::string Str()
    {
        uint32_t n = U32();
        // Checked before allocating, so a damaged length fails instead of reserving a huge string.
        if (n > FLeft) Corrupt();
        std::string s(n, '\0');
        if (n) Take(&s[0], n);
        return s;
    }
    TFormObject Component(int depth)
    {
        // Each nesting level is one recursive call, so the depth limit bounds the stack.
        if (depth > kMaxDepth) Corrupt();
        TFormObject obj;
        obj.ClassName = Str();
        obj.Name = Str();
        // Properties continue until an empty name.
        for (std::string prop = Str(); !prop.empty(); prop = Str()) obj.Props.emplace_back(prop, Value());
        while (true) {
            // Peek at the class name: empty ends the children.
            int64_t at = FStream.GetPosition();
            int64_t left = FLeft;
            // On the terminator, U32 has consumed its zero length, which ends this component.
            if (U32() == 0) break;
            // Position and count are restored so that Component reads the class name again, length
            // included.
            FStream.SetPosition(at);
            FLeft = left;
            obj.Children.push_back(Component(depth + 1));
        }
        return obj;
    }
    TFormValue Value()
    {
        TFormValue v;
        unsigned char tag;
        Take(&tag, 1);
        switch (tag) {
            case vaInt32:
                // Reinterpreted as signed: 0xFFFFFFFF becomes -1, while vaUInt32 keeps 4294967295.
                v.Int = static_cast<int32_t>(U32());
                break;
            case vaUInt32:
                v.Int = U32();
                break;
            case vaDouble: {
                unsigned char b[8];
                Take(b, 8);
                uint64_t bits = 0;
                // Assembled from the last byte down, so b[0] ends as the lowest byte, as TWriter
                // stores it.
                for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
                v.Kind = TFormValue::fvFloat;
                std::memcpy(&v.Float, &bits, 8);
                break;
            }
            case vaFalse:
                v.Kind = TFormValue::fvFalse;
                break;
            case vaTrue:
                v.Kind = TFormValue::fvTrue;
                break;
            case vaIdent:
                v.Kind = TFormValue::fvIdent;
                v.Str = Str();
                break;
            case vaString:
                v.Kind = TFormValue::fvString;
                v.Str = Str();
                break;
            case vaBinary:
                v.Kind = TFormValue::fvBinary;
                v.Str = Str();
                break;
            case vaSet:
            case vaList: {
                v.Kind = tag == vaSet ? TFormValue::fvSet : TFormValue::fvList;
                uint32_t n = U32();
                // Each item needs at least its 4-byte length, so a count above FLeft / 4 cannot be
                // real.
                if (n > FLeft / 4) Corrupt();
                for (uint32_t i = 0; i < n; ++i) v.Items.push_back(Str());
                break;
            }
            default:
                Corrupt();
        }
        return v;
    }
    TStream& FStream;
    int64_t FLeft;
};

}  // namespace

// ---- form data to objects ------------------------------------------------------------

struct TFormLoader {
    struct TFixup {
        TObject* Obj;
        const TPropInfo* Prop;
        std::string Name, Path, Where;
    };

    TFormLoader(TReader& r, TComponent* root) : R(r), Root(root) {}

    TReader& R;
    TComponent* Root;
    const TClassInfo* RootInfo = nullptr;
    bool Designing = false;
    std::vector<TComponent*> Created;  // the root first, then in creation order
    // Held until every component is read, because a property may name a component that comes later
    // in the stream.
    std::vector<TFixup> Refs, Events;

    void Run(const TFormObject& form)
    {
        RootInfo = &ClassInfoOf(*Root);
        Designing = Root->InState(csDesigning);
        // The designer holds a form class it does not contain in an instance of its base.
        if (!Designing && !SameIdent(form.ClassName, RootInfo->ClassName))
            Fail(form.Where, Format("フォームのデータはクラス %s のもので、%s のものではありません",
                                    form.ClassName.c_str(), RootInfo->ClassName.c_str()));
        // The stream's name applies only when the root has none yet.
        if (Root->GetName().empty()) Root->SetName(form.Name);
        Begin(Root);
        try {
            ReadProps(Root, *RootInfo, form);
            ReadChildren(Root, form.Children, 1);
            for (const TFixup& f : Refs) Resolve(f);
            for (const TFixup& f : Events) Bind(f);
        } catch (...) {
            // The components stay csLoading: a half-read form never starts working.
            for (TComponent* c : Created) TStateAccess::Set(c, csReading, false);
            // The exception goes on to the caller; no Loaded has run.
            throw;
        }
        // csReading is cleared on all components before any Loaded, so each Loaded sees the whole
        // form read.
        for (TComponent* c : Created) TStateAccess::Set(c, csReading, false);
        for (TComponent* c : Created) c->Loaded();
    }

    void Begin(TComponent* c)
    {
        c->SetLoading(true);
        TStateAccess::Set(c, csReading, true);
        Created.push_back(c);
    }

    void ReadChildren(TComponent* container, const std::vector<TFormObject>& nodes, int depth)
    {
        for (const TFormObject& n : nodes) {
            if (depth > kMaxDepth) Fail(n.Where, "フォームの入れ子が深すぎます");
            const TClassInfo* info = GetClass(n.ClassName);
            if (!info) Fail(n.Where, Format("クラス %s が見つかりません", n.ClassName.c_str()));
            // Names must be non-empty, differ from the root's and be new among the root's
            // components, because Resolve finds references by these names.
            if (n.Name.empty() || SameIdent(n.Name, Root->GetName()) || Root->FindComponent(n.Name))
                Fail(n.Where, Format("コンポーネント名 '%s' が重複しているか空です", n.Name.c_str()));
            TComponent* c = nullptr;
            try {
                // Every component is owned by the root whatever its nesting; the container only
                // becomes its parent below.
                c = info->Create(Root);
            } catch (const EClassNotFound& e) {
                Fail(n.Where, e.Message);
            }
            if (Designing) c->SetDesigning(true);
            Begin(c);
            c->SetName(n.Name);
            // A root field of the same name receives the component; Set returning false means the
            // field's type does not fit.
            if (const TFieldInfo* f = RootInfo->FindField(n.Name))
                if (!f->Set(Root, c))
                    Fail(n.Where,
                         Format("フィールド %s の型が %s に合いません", n.Name.c_str(), info->ClassName.c_str()));
            if (const TClassInfo* nest = info->NestingClass()) nest->SetParentComponent(c, container);
            ReadProps(c, *info, n);
            // Children follow their container's own properties.
            ReadChildren(c, n.Children, depth + 1);
        }
    }

    void ReadProps(TComponent* c, const TClassInfo& info, const TFormObject& node)
    {
        for (const auto& [path, value] : node.Props) {
            const std::string& where = node.Where;
            std::string at = c->GetName() + "." + path;  // for messages
            TObject* obj = c;
            const TClassInfo* ci = &info;
            size_t start = 0, dot;
            // A dotted path walks object properties: for "A.B", A must be an object property of c,
            // and B is then looked up in the class of that sub-object.
            while ((dot = path.find('.', start)) != std::string::npos) {
                const TPropInfo* p = ci->FindProp(path.substr(start, dot - start));
                TObject* sub = p && p->Kind == pkObject ? p->GetObj(obj) : nullptr;
                if (!sub) Fail(where, Format("プロパティ %s がありません", at.c_str()));
                obj = sub;
                ci = &ClassInfoOf(*sub);
                start = dot + 1;
            }
            std::string name = path.substr(start);
            if (const TPropInfo* p = ci->FindProp(name)) {
                SetProp(obj, *p, at, value, where);
                continue;
            }
            bool bytes = value.Kind == TFormValue::fvBinary || value.Kind == TFormValue::fvFile;
            // Only the component itself, not one of its sub-objects, can have DefineProperties
            // blocks, and such a block must hold bytes.
            if (obj == c && bytes && ReadDefined(c, name, value, where)) continue;
            Fail(where, Format("プロパティ %s がありません", at.c_str()));
        }
    }

    // A block the component declares through DefineProperties.
    bool ReadDefined(TComponent* c, const std::string& name, const TFormValue& value, const std::string& where)
    {
        R.FDefineName = &name;
        R.FDefineRead = nullptr;
        // DefineProperties calls DefineBinaryProperty for each block; with FDefineName set, the
        // reader keeps the read procedure of the first block of this name.
        c->DefineProperties(&R);
        // Cleared so a later DefineProperties call outside this lookup captures nothing.
        R.FDefineName = nullptr;
        TStreamProc read = std::move(R.FDefineRead);
        if (!read) return false;
        TMemoryStream m;
        FromBytes(m, Bytes(value, where));
        read(m);
        return true;
    }

    std::string Bytes(const TFormValue& v, const std::string& where)
    {
        if (v.Kind == TFormValue::fvBinary) return v.Str;
        // A file value carries a file name that only the Files callback can turn into bytes.
        if (!R.Files)
            Fail(where,
                 Format("ファイル %s を読めません: ファイル参照はフォームコンパイラだけが扱います", v.Str.c_str()));
        try {
            return R.Files(v.Str);
        } catch (const Exception& e) {
            Fail(where, e.Message);
        }
    }

    [[noreturn]] void BadValue(const std::string& path, const std::string& where)
    {
        Fail(where, Format("プロパティ %s の値が不正です", path.c_str()));  // path: "Component.Prop"
    }

    void SetProp(TObject* obj, const TPropInfo& p, const std::string& path, const TFormValue& v,
                 const std::string& where)
    {
        using V = TFormValue;
        switch (p.Kind) {
            case pkInteger: {
                int64_t n = v.Int;
                // An integer property may take an identifier when its Idents table maps that name
                // to a number.
                if (v.Kind == V::fvIdent && p.Idents && IdentToInt(*p.Idents, v.Str, n)) {
                    p.SetOrd(obj, n);
                    break;
                }
                // Values are limited to the signed 32-bit range, the same limit TWriter checks.
                if (v.Kind != V::fvInteger || n < INT32_MIN || n > INT32_MAX) BadValue(path, where);
                p.SetOrd(obj, n);
                break;
            }
            case pkUnsigned:
                if (v.Kind != V::fvInteger || v.Int < 0 || v.Int > UINT32_MAX) BadValue(path, where);
                p.SetOrd(obj, v.Int);
                break;
            case pkBoolean:
                if (v.Kind != V::fvTrue && v.Kind != V::fvFalse) BadValue(path, where);
                p.SetOrd(obj, v.Kind == V::fvTrue);
                break;
            case pkEnum: {
                int64_t e;
                if (v.Kind != V::fvIdent || !p.Enum->ValueOf(v.Str, e)) BadValue(path, where);
                p.SetOrd(obj, e);
                break;
            }
            case pkSet: {
                if (v.Kind != V::fvSet) BadValue(path, where);
                int64_t bits = 0, e;
                for (const std::string& item : v.Items) {
                    // Only elements 0 to 31 fit; element 3 sets bit value 8.
                    if (!p.Enum->ValueOf(item, e) || e >= 32) BadValue(path, where);
                    bits |= int64_t(1) << e;
                }
                p.SetOrd(obj, bits);
                break;
            }
            case pkString:
                if (v.Kind != V::fvString) BadValue(path, where);
                p.SetStr(obj, v.Str);
                break;
            case pkFloat:
                if (v.Kind == V::fvInteger)
                    p.SetFloat(obj, static_cast<double>(v.Int));
                else if (v.Kind == V::fvFloat)
                    p.SetFloat(obj, v.Float);
                else
                    BadValue(path, where);
                break;
            case pkChar:
                if (v.Kind != V::fvString || v.Str.size() != 1) BadValue(path, where);
                p.SetOrd(obj, static_cast<unsigned char>(v.Str[0]));
                break;
            case pkEvent:
            case pkComponent:
                if (v.Kind != V::fvIdent) BadValue(path, where);
                (p.Kind == pkEvent ? Events : Refs).push_back({obj, &p, v.Str, path, where});
                break;
            case pkObject:
                if (v.Kind != V::fvBinary && v.Kind != V::fvFile) BadValue(path, where);
                SetObject(obj, p, path, v, where);
                break;
            case pkStrings:
                if (v.Kind != V::fvList) BadValue(path, where);
                // The stored list is handed over whole through SetList.
                static_cast<TStrings*>(p.GetObj(obj))->SetList(v.Items);
                break;
        }
    }

    void ReadInto(const TClassInfo* dataClass, TObject* obj, const std::string& bytes)
    {
        TMemoryStream m;
        FromBytes(m, bytes);
        dataClass->ReadData(obj, m);
    }

    void SetObject(TObject* obj, const TPropInfo& p, const std::string& path, const TFormValue& v,
                   const std::string& where)
    {
        std::string bytes = Bytes(v, where);
        if (v.Kind == TFormValue::fvFile && p.AssignObj) {
            // A picture chosen at design time goes through the component's own
            // assignment, as a designer would hand it over.
            const TClassInfo* ti = FindClassInfo(p.Type);
            const TClassInfo* dc = ti ? ti->DataClass() : nullptr;
            if (!dc || !ti->CreateObject) BadValue(path, where);
            std::unique_ptr<TObject> tmp(ti->CreateObject());
            ReadInto(dc, tmp.get(), bytes);
            p.AssignObj(obj, tmp.get());
            return;
        }
        // At run time the stored image goes straight into the sub-object.
        TObject* sub = p.GetObj(obj);
        // Only a sub-object whose class has a data class can take stored bytes.
        const TClassInfo* dc = sub ? ClassInfoOf(*sub).DataClass() : nullptr;
        if (!dc) BadValue(path, where);
        ReadInto(dc, sub, bytes);
    }

    void Resolve(const TFixup& f)
    {
        // A reference may name the root itself as well as any component it owns.
        TComponent* target = SameIdent(f.Name, Root->GetName()) ? Root : Root->FindComponent(f.Name);
        if (!target) Fail(f.Where, Format("%s: コンポーネント %s がありません", f.Path.c_str(), f.Name.c_str()));
        if (!f.Prop->SetRef(f.Obj, target))
            Fail(f.Where, Format("%s: コンポーネント %s の型が合いません", f.Path.c_str(), f.Name.c_str()));
    }

    void Bind(const TFixup& f)
    {
        if (Designing) {
            // At design time the event keeps only the method name, with no handler bound.
            f.Prop->SetMethod(f.Obj, f.Name, nullptr);
            return;
        }
        const TMethodInfo* m = RootInfo->FindMethod(f.Name);
        if (!m)
            Fail(f.Where, Format("%s: メソッド %s が %s にありません", f.Path.c_str(), f.Name.c_str(),
                                 RootInfo->ClassName.c_str()));
        // The method of the root class is bound to the root instance, then checked against the
        // event's type.
        std::any handler = m->Bind(Root);
        if (!f.Prop->SetMethod(f.Obj, m->Name, &handler))
            Fail(f.Where, Format("%s: メソッド %s の型がイベントに合いません", f.Path.c_str(), m->Name.c_str()));
    }
};

TReader::TReader(TStream& stream) : FStream(&stream) {}

TReader::TReader(const TFormObject& form) : FForm(form) {}

void TReader::ReadRootComponent(TComponent* root)
{
    if (FStream) {
        // Parsed only once: FStream is cleared, so a later call reuses FForm.
        FForm = TBinaryParser(*FStream).Form();
        FStream = nullptr;
    }
    TFormLoader(*this, root).Run(FForm);
}

void TReader::DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc, bool)
{
    // Only the first block whose name matches is kept.
    if (FDefineName && !FDefineRead && SameIdent(name, *FDefineName)) FDefineRead = std::move(readData);
}

// ---- objects to the binary stream ---------------------------------------------------------

void TWriter::WriteStr(const std::string& s)
{
    WriteU32(static_cast<uint32_t>(s.size()));
    FStream.WriteBuffer(s.data(), static_cast<int32_t>(s.size()));
}

void TWriter::WriteTag(uint8_t tag) { FStream.WriteBuffer(&tag, 1); }

void TWriter::WriteU32(uint32_t v)
{
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    FStream.WriteBuffer(b, 4);
}

void TWriter::WriteRootComponent(TComponent* root, const std::string& className)
{
    FRoot = root;
    FWritten.clear();
    FStream.WriteBuffer(kSignature, 4);
    // An empty className means the root's own class name.
    WriteComponent(root, className.empty() ? ClassInfoOf(*root).ClassName : className);
    // A component whose parent is not part of the form would be lost without a word.
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* c = root->Components(i);
        // Every component owned by the root must have been written under some parent.
        if (std::find(FWritten.begin(), FWritten.end(), c) == FWritten.end())
            throw EWriteError(Format("コンポーネント %s の親がフォームにありません", c->GetName().c_str()));
    }
}

void TWriter::WriteComponent(TComponent* c, const std::string& className)
{
    if (c->GetName().empty()) throw EWriteError(Format("%s のコンポーネントに名前がありません", className.c_str()));
    WriteStr(className);
    WriteStr(c->GetName());
    WriteProps(c, ClassInfoOf(*c), "");
    // Through this writer's DefineBinaryProperty, the blocks follow the published properties,
    // before the terminator.
    c->DefineProperties(this);
    WriteStr("");
    // Children are found by scanning the root's components for those whose parent is c, so they
    // appear in the root's component order.
    for (int i = 0; i < FRoot->ComponentCount(); ++i) {
        TComponent* x = FRoot->Components(i);
        const TClassInfo& xi = ClassInfoOf(*x);
        const TClassInfo* nest = xi.NestingClass();
        TComponent* parent = nest && nest->GetParentComponent ? nest->GetParentComponent(x) : nullptr;
        // Components placed directly on the root count as having no parent, and all of them are
        // written under the root.
        if (parent == FRoot) parent = nullptr;
        if (c == FRoot ? parent == nullptr : parent == c) {
            FWritten.push_back(x);
            WriteComponent(x, xi.ClassName);
        }
    }
    WriteStr("");
}

void TWriter::WriteProps(TObject* obj, const TClassInfo& info, const std::string& prefix)
{
    // Base class first; a property that a derived class declares again takes
    // the base's place.
    std::vector<const TClassInfo*> chain;
    // The chain runs from the topmost base class down to info.
    for (const TClassInfo* c = &info; c; c = c->Parent()) chain.insert(chain.begin(), c);
    std::vector<const TPropInfo*> props;
    for (const TClassInfo* c : chain)
        for (const TPropInfo& p : c->Props) {
            auto same = std::find_if(props.begin(), props.end(),
                                     [&](const TPropInfo* q) { return SameIdent(q->Name, p.Name); });
            // The derived declaration replaces the base one in the base's slot, keeping the base's
            // order.
            if (same != props.end())
                *same = &p;
            else
                props.push_back(&p);
        }

    for (const TPropInfo* p : props) {
        std::string name = prefix + p->Name;
        auto bad = [&] { throw EWriteError(Format("プロパティ %s の値を書けません", name.c_str())); };
        switch (p->Kind) {
            case pkInteger:
            case pkUnsigned:
            case pkBoolean:
            case pkEnum:
            case pkSet: {
                int64_t v = p->GetOrd(obj);
                // A value equal to the property's default is not written, and reading leaves the
                // property as constructed.
                if (p->Default && v == *p->Default) break;
                WriteStr(name);
                if (p->Kind == pkInteger) {
                    // Outside the signed 32-bit range the property cannot be written.
                    if (v < INT32_MIN || v > INT32_MAX) bad();
                    WriteTag(vaInt32);
                    WriteU32(static_cast<uint32_t>(v));
                } else if (p->Kind == pkUnsigned) {
                    if (v < 0 || v > UINT32_MAX) bad();
                    WriteTag(vaUInt32);
                    WriteU32(static_cast<uint32_t>(v));
                } else if (p->Kind == pkBoolean) {
                    WriteTag(v ? vaTrue : vaFalse);
                } else if (p->Kind == pkEnum) {
                    const char* ident = p->Enum->NameOf(v);
                    if (!ident) bad();
                    WriteTag(vaIdent);
                    WriteStr(ident);
                } else {
                    std::vector<std::string> items;
                    // Each set bit becomes the name of its element, lowest bit first.
                    for (int64_t e = 0; e < 64; ++e)
                        if (v & (int64_t(1) << e)) {
                            const char* ident = p->Enum->NameOf(e);
                            if (!ident) bad();
                            items.push_back(ident);
                        }
                    WriteTag(vaSet);
                    WriteU32(static_cast<uint32_t>(items.size()));
                    for (const std::string& s : items) WriteStr(s);
                }
                break;
            }
            case pkChar: {
                int64_t v = p->GetOrd(obj);
                if (p->Default && v == *p->Default) break;
                WriteStr(name);
                WriteTag(vaString);
                WriteStr(std::string(1, static_cast<char>(v)));
                break;
            }
            case pkFloat: {
                double v = p->GetFloat(obj);
                if (p->FloatDefault && v == *p->FloatDefault) break;
                WriteStr(name);
                WriteTag(vaDouble);
                uint64_t bits;
                std::memcpy(&bits, &v, 8);
                unsigned char b[8];
                // Stored lowest byte first, as the reader assembles it.
                for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(bits >> (8 * i));
                FStream.WriteBuffer(b, 8);
                break;
            }
            case pkString: {
                std::string s = p->GetStr(obj);
                // An empty string is not written at all.
                if (s.empty()) break;
                WriteStr(name);
                WriteTag(vaString);
                WriteStr(s);
                break;
            }
            case pkEvent: {
                std::string method;
                // No handler means nothing is written; a handler with no method name cannot be
                // written.
                if (!p->GetMethod(obj, method)) break;
                if (method.empty())
                    throw EWriteError(Format("イベント %s は公開メソッドに結び付いていません", name.c_str()));
                WriteStr(name);
                WriteTag(vaIdent);
                WriteStr(method);
                break;
            }
            case pkComponent: {
                TObject* t = p->GetObj(obj);
                if (!t) break;
                auto* c = dynamic_cast<TComponent*>(t);
                // A reference must point at the root or at a named component the root owns, so
                // Resolve can find it by name.
                if (!c || (c != FRoot && c->GetOwner() != FRoot) || c->GetName().empty())
                    throw EWriteError(Format("%s の参照先はフォームのコンポーネントではありません", name.c_str()));
                WriteStr(name);
                WriteTag(vaIdent);
                WriteStr(c->GetName());
                break;
            }
            case pkStrings: {
                const std::vector<std::string>& items = static_cast<TStrings*>(p->GetObj(obj))->GetList();
                if (items.empty()) break;
                WriteStr(name);
                WriteTag(vaList);
                WriteU32(static_cast<uint32_t>(items.size()));
                for (const std::string& s : items) WriteStr(s);
                break;
            }
            case pkObject: {
                TObject* sub = p->GetObj(obj);
                if (!sub) break;
                const TClassInfo& si = ClassInfoOf(*sub);
                if (const TClassInfo* dc = si.DataClass()) {
                    // A sub-object with nothing to store writes nothing.
                    if (!dc->HasData(sub)) break;
                    TMemoryStream m;
                    dc->WriteData(sub, m);
                    WriteStr(name);
                    WriteTag(vaBinary);
                    WriteStr(ToBytes(m));
                } else {
                    // A sub-object without a data class is written as dotted properties, which
                    // ReadProps walks back by path.
                    WriteProps(sub, si, name + ".");
                }
                break;
            }
        }
    }
}

void TWriter::DefineBinaryProperty(const std::string& name, TStreamProc, TStreamProc writeData, bool hasData)
{
    // A block reporting no data is left out of the stream.
    if (!hasData) return;
    TMemoryStream m;
    writeData(m);
    WriteStr(name);
    WriteTag(vaBinary);
    WriteStr(ToBytes(m));
}

// ---- resources ------------------------------------------------------------------------------

void ReadComponentResource(TComponent* root)
{
    std::string name = ClassInfoOf(*root).ClassName;
    // Only ASCII lower-case letters are raised; the resulting name is looked up as RCDATA in the
    // running module.
    for (char& ch : name)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC res = FindResourceA(module, name.c_str(), RT_RCDATA);
    HGLOBAL mem = res ? LoadResource(module, res) : nullptr;
    const void* data = mem ? LockResource(mem) : nullptr;
    if (!data) throw EResNotFound(Format("リソース %s が見つかりません", name.c_str()));
    TMemoryStream s;
    // The resource bytes are copied into a memory stream, then rewound for the reader.
    s.WriteBuffer(data, static_cast<int32_t>(SizeofResource(module, res)));
    s.SetPosition(0);
    TReader(s).ReadRootComponent(root);
}
