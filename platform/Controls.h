// Controls: windowless controls painted and fed by their parent, windowed
// controls over real windows, the mouse routing between them and the canvas
// through which a control paints.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "Graphics.h"
#include "TypInfo.h"

// One window message on its way through a control: Result is what the window
// procedure returns.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// Messages of our own between a window and its control object.
constexpr UINT CM_BASE = WM_APP + 0x200;
constexpr UINT CM_RELEASE = CM_BASE + 1;  // a form asked to be freed once its handlers have returned
// The control became its form's focused control / stopped being it. Both come
// after the form's ActiveControl has moved to the new control.
constexpr UINT CM_ENTER = CM_BASE + 2;
constexpr UINT CM_EXIT = CM_BASE + 3;
// A navigation key (WParam) that the focused control does not want, offered
// to its form and from there to every control; Result 1 once one used it.
constexpr UINT CM_DIALOGKEY = CM_BASE + 4;
// To every control of a form: LParam is the newly focused control.
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 5;
// A window's notification (WM_COMMAND, WM_CTLCOLOR...) handed back to the
// control whose window sent it, as CN_BASE + the message; CN_KEYDOWN comes
// from the message loop before a key is translated (Result 1: the key is used up).
constexpr UINT CN_BASE = WM_APP + 0x1000;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;  // LParam: the NMHDR, hwndFrom the control's window

// The mouse came over / left a control (LParam: that control). A control
// hands both on to its parent, so a container hears of its children too.
constexpr UINT CM_MOUSEENTER = CM_BASE + 6;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 7;
// Enabled or Visible changed (after the change).
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 8;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 9;
// To a parent: WParam the child, LParam 1 when it was inserted, 0 when it is
// about to be removed (it is still in the list).
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 10;
// To the control that held the mouse capture when another window took it
// (a menu or dialog opened during a press): the press is over.
constexpr UINT CM_CAPTURELOST = CM_BASE + 11;
// To a parent: its child (WParam) was moved, resized, shown or hidden
// (LParam 0), or a windowless child is to paint itself anew (LParam 1).
constexpr UINT CM_CHILDCHANGED = CM_BASE + 12;
// To a control and every control inside it: its own parent or an ancestor's
// changed, or an ancestor is gone (the control's chain of parents ends
// elsewhere now). It comes once the control is in its new place.
constexpr UINT CM_PARENTCHAINCHANGED = CM_BASE + 13;

// The beep of a rejected key or a corrected value; tests put a counter in its place.
using TMessageBeepFunc = BOOL(WINAPI*)(UINT uType);
extern TMessageBeepFunc ControlsMessageBeep;
// The system's asynchronous key state (global key polls, the left button of a
// drag strip); tests put a fake in its place.
using TKeyStateFunc = SHORT(WINAPI*)(int vKey);
extern TKeyStateFunc ControlsGetAsyncKeyState;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
using TShiftState = unsigned;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// A handler that sets Key to 0 swallows the key.
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;

// Drag and drop among the controls of the program's windows (TControl::BeginDrag).
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// Mouse cursors: crDefault is the window class's own (the arrow).
using TCursor = int;
constexpr TCursor crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6, crSizeNS = -7,
                  crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
                  crNo = -18, crHandPoint = -21, crSizeAll = -22;
// What a start-drag handler may give the drag to carry in place of its
// source control: the targets get it as their Source. It stays the
// handler's to free, once the end-drag event has come.
class TDragObject : public TObject {};
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
// A right click or the menu key on a control, before any pop-up menu opens:
// MousePos in the control's client coordinates, (-1, -1) from the keyboard.
// A handler that sets Handled opens no menu.
using TContextPopupEvent = std::function<void(TObject* Sender, POINT MousePos, bool& Handled)>;

// The shift keys held now, as the message being handled saw them.
TShiftState KeyboardShiftState();
// The parts of a hint "short|long": before the first '|', and after it (the
// whole hint when there is none).
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

