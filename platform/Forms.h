// Forms (top-level windows) and the screen.
#pragma once
#include <windows.h>

#include <functional>

#include "Application.h"
#include "Controls.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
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
    // Raises OnClose (Action starts as caHide) and does what it asks; closing
    // the application's main form ends the message loop instead.
    void Close();
    // Frees the form once the handlers of its messages have returned.
    void Release();

    void Dispatch(TMessage& Message) override;

    TNotifyEvent OnCreate;
    TCloseEvent OnClose;

protected:
    void CreateParams(TCreateParams& Params) override;
    virtual void DoCreate();
    virtual void DoClose(TCloseAction& Action);

private:
    TFormBorderStyle FBorderStyle = bsSizeable;
    TFormStyle FFormStyle = fsNormal;
    bool FCreated = false;
};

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
