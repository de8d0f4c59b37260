// The repository command layer.
#include "repository_layer.h"

#include <array>
#include <cstring>
#include <span>

#include "common/divirude.h"
#include "engine/hlvshell.h"
#include "messages.h"
#include "module_state.h"
#include "qv/marks.h"
#include "win/gdi.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace entboxes {

namespace {

// The marks as null-terminated strings, for engine calls that take delimiters as text instead of
// as a single character.
constexpr char kFieldMarkText[] = {static_cast<char>(qv::FIELD_MARK), 0};
constexpr char kValueMarkText[] = {static_cast<char>(qv::VALUE_MARK), 0};
constexpr std::size_t kKeyLimit = 255;

// Always returns at least one piece, so element 0 is valid even for empty text. Empty pieces are
// kept: "A", mark, "B", mark gives "A", "B" and "". The pieces are views into the text, which must
// outlive them.
std::vector<std::string_view> split(std::string_view text, char mark) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find(mark, at);
        out.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) return out;
        // After a trailing mark this equals the text's length, which find and substr both accept;
        // the next pass then adds the final empty piece.
        at = end + 1;
    }
}

// The two lists of tables that never appear in entity lists.
constexpr std::array<std::string_view, 35> kSystemTables = {
    "SYSAPPS",
    "SYSCOLUMNS",
    "SYSREPOSEVENTEXES",
    "SYSREPOSEVENTS",
    "SYSREPOSLOG",
    "SYSREPOSTYPES",
    "SYSTABLES",
    "SYSVIEWS",
    "SYSDICT",
    "SYSLISTS",
    "SYSPROCINDEX",
    "SYSPROCS",
    "SYSPTRS",
    "ACCESSIBLE_COLUMNS",
    "SYSVOLUMES",
    "SYSREPOS",
    "SYSTYPES",
    "SYSTYPEMAPS",
    "SYSREPOSWINS",
    "SYSREPOSWINEXES",
    "SYSOBJ",
    "SYSENV",
    "SYSREPOSCLASSES",
    "SYSREPOSLOCKS",
    "SYSREPOSPOPUPS",
    "SYSREPOSMESSAGES",
    "MSSQL_LOG",
    "SYSREPOSIX",
    "SYSREPOSAPPNOTES",
    "SYSLHVERIFY",
    "SYSLHGROUP",
    "SYSREPOSREPORTS",
    "IMPORTEXPORT",
    "SYSREPOSSTORAGE",
    "SYSREPOSTYPEFAMILIES",
};

// Codes are kept as text because they are compared with the engine's answers as strings: "1"
// matches, but "01" would not.
struct StateName {
    std::string_view code, text;
};
constexpr StateName kLockStates[] = {
    {"0", "Not Locked"}, {"1", "Locked"},      {"2", "Checked Out"},      {"3", "Checked In"},
    {"4", "Remove"},     {"-1", "Lock Error"}, {"-2", "Check Out Error"}, {"-3", "Check In Error"},
};
constexpr StateName kCheckOutStates[] = {
    {"0", "New"},
    {"1", "Check-Out"},
    {"2", "Check-In"},
    {"-1", "Check-Out Error"},
    {"-2", "Partial Check-Out"},
    {"-3", "Check-In Error"},
    {"-4", "Partial Check-In"},
};

// An unknown code yields no value, which callers can tell apart from a known state.
std::optional<std::string> state_text(std::span<const StateName> table, std::string_view code) {
    for (const auto& s : table)
        if (s.code == code) return std::string(s.text);
    return std::nullopt;
}

// Each letter sets its own bit wherever it stands, so "EC" and "CE" both give 3 and "ECD" gives 7.
// Other letters are ignored.
std::uint32_t flag_word(std::string_view letters) {
    std::uint32_t w = 0;
    if (letters.find('E') != std::string_view::npos) w |= 1;
    if (letters.find('C') != std::string_view::npos) w |= 2;
    if (letters.find('D') != std::string_view::npos) w |= 4;
    return w;
}

}  // namespace

