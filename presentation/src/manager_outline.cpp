/*
 * Fills the entity outline from engine answers and searches it. A load replaces the outline
 * control, either with storages, families and types or with a plain list of types and their
 * flagged entities; in the first form classes and entities are fetched when an item is expanded.
 * Filled items are marked as loaded so that they are not filled twice. The type lists kept here
 * come from AM_LOADTYPES and later turn native names into display names for the special views and
 * the Find dialog, so a type view has to be loaded before those. The dialog leaves its choice in
 * shared variables, which Find Next uses again.
 */
#include "manager_outline.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "common_api.h"
#include "entboxes/entboxes.h"
#include "main_window.h"
#include "manager_bars.h"
#include "manager_menus.h"
#include "manager_messages.h"
#include "manager_state.h"
#include "qv/marks.h"
#include "startup.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/message_box.h"
#include "win/user.h"

namespace quorvue {

namespace {

// nativeTypes and displayTypes run in parallel: position n of one names the same type as position
// n of the other, so they must be changed together. allAppTypes is the answer for an empty
// application name, appTypes the one for the application being loaded.
std::string nativeTypes, displayTypes, allAppTypes, appTypes;
std::string findType, findText;
win::WORD findOptions = 0;
// The most type groups a special view shows; reading of the answer stops at the type that would
// need one more.
constexpr std::size_t kSpecialSlots = 40;

// An engine answer as text ("" and false when none came).
bool run(const std::string& command, const char* rows, const char* fields, std::string* out) {
    // Only a rows text that is empty but not null selects the whole-block reading, which keeps the
    // zero bytes parse_pairs splits at; otherwise the text ends at its first zero. The engine's
    // block is copied and freed here. On false, *out is left as it was.
    win::WORD status = 0;
    char* answer = QVCRUNCOMMAND(command.c_str(), rows, fields, &status);
    if (!answer) return false;
    if (rows && !*rows)
        *out = std::string(answer_bytes(answer));
    else
        *out = answer;
    QVCFREE(answer);
    return true;
}

// An argument in single quotes, its embedded quotes doubled.
std::string q(const char* text) {
    return "'" + qv::quote_argument(text ? text : "") + "'";
}

bool in_list(std::string_view list, std::string_view item) {
    for (std::string_view part : qv::split(list, qv::FIELD_MARK))
        if (part == item) return true;
    return false;
}

// Finds the name's position among the native names and returns the display name at that position.
// With native names A, B, C and display names Alpha, Beta, Gamma, "B" is at 2 and gives "Beta".
// *found tells an unknown name from one whose display name is empty.
std::string from_list(std::string_view list, std::string_view native, std::string_view display,
                      std::string_view name, bool* found) {
    (void)list;
    std::size_t at = 1;
    for (std::string_view part : qv::split(native, qv::FIELD_MARK)) {
        if (part == name) {
            *found = true;
            return std::string(qv::field(display, qv::FIELD_MARK, at));
        }
        ++at;
    }
    *found = false;
    return {};
}

void clear_combo() {
    if (hwndTypeCombo) win::SendMessage(hwndTypeCombo, win::CB_RESETCONTENT, 0, 0);
}

// The old outline is destroyed before the new one is made, so after a failure hOutline is null and
// the caller must stop there.
bool make_outline() {
    if (hOutline) TRVDESTROYOUTLINE(hOutline);
    hOutline =
        static_cast<win::HWND>(TRVCREATEOUTLINE(hwndOutliner, "AppOlnr", 5, 1, levelBitmaps));
    if (!hOutline) {
        AM_MESSAGEBOX(hwndMain, 19, kManagerCaption, win::MB_OK);
        return false;
    }
    return true;
}

// With inherited entities the engine is asked with an empty application name, whichever
// application is open.
const char* application_or_inherited(const char* application) {
    return appSettings.inherit_entities ? "" : (application ? application : "");
}

}  // namespace

std::string_view answer_bytes(const char* answer) {
    if (!answer) return {};
    // The length comes from the memory block, because a string length would end at the zero after
    // the first name of a pair list. A pointer with no global block behind it is read up to its
    // first zero.
    const win::HGLOBAL block = win::GlobalHandle(answer);
    const win::DWORD size = block ? win::GlobalSize(block) : 0;
    // The block holds the answer and its terminator.
    return size ? std::string_view(answer, size - 1) : std::string_view(answer);
}

std::vector<std::pair<std::string, std::string>> parse_pairs(std::string_view bytes) {
    std::vector<std::pair<std::string, std::string>> pairs;
    auto next = [&](std::string* out) {
        // Takes the text up to the next zero and drops both. Without a zero it takes the rest and
        // leaves bytes empty, so the loop below is sure to end.
        const std::size_t end = bytes.find('\0');
        *out = std::string(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    };
    while (!bytes.empty()) {
        std::string name, value;
        next(&name);
        // An empty name ends the list, so zeros after the last pair do not become empty pairs:
        // A\0x\0B\0y\0\0 gives (A, x) and (B, y). An empty value is kept.
        if (name.empty()) break;
        next(&value);
        pairs.emplace_back(std::move(name), std::move(value));
    }
    return pairs;
}

const std::string* AM_PAIRVALUE(std::string_view name,
                                const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [n, v] : pairs)
        if (n == name) return &v;
    return nullptr;
}

const std::string& native_type_names() {
    return nativeTypes;
}
const std::string& display_type_names() {
    return displayTypes;
}

// Until AM_LOADTYPES runs again, name lookups find nothing and no type counts as belonging to the
// application.
void free_outline_lists() {
    nativeTypes.clear();
    displayTypes.clear();
    allAppTypes.clear();
    appTypes.clear();
}

// Splits entries of the form native name, VALUE_MARK, display name into the two parallel lists. A
// separator is added between entries even when a name is empty, which keeps the positions equal;
// that is why a flag, not an empty list, marks the first entry.
void AM_SPLITTYPES(const char* answer, std::string* native, std::string* display) {
    native->clear();
    display->clear();
    bool first = true;
    for (std::string_view entry : qv::split(answer ? answer : "", qv::FIELD_MARK)) {
        if (!first) {
            *native += qv::FIELD_MARK;
            *display += qv::FIELD_MARK;
        }
        first = false;
        *native += qv::field(entry, qv::VALUE_MARK, 1);
        *display += qv::field(entry, qv::VALUE_MARK, 2);
    }
}

void AM_LOADTYPES(const char* application) {
    auto fetch = [](const char* app, std::string* out) {
        char* list = QVCGETENTITYTYPES(app);
        *out = list ? list : "";
        if (list) QVCFREE(list);
    };
    fetch("", &allAppTypes);
    fetch(application ? application : "", &appTypes);
    std::string answer;
    // If this command fails, the native and display names of the previous load stay in use.
    if (run("RUN GET_ALL_TYPES " + q("") + ", 1", qv::kFieldMarkText, qv::kValueMarkText, &answer))
        AM_SPLITTYPES(answer.c_str(), &nativeTypes, &displayTypes);
}

// Builds the outline down to its types and fills the type combo with the same types. It returns 0
// only when the outline cannot be created; a failed repository query still returns 1, with an
// error row in place of the storages.
win::WORD AM_LOADTYPEVIEW(const char* application, win::WORD view, win::WORD keepDrawingOff) {
    if (!make_outline()) return 0;
    AM_LOADTYPES(application);
    clear_combo();
    // The last search belonged to the outline just replaced. With findType empty, Find Next does
    // nothing until Find has been used again.
    findType.clear();
    findText.clear();
    findOptions = 0;

    std::string allowed;
    if (view == kViewPreferences) {
        // A missing setting counts as "*", which allows every native type. Any other setting is a
        // comma list, turned into a FIELD_MARK list because in_list splits at that mark.
        const std::string setting = appSettings.outline_types ? appSettings.outline_types : "*";
        if (setting == "*") {
            allowed = nativeTypes;
        } else {
            allowed = setting;
            std::replace(allowed.begin(), allowed.end(), ',', qv::FIELD_MARK);
        }
    } else {
        allowed = appSettings.inherit_entities ? allAppTypes : appTypes;
    }
    if (keepDrawingOff) TRVSETREDRAW(hOutline, win::FALSE);

    std::string storagesText, familiesText;
    const bool haveStorages = run("RUN GET_REPOS_STORAGE_NAMES '' ", "", "", &storagesText);
    const bool haveFamilies = run("RUN GET_REPOS_TYPE_FAMILIES " + q(""), "", "", &familiesText);
    const auto storages = parse_pairs(storagesText);
    const auto families = parse_pairs(familiesText);
    win::WORD out = 0;
    if (!haveStorages || !haveFamilies || storages.empty() || families.empty()) {
        TRVINSERTITEM(hOutline, -1, "QXXRF", "<Repository Load Error>", 0, 1, 0, 0, 0, &out);
        TRVENDUPDATE(hOutline);
        TRVSETSELINDEX(hwndOutliner, 0);
        return 1;
    }
    for (const auto& [storage, description] : storages) {
        std::string typesText;
        if (!run("RUN QVNOTES_GET_REPOS_TYPES " + q(storage.c_str()), "", "", &typesText)) continue;
        // The storage and family rows are inserted only when their first allowed type turns up, so
        // a storage or family without one leaves no empty branch. The order storage, family, type
        // has to stay, since each insertion only states its level, not its parent.
        bool storageMade = false;
        for (const auto& [family, typeList] : parse_pairs(typesText)) {
            const std::string* familyDescription = AM_PAIRVALUE(family, families);
            bool familyMade = false;
            for (std::string_view type : qv::split(typeList, ',')) {
                if (type.empty() || !in_list(allowed, type)) continue;
                bool known = false;
                const std::string display =
                    from_list(allowed, nativeTypes, displayTypes, type, &known);
                if (!storageMade) {
                    TRVINSERTITEM(hOutline, -1, storage.c_str(), description.c_str(), 0, 1, 0, 0, 0,
                                  &out);
                    storageMade = true;
                }
                if (!familyMade) {
                    TRVINSERTITEM(hOutline, -1, family.c_str(),
                                  familyDescription ? familyDescription->c_str() : nullptr, 1, 1, 0,
                                  0, 0, &out);
                    familyMade = true;
                }
                const std::string name(type);
                TRVINSERTITEM(hOutline, -1, name.c_str(), known ? display.c_str() : nullptr, 2, 0,
                              0, 0, 0, &out);
                // A type listed under several families gets one row in each but a single combo
                // entry: a negative answer means the name is not there yet. The 0xFFFF makes the
                // search start at the top of the combo. Types without a known display name stay
                // out of it.
                if (known && hwndTypeCombo &&
                    win::SendMessage(hwndTypeCombo, win::CB_FINDSTRINGEXACT, 0xFFFF,
                                     reinterpret_cast<win::LPARAM>(display.c_str())) < 0)
                    win::SendMessage(hwndTypeCombo, win::CB_ADDSTRING, 0,
                                     reinterpret_cast<win::LPARAM>(display.c_str()));
            }
        }
    }
    if (hwndTypeCombo) win::SendMessage(hwndTypeCombo, win::CB_SETCURSEL, 0, 0);
    TRVENDUPDATE(hOutline);
    TRVSETSELINDEX(hwndOutliner, 0);
    if (const win::WORD selected = TRVGETSELITEM(hwndOutliner)) AM_SETSTATUS(0, selected, 0);
    return 1;
}

// Shows the entities carrying one flag, C, D or E by view, grouped by type. The answer's keys have
// the form application*type*class*name; they are sorted into groups first, and the outline is
// built from the groups afterwards.
win::WORD AM_LOADSPECIALVIEW(win::HWND, win::WORD view) {
    std::string command =
        appSettings.inherit_entities
            ? std::string("RUN R_GET_REPOS_ENTITY_FLAGS '', '', ")
            : "RUN R_GET_REPOS_ENTITY_FLAGS " + q(appLogin.application) + ", '', ";
    command += view == kViewCheckedOut ? "'C'" : view == kViewDocument ? "'D'" : "'E'";
    std::string answer;
    if (!run(command, nullptr, qv::kFieldMarkText, &answer) || answer.empty()) return 0;

    std::vector<std::string> slots;
    std::string types;
    std::string previous;
    bool any = false;
    for (std::string_view entry : qv::split(answer, qv::FIELD_MARK)) {
        const std::string_view key = qv::field(entry, qv::VALUE_MARK, 1);
        if (qv::count_parts(key, '*') < 4) continue;  // not a whole key
        const std::string type(qv::field(key, '*', 2));
        // A new group starts whenever the type differs from that of the key before. Keys X*T1*K*a,
        // X*T1*K*b and X*T2*K*c give the types T1 and T2 and two slots, with two keys and one key.
        // The flag is needed because previous starts out empty and could equal an empty first
        // type.
        if (!any || type != previous) {
            if (slots.size() == kSpecialSlots) break;
            slots.emplace_back();
            if (!types.empty()) types += qv::FIELD_MARK;
            types += type;
            previous = type;
            any = true;
        }
        std::string& list = slots.back();
        if (!list.empty()) list += qv::FIELD_MARK;
        list += key;
    }
    // Up to here the old outline is untouched, so a failed command or an answer without a whole
    // key leaves the current view on screen.
    if (slots.empty()) return 0;

    if (!make_outline()) return 0;
    TRVSETREDRAW(hOutline, win::FALSE);
    if (!TRVLOADLIST(hOutline, 0, 0, types.c_str(), 2, qv::FIELD_MARK, 1, nullptr)) {
        AM_MESSAGEBOX(hwndMain, 20, kManagerCaption, win::MB_OK);
        TRVSETREDRAW(hOutline, win::TRUE);
        return 0;
    }
    std::string collected;
    std::size_t at = 0;
    // Walks the types in the order in which the slots were made, so slots[at] holds the keys of
    // this type. The two must stay equally long and in the same order.
    for (std::string_view type : qv::split(types, qv::FIELD_MARK)) {
        const std::string name(type);
        const win::WORD item = TRVFINDITEM(hOutline, name.c_str(), 2);
        bool known = false;
        const std::string display = from_list({}, nativeTypes, displayTypes, type, &known);
        if (known) {
            TRVSETITEMTEXT(hOutline, item, display.c_str());
            if (!collected.empty()) collected += qv::FIELD_MARK;
            collected += display;
        }
        // Entities sit at level 4, so a null class is put at level 3 to carry them. The call hands
        // back no item, hence the lookup of the new child.
        TRVADDCHILDREN(hOutline, item, kNullClass, 3, qv::FIELD_MARK, 1, nullptr);
        const win::WORD klass = TRVFINDCHILD(hOutline, item, kNullClass);
        TRVCLEARCHILDREN(hOutline, klass);
        TRVADDCHILDREN(hOutline, klass, slots[at++].c_str(), 4, qv::FIELD_MARK, 1, nullptr);
        // Marks the type as filled, so that AM_EXPANDITEM returns at once and does not add the
        // type's other entities to the flagged ones.
        TRVSETITEMFLAGS(hOutline, item, trv::kChildrenLoaded);
    }
    clear_combo();
    if (hwndTypeCombo && !collected.empty()) {
        QVCFILLCOMBO(hwndRibbon, kComboId, collected.c_str(), qv::FIELD_MARK, 0);
        win::SendMessage(hwndTypeCombo, win::CB_SETCURSEL, 0, 0);
    }
    TRVENDUPDATE(hOutline);
    TRVSETSELINDEX(hwndOutliner, 0);
    AM_SETSTATUS(0, TRVGETSELITEM(hwndOutliner), 0);
    TRVSETREDRAW(hOutline, win::TRUE);
    TRVREPAINT(hOutline);
    return 1;
}

// Fetches the entity names of one class. A null answer brings up a message box and a beep, an
// empty one just a beep, and both return 0. The word array that comes with the names is freed
// unread; flags are asked for separately by AM_ENTITYFLAGS.
win::WORD AM_LOADENTITIES(const char* application, const char* type, const char* klass,
                          std::string* list, std::vector<win::DWORD>* flags) {
    flags->clear();
    list->clear();
    const char* app = application_or_inherited(application);
    std::uint32_t* words = nullptr;
    char* entities = CMLOADREPOSITORYNONSYSENTITY(app, type, klass, 0, &words, 0);
    if (words) QVCFREE(words);
    if (!entities) {
        AM_MESSAGEBOX(hwndMain, 14, kManagerCaption, win::MB_OK);
        win::MessageBeep(0);
        return 0;
    }
    *list = entities;
    QVCFREE(entities);
    if (list->empty()) {
        win::MessageBeep(0);
        return 0;
    }
    if (!appSettings.show_flags) {
        // One zero per name, so the flags match the list in length even when they are not shown.
        flags->assign(qv::count_parts(*list, qv::FIELD_MARK), 0);
        return 1;
    }
    return AM_ENTITYFLAGS(*list, application, type, klass, flags);
}

// Turns the letters after the pattern into bits: E is 1, C is 2, D is 4, so "EC" gives 3. A
// missing pattern gives 0.
win::DWORD AM_FLAGLETTERS(std::string_view answer, std::string_view pattern) {
    const std::size_t at = answer.find(pattern);
    if (at == std::string_view::npos) return 0;
    std::string_view letters = answer.substr(at + pattern.size());
    // The letters end at the next FIELD_MARK, so those of the following entry are not counted, and
    // at 20 characters at the latest.
    letters = letters.substr(0, std::min(letters.find(qv::FIELD_MARK), std::size_t{20}));
    win::DWORD word = 0;
    if (letters.find('E') != std::string_view::npos) word |= 1;
    if (letters.find('C') != std::string_view::npos) word |= 2;
    if (letters.find('D') != std::string_view::npos) word |= 4;
    return word;
}

win::WORD AM_ENTITYFLAGS(const std::string& list, const char* application, const char* type,
                         const char* klass, std::vector<win::DWORD>* flags) {
    // Each entity is looked up under application*type*class*name, the key form of the engine's
    // answer; a null part becomes an empty one and keeps its star.
    const std::string prefix = std::string(application ? application : "") + "*" +
                               (type ? type : "") + "*" + (klass ? klass : "") + "*";
    const std::string command =
        appSettings.inherit_entities
            ? "RUN R_GET_REPOS_ENTITY_FLAGS '', " + q(type) + ", ['E','C','D']"
            : "RUN R_GET_REPOS_ENTITY_FLAGS " + q(application) + ", " + q(type) + ", ['E','C','D']";
    // A command that ran without an answer means no entity has a flag; only a
    // failed one leaves the entities unlisted.
    win::WORD status = 0;
    char* text = QVCRUNCOMMAND(command.c_str(), nullptr, qv::kFieldMarkText, &status);
    flags->clear();
    if (!text && status != 0) return 0;
    const std::string answer = text ? text : "";
    if (text) QVCFREE(text);
    // Each entry of the answer found by its key once, so that a list of many
    // entities is not searched again for each of them.
    std::unordered_map<std::string_view, std::string_view> entries;
    // The map holds views into answer, which must stay alive and unchanged until the flags are
    // worked out. If a key comes twice, emplace keeps the first entry. Entries without a
    // VALUE_MARK carry no letters and are left out.
    for (std::string_view entry : qv::split(answer, qv::FIELD_MARK)) {
        const std::size_t mark = entry.find(qv::VALUE_MARK);
        if (mark != std::string_view::npos) entries.emplace(entry.substr(0, mark), entry);
    }
    // Goes by the list, not by the answer, so that flag n belongs to name n when both are passed
    // to TRVADDCHILDREN. A name without an entry gets 0.
    for (std::string_view name : qv::split(list, qv::FIELD_MARK)) {
        const std::string key = prefix + std::string(name);
        const auto it = entries.find(key);
        flags->push_back(it == entries.end() ? 0
                                             : AM_FLAGLETTERS(it->second, key + qv::VALUE_MARK));
    }
    return 1;
}

// Fetches what lies below an item, by its level. Storages and families already have their children
// and just return 1; a type gets its classes, or its entities if it has none; a class gets its
// entities. 0 means that nothing was added, which includes an item filled earlier.
win::WORD AM_EXPANDITEM(win::HWND outline, win::WORD item, const tagAPPLOGINREC& login, int level) {
    const char* application = login.application ? login.application : "";
    if (level == 0 || level == 1) return 1;
    const char* name = TRVGETITEMTEXT(outline, item);
    if (!name) return 0;
    const std::string itemName = name;
    if (level == kLevelType) {
        if (TRVGETITEMFLAGS(outline, item) & trv::kChildrenLoaded) return 0;
        const std::string& types = appSettings.inherit_entities ? allAppTypes : appTypes;
        // A type may be on show without belonging to the application, as the preferences view
        // filters by another list. The user hears a beep and the engine is not asked for its
        // classes.
        if (!in_list(types, itemName)) {
            TRVSETITEMFLAGS(outline, item, 0xC000);
            win::MessageBeep(0);
            return 0;
        }
        const win::WORD family = TRVGETPARENT(outline, item);
        const win::WORD storage = TRVGETPARENT(outline, family);
        const std::string familyName =
            TRVGETITEMTEXT(outline, family) ? TRVGETITEMTEXT(outline, family) : "";
        const std::string storageName =
            TRVGETITEMTEXT(outline, storage) ? TRVGETITEMTEXT(outline, storage) : "";
        std::string classesText;
        if (!run("RUN QVNOTES_GET_REPOS_CLASSES " + q(application_or_inherited(application)) +
                     ", " + q(itemName.c_str()) + ", " + q(storageName.c_str()) + ", " +
                     q(familyName.c_str()),
                 "", "", &classesText)) {
            win::MessageBeep(0);
            return 0;
        }
        const auto classes = parse_pairs(classesText);
        win::WORD out = 0;
        // With classes, only their rows are added now; the entities of each are fetched when that
        // class is expanded.
        if (!classes.empty()) {
            TRVSETITEMFLAGS(outline, item, 0xA000);
            // Each class goes in after the one before it, which keeps the engine's order; a zero
            // item number does not move the insertion point.
            win::WORD previous = item;
            for (const auto& [klass, display] : classes) {
                TRVINSERTITEM(outline, previous, klass.c_str(), display.c_str(), 3, 1, 0, 0, 0,
                              &out);
                if (out) previous = out;
            }
            TRVENDUPDATE(outline);
            return 1;
        }
        // Without classes the entities are asked for with an empty class name and hung below a
        // kNullClass row, so that entities are at level 4 in either case.
        std::string list;
        std::vector<win::DWORD> flags;
        if (!AM_LOADENTITIES(application, itemName.c_str(), "", &list, &flags)) {
            win::MessageBeep(0);
            return 0;
        }
        TRVINSERTITEM(outline, item, kNullClass, nullptr, 3, 1, 1, 0, 0, &out);
        const win::WORD klass = out;
        TRVSETITEMFLAGS(outline, klass, trv::kChildrenLoaded);
        TRVCLEARCHILDREN(outline, klass);
        TRVADDCHILDREN(outline, klass, list.c_str(), 4, qv::FIELD_MARK, 1,
                       flags.empty() ? nullptr : flags.data());
        TRVSETITEMFLAGS(outline, item, trv::kChildrenLoaded);
        AM_TYPECOMMANDROW(itemName.c_str());
        return 1;
    }
    if (level == kLevelClass) {
        // Without this check, expanding a filled class again would add its entities a second time.
        if (TRVGETITEMFLAGS(outline, item) & trv::kChildrenLoaded) return 0;
        const char* type = TRVGETITEMTEXT(outline, TRVGETPARENT(outline, item));
        if (!type) return 0;
        const std::string typeName = type;
        std::string list;
        std::vector<win::DWORD> flags;
        if (!AM_LOADENTITIES(application, typeName.c_str(), itemName.c_str(), &list, &flags))
            return 0;
        TRVADDCHILDREN(outline, item, list.c_str(), 4, qv::FIELD_MARK, 1,
                       flags.empty() ? nullptr : flags.data());
        TRVSETITEMFLAGS(outline, item, trv::kChildrenLoaded);
        AM_TYPECOMMANDROW(typeName.c_str());
        return 1;
    }
    return 0;
}

// Restores the expansion saved in a FIELD_MARK list. Each entry is a type, a VALUE_MARK and its
// expanded classes separated by SUBVALUE_MARK. Types and classes no longer in the outline are
// skipped, and drawing is off until the end, so the loop must not be left early.
void AM_REEXPAND(win::HWND outline, const tagAPPLOGINREC& login, const char* expanded) {
    TRVSETREDRAW(outline, win::FALSE);
    const char* application = login.application ? login.application : "";
    for (std::string_view entry : qv::split(expanded ? expanded : "", qv::FIELD_MARK)) {
        const std::string type(qv::field(entry, qv::VALUE_MARK, 1));
        const win::WORD item = TRVFINDITEM(outline, type.c_str(), 2);
        if (!item) continue;
        // This has to come before the class loop, because it creates the class rows looked up
        // there. Its result is not checked: 0 may simply mean that the type was filled before.
        AM_EXPANDITEM(outline, item, login, 2);
        TRVEXPANDITEM(outline, item);
        for (std::string_view klass :
             qv::split(qv::field(entry, qv::VALUE_MARK, 2), qv::SUBVALUE_MARK)) {
            // The entities below the null class came in with the type itself, so there is nothing
            // left to fetch for it.
            if (klass.empty() || klass == kNullClass) continue;
            const std::string className(klass);
            const win::WORD classItem = TRVFINDCHILD(outline, item, className.c_str());
            if (!classItem || (TRVGETITEMFLAGS(outline, classItem) & trv::kChildrenLoaded))
                continue;
            std::string list;
            std::vector<win::DWORD> flags;
            if (!AM_LOADENTITIES(application, type.c_str(), className.c_str(), &list, &flags))
                continue;
            TRVADDCHILDREN(outline, classItem, list.c_str(), 4, qv::FIELD_MARK, 1,
                           flags.empty() ? nullptr : flags.data());
            TRVSETITEMFLAGS(outline, classItem, trv::kChildrenLoaded);
            TRVEXPANDITEM(outline, classItem);
        }
    }
    TRVSETREDRAW(outline, win::TRUE);
    TRVREPAINT(outline);
}

void AM_SYNCTYPECOMBO(win::WORD item) {
    if (TRVGETITEMLEVEL(hOutline, item) != kLevelType) return;
    // The type item's data is the display name it shows.
    const char* display = TRVGETITEMDISPLAY(hOutline, item);
    if (display && hwndRibbon) {
        int index = 0;
        QVCSELECTCOMBOITEM(hwndRibbon, kComboId, display, 0, &index);
    }
}

// Fills an item and its direct children. For a type that means its classes and then their
// entities, which is what a search at entity level needs, since it only sees rows already in the
// outline.
void AM_LOADBELOW(win::WORD item) {
    if (!item) return;
    auto load = [](win::WORD n) {
        if (!TRVISEXPANDED(hOutline, n)) TRVEXPANDITEM(hOutline, n);
        AM_EXPANDITEM(hOutline, n, appLogin, TRVGETITEMLEVEL(hOutline, n));
    };
    load(item);
    if (TRVGETITEMFLAGS(hOutline, item) & 0x1000) return;
    // The buffer's size and the limit passed below must stay equal. A count of 0xFFFF is not a
    // number of children, and the function then stops without reading the buffer.
    std::vector<win::WORD> children(8000);
    const win::WORD count = TRVGETCHILDREN(hOutline, item, children.data(), 8000);
    if (count == 0xFFFF) return;
    for (win::WORD i = 0; i < count; ++i) load(children[i]);
}

// Only the dialog's answer 1 goes on, because findType, findText and findOptions are set by then.
// The type is filled before the search, which starts at its row. Cancelling and finding nothing
// both return 0.
win::WORD AM_FINDENTITY() {
    if (win::DialogBox(hInstQuorvue, "TRVFIND", hwndMain, DOREDIRUZOZADAZE) != 1) return 0;
    const win::WORD type = TRVFINDITEM(hOutline, findType.c_str(), 2);
    AM_LOADBELOW(type);
    const win::WORD found = TRVFINDNEXT(hOutline, findText.c_str(), type, 4, findOptions);
    if (!found) return 0;
    TRVSELECTITEM(hwndOutliner, found);
    return 1;
}

win::WORD AM_FINDNEXT() {
    // An empty type means that no search has been made since the last type-view load.
    if (findType.empty()) return 0;
    AM_LOADBELOW(TRVFINDITEM(hOutline, findType.c_str(), 2));
    const win::WORD found = TRVFINDFIRST(hOutline, findText.c_str(), 4, findOptions);
    if (!found) return 0;
    TRVSELECTITEM(hwndOutliner, found);
    return 1;
}

// Dialog procedure of Find: 201 is the type combo, 202 the text and 203 the option check box. It
// works through the shared find variables, which are changed only when OK is accepted, so
// cancelling keeps the previous search.
win::BOOL DOREDIRUZOZADAZE(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM) {
    switch (msg) {
        case win::WM_INITDIALOG: {
            // The types are copied from the ribbon's combo, so the dialog offers those of the
            // current view; without a ribbon combo the list stays empty.
            const int count =
                hwndTypeCombo
                    ? static_cast<int>(win::SendMessage(hwndTypeCombo, win::CB_GETCOUNT, 0, 0))
                    : 0;
            for (int i = 0; i < count; ++i) {
                char text[66] = {};
                win::SendMessage(hwndTypeCombo, win::CB_GETLBTEXT, static_cast<win::WPARAM>(i),
                                 reinterpret_cast<win::LPARAM>(text));
                win::SendDlgItemMessage(dialog, 201, win::CB_ADDSTRING, 0,
                                        reinterpret_cast<win::LPARAM>(text));
            }
            if (win::SendDlgItemMessage(dialog, 201, win::CB_GETCOUNT, 0, 0) > 1) {
                bool known = false;
                // The combo shows display names while findType is a native one, so it is
                // translated first. If that fails or the name is not in this view, the first type
                // is selected.
                const std::string display =
                    from_list({}, nativeTypes, displayTypes, findType, &known);
                int index = 0;
                if (!known || !QVCSELECTCOMBOITEM(dialog, 201, display.c_str(), 1, &index))
                    win::SendDlgItemMessage(dialog, 201, win::CB_SETCURSEL, 0, 0);
            }
            win::CheckDlgButton(dialog, 203, findOptions ? 1 : 0);
            win::SetDlgItemText(dialog, 202, findText.c_str());
            return win::TRUE;
        }
        case win::WM_COMMAND:
            if (wParam == 1) {
                const int index =
                    static_cast<int>(win::SendDlgItemMessage(dialog, 201, win::CB_GETCURSEL, 0, 0));
                if (index < 0) {
                    win::EndDialog(dialog, 0);
                    return win::TRUE;
                }
                char display[64] = {};
                win::SendDlgItemMessage(dialog, 201, win::CB_GETLBTEXT,
                                        static_cast<win::WPARAM>(index),
                                        reinterpret_cast<win::LPARAM>(display));
                // The way back from display to native name: the position in displayTypes picks the
                // entry of nativeTypes, so a display name at position 2 gives the second native
                // name. Positions count from 1, and 0 means not found.
                win::WORD position = 0;
                if (!QVCLOCATEFIELD(displayTypes.c_str(), display, qv::FIELD_MARK, 0, &position) ||
                    !position) {
                    win::MessageBeep(0xFFFF);
                    win::EndDialog(dialog, 0);
                    return win::TRUE;
                }
                findType =
                    std::string(qv::field(nativeTypes, qv::FIELD_MARK, position)).substr(0, 31);
                char text[64] = {};
                // The size includes the terminator, so at most 63 characters of the search text
                // are kept.
                win::GetDlgItemText(dialog, 202, text, sizeof text);
                findText = text;
                findOptions = static_cast<win::WORD>(
                    win::SendDlgItemMessage(dialog, 203, win::BM_GETCHECK, 0, 0));
                win::EndDialog(dialog, 1);
                return win::TRUE;
            }
            if (wParam == 2) {
                win::EndDialog(dialog, 0);
                return win::TRUE;
            }
            return win::FALSE;
        default:
            return win::FALSE;
    }
}

}  // namespace quorvue
