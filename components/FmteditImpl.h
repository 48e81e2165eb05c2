// What the sources of the formatted-edit unit share among themselves and
// nothing outside the unit needs: the spin edits' character filter, the
// enumerations that more than one edit publishes, and small text and focus
// helpers.
#pragma once
#include <algorithm>
#include <bitset>
#include <string>

#include "Fmtedit.h"
#include "Forms.h"
#include "TypInfo.h"

namespace FmteditImpl {

// The spin edits' filter: the edit's own characters, and control characters
// but a line feed, and Enter only where it moves the focus on. A one-line
// box never takes a line break. Without the editor only control characters
// other than Backspace.
inline bool SpinCharValid(const std::bitset<256>& set, unsigned char k, bool enterNext, bool editorEnabled)
{
    bool valid = set.test(k) || (k < 32 && k != '\n' && (k != VK_RETURN || enterNext));
    if (!editorEnabled) valid = valid && k < 32 && k != VK_BACK;
    return valid;
}

// Defined in FmteditSpin.cpp.
extern const TEnumInfo AlignmentIdents;
extern const TEnumInfo OverWriteIdents;

inline bool IsDigitByte(unsigned char c) { return c >= '0' && c <= '9'; }

// Blanks and control characters off both ends.
inline std::string TrimText(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

inline void NextControl(TControl* c, bool previous)
{
    if (TForm* form = GetParentForm(c)) SendMessageA(form->Handle(), WM_NEXTDLGCTL, previous ? 1 : 0, 0);
}

// The platform's "%.*f" with DecimalSeparator as the point; a negative
// count of decimals counts as none.
inline std::string FixedText(double v, int decimals)
{
    std::string t = Format("%.*f", std::max(decimals, 0), v);
    std::replace(t.begin(), t.end(), '.', DecimalSeparator);
    return t;
}

}  // namespace FmteditImpl

// The unit's sources call these by their plain names, as file-local helpers.
using namespace FmteditImpl;
