object ShapedTestForm: TShapedTestForm
  Left = 40
  Top = 300
  Caption = 'shaped'
  ClientWidth = 110
  ClientHeight = 52
  FormStyle = fsStayOnTop
  object Rgn1: TRgn
    Left = 0
    Top = 0
    Width = 110
    Height = 52
    Transparent = True
    RgnBitmap = file 'face3.bmp'
  end
  object RBtn1: TRBtn
    Left = 1
    Top = 2
    Width = 34
    Height = 34
    Toggle = True
    Glyph1_off = file 'btn_off.bmp'
    Glyph2_on = file 'btn_on.bmp'
  end
end
