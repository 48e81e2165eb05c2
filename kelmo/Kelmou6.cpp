// The countdown window with 6 timers.
#include "Kelmou.h"

KELMO_DEFINE_FORM(6);
