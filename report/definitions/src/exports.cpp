// Exported functions of TPL.
#include "qv/export.h"
