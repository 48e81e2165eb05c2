object Form5: TForm5
  Left = 20
  Top = 20
  Caption = 'Ombrel タイマー'
  ClientWidth = 178
  ClientHeight = 52
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  FormStyle = fsStayOnTop
  PopupMenu = PopupMenu1
  OnClose = FormClose
  OnCreate = FormCreate
  object ThreadTimer1: TThreadTimer
    Enabled = False
    OnTimer = ThreadTimer1Timer
    Priority = tpNormal
  end
  object ThreadTimer2: TThreadTimer
    Enabled = False
    OnTimer = ThreadTimer2Timer
    Priority = tpNormal
  end
  object ThreadTimer3: TThreadTimer
    Enabled = False
    OnTimer = ThreadTimer3Timer
    Priority = tpNormal
  end
  object Rgn1: TRgn
    Left = 0
    Top = 0
    Width = 178
    Height = 52
    Transparent = True
    RgnBitmap = file 'face5.bmp'
  end
  object Lb01: TLabel
    Left = 3
    Top = 38
    Width = 30
    Height = 12
    Alignment = taCenter
    AutoSize = False
    Caption = '0'
    Color = clWhite
    ParentColor = False
  end
  object Lb02: TLabel
    Left = 37
    Top = 38
    Width = 30
    Height = 12
    Alignment = taCenter
    AutoSize = False
    Caption = '0'
    Color = clWhite
    ParentColor = False
  end
  object Lb03: TLabel
    Left = 71
    Top = 38
    Width = 30
    Height = 12
    Alignment = taCenter
    AutoSize = False
    Caption = '0'
    Color = clWhite
    ParentColor = False
  end
  object PopupMenu1: TPopupMenu
    object N1: TMenuItem
      Caption = '静止時０表示'
      OnClick = N1Click
    end
    object N1Timer1: TMenuItem
      Caption = '1 Timer'
      OnClick = N1Timer1Click
    end
    object N2Timer1: TMenuItem
      Caption = '2 Timer'
      OnClick = N2Timer1Click
    end
    object N3Timer1: TMenuItem
      Caption = '3 Timer'
      OnClick = N3Timer1Click
    end
    object N4Timer1: TMenuItem
      Caption = '4 Timer'
      OnClick = N4Timer1Click
    end
    object N5Timer1: TMenuItem
      Caption = '5 Timer'
      OnClick = N5Timer1Click
    end
    object N6Timer1: TMenuItem
      Caption = '6 Timer'
      OnClick = N6Timer1Click
    end
    object N7Timer1: TMenuItem
      Caption = '7 Timer'
      OnClick = N7Timer1Click
    end
    object Close1: TMenuItem
      Caption = '終了'
      OnClick = Close1Click
    end
  end
  object HookTimer: TThreadTimer
    Interval = 350
    OnTimer = HookTimerTimer
    Priority = tpNormal
  end
  object RBtnX: TRBtn
    Left = 169
    Top = -1
    Width = 10
    Height = 9
    AutoSize = True
    Glyph1_off = file 'close.bmp'
    OnClick = RBtnXClick
  end
  object SoundBox1: TSoundBox
    Kind = rkMemory
    Data = file 'alarm.wav'
  end
  object SoundBox2: TSoundBox
    Kind = rkMemory
    Data = file 'close.wav'
    OnFinal = SoundBox2Final
  end
  object RBtn1: TRBtn
    Left = 1
    Top = 2
    Width = 34
    Height = 34
    Toggle = True
    Glyph1_off = file 'btn_off.bmp'
    Glyph2_on = file 'btn_on.bmp'
    OnMouseDown = RBtn1MouseDown
  end
  object RBtn2: TRBtn
    Left = 35
    Top = 2
    Width = 34
    Height = 34
    Toggle = True
    Glyph1_off = file 'btn_off.bmp'
    Glyph2_on = file 'btn_on.bmp'
    OnMouseDown = RBtn2MouseDown
  end
  object RBtn3: TRBtn
    Left = 69
    Top = 2
    Width = 34
    Height = 34
    Toggle = True
    Glyph1_off = file 'btn_off.bmp'
    Glyph2_on = file 'btn_on.bmp'
    OnMouseDown = RBtn3MouseDown
  end
  object RBtn4: TRBtn
    Left = 103
    Top = 2
    Width = 34
    Height = 34
    Toggle = True
    Glyph1_off = file 'btn_off.bmp'
    Glyph2_on = file 'btn_on.bmp'
    OnMouseDown = RBtn4MouseDown
  end
  object RBtn5: TRBtn
    Left = 137
    Top = 2
    Width = 34
    Height = 34
    Toggle = True
    Glyph1_off = file 'btn_off.bmp'
    Glyph2_on = file 'btn_on.bmp'
    OnMouseDown = RBtn5MouseDown
  end
  object Lb04: TLabel
    Left = 105
    Top = 38
    Width = 30
    Height = 12
    Alignment = taCenter
    AutoSize = False
    Caption = '0'
    Color = clWhite
    ParentColor = False
  end
  object Lb05: TLabel
    Left = 137
    Top = 38
    Width = 30
    Height = 12
    Alignment = taCenter
    AutoSize = False
    Caption = '0'
    Color = clWhite
    ParentColor = False
  end
  object ThreadTimer4: TThreadTimer
    Enabled = False
    OnTimer = ThreadTimer4Timer
    Priority = tpNormal
  end
  object ThreadTimer5: TThreadTimer
    Enabled = False
    OnTimer = ThreadTimer5Timer
    Priority = tpNormal
  end
end
