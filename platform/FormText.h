// Text form files, the form compiler's input. UTF-8 text:
//
//   object Form3: TForm3
//     Caption = 'Ombrel タイマー'      strings become Shift-JIS; '' is a quote
//     Hint = 'one'#13#10'two'           #n: the ASCII character n, joined to the quoted parts
//     Items = ('0' '1' 'N')             a string list
//     Font.Height = -12                 a sub-object's property
//     FormStyle = fsStayOnTop           enumeration, True/False, component or method name
//     Font.Style = [fsBold]             set
//     object Rgn1: TRgn
//       RgnBitmap = file 'face3.bmp'    a picture or a define-properties block from a file
//     end
//   end
#pragma once
#include <string>

#include "FormStream.h"
#include "SysUtils.h"

DECLARE_EXCEPTION(EParserError, Exception);

// fileName names the text in messages ("file(line): ...").
TFormObject ParseFormText(const std::string& utf8Text, const std::string& fileName = "");
