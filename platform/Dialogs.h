// Common dialogs: the file-open dialog.
#pragma once
#include <windows.h>

#include <commdlg.h>

#include <string>

#include "Classes.h"

// The system call that shows the dialog; tests put a stand-in in its place.
using TGetOpenFileNameFunc = BOOL(WINAPI*)(LPOPENFILENAMEA);
extern TGetOpenFileNameFunc DialogsGetOpenFileName;

enum TOpenOption {
    ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
    ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
    ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks,
    ofEnableIncludeNotify, ofEnableSizing
};
using TOpenOptions = unsigned;  // bit set: 1u << ofHideReadOnly | ...

// The system's file-open dialog (GetOpenFileNameA), owned by the active
// window. Filter is "description|pattern|description|pattern..."; FilterIndex
// counts from 1. DefaultExt is appended to a name typed without one (a
// leading '.' is allowed). Execute returns true when a file was chosen and
// then FileName holds its path; a cancelled dialog leaves FileName alone.
// (With ofAllowMultiSelect and several files chosen, FileName is the first of
// the system's strings: their folder.)
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner);

    bool Execute();

    std::string DefaultExt;
    std::string FileName;
    std::string Filter;
    int FilterIndex = 1;
    std::string InitialDir;
    TOpenOptions Options = 1u << ofHideReadOnly | 1u << ofEnableSizing;
    std::string Title;
};

// The system's message box; tests put a stand-in in its place.
using TMessageBoxFunc = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
extern TMessageBoxFunc DialogsMessageBox;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using TMsgDlgButtons = unsigned;  // bit set: 1u << mbOK | ...

// A modal message box over the active window, with the type's icon and
// caption and the buttons asked for (OK when the set fits no system box);
// returns the modal result of the button pressed (mrOk, mrCancel, ...).
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
