#include "Zanquetu1.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Application.h"
#include "FormStream.h"
#include "SysUtils.h"
#include "TypInfo.h"

TFormT1* FormT1 = nullptr;

namespace {
const char* const kSection = "Form";
}  // namespace

TWatchSplit SplitElapsed(TDateTime elapsed)
{
    // A run time is a plain difference of two moments, not a moment itself:
    // its magnitude in whole milliseconds, so a clock set back counts as much
    // as the time it took away. The days are kept as hours, since a
    // stopwatch that shows 1:10:00 after 25 hours would simply be wrong.
    const double a = std::fabs(elapsed) * MSecsPerDay;
    int64_t ms = 0;
    if (a >= 9.0e18)
        ms = INT64_MAX;
    else if (a >= 0)  // false for a value that is not a number
        ms = std::llround(a);
    const int64_t hours = ms / 3600000;
    TWatchSplit s;
    s.Hour = static_cast<uint16_t>(std::min<int64_t>(hours, 65535));
    s.Minute = static_cast<uint16_t>(ms / 60000 % 60);
    s.Second = static_cast<uint16_t>(ms / 1000 % 60);
    s.MSec = static_cast<uint16_t>(ms % 1000);
    return s;
}

TFormT1::TFormT1(TComponent* AOwner) : TForm(AOwner)
{
    ReadComponentResource(this);
    FStartTime = 0;
    FNow = 0;
    FElapsed = 0;
    FTimeText.clear();
    Rgn1->SetWndRgn();
}

TFormT1::~TFormT1() = default;

// ---- start-up and closing -----------------------------------------------------------

void TFormT1::FormCreate(TObject*)
{
    SetClientWidth(Rgn1->GetWidth());
    SetClientHeight(Rgn1->GetHeight());
    {
        TIniFile settings(SettingsPath());
        LoadSettings(settings);
    }
    if (FRunning && !FPaused) {
        // The time the program was closed counts as run time.
        FNow = Now();
        FElapsed = (FNow - FStartTime) + FElapsed;
        FStartTime = FNow;
        SplitElapsedTime();
        ShowTime();
        RBtn1->SetToggle(true);
        ThreadTimer1->SetEnabled(true);
    } else if (FRunning) {
        SplitElapsedTime();
        ShowTime();
        RBtn1->SetToggle(false);
        ThreadTimer1->SetEnabled(false);
    } else {
        RBtn1->SetToggle(false);
        ThreadTimer1->SetEnabled(false);
    }
    if (FMode == 0)
        MStart1->SetChecked(true);
    else if (FMode == 1)
        MStart2->SetChecked(true);
    else
        MStart3->SetChecked(true);
}

void TFormT1::LoadSettings(TIniFile& settings)
{
    SetTop(settings.ReadInteger(kSection, "Top", 20));
    SetLeft(settings.ReadInteger(kSection, "Left", 20));
    FMode = settings.ReadInteger(kSection, "mySC01", 0);
    FRunning = settings.ReadBool(kSection, "Isrun", false);
    FPaused = settings.ReadBool(kSection, "Ispose", false);
    FStartTime = settings.ReadDateTime(kSection, "StartTime01", 0);
    FElapsed = settings.ReadDateTime(kSection, "MyTime01", 0);
}

void TFormT1::SaveSettings(TIniFile& settings)
{
    settings.WriteInteger(kSection, "Top", GetTop());
    settings.WriteInteger(kSection, "Left", GetLeft());
    settings.WriteInteger(kSection, "mySC01", FMode);
    settings.WriteBool(kSection, "Isrun", FRunning);
    settings.WriteBool(kSection, "Ispose", FPaused);
    settings.WriteDateTime(kSection, "StartTime01", FStartTime);
    settings.WriteDateTime(kSection, "MyTime01", FElapsed);
}

void TFormT1::FormClose(TObject*, TCloseAction&)
{
    if (FSessionSaved) return;
    FNow = Now();
    if (FRunning && !FPaused) {
        // Folded before the write: should the write fail, the window stays
        // open with a model that a later close saves unchanged.
        FElapsed = (FNow - FStartTime) + FElapsed;
        FStartTime = FNow;
    }
    TIniFile settings(SettingsPath());
    SaveSettings(settings);
}

