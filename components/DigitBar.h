// A vertical value control: up and down buttons at its ends and a sunken box
// with the value that slides along the bar between them (Min at the bottom,
// Max at the top).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "Controls.h"
#include "ExtCtrls.h"
#include "Graphics.h"

// Each mode is a bit position in a TDigitBarModes set, counted from dbmAllowTimer as 0, so
// dbmPosMove is bit 5 and dbmThousands bit 6.
enum TDigitBarMode { dbmAllowTimer, dbmArrowKeys, dbmArrowWrap, dbmEnterNext, dbmPosClick, dbmPosMove, dbmThousands };
using TDigitBarModes = unsigned;  // bit set: 1u << dbmAllowTimer | ...
// Builds the set bit for one mode. Being constexpr, it can serve in default member initializers
// such as FModes. Bits join with |, so DbmBit(dbmArrowKeys) | DbmBit(dbmArrowWrap) is 2 + 4 = 6.
constexpr TDigitBarModes DbmBit(TDigitBarMode m) { return 1u << m; }
enum TBarClickType { bctUp, bctDown, bctPosClick, bctPosMove };
enum TPositionToStr { ptsPosition, ptsWidest };
using TBarClickEvent = std::function<void(TObject* Sender, TBarClickType ClickType)>;

class TDigitBar : public TCustomControl {
public:
    explicit TDigitBar(TComponent* AOwner);
    ~TDigitBar() override;

    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TColor GetBarColor() const { return FBarColor; }
    void SetBarColor(TColor value);
    int GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    int GetBtnHeight() const { return FBtnHeight; }
    void SetBtnHeight(int value);
    int GetMax() const { return FMax; }
    void SetMax(int value);
    int GetMin() const { return FMin; }
    void SetMin(int value);
    TDigitBarModes GetModes() const { return FModes; }
    void SetModes(TDigitBarModes value);
    int GetPosition() const { return FPosition; }
    void SetPosition(int value);
    int GetSpacing() const { return FSpacing; }
    void SetSpacing(int value);

    TColor FocusColor = clAqua;
    int Increment = 1;

    virtual void UpClick();
    virtual void DownClick();
    void DoUpClick();
    void DoDownClick();
    void DoPositionClick(int X, int Y, TBarClickType ClickType);
    // Virtual, as are UpClick, DownClick, PositionToClick, PositionToStr, AdjustBounds and Change,
    // so a derived bar can replace it.
    virtual void ClickToPosition(int Y, int Top, int Bottom);
    virtual int PositionToClick(int Range);
    virtual std::string PositionToStr(TPositionToStr Kind);
    // Static: it needs only the value and a mode set, so it can be called without a bar.
    static std::string FormatPosition(int Value, TDigitBarModes Modes);
    virtual void AdjustBounds();
    virtual void Change();
    // Takes a Sender so that it has the shape of a timer's notify event.
    void TimerExpired(TObject* Sender);

    // Read-only views of the control's state: the bar rectangle, the held button as FPressedBtn's
    // 0, 1 or 2, and the repeat timer, which starts null.
    RECT GetBarRect() const { return FBarRect; }
    int GetPressedBtn() const { return FPressedBtn; }
    TTimer* GetRepeatTimer() const { return FRepeatTimer; }

    void Loaded() override;
    void Dispatch(TMessage& Message) override;

    TNotifyEvent OnChange;
    TBarClickEvent OnBarClick;  // published as OnClick

protected:
    void Paint() override;
    void FontChanged() override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void StopRepeat();
    void NextControl(bool previous);

    bool FAutoSize = true;
    TColor FBarColor = clBtnFace;
    int FBevelWidth = 2;
    int FBtnHeight = 10;
    int FMax = 100;
    int FMin = 0;
    // The default set is dbmAllowTimer, dbmArrowKeys and dbmPosMove, 1 + 2 + 32 = 35.
    TDigitBarModes FModes = DbmBit(dbmAllowTimer) | DbmBit(dbmArrowKeys) | DbmBit(dbmPosMove);
    int FPosition = 0;
    int FSpacing = 1;
    int FPressedBtn = 0;  // 0 none, 1 up, 2 down
    // The button glyphs are owned here and freed with the control.
    std::unique_ptr<TBitmap> FUpGlyph, FDownGlyph;
    // Starts empty; GetBarRect hands out a copy.
    RECT FBarRect{0, 0, 0, 0};
    TTimer* FRepeatTimer = nullptr;  // owned through the component tree
};

namespace DigitBar {
void Register();
}
