object OwnDemo: TOwnDemo
  Left = 60
  Top = 60
  BorderStyle = bsNone
  Caption = 'own controls'
  ClientWidth = 420
  ClientHeight = 200
  Color = 14344676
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
    HotLightDepth = 40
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
    Left = 172
    Top = 10
    Height = 150
    Max = 100
    Position = 42
    TabOrder = 0
  end
  object CBIPool1: TCBIPool
    Left = 400
    Top = 4
    Glyph1_off = file 'glyph_off.bmp'
    Glyph2_on = file 'glyph_on.bmp'
    Glyph3_xxx = file 'glyph_xxx.bmp'
    Glyph4_off_in = file 'glyph_off_in.bmp'
    Glyph5_on_in = file 'glyph_on_in.bmp'
  end
  object CBtn1: TCBtn
    Left = 222
    Top = 10
    Pool = CBIPool1
    TabOrder = 1
    TabStop = True
  end
  object CBtn2: TCBtn
    Left = 222
    Top = 40
    Checked = True
    Pool = CBIPool1
  end
  object CBtn3: TCBtn
    Left = 222
    Top = 70
    Enabled = False
    Pool = CBIPool1
  end
  object Btn1: TBtn
    Left = 272
    Top = 10
    Glyph1_off = file 'glyph_off.bmp'
    Glyph2_on = file 'glyph_on.bmp'
    Glyph4_off_in = file 'glyph_off_in.bmp'
    OnClick = Btn1Click
  end
  object EllipsisEdit1: TEllipsisEdit
    Left = 210
    Top = 160
    Width = 200
    Text = 'C:\alarm.wav'
    EllipsisHint = 'ファイルを選ぶ'
    TabOrder = 2
    OnEllipsisClick = EllipsisEdit1EllipsisClick
  end
end
