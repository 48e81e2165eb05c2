// Form data: published tables, the binary form stream (reader and writer),
// text forms, and the form compiler's resources linked into this test.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "Classes.h"
#include "FormStream.h"
#include "FormText.h"
#include "SndBox.h"
#include "SysUtils.h"
#include "TestUtil.h"
#include "ThTimer.h"
#include "TypInfo.h"

namespace {

// ---- test components ---------------------------------------------------------------

enum TTestKind { tkNone, tkOne, tkTwo };
// The names are listed in the enumerators' order, so a name's position is its value. The set
// tables use the same lists, so tsBold, tsItalic and tsWide are bits 0, 1 and 2: [tsBold, tsWide]
// reads back as 1u << tsBold | 1u << tsWide.
const TEnumInfo TestKindNames{"tkNone", "tkOne", "tkTwo"};
enum TTestStyle { tsBold, tsItalic, tsWide };
const TEnumInfo TestStyleNames{"tsBold", "tsItalic", "tsWide"};

// Every Loaded override in this file appends its component's name here. SetUp clears it, and tests
// clear it again after Compile so that only the calls made by Read remain.
std::vector<std::string> gLoadedOrder;

// Reads from the current position to the end. The length is GetSize minus GetPosition, so a stream
// positioned at its end yields an empty string. ReadBuffer is skipped then, because &r[0] on an
// empty string must not be handed out.
std::string ReadRest(TStream& s)
{
    std::string r(static_cast<size_t>(s.GetSize() - s.GetPosition()), '\0');
    if (!r.empty()) s.ReadBuffer(&r[0], static_cast<int32_t>(r.size()));
    return r;
}

// Writes every byte of the string at the stream's current position and leaves the position after
// them. The length is narrowed to int32_t for WriteBuffer.
void WriteAll(TStream& s, const std::string& bytes) { s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size())); }

// A sub-object, not a component. Its properties are stored under the owner's property name with a
// dot, as in "Font.Height".
class TTestFont : public TObject {
public:
    // -12 matches the default given to p.Int below, so an untouched font writes nothing under
    // "Font.".
    int Height = -12;
    std::string Name;
    unsigned Style = 0;
};

// Int and Set take defaults, and a value equal to its default is left out of the stream. String
// takes none here, yet an empty Name is still not written.
PUBLISHED(TTestFont, TObject)
{
    p.Int("Height", &TTestFont::Height, &TTestFont::Height, -12);
    p.String("Name", &TTestFont::Name, &TTestFont::Name);
    p.Set("Style", &TTestFont::Style, &TTestFont::Style, TestStyleNames, 0);
}

// A picture: its byte image is all there is to it.
class TTestPic : public TObject {
public:
    // A raw byte image that may hold NUL bytes; the fixture's picture has one at index 10.
    std::string Bytes;
};

PUBLISHED(TTestPic, TObject)
{
    // Registers a reader, a writer and a has-data test. The reader takes all the bytes left in the
    // stream it is given. An empty picture fails the test, and DefaultsAreNotWritten finds no
    // "Pic" in the output.
    p.Data([](TTestPic* x, TStream& s) { x->Bytes = ReadRest(s); },
           [](TTestPic* x, TStream& s) { WriteAll(s, x->Bytes); }, [](TTestPic* x) { return !x->Bytes.empty(); });
}

// Carries one published property of each kind and records in Loaded what it could see, so tests
// can check the order of loading.
class TTestThing : public TComponent {
public:
    explicit TTestThing(TComponent* AOwner) : TComponent(AOwner) {}
    // Font and Pic are created by the member initializers below, so this component deletes them.
    ~TTestThing() override
    {
        delete Font;
        delete Pic;
    }

    int Number = 0;
    // 7 matches the published default, so Count = 0 is stored and reads back as 0 (Thing2 in the
    // whole-form test).
    unsigned Count = 7;
    bool Flag = false;
    TTestKind Kind = tkNone;
    unsigned Styles = 0;
    std::string Text;
    // OnPing takes only a sender. Binding it to ThingValue, which also takes an int, fails with a
    // type mismatch.
    TNotifyEvent OnPing;
    std::function<void(TObject*, int)> OnValue;
    // A reference by name. It may name a sibling that is declared later, as Thing1's Buddy =
    // Thing2 does.
    TTestThing* Buddy = nullptr;
    TTestFont* Font = new TTestFont;
    TTestPic* Pic = new TTestPic;
    std::string Blob;     // "Blob": written only when it holds bytes
    std::string Outline;  // "Outline": always written; made from the picture by the designer
    // Counts calls to SetPic. After the compiled stream is read, the whole-form test expects 0.
    int PicAssigned = 0;
    // Makes Loaded throw, but only when the component is not designing.
    bool FailLoaded = false;
    int WaitInLoaded = 0;  // ms of message loop inside Loaded