void TFormT1::Close1Click(TObject*) { SoundBox2->Play(); }
void TFormT1::RBtnXClick(TObject*) { SoundBox2->Play(); }
void TFormT1::SoundBox2Final(TObject*) { Close(); }

// ---- the display --------------------------------------------------------------------

void TFormT1::SplitElapsedTime()
{
    const TWatchSplit s = SplitElapsed(FElapsed);
    FHour = s.Hour;
    FMinute = s.Minute;
    FSecond = s.Second;
    FMSec = s.MSec;
}

namespace {
// The label repaints only when its size or text really changes.
void SetLabelSize(TLabel* label, int points)
{
    TFont* f = label->GetFont();
    if (f->GetSize() == points) return;
    f->SetSize(points);
    f->Changed();
}
}  // namespace

void TFormT1::ShowTime()
{
    const int h = FHour, m = FMinute, s = FSecond, ms = FMSec;
    if (h > 0) {
        SetLabelSize(Lb01, h > 99 ? 6 : 7);
        FTimeText = Format("%i:%02i:%02i", h, m, s);
        Lb01->SetCaption(FTimeText);
        FTimeText = Format("%i 時間 %i 分 %i.%03i 秒 ", h, m, s, ms);
    } else if (m > 0) {
        SetLabelSize(Lb01, 9);
        FTimeText = Format("%i:%02i", m, s);
        Lb01->SetCaption(FTimeText);
        FTimeText = Format("%i 分 %i.%03i 秒 ", m, s, ms);
    } else {
        SetLabelSize(Lb01, 9);
        FTimeText = Format("%i", s);
        Lb01->SetCaption(FTimeText);
        FTimeText = Format("%i.%03i 秒 ", s, ms);
    }
    N1301->SetCaption(FTimeText);
}

void TFormT1::ShowZero()
{
    SetLabelSize(Lb01, 9);
    Lb01->SetCaption("0");
}

void TFormT1::ThreadTimer1Timer(TObject*)
{
    // The hour has 16 bits: at 65535:59:59 the display stands still, as the
    // split stops there, instead of the carry wrapping it round to 0.
    if (FHour == 65535 && FMinute == 59 && FSecond == 59) {
        ShowTime();
        return;
    }
    if (++FSecond > 59) {
        FSecond = 0;
        if (++FMinute > 59) {
            FMinute = 0;
            ++FHour;
        }
    }
    ShowTime();
}

// ---- keys, mouse and menu -----------------------------------------------------------

void TFormT1::HookTimerTimer(TObject*)
{
    // Any non-zero state counts: down now, or pressed since the last query,
    // so a tap between two polls is not lost. End wins over Home; Home is
    // still asked then, and its answer dropped, or a Home pressed together
    // with End would keep its "pressed since" mark and act at the next poll.
    const bool end = ControlsGetAsyncKeyState(VK_END) != 0;
    const bool home = ControlsGetAsyncKeyState(VK_HOME) != 0;
    if (end)
        EndKeyAction();
    else if (home)
        HomeKeyAction();
}

void TFormT1::EndKeyAction()
{
    FNow = Now();
    if (!FRunning)
        StartWatch();
    else if (!FPaused)
        PauseWatch();
    else if (FMode == 2)
        ResetWatch();
    else
        ResumeWatch();
}

void TFormT1::HomeKeyAction()
{
    FNow = Now();
    if (FMode == 0)
        ResetWatch();
    else if (FMode == 1)
        ClearWatch();
}

void TFormT1::StartWatch()
{
    FRunning = true;
    // A settings file may hold a stopped watch marked paused; a running watch
    // read as paused would throw its time away at the next End.
    FPaused = false;
    FStartTime = FNow;
    FElapsed = 0;
    FHour = FMinute = FSecond = 0;
    ShowZero();
    RBtn1->SetToggle(true);
    ThreadTimer1->SetEnabled(true);
}

