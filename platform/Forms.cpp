#include "Forms.h"

#include <vector>

#include "Application.h"
#include "SysUtils.h"
#include "TypInfo.h"

namespace {

// The windows of this thread that a modal form disables while it runs, and
// enables again however the run ends.
class TDisabledWindows {
public:
    explicit TDisabledWindows(HWND except) : FExcept(except)
    {
        EnumThreadWindows(GetCurrentThreadId(), &TDisabledWindows::Collect, reinterpret_cast<LPARAM>(this));
        for (HWND h : FWindows) EnableWindow(h, FALSE);
    }
    ~TDisabledWindows() { Restore(); }
    TDisabledWindows(const TDisabledWindows&) = delete;
    TDisabledWindows& operator=(const TDisabledWindows&) = delete;
    void Restore()
    {
        for (auto it = FWindows.rbegin(); it != FWindows.rend(); ++it)
            if (IsWindow(*it)) EnableWindow(*it, TRUE);
        FWindows.clear();
    }

private:
    static BOOL CALLBACK Collect(HWND h, LPARAM self)
    {
        auto* d = reinterpret_cast<TDisabledWindows*>(self);
        if (h != d->FExcept && IsWindowVisible(h) && IsWindowEnabled(h)) d->FWindows.push_back(h);
        return TRUE;
    }
    HWND FExcept;
    std::vector<HWND> FWindows;
};

TScreen gScreen(nullptr);

// Window style bits that the border style decides.
const DWORD kBorderStyleBits = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                               DS_MODALFRAME;
const DWORD kBorderExStyleBits = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;

void BorderStyles(TFormBorderStyle b, DWORD& style, DWORD& exStyle)
{
    switch (b) {
    case bsNone:
        // No frame, no system menu and no maximise box: nothing of the
        // system's own can resize it, a double click included.
        style = WS_POPUP;
        exStyle = 0;
        break;
    case bsSingle:
        style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        exStyle = 0;
        break;
    case bsSizeable:
        style = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        exStyle = 0;
        break;
    case bsDialog:
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        exStyle = WS_EX_DLGMODALFRAME;
        break;
    case bsToolWindow:
        style = WS_CAPTION | WS_SYSMENU;
        exStyle = WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        style = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;
        exStyle = WS_EX_TOOLWINDOW;
        break;
    }
}

}  // namespace

TScreen* Screen = &gScreen;

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner)
{
    FVisible = false;
    FWidth = 320, FHeight = 240;
    SetColor(clBtnFace);
}

TForm::~TForm()
{
    if (Application->MainForm == this) Application->MainForm = nullptr;
}

void TForm::AfterConstruction()
{
    if (FCreated) return;
    FCreated = true;
    DoCreate();
}

void TForm::DoCreate()
{
    if (!OnCreate) return;
    try {
        OnCreate(this);
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}

void TForm::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    if (GetParent()) return;  // a form inside another control is a plain child window
    DWORD style = 0, exStyle = 0;
    BorderStyles(FBorderStyle, style, exStyle);
    Params.Style = style | WS_CLIPCHILDREN | (FVisible ? WS_VISIBLE : 0) | (FEnabled ? 0 : WS_DISABLED);
    Params.ExStyle = exStyle | (FFormStyle == fsStayOnTop ? WS_EX_TOPMOST : 0);
    // The parent of a top-level window is its owner: the system keeps it above.
    Params.WndParent = FModalOwner;
    if (auto* owner = dynamic_cast<TForm*>(GetOwner()))
        if (!Params.WndParent && owner->HandleAllocated() && !owner->GetParent()) Params.WndParent = owner->Handle();
}

