/*
 * Runs the countdown window shared by all seven counts: stored settings, resumption after a
 * restart, ticking, alarms, shortcut keys, the per-timer settings dialog, and switching the count
 * by starting a new process. FormCreate loads presets and remaining times, then ResumeTimers
 * restarts each shown timer whose remainder outlasts the time the program was closed. Each tick of
 * timer K reaches TimerTick, which counts tmpTime down by one and at zero stops the timer and
 * plays its alarm. StartTimer, StopTimer, TimerTick and ResumeTimers keep FRunning, tmpTime, the
 * timer's Enabled and the button's toggle in step.
 */
#include "Kelmou.h"

#include <mmsystem.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Application.h"
#include "Kelmou8.h"
#include "SysUtils.h"

TSndPlaySoundFunc KelmoSndPlaySound = &sndPlaySoundA;
TCreateProcessFunc KelmoCreateProcess = &CreateProcessA;

namespace {
const char* const kSection = "Form";
// Defaults for timer k sit at entry k - 1: timer 1 counts 7200 seconds, timer 3 counts 60 and the
// rest 300; the shortcut digits are 5, 6 and 7 for timers 1 to 3, then 1 to 4.
const int32_t kDefaultTime[7] = {7200, 300, 60, 300, 300, 300, 300};
const int32_t kDefaultSC[7] = {5, 6, 7, 1, 2, 3, 4};

// The keys are zero-padded: Key("myTime", 3) gives myTime03.
std::string Key(const char* stem, int k) { return Format("%s%02d", stem, k); }

// Saturates rather than wraps: 3000000000 becomes 2147483647.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

int64_t ResumeElapsed(TDateTime stopTime, TDateTime now)
{
    // Truncated to whole seconds: 2999 ms gives 2, and a zero or negative difference gives 0.
    int64_t ms = MilliSecondsBetween(now, stopTime);
    return ms > 0 ? ms / 1000 : 0;
}

TCountdownForm::TCountdownForm(TComponent* AOwner, int N) : TForm(AOwner), FN(N) {}

void TCountdownForm::Construct()
{
    // Runs after the form data has been read, so Rgn1 is already set; the sound paths stay empty
    // until the settings are loaded.
    for (std::string& w : myWav) w.clear();
    Rgn1->SetWndRgn();
}

// ---- start-up and closing -----------------------------------------------------------

void TCountdownForm::FormCreate(TObject*)
{
    SetClientWidth(Rgn1->GetWidth());
    SetClientHeight(Rgn1->GetHeight());
    FSaveOnClose = true;
    for (bool& r : FRunning) r = false;
    // The key poll writes only entries 0 to 9, so entry 10 just starts at 0.
    FKeyDown[10] = 0;
    TDateTime stopTime, now;
    {
        TIniFile settings(SettingsPath());
        stopTime = LoadSettings(settings);
        now = Now();
    }
    ResumeTimers(stopTime, now);
    for (int K = 1; K <= FN; ++K)
        if (!FRunning[K - 1]) ShowIdleText(K);
    N1->SetChecked(jyo_0);
}

TDateTime TCountdownForm::LoadSettings(TIniFile& settings)
{
    SetTop(settings.ReadInteger(kSection, "Top", 20));
    SetLeft(settings.ReadInteger(kSection, "Left", 20));
    // All seven timers are read whatever the count, so the entries of hidden timers survive the
    // next save.
    for (int k = 1; k <= MaxTimers; ++k) myTime[k - 1] = settings.ReadInteger(kSection, Key("myTime", k), kDefaultTime[k - 1]);
    for (int k = 1; k <= MaxTimers; ++k) tmpTime[k - 1] = settings.ReadInteger(kSection, Key("tmpTime", k), 0);
    for (int k = 1; k <= MaxTimers; ++k) mySC[k - 1] = settings.ReadInteger(kSection, Key("mySC", k), kDefaultSC[k - 1]);
    for (int k = 1; k <= MaxTimers; ++k) mySCS[k - 1] = settings.ReadInteger(kSection, Key("mySCS", k), 0);
    for (int k = 1; k <= MaxTimers; ++k) mySAC[k - 1] = settings.ReadInteger(kSection, Key("mySAC", k), 0);
    jyo_0 = settings.ReadBool(kSection, "jyo_0", false);
    for (int k = 1; k <= MaxTimers; ++k) doDef[k - 1] = settings.ReadBool(kSection, Key("doDef", k), true);
    for (int k = 1; k <= MaxTimers; ++k) myWav[k - 1] = settings.ReadString(kSection, Key("myWav", k), "");
    // The file keeps the count actually opened: a stored 9 opens the three-timer window and is
    // written back as 3.
    settings.WriteInteger(kSection, "TimerNum", FN);
    // Without a stored stop time the present is used, so nothing counts as elapsed.
    return settings.ReadDateTime(kSection, "StopDTime", Now());
}

void TCountdownForm::ResumeTimers(TDateTime stopTime, TDateTime now)
{
    // All the time that passed counts, whole days included, so a timer that
    // ran out while the program was closed comes back stopped.
    const int64_t elapsed = ResumeElapsed(stopTime, now);
    // Only the shown timers resume; the others keep their saved remaining times as read.
    for (int K = 1; K <= FN; ++K) {
        int i = K - 1;
        // Worked: with 100 s left and 30 s closed, the timer resumes at 71; with 100 s or more
        // closed, it comes back idle at 0.
        if (elapsed < tmpTime[i]) {
            tmpTime[i] = Clamp32(int64_t(tmpTime[i]) - elapsed + 1);
            FRunning[i] = true;
            Lb[i]->SetCaption(Format("%i", tmpTime[i]));
            ThreadTimer[i]->SetEnabled(true);
            RBtn[i]->SetToggle(false);
        } else {
            tmpTime[i] = 0;
        }
    }
}

void TCountdownForm::FormClose(TObject*, TCloseAction&)
{
    // Cleared after a count switch or a session-end save, so the file those wrote is not
    // rewritten.
    if (!FSaveOnClose) return;
    TIniFile settings(SettingsPath());
    // The current left is saved here; a count switch saves a computed one instead.
    SaveSettings(settings, GetLeft());
}

void TCountdownForm::SaveSettings(TIniFile& settings, int left)
{
    settings.WriteInteger(kSection, "Top", GetTop());
    settings.WriteInteger(kSection, "Left", left);
    for (int k = 1; k <= MaxTimers; ++k) settings.WriteInteger(kSection, Key("myTime", k), myTime[k - 1]);
    for (int k = 1; k <= MaxTimers; ++k) settings.WriteInteger(kSection, Key("tmpTime", k), tmpTime[k - 1]);
    for (int k = 1; k <= MaxTimers; ++k) settings.WriteInteger(kSection, Key("mySC", k), mySC[k - 1]);
    for (int k = 1; k <= MaxTimers; ++k) settings.WriteInteger(kSection, Key("mySCS", k), mySCS[k - 1]);
    for (int k = 1; k <= MaxTimers; ++k) settings.WriteInteger(kSection, Key("mySAC", k), mySAC[k - 1]);
    settings.WriteBool(kSection, "jyo_0", jyo_0);
    for (int k = 1; k <= MaxTimers; ++k) settings.WriteBool(kSection, Key("doDef", k), doDef[k - 1]);
    for (int k = 1; k <= MaxTimers; ++k) settings.WriteString(kSection, Key("myWav", k), myWav[k - 1]);
    // The moment of saving becomes the next start's stop time for ResumeTimers.
    settings.WriteDateTime(kSection, "StopDTime", Now());
}

// The close menu item and the close button only start the closing sound; the window closes when
// that sound reports its end.
void TCountdownForm::Close1Click(TObject*) { SoundBox2->Play(); }
void TCountdownForm::RBtnXClick(TObject*) { SoundBox2->Play(); }
void TCountdownForm::SoundBox2Final(TObject*) { Close(); }

// ---- messages -----------------------------------------------------------------------

void TCountdownForm::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCHITTEST:
        WMNCHitTest(Message);
        return;
    case WM_ENDSESSION:
        // The session ends without a close: save as closing would, or every
        // change since the last close is lost at log-off. That save is the
        // last: once this returns the system may end the process at any
        // moment, and a close still to come (the closing sound's end notice,
        // served before the loop's quit) would rewrite the file then.
        if (Message.WParam) {
            // Its destructor clears the flag once FormClose has run or raised, so any later close
            // skips saving.
            struct TLastSave {
                bool& Save;
                ~TLastSave() { Save = false; }
            } last{FSaveOnClose};
            TCloseAction action = caHide;
            FormClose(this, action);
        }
        break;
    }
    // Only hit-testing stops here; every other message, session end included, reaches the base
    // dispatch.
    TForm::Dispatch(Message);
}

