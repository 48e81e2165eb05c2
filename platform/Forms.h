// Forms (top-level windows) and the screen.
#pragma once
#include <windows.h>

#include <functional>

#include "Application.h"
#include "Controls.h"

enum TFormStyle { fsNormal, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// A top-level window. Its window is made when Handle() is first asked for
// (or when it is shown), so border and form style set before that count.
//
// C++ runs no code after the most derived constructor, so whoever creates a
// form finishes it with AfterConstruction(), which raises OnCreate:
//
//     auto* f = new TForm3(Application);
//     f->AfterConstruction();
//
// The form keeps the focus state of its controls: ActiveControl is the one
// that has (or, while the form is not active, will get) the focus. Moving
// the focus to another control moves ActiveControl first, then sends CM_EXIT
// to the controls left and CM_ENTER to those entered; the form losing and
// regaining the activation (another program in between) sends neither.
// A form owned by another form, and a form run modally, is an owned window:
// it stays above its owner, also above a stay-on-top one. Its Constraints
// hold for resizing by the frame too.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // Raises OnCreate once; an exception of the handler goes to the error
    // box and the form stays usable.
    void AfterConstruction();

    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    TFormStyle GetFormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);

    void Show();
    void Hide() { SetVisible(false); }
    // Showing raises OnShow before the window appears.
    void SetVisible(bool value) override;
    // Raises OnClose (Action starts as caHide) and does what it asks; closing
    // the application's main form ends the message loop instead. A modal
    // form's Close sets its ModalResult to mrCancel (the close box does it).
    void Close();
    // Frees the form once the handlers of its messages have returned.
    void Release();

    // Shows the form and runs the message loop until ModalResult is set (a
    // button's ModalResult, Close) and OnClose lets it close; returns that
    // result. Every other window of the program is disabled meanwhile;
    // messages sent from other threads (timer hand-overs) are served.
    // Raises EInvalidOperation for a visible form.
    TModalResult ShowModal();
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }

    TWinControl* GetActiveControl() const { return FActiveControl; }
    // Null, or a control inside this form; an active form gives it the focus.
    void SetActiveControl(TWinControl* value);
    bool GetActive() const { return FActive; }  // the form is the active window

    // WM_ENDSESSION with TRUE ends the message loop when this is the main
    // form, after a derived form's own handling of the message.
    void Dispatch(TMessage& Message) override;
    void SetFocusedControl(TWinControl* Control) override;
    void FocusControl(TWinControl* Control) override;
    void DefocusControl(TWinControl* Control) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    // At every activation, before the focus goes to ActiveControl (the first
    // control in tab order while there is none).
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;

protected:
    void CreateParams(TCreateParams& Params) override;
    virtual void DoCreate();
    virtual void DoShow();
    virtual void DoActivate();
    virtual void DoClose(TCloseAction& Action);

private:
    void WMActivate(TMessage& m);
    void CMDialogKey(TMessage& m);
    void SetWindowFocus();
    void CloseModal();

    TFormBorderStyle FBorderStyle = bsSizeable;
    TFormStyle FFormStyle = fsNormal;
    bool FCreated = false;
    TWinControl* FActiveControl = nullptr;   // has or will get the focus
    TWinControl* FFocusedControl = nullptr;  // was last sent CM_ENTER
    bool FActive = false;
    bool FModal = false;
    TModalResult FModalResult = mrNone;
    HWND FModalOwner = nullptr;  // the window a modal run is owned by
};

// The form a control sits in (the top of its parents), or null.
TForm* GetParentForm(TControl* Control);

// The answer to WM_NCHITTEST of a frameless window dragged by a strip along
// its top: HTCAPTION while the left button is down at a client point with
// y < stripHeight and x < stripRight, else HTCLIENT.
LRESULT DragStripHitTest(TWinControl* Form, LPARAM ScreenPos, int stripHeight, int stripRight);

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}
    // The primary screen, in pixels.
    int GetWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
    int GetHeight() const { return GetSystemMetrics(SM_CYSCREEN); }
};

extern TScreen* Screen;

template <class T> void TApplication::CreateForm(T*& ref)
{
    ref = new T(this);
    ref->AfterConstruction();
    if (!MainForm) MainForm = ref;
}
