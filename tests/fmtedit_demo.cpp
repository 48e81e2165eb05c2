// Shows the test form of the formatted edits until it is closed, so that a
// person (or the screenshot command) can see the edits as a user would.
#include <windows.h>

#include "Application.h"
#include "FmtEditForm.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        Application->Initialize();
        TFmtEditForm* form = nullptr;
        Application->CreateForm(form);
        form->Show();
        Application->Run();
    } catch (...) {
        Application->HandleException(std::current_exception());
        return 1;
    }
    return 0;
}
