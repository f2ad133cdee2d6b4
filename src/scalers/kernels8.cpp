// The row kernels eight pixels at a time, for every machine.
#include "scalers/supereagle.h"
#include "scalers/super2xsai.h"
