/*
 * Parses UTF-8 form text into a TFormObject tree by recursive descent. ParseFormText builds a
 * TTextParser and calls Form, which reads one root object and rejects anything after it. Object
 * reads the "object Name: Class" header, then loops over property assignments and nested objects
 * until "end". Value picks a string, list, set, number or identifier by the first character it
 * sees. All steps share one position and one line counter, so each error names the file and the
 * line where parsing stopped; quoted text is converted to Shift-JIS as it is read.
 */
#include "FormText.h"

#include <windows.h>

#include <cmath>

namespace {

bool IsIdentStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

class TTextParser {
public:
    TTextParser(const std::string& text, const std::string& fileName) : FText(text), FFile(fileName)
    {
        // A leading UTF-8 byte order mark is passed over so that it is not read as part of the
        // first word.
        if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;
    }

    TFormObject Form()
    {
        TFormObject form = Object();
        Skip();
        // After the root's closing end, only blanks and line breaks may follow.
        if (FPos < FText.size()) Error("フォームの終わりの後に余分なテキストがあります");
        return form;
    }

private:
    [[noreturn]] void Error(const std::string& msg) { throw EParserError(Where() + ": " + msg); }
    std::string Where() const
    {
        // Gives, for example, "Unit1.txt(12)"; with no file name a fixed word takes the file's
        // place, and the number is the line Skip last reached.
        return (FFile.empty() ? std::string("フォーム") : FFile) + "(" + std::to_string(FLine) + ")";
    }
    unsigned char Peek() const { return FPos < FText.size() ? static_cast<unsigned char>(FText[FPos]) : 0; }

    void Skip()
    {
        while (FPos < FText.size()) {
            char c = FText[FPos];
            // Counting each '\n' keeps FLine right for messages; '\r' is skipped as a blank, so a
            // CRLF pair counts as one line.
            if (c == '\n')
                ++FLine;
            else if (c != ' ' && c != '\t' && c != '\r')
                break;
            ++FPos;
        }
    }

    // An identifier, with dots inside when dotted is set (property paths).
    std::string Ident(bool dotted, const char* what)
    {
        Skip();
        if (!IsIdentStart(Peek())) Error(Format("%s がありません", what));
        size_t start = FPos;
        // A dot is taken only when an identifier start follows it, so "Font.Height" is one word,
        // while a dot at the end of a word stops the word.
        while (IsIdentStart(Peek()) || IsDigit(Peek()) ||
               (dotted && Peek() == '.' && FPos + 1 < FText.size() &&
                IsIdentStart(static_cast<unsigned char>(FText[FPos + 1]))))
            ++FPos;
        return FText.substr(start, FPos - start);
    }

    void Expect(char c)
    {
        Skip();
        if (Peek() != static_cast<unsigned char>(c)) Error(Format("'%c' がありません", c));
        ++FPos;
    }

    TFormObject Object()
    {
        Skip();
        TFormObject obj;
        // The position is taken before the object keyword, so messages about this object point at
        // its first line.
        obj.Where = Where();
        if (!SameIdent(Ident(false, "object"), "object")) Error("object がありません");
        obj.Name = Ident(false, "コンポーネント名");
        Expect(':');
        obj.ClassName = Ident(false, "クラス名");
        while (true) {
            std::string word = Ident(true, "プロパティか object か end");
            if (SameIdent(word, "end")) return obj;
            if (SameIdent(word, "object")) {
                // The word "object" is put back so that the nested Object call reads its own
                // header; Ident has just consumed exactly those characters.
                FPos -= word.size();
                obj.Children.push_back(Object());
                continue;
            }
            Expect('=');
            // Properties keep their source order, and a repeated name is kept twice.
            obj.Props.emplace_back(word, Value());
        }
    }

    TFormValue Value()
    {
        Skip();
        TFormValue v;
        unsigned char c = Peek();
        // '#' also starts a string, since a string may begin with a character code such as #13.
        if (c == '\'' || c == '#') {
            v.Kind = TFormValue::fvString;
            v.Str = String();
        } else if (c == '(') {
            // A string list: strings separated by blanks or line breaks.
            ++FPos;
            v.Kind = TFormValue::fvList;
            while (true) {
                Skip();
                // "()" gives an fvList with no items.
                if (Peek() == ')') break;
                if (Peek() != '\'' && Peek() != '#') Error("リストの文字列がありません");
                v.Items.push_back(String());
            }
            ++FPos;
        } else if (c == '[') {
            ++FPos;
            v.Kind = TFormValue::fvSet;
            Skip();
            // "[]" gives an fvSet with no elements.
            if (Peek() == ']') {
                ++FPos;
                return v;
            }
            while (true) {
                v.Items.push_back(Ident(false, "集合の要素"));
                Skip();
                if (Peek() == ']') break;
                Expect(',');
            }
            ++FPos;
        } else if (c == '-' || c == '+' || IsDigit(c)) {
            v = Number();
        } else {
            // Any other value must be an identifier. True, False and file are recognised; any
            // other word stays an fvIdent, such as fsStayOnTop.
            std::string word = Ident(false, "値");
            if (SameIdent(word, "True"))
                v.Kind = TFormValue::fvTrue;
            else if (SameIdent(word, "False"))
                v.Kind = TFormValue::fvFalse;
            else if (SameIdent(word, "file")) {
                Skip();
                if (Peek() != '\'' && Peek() != '#') Error("file の後にファイル名がありません");
                v.Kind = TFormValue::fvFile;
                v.Str = String();
            } else {
                v.Kind = TFormValue::fvIdent;
                v.Str = word;
            }
        }
        return v;
    }

