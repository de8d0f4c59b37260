// Outline lists fed item texts, directives and stored blocks as the engine
// might send them: every directive is expanded or refused, never read past
// its text, and every operation keeps the two stored blocks in step with the
// list box. Byte 1 stands for FIELD_MARK and byte 2 for the tab character;
// the first byte picks the operations.
#include <cstddef>
#include <cstdint>
#include <string>

#include "control_methods.h"
#include "object_registry.h"
#include "outline_list.h"
#include "property_request.h"
#include "qv/marks.h"
#include "server_setup.h"
#include "win/controls.h"
#include "win/user.h"
#include "win/window.h"
#include "window_builder.h"

namespace {

win::HWND outline_list() {
    static win::HWND list = 0;
    if (list && win::IsWindow(list)) return list;
    // A form with one outline list, built as the engine builds it.
    const std::string definition = quorvue::fuzzing::form_definition("O") +
                                   "\xFEO.L\xFD\xFDLISTBOX\xFDO\xFD"
                                   "0\xFD"
                                   "0\xFD"
                                   "200\xFD"
                                   "150\xFD\xFD"
                                   "1\xFD"
                                   "1\xFD"
                                   "0\xFD"
                                   "256";
    quorvue::PM_CREATEFROMDEFINITIONS(definition, 1);
    list = quorvue::find_object("O.L");
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvue::fuzzing::start_presentation_server();
    const win::HWND list = outline_list();
    if (!list) return 0;
    const std::uint8_t pick = size ? data[0] : 0;
    std::string text;
    for (std::size_t i = size ? 1 : 0; i < size; ++i)
        text += data[i] == 1 ? qv::FIELD_MARK : data[i] == 2 ? '\t' : static_cast<char>(data[i]);

    // Directives of every item, straight from the text.
    quorvue::Outline o;
    for (std::string_view item : qv::split(text, qv::FIELD_MARK))
        o.items.push_back(
            {1, quorvue::outline_level(std::string(item), pick & 1), std::string(item)});
    for (std::size_t k = 0; k < o.items.size(); ++k) quorvue::expand_directives(o, k);

    // The same items in a list box, shown, opened, closed and edited.
    quorvue::PM_SETOUTLINE(list, text, qv::FIELD_MARK);
    quorvue::PM_SHOWOUTLINE(list, 0, (pick & 2) ? 0 : 255);
    const long count = static_cast<long>(win::SendMessage(list, win::LB_GETCOUNT, 0, 0));
    for (long p = 1; p <= count && p < 8; ++p) {
        quorvue::PM_SHOWOUTLINE(list, p, (pick & 4) ? -1 : pick % 3);
        quorvue::PM_OUTLINEITEMINFO(list, p);
    }
    quorvue::control_method(
        list, quorvue::OT_LISTBOX, "INSERT_EX",
        std::string(1, static_cast<char>('0' + pick % 4)) + qv::PART_MARK + text);
    quorvue::control_method(
        list, quorvue::OT_LISTBOX, "INSERT",
        std::string(1, static_cast<char>('0' + pick % 5)) + qv::PART_MARK + text);
    quorvue::control_method(list, quorvue::OT_LISTBOX, "DELETE_EX",
                            std::string(1, static_cast<char>('0' + (pick >> 4) % 4)));
    quorvue::control_method(list, quorvue::OT_LISTBOX, "DELETE",
                            std::string(1, static_cast<char>('0' + (pick >> 2) % 4)));
    quorvue::PM_SHOWOUTLINE(list, -1, -1);
    quorvue::PM_GETOUTLINE(list);

    // Blocks written as user properties, any bytes at all.
    quorvue::PM_OBJECTPROPERTY("O.L", (pick & 8) ? "@PS_HRRH" : "@PS_LIST", text, quorvue::PR_SET);
    if (const std::optional<quorvue::Outline> stored = quorvue::load_outline(list))
        for (std::size_t k = 0; k < stored->items.size() && k < 16; ++k)
            quorvue::expand_directives(*stored, k);
    quorvue::PM_SHOWOUTLINE(list, 1, -1);
    quorvue::PM_OUTLINEITEMINFO(list, 1);
    return 0;
}