void TFormT1::PauseWatch()
{
    FPaused = true;
    ThreadTimer1->SetEnabled(false);
    FElapsed = (FNow - FStartTime) + FElapsed;
    SplitElapsedTime();
    ShowTime();
}

void TFormT1::ResumeWatch()
{
    FPaused = false;
    ThreadTimer1->SetEnabled(true);
    FStartTime = FNow;
}

void TFormT1::ResetWatch()
{
    FRunning = false;
    FPaused = false;
    FElapsed = 0;
    FHour = FMinute = FSecond = 0;
    ShowZero();
    RBtn1->SetToggle(false);
    ThreadTimer1->SetEnabled(false);
}

void TFormT1::ClearWatch()
{
    FElapsed = 0;
    FStartTime = FNow;
    FHour = FMinute = FSecond = 0;
    ShowZero();
}

void TFormT1::RBtn1MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button == mbLeft) {
        EndKeyAction();
        return;
    }
    if (Y <= 15)
        PopupMenu1->Popup(GetLeft() + X, GetTop() + Y);
    else
        ResetWatch();
}

void TFormT1::MStart1Click(TObject*)
{
    FMode = 0;
    MStart1->SetChecked(true);
}

void TFormT1::MStart2Click(TObject*)
{
    FMode = 1;
    MStart2->SetChecked(true);
}

void TFormT1::MStart3Click(TObject*)
{
    FMode = 2;
    MStart3->SetChecked(true);
}

// ---- messages -----------------------------------------------------------------------

void TFormT1::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCHITTEST:
        WMNCHitTest(Message);
        return;
    case WM_ENDSESSION:
        // The session ends without a close: save as closing would, or the
        // running watch comes back from an old state. That save is the last:
        // once this returns the system may end the process at any moment,
        // and a close still to come (the closing sound's end notice, served
        // before the loop's quit) would rewrite the file then.
        if (Message.WParam) {
            struct TLastSave {
                bool& Saved;
                ~TLastSave() { Saved = true; }
            } last{FSessionSaved};
            TCloseAction action = caHide;
            FormClose(this, action);
        }
        break;
    }
    TForm::Dispatch(Message);
}

void TFormT1::WMNCHitTest(TMessage& Message)
{
    // The strip ends at the close button, which stays clickable.
    Message.Result = DragStripHitTest(this, Message.LParam, 13, RBtnX->GetLeft());
}

PUBLISHED(TFormT1, TForm)
{
    using F = TFormT1;
    p.Field("Rgn1", &F::Rgn1);
    p.Field("Lb01", &F::Lb01);
    p.Field("RBtnX", &F::RBtnX);
    p.Field("RBtn1", &F::RBtn1);
    p.Field("ThreadTimer1", &F::ThreadTimer1);
    p.Field("PopupMenu1", &F::PopupMenu1);
    p.Field("MStart1", &F::MStart1);
    p.Field("MStart2", &F::MStart2);
    p.Field("MStart3", &F::MStart3);
    p.Field("N2", &F::N2);
    p.Field("N1301", &F::N1301);
    p.Field("N1", &F::N1);
    p.Field("Close1", &F::Close1);
    p.Field("HookTimer", &F::HookTimer);
    p.Field("SoundBox2", &F::SoundBox2);
    p.Method("FormCreate", &F::FormCreate);
    p.Method("FormClose", &F::FormClose);
    p.Method("ThreadTimer1Timer", &F::ThreadTimer1Timer);
    p.Method("HookTimerTimer", &F::HookTimerTimer);
    p.Method("RBtn1MouseDown", &F::RBtn1MouseDown);
    p.Method("MStart1Click", &F::MStart1Click);
    p.Method("MStart2Click", &F::MStart2Click);
    p.Method("MStart3Click", &F::MStart3Click);
    p.Method("Close1Click", &F::Close1Click);
    p.Method("RBtnXClick", &F::RBtnXClick);
    p.Method("SoundBox2Final", &F::SoundBox2Final);
}
