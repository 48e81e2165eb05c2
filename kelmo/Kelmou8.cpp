// The timer settings dialog.
#include "Kelmou8.h"

#include "FormStream.h"
#include "SysUtils.h"
#include "TypInfo.h"

// Set only while OpenTimerSettings shows a dialog, and null otherwise.
TFormX* FormX = nullptr;

TFormX::TFormX(TComponent* AOwner) : TForm(AOwner)
{
    ReadComponentResource(this);
    // The sound path starts empty after the form data is read; OpenTimerSettings fills it before
    // showing the dialog.
    myWav.clear();
}

TFormX::~TFormX() { myWav.clear(); }

void TFormX::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_GETMINMAXINFO) {
        auto* mm = reinterpret_cast<MINMAXINFO*>(Message.LParam);
        // The minimum and maximum track sizes are the same, so the dialog cannot be resized.
        mm->ptMinTrackSize = mm->ptMaxTrackSize = POINT{FixedWidth, FixedHeight};
        Message.Result = 0;
        return;
    }
    TForm::Dispatch(Message);
}

void TFormX::SetWorkTime(int32_t s)
{
    // Truncating division: every part of a negative duration is zero or
    // negative, and the edits show it clamped to 0.
    IntEdit1->SetValue(s / 3600);
    IntEdit2->SetValue((s % 3600) / 60);
    IntEdit3->SetValue(s % 60);
    // FWorkTime holds the seconds in force, and CommitValues copies it to myTime.
    FWorkTime = s;
    TimeLbl->SetCaption(Format("秒 数 ＝ %d", s));
}

void TFormX::RecalcWorkTime(TIntEdit* edit)
{
    // Clamping on leaving an edit happens after the next control became the
    // active one, so it does not count here.
    if (GetActiveControl() != edit) return;
    // Each edit takes up to 2147483647: the sum is made in 64 bits and held
    // within the 32-bit range.
    int64_t sum = int64_t(IntEdit1->GetValue()) * 3600 + int64_t(IntEdit2->GetValue()) * 60 + IntEdit3->GetValue();
    if (sum > INT32_MAX) sum = INT32_MAX;
    if (sum < INT32_MIN) sum = INT32_MIN;
    FWorkTime = static_cast<int32_t>(sum);
    TimeLbl->SetCaption(Format("秒 数 ＝ %d", FWorkTime));
}

void TFormX::UpdateWavControls(bool useWav)
{
    Edit1->SetEnabled(useWav);
    // The path edit and the browse button work only for a custom sound; otherwise the edit is
    // greyed out.
    Edit1->SetColor(useWav ? clWindow : clInactiveCaption);
    SanBtn->SetEnabled(useWav);
}

void TFormX::CommitValues()
{
    myTime = FWorkTime;
    // The check box means a custom file, so doDef is its opposite.
    doDef = !CheckBox1->GetChecked();
    myWav = Edit1->GetText();
    // The groups' indices are stored as they stand; the main window ignores a shortcut digit
    // outside 0 to 9.
    mySC = RadioGroup1->GetItemIndex();
    mySCS = RadioGroup2->GetItemIndex();
    mySAC = RadioGroup3->GetItemIndex();
}

void TFormX::FormCreate(TObject*) { FInitialized = false; }

// The seconds are shown as soon as the dialog appears, before the first activation fills in the
// rest.
void TFormX::FormShow(TObject*) { SetWorkTime(myTime); }

void TFormX::FormActivate(TObject*)
{
    // The controls load from the fields on the first activation only, so a later activation keeps
    // whatever the user has changed.
    if (!FInitialized) {
        SetWorkTime(myTime);
        RadioGroup1->SetItemIndex(mySC);
        RadioGroup2->SetItemIndex(mySCS);
        RadioGroup3->SetItemIndex(mySAC);
        Edit1->SetText(myWav);
        CheckBox1->SetChecked(!doDef);
        UpdateWavControls(!doDef);
        FInitialized = true;
    }
    // Every activation puts the focus on OK.
    SetActiveControl(OKBtn);
}

void TFormX::OKBtnClick(TObject*)
{
    // OK commits first, so the opener reads the edited values.
    CommitValues();
    SetModalResult(mrOk);
}

void TFormX::CanselBtnClick(TObject*) { SetModalResult(mrCancel); }

// Apply stores into the fields without closing; the opener copies them back only after OK, and
// Restore then returns to them.
void TFormX::TekiyoBtnClick(TObject*) { CommitValues(); }

