// USER: everything of the window system in one include.
#pragma once

#include "win/atoms.h"
#include "win/control_constants.h"
#include "win/cursor.h"
#include "win/help.h"
#include "win/hooks.h"
#include "win/input.h"
#include "win/menu_constants.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/timers.h"
#include "win/types.h"
#include "win/window.h"
#include "win/window_constants.h"
