// The countdown window with 2 timers.
#include "Kelmou.h"

KELMO_DEFINE_FORM(2);
