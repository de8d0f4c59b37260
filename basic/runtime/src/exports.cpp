// Exported functions of VEKRUN11.
#include "qv/export.h"
