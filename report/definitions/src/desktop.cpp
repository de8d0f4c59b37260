#include "desktop.h"

#include <map>

#include "internal.h"

namespace tpl {
namespace {

struct Desktop {
    std::map<std::string, WORD> messages;
    WORD next = 0xC000;
    std::string device;
    std::vector<std::pair<std::string, std::string>> boxes;
};

Desktop& desk() {
    static Desktop d;
    return d;
}

}  // namespace

namespace desktop {
void set_device(std::string value) {
    desk().device = std::move(value);
}
const std::vector<std::pair<std::string, std::string>>& message_boxes() {
    return desk().boxes;
}
void clear_message_boxes() {
    desk().boxes.clear();
}
}  // namespace desktop

WORD register_message(const char* name) {
    Desktop& d = desk();
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = d.messages.find(key);
    if (it != d.messages.end()) return it->second;
    return d.messages[key] = d.next++;
}

void show_message_box(const char* caption, std::string_view text, bool) {
    desk().boxes.emplace_back(caption, std::string(text));
}

std::string profile_string(const char* section, const char* key) {
    if (std::string_view(section) == "windows" && std::string_view(key) == "device")
        return desk().device;
    return {};
}

void fill_printer(tagPRINTERREC* printer) {
    // device,driver,port; ", " may also separate the second and third parts.
    const std::string value = profile_string("windows", "device");
    std::vector<std::string> parts;
    std::size_t p = 0;
    while (p <= value.size() && parts.size() < 3) {
        std::size_t c = value.find(',', p);
        if (c == std::string::npos) c = value.size();
        std::string part = value.substr(p, c - p);
        if (!parts.empty()) {
            while (!part.empty() && part.front() == ' ') part.erase(part.begin());
        }
        parts.push_back(part);
        p = c + 1;
        if (c == value.size()) break;
    }
    if (parts.size() < 3 || parts[0].empty() || parts[1].empty()) return;
    // The information context of any printer here is a 300 dpi raster printer.
    printer->logPixelsX = 300;
    printer->logPixelsY = 300;
    printer->technology = 2;
}

}  // namespace tpl
