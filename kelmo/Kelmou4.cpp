// The countdown window with 4 timers.
#include "Kelmou.h"

KELMO_DEFINE_FORM(4);