    // The designer's path: only a design-time assignment makes the outline.
    void SetPic(TTestPic* v)
    {
        // Copies the bytes rather than keeping v, so Pic stays the object this component created
        // and later deletes.
        Pic->Bytes = v->Bytes;
        ++PicAssigned;
        // 3000 bytes of picture give "outline of 3000". Outside design time the outline is left as
        // it was.
        if (InState(csDesigning)) Outline = "outline of " + std::to_string(v->Bytes.size());
    }

    // Adds two binary properties that are not in the published table. The base call comes first,
    // so inherited defined properties are kept.
    void DefineProperties(TFiler* filer) override
    {
        TComponent::DefineProperties(filer);
        // The final true means Outline is written even when it is empty, which
        // DefaultsAreNotWritten checks.
        filer->DefineBinaryProperty(
            "Outline", [this](TStream& s) { Outline = ReadRest(s); }, [this](TStream& s) { WriteAll(s, Outline); },
            true);
        // !Blob.empty() is evaluated when DefineProperties runs, so an empty Blob at write time is
        // left out.
        filer->DefineBinaryProperty(
            "Blob", [this](TStream& s) { Blob = ReadRest(s); }, [this](TStream& s) { WriteAll(s, Blob); },
            !Blob.empty());
    }

    // What Loaded found.
    int SeenSiblings = -1;
    // -1 stands for "no Buddy when Loaded ran".
    int SeenBuddyNumber = -1;
    // SeenReading starts true, so the test's EXPECT_FALSE shows that Loaded ran and found
    // csReading cleared.
    bool SeenPingBound = false, SeenLoading = false, SeenReading = true;
    int SeenTicks = -1;

    void Loaded() override;
};

// The defaults given here decide which values Write leaves out. Entries without a setter argument
// (Font) are read in place through their dotted sub-properties.
PUBLISHED(TTestThing, TComponent)
{
    p.Int("Number", &TTestThing::Number, &TTestThing::Number, 0);
    p.Unsigned("Count", &TTestThing::Count, &TTestThing::Count, 7);
    p.Bool("Flag", &TTestThing::Flag, &TTestThing::Flag, false);
    p.Enum("Kind", &TTestThing::Kind, &TTestThing::Kind, TestKindNames, tkNone);
    p.Set("Styles", &TTestThing::Styles, &TTestThing::Styles, TestStyleNames, 0);
    p.String("Text", &TTestThing::Text, &TTestThing::Text);
    p.Event("OnPing", &TTestThing::OnPing, &TTestThing::OnPing);
    p.Event("OnValue", &TTestThing::OnValue, &TTestThing::OnValue);
    p.Component("Buddy", &TTestThing::Buddy, &TTestThing::Buddy);
    p.Object("Font", &TTestThing::Font, nullptr);
    // Pic has a setter, SetPic, which is the only place an outline is made.
    p.Object("Pic", &TTestThing::Pic, &TTestThing::SetPic);
    p.Bool("FailLoaded", &TTestThing::FailLoaded, &TTestThing::FailLoaded, false);
    p.Int("WaitInLoaded", &TTestThing::WaitInLoaded, &TTestThing::WaitInLoaded, 0);
}

class TTestItem;

class TTestBox : public TComponent {
public:
    using TComponent::TComponent;
    // Filled by TTestItem's nesting setter, in the order the items are read.
    std::vector<TTestItem*> Items;
};

// Publishes nothing; it only serves as a parent for nested items.
PUBLISHED(TTestBox, TComponent) {}

// Nested inside a box when it is stored in one; owned by the form either way.
class TTestItem : public TComponent {
public:
    using TComponent::TComponent;
    // Stays null for an item stored directly under the form, as Item3 is.
    TTestBox* Box = nullptr;
    int Tag = 0;
};

PUBLISHED(TTestItem, TComponent)
{
    p.Int("Tag", &TTestItem::Tag, &TTestItem::Tag, 0);
    // The first lambda reports the parent to write the item under, and null means the form itself.
    // The second receives the parent the item was read under. A parent that is not a TTestBox
    // leaves Box null and lists the item nowhere.
    p.Nesting([](TTestItem* i) -> TComponent* { return i->Box; },
              [](TTestItem* i, TComponent* parent) {
                  if (auto* box = dynamic_cast<TTestBox*>(parent)) {
                      i->Box = box;
                      box->Items.push_back(i);
                  }
              });
}

// The root that tests read into. Field entries let the reader set a pointer when a child has the
// same name. Method entries are the names that events may bind to.
class TTestForm : public TComponent {
public:
    explicit TTestForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    TTestThing* Thing1 = nullptr;
    TTestThing* Thing2 = nullptr;
    TTestBox* Box1 = nullptr;
    TTestItem* Item1 = nullptr;
    TThreadTimer* Timer1 = nullptr;
    TSoundBox* Sound1 = nullptr;
    std::string Caption;
    int Tag = 0;

    // Event handlers record their calls here in order, e.g. "Ping Thing1".
    std::vector<std::string> Calls;
    int Ticks = 0;
    // Sender is cast without a check. In these tests it is always the component that fired, e.g.
    // Thing1 or Sound1.
    void ThingPing(TObject* Sender) { Calls.push_back("Ping " + static_cast<TComponent*>(Sender)->GetName()); }
    void ThingValue(TObject* Sender, int v)
    {
        Calls.push_back("Value " + static_cast<TComponent*>(Sender)->GetName() + " " + std::to_string(v));
    }
    void Timer1Timer(TObject*) { ++Ticks; }

