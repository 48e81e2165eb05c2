// Published properties, fields and methods of a class, and the class registry:
// what the form reader and writer know about the classes they store.
//
// A class's table is one block in its .cpp; it extends its base's table:
//
//   PUBLISHED(TThreadTimer, TComponent)
//   {
//       p.Bool("Enabled", &TThreadTimer::GetEnabled, &TThreadTimer::SetEnabled, true);
//       p.Event("OnTimer", &TThreadTimer::GetOnTimer, &TThreadTimer::SetOnTimer);
//   }
//
// Each accessor is a member function, a data member (it may serve as getter
// and setter) or a lambda taking C* (and the value). The optional last
// argument of an ordinal property is its default: a value equal to it is not
// written. A form's table adds its fields (p.Field) and the methods its
// events may name (p.Method).
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

DECLARE_EXCEPTION(EClassNotFound, EStreamError);

// Identifiers compare as ASCII without regard to case.
bool SameIdent(const std::string& a, const std::string& b);

// The identifiers of an enumeration, for the values 0, 1, 2, ... in order.
class TEnumInfo {
public:
    TEnumInfo(std::initializer_list<const char*> names) : Names(names.begin(), names.end()) {}
    const char* NameOf(int64_t value) const;  // nullptr outside the enumeration
    bool ValueOf(const std::string& name, int64_t& value) const;
    std::vector<std::string> Names;
};

enum TPropKind {
    pkInteger, pkUnsigned, pkBoolean, pkEnum, pkSet, pkString, pkEvent, pkObject, pkComponent, pkStrings,
    pkFloat,  // a double
    pkChar,   // one byte, as an ordinal 0..255
};

// One published property, its accessors erased to work on the owning object.
// Names that an integer property also takes in a text form (clBtnFace,
// SHIFTJIS_CHARSET); the stream stores the number.
struct TIdentMapEntry {
    const char* Name;
    int64_t Value;
};
using TIdentMap = std::vector<TIdentMapEntry>;
bool IdentToInt(const TIdentMap& map, const std::string& name, int64_t& value);

struct TPropInfo {
    std::string Name;
    TPropKind Kind = pkInteger;
    std::optional<int64_t> Default;       // ordinal kinds; a set's default is its bits
    const TEnumInfo* Enum = nullptr;      // pkEnum; pkSet: the element names
    const TIdentMap* Idents = nullptr;    // pkInteger: names it takes in a text form
    std::type_index Type = typeid(void);  // pkObject: the declared class of the sub-object
    std::function<int64_t(TObject*)> GetOrd;
    std::function<void(TObject*, int64_t)> SetOrd;
    std::optional<double> FloatDefault;  // pkFloat
    std::function<double(TObject*)> GetFloat;
    std::function<void(TObject*, double)> SetFloat;
    std::function<std::string(TObject*)> GetStr;
    std::function<void(TObject*, const std::string&)> SetStr;
    std::function<TObject*(TObject*)> GetObj;           // pkObject, pkComponent, pkStrings (the TStrings)
    std::function<void(TObject*, TObject*)> AssignObj;  // pkObject, may be empty
    std::function<bool(TObject*, TComponent*)> SetRef;  // false: not of the property's class
    // pkEvent: whether a handler is set, and the name of the method it was bound to.
    std::function<bool(TObject*, std::string& method)> GetMethod;
    // pkEvent: binds a handler made by a method's Bind, or only the name when
    // handler is null (the designing state); false: the method does not fit.
    std::function<bool(TObject*, const std::string& method, const std::any* handler)> SetMethod;
};

struct TMethodInfo {
    std::string Name;
    std::function<std::any(TObject* root)> Bind;  // a std::function of the method's type
};

struct TFieldInfo {
    std::string Name;
    std::function<bool(TObject* root, TComponent* c)> Set;  // false: not of the field's class
};

class TClassInfo {
public:
    std::string ClassName;
    std::type_index Type = typeid(void), BaseType = typeid(void);
    std::vector<TPropInfo> Props;  // this class's own, in declaration order
    std::vector<TFieldInfo> Fields;
    std::vector<TMethodInfo> Methods;
    std::function<TObject*()> CreateObject;  // default-constructible classes (sub-objects)
    // A class stored as one byte image (a bitmap) instead of sub-properties.
    std::function<void(TObject*, TStream&)> ReadData, WriteData;
    std::function<bool(TObject*)> HasData;
    // Nesting: the component this one is stored inside (null or the root: at
    // the top), and what reading does with the component it was nested in.
    std::function<TComponent*(TComponent*)> GetParentComponent;
    std::function<void(TComponent*, TComponent* parent)> SetParentComponent;

