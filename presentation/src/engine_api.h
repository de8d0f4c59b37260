// The engine request API and the engine shell, as Quorvue calls them.
#pragma once

#include "engine/hlvcapi.h"
#include "engine/hlvshell.h"
