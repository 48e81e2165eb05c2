// Zanquet: a stopwatch in a small shaped window, driven by End and Home.
#include <windows.h>

#include "Application.h"
#include "SysUtils.h"
#include "Zanquetu1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        Application->Initialize();
        Application->CreateForm(FormT1);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e.Message);
    }
    return 0;
}