    // Appends after the base Loaded. The whole-form test expects "Form1" ahead of its children.
    void Loaded() override
    {
        TComponent::Loaded();
        gLoadedOrder.push_back(GetName());
    }
};

PUBLISHED(TTestForm, TComponent)
{
    p.String("Caption", &TTestForm::Caption, &TTestForm::Caption);
    p.Int("Tag", &TTestForm::Tag, &TTestForm::Tag, 0);
    // A child whose class does not match the field's type fails the read: a TTestBox named Thing1
    // is refused.
    p.Field("Thing1", &TTestForm::Thing1);
    p.Field("Thing2", &TTestForm::Thing2);
    p.Field("Box1", &TTestForm::Box1);
    p.Field("Item1", &TTestForm::Item1);
    p.Field("Timer1", &TTestForm::Timer1);
    p.Field("Sound1", &TTestForm::Sound1);
    // Binding matches these names without regard to case, and the stored text uses the spelling
    // given here ("thingping" is written back as "ThingPing").
    p.Method("ThingPing", &TTestForm::ThingPing);
    p.Method("ThingValue", &TTestForm::ThingValue);
    p.Method("Timer1Timer", &TTestForm::Timer1Timer);
}

void TTestThing::Loaded()
{
    // The state is sampled before the base call. The whole-form test expects csLoading still set
    // and csReading already clear at this point.
    SeenLoading = InState(csLoading);
    SeenReading = InState(csReading);
    TComponent::Loaded();
    gLoadedOrder.push_back(GetName());
    // 6 in the whole-form test, which shows that every sibling existed before any Loaded ran.
    SeenSiblings = GetOwner()->ComponentCount();
    // 42 there shows that the reference was resolved and Thing2's own properties were set before
    // Thing1's Loaded.
    SeenBuddyNumber = Buddy ? Buddy->Number : -1;
    SeenPingBound = static_cast<bool>(OnPing);
    // Assumes the owner is a TTestForm, which holds for every read in this file.
    auto* form = static_cast<TTestForm*>(GetOwner());
    // Turns the message loop, so a timer that fired early would be seen in Ticks below.
    if (WaitInLoaded) PumpFor(static_cast<DWORD>(WaitInLoaded));
    // AStoredRunningTimerWaitsForLoaded expects 0 even after a 300 ms wait.
    SeenTicks = form->Ticks;
    // The designing check lets Compile accept FailLoaded = True, so the failure comes only from
    // Read.
    if (FailLoaded && !InState(csDesigning)) throw EInvalidOperation(GetName() + " は読み込めません");
}

// ---- helpers ------------------------------------------------------------------------

struct TFree {
    // Frees components through FreeComponent rather than delete.
    void operator()(TComponent* c) const { FreeComponent(c); }
};
using TFormPtr = std::unique_ptr<TTestForm, TFree>;

// Returns the file's bytes, read from the stream's position after LoadFromFile.
std::string FileBytes(const std::string& path)
{
    TMemoryStream m;
    m.LoadFromFile(path);
    return ReadRest(m);
}

void PutFile(const std::string& path, const std::string& bytes)
{
    TMemoryStream m;
    WriteAll(m, bytes);
    m.SaveToFile(path);
}

// The position is reset to 0 before reading back, because writing leaves it at the end.
std::string Write(TComponent* root, const std::string& className = "")
{
    TMemoryStream m;
    TWriter(m).WriteRootComponent(root, className);
    m.SetPosition(0);
    return ReadRest(m);
}

// The form is unnamed, so its name comes from the stream. WriteAll leaves the position at the end,
// so it is rewound. If the read throws, TFormPtr frees the half-read form during unwinding.
TFormPtr Read(const std::string& bytes)
{
    TFormPtr form(new TTestForm);
    TMemoryStream m;
    WriteAll(m, bytes);
    m.SetPosition(0);
    TReader(m).ReadRootComponent(form.get());
    return form;
}

// What the form compiler does, in process: the text read into designing
// components, then written.
std::string Compile(const std::string& text, const std::string& folder = "")
{
    // Designing before the read means SetPic makes the outline and a FailLoaded component does not
    // throw, which is what a compiled stream must carry.
    TFormPtr form(new TTestForm);
    form->SetDesigning(true);
    // Parse errors surface here as EParserError, with the file name "test.frm" and the line in the
    // message.
    TReader reader(ParseFormText(text, "test.frm"));
    // Resolves `file 'name'` values by joining folder and name with a backslash. An empty folder
    // gives "\" followed by the name.
    reader.Files = [folder](const std::string& name) { return FileBytes(folder + "\\" + name); };
    reader.ReadRootComponent(form.get());
    return Write(form.get());
}