    const TClassInfo* Parent() const;  // the base's table; null for TObject
    const TPropInfo* FindProp(const std::string& name) const;
    const TFieldInfo* FindField(const std::string& name) const;
    const TMethodInfo* FindMethod(const std::string& name) const;
    const TClassInfo* DataClass() const;     // the nearest class with ReadData, or null
    const TClassInfo* NestingClass() const;  // the nearest class with nesting hooks, or null
    // Through the registered factory; raises EClassNotFound when the class was not registered.
    TComponent* Create(TComponent* owner) const;
};

// The table of exactly this class, or null.
const TClassInfo* FindClassInfo(std::type_index type);
inline const TClassInfo* FindClassInfo(const TObject& obj) { return FindClassInfo(typeid(obj)); }
// Raises EClassNotFound when the object's class has no table.
const TClassInfo& ClassInfoOf(const TObject& obj);

// By name: null, or EClassNotFound from FindClass.
const TClassInfo* GetClass(const std::string& className);
const TClassInfo& FindClass(const std::string& className);

// ---- registration --------------------------------------------------------------

using TComponentFactory = TComponent* (*)(TComponent* owner);
template <class T> TComponent* CreateComponentOf(TComponent* owner) { return new T(owner); }
void RegisterFactory(std::type_index type, TComponentFactory factory);
void AddClassInfo(TClassInfo* info);  // takes ownership

// Makes classes creatable by name. It names their constructors, so the linker
// keeps their units (and their tables) in the program. A form's fields do the
// same for the classes of its components.
template <class... T> void RegisterClasses() { (RegisterFactory(typeid(T), &CreateComponentOf<T>), ...); }

// A unit's registration of its classes at program start, one static object
// in the unit's .cpp:
//
//   static const TClassRegistration<TRgn, TRgnList, TRgnBtn> kzRegionClasses;
//
// A program keeps it only when it links the unit, so a library of such units
// is linked whole.
template <class... T> struct TClassRegistration {
    TClassRegistration() { RegisterClasses<T...>(); }
};

namespace TypInfoDetail {
template <class F> struct Signature;
template <class Sig> struct Signature<std::function<Sig>> {
    using Type = Sig;
};

template <class C, class G> auto Get(const G& g, C* o) -> decltype(auto) { return std::invoke(g, o); }
template <class C, class S, class V> void Put(const S& s, C* o, V&& v)
{
    if constexpr (std::is_member_object_pointer_v<S>)
        o->*s = std::forward<V>(v);
    else
        std::invoke(s, o, std::forward<V>(v));
}
template <class C, class G> using Value = std::decay_t<std::invoke_result_t<const G&, C*>>;
}  // namespace TypInfoDetail

// The handler the form reader binds to an event: it keeps the published
// method's name so that the writer can store the binding again.
template <class Sig> struct TNamedHandler;
template <class R, class... A> struct TNamedHandler<R(A...)> {
    std::string Name;
    std::function<R(A...)> Fn;  // empty in the designing state
    R operator()(A... a) const
    {
        if (Fn) return Fn(std::forward<A>(a)...);
        return R();
    }
};