void TCountdownForm::WMNCHitTest(TMessage& Message)
{
    // The strip ends at the close button, which stays clickable.
    Message.Result = DragStripHitTest(this, Message.LParam, 13, 34 * FN - 1);
}

// ---- the timers ---------------------------------------------------------------------

void TCountdownForm::ShowIdleText(int K)
{
    Lb[K - 1]->SetCaption(jyo_0 ? std::string("0") : Format("%i", myTime[K - 1]));
}

void TCountdownForm::StartTimer(int K)
{
    int i = K - 1;
    FRunning[i] = true;
    // A start always counts from the full preset; any earlier remainder is dropped.
    tmpTime[i] = myTime[i];
    Lb[i]->SetCaption(Format("%i", myTime[i]));
    ThreadTimer[i]->SetEnabled(true);
    RBtn[i]->SetToggle(false);
}

void TCountdownForm::StopTimer(int K)
{
    int i = K - 1;
    FRunning[i] = false;
    ThreadTimer[i]->SetEnabled(false);
    // A stopped timer keeps no remainder, so it is saved as 0 and does not resume.
    tmpTime[i] = 0;
    ShowIdleText(K);
    RBtn[i]->SetToggle(true);
}

void TCountdownForm::RestartTimer(int K)
{
    int i = K - 1;
    // The running timer keeps its period; only the count goes back to the preset.
    tmpTime[i] = myTime[i];
    Lb[i]->SetCaption(Format("%i", myTime[i]));
}

