#include "Dialogs.h"

#include <algorithm>
#include <vector>

#include "SysUtils.h"
#include "TypInfo.h"

TGetOpenFileNameFunc DialogsGetOpenFileName = ::GetOpenFileNameA;

namespace {

// The system's flag for each TOpenOption, in order.
const DWORD kOpenFlags[] = {
    OFN_READONLY,       OFN_OVERWRITEPROMPT, OFN_HIDEREADONLY,    OFN_NOCHANGEDIR,       OFN_SHOWHELP,
    OFN_NOVALIDATE,     OFN_ALLOWMULTISELECT, OFN_EXTENSIONDIFFERENT, OFN_PATHMUSTEXIST, OFN_FILEMUSTEXIST,
    OFN_CREATEPROMPT,   OFN_SHAREAWARE,      OFN_NOREADONLYRETURN, OFN_NOTESTFILECREATE, OFN_NONETWORKBUTTON,
    OFN_NOLONGNAMES,    0 /* the old style is not offered */, OFN_NODEREFERENCELINKS, OFN_ENABLEINCLUDENOTIFY,
    OFN_ENABLESIZING,
};

}  // namespace

// Out of line: naming the constructor links this unit, with its table, into a program.
TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute()
{
    // "a|b|c|d" becomes "a\0b\0c\0d\0\0", the list the system reads. A bar
    // is a whole character: the second byte of ポ or − is 0x7C too.
    std::string filter = Filter;
    for (size_t bar = AnsiFindFirstOf(filter, "|"); bar != std::string::npos; bar = AnsiFindFirstOf(filter, "|", bar + 1))
        filter[bar] = '\0';
    if (!filter.empty()) filter += '\0';
    filter += '\0';
    // The system wants the extension without its dot.
    std::string ext = DefaultExt.size() > 0 && DefaultExt[0] == '.' ? DefaultExt.substr(1) : DefaultExt;
    // Room for many files when several may be chosen.
    std::vector<char> file(Options & (1u << ofAllowMultiSelect) ? 0x10000 : MAX_PATH * 2, '\0');
    FileName.copy(file.data(), std::min(FileName.size(), file.size() - 1));

    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(FilterIndex > 0 ? FilterIndex : 1);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = InitialDir.empty() ? nullptr : InitialDir.c_str();
    ofn.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    ofn.Flags = OFN_EXPLORER;
    for (unsigned i = 0; i < sizeof kOpenFlags / sizeof kOpenFlags[0]; ++i)
        if (Options & (1u << i)) ofn.Flags |= kOpenFlags[i];
    if (!DialogsGetOpenFileName(&ofn)) return false;
    FileName = file.data();
    FilterIndex = static_cast<int>(ofn.nFilterIndex);
    return true;
}

// ---- published ------------------------------------------------------------------------------

static const TEnumInfo OpenOptionNames{
    "ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp", "ofNoValidate",
    "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist", "ofFileMustExist", "ofCreatePrompt",
    "ofShareAware", "ofNoReadOnlyReturn", "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames",
    "ofOldStyleDialog", "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing"};

PUBLISHED(TOpenDialog, TComponent)
{
    p.String("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::DefaultExt);
    p.String("FileName", &TOpenDialog::FileName, &TOpenDialog::FileName);
    p.String("Filter", &TOpenDialog::Filter, &TOpenDialog::Filter);
    p.Int("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::FilterIndex, 1);
    p.String("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::InitialDir);
    p.Set("Options", &TOpenDialog::Options, &TOpenDialog::Options, OpenOptionNames,
          1u << ofHideReadOnly | 1u << ofEnableSizing);
    p.String("Title", &TOpenDialog::Title, &TOpenDialog::Title);
}

TMessageBoxFunc DialogsMessageBox = ::MessageBoxA;

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int)
{
    static const char* const kCaptions[] = {"警告", "エラー", "情報", "確認", ""};
    static const UINT kIcons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
    const TMsgDlgButtons yes = 1u << mbYes, no = 1u << mbNo, ok = 1u << mbOK, cancel = 1u << mbCancel;
    UINT kind = MB_OK;
    if (Buttons == (yes | no | cancel))
        kind = MB_YESNOCANCEL;
    else if (Buttons == (yes | no))
        kind = MB_YESNO;
    else if (Buttons == (ok | cancel))
        kind = MB_OKCANCEL;
    // The result values of the system's buttons are the modal results.
    return DialogsMessageBox(GetActiveWindow(), Msg.c_str(), kCaptions[DlgType], kind | kIcons[DlgType] | MB_TASKMODAL);
}
