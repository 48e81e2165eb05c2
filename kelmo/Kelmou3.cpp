// The countdown window with 3 timers.
#include "Kelmou.h"

KELMO_DEFINE_FORM(3);
