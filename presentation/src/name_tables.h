// The presentation server's three name tables: object types (PSOBJTYPE),
// events (PSEVENT) and the keys of the window properties of engine-built
// objects (PSPROP). Names and numbers are seen by the engine.
#pragma once

#include <string_view>

#include "win/types.h"

namespace quorvue {

// Events.
enum PSEVENT : win::WORD {
    EV_BUTTONDOWN = 1,
    EV_BUTTONUP = 2,
    EV_CHANGED = 3,
    EV_CLICK = 4,
    EV_CLOSE = 5,
    EV_DBLCLK = 6,
    EV_DROPDOWN = 7,
    EV_GOTFOCUS = 8,
    EV_CREATE = 9,
    EV_LOSTFOCUS = 10,
    EV_MENU = 11,
    EV_SIZE = 12,
    EV_HSCROLL = 13,
    EV_VSCROLL = 14,
    EV_POSCHANGED = 15,
    EV_CHAR = 16,
    EV_COLSIZE = 17,
    EV_ACTIVATED = 18,
    EV_INACTIVATED = 19,
    EV_INSERTROW = 20,
    EV_DELETEROW = 21,
    EV_SELINIT = 26,
    EV_SELECT = 27,
    EV_DRAGINIT = 29,
    EV_DRAGOVER = 30,
    EV_DETAIL = 31,
    EV_DDEPOKE = 32,
    EV_DDECOMMAND = 33,
    EV_DDEERROR = 34,
    EV_DDEADVISE = 35,
};

constexpr win::WORD kLastObjectType = 25;
constexpr win::WORD kLastEvent = 35;
constexpr win::WORD kLastProperty = 40;

// The name of an object type, event or property key; empty for a number
// without a name (0, 12 for types, 22 to 25 and 28 for events) or past the table.
std::string_view object_type_name(win::WORD type);
std::string_view event_name(win::WORD event);
std::string_view property_key(win::WORD property);

// The number of an event name, compared without regard to case; 0 for none.
win::WORD event_number(std::string_view name);

}  // namespace quorvue
