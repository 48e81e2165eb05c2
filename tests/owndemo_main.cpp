// Shows the demonstration form of the other own controls until it is closed,
// for screenshots and for trying the controls by hand.
#include <windows.h>

#include "Application.h"
#include "OwnDemo.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    Application->Initialize();
    TOwnDemo* form = nullptr;
    Application->CreateForm(form);
    Application->Run();
    return 0;
}
