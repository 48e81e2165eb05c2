// The countdown window: one design for one to seven timers side by side.
// TForm1..TForm7 differ only in their timer count and their form data.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "FormStream.h"
#include "Forms.h"
#include "IniFiles.h"
#include "Menus.h"
#include "RBtn.h"
#include "Region.h"
#include "SndBox.h"
#include "StdCtrls.h"
#include "SysDate.h"
#include "ThTimer.h"
#include "TypInfo.h"

// The operating system's sound call for alarm files; tests put a fake here.
using TSndPlaySoundFunc = BOOL(WINAPI*)(LPCSTR pszSound, UINT fuSound);
extern TSndPlaySoundFunc KelmoSndPlaySound;
// The operating system's process start for the timer-count switch; tests put a fake here.
using TCreateProcessFunc = decltype(&CreateProcessA);
extern TCreateProcessFunc KelmoCreateProcess;

// Whole seconds that passed from stopTime to now, days included; a stopTime
// ahead of now (the clock was set back) counts as none.
int64_t ResumeElapsed(TDateTime stopTime, TDateTime now);

class TCountdownForm : public TForm {
public:
    static constexpr int MaxTimers = 7;

    // Published components; entries above the window's count stay null.
    TThreadTimer* ThreadTimer[MaxTimers] = {};
    TRBtn* RBtn[MaxTimers] = {};
    TLabel* Lb[MaxTimers] = {};
    TMenuItem* NTimer[MaxTimers] = {};
    TRgn* Rgn1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Close1 = nullptr;
    TMenuItem* N1 = nullptr;
    TThreadTimer* HookTimer = nullptr;
    TRBtn* RBtnX = nullptr;
    TSoundBox* SoundBox1 = nullptr;
    TSoundBox* SoundBox2 = nullptr;

    int TimerCount() const { return FN; }

    // Per-timer state, seven timers wide whatever the count; k = 1..7 is
    // entry k - 1.
    int32_t myTime[MaxTimers] = {};
    bool FRunning[MaxTimers] = {};
    bool jyo_0 = false;
    int32_t tmpTime[MaxTimers] = {};
    int32_t mySC[MaxTimers] = {};
    int32_t mySCS[MaxTimers] = {};
    int32_t mySAC[MaxTimers] = {};
    int32_t FKeyDown[11] = {};
    bool FSaveOnClose = false;
    bool doDef[MaxTimers] = {};
    std::string myWav[MaxTimers];

    // Published handlers.
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void TimerTick(int K);
    void RBtnMouseDown(int K, TMouseButton Button, TShiftState Shift, int X, int Y);
    void N1Click(TObject* Sender);
    void HookTimerTimer(TObject* Sender);
    void Close1Click(TObject* Sender);
    void RBtnXClick(TObject* Sender);
    void SoundBox2Final(TObject* Sender);
    void TimerCountClick(int k);

    // Operations on timer K (1..N).
    void ShowIdleText(int K);
    void StartTimer(int K);
    void StopTimer(int K);
    void RestartTimer(int K);
    void PlayAlarm(int K);
    void ShortCutAction(int K);
    void OpenTimerSettings(int K);

    TDateTime LoadSettings(TIniFile& settings);
    void ResumeTimers(TDateTime stopTime, TDateTime now);
    void SaveSettings(TIniFile& settings, int left);

    void SwitchTimerCount(int k);
    int SwitchLeft(int k);
    // Raises when the system cannot start the executable.
    void LaunchSelf();

    void Dispatch(TMessage& Message) override;
    void WMNCHitTest(TMessage& Message);

protected:
    TCountdownForm(TComponent* AOwner, int N);
    // The derived constructor calls this after reading its form data.
    void Construct();

private:
    int FN;
};

// The table entries every countdown window publishes, for its count N.
template <class C> void PublishCountdown(TPublisher<C>& p, int N)
{
    using F = TCountdownForm;
    auto num = [](const char* stem, int k, bool twoDigits) {
        return Format(twoDigits ? "%s%02d" : "%s%d", stem, k);
    };
    for (int k = 1; k <= N; ++k) {
        int i = k - 1;
        p.template FieldFn<TThreadTimer>(num("ThreadTimer", k, false).c_str(),
                                         [i](C* c, TThreadTimer* t) { c->ThreadTimer[i] = t; });
        p.template FieldFn<TRBtn>(num("RBtn", k, false).c_str(), [i](C* c, TRBtn* b) { c->RBtn[i] = b; });
        p.template FieldFn<TLabel>(num("Lb", k, true).c_str(), [i](C* c, TLabel* l) { c->Lb[i] = l; });
        p.template MethodFn<void(TObject*)>(num("ThreadTimer", k, false).append("Timer").c_str(), [k](C* c) {
            return [c, k](TObject*) { c->TimerTick(k); };
        });
        p.template MethodFn<void(TObject*, TMouseButton, TShiftState, int, int)>(
            num("RBtn", k, false).append("MouseDown").c_str(), [k](C* c) {
                return [c, k](TObject*, TMouseButton b, TShiftState s, int x, int y) { c->RBtnMouseDown(k, b, s, x, y); };
            });
    }
    for (int k = 1; k <= TCountdownForm::MaxTimers; ++k) {
        int i = k - 1;
        p.template FieldFn<TMenuItem>(Format("N%dTimer1", k).c_str(), [i](C* c, TMenuItem* m) { c->NTimer[i] = m; });
        p.template MethodFn<void(TObject*)>(Format("N%dTimer1Click", k).c_str(), [k](C* c) {
            return [c, k](TObject*) { c->TimerCountClick(k); };
        });
    }
    p.Field("Rgn1", &F::Rgn1);
    p.Field("PopupMenu1", &F::PopupMenu1);
    p.Field("Close1", &F::Close1);
    p.Field("N1", &F::N1);
    p.Field("HookTimer", &F::HookTimer);
    p.Field("RBtnX", &F::RBtnX);
    p.Field("SoundBox1", &F::SoundBox1);
    p.Field("SoundBox2", &F::SoundBox2);
    p.Method("FormCreate", &F::FormCreate);
    p.Method("FormClose", &F::FormClose);
    p.Method("N1Click", &F::N1Click);
    p.Method("HookTimerTimer", &F::HookTimerTimer);
    p.Method("Close1Click", &F::Close1Click);
    p.Method("RBtnXClick", &F::RBtnXClick);
    p.Method("SoundBox2Final", &F::SoundBox2Final);
}

#define KELMO_DECLARE_FORM(N)                                       \
    class TForm##N : public TCountdownForm {                        \
    public:                                                         \
        explicit TForm##N(TComponent* AOwner);                      \
    };                                                              \
    extern TForm##N* Form##N

KELMO_DECLARE_FORM(1);
KELMO_DECLARE_FORM(2);
KELMO_DECLARE_FORM(3);
KELMO_DECLARE_FORM(4);
KELMO_DECLARE_FORM(5);
KELMO_DECLARE_FORM(6);
KELMO_DECLARE_FORM(7);

// Each window unit defines its class: the constructor reads the form data of
// that class and finishes the window; the table publishes its components.
#define KELMO_DEFINE_FORM(N)                                                  \
    TForm##N* Form##N = nullptr;                                              \
    TForm##N::TForm##N(TComponent* AOwner) : TCountdownForm(AOwner, N)        \
    {                                                                         \
        ReadComponentResource(this);                                          \
        Construct();                                                          \
    }                                                                         \
    PUBLISHED(TForm##N, TForm) { PublishCountdown(p, N); }