enum TControlStyleFlag : unsigned {
    csCaptureMouse = 1u << 0,  // keeps the mouse from a press until every button is up
    csClickEvents = 1u << 1,   // a left press released inside raises OnClick
    csDoubleClicks = 1u << 2,  // without it the second press of a double click is a plain press
    csAcceptsControls = 1u << 3,  // a form may place child controls inside it
    csSetCaption = 1u << 4,       // takes its name as caption while that is unset
    csOpaque = 1u << 5,           // paints its whole rectangle
};
using TControlStyle = unsigned;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// Where a control keeps itself inside its parent's client area.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// The sides of its parent whose distances a control without Align keeps
// when the parent is resized.
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = unsigned;  // bit set: 1u << akLeft | ...
constexpr TAnchors akLeftTop = (1u << akLeft) | (1u << akTop);
// A form's frame; a control's frame (TBorderStyle) is one of the first two.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

// The system cursor of one of the values above (the arrow for crDefault);
// crDrag is a cursor of our own, the arrow with a small sheet.
HCURSOR CursorHandle(TCursor c);

// What a modal run of a form ended with (a button's ModalResult).
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                       mrNo = 7, mrAll = 8;

class TControl;
class TWinControl;

// Limits on a control's outer size; 0 leaves that limit off. Whoever changes
// the fields directly calls Changed(), which brings the control within them.
class TSizeConstraints : public TObject {
public:
    int MinWidth = 0, MaxWidth = 0, MinHeight = 0, MaxHeight = 0;
    void Apply(int& width, int& height) const;
    void Changed();
    TNotifyEvent OnChange;
};

// Whether the input-method editor may be used in a windowed control.
enum TImeMode { imDisable, imClose, imOpen, imDontCare };

// What the controls need of a pop-up menu; the menu class implements it. A
// right click that nothing cancelled, or the menu key, opens the menu of the
// control under the mouse, or else the nearest parent's.
class TPopupMenuHook {
public:
    virtual bool GetAutoPopup() const = 0;
    virtual void Popup(int X, int Y) = 0;  // screen point of the menu's top-left corner

protected:
    ~TPopupMenuHook() = default;
};

// Canvas of a control. Outside a paint it takes a DC of the control's window
// (for a windowless control: its parent's, origin moved to the control and
// clipped to it); that DC goes back once the message being handled is done.
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* AControl);
    ~TControlCanvas() override;
    TControl* GetControl() const { return FControl; }
    // Gives back a DC that CreateHandle took (nothing for a borrowed one).
    void FreeHandle();

protected:
    void CreateHandle() override;

private:
    TControl* FControl;
    HWND FWindow = nullptr;  // whose DC FDC is
    HDC FDC = nullptr;       // taken by CreateHandle, released by FreeHandle
};

// Releases every DC that control canvases took outside a paint. Window
// procedures call it when the outermost message is done.
void FreeDeviceContexts();

class TControl : public TComponent {
    friend class TWinControl;

public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* GetParent() const { return FParent; }
    // Puts the control on top of the new parent's children.
    virtual void SetParent(TWinControl* AParent);

    int GetLeft() const { return FLeft; }
    int GetTop() const { return FTop; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    // Every change of place or size comes here; negative sizes become 0.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    RECT GetBoundsRect() const { return RECT{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    // In the control's own coordinates.
    virtual RECT GetClientRect();
    int GetClientWidth();
    int GetClientHeight();
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    POINT ClientToScreen(POINT p);
    POINT ScreenToClient(POINT p);

    bool GetVisible() const { return FVisible; }
    virtual void SetVisible(bool value);
    bool GetEnabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& value);

    // A control with ParentColor or ParentFont follows its parent's until its
    // own is set. Changing the font's fields directly takes Font->Changed().
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TFont* GetFont() const { return FFont; }
    void SetFont(const TFont& value);
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    TSizeConstraints* GetConstraints() const { return FConstraints; }