void TCountdownForm::PlayAlarm(int K)
{
    int i = K - 1;
    // The built-in sound plays when doDef is set, or when the call for the chosen file reports
    // failure; the file plays without waiting.
    if (doDef[i]) {
        SoundBox1->Play();
        return;
    }
    if (!KelmoSndPlaySound(myWav[i].c_str(), SND_ASYNC)) SoundBox1->Play();
}

void TCountdownForm::TimerTick(int K)
{
    int i = K - 1;
    // In 64 bits: a preset of -2147483648 read from the settings expires here.
    int64_t left = int64_t(tmpTime[i]) - 1;
    if (left > 0) {
        tmpTime[i] = static_cast<int32_t>(left);
        Lb[i]->SetCaption(Format("%i", tmpTime[i]));
        return;
    }
    // At expiry the timer is disabled, the button shows idle and the label gets its idle text
    // before the alarm plays.
    ThreadTimer[i]->SetEnabled(false);
    RBtn[i]->SetToggle(true);
    tmpTime[i] = 0;
    FRunning[i] = false;
    ShowIdleText(K);
    PlayAlarm(K);
}

void TCountdownForm::RBtnMouseDown(int K, TMouseButton Button, TShiftState, int X, int Y)
{
    // A left click toggles the timer; any other button opens the menu at Y of 12 or less, and the
    // settings dialog below that.
    if (Button == mbLeft) {
        if (FRunning[K - 1])
            StopTimer(K);
        else
            StartTimer(K);
        return;
    }
    if (Y <= 12) {
        TRBtn* b = RBtn[K - 1];
        // The menu point adds the window's, the button's and the click's offsets.
        PopupMenu1->Popup(GetLeft() + b->GetLeft() + X, GetTop() + b->GetTop() + Y);
    } else {
        OpenTimerSettings(K);
    }
}

void TCountdownForm::N1Click(TObject*)
{
    // Only idle timers change their text; running ones keep counting.
    bool c = !N1->GetChecked();
    N1->SetChecked(c);
    jyo_0 = c;
    for (int K = 1; K <= FN; ++K)
        if (!FRunning[K - 1]) ShowIdleText(K);
}

