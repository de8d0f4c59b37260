// The repository command layer under every dialog of the library: entity keys,
// the engine commands of repository operations, the type cache, entity lists
// without system tables, lock, exists and permit checks, login errors and the
// state texts. Texts of the common library are held in `Text`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace entboxes {

// A block of the common library (QVCALLOC, QVCDUPSTRING), freed with QVCFREE.
struct TextFree {
    void operator()(char* p) const;
};
using Text = std::unique_ptr<char, TextFree>;
// A new block of the common library holding the text.
char* new_text(std::string_view text);
// The text of a block; empty for null.
inline std::string text_of(const char* p) {
    return p ? std::string(p) : std::string();
}
// An argument between single quotes, each embedded quote doubled.
std::string quoted(std::string_view value);

// Runs the command (QVCRUNCOMMAND) with the separators (null = the shell's
// defaults); nullopt when the engine answered nothing.
std::optional<std::string> run(const std::string& command, const char* row = nullptr,
                               const char* field = nullptr);

// ---- entity keys
// Application, type, class ("< null >" or null = empty) and name joined by
// "*"; at most 255 characters.
std::string CMBUILDENTITYID(std::string_view application, std::string_view type, const char* klass,
                            std::string_view name);
// The n-th "*"-part of a key (from 1); the fourth is everything after the
// third "*". Empty when the key has fewer parts.
std::string key_part(std::string_view key, int n);

// ---- engine wrappers
bool CMWRITEROW(const std::string& table, const std::string& key, const std::string& record);
std::optional<std::string> CMGETCURRENTAPPID();
std::optional<std::string> CMGETREPOSTYPES(const char* application);
std::optional<std::string> CMGETREPOSCLASSES(const std::string& application,
                                             const std::string& type);
bool CMATTACHTRANS(const std::string& location, const std::string& second);
std::string CMFORMATDATETIME(const std::string& value);
bool check_legal_user(const std::string& database, const std::string& user,
                      const std::string& prepared_password, int flag);
bool set_application(const std::string& application);

// ---- sessions and logins
void CMSHOWLOGINERROR(win::HWND owner, const std::string& database, const std::string& user,
                      const std::string& password);
bool CMSWAPDATABASE(win::HWND owner, const std::string& database, const std::string& user,
                    const std::string& password, int legal_user_flag, int show_messages);
// The engine's last error text, at most size - 1 characters.
std::string last_error(std::size_t size);

// ---- entity lists
// The filtered list (DBTABLE and DBCOLUMN without system and index tables;
// with flags the names cut at their VALUE_MARK); one flag word per kept name
// into *flags when asked.
std::string CMFILTERENTITYLIST(std::string_view list, std::string_view type, bool with_flags,
                               std::vector<std::uint32_t>* flags);
std::optional<std::string> load_entities(const std::string& application, const std::string& type,
                                         const char* klass, bool with_flags,
                                         std::vector<std::uint32_t>* flags, int mode);
bool is_system_table(std::string_view name);
// The list without DBCOLUMN and DBTABLE.
std::string CMDROPTABLETYPES(std::string_view types);
// Kind 1 fills a list box, any other kind a combo box.
void CMFILLENTITYLIST(int kind, win::HWND control, win::HWND label, const std::string& application,
                      const std::string& type, const std::string& klass, int mode, bool keep_all);

// ---- the type cache
bool CMLOADTYPECACHE(const std::string& application);
void CMSPLITTYPELIST(std::string_view answer, std::string& natives, std::string& displays);
std::string translate_types(std::string_view natives, char separator);
std::optional<std::string> map_type(std::string_view from_list, std::string_view to_list,
                                    std::string_view name);

// ---- checks
bool CMLOCKENTITY(win::HWND owner, const std::string& key);
bool CMUNLOCKENTITY(win::HWND owner, const std::string& key);
// 0 when the entity may be written, 1 when not.
int CMCHECKENTITYEXISTS(win::HWND owner, const std::string& application, const std::string& key);
int CMLISTUSERLEVEL(const std::string& user);
// Mode 2 access, any other update.
bool CMCHECKPERMIT(int mode, const std::string& key, const std::string& user);

// ---- state texts
std::optional<std::string> CMLOCKSTATECODE(std::string_view text);
std::optional<std::string> CMLOCKSTATETEXT(std::string_view code);
std::optional<std::string> CMCHECKOUTSTATETEXT(std::string_view code);

// ---- small helpers
std::string CMREPLACECHAR(std::string_view text, char from, char to);
// Each "|" becomes a zero byte; answers the number of separators less one,
// -1 for null.
int CMSPLITFILTER(char* text, char separator);
void CMSETLABELTEXT(win::HWND control, const char* text);
// Current application owner, as the login dialogs set it.
void set_application_owner(const std::string& owner);

}  // namespace entboxes
