// Property requests of the engine ("$G" get, "$S" set): the request text taken
// apart into objects, properties and values, each object resolved and asked,
// and the answers joined into the one reply.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win/types.h"

namespace quorvue {

constexpr win::WORD PR_GET = 1;
constexpr win::WORD PR_SET = 2;
constexpr win::WORD PR_MORE = 4;  // further objects follow

// The longest joined reply.
constexpr std::size_t kMaxPropertyReply = 65280;

// One object's share of a request.
struct PropertyCall {
    std::string object;
    std::string property;
    std::string value;
    win::WORD mode = 0;
    bool operator==(const PropertyCall&) const = default;
};

// The calls a request text (what follows "$G" or "$S") stands for; empty when
// the text is malformed.
std::vector<PropertyCall> split_property_request(const std::string& text, win::WORD mode);

// The answers of several objects joined by RECORD_MARK; nothing when the
// joined text would pass the limit.
std::optional<std::string> join_property_replies(const std::vector<std::string>& replies);

// Answers a property request with exactly one reply.
void PM_PROPERTYREQUEST(win::LPSTR text, win::WORD request, win::WORD mode);

// The answer of one object's property (empty for an unknown object or property).
std::string PM_OBJECTPROPERTY(const std::string& object, const std::string& property,
                              const std::string& value, win::WORD mode);

// The object a name stands for: low word the window, high word its type;
// SYSTEM (0, 0xFF00), CLIPBOARD (0, 0xFE00); 0 when there is none.
win::DWORD PM_FINDOBJECT(const std::string& name);

// The object's name (at most 60 characters); with strip, without its instance
// part ("W*2.C" gives "W.C", "W*2" gives "W").
std::string PM_GETOBJECTNAME(win::HWND hwnd, bool strip);

// The properties of windows and controls (control_properties.cpp).
std::string window_property(win::HWND hwnd, win::WORD type, const std::string& property,
                            const std::string& value, win::WORD mode);

}  // namespace quorvue
