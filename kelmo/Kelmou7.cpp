// The countdown window with 7 timers.
#include "Kelmou.h"

KELMO_DEFINE_FORM(7);
