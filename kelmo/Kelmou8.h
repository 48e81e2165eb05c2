// The settings dialog of one countdown timer. The countdown window fills the
// exchange fields, runs the dialog modally and reads them back after OK; the
// dialog itself touches nothing else.
#pragma once
#include <cstdint>
#include <string>

#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Fmtedit.h"
#include "Forms.h"
#include "StdCtrls.h"

class TFormX : public TForm {
public:
    // Reads the form data "TFORMX"; finish with AfterConstruction().
    explicit TFormX(TComponent* AOwner);
    ~TFormX() override;

    // Published components.
    TButton* OKBtn = nullptr;
    TButton* CanselBtn = nullptr;
    TIntEdit* IntEdit1 = nullptr;  // hours
    TIntEdit* IntEdit2 = nullptr;  // minutes
    TIntEdit* IntEdit3 = nullptr;  // seconds
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* TimeLbl = nullptr;
    TButton* CrearBtn = nullptr;
    TButton* FukkiBtn = nullptr;
    TButton* m1Btn = nullptr;
    TButton* m3Btn = nullptr;
    TButton* m5Btn = nullptr;
    TButton* m15Btn = nullptr;
    TButton* m30Btn = nullptr;
    TButton* h2Btn = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;  // shortcut digit, "N" none
    TCheckBox* CheckBox1 = nullptr;      // ticked: a WAV file is the alarm
    TOpenDialog* OpenDialog1 = nullptr;
    TEdit* Edit1 = nullptr;  // the WAV file's path
    TButton* SanBtn = nullptr;
    TRadioGroup* RadioGroup2 = nullptr;  // shortcut action while running
    TButton* TekiyoBtn = nullptr;
    TRadioGroup* RadioGroup3 = nullptr;  // Ctrl or Alt

    // Exchange fields (FWorkTime and FInitialized are the dialog's own).
    int32_t myTime = 0;     // committed duration, seconds
    int32_t FWorkTime = 0;  // the duration being edited
    int32_t mySC = 0;
    int32_t mySCS = 0;
    int32_t mySAC = 0;
    bool doDef = false;
    std::string myWav;
    bool FInitialized = false;

    void SetWorkTime(int32_t seconds);
    // Counts only a change the user makes in edit, the active control.
    void RecalcWorkTime(TIntEdit* edit);
    void UpdateWavControls(bool useWav);
    void CommitValues();

    // Published handlers.
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void OKBtnClick(TObject* Sender);
    void CanselBtnClick(TObject* Sender);
    void TekiyoBtnClick(TObject* Sender);
    void FukkiBtnClick(TObject* Sender);
    void CrearBtnClick(TObject* Sender);
    void m1BtnClick(TObject* Sender);
    void m3BtnClick(TObject* Sender);
    void m5BtnClick(TObject* Sender);
    void m15BtnClick(TObject* Sender);
    void m30BtnClick(TObject* Sender);
    void h2BtnClick(TObject* Sender);
    void IntEdit1Change(TObject* Sender);
    void IntEdit2Change(TObject* Sender);
    void IntEdit3Change(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void SanBtnClick(TObject* Sender);

    // The outer size is fixed.
    void Dispatch(TMessage& Message) override;

    static constexpr int FixedWidth = 293, FixedHeight = 191;
};

extern TFormX* FormX;
