/*
 * Turns numbers of object types, events and property keys into names by indexing constant tables,
 * and an event name back into its number by scanning the same event table. An entry's index is its
 * number, so a new name goes at the end or into an empty slot.
 */
#include "name_tables.h"

#include <array>

#include "win/text.h"

namespace quorvue {

namespace {

// The array is sized by kLastObjectType: raising that without adding a name would leave null
// pointers at the end, from which no string_view can be built. The event and property tables
// depend on their constants in the same way.
constexpr std::array<const char*, kLastObjectType + 1> kObjectTypes = {
    "",         "WINDOW",     "EDITFIELD", "EDITBOX",  "PUSHBUTTON", "CHECKBOX",   "RADIOBUTTON",
    "GROUPBOX", "RADIOGROUP", "STATIC",    "LISTBOX",  "COMBOBOX",   "",           "BITMAP",
    "ICON",     "PUSHBMP",    "RADIOBMP",  "CHECKBMP", "EDITTABLE",  "HSCROLLBAR", "VSCROLLBAR",
    "MENU",     "STATUS",     "MDICLIENT", "RTFBOX",   "VBCONTROL",
};

constexpr std::array<const char*, kLastEvent + 1> kEvents = {
    "",          "BUTTONDOWN", "BUTTONUP", "CHANGED",   "CLICK",     "CLOSE",       "DBLCLK",
    "DROPDOWN",  "GOTFOCUS",   "CREATE",   "LOSTFOCUS", "MENU",      "SIZE",        "HSCROLL",
    "VSCROLL",   "POSCHANGED", "CHAR",     "COLSIZE",   "ACTIVATED", "INACTIVATED", "INSERTROW",
    "DELETEROW", "",           "",         "",          "",          "SELINIT",     "SELECT",
    "",          "DRAGINIT",   "DRAGOVER", "DETAIL",    "DDEPOKE",   "DDECOMMAND",  "DDEERROR",
    "DDEADVISE",
};

constexpr std::array<const char*, kLastProperty + 1> kProperties = {
    "",     "NAME", "TYPE",     "DFLT",     "CNCL",     "IFOC", "TBP",  "TBN",  "ARAD",
    "BRSH", "PEN",  "FONT",     "BMAP",     "MTBL",     "MISC", "CHCK", "VAL",  "PSS",
    "PSX",  "LEN",  "MDLG",     "FMNU",     "NIMG",     "STTS", "RPST", "BMPH", "IDLP",
    "WPL",  "WPH",  "ICO",      "SKIP",     "SCCH",     "PALT", "DLTX", "DLTY", "DSTF",
    "HCLO", "HCHI", "@PS_TBST", "@PS_HRRH", "@PS_LIST",
};

template <std::size_t N>
std::string_view entry(const std::array<const char*, N>& table, win::WORD n) {
    // The number is unsigned, so the upper bound is the only check needed.
    return n < N ? std::string_view(table[n]) : std::string_view();
}

}  // namespace

std::string_view object_type_name(win::WORD type) {
    return entry(kObjectTypes, type);
}
std::string_view event_name(win::WORD event) {
    return entry(kEvents, event);
}
std::string_view property_key(win::WORD property) {
    return entry(kProperties, property);
}

win::WORD event_number(std::string_view name) {
    // An empty name would otherwise match the first unnamed slot and be answered as 22.
    if (name.empty()) return 0;
    for (win::WORD n = 1; n <= kLastEvent; ++n)
        if (win::text::equal_nocase(name, kEvents[n])) return n;
    return 0;
}

}  // namespace quorvue
