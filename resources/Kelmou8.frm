object FormX: TFormX
  Left = 191
  Top = 186
  Width = 293
  Height = 191
  Caption = 'タイマー設定'
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  OnCreate = FormCreate
  OnShow = FormShow
  OnActivate = FormActivate
  object OKBtn: TButton
    Left = 256
    Top = 137
    Width = 27
    Height = 21
    Caption = 'OK'
    TabOrder = 0
    OnClick = OKBtnClick
  end
  object CanselBtn: TButton
    Left = 220
    Top = 137
    Width = 33
    Height = 21
    Caption = '取消'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = []
    ParentFont = False
    TabOrder = 6
    OnClick = CanselBtnClick
  end
  object IntEdit1: TIntEdit
    Left = 12
    Top = 8
    Width = 37
    Height = 21
    Alignment = taRightJustify
    AlignmentV = 1
    MinValue = 0
    ParentColor = False
    TabOrder = 1
    TabStop = True
    OnChange = IntEdit1Change
  end
  object IntEdit2: TIntEdit
    Left = 80
    Top = 8
    Width = 49
    Height = 21
    Alignment = taRightJustify
    AlignmentV = 1
    MinValue = 0
    ParentColor = False
    TabOrder = 2
    TabStop = True
    OnChange = IntEdit2Change
  end
  object IntEdit3: TIntEdit
    Left = 148
    Top = 8
    Width = 81
    Height = 21
    Alignment = taRightJustify
    AlignmentV = 1
    MinValue = 0
    ParentColor = False
    TabOrder = 3
    TabStop = True
    OnChange = IntEdit3Change
  end
  object Label1: TLabel
    Left = 52
    Top = 13
    Width = 24
    Height = 12
    Caption = '時間'
  end
  object Label2: TLabel
    Left = 132
    Top = 13
    Width = 12
    Height = 12
    Caption = '分'
  end
  object Label3: TLabel
    Left = 232
    Top = 13
    Width = 12
    Height = 12
    Caption = '秒'
  end
  object TimeLbl: TLabel
    Left = 12
    Top = 36
    Width = 269
    Height = 16
    Alignment = taCenter
    AutoSize = False
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -16
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = []
    ParentFont = False
    Caption = '秒 数 ＝ 0'
  end
  object CrearBtn: TButton
    Left = 252
    Top = 8
    Width = 25
    Height = 21
    Caption = '消'
    TabOrder = 4
    OnClick = CrearBtnClick
  end
  object FukkiBtn: TButton
    Left = 186
    Top = 137
    Width = 29
    Height = 21
    Caption = '戻す'
    TabOrder = 5
    OnClick = FukkiBtnClick
  end
  object m1Btn: TButton
    Left = 12
    Top = 56
    Width = 37
    Height = 21
    Caption = '１分'
    TabOrder = 7
    TabStop = False
    OnClick = m1BtnClick
  end
  object m3Btn: TButton
    Left = 56
    Top = 56
    Width = 37
    Height = 21
    Caption = '３分'
    TabOrder = 8
    TabStop = False
    OnClick = m3BtnClick
  end
  object m5Btn: TButton
    Left = 100
    Top = 56
    Width = 37
    Height = 21
    Caption = '５分'
    TabOrder = 9
    TabStop = False
    OnClick = m5BtnClick
  end
  object m15Btn: TButton
    Left = 144
    Top = 56
    Width = 37
    Height = 21
    Caption = '１５分'
    TabOrder = 10
    TabStop = False
    OnClick = m15BtnClick
  end
  object m30Btn: TButton
    Left = 188
    Top = 56
    Width = 37
    Height = 21
    Caption = '３０分'
    TabOrder = 11
    TabStop = False
    OnClick = m30BtnClick
  end
  object h2Btn: TButton
    Left = 232
    Top = 56
    Width = 45
    Height = 21
    Caption = '２時間'
    TabOrder = 12
    TabStop = False
    OnClick = h2BtnClick
  end
  object RadioGroup1: TRadioGroup
    Left = 0
    Top = 80
    Width = 285
    Height = 29
    Caption = 'ショートカット'
    Columns = 11
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'ＭＳ ゴシック'
    Font.Style = []
    Items = (
      '0'
      '1'
      '2'
      '3'
      '4'
      '5'
      '6'
      '7'
      '8'
      '9'
      'N')
    ParentFont = False
    TabOrder = 13
  end
  object CheckBox1: TCheckBox
    Left = 4
    Top = 113
    Width = 13
    Height = 17
    TabOrder = 14
    OnClick = CheckBox1Click
  end
  object OpenDialog1: TOpenDialog
    DefaultExt = '.wav'
    Filter = 'Wavファイル|*.wav'
    Options = [ofEnableSizing]
  end
  object Edit1: TEdit
    Left = 20
    Top = 112
    Width = 241
    Height = 20
    TabOrder = 15
  end
  object SanBtn: TButton
    Left = 263
    Top = 112
    Width = 17
    Height = 20
    Caption = '←'
    TabOrder = 16
    OnClick = SanBtnClick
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
    ParentShowHint = False
    ShowHint = True
    TabOrder = 17
  end
  object TekiyoBtn: TButton
    Left = 156
    Top = 137
    Width = 29
    Height = 21
    Caption = '適用'
    TabOrder = 18
    OnClick = TekiyoBtnClick
  end
  object RadioGroup3: TRadioGroup
    Left = 88
    Top = 132
    Width = 65
    Height = 29
    Hint = 'ショートカットプレフィクスが'#13#10'C→Ctrl か A→Alt かを指定|ショートカットプレフィクスがCtrl か Alt かを指定'
    Caption = 'Ctr/Alt'
    Columns = 2
    Items = (
      'C'
      'A')
    ParentShowHint = False
    ShowHint = True
    TabOrder = 19
  end
end
