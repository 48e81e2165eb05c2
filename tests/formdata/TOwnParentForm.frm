object OwnParentForm: TOwnParentForm
  Left = 40
  Top = 40
  BorderStyle = bsNone
  ClientWidth = 300
  ClientHeight = 120
  Color = 3186736
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clNavy
  Font.Height = -15
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  object Follower: TClearButton
    Left = 10
    Top = 10
    Caption = 'A'
    ParentColor = True
    ParentFont = True
  end
  object OwnLook: TClearButton
    Left = 100
    Top = 10
    Caption = 'B'
    Color = clRed
    Font.Height = -20
  end
  object Panel: TClearPanel
    Left = 10
    Top = 60
    Caption = 'C'
    ParentColor = True
    ParentFont = True
  end
end
