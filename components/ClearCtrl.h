// Transparent picture controls: a windowed control shaped like its picture
// and caption (everything in TransparentColor is cut out of its window), the
// push button built on it and the panel that may also shape and drag its form.
#pragma once
#include <windows.h>

#include <memory>

#include "Controls.h"
#include "Forms.h"
#include "Graphics.h"

enum TTransBtnStyle { sbsPushBtn, sbsFloatBtn, sbsImage };
enum TTransImgOption { sioDisableImage, sioHotTrackImage, sioTransAtDesigning, sioBorderAndShadow };
using TTransImgOptions = unsigned;  // bit set: 1u << sioDisableImage | ...
constexpr TTransImgOptions SioBit(TTransImgOption o) { return 1u << o; }
constexpr TTransImgOptions sioAll = 0xF;

// Posted to a control to compose its window region; a burst costs one composition.
constexpr UINT CM_UPDATERGN = 48043;

// The RGB value of a 24-bit pixel (blue, green, red in memory).
TColor PixelToColor(const uint8_t* pixel);
// (r + g + b) / 3 kept within 128..192, as a grey.
TColor GrayColor(TColor c);

class TClearControl : public TCustomControl {
public:
    explicit TClearControl(TComponent* AOwner);
    ~TClearControl() override;

    void BeginUpdate();
    void EndUpdate();
    // Rebuilds the four images and two regions, then composes the window region.
    void MakeBtnImageAndRgn();
    // Asks for a window-region composition (at once inside a region update).
    void UpdateRgn();
    void WinRgnSet(bool usePressed);
    void AutoSizeArrange();
    virtual void DoAutoSizeArrange(int W, int H);
    // Whether the cursor is over this control; unless checkOnly, draws the resting look.
    bool MouseUpViewUpdate(bool checkOnly);
    void PaintGraphicControls();
    void PictureChanged(TObject* Sender);

    TColor GetTransColor() const { return FTransparentColor; }
    void SetTransColor(TColor value);
    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    int GetCaptionLeft() const { return FCaptionLeft; }
    void SetCaptionLeft(int value);
    int GetCaptionTop() const { return FCaptionTop; }
    void SetCaptionTop(int value);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TTransBtnStyle GetStyle() const { return FStyle; }
    void SetStyle(TTransBtnStyle value);
    bool GetHotTrack() const { return FHotTrack; }
    void SetHotTrack(bool value);
    TColor GetLightColor() const { return FLightColor; }
    void SetLightColor(TColor value);
    TColor GetShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value);
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool value);
    TTransImgOptions GetOptions() const { return FOptions; }
    void SetOptions(TTransImgOptions value);
    TPicture* GetPicture() const { return FPicture; }
    void SetPicture(TPicture* value);
    bool GetFormTrans() const { return FFormTrans; }
    void SetFormTrans(bool value);
    bool GetChildGraphicsTrans() const { return FChildGraphicsTrans; }
    void SetChildGraphicsTrans(bool value);
    int GetHotLightDepth() const { return FHotLightDepth; }
    void SetHotLightDepth(int value);

    // The built looks (null where the options build none) and regions.
    TBitmap* GetNormalImage() const { return FNormalImage.get(); }
    TBitmap* GetHotImage() const { return FHotImage.get(); }
    TBitmap* GetPressedImage() const { return FPressedImage.get(); }
    TBitmap* GetDisabledImage() const { return FDisabledImage.get(); }
    HRGN GetNormalRgn() const { return FNormalRgn.H; }
    HRGN GetPressedRgn() const { return FPressedRgn.H; }
    bool GetPressedShown() const { return FMouseDown && FPressedShown; }
    bool GetDragging() const { return FDragging; }
    int GetMaxWidth() const { return FMaxWidth; }
    int GetMaxHeight() const { return FMaxHeight; }

    void Loaded() override;
    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Resize() override;
    void Dispatch(TMessage& Message) override;

    bool ParentDrag = false;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    void Paint() override;
    void PaintWindow(HDC dc) override;
    void Click() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CaptionChanged() override;
    void FontChanged() override;
    void ColorChanged() override;

    TTransBtnStyle FStyle = sbsPushBtn;
    TTransImgOptions FOptions = 0;
    TFormBorderStyle FBorderStyle = bsSingle;
    int FMaxWidth = 320;
    int FMaxHeight = 320;

private:
    bool Designing() const { return InState(csDesigning); }
    bool Rebuilding() const;
    void Rebuild();  // MakeBtnImageAndRgn and invalidate
    void DrawImage(TBitmap* bmp);
    // The image and region a pressed control shows: the pressed ones when
    // they were built, else the normal ones.
    TBitmap* PressedLook() const;
    HRGN PressedRgn() const;
    void MouseEnterLeave(TMessage& m, bool enter);
    void EndPress();
    void CMUpdateRgn();
    TWinControl* TopParent() const;  // the form the control sits in, or null
    void ReleaseFormRgn();

    TColor FTransparentColor = clFuchsia;
    std::unique_ptr<TBitmap> FNormalImage, FHotImage, FPressedImage, FDisabledImage;
    TRgnOwner FNormalRgn, FPressedRgn;
    int FCaptionLeft = -1;
    int FCaptionTop = -1;
    bool FAutoSize = true;
    int FUpdateCount = 0;
    bool FMouseDown = false;
    bool FPressedShown = false;
    POINT FLastMousePos{0, 0};
    bool FHotTrack = true;
    TColor FLightColor = clBtnHighlight;
    TColor FShadowColor = clBtnShadow;
    bool FStretch = false;
    TControl* FRemovingControl = nullptr;
    TPicture* FPicture;
    bool FFormTrans = false;
    bool FDragging = false;
    POINT FDragOffset{0, 0};
    bool FChildGraphicsTrans = false;
    bool FSkipOwnPaint = false;
    bool FRgnUpdating = false;
    int FHotLightDepth = 128;
    bool FPressedBuilt = false;  // the last build made a pressed image and region
};

class TClearButton : public TClearControl {
public:
    explicit TClearButton(TComponent* AOwner);
};

class TClearPanel : public TClearControl {
public:
    explicit TClearPanel(TComponent* AOwner);
    void DoAutoSizeArrange(int W, int H) override;
};

namespace ClearCtrl {
void Register();
}
