/*
 * Real mouse and key input for the window tests, through the shared SendMouse and SendKey, and
 * reads of screen colours at a control's points.
 */
#include "OwnDemo.h"

#include "TestUtil.h"

void MoveMouse(int x, int y) { SendMouse(MOUSEEVENTF_MOVE, x, y); }
void LeftDown() { SendMouse(MOUSEEVENTF_LEFTDOWN); }
void LeftUp() { SendMouse(MOUSEEVENTF_LEFTUP); }

void PressKey(WORD vk)
{
    SendKey(vk, false);
    SendKey(vk, true);
}

POINT ScreenOf(TControl* c, int x, int y) { return c->ClientToScreen(POINT{x, y}); }

TColor ScreenPixel(POINT p)
{
    // The screen's context is taken for one pixel and released right after the read.
    HDC dc = GetDC(nullptr);
    COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(nullptr, dc);
    return static_cast<TColor>(c);
}
