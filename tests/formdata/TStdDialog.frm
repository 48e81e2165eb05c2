object StdDialog: TStdDialog
  Left = 191
  Top = 186
  Width = 300
  Height = 200
  Caption = 'タイマー設定'
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Constraints.MaxHeight = 191
  Constraints.MaxWidth = 293
  Constraints.MinHeight = 191
  Constraints.MinWidth = 293
  ActiveControl = OKBtn
  OnShow = FormShow
  OnActivate = FormActivate
  object OKBtn: TButton
    Left = 256
    Top = 137
    Width = 27
    Height = 21
    Caption = 'OK'
    ModalResult = 1
    TabOrder = 3
    OnClick = OKBtnClick
  end
  object CanselBtn: TButton
    Left = 220
    Top = 137
    Width = 33
    Height = 21
    Caption = '取消'
    Cancel = True
    Font.Charset = SHIFTJIS_CHARSET
    Font.Height = -12
    Font.Name = 'ＭＳ Ｐゴシック'
    ParentFont = False
    TabOrder = 0
  end
  object Spin1: TCSpinEdit
    Left = 148
    Top = 8
    Width = 81
    Height = 21
    Increment = 5
    MaxValue = 59
    MinValue = 0
    Value = 42
    TabOrder = 1
    OnChange = Spin1Change
  end
  object Edit1: TEdit
    Left = 20
    Top = 112
    Width = 241
    Height = 20
    Color = clInfoBk
    TabOrder = 2
    Text = 'C:\sound.wav'
  end
  object CheckBox1: TCheckBox
    Left = 4
    Top = 113
    Width = 13
    Height = 17
    Checked = True
    TabOrder = 4
    OnClick = CheckBox1Click
  end
  object RadioGroup2: TRadioGroup
    Left = 0
    Top = 132
    Width = 85
    Height = 29
    Hint = 'タイマー動作中にショートカットをクリックした時の処理'#13#10'0…無視　1…On/Off　2…タイマーをリセットして継続|タイマー動作中にショートカットをクリックした時の処理'
    Caption = 'ShortCut処理'
    Columns = 3
    Items = (
      '0'
      '1'
      '2')
    ItemIndex = 1
    ParentShowHint = False
    ShowHint = True
    TabOrder = 5
  end
  object GroupBox1: TGroupBox
    Left = 88
    Top = 132
    Width = 65
    Height = 29
    Caption = 'Ctr/Alt'
    TabOrder = 6
  end
  object OpenDialog1: TOpenDialog
    DefaultExt = '.wav'
    Filter = 'Wavファイル|*.wav'
    Options = [ofEnableSizing]
  end
end
