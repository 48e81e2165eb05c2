/*
 * Defines a test form that loads its components from its stored form data and counts presses of
 * its OK button. Its published table binds each named component to a field, and lets the data bind
 * an event to OKBtnClick.
 */
#include "FmtEditForm.h"

#include "FormStream.h"
#include "TypInfo.h"

TFmtEditForm::TFmtEditForm(TComponent* AOwner) : TForm(AOwner) { ReadComponentResource(this); }

void TFmtEditForm::OKBtnClick(TObject*) { ++OKClicks; }

PUBLISHED(TFmtEditForm, TForm)
{
    // Field registers only the classes of the fields, so TLabel is registered here to let labels
    // in the form data be created by name.
    RegisterClasses<TLabel>();
    p.Field("IntEdit1", &TFmtEditForm::IntEdit1);
    p.Field("FloatEdit1", &TFmtEditForm::FloatEdit1);
    p.Field("GroupEdit", &TFmtEditForm::GroupEdit);
    p.Field("YesNoEdit", &TFmtEditForm::YesNoEdit);
    p.Field("DateFmtEdit", &TFmtEditForm::DateFmtEdit);
    p.Field("TimeFmtEdit", &TFmtEditForm::TimeFmtEdit);
    p.Field("HexEdit", &TFmtEditForm::HexEdit);
    p.Field("SelEdit1", &TFmtEditForm::SelEdit1);
    p.Field("DateEdit1", &TFmtEditForm::DateEdit1);
    p.Field("TimeEdit1", &TFmtEditForm::TimeEdit1);
    p.Field("OKBtn", &TFmtEditForm::OKBtn);
    // An event in the form data naming "OKBtnClick" binds to this method, which adds one to
    // OKClicks per call.
    p.Method("OKBtnClick", &TFmtEditForm::OKBtnClick);
}
