// Exported functions of LYT.
#include "qv/export.h"