template <class C> class TPublisher {
public:
    explicit TPublisher(TClassInfo& info) : FInfo(info) {}

    template <class G, class S> void Int(const char* name, G get, S set, std::optional<int64_t> def = {})
    {
        Ordinal(name, pkInteger, get, set, def);
    }
    // An integer that a text form may also give by one of the names of idents.
    template <class G, class S>
    void Int(const char* name, G get, S set, const TIdentMap& idents, std::optional<int64_t> def = {})
    {
        Ordinal(name, pkInteger, get, set, def).Idents = &idents;
    }
    template <class G, class S> void Unsigned(const char* name, G get, S set, std::optional<int64_t> def = {})
    {
        Ordinal(name, pkUnsigned, get, set, def);
    }
    template <class G, class S> void Bool(const char* name, G get, S set, std::optional<bool> def = {})
    {
        Ordinal(name, pkBoolean, get, set, def ? std::optional<int64_t>(*def) : std::nullopt);
    }
    template <class G, class S>
    void Enum(const char* name, G get, S set, const TEnumInfo& names, std::optional<int64_t> def = {})
    {
        Ordinal(name, pkEnum, get, set, def).Enum = &names;
    }
    // A bit set: bit i stands for names' value i.
    template <class G, class S>
    void Set(const char* name, G get, S set, const TEnumInfo& names, std::optional<int64_t> def = {})
    {
        Ordinal(name, pkSet, get, set, def).Enum = &names;
    }
    template <class G, class S> void Float(const char* name, G get, S set, std::optional<double> def = {})
    {
        TPropInfo& p = Add(name, pkFloat);
        p.FloatDefault = def;
        p.GetFloat = [get](TObject* o) { return static_cast<double>(TypInfoDetail::Get(get, Self(o))); };
        p.SetFloat = [set](TObject* o, double v) { TypInfoDetail::Put(set, Self(o), v); };
    }
    // A single character; the form data holds it as a one-byte string.
    template <class G, class S> void Char(const char* name, G get, S set, std::optional<int64_t> def = {})
    {
        TPropInfo& p = Ordinal(name, pkChar, get, set, def);
        p.GetOrd = [get](TObject* o) { return static_cast<int64_t>(static_cast<unsigned char>(TypInfoDetail::Get(get, Self(o)))); };
    }
    // Written when not empty.
    template <class G, class S> void String(const char* name, G get, S set)
    {
        TPropInfo& p = Add(name, pkString);
        p.GetStr = [get](TObject* o) { return std::string(TypInfoDetail::Get(get, Self(o))); };
        p.SetStr = [set](TObject* o, const std::string& v) { TypInfoDetail::Put(set, Self(o), v); };
    }
    // An event of type std::function<Sig>; written when set, by its method's name.
    template <class G, class S> void Event(const char* name, G get, S set)
    {
        using F = TypInfoDetail::Value<C, G>;
        using Sig = typename TypInfoDetail::Signature<F>::Type;
        TPropInfo& p = Add(name, pkEvent);
        p.GetMethod = [get](TObject* o, std::string& method) {
            const F& f = TypInfoDetail::Get(get, Self(o));
            if (!f) return false;
            auto* h = f.template target<TNamedHandler<Sig>>();
            method = h ? h->Name : std::string();
            return true;
        };
        p.SetMethod = [set](TObject* o, const std::string& method, const std::any* handler) {
            TNamedHandler<Sig> h{method, {}};
            if (handler) {
                auto* fn = std::any_cast<std::function<Sig>>(handler);
                if (!fn) return false;
                h.Fn = *fn;
            }
            TypInfoDetail::Put(set, Self(o), F(std::move(h)));
            return true;
        };
    }
    // A sub-object the component owns (a font, a bitmap): its own properties
    // are stored as "Name.Sub", or its byte image when its class has one.
    // assign may be nullptr; when given, a design-time file value goes
    // through it (so the component's designer code runs).
    template <class G, class S> void Object(const char* name, G get, S assign)
    {
        using T = std::remove_pointer_t<TypInfoDetail::Value<C, G>>;
        TPropInfo& p = Add(name, pkObject);
        p.Type = typeid(T);
        p.GetObj = [get](TObject* o) -> TObject* { return TypInfoDetail::Get(get, Self(o)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.AssignObj = [assign](TObject* o, TObject* v) { TypInfoDetail::Put(assign, Self(o), static_cast<T*>(v)); };
    }
    // A string list the component owns (a TStrings*, filled through
    // Assign); written when not empty.
    template <class G> void Strings(const char* name, G get)
    {
        TPropInfo& p = Add(name, pkStrings);
        p.GetObj = [get](TObject* o) -> TObject* {
            TStrings* s = TypInfoDetail::Get(get, Self(o));
            return s;
        };
    }
    // A reference to another component of the form, by name.
    template <class G, class S> void Component(const char* name, G get, S set)
    {
        using T = std::remove_pointer_t<TypInfoDetail::Value<C, G>>;
        TPropInfo& p = Add(name, pkComponent);
        p.GetObj = [get](TObject* o) -> TObject* { return TypInfoDetail::Get(get, Self(o)); };
        p.SetRef = [set](TObject* o, TComponent* c) {
            T* t = dynamic_cast<T*>(c);
            if (c && !t) return false;
            TypInfoDetail::Put(set, Self(o), t);
            return true;
        };
    }
    // A form's field, set to the component of that name as it is read.
    template <class T, class M> void Field(const char* name, T* M::*field)
    {
        static_assert(std::is_base_of_v<M, C>);
        RegisterFactory(typeid(T), &CreateComponentOf<T>);
        FInfo.Fields.push_back({name, [field](TObject* root, TComponent* c) {
                                    T* t = dynamic_cast<T*>(c);
                                    if (!t) return false;
                                    static_cast<M*>(Self(root))->*field = t;
                                    return true;
                                }});
    }
    // A form's field reached through a function (an entry of an array of fields).
    template <class T, class F> void FieldFn(const char* name, F set)
    {
        RegisterFactory(typeid(T), &CreateComponentOf<T>);
        FInfo.Fields.push_back({name, [set](TObject* root, TComponent* c) {
                                    T* t = dynamic_cast<T*>(c);
                                    if (!t) return false;
                                    set(Self(root), t);
                                    return true;
                                }});
    }
    // A published method of type Sig made by make(C*) (one member of a family
    // of handlers that differ by an argument).
    template <class Sig, class F> void MethodFn(const char* name, F make)
    {
        FInfo.Methods.push_back(
            {name, [make](TObject* root) { return std::any(std::function<Sig>(make(Self(root)))); }});
    }
    // A published method that events may name.
    template <class M, class R, class... A> void Method(const char* name, R (M::*method)(A...))
    {
        static_assert(std::is_base_of_v<M, C>);
        FInfo.Methods.push_back({name, [method](TObject* root) {
                                     C* self = Self(root);
                                     return std::any(std::function<R(A...)>(
                                         [self, method](A... a) { return (self->*method)(std::forward<A>(a)...); }));
                                 }});
    }
    // The class's byte image: read (the stream holds exactly the image), write, and whether there is one.
    template <class Rd, class Wr, class Has> void Data(Rd read, Wr write, Has has)
    {
        FInfo.ReadData = [read](TObject* o, TStream& s) { std::invoke(read, Self(o), s); };
        FInfo.WriteData = [write](TObject* o, TStream& s) { std::invoke(write, Self(o), s); };
        FInfo.HasData = [has](TObject* o) { return static_cast<bool>(std::invoke(has, Self(o))); };
    }
    template <class G, class S> void Nesting(G getParent, S setParent)
    {
        FInfo.GetParentComponent = [getParent](TComponent* c) -> TComponent* {
            return std::invoke(getParent, Self(c));
        };
        FInfo.SetParentComponent = [setParent](TComponent* c, TComponent* parent) {
            std::invoke(setParent, Self(c), parent);
        };
    }

private:
    static C* Self(TObject* o) { return static_cast<C*>(o); }
    TPropInfo& Add(const char* name, TPropKind kind)
    {
        TPropInfo& p = FInfo.Props.emplace_back();
        p.Name = name;
        p.Kind = kind;
        return p;
    }
    template <class G, class S>
    TPropInfo& Ordinal(const char* name, TPropKind kind, G get, S set, std::optional<int64_t> def)
    {
        using T = TypInfoDetail::Value<C, G>;
        TPropInfo& p = Add(name, kind);
        p.Default = def;
        p.GetOrd = [get](TObject* o) { return static_cast<int64_t>(TypInfoDetail::Get(get, Self(o))); };
        p.SetOrd = [set](TObject* o, int64_t v) { TypInfoDetail::Put(set, Self(o), static_cast<T>(v)); };
        return p;
    }
    TClassInfo& FInfo;
};

template <class C, class Base> struct TClassRegistrar {
    TClassRegistrar(const char* name, void (*publish)(TPublisher<C>&))
    {
        static_assert(std::is_base_of_v<Base, C> && std::is_base_of_v<TObject, Base>);
        auto* info = new TClassInfo;
        info->ClassName = name;
        info->Type = typeid(C);
        info->BaseType = typeid(Base);
        if constexpr (std::is_default_constructible_v<C>) info->CreateObject = [] { return new C; };
        TPublisher<C> p(*info);
        publish(p);
        AddClassInfo(info);
    }
};

// The table of class C (derived from Base), registered at start-up; the block
// that follows fills it through `p`.
#define PUBLISHED(C, Base)                                                     \
    static void kzPublish_##C(TPublisher<C>& p);                               \
    static const TClassRegistrar<C, Base> kzRegistrar_##C(#C, &kzPublish_##C); \
    static void kzPublish_##C([[maybe_unused]] TPublisher<C>& p)
