object RegisteredClassesForm: TRegisteredClassesForm
  Left = 40
  Top = 300
  Caption = 'registered'
  ClientWidth = 110
  ClientHeight = 52
  object Rgn1: TRgn
    Left = 0
    Top = 0
    Width = 110
    Height = 52
    RgnBitmap = file 'face3.bmp'
  end
  object RgnList1: TRgnList
  end
  object RgnBtn1: TRgnBtn
    Left = 1
    Top = 2
    Width = 34
    Height = 34
    Glyph1nrm = file 'btn_off.bmp'
  end
  object RBtn1: TRBtn
    Left = 36
    Top = 2
    Width = 34
    Height = 34
    Glyph1_off = file 'btn_off.bmp'
    Glyph2_on = file 'btn_on.bmp'
  end
  object ThreadTimer1: TThreadTimer
    Enabled = False
  end
  object SoundBox1: TSoundBox
    Kind = rkMemory
  end
  object IntEdit1: TIntEdit
    Left = 72
    Top = 8
    Width = 37
    Height = 21
  end
end
