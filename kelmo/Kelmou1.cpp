// The countdown window with 1 timer.
#include "Kelmou.h"

KELMO_DEFINE_FORM(1);