void TextFree::operator()(char* p) const {
    QVCFREE(p);
}

// The extra byte is for the terminator. Only the characters are copied, so the terminator relies
// on QVCALLOC returning zeroed memory. The caller owns the result and must release it with
// QVCFREE, as TextFree does; it is null if the allocation fails.
char* new_text(std::string_view text) {
    char* p = static_cast<char*>(QVCALLOC(static_cast<win::DWORD>(text.size() + 1)));
    if (p) std::memcpy(p, text.data(), text.size());
    return p;
}

// Doubles embedded quotes so that a value stays one literal inside a command: O'Neil becomes
// 'O''Neil'. Values placed in the commands below go through this, apart from numbers and fixed
// text.
std::string quoted(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// Common path for the RUN commands below. A null answer means failure and gives no value, while an
// empty answer is a successful empty string, so callers should test the optional before the text.
// The answer is copied out before its buffer is released.
std::optional<std::string> run(const std::string& command, const char* row, const char* field) {
    win::WORD status = 0;
    Text answer(QVCRUNCOMMAND(command.c_str(), row, field, &status));
    if (!answer) return std::nullopt;
    return std::string(answer.get());
}

// ---- entity keys

std::string CMBUILDENTITYID(std::string_view application, std::string_view type, const char* klass,
                            std::string_view name) {
    // Joins the parts as application*type*class*name. A null class or the list text "< null >"
    // leaves that part empty but keeps its star, so APP, DBTABLE, no class and ORDERS give
    // "APP*DBTABLE**ORDERS". This keeps the positions that key_part counts on.
    std::string key;
    key.append(application).append("*").append(type).append("*");
    if (klass && std::strcmp(klass, "< null >") != 0) key += klass;
    key.append("*").append(name);
    // Cuts from the end, so an overlong key loses the tail of its name; two long names with the
    // same beginning can then share one key.
    if (key.size() > kKeyLimit) key.resize(kKeyLimit);
    return key;
}

// Parts count from 1: in "APP*DBTABLE**ORDERS", part 2 is "DBTABLE" and part 3 is empty. A key
// with too few stars also gives an empty string.
std::string key_part(std::string_view key, int n) {
    for (int i = 1; i < n; ++i) {
        const std::size_t star = key.find('*');
        if (star == std::string_view::npos) return {};
        key.remove_prefix(star + 1);
    }
    // The name is the last part and may itself contain stars, so everything after the third star
    // is returned whole.
    if (n >= 4) return std::string(key);
    return std::string(key.substr(0, key.find('*')));
}

// ---- engine wrappers

bool CMWRITEROW(const std::string& table, const std::string& key, const std::string& record) {
    return run("RUN WRITE_ROW " + quoted(table) + ", " + quoted(key) + ", " + quoted(record) +
                   ", 1",
               nullptr, kFieldMarkText)
        .has_value();
}

// Only the first field of the answer is returned. It is copied into a string because the split
// pieces point into the local answer.
std::optional<std::string> CMGETCURRENTAPPID() {
    auto answer = run("RUN GETAPPID ''");
    if (!answer) return std::nullopt;
    return std::string(split(*answer, static_cast<char>(qv::FIELD_MARK))[0]);
}

// A null application is sent as an empty literal, the same value an empty string would produce.
std::optional<std::string> CMGETREPOSTYPES(const char* application) {
    if (!application) return run("RUN GET_REPOS_TYPES '', 1 ");
    return run("RUN GET_REPOS_TYPES " + quoted(application) + ", 1");
}

std::optional<std::string> CMGETREPOSCLASSES(const std::string& application,
                                             const std::string& type) {
    return run("RUN GET_REPOS_CLASSES " + quoted(application) + ", " + quoted(type) + ", 1");
}

bool CMATTACHTRANS(const std::string& location, const std::string& second) {
    return run("RUN REPOS_ATTACH_TRANS " + quoted(location) + ", " + quoted(second)).has_value();
}

// An empty value skips the engine call. A failed command also gives an empty string, so the caller
// can show the result without testing it.
std::string CMFORMATDATETIME(const std::string& value) {
    if (value.empty()) return {};
    return run("RUN FORMAT " + quoted(value) + ", 'L20', 'DT2/^H'").value_or(std::string());
}

// Expects the password already passed through QVCPREPAREPASSWORD, not the plain text. An answer
// starting with '0' means refusal, and so does a failed command.
bool check_legal_user(const std::string& database, const std::string& user,
                      const std::string& prepared_password, int flag) {
    const auto answer = run("RUN BCHECKLEGALUSER " + quoted(database) + ", " + quoted(user) + ", " +
                            quoted(prepared_password) + ", '" + std::to_string(flag) + "'");
    return answer && !(answer->size() && (*answer)[0] == '0');
}

bool set_application(const std::string& application) {
    return run("RUN SETAPPID " + quoted(application)).has_value();
}

// ---- sessions and logins

std::string last_error(std::size_t size) {
    // One byte more than the engine is told about, so the text stays terminated even if all of
    // size is filled.
    std::vector<char> buffer(size + 1, 0);
    HSHELLGETLASTERROR(buffer.data(), static_cast<win::WORD>(size));
    return std::string(buffer.data());
}

void CMSHOWLOGINERROR(win::HWND owner, const std::string& database, const std::string& user,
                      const std::string& password) {
    // Read first, before any other engine call can replace the last error.
    const std::string error = last_error(200);
    std::string shown;
    // The tests are independent, so if the text holds several codes, the last match decides the
    // message. An error with none of these codes is shown as the engine worded it.
    if (error.find("SSP320") != std::string::npos)
        shown = format_text(load_text(56), {user, database});
    if (error.find("SSP322") != std::string::npos)
        shown = format_text(load_text(password.empty() ? 60 : 57), {user});
    if (error.find("SSP327") != std::string::npos)
        shown = format_text(load_text(62), {user, database});
    if (error.find("SSP314") != std::string::npos) shown = format_text(load_text(63), {database});
    if (shown.empty()) shown = error;
    win::MessageBox(owner, shown.c_str(), kCaption, win::MB_ICONINFORMATION);
}

// Checks the user, swaps the database, then replaces the session, in that order, so a refusal at
// either of the first two steps leaves the current session open. Messages appear only when
// show_messages is exactly 1.
bool CMSWAPDATABASE(win::HWND owner, const std::string& database, const std::string& user,
                    const std::string& password, int legal_user_flag, int show_messages) {
    const Text prepared(QVCPREPAREPASSWORD(user.c_str(), password.c_str()));
    if (!check_legal_user(database, user, text_of(prepared.get()), legal_user_flag)) {
        if (show_messages == 1) CMSHOWLOGINERROR(owner, database, user, password);
        return false;
    }
    if (!run("RUN SWAP_DATABASE " + quoted(database))) {
        if (show_messages == 1) CMSHOWLOGINERROR(owner, database, user, password);
        return false;
    }
    // The engine's message is fetched while the old session is still open; closing it first could
    // lose the text.
    char message[256] = {};
    HSHELLGETMESSAGE(message, 255);
    if (message[0] && show_messages == 1)
        win::MessageBox(owner, message, kCaption, win::MB_ICONINFORMATION);
    HSHELLCLOSESESSION();
    // Opening takes the plain password, unlike the check above, and 0 means success. If it fails,
    // the old session is already closed, so a false result does not guarantee that a session
    // remains.
    return HSHELLOPENSESSION("", database.c_str(), "", user.c_str(), password.c_str()) == 0;
}

// ---- entity lists

bool is_system_table(std::string_view name) {
    for (auto t : kSystemTables)
        if (t == name) return true;
    return false;
}

// Drops entries marked with '!' and system tables, but only for DBTABLE and DBCOLUMN. With flags,
// the letters after the first value mark are cut off and turned into one word per kept entry.
// Other types without flags are returned unchanged, and the flags vector is then left as it was.
std::string CMFILTERENTITYLIST(std::string_view list, std::string_view type, bool with_flags,
                               std::vector<std::uint32_t>* flags) {
    const bool table = type == "DBTABLE", column = type == "DBCOLUMN";
    if (!table && !column && !with_flags) return std::string(list);
    if (with_flags && flags) flags->clear();
    std::string out;
    out.reserve(list.size() + 4);
    for (std::string_view entry : split(list, static_cast<char>(qv::FIELD_MARK))) {
        std::string_view letters;
        if (with_flags) {
            const std::size_t vm = entry.find(static_cast<char>(qv::VALUE_MARK));
            if (vm != std::string_view::npos) {
                letters = entry.substr(vm + 1);
                entry = entry.substr(0, vm);
            }
        }
        if (table || column) {
            if (!entry.empty() && entry[0] == '!') continue;
            std::string_view name = entry;
            // The table name is everything before the last dot, because the dictionary prefix has
            // a dot of its own: "DICT.ORDERS.ID" becomes "DICT.ORDERS" and then "ORDERS".
            // "SYSTABLES.NAME" becomes "SYSTABLES" and is dropped. The name serves only for this
            // test; the full entry is what gets kept.
            if (column)
                name = name.substr(
                    0, name.rfind('.') == std::string_view::npos ? name.size() : name.rfind('.'));
            if (name.substr(0, 5) == "DICT.") name.remove_prefix(5);
            if (is_system_table(name)) continue;
        }
        out.append(entry);
        out += static_cast<char>(qv::FIELD_MARK);
        // One flag word per kept entry, 0 without letters, so the words stay
        // beside their names.
        if (with_flags && flags) flags->push_back(flag_word(letters));
    }
    // Removes just the one mark added after the last entry, so a kept empty entry at the end still
    // counts when the list is split again.
    if (!out.empty()) out.pop_back();
    return out;
}

// Only modes 0 and 1 are accepted; other values return no value without calling the engine. The
// class text "< null >" is treated like a null pointer and sent as empty.
std::optional<std::string> load_entities(const std::string& application, const std::string& type,
                                         const char* klass, bool with_flags,
                                         std::vector<std::uint32_t>* flags, int mode) {
    if (mode != 0 && mode != 1) return std::nullopt;
    std::string k = klass && std::strcmp(klass, "< null >") != 0 ? klass : "";
    auto answer =
        run("RUN R_GET_REPOS_ENTITIES " + quoted(application) + ", " + quoted(type) + ", " +
                quoted(k) + ", " + (with_flags ? "1" : "0") + ", 0, " + std::to_string(mode),
            nullptr, kFieldMarkText);
    if (!answer) return std::nullopt;
    return CMFILTERENTITYLIST(*answer, type, with_flags, flags);
}

// A mark is written only before an entry that follows existing output, so dropping a type at the
// start, middle or end leaves no stray mark.
std::string CMDROPTABLETYPES(std::string_view types) {
    std::string out;
    for (auto t : split(types, static_cast<char>(qv::FIELD_MARK))) {
        if (t == "DBCOLUMN" || t == "DBTABLE") continue;
        if (!out.empty()) out += static_cast<char>(qv::FIELD_MARK);
        out.append(t);
    }
    return out;
}

// For DBTABLE, only entries containing "DICT." are kept unless keep_all is set. A failed load
// fills the control from an empty list. Kind 1 means a list box and any other kind a combo box;
// the label is optional.
void CMFILLENTITYLIST(int kind, win::HWND control, win::HWND label, const std::string& application,
                      const std::string& type, const std::string& klass, int mode, bool keep_all) {
    std::string list = load_entities(application, type, klass.c_str(), false, nullptr, mode)
                           .value_or(std::string());
    if (!keep_all && type == "DBTABLE") {
        std::string kept;
        for (auto e : split(list, static_cast<char>(qv::FIELD_MARK))) {
            if (e.find("DICT.") == std::string_view::npos) continue;
            if (!kept.empty()) kept += static_cast<char>(qv::FIELD_MARK);
            kept.append(e);
        }
        list = kept;
    }
    if (label) win::SetWindowText(label, (type + "/" + klass).c_str());
    if (kind == 1)
        QVCFILLLIST(control, 0, list.c_str(), static_cast<char>(qv::FIELD_MARK), 1);
    else
        QVCFILLCOMBO(control, 0, list.c_str(), static_cast<char>(qv::FIELD_MARK), 1);
}

// ---- the type cache

void CMSPLITTYPELIST(std::string_view answer, std::string& natives, std::string& displays) {
    // Builds two parallel lists, where position i in one belongs to position i in the other. An
    // entry without a display name still adds an empty display, otherwise the later names would
    // shift against their types.
    natives.clear();
    displays.clear();
    for (auto entry : split(answer, static_cast<char>(qv::FIELD_MARK))) {
        const auto values = split(entry, static_cast<char>(qv::VALUE_MARK));
        natives.append(values[0]) += static_cast<char>(qv::FIELD_MARK);
        displays.append(values.size() > 1 ? values[1] : std::string_view()) +=
            static_cast<char>(qv::FIELD_MARK);
    }
    if (!natives.empty()) natives.pop_back();
    if (!displays.empty()) displays.pop_back();
}

// The cache is replaced only after a successful answer, so a failed reload keeps the previous
// types and their loaded state.
bool CMLOADTYPECACHE(const std::string& application) {
    const auto answer = run("RUN GET_ALL_TYPES " + quoted(application) + ", 1");
    if (!answer) return false;
    ModuleState& m = module();
    CMSPLITTYPELIST(*answer, m.native_types, m.display_types);
    m.types_loaded = true;
    return true;
}

// Translates by position and works in either direction, depending on which list comes first. With
// "A", "B" against "Alpha", "Beta", B gives "Beta". No value means the name was not found, while
// an empty string means it was found without a counterpart.
std::optional<std::string> map_type(std::string_view from_list, std::string_view to_list,
                                    std::string_view name) {
    const auto from = split(from_list, static_cast<char>(qv::FIELD_MARK));
    const auto to = split(to_list, static_cast<char>(qv::FIELD_MARK));
    for (std::size_t i = 0; i < from.size(); ++i)
        if (from[i] == name) return std::string(i < to.size() ? to[i] : std::string_view());
    return std::nullopt;
}

// Needs CMLOADTYPECACHE to have succeeded; before that the result is empty. Types not in the cache
// are left out, and a type whose display name is empty appears under its native name.
std::string translate_types(std::string_view natives, char separator) {
    const ModuleState& m = module();
    std::string out;
    for (auto type : split(natives, separator)) {
        if (!m.types_loaded) break;
        const auto display = map_type(m.native_types, m.display_types, type);
        if (!display) continue;
        out.append(display->empty() ? type : std::string_view(*display)) += separator;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// ---- checks

bool CMLOCKENTITY(win::HWND owner, const std::string& key) {
    const int status = QVCLOCKENTITY(key.c_str());
    // Both 0 and -1 let the caller go on. Other statuses show a message that includes the key: 1,
    // 2 and 3 have their own texts, and the rest share message 31.
    if (status == 0 || status == -1) return true;
    const win::UINT message = status == 1 ? 2 : status == 2 ? 3 : status == 3 ? 78 : 31;
    show_message(owner, message, win::MB_OK, {key});
    return false;
}

bool CMUNLOCKENTITY(win::HWND, const std::string& key) {
    QVCUNLOCKENTITY(key.c_str());
    return true;
}

// Returns 1 when the caller should stop and 0 when it may go on. A failed lookup gives 0. An
// entity in the same application stops with a notice, while one in another application leaves the
// choice to the user, and only No gives 1.
int CMCHECKENTITYEXISTS(win::HWND owner, const std::string& application, const std::string& key) {
    const auto answer = run("RUN REPOSITORY 'GETAPPID', " + quoted(key));
    if (!answer) return 0;
    if (*answer == application) {
        show_message(owner, 26, win::MB_ICONINFORMATION);
        return 1;
    }
    return show_message(owner, 74, win::MB_ICONQUESTION | win::MB_YESNO) == win::IDNO ? 1 : 0;
}

// Only the first character of the level is read, as a digit, so "2" gives 2. An unlisted user, an
// empty level and a failed command all give 0.
int CMLISTUSERLEVEL(const std::string& user) {
    const auto answer = run("RUN LIST_USERS", kFieldMarkText, kValueMarkText);
    if (!answer) return 0;
    for (auto entry : split(*answer, static_cast<char>(qv::FIELD_MARK))) {
        const auto values = split(entry, static_cast<char>(qv::VALUE_MARK));
        if (values[0] == user && values.size() > 1 && !values[1].empty()) return values[1][0] - '0';
    }
    return 0;
}

bool CMCHECKPERMIT(int mode, const std::string& key, const std::string& user) {
    const ModuleState& m = module();
    // The known owner passes without a query. An empty owner never matches, so an empty user name
    // gains nothing here.
    if (m.owner_known && !m.owner.empty() && m.owner == user) return true;
    const Text record(QVCREPOSREQUEST(23, key.c_str(), nullptr));
    if (!record) return false;
    const auto values = split(record.get(), static_cast<char>(qv::FIELD_MARK));
    // Guards the reads of fields 1 and 2 below; a shorter record is refused.
    if (values.size() < 3) return false;
    // An empty list or "$PUBLIC" admits everyone. Otherwise the user must be found as an entry in
    // the value-marked list.
    const auto holds = [&](std::string_view list) {
        if (list.empty() || list == "$PUBLIC") return true;
        win::WORD position = 0;
        const std::string l(list);
        return QVCLOCATEFIELD(l.c_str(), user.c_str(), static_cast<char>(qv::VALUE_MARK), 1,
                              &position) != 0;
    };
    if (holds(values[2])) return true;
    // Field 2 is enough in every mode, while field 1 counts only in mode 2.
    return mode == 2 && holds(values[1]);
}

// ---- state texts

std::optional<std::string> CMLOCKSTATECODE(std::string_view text) {
    // The reverse of CMLOCKSTATETEXT. The comparison is exact, so the text must be spelled and
    // capitalised as in the table.
    for (const auto& s : kLockStates)
        if (s.text == text) return std::string(s.code);
    return std::nullopt;
}

std::optional<std::string> CMLOCKSTATETEXT(std::string_view code) {
    return state_text(kLockStates, code);
}

std::optional<std::string> CMCHECKOUTSTATETEXT(std::string_view code) {
    return state_text(kCheckOutStates, code);
}

// ---- small helpers

std::string CMREPLACECHAR(std::string_view text, char from, char to) {
    std::string out(text);
    for (char& c : out)
        if (c == from) c = to;
    return out;
}

// Changes the buffer in place, turning each separator into a terminator, so the text must be
// writable. The length is taken beforehand because strlen would stop at the first replaced
// character. The result is one less than the number replaced: "a|b|c|" has three and gives 2.
int CMSPLITFILTER(char* text, char separator) {
    if (!text) return -1;
    const std::size_t length = std::strlen(text);
    int n = 0;
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] == separator) {
            text[i] = 0;
            ++n;
        }
    return n - 1;
}

void CMSETLABELTEXT(win::HWND control, const char* text) {
    win::SetWindowText(control, "");
    // The last argument 1 asks the control to redraw with the new font. A stock font is not owned
    // by the caller and need not be deleted.
    win::SendMessage(control, win::WM_SETFONT,
                     static_cast<win::WPARAM>(win::GetStockObject(win::ANSI_VAR_FONT)), 1);
    win::SetWindowText(control, text ? text : "");
}

// Setting owner_known turns on the owner shortcut in CMCHECKPERMIT, which also requires a
// non-empty owner.
void set_application_owner(const std::string& owner) {
    ModuleState& m = module();
    m.owner = owner;
    m.owner_known = true;
}

}  // namespace entboxes
