// The row kernels eight pixels at a time, for every machine.
#include "presentation/scalers/supereagle.h"
#include "presentation/scalers/super2xsai.h"