    // The hint's short part is the tool tip of the control (or, when its own
    // hint is empty, of the nearest parent that has one), shown while
    // ShowHint holds; ParentShowHint follows the parent's ShowHint until
    // ShowHint is set. A windowless control's tip shows through its parent's window.
    const std::string& GetHint() const { return FHint; }
    void SetHint(const std::string& value) { FHint = value; }
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool GetParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value);

    // Z-order among the parent's children (a windowed control: among windows).
    virtual void BringToFront();
    virtual void SendToBack();

    virtual void Invalidate();
    void Repaint();  // invalidates and paints at once
    virtual void Update();

    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    virtual void Dispatch(TMessage& Message);
    // What happens to a message that nothing handled.
    virtual void DefaultHandler(TMessage& Message);

    TControlStyle ControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
    TPopupMenuHook* PopupMenu = nullptr;  // not owned; the form owns its menus
    TCursor Cursor = crDefault;           // shown while the mouse is over the control (WM_SETCURSOR)
    int Tag = 0;                          // free for the control's user
    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign value);
    // With akRight (akBottom) the distance to the parent's right (bottom)
    // edge stays, with akLeft too the width (height) follows; with neither
    // side of a direction the control's centre keeps its relative place.
    TAnchors GetAnchors() const { return FAnchors; }
    void SetAnchors(TAnchors value);
    // Called once the control's size really changed (a window: as its window reports it).
    virtual void Resize() {}
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    // Drag and drop: BeginDrag(true) starts a drag of this control now,
    // BeginDrag(false) once the mouse has moved Threshold pixels (-1: the
    // system's drag distance) with the left button held; dmAutomatic does
    // the latter on a left press. The control under the cursor hears
    // OnDragOver (enter, moves, leave; Accept starts true with a handler), a
    // release over one that accepts its OnDragDrop, and the source's
    // OnEndDrag comes last (target null and (0, 0) when refused or cancelled).
    void BeginDrag(bool Immediate, int Threshold = -1);
    void EndDrag(bool Drop);  // Drop: as a release at the cursor
    bool Dragging() const;    // a drag of this control is under way
    TCursor DragCursor = crDrag;
    TDragMode DragMode = dmManual;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDrag;
    TStartDragEvent OnStartDrag;
    TContextPopupEvent OnContextPopup;

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);

    virtual void CaptionChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }
    virtual void ShowHintChanged();
    virtual bool IsWindowed() const { return false; }
    // The window whose mouse state this control uses: its own or its parent's.
    TWinControl* MouseWindow();

    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    TAlign FAlign = alNone;

private:
    void ButtonDown(TMessage& m, TMouseButton button, bool dbl);
    void ButtonUp(TMessage& m, TMouseButton button);
    void ParentFontChanged();
    void ParentColorChanged();
    void ParentShowHintChanged();
    // After a change of place, size or visibility: the anchors take the new
    // place as their rule, and the parent hears of it.
    void BoundsChanged();
    void NotifyParent(bool look = false);  // look: CM_CHILDCHANGED's LParam 1
    void UpdateAnchorRules();
    void ApplyAnchors();  // the parent's client area changed

    TWinControl* FParent = nullptr;
    std::string FCaption;
    TColor FColor = clWindow;
    bool FParentColor = true;
    bool FParentFont = true;
    bool FTakingParentFont = false;
    TFont* FFont;
    TSizeConstraints* FConstraints;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TAnchors FAnchors = akLeftTop;
    // The anchor rule: the place the control had in a parent client area of that size.
    RECT FAnchorRect{0, 0, 0, 0};
    SIZE FAnchorParentSize{0, 0};
    bool FAnchoring = false;  // the anchors are moving the control
};

// A control without a window of its own: its parent paints it in z-order and
// passes it the mouse.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;

    TCanvas* Canvas() { return FCanvas; }
    // WM_PAINT from the parent carries the DC, origin already at the control.
    void Dispatch(TMessage& Message) override;

protected:
    virtual void Paint() {}

private:
    TControlCanvas* FCanvas;
};

struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    UINT ClassStyle = CS_DBLCLKS;
    std::string WinClassName;
    // The system class (EDIT, BUTTON) that WinClassName is made from; its
    // window procedure does the default handling. Set by CreateSubClass.
    std::string SysClassName;
};