// Reproducible pseudo-random bytes from a linear congruential step, so files and expectations
// match. Each byte is bits 16 to 23 of the state. With seed 1, the state becomes 1103527590, which
// shifted right by 16 is 16838, and its low byte is 198.
std::string Bytes(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = static_cast<char>(seed >> 16);
    }
    return s;
}

// A plain substring search over the raw bytes, so a name found anywhere, inside strings too,
// counts as present.
bool Contains(const std::string& bytes, const std::string& what) { return bytes.find(what) != std::string::npos; }

// ---- whole forms -----------------------------------------------------------------------

// Form texts are UTF-8 whatever the program's own literals are.
const char* const kAllKinds =
    u8R"(object Form1: TTestForm
  Caption = 'Ombrel タイマー ''x'''
  Tag = 3
  object Thing1: TTestThing
    Number = -2147483648
    Count = 4294967295
    Flag = True
    Kind = tkTwo
    Styles = [tsBold, tsWide]
    Text = 'ＭＳ Ｐゴシック'
    OnPing = ThingPing
    OnValue = ThingValue
    Buddy = Thing2
    Font.Height = -16
    Font.Name = 'Arial'
    Font.Style = [tsItalic]
    Pic = file 'pic.bin'
    Blob = file 'blob.bin'
  end
  object Thing2: TTestThing
    Number = 42
    Count = 0
    OnPing = ThingPing
  end
  object Box1: TTestBox
    object Item1: TTestItem
      Tag = 1
    end
    object Item2: TTestItem
      Tag = 2
    end
  end
  object Item3: TTestItem
  end
end
)";

class FormData : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLoadedOrder.clear();
        // A per-test scratch folder that holds the files the form text refers to.
        Dir = ScratchDir("formdata");
        Pic = Bytes(3000, 1);
        // Puts a NUL inside the picture, so a byte image that is cut at a zero would fail the
        // comparison.
        Pic[10] = '\0';
        Blob = Bytes(77, 2);
        PutFile(Dir + "\\pic.bin", Pic);
        PutFile(Dir + "\\blob.bin", Blob);
    }
    std::string Dir, Pic, Blob;
};

TEST_F(FormData, TextToBinaryToObjectsWithEveryKind)
{
    // The text is compiled as designing components and then written, as the form compiler would
    // do.
    std::string stream = Compile(kAllKinds, Dir);
    // Compile's designing read also called Loaded, so those names are dropped.
    gLoadedOrder.clear();
    TFormPtr f = Read(stream);

    // In the text '' stands for one quote. Hex shows which bytes differ if the UTF-8 text was
    // altered.
    EXPECT_EQ(Hex(f->Caption), Hex("Ombrel タイマー 'x'"));
    EXPECT_EQ(f->Tag, 3);
    // The two nested items count too: they are owned by the form, not by the box.
    ASSERT_EQ(f->ComponentCount(), 6);
    const char* order[] = {"Thing1", "Thing2", "Box1", "Item1", "Item2", "Item3"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f->Components(i)->GetName(), order[i]);

    TTestThing* t = f->Thing1;
    ASSERT_TRUE(t && f->Thing2 && f->Box1 && f->Item1);
    EXPECT_EQ(t, f->Components(0));
    EXPECT_EQ(t->Number, INT32_MIN);
    EXPECT_EQ(t->Count, 4294967295u);
    EXPECT_TRUE(t->Flag);
    EXPECT_EQ(t->Kind, tkTwo);
    EXPECT_EQ(t->Styles, 1u << tsBold | 1u << tsWide);
    EXPECT_EQ(Hex(t->Text), Hex("ＭＳ Ｐゴシック"));
    EXPECT_EQ(t->Font->Height, -16);
    EXPECT_EQ(t->Font->Name, "Arial");
    EXPECT_EQ(t->Font->Style, 1u << tsItalic);
    EXPECT_EQ(t->Buddy, f->Thing2);  // named before Thing2 existed
    EXPECT_EQ(f->Thing2->Count, 0u);

    // The picture came as stored; its outline was made once, by the designer.
    EXPECT_EQ(t->Pic->Bytes, Pic);
    // 0 shows that the picture was read back without going through SetPic.
    EXPECT_EQ(t->PicAssigned, 0);
    // The outline made at compile time survived in the stream.
    EXPECT_EQ(t->Outline, "outline of 3000");
    EXPECT_EQ(t->Blob, Blob);
    // Thing2 has no picture, so its outline, always written, is empty.
    EXPECT_EQ(f->Thing2->Outline, "");

    // Each call goes to the form method the event was bound to by name.
    t->OnPing(t);
    f->Thing2->OnPing(f->Thing2);
    t->OnValue(t, 7);
    EXPECT_EQ(f->Calls, (std::vector<std::string>{"Ping Thing1", "Ping Thing2", "Value Thing1 7"}));

    // Nested components belong to the form and sit in their parent.
    ASSERT_EQ(f->Box1->Items.size(), 2u);
    EXPECT_EQ(f->Box1->Items[0], f->Item1);
    EXPECT_EQ(f->Box1->Items[1]->GetName(), "Item2");
    EXPECT_EQ(f->Box1->Items[1]->Tag, 2);
    EXPECT_EQ(f->Item1->GetOwner(), f.get());
    // Item3, stored directly under the form, has no box.
    EXPECT_EQ(static_cast<TTestItem*>(f->Components(5))->Box, nullptr);

    // Loaded came after every component existed with its properties and events.
    EXPECT_EQ(gLoadedOrder, (std::vector<std::string>{"Form1", "Thing1", "Thing2"}));
    EXPECT_EQ(t->SeenSiblings, 6);
    EXPECT_EQ(t->SeenBuddyNumber, 42);
    EXPECT_TRUE(t->SeenPingBound);
    EXPECT_TRUE(t->SeenLoading);
    // Set just before Loaded, this shows csReading was cleared by then.
    EXPECT_FALSE(t->SeenReading);
    // No state flag is left on any component once the read is done.
    for (int i = 0; i < f->ComponentCount(); ++i) EXPECT_EQ(f->Components(i)->ComponentState(), 0u);

    // Writing the read form reproduces the compiled stream byte for byte.
    EXPECT_EQ(Hex(Write(f.get())), Hex(stream));
}