// Restore puts the controls back to the fields, which hold the values given at opening or last
// applied.
void TFormX::FukkiBtnClick(TObject*)
{
    SetWorkTime(myTime);
    Edit1->SetText(myWav);
    RadioGroup1->SetItemIndex(mySC);
    RadioGroup2->SetItemIndex(mySCS);
    RadioGroup3->SetItemIndex(mySAC);
    CheckBox1->SetChecked(!doDef);
    UpdateWavControls(!doDef);
}

// Quick settings in seconds: clear, then 1, 3, 5, 15 and 30 minutes, and 2 hours.
void TFormX::CrearBtnClick(TObject*) { SetWorkTime(0); }
void TFormX::m1BtnClick(TObject*) { SetWorkTime(60); }
void TFormX::m3BtnClick(TObject*) { SetWorkTime(180); }
void TFormX::m5BtnClick(TObject*) { SetWorkTime(300); }
void TFormX::m15BtnClick(TObject*) { SetWorkTime(900); }
void TFormX::m30BtnClick(TObject*) { SetWorkTime(1800); }
void TFormX::h2BtnClick(TObject*) { SetWorkTime(7200); }

// Each edit's change recomputes only while that edit is the active control.
void TFormX::IntEdit1Change(TObject*) { RecalcWorkTime(IntEdit1); }
void TFormX::IntEdit2Change(TObject*) { RecalcWorkTime(IntEdit2); }
void TFormX::IntEdit3Change(TObject*) { RecalcWorkTime(IntEdit3); }

void TFormX::CheckBox1Click(TObject*) { UpdateWavControls(CheckBox1->GetChecked()); }

void TFormX::SanBtnClick(TObject*)
{
    // The path changes only when the file dialog is confirmed.
    if (OpenDialog1->Execute()) Edit1->SetText(OpenDialog1->FileName);
}

PUBLISHED(TFormX, TForm)
{
    p.Field("OKBtn", &TFormX::OKBtn);
    p.Field("CanselBtn", &TFormX::CanselBtn);
    p.Field("IntEdit1", &TFormX::IntEdit1);
    p.Field("IntEdit2", &TFormX::IntEdit2);
    p.Field("IntEdit3", &TFormX::IntEdit3);
    p.Field("Label1", &TFormX::Label1);
    p.Field("Label2", &TFormX::Label2);
    p.Field("Label3", &TFormX::Label3);
    p.Field("TimeLbl", &TFormX::TimeLbl);
    p.Field("CrearBtn", &TFormX::CrearBtn);
    p.Field("FukkiBtn", &TFormX::FukkiBtn);
    p.Field("m1Btn", &TFormX::m1Btn);
    p.Field("m3Btn", &TFormX::m3Btn);
    p.Field("m5Btn", &TFormX::m5Btn);
    p.Field("m15Btn", &TFormX::m15Btn);
    p.Field("m30Btn", &TFormX::m30Btn);
    p.Field("h2Btn", &TFormX::h2Btn);
    p.Field("RadioGroup1", &TFormX::RadioGroup1);
    p.Field("CheckBox1", &TFormX::CheckBox1);
    p.Field("OpenDialog1", &TFormX::OpenDialog1);
    p.Field("Edit1", &TFormX::Edit1);
    p.Field("SanBtn", &TFormX::SanBtn);
    p.Field("RadioGroup2", &TFormX::RadioGroup2);
    p.Field("TekiyoBtn", &TFormX::TekiyoBtn);
    p.Field("RadioGroup3", &TFormX::RadioGroup3);
    p.Method("FormCreate", &TFormX::FormCreate);
    p.Method("FormShow", &TFormX::FormShow);
    p.Method("FormActivate", &TFormX::FormActivate);
    p.Method("OKBtnClick", &TFormX::OKBtnClick);
    p.Method("CanselBtnClick", &TFormX::CanselBtnClick);
    p.Method("TekiyoBtnClick", &TFormX::TekiyoBtnClick);
    p.Method("FukkiBtnClick", &TFormX::FukkiBtnClick);
    p.Method("CrearBtnClick", &TFormX::CrearBtnClick);
    p.Method("m1BtnClick", &TFormX::m1BtnClick);
    p.Method("m3BtnClick", &TFormX::m3BtnClick);
    p.Method("m5BtnClick", &TFormX::m5BtnClick);
    p.Method("m15BtnClick", &TFormX::m15BtnClick);
    p.Method("m30BtnClick", &TFormX::m30BtnClick);
    p.Method("h2BtnClick", &TFormX::h2BtnClick);
    p.Method("IntEdit1Change", &TFormX::IntEdit1Change);
    p.Method("IntEdit2Change", &TFormX::IntEdit2Change);
    p.Method("IntEdit3Change", &TFormX::IntEdit3Change);
    p.Method("CheckBox1Click", &TFormX::CheckBox1Click);
    p.Method("SanBtnClick", &TFormX::SanBtnClick);
}
