/*
 * Keeps the DDE links of windows: the link texts are stored as window properties, and the link
 * objects sit in a table under a number that the window carries. Property and method calls read
 * the texts, find or create the link object, and turn a change into connects, advise loops,
 * requests and pokes. The window's properties hold what was asked for, while the link object holds
 * the live conversation. A mode takes effect only once an item is known, so item and mode may be
 * set in either order. PM_DELETEDDELINK ends the object and its number but leaves the texts.
 */
#include "dde_links.h"

#include <cstdio>
#include <map>
#include <memory>

#include "property_request.h"
#include "win/global_lock.h"
#include "win/user.h"

namespace quorvue {

using namespace win;

namespace {

// Link objects by the number the object keeps in "_DDECH" (high word) and
// "_DDECL" (low word).
using LinkTable = std::map<DWORD, std::unique_ptr<DDECONTROLCLIENT>>;
// lasting keeps one holder for each type, so another use of it with this same map type would share
// this table.
LinkTable& links() {
    return lasting<LinkTable>();
}

DWORD next_link_number() {
    static DWORD last = 0x10000;
    do {
        ++last;
    } while (!LOWORD(last) || !HIWORD(last) || links().count(last));
    return last;
}

DWORD link_number(HWND hwnd) {
    // A window without a link gives 0, a number that next_link_number does not hand out, so
    // looking it up finds nothing.
    return MAKELONG(static_cast<WORD>(GetProp(hwnd, "_DDECL")),
                    static_cast<WORD>(GetProp(hwnd, "_DDECH")));
}

std::string stored_text(HWND hwnd, const char* key) {
    return block_text(GetProp(hwnd, key));
}

// Stores the text as a user property is stored (an empty text removes it) and
// answers the text it replaces.
std::string store_text(HWND hwnd, const char* key, const std::string& text) {
    // Removing the property makes the old block ours, so it can be read and then freed. The new
    // block belongs to the window only once SetProp succeeds.
    const HGLOBAL old = RemoveProp(hwnd, key);
    std::string previous = block_text(old);
    if (old) GlobalFree(old);
    if (!text.empty())
        if (const HGLOBAL block = new_text_block(text))
            if (!SetProp(hwnd, key, block)) GlobalFree(block);
    return previous;
}

// What a link mode asks of the link object once service, topic and item are
// known: a new conversation, the advise loop and the receiver.
void apply_mode(HWND hwnd, DDECONTROLCLIENT& link, int mode, const std::string& item) {
    // Connecting first also ends the old conversation, and with it the advise loop of a former
    // item. Only AUTO makes the window itself the receiver; HOT and WARM leave the change to the
    // advise event. The default branch takes both OFF and an invalid mode.
    switch (mode) {
        case kLinkHot:
        case kLinkWarm:
            link.Connect();
            link.StartAdvise(item, 0, mode == kLinkHot);
            link.SetReceiver(0);
            break;
        case kLinkCold:
            link.Connect();
            link.SetReceiver(0);
            break;
        case kLinkAuto:
            link.Connect();
            link.StartAdvise(item, 0, true);
            link.SetReceiver(hwnd);
            break;
        default:
            link.SetReceiver(0);
            link.StopAdvise(item, 0);
            break;
    }
}

std::string take_data_text(HDDEDATA data) {
    // The text is a copy, so the handle that RequestItem gave to its caller can be freed at once.
    std::string text = dde_data_text(data);
    if (data) DdeFreeDataHandle(data);
    return text;
}

}  // namespace

int PM_DDELINKMODE(const std::string& text) {
    if (text.empty() || text == "OFF") return kLinkOff;
    if (text == "HOT") return kLinkHot;
    if (text == "WARM") return kLinkWarm;
    if (text == "COLD") return kLinkCold;
    if (text == "AUTO") return kLinkAuto;
    // The match is exact: "hot" gives -1, which fails the tests for a mode above kLinkOff and
    // takes the default branch in apply_mode.
    return kLinkInvalid;
}

DDECONTROLCLIENT* existing_dde_link(HWND hwnd) {
    if (!hwnd) return nullptr;
    const auto found = links().find(link_number(hwnd));
    return found == links().end() ? nullptr : found->second.get();
}

DDECONTROLCLIENT* PM_GETDDELINK(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    if (DDECONTROLCLIENT* link = existing_dde_link(hwnd)) return link;
    const DWORD number = next_link_number();
    // The number is split over two properties. If either cannot be stored the window must not keep
    // half a number, and no object is made.
    if (!SetProp(hwnd, "_DDECH", HIWORD(number)) || !SetProp(hwnd, "_DDECL", LOWORD(number))) {
        RemoveProp(hwnd, "_DDECH");
        return nullptr;
    }
    auto& slot = links()[number];
    // The object is entered even when DDEML could not be initialized; its transactions then fail,
    // and later calls find this same object again.
    slot = std::make_unique<DDECONTROLCLIENT>(hwnd, APPCMD_CLIENTONLY);
    return slot.get();
}

void PM_DELETEDDELINK(HWND hwnd) {
    // The number has to be read before its properties are removed, as it is the only way from the
    // window to the table entry.
    const DWORD number = link_number(hwnd);
    RemoveProp(hwnd, "_DDECH");
    RemoveProp(hwnd, "_DDECL");
    const auto found = links().find(number);
    if (found == links().end()) return;
    // Out of the table first: ending the conversation runs a modal loop in
    // which nothing may reach the object any more.
    std::unique_ptr<DDECONTROLCLIENT> link = std::move(found->second);
    // The object is destroyed when link goes out of scope, after this erase; by then neither the
    // table nor the window's properties lead to it.
    links().erase(found);
}

std::string PM_DDEPROPERTY(HWND hwnd, const std::string& property, const std::string& value,
                           WORD mode) {
    if (!hwnd || !IsWindow(hwnd)) return {};
    const bool set = (mode & PR_SET) != 0;
    const std::string item = stored_text(hwnd, "DDEITEM");
    // Read before the branches store anything, so a set of DDELINK still has the item, and a set
    // of DDEITEM still has the mode, that was in force.
    const int currentMode = PM_DDELINKMODE(stored_text(hwnd, "DDELINK"));

    if (property == "DDESERVICE" || property == "DDETOPIC") {
        if (!set) return stored_text(hwnd, property.c_str());
        std::string previous = store_text(hwnd, property.c_str(), value);
        // The setter reconnects at once but starts no advise loop; setting DDEITEM or DDELINK
        // afterwards does that through apply_mode.
        if (DDECONTROLCLIENT* link = PM_GETDDELINK(hwnd)) {
            if (property == "DDESERVICE")
                link->SetService(value);
            else
                link->SetTopic(value);
        }
        return previous;
    }
    if (property == "DDEITEM") {
        if (!set) return item;
        std::string previous = store_text(hwnd, "DDEITEM", value);
        // Catches up on a mode that was set first: DDELINK "HOT" without an item is only stored,
        // and setting DDEITEM then connects and starts the loop.
        if (currentMode > kLinkOff)
            if (DDECONTROLCLIENT* link = PM_GETDDELINK(hwnd))
                apply_mode(hwnd, *link, currentMode, value);
        return previous;
    }
    if (property == "DDELINK") {
        if (!set) return stored_text(hwnd, "DDELINK");
        std::string previous = store_text(hwnd, "DDELINK", value);
        // Without an item there is nothing to advise on, so the mode is only stored until DDEITEM
        // is set.
        if (!item.empty())
            if (DDECONTROLCLIENT* link = PM_GETDDELINK(hwnd))
                apply_mode(hwnd, *link, PM_DDELINKMODE(value), item);
        return previous;
    }
    if (property == "DDEDATA") {
        if (item.empty() || currentMode == kLinkOff) return {};
        DDECONTROLCLIENT* link = PM_GETDDELINK(hwnd);
        if (!link) return {};
        // The request goes before the poke, so a set answers the value the server had until then.
        // A get stops after the request.
        std::string before = take_data_text(link->RequestItem(item, 0));
        if (set) link->PokeItem(item, value, 0, CF_TEXT);
        return before;
    }
    if (property == "DDECOMMAND") {
        // A command uses a link that is already there and does not make one, since a new object
        // would have no conversation to send it on.
        if (DDECONTROLCLIENT* link = existing_dde_link(hwnd)) link->ExecuteCommand(value);
        return {};
    }
    if (property == "DDEERROR") {
        if (set) return {};
        DDECONTROLCLIENT* link = PM_GETDDELINK(hwnd);
        if (!link) return {};
        char text[16];
        // Reading the error resets it in DDEML. The buffer is ample: the largest 32-bit value has
        // 10 digits and a zero.
        std::snprintf(text, sizeof text, "%u", link->LastError());
        return text;
    }
    return {};
}

std::string PM_DDEMETHOD(HWND hwnd, const std::string& method, const std::string& text) {
    if (!hwnd || !IsWindow(hwnd)) return {};
    const std::string item = stored_text(hwnd, "DDEITEM");
    // A method needs all three texts, while the properties above can be set one at a time.
    if (stored_text(hwnd, "DDESERVICE").empty() || stored_text(hwnd, "DDETOPIC").empty() ||
        item.empty())
        return {};
    if (method == "DDECOMMAND") {
        if (DDECONTROLCLIENT* link = existing_dde_link(hwnd)) link->ExecuteCommand(text);
        return {};
    }
    DDECONTROLCLIENT* link = PM_GETDDELINK(hwnd);
    if (!link) return {};
    // "abc" goes as 3 bytes. An empty text passes size 0, which PokeItem turns into 1, so a single
    // zero byte is sent.
    if (method == "DDEPOKE") {
        // The text without its zero.
        if (!text.empty())
            link->PokeItem(item, text, static_cast<DWORD>(text.size()), CF_TEXT);
        else
            link->PokeItem(item, text, 0, CF_TEXT);
        return {};
    }
    if (method == "DDEREQUEST") return take_data_text(link->RequestItem(item, 0));
    return {};
}

void PM_SETUPDDELINK(HWND hwnd, const std::string& service, const std::string& topic,
                     const std::string& item, const std::string& link) {
    if (service.empty() && topic.empty() && item.empty() && link.empty()) return;
    // The mode comes last because it needs the other three. With a service, a topic and "HOT"
    // given, the link connects three times, each connect ending the conversation before it, and
    // the advise loop starts on the last.
    if (!service.empty()) {
        store_text(hwnd, "DDESERVICE", service);
        if (DDECONTROLCLIENT* l = PM_GETDDELINK(hwnd)) l->SetService(service);
    }
    if (!topic.empty()) {
        store_text(hwnd, "DDETOPIC", topic);
        if (DDECONTROLCLIENT* l = PM_GETDDELINK(hwnd)) l->SetTopic(topic);
    }
    if (!item.empty()) store_text(hwnd, "DDEITEM", item);
    if (!link.empty()) {
        store_text(hwnd, "DDELINK", link);
        const int mode = PM_DDELINKMODE(link);
        if (mode > kLinkOff)
            if (DDECONTROLCLIENT* l = PM_GETDDELINK(hwnd)) apply_mode(hwnd, *l, mode, item);
    }
}

}  // namespace quorvue