TEST_F(FormData, DefaultsAreNotWritten)
{
    TFormPtr f(new TTestForm);
    f->SetName("Form1");
    auto* t = new TTestThing(f.get());
    t->SetName("Thing1");
    std::string plain = Write(f.get());
    // "Font." catches any dotted font property; none is written while the font holds its defaults.
    for (const char* name : {"Caption", "Tag", "Number", "Count", "Flag", "Kind", "Styles", "Text", "OnPing", "Buddy",
                             "Font.", "Pic", "Blob", "FailLoaded"})
        EXPECT_FALSE(Contains(plain, name)) << name;
    EXPECT_TRUE(Contains(plain, "Outline"));  // always written, here empty

    t->Count = 8;
    t->Font->Height = -11;
    t->Kind = tkOne;
    std::string changed = Write(f.get());
    EXPECT_TRUE(Contains(changed, "Count"));
    EXPECT_TRUE(Contains(changed, "Font.Height"));
    EXPECT_TRUE(Contains(changed, "Kind"));
    // Only Font.Height changed, so the other font properties stay out.
    EXPECT_FALSE(Contains(changed, "Font.Name"));
    TFormPtr back = Read(changed);
    EXPECT_EQ(back->Thing1->Count, 8u);
    EXPECT_EQ(back->Thing1->Font->Height, -11);
    EXPECT_EQ(back->Thing1->Kind, tkOne);
}

TEST_F(FormData, EventsAreBoundByPublishedMethodName)
{
    struct Case {
        const char* value;
        const char* message;
    } cases[] = {
        {"NoSuchMethod", "Thing1.OnPing: メソッド NoSuchMethod が TTestForm にありません"},
        {"ThingValue", "Thing1.OnPing: メソッド ThingValue の型がイベントに合いません"},
    };
    // Designing keeps the name unchecked. The read fails with an EReadError whose message begins
    // with component.property.
    for (const Case& c : cases) {
        // The designer keeps any name; the running program must find the method.
        std::string stream = Compile(std::string("object Form1: TTestForm\n object Thing1: TTestThing\n  OnPing = ") +
                                     c.value + "\n end\nend\n");
        try {
            Read(stream);
            ADD_FAILURE() << c.value;
        } catch (const EReadError& e) {
            EXPECT_EQ(Hex(e.Message), Hex(c.message));
        }
    }
    // Names match without regard to case and are stored as the method spells them.
    std::string stream =
        Compile("object Form1: TTestForm\n object Thing1: TTestThing\n  OnPing = thingping\n end\nend\n");
    TFormPtr f = Read(stream);
    // The stored text uses the method's own spelling.
    EXPECT_TRUE(Contains(Write(f.get()), "ThingPing"));
}

TEST_F(FormData, ALoadedThatRaisesFailsTheForm)
{
    std::string stream = Compile(
        "object Form1: TTestForm\n"
        " object Thing1: TTestThing\n end\n"
        " object Thing2: TTestThing\n  FailLoaded = True\n end\n"
        "end\n");
    // Compile already ran Loaded once for each component; only the read's calls are kept.
    gLoadedOrder.clear();
    try {
        Read(stream);
        FAIL() << "read succeeded";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(Hex(e.Message), Hex("Thing2 は読み込めません"));
    }
    // Every Loaded up to the failing one ran, and Thing2's name was appended before it threw.
    EXPECT_EQ(gLoadedOrder, (std::vector<std::string>{"Form1", "Thing1", "Thing2"}));
}

TEST_F(FormData, AStoredRunningTimerWaitsForLoaded)
{
    // Thing1's Loaded runs first and turns the message loop for 300 ms while
    // the timer (10 ms, enabled, with a handler) still waits for its own.
    std::string stream = Compile(
        "object Form1: TTestForm\n"
        " object Thing1: TTestThing\n  WaitInLoaded = 300\n end\n"
        " object Timer1: TThreadTimer\n  Interval = 10\n  OnTimer = Timer1Timer\n end\n"
        "end\n");
    TFormPtr f = Read(stream);
    // 0 ticks after Thing1's 300 ms pump: the enabled 10 ms timer did not fire before the read was
    // done.
    EXPECT_EQ(f->Thing1->SeenTicks, 0);
    EXPECT_TRUE(f->Timer1->GetEnabled());
    // Once the read returns, the timer ticks; three ticks are awaited for up to 3000 ms.
    EXPECT_TRUE(PumpUntil([&] { return f->Ticks >= 3; }, 3000));
}

