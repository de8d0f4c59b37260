// Exported functions of VEKCOM11.
#include "qv/export.h"
