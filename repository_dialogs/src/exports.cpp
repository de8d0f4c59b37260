// Exported functions of ENTBOXES.
#include "qv/export.h"
