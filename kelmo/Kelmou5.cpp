// The countdown window with 5 timers.
#include "Kelmou.h"

KELMO_DEFINE_FORM(5);
