// The demonstration form of the other own controls, read from its form data,
// and what the window tests of those controls share.
#pragma once
#include <windows.h>

#include <string>

#include "Btn.h"
#include "ClearCtrl.h"
#include "DigitBar.h"
#include "ELIEDIT.h"
#include "Forms.h"
#include "StdCtrls.h"

class TOwnDemo : public TForm {
public:
    explicit TOwnDemo(TComponent* owner);

    TClearButton* ClearButton1 = nullptr;
    TClearButton* ClearButton2 = nullptr;
    TClearPanel* ClearPanel1 = nullptr;
    TLabel* Label1 = nullptr;
    TDigitBar* DigitBar1 = nullptr;
    TCBIPool* CBIPool1 = nullptr;
    TCBtn* CBtn1 = nullptr;
    TCBtn* CBtn2 = nullptr;
    TCBtn* CBtn3 = nullptr;
    TBtn* Btn1 = nullptr;
    TEllipsisEdit* EllipsisEdit1 = nullptr;

    int Clicks = 0;
    int EllipsisClicks = 0;
    TObject* EllipsisSender = nullptr;
    void EllipsisEdit1EllipsisClick(TObject* Sender)
    {
        ++EllipsisClicks;
        EllipsisSender = Sender;
    }
    void ClearButton1Click(TObject*) { ++Clicks; }
    // The owner of an image button sets its check state.
    void Btn1Click(TObject*) { Btn1->SetChecked(!Btn1->GetChecked()); }
};

// Real input: the cursor to a screen point, a left press and release.
void MoveMouse(int x, int y);
void LeftDown();
void LeftUp();
// A real key press and release.
void PressKey(WORD vk);
// The screen point of a control's client point.
POINT ScreenOf(TControl* c, int x, int y);
// The colour on the screen at a screen point.
TColor ScreenPixel(POINT p);
