// Kelmo: one to seven countdown timers in a small shaped window.
#include <windows.h>

#include "Application.h"
#include "Kelmou.h"
#include "SysUtils.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        int n;
        {
            // The settings object lives only in this block, so it is gone before the window opens
            // the same path during its own creation.
            TIniFile settings(SettingsPath());
            n = settings.ReadInteger("Form", "TimerNum", 3);
        }
        Application->Initialize();
        switch (n) {
        case 1: Application->CreateForm(Form1); break;
        case 2: Application->CreateForm(Form2); break;
        case 4: Application->CreateForm(Form4); break;
        case 5: Application->CreateForm(Form5); break;
        case 6: Application->CreateForm(Form6); break;
        case 7: Application->CreateForm(Form7); break;
        // Any other count, the default of 3 included, opens the three-timer window.
        default: Application->CreateForm(Form3); break;
        }
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e.Message);
    }
    return 0;
}
