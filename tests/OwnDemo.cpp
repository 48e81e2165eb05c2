/*
 * Builds the demonstration form from its form data: the constructor reads the component resource
 * into this form. The PUBLISHED table lists, by name, each component field and each event handler
 * of TOwnDemo, as member pointers that the form data may name.
 */
#include "OwnDemo.h"

#include "FormStream.h"
#include "TypInfo.h"

TOwnDemo::TOwnDemo(TComponent* owner) : TForm(owner) { ReadComponentResource(this); }

PUBLISHED(TOwnDemo, TForm)
{
    p.Field("ClearButton1", &TOwnDemo::ClearButton1);
    p.Field("ClearButton2", &TOwnDemo::ClearButton2);
    p.Field("ClearPanel1", &TOwnDemo::ClearPanel1);
    p.Field("Label1", &TOwnDemo::Label1);
    p.Field("DigitBar1", &TOwnDemo::DigitBar1);
    p.Field("CBIPool1", &TOwnDemo::CBIPool1);
    p.Field("CBtn1", &TOwnDemo::CBtn1);
    p.Field("CBtn2", &TOwnDemo::CBtn2);
    p.Field("CBtn3", &TOwnDemo::CBtn3);
    p.Field("Btn1", &TOwnDemo::Btn1);
    p.Field("EllipsisEdit1", &TOwnDemo::EllipsisEdit1);
    p.Method("ClearButton1Click", &TOwnDemo::ClearButton1Click);
    p.Method("Btn1Click", &TOwnDemo::Btn1Click);
    p.Method("EllipsisEdit1EllipsisClick", &TOwnDemo::EllipsisEdit1EllipsisClick);
}