void TCountdownForm::OpenTimerSettings(int K)
{
    int i = K - 1;
    // Owned by this window, so that it stays above it although this one is
    // always on top; one dialog per opening, deleted on every way out.
    std::unique_ptr<TFormX> dialog(new TFormX(this));
    dialog->AfterConstruction();
    // Cleared on every way out, an exception included, before the dialog goes.
    struct TFormXReset {
        ~TFormXReset() { FormX = nullptr; }
    } resetFormX;
    FormX = dialog.get();
    dialog->SetCaption(Format("タイマー%d 設定", K));
    dialog->myTime = myTime[i];
    dialog->mySC = mySC[i];
    dialog->mySCS = mySCS[i];
    dialog->mySAC = mySAC[i];
    dialog->doDef = doDef[i];
    dialog->myWav = myWav[i];
    int W = Screen->GetWidth();
    int H = Screen->GetHeight();
    // The dialog sits 27 pixels above this window, kept within the screen's height, so a top of 10
    // gives 0; horizontally only the right edge is kept in.
    dialog->SetTop(std::max(0, std::min(H - TFormX::FixedHeight, GetTop() - 27)));
    dialog->SetLeft(std::min(W - TFormX::FixedWidth, GetLeft()));
    // Values come back only when the dialog ends with OK.
    if (dialog->ShowModal() == mrOk) {
        myTime[i] = dialog->myTime;
        mySC[i] = dialog->mySC;
        mySCS[i] = dialog->mySCS;
        mySAC[i] = dialog->mySAC;
        doDef[i] = dialog->doDef;
        myWav[i] = dialog->myWav;
        ShowIdleText(K);
    }
}

// ---- shortcuts ----------------------------------------------------------------------

void TCountdownForm::HookTimerTimer(TObject*)
{
    bool alt;
    // Ctrl wins over Alt: with both held, only shortcuts whose mySAC is 0 act.
    if (ControlsGetAsyncKeyState(VK_CONTROL) != 0)
        alt = false;
    else if (ControlsGetAsyncKeyState(VK_MENU) != 0)
        alt = true;
    else
        return;
    for (int d = 0; d <= 9; ++d) FKeyDown[d] = ControlsGetAsyncKeyState('0' + d) != 0 ? 1 : 0;
    for (int K = 1; K <= FN; ++K) {
        int i = K - 1;
        // A digit outside 0 to 9 never matches, and every matching timer acts, so two timers on
        // one key both respond.
        if ((mySAC[i] != 0) == alt && mySC[i] >= 0 && mySC[i] <= 9 && FKeyDown[mySC[i]] == 1) ShortCutAction(K);
    }
}

void TCountdownForm::ShortCutAction(int K)
{
    int i = K - 1;
    // An idle timer starts; a running one ignores the key when mySCS is 0, stops when it is 1, and
    // restarts from its preset with any other value.
    if (!FRunning[i]) {
        StartTimer(K);
        return;
    }
    if (mySCS[i] == 0) return;
    if (mySCS[i] == 1)
        StopTimer(K);
    else
        RestartTimer(K);
}

// ---- timer-count switching ----------------------------------------------------------

void TCountdownForm::TimerCountClick(int k)
{
    if (k != FN) SwitchTimerCount(k);
}

void TCountdownForm::SwitchTimerCount(int k)
{
    // The left is worked out for the new width before the count and all settings are written to
    // the file together.
    int L = SwitchLeft(k);
    {
        TIniFile settings(SettingsPath());
        settings.WriteInteger(kSection, "TimerNum", k);
        SaveSettings(settings, L);
    }
    // A start that fails raises: the window stays open and still saves on
    // its close, and the file already names the new count for the next start.
    LaunchSelf();
    // Cleared only after the launch, so the closing save does not overwrite the file with this
    // window's left.
    FSaveOnClose = false;
    Close();
}

int TCountdownForm::SwitchLeft(int k)
{
    int64_t L = GetLeft();
    int64_t W = Screen->GetWidth();
    int64_t half = static_cast<int64_t>(W * 0.5);
    // Worked: on a screen 1920 wide, a three-timer window at left 1500 (110 wide) that switches to
    // seven timers (246 wide) moves to 1364; a window in the left half, below 960, keeps its left.
    if (L < half) return static_cast<int>(L);
    // The new window's right edge stands where the old one's stood, and not
    // beyond the screen's.
    int64_t moved = L + (34 * FN + 8) - (34 * k + 8);
    moved = std::min(moved, W - (34 * k + 8));
    return Clamp32(moved);
}

void TCountdownForm::LaunchSelf()
{
    std::string path = Application->ExeName();
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // The new process gets this one's start-up information and a command line of just the quoted
    // path.
    GetStartupInfoA(&si);
    std::vector<char> cmd;
    std::string quoted = "\"" + path + "\"";
    cmd.assign(quoted.begin(), quoted.end());
    cmd.push_back('\0');
    PROCESS_INFORMATION pi{};
    if (!KelmoCreateProcess(path.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr,
                            nullptr, &si, &pi))
        throw Exception(Format("%s を起動できません", path.c_str()));
    // Nothing waits for the new process, so both handles are closed at once.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}