// A control over a real window, created when its handle is first asked for.
class TWinControl : public TControl {
    friend class TControl;

public:
    explicit TWinControl(TComponent* AOwner);
    // Child controls are let go (their owner frees them), then the window goes.
    ~TWinControl() override;

    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { Handle(); }
    void DestroyHandle();
    // Makes the window again (for a style only creation can give), keeping
    // its text and the focus.
    void RecreateWnd();
    // The control of a window of this process; null for any other window.
    static TWinControl* FromHandle(HWND h);

    // imDisable: no input-method editor in this control; imClose, imOpen:
    // its editor starts closed or open.
    TImeMode GetImeMode() const { return FImeMode; }
    void SetImeMode(TImeMode value);

    // A sunken frame (true) or a flat line, for the controls that draw a
    // frame; with ParentCtl3D the parent's choice, until Ctl3D is set.
    bool GetCtl3D() const;
    void SetCtl3D(bool value);
    bool GetParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool value);

    // ---- focus and keys
    // Focus moves among the controls of a form in tab order: a control's
    // place among its parent's windowed children (TabOrder), then the
    // controls inside it. Tab and Shift+Tab pass over controls without
    // TabStop; the arrow keys move among siblings, unless the focused control
    // wants them (WM_GETDLGCODE), as it may want Tab, Enter and Esc.
    bool GetTabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }
    int GetTabOrder() const;  // -1 without a parent
    void SetTabOrder(int value);
    // Visible and enabled, and so are its parents below the form.
    bool CanFocus() const;
    bool Focused() const { return FHandle && GetFocus() == FHandle; }
    // Raises EInvalidOperation when the control cannot take the focus. In a
    // form that is not active the control becomes the form's ActiveControl
    // and gets the focus once the form is activated.
    void SetFocus();
    bool ContainsControl(const TControl* c) const;  // c is this control or inside it
    // The controls inside this one that can take the focus, in tab order.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // The next (or previous) control after cur in that list, round the end;
    // checkParent: children of this control only. Null when none but cur.
    TWinControl* FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop, bool checkParent) const;
    // Focuses that control (arrows: checkTabStop false, among cur's siblings).
    void SelectNext(TWinControl* cur, bool goForward, bool checkTabStop);
    // Hands m to each child until one sets its Result.
    void Broadcast(TMessage& m);

    // The focus state of a form's controls is the form's (Forms.h); a
    // control without a form passes these to its parent, the top one acts
    // on the window alone.
    virtual void SetFocusedControl(TWinControl* Control);  // Control's window got the focus
    virtual void FocusControl(TWinControl* Control);       // SetFocus on Control
    virtual void DefocusControl(TWinControl* Control);     // Control leaves the tree

    void Loaded() override;  // puts the children in the tab order the form gave them

    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Child controls, bottom of the z-order first.
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(static_cast<size_t>(index)); }
    // The topmost visible windowless child whose rectangle holds p (client
    // coordinates); disabled ones count only when allowDisabled.
    TControl* ControlAtPos(POINT p, bool allowDisabled = false) const;
    // Lays the children with an Align other than alNone out in the client area.
    void AlignControls();

    TBrush* GetBrush() const { return FBrush; }

    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    RECT GetClientRect() override;
    void SetVisible(bool value) override;
    void SetEnabled(bool value) override;
    void BringToFront() override;
    void SendToBack() override;
    void Invalidate() override;
    void Update() override;

    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;