    // An integer, or a decimal number with a point or an exponent (1.5, -2E3).
    TFormValue Number()
    {
        TFormValue v;
        size_t start = FPos;
        bool negative = Peek() == '-';
        if (Peek() == '-' || Peek() == '+') ++FPos;
        if (!IsDigit(Peek())) Error("数値が正しくありません");
        int64_t mag = 0;
        bool big = false;
        while (IsDigit(Peek())) {
            mag = mag * 10 + (Peek() - '0');
            // Far beyond every property's range, and far from overflowing.
            if (mag > 0xFFFFFFFFll) big = true, mag = 0;
            ++FPos;
        }
        if (Peek() == '.' || Peek() == 'e' || Peek() == 'E') {
            const char* end = nullptr;
            // The text from start, sign included, is read again as a float with '.' as the decimal
            // point, and FPos moves to where that read ended.
            long double f = ReadFloatPrefix(FText.c_str() + start, '.', &end);
            FPos = static_cast<size_t>(end - FText.c_str());
            // A letter or a second point straight after the number (1.5x, 1.2.3), or a value that
            // is not finite, is rejected.
            if (IsIdentStart(Peek()) || Peek() == '.' || !std::isfinite(static_cast<double>(f)))
                Error("数値が正しくありません");
            v.Kind = TFormValue::fvFloat;
            v.Float = static_cast<double>(f);
            return v;
        }
        if (big) Error("数値が大きすぎます");
        if (IsIdentStart(Peek())) Error("数値が正しくありません");
        // For "-12": negative is set, mag is 12, and Int becomes -12. mag is at most 0xFFFFFFFF
        // here, so negating it is exact.
        v.Int = negative ? -mag : mag;
        return v;
    }

    // Quoted parts and character codes written together ('one'#13#10'two'):
    // '' inside quotes stands for one quote, #n is the ASCII character n.
    // The UTF-8 text becomes Shift-JIS, what the programs hold at run time.
    std::string String()
    {
        std::string result;
        while (Peek() == '\'' || Peek() == '#') {
            if (Peek() == '#') {
                ++FPos;
                if (!IsDigit(Peek())) Error("文字コードが正しくありません");
                int code = 0;
                while (IsDigit(Peek())) {
                    code = code * 10 + (Peek() - '0');
                    // The check runs at every digit. #200 fails once the code reaches 200, and
                    // leading zeros are allowed, so #065 gives 65.
                    if (code > 127) Error("文字コードが ASCII ではありません");
                    ++FPos;
                }
                result += static_cast<char>(code);
                continue;
            }
            ++FPos;
            std::string utf8;
            while (true) {
                // A string cannot span lines: reaching the end of the text or a line break before
                // the closing quote is an error.
                if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r') Error("文字列が閉じていません");
                char c = FText[FPos++];
                if (c == '\'') {
                    // A doubled quote adds one quote and skips the second; a single quote ends
                    // this quoted part.
                    if (Peek() != '\'') break;
                    ++FPos;
                }
                utf8 += c;
            }
            // Each quoted part is converted on its own; #n codes are added to the result
            // unconverted.
            result += ToShiftJis(utf8);
        }
        return result;
    }

    std::string ToShiftJis(const std::string& utf8)
    {
        // An empty part returns early, because the conversion calls below reject zero-length
        // input.
        if (utf8.empty()) return utf8;
        // This call only measures the UTF-8 text and checks it; the second call fills the buffer
        // sized from its count.
        int n =
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        if (n <= 0) Error("文字列が UTF-8 ではありません");
        std::wstring wide(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
        BOOL lost = FALSE;
        // 932 is the Shift-JIS code page. With WC_NO_BEST_FIT_CHARS and the lost flag, a character
        // that has no exact mapping is an error and is never replaced by a near match.
        int m = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), n, nullptr, 0, nullptr, &lost);
        if (m <= 0 || lost) Error("文字列に Shift-JIS にない文字があります");
        std::string sjis(static_cast<size_t>(m), '\0');
        WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), n, &sjis[0], m, nullptr, nullptr);
        return sjis;
    }

    // A reference to the caller's text, which must outlive the parser; ParseFormText uses the
    // parser within a single expression.
    const std::string& FText;
    std::string FFile;
    size_t FPos = 0;
    int FLine = 1;
};

}  // namespace

TFormObject ParseFormText(const std::string& utf8Text, const std::string& fileName)
{
    return TTextParser(utf8Text, fileName).Form();
}
