// The stopwatch window: one shaped button that starts, pauses and resets,
// driven from anywhere by the End and Home keys.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "Forms.h"
#include "IniFiles.h"
#include "Menus.h"
#include "RBtn.h"
#include "Region.h"
#include "SndBox.h"
#include "StdCtrls.h"
#include "SysDate.h"
#include "ThTimer.h"

// Hours, minutes, seconds and milliseconds of a run time. Whole days count
// as hours, a negative time (the clock was set back) by its magnitude, and
// hours beyond the display's 16 bits stop at 65535.
struct TWatchSplit {
    uint16_t Hour, Minute, Second, MSec;
};
TWatchSplit SplitElapsed(TDateTime elapsed);

class TFormT1 : public TForm {
public:
    // Reads the form data "TFORMT1"; finish with AfterConstruction().
    explicit TFormT1(TComponent* AOwner);
    ~TFormT1() override;

    // Published components.
    TRgn* Rgn1 = nullptr;
    TLabel* Lb01 = nullptr;
    TRBtn* RBtnX = nullptr;
    TRBtn* RBtn1 = nullptr;
    TThreadTimer* ThreadTimer1 = nullptr;  // the display's second
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* MStart1 = nullptr;
    TMenuItem* MStart2 = nullptr;
    TMenuItem* MStart3 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* N1301 = nullptr;  // the precise time of the last split
    TMenuItem* N1 = nullptr;
    TMenuItem* Close1 = nullptr;
    TThreadTimer* HookTimer = nullptr;  // polls End and Home
    TSoundBox* SoundBox2 = nullptr;     // the closing sound

    int32_t FMode = 0;  // 0, 1 or 2: what End and Home do
    uint16_t FHour = 0;
    uint16_t FMinute = 0;
    uint16_t FSecond = 0;
    uint16_t FMSec = 0;
    bool FRunning = false;  // started and not reset, also while paused
    bool FPaused = false;
    TDateTime FStartTime = 0;  // of the last start, resume or fold
    TDateTime FNow = 0;        // taken at the start of each event that needs it
    TDateTime FElapsed = 0;    // run time up to the last pause or fold
    std::string FTimeText;
    bool FSessionSaved = false;  // saved for the session's end: nothing writes after

    // Published handlers.
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ThreadTimer1Timer(TObject* Sender);
    void HookTimerTimer(TObject* Sender);
    void RBtn1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MStart1Click(TObject* Sender);
    void MStart2Click(TObject* Sender);
    void MStart3Click(TObject* Sender);
    void Close1Click(TObject* Sender);
    void RBtnXClick(TObject* Sender);
    void SoundBox2Final(TObject* Sender);

    void LoadSettings(TIniFile& settings);
    void SaveSettings(TIniFile& settings);
    void ShowTime();
    void SplitElapsedTime();

    void EndKeyAction();
    void HomeKeyAction();
    void StartWatch();
    void PauseWatch();
    void ResumeWatch();
    void ResetWatch();
    void ClearWatch();

    void Dispatch(TMessage& Message) override;
    void WMNCHitTest(TMessage& Message);

private:
    void ShowZero();
};

extern TFormT1* FormT1;