TEST_F(FormData, ThreadTimerStoresWhatDiffersFromItsDefaults)
{
    struct Case {
        std::function<void(TThreadTimer*)> change;
        std::vector<const char*> written, notWritten;
        // False for a value that cannot survive a round trip. Only Enabled and Interval are then
        // compared.
        bool readsBack = true;
    } cases[] = {
        // A new worker runs at tpNormal, which differs from the declared tpIdle.
        {[](TThreadTimer*) {}, {"Priority", "tpNormal"}, {"Enabled", "Interval", "OnTimer"}},
        // So tpIdle is the one priority a form cannot keep: it reads back as tpNormal.
        {[](TThreadTimer* t) { t->SetPriority(tpIdle); }, {}, {"Priority"}, false},
        {[](TThreadTimer* t) {
             t->SetEnabled(false);
             t->SetInterval(350);
             t->SetPriority(tpHigher);
         },
         {"Enabled", "Interval", "tpHigher"},
         {}},
    };
    for (const Case& c : cases) {
        TFormPtr f(new TTestForm);
        f->SetName("Form1");
        auto* t = new TThreadTimer(f.get());
        t->SetName("Timer1");
        // Applies the case's changes before the write, on a fresh timer.
        c.change(t);
        std::string s = Write(f.get());
        for (const char* w : c.written) EXPECT_TRUE(Contains(s, w)) << w;
        for (const char* w : c.notWritten) EXPECT_FALSE(Contains(s, w)) << w;
        TFormPtr back = Read(s);
        EXPECT_EQ(back->Timer1->GetEnabled(), t->GetEnabled());
        EXPECT_EQ(back->Timer1->GetInterval(), t->GetInterval());
        if (!c.readsBack) continue;
        EXPECT_EQ(back->Timer1->GetPriority(), t->GetPriority());
        // For values that survive, writing the read form gives the same bytes.
        EXPECT_EQ(Hex(Write(back.get())), Hex(s));
    }
}

TEST_F(FormData, SoundDataRoundTripsAndAnEmptyBlockIsNotWritten)
{
    // 32748 bytes of generated wave data, stored in the stream as a binary property.
    std::string wav = Bytes(32748, 3);
    PutFile(Dir + "\\alarm.wav", wav);
    std::string stream = Compile(
        "object Form1: TTestForm\n"
        " object Sound1: TSoundBox\n  Kind = rkMemory\n  Data = file 'alarm.wav'\n"
        "  OnFinal = ThingPing\n end\n"
        " object Sound2: TSoundBox\n  Kind = rkResource\n  ResName = 'ALARM'\n end\n"
        "end\n",
        Dir);
    TFormPtr f = Read(stream);
    EXPECT_EQ(ReadRest(*f->Sound1->GetData()), wav);
    f->Sound1->OnFinal(f->Sound1);
    EXPECT_EQ(f->Calls, std::vector<std::string>{"Ping Sound1"});
    // Sound2 has no field on the form, so it is found by name.
    auto* s2 = static_cast<TSoundBox*>(f->FindComponent("Sound2"));
    EXPECT_EQ(s2->Kind, rkResource);
    EXPECT_EQ(s2->ResName, "ALARM");
    // A resource-kind box holds no data bytes.
    EXPECT_EQ(s2->GetData()->GetSize(), 0);
    // The read form writes back exactly what was compiled.
    EXPECT_EQ(Hex(Write(f.get())), Hex(stream));

    // Kind has no default; the empty Data of a new box is left out.
    TFormPtr g(new TTestForm);
    g->SetName("Form1");
    (new TSoundBox(g.get()))->SetName("Sound1");
    std::string plain = Write(g.get());
    // Kind is written even at rkMemory because it has no default.
    EXPECT_TRUE(Contains(plain, "rkMemory"));
    EXPECT_FALSE(Contains(plain, "Data"));
}

// ---- errors --------------------------------------------------------------------------