// A window that exists keeps its place and size and gets the new frame.
void TForm::SetBorderStyle(TFormBorderStyle value)
{
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    if (!HandleAllocated() || GetParent()) return;
    HWND h = Handle();
    DWORD style = 0, exStyle = 0;
    BorderStyles(value, style, exStyle);
    SetWindowLongA(h, GWL_STYLE, static_cast<LONG>((GetWindowLongA(h, GWL_STYLE) & ~kBorderStyleBits) | style));
    SetWindowLongA(h, GWL_EXSTYLE,
                   static_cast<LONG>((GetWindowLongA(h, GWL_EXSTYLE) & ~kBorderExStyleBits) | exStyle));
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetFormStyle(TFormStyle value)
{
    if (value == FFormStyle) return;
    FFormStyle = value;
    if (HandleAllocated() && !GetParent())
        SetWindowPos(Handle(), value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::Show()
{
    SetVisible(true);
    BringToFront();
}

void TForm::SetVisible(bool value)
{
    if (value && !FVisible) DoShow();
    TWinControl::SetVisible(value);
}

void TForm::DoShow()
{
    if (!OnShow) return;
    try {
        OnShow(this);
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}

void TForm::DoActivate()
{
    if (!OnActivate) return;
    try {
        OnActivate(this);
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}

LRESULT DragStripHitTest(TWinControl* Form, LPARAM ScreenPos, int stripHeight, int stripRight)
{
    POINT p{static_cast<SHORT>(LOWORD(ScreenPos)), static_cast<SHORT>(HIWORD(ScreenPos))};
    p = Form->ScreenToClient(p);
    // Only while the left button is down: a press of another button in the
    // strip reaches the control beneath it. The inherited hit test is not
    // asked, so a frameless window has no border to size it by.
    bool drag = ControlsGetAsyncKeyState(VK_LBUTTON) < 0 && p.y < stripHeight && p.x < stripRight;
    return drag ? HTCAPTION : HTCLIENT;
}

TForm* GetParentForm(TControl* Control)
{
    if (!Control) return nullptr;
    while (Control->GetParent()) Control = Control->GetParent();
    return dynamic_cast<TForm*>(Control);
}

// ---- focus -------------------------------------------------------------------------------

void TForm::SetActiveControl(TWinControl* value)
{
    if (value && (value == this || !ContainsControl(value)))
        throw EInvalidOperation(Format("%s はフォーム %s のコントロールではありません", value->GetName().c_str(),
                                       GetName().c_str()));
    FActiveControl = value;
    if (!FActive || InState(csLoading)) return;
    if (!value)
        ::SetFocus(Handle());
    else if (value->CanFocus())
        ::SetFocus(value->Handle());  // its WM_SETFOCUS sends the exits and enters
}

// The control's window has the focus. ActiveControl moves first, so that the
// exit handlers of the controls left already see the new one.
void TForm::SetFocusedControl(TWinControl* Control)
{
    if (GetParent()) {
        TWinControl::SetFocusedControl(Control);
        return;
    }
    if (!Control || Control == this || !ContainsControl(Control)) return;
    FActiveControl = Control;
    // The same control taking the focus back (after another program had
    // it) has neither left nor entered.
    if (FFocusedControl == Control) return;
    TWinControl* old = FFocusedControl;
    FFocusedControl = Control;
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    // Out of the old control and its parents up to the one that holds both...
    for (TWinControl* c = old; c && c != this && !c->ContainsControl(Control); c = c->GetParent()) {
        c->Perform(CM_EXIT, 0, 0);
        if (FFocusedControl != Control) return;  // a handler moved the focus on
    }
    // ...and down from there into the new one.
    std::vector<TWinControl*> entered;
    for (TWinControl* c = Control; c && c != this && !(old && c->ContainsControl(old)); c = c->GetParent())
        entered.push_back(c);
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        (*it)->Perform(CM_ENTER, 0, 0);
        if (FFocusedControl != Control) return;
    }
}

// A form that is not active yet remembers the control and gives it the
// focus when it is activated; a shown one is activated by it.
void TForm::FocusControl(TWinControl* Control)
{
    if (GetParent()) {
        TWinControl::FocusControl(Control);
        return;
    }
    SetActiveControl(Control);
    if (!FActive && FVisible && HandleAllocated()) ::SetFocus(Control->Handle());
}

void TForm::DefocusControl(TWinControl* Control)
{
    if (GetParent()) {
        TWinControl::DefocusControl(Control);
        return;
    }
    if (Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
    if (Control->ContainsControl(FFocusedControl)) FFocusedControl = nullptr;
}

void TForm::SetWindowFocus()
{
    if (FActiveControl && FActiveControl->CanFocus())
        ::SetFocus(FActiveControl->Handle());
    else
        ::SetFocus(Handle());
}

// The system's own handling would give the focus to the form's window; it
// goes to the active control instead (the first in tab order when there is
// none yet), after OnActivate has had its say.
void TForm::WMActivate(TMessage& m)
{
    FActive = LOWORD(m.WParam) != WA_INACTIVE;
    if (!FActive) {
        m.Result = 0;
        return;
    }
    if (HIWORD(m.WParam)) {  // activated while minimised: nothing to focus
        DefaultHandler(m);
        return;
    }
    DoActivate();
    if (!FActive) return;  // the handler moved the activation elsewhere
    if (!FActiveControl) FActiveControl = FindNextControl(nullptr, true, true, false);
    SetWindowFocus();
    m.Result = 0;
}

// Tab and Shift+Tab move along the tab order, the arrows among the focused
// control's siblings; Enter and Esc go round the controls (buttons).
void TForm::CMDialogKey(TMessage& m)
{
    if (GetKeyState(VK_MENU) >= 0) {
        switch (m.WParam) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) < 0) break;
            SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
            m.Result = 1;
            return;
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
            // Without a focused control the form's own key handlers get them.
            if (!FActiveControl || !FActiveControl->GetParent()) return;
            FActiveControl->GetParent()->SelectNext(FActiveControl, m.WParam == VK_RIGHT || m.WParam == VK_DOWN,
                                                    false);
            m.Result = 1;
            return;
        default: break;
        }
    }
    Broadcast(m);
}

// ---- modal run ---------------------------------------------------------------------------

TModalResult TForm::ShowModal()
{
    if (FVisible || FModal || GetParent())
        throw EInvalidOperation(Format("フォーム %s は表示中なのでモーダルにできません", GetName().c_str()));
    // A press in progress elsewhere ends here.
    if (HWND capture = GetCapture()) SendMessageA(capture, WM_CANCELMODE, 0, 0);
    HWND previous = GetActiveWindow();
    // Owned by its owner form, or else by the window that was active: it
    // stays above that one, whose input it takes away.
    HWND owner = nullptr;
    if (auto* f = dynamic_cast<TForm*>(GetOwner()))
        if (f->HandleAllocated() && !f->GetParent()) owner = f->Handle();
    if (!owner && previous && (!HandleAllocated() || previous != Handle())) owner = previous;
    FModalOwner = owner;
    HWND h = Handle();
    SetWindowLongPtrA(h, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    // An owned window of a stay-on-top owner has to be in the stay-on-top
    // band to stay above it; it leaves the band with the run.
    bool raised = owner && (GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) && FFormStyle != fsStayOnTop;
    if (raised) SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    TDisabledWindows disabled(h);
    FModal = true;
    FModalResult = mrNone;
    struct TModalEnd {
        TForm* f;
        HWND h;
        bool raised;
        ~TModalEnd()
        {
            f->FModal = false;
            f->FModalOwner = nullptr;  // the window keeps it; a window made anew needs none
            if (raised && IsWindow(h))
                SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    } end{this, h, raised};
    Show();
    for (;;) {
        // Once the application is ending, each pass asks OnClose again; a
        // form that keeps answering caNone is asked after each message, not
        // over and over while none comes.
        const bool terminated = Application->Terminated();
        if (terminated) FModalResult = mrCancel;
        if (FModalResult != mrNone) {
            CloseModal();
            if (FModalResult != mrNone) break;
        }
        // Sent messages are served inside ProcessMessage as well: the wait
        // comes only when nothing is left to look at, and not when the end
        // came during this pass, which has not asked about it yet.
        if (!Application->ProcessMessage() && FModalResult == mrNone && Application->Terminated() == terminated)
            MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    // The owner is enabled before the form goes, so the activation returns to it.
    disabled.Restore();
    Hide();
    if (previous && previous != h && IsWindow(previous) && IsWindowVisible(previous)) SetActiveWindow(previous);
    return FModalResult;
}

// The modal result ends the run unless OnClose answers caNone.
void TForm::CloseModal()
{
    TCloseAction action = caHide;
    try {
        DoClose(action);
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
    if (action == caNone)
        FModalResult = mrNone;
    else if (action == caFree)
        Release();
}

void TForm::DoClose(TCloseAction& Action)
{
    if (OnClose) OnClose(this, Action);
}

void TForm::Close()
{
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    if (Application->MainForm == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: ShowWindow(Handle(), SW_MINIMIZE); break;
    case caFree: Release(); break;
    case caNone: break;
    }
}

void TForm::Release() { PostMessageA(Handle(), CM_RELEASE, 0, 0); }

void TForm::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CLOSE:
        // Every request to close (the system's, the task bar's) goes through
        // OnClose; the window itself stays until the form is freed.
        Close();
        Message.Result = 0;
        return;
    case WM_NCLBUTTONDBLCLK:
        // A frameless window's drag strip (a hit test answering HTCAPTION)
        // takes the second press of a double click as a press, never as a
        // request to maximise.
        if (FBorderStyle == bsNone && Message.WParam == HTCAPTION) {
            TMessage press{WM_NCLBUTTONDOWN, Message.WParam, Message.LParam, 0};
            DefaultHandler(press);
            Message.Result = press.Result;
            return;
        }
        break;
    case WM_ACTIVATE:
        if (GetParent()) break;
        WMActivate(Message);
        return;
    case WM_SETFOCUS:
        if (GetParent()) break;
        // The form's own window takes the focus only to hand it on.
        if (FActiveControl && FActiveControl->HandleAllocated() && FActiveControl->CanFocus() &&
            IsWindowVisible(FActiveControl->Handle())) {
            ::SetFocus(FActiveControl->Handle());
            Message.Result = 0;
            return;
        }
        DefaultHandler(Message);
        return;
    case CM_DIALOGKEY: CMDialogKey(Message); return;
    case WM_ENDSESSION:
        // The session ends: after whatever the derived form did with the
        // message (a save), the main form ends the message loop, so the
        // program returns from its entry instead of being cut off running.
        if (Message.WParam && Application->MainForm == this) Application->Terminate();
        Message.Result = 0;
        return;
    case WM_GETMINMAXINFO: {
        // Resizing by the frame stays within the constraints too.
        DefaultHandler(Message);
        if (GetParent()) return;
        auto* mm = reinterpret_cast<MINMAXINFO*>(Message.LParam);
        const TSizeConstraints* c = GetConstraints();
        if (c->MinWidth > 0) mm->ptMinTrackSize.x = c->MinWidth;
        if (c->MinHeight > 0) mm->ptMinTrackSize.y = c->MinHeight;
        if (c->MaxWidth > 0) mm->ptMaxTrackSize.x = mm->ptMaxSize.x = c->MaxWidth;
        if (c->MaxHeight > 0) mm->ptMaxTrackSize.y = mm->ptMaxSize.y = c->MaxHeight;
        return;
    }
    case WM_NEXTDLGCTL:
        // LParam set: WParam is the window to focus; else 0 next, 1 previous.
        if (LOWORD(Message.LParam)) {
            TWinControl* c = FromHandle(reinterpret_cast<HWND>(Message.WParam));
            if (c && c != this && ContainsControl(c) && c->CanFocus()) c->SetFocus();
        } else {
            SelectNext(FActiveControl, Message.WParam == 0, true);
        }
        Message.Result = 0;
        return;
    default: break;
    }
    TWinControl::Dispatch(Message);
}

// ---- published ------------------------------------------------------------------------------

static const TEnumInfo FormBorderStyleNames{"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow",
                                            "bsSizeToolWin"};
static const TEnumInfo FormStyleNames{"fsNormal", "fsStayOnTop"};

// The border comes before the client size, which depends on it.
PUBLISHED(TForm, TWinControl)
{
    p.Enum("BorderStyle", &TForm::GetBorderStyle, &TForm::SetBorderStyle, FormBorderStyleNames, bsSizeable);
    p.String("Caption", &TControl::GetCaption, &TControl::SetCaption);
    p.Int("ClientWidth", &TControl::GetClientWidth, &TControl::SetClientWidth);
    p.Int("ClientHeight", &TControl::GetClientHeight, &TControl::SetClientHeight);
    p.Int("Color", &TControl::GetColor, &TControl::SetColor, ColorIdents, clBtnFace);
    p.Object("Font", &TControl::GetFont, [](TForm* f, TFont* v) { f->SetFont(*v); });
    p.Enum("FormStyle", &TForm::GetFormStyle, &TForm::SetFormStyle, FormStyleNames, fsNormal);
    p.Object("Constraints", &TControl::GetConstraints, nullptr);
    p.Component("ActiveControl", &TForm::GetActiveControl, &TForm::SetActiveControl);
    p.Bool("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint, false);
    p.Event("OnCreate", &TForm::OnCreate, &TForm::OnCreate);
    p.Event("OnClose", &TForm::OnClose, &TForm::OnClose);
    p.Event("OnShow", &TForm::OnShow, &TForm::OnShow);
    p.Event("OnActivate", &TForm::OnActivate, &TForm::OnActivate);
}
