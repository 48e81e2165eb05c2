object FormT1: TFormT1
  Left = 20
  Top = 20
  Caption = 'Ombrel タイマー'
  ClientWidth = 42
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
  object Rgn1: TRgn
    Left = 0
    Top = 0
    Width = 42
    Height = 52
    AutoSize = True
    Transparent = True
    RgnBitmap = file 'facesw.bmp'
  end
  object Lb01: TLabel
    Left = 1
    Top = 38
    Width = 36
    Height = 12
    Alignment = taCenter
    AutoSize = False
    Caption = '0'
    Color = clWhite
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'ＭＳ ゴシック'
    Font.Style = []
    ParentColor = False
    ParentFont = False
  end
  object RBtnX: TRBtn
    Left = 33
    Top = -1
    Width = 10
    Height = 9
    AutoSize = True
    Glyph1_off = file 'close.bmp'
    OnClick = RBtnXClick
  end
  object RBtn1: TRBtn
    Left = 1
    Top = 2
    Width = 34
    Height = 34
    Toggle = False
    Glyph1_off = file 'swbtn_off.bmp'
    Glyph2_on = file 'swbtn_on.bmp'
    OnMouseDown = RBtn1MouseDown
  end
  object ThreadTimer1: TThreadTimer
    Enabled = False
    OnTimer = ThreadTimer1Timer
    Priority = tpNormal
  end
  object PopupMenu1: TPopupMenu
    AutoPopup = False
    object MStart1: TMenuItem
      Caption = 'Endスタート・ポーズ・リスタート Homeストップ・リセット'
      Checked = True
      GroupIndex = 1
      RadioItem = True
      OnClick = MStart1Click
    end
    object MStart2: TMenuItem
      Caption = 'End スタート・ポーズ・リスタート Homeリセット'
      GroupIndex = 1
      RadioItem = True
      OnClick = MStart2Click
    end
    object MStart3: TMenuItem
      Caption = 'End スタート・ストップ・リセット'
      GroupIndex = 1
      RadioItem = True
      OnClick = MStart3Click
    end
    object N2: TMenuItem
      Caption = '-------------------------------------'
      GroupIndex = 1
    end
    object N1301: TMenuItem
      Caption = '0秒'
      GroupIndex = 1
    end
    object N1: TMenuItem
      Caption = '-------------------------------------'
      GroupIndex = 2
    end
    object Close1: TMenuItem
      Caption = '終了'
      GroupIndex = 2
      OnClick = Close1Click
    end
  end
  object HookTimer: TThreadTimer
    Interval = 100
    OnTimer = HookTimerTimer
    Priority = tpHigher
  end
  object SoundBox2: TSoundBox
    Kind = rkMemory
    Data = file 'close.wav'
    OnFinal = SoundBox2Final
  end
end