protected:
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    // Paints the window itself; the windowless children come after it.
    virtual void PaintWindow(HDC dc);
    void PaintControls(HDC dc);

    // The window is made from a system class: it paints itself and takes
    // the control's font by WM_SETFONT.
    void CreateSubClass(TCreateParams& Params, const char* ControlClassName);
    bool SubClassed() const { return FDefWndProc != DefWindowProcA; }

    // Keys of the focused control: a handler may change them or swallow
    // them (0) before the window's own handling.
    virtual void KeyDown(WORD& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    virtual void KeyUp(WORD& Key, TShiftState Shift);
    // CM_ENTER and CM_EXIT: raise OnEnter and OnExit.
    virtual void DoEnter();
    virtual void DoExit();

    void CaptionChanged() override;
    void FontChanged() override;
    void ColorChanged() override;
    void ShowHintChanged() override;
    bool IsWindowed() const override { return true; }
    // The frame's look changed: a control that draws one makes its window
    // again; the children that follow it hear of it after.
    virtual void Ctl3DChanged();

    WNDPROC FDefWndProc = DefWindowProcA;  // where DefaultHandler sends messages

private:
    static LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    void InvalidateArea(const RECT& r);
    void WndMouse(TMessage& m);
    void WMPaint(TMessage& m);
    void WMContextMenu(TMessage& m);
    void UpdateBoundsFromWindow();
    void SetCaptureControl(TControl* c);
    void CancelMouse();  // a press that another loop took over: no click, no menu
    void CNKeyDown(TMessage& m);
    void UpdateHintTool();
    void RemoveHintTool();
    void RelayHint(const TMessage& m);
    void AnswerHint(NMHDR* hdr);  // TTN_GETDISPINFOA: the tip asks for the text it is to show
    void ApplyImeMode();

    HWND FHandle = nullptr;
    TBrush* FBrush;
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;  // windowed children in tab order
    bool FTabStop = false;
    int FLoadedTabOrder = -1;  // the tab order read from the form, put in place by the parent's Loaded
    bool FHintTool = false;    // the window is a tool of the tool-tip window
    TImeMode FImeMode = imDontCare;
    bool FCtl3D = true;
    bool FParentCtl3D = true;

    // Mouse state of the window.
    TControl* FCaptureControl = nullptr;  // gets the mouse until every button is up
    TControl* FClickedControl = nullptr;  // took the left press that may become a click
    TControl* FMouseTarget = nullptr;     // being handed a mouse message now
    unsigned FButtonsDown = 0;            // presses seen and not cancelled, bit per TMouseButton
    TControl* FMouseHover = nullptr;      // this window or a windowless child: the last one entered
    int FResizedWidth = -1, FResizedHeight = -1;  // the size Resize() was last called for
    void TrackMouseHover(POINT pt);
    void SetMouseHover(TControl* c);
    void CheckResize();
    void WMSetCursor(TMessage& m);
};

// The control under a screen point, disabled ones included: the windows are
// searched as the system sees them (a window region cuts its window), then the
// windowless children of the window found; a tool tip is looked through.
// Null when no control of this program is there.
TControl* FindControlAtPos(POINT screen);

// A windowed control that paints itself through its canvas.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;

    TCanvas* Canvas() { return FCanvas; }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;

private:
    TControlCanvas* FCanvas;
};

// The cursor names a text form may give for a cursor property.
extern const TIdentMap CursorIdents;
extern const TEnumInfo DragModeNames;
extern const TEnumInfo AnchorNames;
extern const TEnumInfo BorderStyleNames;  // a control's: bsNone, bsSingle

template <class C> void PublishAnchors(TPublisher<C>& p)
{
    p.Set("Anchors", &TControl::GetAnchors, &TControl::SetAnchors, AnchorNames, akLeftTop);
}

// The drag settings alone, for a class that lists its drag events itself.
template <class C> void PublishDragSettings(TPublisher<C>& p)
{
    p.Int("DragCursor", &TControl::DragCursor, &TControl::DragCursor, CursorIdents, crDrag);
    p.Enum("DragMode", &TControl::DragMode, &TControl::DragMode, DragModeNames, dmManual);
}

// The drag settings and events and the hint switches that a control class
// publishes; ShowHint comes first, as reading it ends ParentShowHint, which
// is therefore always stored.
template <class C> void PublishDragAndHints(TPublisher<C>& p)
{
    PublishDragSettings(p);
    p.Bool("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint, false);
    p.Bool("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint);
    p.Event("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    p.Event("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    p.Event("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    p.Event("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
}
