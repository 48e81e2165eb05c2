// The formatted-edit unit: its classes are registered here. The unit's
// sources stand beside this one, a class family to a file: FmteditConv.cpp
// (conversion functions and message language), FmteditSpin.cpp (spin-edit
// base and integer edit), FmteditFormat.cpp and FmteditFormatKeys.cpp (the
// formatted edit), FmteditFloat.cpp, FmteditSel.cpp and FmteditDate.cpp.
#include "Fmtedit.h"

#include "TypInfo.h"

void Fmtedit::Register()
{
    // Only a form designer would put these on its component palette.
}

// Form resources name these classes; the programs register them at start.
static const TClassRegistration<TRevisedSpinEdit, TIntEdit, TFmtEdit, TFloatEdit, TSelEdit, TDateTimeEdit, TDateEdit,
                                TTimeEdit>
    kzFmteditClasses;
