// Exported functions of HLVDEBUG.
#include "qv/export.h"
