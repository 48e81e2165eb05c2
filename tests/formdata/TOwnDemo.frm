object OwnDemo: TOwnDemo
  Left = 60
  Top = 60
  BorderStyle = bsNone
  Caption = 'own controls'
  ClientWidth = 420
  ClientHeight = 200
  Color = 14737632
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  object ClearButton1: TClearButton
    Left = 10
    Top = 10
    Caption = 'OK'
    Picture = file 'clearbtn.bmp'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWhite
    Font.Height = -16
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    OnClick = ClearButton1Click
  end
  object ClearButton2: TClearButton
    Left = 10
    Top = 60
    Caption = '無効'
    Enabled = False
    Picture = file 'clearbtn.bmp'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWhite
    Font.Height = -16
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
  end
  object ClearPanel1: TClearPanel
    Left = 10
    Top = 120
    ParentDrag = True
    Picture = file 'clearpanel.bmp'
    object Label1: TLabel
      Left = 24
      Top = 14
      Caption = 'ここをドラッグ'
      Transparent = True
      Font.Charset = SHIFTJIS_CHARSET
      Font.Color = clWhite
      Font.Height = -12
      Font.Name = 'ＭＳ Ｐゴシック'
      Font.Style = []
      ParentFont = False
    end
  end
  object DigitBar1: TDigitBar
    Left = 130
    Top = 10
    Height = 150
    Max = 100
    Position = 42
    TabOrder = 0
  end
end
