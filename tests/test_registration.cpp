// The component units register their classes when the program starts: a form
// names them without a field of their type, and this file includes none of
// their headers, so nothing but that registration links their units in.
#include <gtest/gtest.h>

#include <string>

#include "FormStream.h"
#include "Forms.h"
#include "TestUtil.h"
#include "TypInfo.h"

namespace {

class TRegisteredClassesForm : public TForm {
public:
    explicit TRegisteredClassesForm(TComponent* owner) : TForm(owner) { ReadComponentResource(this); }
};

}  // namespace

PUBLISHED(TRegisteredClassesForm, TForm) {}

namespace {

TEST(UnitRegistration, AFormWithoutFieldsOfTheComponentClassesLoads)
{
    std::unique_ptr<TRegisteredClassesForm> form;
    ASSERT_NO_THROW(form.reset(new TRegisteredClassesForm(nullptr)));
    struct Case {
        const char *name, *className;
    } cases[] = {
        {"Rgn1", "TRgn"},           {"RgnList1", "TRgnList"},         {"RgnBtn1", "TRgnBtn"},
        {"RBtn1", "TRBtn"},         {"ThreadTimer1", "TThreadTimer"}, {"SoundBox1", "TSoundBox"},
        {"IntEdit1", "TIntEdit"},
    };
    for (const Case& c : cases) {
        TComponent* comp = form->FindComponent(c.name);
        ASSERT_NE(comp, nullptr) << c.name;
        EXPECT_EQ(ClassInfoOf(*comp).ClassName, c.className);
    }
}

}  // namespace
