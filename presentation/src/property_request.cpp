/*
 * Turns one request text into calls on single objects, asks each object in turn and sends the
 * joined answers back through reply_request. PM_PROPERTYREQUEST drives this path: the text is
 * split, PM_FINDOBJECT resolves each name to a window or a built-in object, and a name it does not
 * know is tried as a menu item. The type in the high word then picks the property routine.
 */
#include "property_request.h"

#include <cstring>
#include <string_view>

#include "definition.h"
#include "menu_items.h"
#include "object_registry.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "system_properties.h"
#include "user_text.h"
#include "win/controls.h"
#include "win/window.h"

namespace quorvue {

namespace {

// A list of RECORD_MARK items read one at a time.
class ItemCursor {
  public:
    // Holds only a view, so the string behind the list must outlive the cursor.
    explicit ItemCursor(std::string_view list) : list_(list) {}
    // An empty list still has one empty item. Once the last item is taken the position is npos,
    // and next or rest must not be called again, since substr throws on a start past the end.
    bool left() const { return at_ != std::string_view::npos; }
    std::string next() {
        const std::size_t end = list_.find(qv::RECORD_MARK, at_);
        std::string item(list_.substr(at_, end == std::string_view::npos ? end : end - at_));
        at_ = end == std::string_view::npos ? end : end + 1;
        return item;
    }
    std::string rest() {
        std::string item(list_.substr(at_));
        at_ = std::string_view::npos;
        return item;
    }

  private:
    std::string_view list_;
    std::size_t at_ = 0;
};

}  // namespace

// Pairs objects with properties and values by position. With / for PART_MARK and a comma for
// RECORD_MARK, "/A,B/P,Q,R/1" gives A the property P, the value 1 and PR_MORE, then B the property
// "Q,R" and the value 1 again.
std::vector<PropertyCall> split_property_request(const std::string& text, win::WORD mode) {
    if (text.empty() || text[0] != qv::PART_MARK) return {};
    const std::size_t objectsEnd = text.find(qv::PART_MARK, 1);
    // The text must go on after the second mark; a third mark and the values are optional.
    if (objectsEnd == std::string::npos || objectsEnd + 1 >= text.size()) return {};
    const std::string objects = text.substr(1, objectsEnd - 1);
    const std::size_t propertiesEnd = text.find(qv::PART_MARK, objectsEnd + 1);
    const std::string properties = text.substr(
        objectsEnd + 1,
        propertiesEnd == std::string::npos ? std::string::npos : propertiesEnd - objectsEnd - 1);
    const std::string values =
        propertiesEnd == std::string::npos ? std::string() : text.substr(propertiesEnd + 1);

    std::vector<PropertyCall> calls;
    const std::vector<std::string_view> names = qv::split(objects, qv::RECORD_MARK);
    // A single object gets both lists whole, with the marks still in them.
    if (names.size() == 1) {
        calls.push_back({objects, properties, values, mode});
        return calls;
    }
    ItemCursor property(properties);
    ItemCursor value(values);
    const bool noValues = values.empty();
    std::string currentProperty, currentValue;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        if (!last) {
            // A list that runs out leaves its last item standing for the objects that follow.
            if (property.left()) currentProperty = property.next();
            if (!noValues && value.left()) currentValue = value.next();
        } else {
            // The last object takes what is left, marks included, so surplus items are not lost.
            if (property.left()) currentProperty = property.rest();
            if (!noValues && value.left()) currentValue = value.rest();
        }
        calls.push_back({std::string(names[i]), currentProperty, currentValue,
                         static_cast<win::WORD>(last ? mode : mode | PR_MORE)});
    }
    return calls;
}

// The length is tested with the mark counted in and before anything is appended; exactly
// kMaxPropertyReply still passes. No replies give an empty text, not nothing.
std::optional<std::string> join_property_replies(const std::vector<std::string>& replies) {
    std::string joined;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const std::size_t length = joined.size() + (i ? 1 : 0) + replies[i].size();
        if (length > kMaxPropertyReply) return std::nullopt;
        if (i) joined += qv::RECORD_MARK;
        joined += replies[i];
    }
    return joined;
}

// A registered name whose window has been destroyed falls through to the built-in names. The full
// name is used for windows, its first 60 characters for the others.
win::DWORD PM_FINDOBJECT(const std::string& name) {
    if (const win::HWND hwnd = registered_window(name); hwnd && win::IsWindow(hwnd))
        return static_cast<win::DWORD>(win::MAKELONG(hwnd, object_type_of(hwnd)));
    const std::string shortName = name.substr(0, kObjectNameMax);
    if (shortName.find('.') == std::string::npos) {
        if (shortName == "SYSTEM") return 0xFF000000u;
        if (shortName == "CLIPBOARD") return 0xFE000000u;
    }
    return 0;  // menu items come with the menus
}

std::string PM_GETOBJECTNAME(win::HWND hwnd, bool strip) {
    std::string name = object_name(hwnd).substr(0, kObjectNameMax);
    if (!strip) return name;
    const std::size_t star = name.find('*');
    const std::size_t dot = name.find('.');
    // A star behind the first dot is not the window's instance part: "W.C*2" comes back unchanged.
    if (star == std::string::npos || (dot != std::string::npos && dot < star)) return name;
    if (dot == std::string::npos) return name.substr(0, star);
    return name.substr(0, star) + name.substr(dot);
}

std::string PM_OBJECTPROPERTY(const std::string& object, const std::string& property,
                              const std::string& value, win::WORD mode) {
    const win::DWORD found = PM_FINDOBJECT(object);
    if (!found) {
        win::HGLOBAL table = 0;
        const win::WORD item = find_menu_item(object, table);
        return item ? PM_MENUITEMPROPERTY(table, item, property, value, mode) : std::string();
    }
    const win::WORD type = win::HIWORD(found);
    // These two types come with window 0, so they must be caught before window_property.
    if (type == 0xFF00) return PM_SYSTEMPROPERTY(property, value, mode);
    if (type == 0xFE00) return PM_CLIPBOARDPROPERTY(property, value, mode);
    return window_property(win::LOWORD(found), type, property, value, mode);
}

// A malformed text gives no calls and so an empty reply; the request is answered all the same.
void PM_PROPERTYREQUEST(win::LPSTR text, win::WORD request, win::WORD mode) {
    const std::vector<PropertyCall> calls = split_property_request(text ? text : "", mode);
    std::vector<std::string> replies;
    for (const PropertyCall& call : calls)
        replies.push_back(PM_OBJECTPROPERTY(call.object, call.property, call.value, call.mode));
    // A single reply is not held to the limit, as nothing is joined. Several that would pass it
    // are answered with an empty text.
    const std::optional<std::string> joined = replies.size() == 1
                                                  ? std::optional<std::string>(replies[0])
                                                  : join_property_replies(replies);
    const std::string reply = joined.value_or(std::string());
    reply_request(request, reply.c_str(), static_cast<win::DWORD>(reply.size()));
}

}  // namespace quorvue
