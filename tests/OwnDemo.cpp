#include "OwnDemo.h"

#include "FormStream.h"
#include "TestUtil.h"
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

void MoveMouse(int x, int y) { SendMouse(MOUSEEVENTF_MOVE, x, y); }
void LeftDown() { SendMouse(MOUSEEVENTF_LEFTDOWN); }
void LeftUp() { SendMouse(MOUSEEVENTF_LEFTUP); }

void PressKey(WORD vk)
{
    INPUT in[2]{};
    for (INPUT& i : in) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        i.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    }
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof in[0]);
}

POINT ScreenOf(TControl* c, int x, int y) { return c->ClientToScreen(POINT{x, y}); }

TColor ScreenPixel(POINT p)
{
    HDC dc = GetDC(nullptr);
    COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(nullptr, dc);
    return static_cast<TColor>(c);
}
