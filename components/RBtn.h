// A windowless image button with a look per Toggle state and one for the
// disabled state, drawn transparently over what lies beneath it.
#pragma once
#include "Region.h"

class TRBtn : public TShapedButton {
public:
    explicit TRBtn(TComponent* AOwner);

    // Only the look changes: one repaint, the region stays.
    void SetToggle(bool value);

protected:
    void Paint() override;
};

namespace Rbtn {
void Register();
}