TEST_F(FormData, TextErrorsNameTheLine)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"object Form1: TTestForm\n  Caption = 'abc\nend\n", "test.frm(2): 文字列が閉じていません"},
        {"object Form1: TTestForm\n  Tag = 12x\nend\n", "test.frm(2): 数値が正しくありません"},
        {"object Form1: TTestForm\n  Tag = 99999999999\nend\n", "test.frm(2): 数値が大きすぎます"},
        {"object Form1 TTestForm\nend\n", "test.frm(1): ':' がありません"},
        {"object Form1: TTestForm\n  Tag 1\nend\n", "test.frm(2): '=' がありません"},
        {u8"object Form1: TTestForm\n  Caption = '한글'\nend\n",
         "test.frm(2): 文字列に Shift-JIS にない文字があります"},
        {"object Form1: TTestForm\n  object Thing1: TTestThing\n  end\n",
         "test.frm(4): プロパティか object か end がありません"},
        {"object Form1: TTestForm\nend\nend\n", "test.frm(3): フォームの終わりの後に余分なテキストがあります"},
        {"object Form1: TTestForm\n  Caption = file 12\nend\n", "test.frm(2): file の後にファイル名がありません"},
    };
    // Only the text parser runs here. Line numbers start at 1, and running out of text counts as
    // the line after the last newline (4 for three lines).
    for (const Case& c : cases) {
        try {
            ParseFormText(c.text, "test.frm");
            ADD_FAILURE() << c.text;
        } catch (const EParserError& e) {
            EXPECT_EQ(Hex(e.Message), Hex(c.message)) << c.text;
        }
    }
}

TEST_F(FormData, ValuesThatDoNotFitFailTheRead)
{
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {" object Thing1: TNoSuch\n end\n", "test.frm(2): クラス TNoSuch が見つかりません"},
        {" object Thing1: TTestThing\n  Nope = 1\n end\n", "test.frm(2): プロパティ Thing1.Nope がありません"},
        {" object Thing1: TTestThing\n  Font.Nope = 1\n end\n",
         "test.frm(2): プロパティ Thing1.Font.Nope がありません"},
        {" object Thing1: TTestThing\n  Kind = tkFive\n end\n", "test.frm(2): プロパティ Thing1.Kind の値が不正です"},
        {" object Thing1: TTestThing\n  Number = 2147483648\n end\n",
         "test.frm(2): プロパティ Thing1.Number の値が不正です"},
        {" object Thing1: TTestThing\n  Count = -1\n end\n", "test.frm(2): プロパティ Thing1.Count の値が不正です"},
        {" object Thing1: TTestThing\n  Flag = 1\n end\n", "test.frm(2): プロパティ Thing1.Flag の値が不正です"},
        {" object Thing1: TTestThing\n  Styles = [tsBold, tsNarrow]\n end\n",
         "test.frm(2): プロパティ Thing1.Styles の値が不正です"},
        {" object Thing1: TTestThing\n  Text = Thing1\n end\n", "test.frm(2): プロパティ Thing1.Text の値が不正です"},
        {" object Thing1: TTestThing\n  Buddy = Nobody\n end\n",
         "test.frm(2): Thing1.Buddy: コンポーネント Nobody がありません"},
        {" object Box1: TTestBox\n end\n object Thing1: TTestThing\n  Buddy = Box1\n end\n",
         "test.frm(4): Thing1.Buddy: コンポーネント Box1 の型が合いません"},
        {" object Thing1: TTestBox\n end\n", "test.frm(2): フィールド Thing1 の型が TTestBox に合いません"},
        {" object Thing1: TTestThing\n end\n object thing1: TTestThing\n end\n",
         "test.frm(4): コンポーネント名 'thing1' が重複しているか空です"},
        {" object Thing1: TTestThing\n  Data = file 'nothing.bin'\n end\n",
         "test.frm(2): プロパティ Thing1.Data がありません"},
    };
    // These errors come from the reader during Compile. The messages still carry test.frm and the
    // source line.
    for (const Case& c : cases) {
        try {
            // The Data case fails on the missing property, not on the missing file.
            Compile(std::string("object Form1: TTestForm\n") + c.body + "end\n", Dir);
            ADD_FAILURE() << c.body;
        } catch (const EStreamError& e) {
            EXPECT_EQ(Hex(e.Message), Hex(c.message)) << c.body;
        }
    }
}

TEST_F(FormData, ADamagedStreamFailsWithoutHarm)
{
    std::string stream = Compile(kAllKinds, Dir);
    // Every shorter prefix, down to the empty stream, must fail with EReadError and nothing else.
    for (size_t n = 0; n < stream.size(); ++n) {
        try {
            Read(stream.substr(0, n));
            ADD_FAILURE() << "a stream cut at " << n << " was read";
        } catch (const EReadError&) {
        }
    }
    std::string extra = stream + "x";
    // One byte past the root's end is refused too.
    EXPECT_THROW(Read(extra), EReadError);
    std::string badSignature = stream;
    // The first byte belongs to the stream's signature; changing it fails the read.
    badSignature[0] = 'X';
    EXPECT_THROW(Read(badSignature), EReadError);
    // Another form's data is refused by the class that reads it.
    std::string other = stream;
    size_t at = other.find("TTestForm");
    // Index 5 of "TTestForm" is the 'F', so the stored class becomes "TTestXorm", and the message
    // names both classes.
    other[at + 5] = 'X';
    try {
        Read(other);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(Hex(e.Message), Hex("フォームのデータはクラス TTestXorm のもので、TTestForm のものではありません"));
    }
}

