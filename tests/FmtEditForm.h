// The test form of the formatted edits (tests/formdata/TFmtEditForm.frm): one
// edit of every kind, read from its compiled form data.
#pragma once
#include "Fmtedit.h"
#include "Forms.h"
#include "StdCtrls.h"

class TFmtEditForm : public TForm {
public:
    explicit TFmtEditForm(TComponent* AOwner);

    TIntEdit* IntEdit1 = nullptr;
    TFloatEdit* FloatEdit1 = nullptr;
    TFmtEdit* GroupEdit = nullptr;  // an integer with thousands separators
    TFmtEdit* YesNoEdit = nullptr;
    TFmtEdit* DateFmtEdit = nullptr;
    TFmtEdit* TimeFmtEdit = nullptr;
    TFmtEdit* HexEdit = nullptr;  // restricted to hexadecimal digits
    TSelEdit* SelEdit1 = nullptr;
    TDateEdit* DateEdit1 = nullptr;
    TTimeEdit* TimeEdit1 = nullptr;
    TButton* OKBtn = nullptr;

    int OKClicks = 0;
    void OKBtnClick(TObject* Sender);
};
