#include "Forms.h"

#include "Application.h"
#include "TypInfo.h"

namespace {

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
    DWORD style, exStyle;
    BorderStyles(FBorderStyle, style, exStyle);
    Params.Style = style | WS_CLIPCHILDREN | (FVisible ? WS_VISIBLE : 0) | (FEnabled ? 0 : WS_DISABLED);
    Params.ExStyle = exStyle | (FFormStyle == fsStayOnTop ? WS_EX_TOPMOST : 0);
}

// A window that exists keeps its place and size and gets the new frame.
void TForm::SetBorderStyle(TFormBorderStyle value)
{
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    if (!HandleAllocated() || GetParent()) return;
    HWND h = Handle();
    DWORD style, exStyle;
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

void TForm::DoClose(TCloseAction& Action)
{
    if (OnClose) OnClose(this, Action);
}

void TForm::Close()
{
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
    p.Event("OnCreate", &TForm::OnCreate, &TForm::OnCreate);
    p.Event("OnClose", &TForm::OnClose, &TForm::OnClose);
}
