// Exported functions of DICTKIT.
#include "qv/export.h"