TEST_F(FormData, AComponentOutsideTheFormsNestingIsNotLostSilently)
{
    TFormPtr f(new TTestForm);
    f->SetName("Form1");
    TFormPtr other(new TTestForm);
    // The box belongs to a different form, so f's stream has no place to put the item under it.
    auto* box = new TTestBox(other.get());
    box->SetName("Box9");
    auto* item = new TTestItem(f.get());
    item->SetName("Item1");
    item->Box = box;
    // Writing fails with EWriteError rather than storing the item without its parent.
    EXPECT_THROW(Write(f.get()), EWriteError);
}

// ---- the form compiler's resources ------------------------------------------------------

class TTestResForm : public TComponent {
public:
    // Reads its own resource while being constructed. The resource is looked up by the class name
    // in upper case, as TTESTRESFORM below and the TTESTFORM message show.
    explicit TTestResForm(TComponent* AOwner) : TComponent(AOwner) { ReadComponentResource(this); }
    TThreadTimer* HookTimer = nullptr;
    TThreadTimer* Timer1 = nullptr;
    TSoundBox* SoundBox1 = nullptr;
    TSoundBox* SoundBox2 = nullptr;
    int Ticks = 0, Finals = 0;
    void HookTimerTimer(TObject*) { ++Ticks; }
    void SoundBox1Final(TObject*) { ++Finals; }
};

PUBLISHED(TTestResForm, TComponent)
{
    p.Field("HookTimer", &TTestResForm::HookTimer);
    p.Field("Timer1", &TTestResForm::Timer1);
    p.Field("SoundBox1", &TTestResForm::SoundBox1);
    p.Field("SoundBox2", &TTestResForm::SoundBox2);
    p.Method("HookTimerTimer", &TTestResForm::HookTimerTimer);
    p.Method("SoundBox1Final", &TTestResForm::SoundBox1Final);
}

class TTestResMini : public TComponent {
public:
    explicit TTestResMini(TComponent* AOwner) : TComponent(AOwner) { ReadComponentResource(this); }
    TThreadTimer* Timer1 = nullptr;
};

PUBLISHED(TTestResMini, TComponent) { p.Field("Timer1", &TTestResMini::Timer1); }

std::string Resource(const char* name)
{
    // Looks in the program's own module, among raw-data resources. It returns an empty string when
    // there is no such resource.
    HRSRC r = FindResourceA(nullptr, name, RT_RCDATA);
    if (!r) return "";
    const char* p = static_cast<const char*>(LockResource(LoadResource(nullptr, r)));
    // The locked pointer is read for SizeofResource bytes, so NUL bytes inside are kept.
    return std::string(p, SizeofResource(nullptr, r));
}

TEST(FormResource, TheCompiledFormLoadsFromTheProgram)
{
    // The folder holding beep.wav, whose bytes the compiled resource is compared with.
    const char* dir = std::getenv("KZ_FORMDATA_DIR");
    ASSERT_TRUE(dir);
    std::unique_ptr<TTestResForm, TFree> f(new TTestResForm(nullptr));
    // The name comes from the resource, since the form was created unnamed.
    EXPECT_EQ(f->GetName(), "TestRes");
    ASSERT_TRUE(f->HookTimer && f->Timer1 && f->SoundBox1 && f->SoundBox2);
    EXPECT_EQ(f->HookTimer->GetInterval(), 50u);
    EXPECT_EQ(f->HookTimer->GetPriority(), tpHigher);
    EXPECT_TRUE(f->HookTimer->GetEnabled());
    EXPECT_FALSE(f->Timer1->GetEnabled());
    EXPECT_EQ(f->Timer1->GetPriority(), tpNormal);
    EXPECT_EQ(ReadRest(*f->SoundBox1->GetData()), FileBytes(std::string(dir) + "\\beep.wav"));
    EXPECT_EQ(f->SoundBox2->Kind, rkResource);
    EXPECT_EQ(f->SoundBox2->ResName, "ALARM");
    f->SoundBox1->OnFinal(f->SoundBox1);
    EXPECT_EQ(f->Finals, 1);
    // HookTimer runs at 50 ms; two ticks are awaited for up to 3000 ms.
    EXPECT_TRUE(PumpUntil([&] { return f->Ticks >= 2; }, 3000));

    // What the compiler wrote is what the program writes back.
    std::string res = Resource("TTESTRESFORM");
    ASSERT_FALSE(res.empty());
    // Writing the loaded form must give the resource's bytes exactly.
    EXPECT_EQ(Hex(Write(f.get())), Hex(res));

    // A second form's resource is linked into the same program.
    std::unique_ptr<TTestResMini, TFree> m(new TTestResMini(nullptr));
    ASSERT_TRUE(m->Timer1);
    EXPECT_EQ(m->Timer1->GetInterval(), 250u);
}

// TTestForm is linked without a resource, so ReadComponentResource throws EResNotFound, and the
// message names TTESTFORM.
TEST(FormResource, AFormWithoutResourceFails)
{
    TFormPtr f(new TTestForm);
    try {
        ReadComponentResource(f.get());
        FAIL();
    } catch (const EResNotFound& e) {
        EXPECT_EQ(Hex(e.Message), Hex("リソース TTESTFORM が見つかりません"));
    }
}

}  // namespace
