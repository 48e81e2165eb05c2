#include "TypInfo.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

unsigned char UpperAscii(char ch)
{
    auto c = static_cast<unsigned char>(ch);
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

std::string UpperIdent(const std::string& s)
{
    std::string r(s);
    for (char& c : r) c = static_cast<char>(UpperAscii(c));
    return r;
}

// Tables register themselves while the program's static objects are made, in
// an order nobody controls; so the registry is made on first use and a table
// finds its base only when asked, by then every table is in.
struct TRegistry {
    std::vector<std::unique_ptr<TClassInfo>> Tables;
    // Hashed: this library's ordering of type_info mixes two rules (for
    // classes in unnamed namespaces and for the others), which breaks a sorted map.
    std::unordered_map<std::type_index, TClassInfo*> ByType;
    std::map<std::string, TClassInfo*> ByName;  // upper-case names
    std::unordered_map<std::type_index, TComponentFactory> Factories;
};

TRegistry& Registry()
{
    static TRegistry r;
    return r;
}

}  // namespace

bool SameIdent(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

const char* TEnumInfo::NameOf(int64_t value) const
{
    if (value < 0 || value >= static_cast<int64_t>(Names.size())) return nullptr;
    return Names[static_cast<size_t>(value)].c_str();
}

bool TEnumInfo::ValueOf(const std::string& name, int64_t& value) const
{
    for (size_t i = 0; i < Names.size(); ++i)
        if (SameIdent(Names[i], name)) {
            value = static_cast<int64_t>(i);
            return true;
        }
    return false;
}

// ---- class tables ------------------------------------------------------------------

const TClassInfo* TClassInfo::Parent() const
{
    if (BaseType == Type) return nullptr;
    const TClassInfo* p = FindClassInfo(BaseType);
    if (!p) throw EClassNotFound(Format("クラス %s の基底クラスに公開情報がありません", ClassName.c_str()));
    return p;
}

const TPropInfo* TClassInfo::FindProp(const std::string& name) const
{
    for (const TClassInfo* c = this; c; c = c->Parent())
        for (const TPropInfo& p : c->Props)
            if (SameIdent(p.Name, name)) return &p;
    return nullptr;
}

const TFieldInfo* TClassInfo::FindField(const std::string& name) const
{
    for (const TClassInfo* c = this; c; c = c->Parent())
        for (const TFieldInfo& f : c->Fields)
            if (SameIdent(f.Name, name)) return &f;
    return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(const std::string& name) const
{
    for (const TClassInfo* c = this; c; c = c->Parent())
        for (const TMethodInfo& m : c->Methods)
            if (SameIdent(m.Name, name)) return &m;
    return nullptr;
}

const TClassInfo* TClassInfo::DataClass() const
{
    for (const TClassInfo* c = this; c; c = c->Parent())
        if (c->ReadData) return c;
    return nullptr;
}

const TClassInfo* TClassInfo::NestingClass() const
{
    for (const TClassInfo* c = this; c; c = c->Parent())
        if (c->SetParentComponent) return c;
    return nullptr;
}

TComponent* TClassInfo::Create(TComponent* owner) const
{
    auto& f = Registry().Factories;
    auto it = f.find(Type);
    if (it == f.end()) throw EClassNotFound(Format("クラス %s は登録されていません", ClassName.c_str()));
    return it->second(owner);
}

const TClassInfo* FindClassInfo(std::type_index type)
{
    auto& m = Registry().ByType;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second;
}

const TClassInfo& ClassInfoOf(const TObject& obj)
{
    const TClassInfo* info = FindClassInfo(obj);
    // The type's own name is compiler-mangled, but still tells a developer which class lacks its table.
    if (!info) throw EClassNotFound(Format("クラス %s に公開情報がありません", typeid(obj).name()));
    return *info;
}

const TClassInfo* GetClass(const std::string& className)
{
    auto& m = Registry().ByName;
    auto it = m.find(UpperIdent(className));
    return it == m.end() ? nullptr : it->second;
}

const TClassInfo& FindClass(const std::string& className)
{
    const TClassInfo* info = GetClass(className);
    if (!info) throw EClassNotFound(Format("クラス %s が見つかりません", className.c_str()));
    return *info;
}

void RegisterFactory(std::type_index type, TComponentFactory factory) { Registry().Factories[type] = factory; }

void AddClassInfo(TClassInfo* info)
{
    TRegistry& r = Registry();
    std::unique_ptr<TClassInfo> owned(info);
    std::string key = UpperIdent(info->ClassName);
    if (r.ByName.count(key) || r.ByType.count(info->Type)) {
        // Two tables for one name would make forms ambiguous; this runs before
        // main, where nothing could catch an exception.
        std::fprintf(stderr, "class %s has two published tables\n", info->ClassName.c_str());
        std::abort();
    }
    r.ByName[key] = info;
    r.ByType[info->Type] = info;
    r.Tables.push_back(std::move(owned));
}

namespace {
// The roots of every chain of tables.
struct TRootTables {
    TRootTables()
    {
        auto* obj = new TClassInfo;
        obj->ClassName = "TObject";
        obj->Type = obj->BaseType = typeid(TObject);
        AddClassInfo(obj);
    }
} kzRootTables;
}  // namespace

PUBLISHED(TComponent, TObject) {}

bool IdentToInt(const TIdentMap& map, const std::string& name, int64_t& value)
{
    for (const TIdentMapEntry& e : map)
        if (SameIdent(name, e.Name)) {
            value = e.Value;
            return true;
        }
    return false;
}
