object FmtEditForm: TFmtEditForm
  Left = 120
  Top = 100
  Width = 300
  Height = 372
  Caption = 'Fmtedit 編集の見本'
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  BorderStyle = bsSingle
  object Label1: TLabel
    Left = 8
    Top = 12
    Caption = '整数'
  end
  object IntEdit1: TIntEdit
    Left = 96
    Top = 8
    Width = 80
    Height = 21
    MaxValue = 999
    MinValue = 0
    Value = 42
    Alignment = taRightJustify
    AlignmentV = 1
    EditModes = [imArrowWrap]
    TabOrder = 0
  end
  object Label2: TLabel
    Left = 8
    Top = 40
    Caption = '小数'
  end
  object FloatEdit1: TFloatEdit
    Left = 96
    Top = 36
    Width = 80
    Height = 21
    Increment = 0.25
    MaxValue = 100.0
    MinValue = -100.0
    Value = 12.5
    Alignment = taRightJustify
    AlignmentV = 1
    EditModes = [femArrowWrap]
    TabOrder = 1
  end
  object Label3: TLabel
    Left = 8
    Top = 68
    Caption = '桁区切り'
  end
  object GroupEdit: TFmtEdit
    Left = 96
    Top = 64
    Width = 120
    Height = 21
    Text = '1234567'
    Alignment = taRightJustify
    FmtKind = fkInt
    FmtModes = [fmStrictRange, fmIllegalBeep, fmThousands]
    MaxValue = '99999999'
    MinValue = '0'
    TabOrder = 2
  end
  object Label4: TLabel
    Left = 8
    Top = 96
    Caption = 'はい/いいえ'
  end
  object YesNoEdit: TFmtEdit
    Left = 96
    Top = 92
    Width = 24
    Height = 21
    MaxLength = 1
    Text = 'Y'
    FmtKind = fkYesNo
    TabOrder = 3
  end
  object Label5: TLabel
    Left = 8
    Top = 124
    Caption = '日付'
  end
  object DateFmtEdit: TFmtEdit
    Left = 96
    Top = 120
    Width = 80
    Height = 21
    MaxLength = 10
    Text = '2008/12/03'
    FmtKind = fkDate
    FmtModes = [fmStrictRange, fmIllegalBeep, fmEnterNext]
    MaxValue = '2099/12/31'
    MinValue = '2000/01/01'
    TabOrder = 4
  end
  object Label6: TLabel
    Left = 8
    Top = 152
    Caption = '時刻'
  end
  object TimeFmtEdit: TFmtEdit
    Left = 96
    Top = 148
    Width = 64
    Height = 21
    MaxLength = 8
    Text = '10:20:30'
    FmtKind = fkTime
    TabOrder = 5
  end
  object Label7: TLabel
    Left = 8
    Top = 180
    Caption = '16進のみ'
  end
  object HexEdit: TFmtEdit
    Left = 96
    Top = 176
    Width = 80
    Height = 21
    CharCase = ecUpperCase
    Text = 'C0FFEE'
    FmtKind = fkAppoint
    ValidChars = '0123456789ABCDEF'
    TabOrder = 6
  end
  object Label8: TLabel
    Left = 8
    Top = 208
    Caption = '選択'
  end
  object SelEdit1: TSelEdit
    Left = 96
    Top = 204
    Width = 96
    Height = 21
    Value = 'b'
    SelectStr = 'a:Apple,b:Banana,c:Cherry'
    TabOrder = 7
  end
  object Label9: TLabel
    Left = 8
    Top = 236
    Caption = '日付 (選択)'
  end
  object DateEdit1: TDateEdit
    Left = 96
    Top = 232
    Width = 120
    Height = 21
    Date = 39785.0
    CustomFormat = 'yyyy/MM/dd'
    MaxDate = 40178.0
    MinDate = 39448.0
    TabOrder = 8
  end
  object Label10: TLabel
    Left = 8
    Top = 264
    Caption = '時刻 (選択)'
  end
  object TimeEdit1: TTimeEdit
    Left = 96
    Top = 260
    Width = 120
    Height = 21
    Date = 39785.0
    Time = 0.5
    CustomFormat = 'HH:mm:ss'
    EditModes = [dmEnterNext]
    MaxTime = 0.7083333333333334
    MinTime = 0.375
    TabOrder = 9
  end
  object OKBtn: TButton
    Left = 208
    Top = 300
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    TabOrder = 10
    OnClick = OKBtnClick
  end
end
