// The form compiler: turns a text form file into the binary form stream that
// the programs carry as a resource.
//
//   FormCompiler FORM.frm OUT.kzf --class TForm3 [--base TForm] [--search DIR]... [--depfile OUT.d]
//
// The components are made in their designing state and given the text's
// values through their own properties, so a picture named by `file` runs the
// component's designer code (a shaped control computes its region data)
// before the result is written. --base names the class to hold the root in
// when the form's own class is not part of this program (it never is for the
// programs' windows). Files are searched in the --search folders in order,
// then beside the form file.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Classes.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FormStream.h"
#include "FormText.h"
#include "Forms.h"
#include "Menus.h"
#include "Spin.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TypInfo.h"

namespace {

// The platform's classes a form file may name; the component units register
// their own at start.
void RegisterFormClasses()
{
    RegisterClasses<TComponent, TForm, TLabel, TPopupMenu, TMenuItem>();
    RegisterClasses<TEdit, TButton, TCheckBox, TGroupBox, TRadioGroup, TCSpinButton, TCSpinEdit, TOpenDialog>();
    RegisterClasses<TDateTimePicker>();
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string DirOf(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Make's dependency syntax: blanks and '#' are escaped.
std::string DepEscape(const std::string& path)
{
    std::string r;
    for (char c : path) {
        if (c == ' ' || c == '#') r += '\\';
        if (c == '$') r += '$';
        r += c;
    }
    return r;
}

// Messages are Shift-JIS; the build log is UTF-8.
std::string ToUtf8(const std::string& ansi)
{
    if (ansi.empty()) return ansi;
    int n = MultiByteToWideChar(932, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    if (n <= 0) return ansi;
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(932, 0, ansi.data(), static_cast<int>(ansi.size()), &w[0], n);
    int m = WideCharToMultiByte(CP_UTF8, 0, w.data(), n, nullptr, 0, nullptr, nullptr);
    std::string r(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), n, &r[0], m, nullptr, nullptr);
    return r;
}

struct TOptions {
    std::string Form, Out, ClassName, Base = "TForm", DepFile;
    std::vector<std::string> Search;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: FormCompiler FORM OUT --class NAME [--base CLASS] [--search DIR]... [--depfile FILE]\n");
    return 2;
}

int Compile(const TOptions& o)
{
    std::string text;
    if (!ReadFile(o.Form, text)) throw EStreamError(Format("ファイル %s を開けません", o.Form.c_str()));
    TFormObject form = ParseFormText(text, o.Form);
    if (!SameIdent(form.ClassName, o.ClassName))
        throw EParserError(Format("%s: フォームのクラスは %s で、%s ではありません", o.Form.c_str(),
                                  form.ClassName.c_str(), o.ClassName.c_str()));

    std::vector<std::string> folders = o.Search;
    folders.push_back(DirOf(o.Form));
    std::vector<std::string> used{o.Form};
    TReader reader(form);
    reader.Files = [&](const std::string& name) {
        std::string bytes;
        for (const std::string& dir : folders) {
            std::string path = dir + "/" + name;
            if (ReadFile(path, bytes)) {
                used.push_back(path);
                return bytes;
            }
        }
        throw EStreamError(Format("ファイル %s が見つかりません", name.c_str()));
    };

    const TClassInfo* rootClass = GetClass(form.ClassName);
    if (!rootClass) rootClass = GetClass(o.Base);
    if (!rootClass)
        throw EClassNotFound(
            Format("クラス %s も %s もこのコンパイラにありません", form.ClassName.c_str(), o.Base.c_str()));
    TComponent* root = rootClass->Create(nullptr);
    TMemoryStream out;
    try {
        root->SetDesigning(true);
        reader.ReadRootComponent(root);
        TWriter(out).WriteRootComponent(root, form.ClassName);
    } catch (...) {
        FreeComponent(root);
        throw;
    }
    FreeComponent(root);
    out.SaveToFile(o.Out);

    if (!o.DepFile.empty()) {
        std::string dep = DepEscape(o.Out) + ":";
        for (const std::string& f : used) dep += " " + DepEscape(f);
        dep += "\n";
        TMemoryStream d;
        d.WriteBuffer(dep.data(), static_cast<int32_t>(dep.size()));
        d.SaveToFile(o.DepFile);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterFormClasses();
    TOptions o;
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--class" && hasValue)
            o.ClassName = argv[++i];
        else if (a == "--base" && hasValue)
            o.Base = argv[++i];
        else if (a == "--search" && hasValue)
            o.Search.push_back(argv[++i]);
        else if (a == "--depfile" && hasValue)
            o.DepFile = argv[++i];
        else if (a.compare(0, 2, "--") == 0)
            return Usage();
        else
            plain.push_back(a);
    }
    if (plain.size() != 2 || o.ClassName.empty()) return Usage();
    o.Form = plain[0];
    o.Out = plain[1];
    try {
        return Compile(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FormCompiler: error: %s\n", ToUtf8(e.what()).c_str());
        std::remove(o.Out.c_str());
        return 1;
    }
}
