// Dictionary items (columns).
#include "column_items.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "blocks.h"
#include "common/divirude.h"
#include "dictionary.h"
#include "engine/hlvshell.h"
#include "engine_calls.h"
#include "module_state.h"
#include "qv/marks.h"
#include "win/global_lock.h"
#include "win/messages.h"
#include "win/text.h"

namespace dictkit {

namespace {

// How an attribute is handed over and kept. Letter is one character, Word a 16-bit number stored
// as decimal text, Flag a 16-bit value stored as "1" or "0", Text a string without a limit here,
// Fixed a string cut at its capacity. None marks a number outside 1 to 34.
enum class Form { None, Letter, Word, Flag, Text, Fixed };

struct AttributeForm {
    Form form;
    std::size_t capacity;  // fixed texts
};

AttributeForm form_of(int n) {
    switch (n) {
        case 1:
        case 4:
        case 9:
            return {Form::Letter, 1};
        case 2:
        case 5:
        case 10:
        case 33:
        case 34:
            return {Form::Word, 0};
        case 25:
        case 26:
        case 28:
        case 31:
        case 32:
            return {Form::Flag, 0};
        case 3:
        case 7:
        case 8:
        case 11:
        case 14:
            return {Form::Text, 0};
        case 6:
        case 22:
        case 24:
            return {Form::Fixed, 1};
        case 12:
            return {Form::Fixed, 31};
        case 13:
            return {Form::Fixed, 255};
        case 20:
            return {Form::Fixed, 19};
        case 29:
            return {Form::Fixed, 59};
        default:
            // Reached only by numbers without a label above, so the range gives 35 characters to
            // 15 to 19, 21, 23, 27 and 30, while 20, 22, 24 and 29 keep their own sizes.
            return n >= 15 && n <= 30 ? AttributeForm{Form::Fixed, 35}
                                      : AttributeForm{Form::None, 0};
    }
}

// The item calls neither store nor hand out these attributes. ReadColumnAnswer does not ask here,
// so an engine answer can still fill them.
bool hidden(int n) {
    return n == 17 || n == 19 || n == 21 || n == 27;
}

// Texts whose lines are separated by VALUE_MARK.
bool multi_line(int n) {
    return n == 3 || n == 8 || n == 11 || n == 14;
}

// The text that an attribute of a letter, text or fixed-text form takes from
// the caller's value.
std::string given_text(const AttributeForm& f, const char* value) {
    // A letter takes just the first character, so whatever follows it is neither stored nor
    // checked for marks. A fixed text is read no further than its capacity and need not be
    // terminated when it fills it; a plain text must be terminated.
    switch (f.form) {
        case Form::Letter:
            return *value ? std::string(1, *value) : std::string();
        case Form::Fixed:
            return std::string(value, strnlen(value, f.capacity));
        default:
            return value;
    }
}

// The name of the dictionary that column commands address.
std::string dictionary_name(const DictionaryRec& d) {
    return std::string(d.read_only ? view(d.table_name) : view(d.temp_name));
}

// Makes a record that is in no chain yet and belongs to the caller. The name is cut to leave room
// for a terminator, which the zero-filled allocation supplies.
win::HGLOBAL new_item(HDICT dict, std::string_view name) {
    win::HGLOBAL h = win::GlobalAlloc(win::GHND, sizeof(ColumnRec));
    if (!h) return 0;
    win::GlobalLocked<ColumnRec> c(h);
    if (!c) {
        win::GlobalFree(h);
        return 0;
    }
    c->dict = dict;
    const std::string_view n = name.substr(0, sizeof(c->name) - 1);
    std::memcpy(c->name, n.data(), n.size());
    // One mark after each of attributes 1 to 34, all of them empty, which is the layout
    // BuildColumnRecord writes.
    c->fields = win::new_text_block(std::string(34, qv::FIELD_MARK));
    c->extra = win::new_text_block("");
    if (!c->fields || !c->extra) {
        free_block(c->fields);
        free_block(c->extra);
        win::GlobalFree(h);
        return 0;
    }
    return h;
}

// Prefers the session of the database and falls back to the shell's. Passing null therefore
// selects the shell's session on purpose, as an update does.
HSESSION request_session(const DatabaseRec* db) {
    if (db && db->session) return db->session;
    HSESSION s = 0;
    HSHELLGETSESSION(&s);
    return s;
}

// Polls a request to its end, letting the desktop handle one waiting message
// after each poll; the request is released.
win::WORD poll_to_end(HRQST request, const std::function<void(HRQST)>& on_results = {}) {
    RQSTSTATUS status = 0;
    for (;;) {
        // A poll that itself fails is reported as status 4, so callers need to compare with 3
        // alone to know success, and the request is still released below.
        if (HCAPIPOLLREQUEST(request, &status) != 0) {
            status = 4;
            break;
        }
        // Status 2 does not end the loop, so the callback can run more than once for one request.
        if (status == 2 && on_results) on_results(request);
        if (status == 3 || status == 4) break;
        win::MSG msg{};
        // Dispatching here lets window procedures run while the caller is still waiting, so code
        // reached from a message can execute in the middle of any operation that polls.
        if (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) {
            win::TranslateMessage(&msg);
            win::DispatchMessage(&msg);
        }
    }
    // Callers must not use or release the handle after this point.
    HCAPIRELEASEREQUEST(request);
    return status;
}

// Gives an empty string both for an empty value and for a length that is negative or too large for
// a global block. The buffer has one byte more than the length for a terminator, and the text is
// then cut at the first null byte.
std::string result_value(HRQST request, win::WORD n) {
    const win::LONG length = HCAPIGETRESULTLENGTH(request, n);
    if (length <= 0 || static_cast<win::DWORD>(length) >= win::kGlobalMaxBlock) return {};
    std::string value(static_cast<std::size_t>(length) + 1, '\0');
    HCAPIGETRESULT(request, n, value.data(), static_cast<win::DWORD>(value.size()));
    value.resize(strnlen(value.c_str(), value.size()));
    return value;
}

// The attributes that an update takes from the engine's answer. The others, among them the kind
// (1), position (2), value kind (4) and key part (5), keep what the record holds.
bool stored_in_update(int n) {
    return n == 7 || n == 9 || n == 10 || n == 11 || n == 12 || (n >= 15 && n <= 20) ||
           (n >= 31 && n <= 33);
}

// Spreads the answer over the record: values 1 to 34 go to the attributes of the same number, 35
// is dropped, and 36 to 50 are joined into the extra block. An update takes only the attributes
// named by stored_in_update and leaves the extra block alone. The result is the final request
// status, 3 for success.
win::WORD ReadColumnAnswer(HRQST request, const DictionaryRec& d, ColumnRec& c, bool update) {
    bool native_empty = false;
    std::string extra;
    bool got = false;
    const win::WORD status = poll_to_end(request, [&](HRQST r) {
        got = true;
        // Each answer starts afresh; without this a second call would append its values to those
        // of the first.
        extra.clear();
        const win::WORD count = HCAPIGETRESULTCOUNT(r);
        for (win::WORD n = 1; n <= count && n <= 50; ++n) {
            const std::string v = result_value(r, n);
            // The mark goes before each value. With "A" and "B" as values 36 and 37 the block is
            // mark, A, mark, B. Placed after the 34 marks of the record, the first mark closes an
            // empty field 35, so A lands in field 36 and B in 37.
            if (n >= 36) {
                extra += qv::FIELD_MARK;
                extra += v;
                continue;
            }
            if (n == 35 || (update && !stored_in_update(n))) continue;
            // An empty value is not stored but only noted, because the replacement needs a command
            // of its own, which runs once this request has ended.
            if (n == 16 && v.empty()) {
                native_empty = true;
                continue;
            }
            const AttributeForm f = form_of(n);
            set_attribute_text(c, n, f.form == Form::Fixed ? v.substr(0, f.capacity) : v);
        }
    });
    // Without an answer the old block stays. The new block is made before the old one is freed, so
    // a failed allocation also leaves the record with a valid one.
    if (got && !update) {
        if (win::HGLOBAL h = win::new_text_block(extra)) {
            free_block(c.extra);
            c.extra = h;
        }
    }
    // If the mapping command gives nothing, attribute 16 keeps its earlier value. The cut at 35
    // matches the capacity in form_of.
    if (native_empty) {
        const auto mapped = exec_command("RUN MAP_COLUMNNAME '" + quoted(view(d.table_type)) +
                                         "','" + quoted(c.name) + "'");
        if (mapped) set_attribute_text(c, 16, mapped->substr(0, 35));
    }
    return status;
}

// Asks the engine for the attributes of a column and stores the answer in c. For kind F, position
// 3, value kind S, key part 0 and type "varchar" the list in the command reads
// ['F',3,'','S',0,0,'','','','','','VARCHAR']. A request that cannot be submitted returns 4, the
// same as one that fails later.
win::WORD submit_column_attribs(const DictionaryRec& d, ColumnRec& c, char kind, int position,
                                char values, int key_part, const std::string& type, bool update) {
    const std::string command = "RUN GET_DEF_COLUMN_ATTRIBS  '" + quoted(view(d.table_type)) +
                                "','" + quoted(c.name) + "',['" + std::string(1, kind) + "'," +
                                std::to_string(position) + ",'','" + std::string(1, values) + "'," +
                                std::to_string(key_part) + ",0,'','','','','','" +
                                quoted(win::text::upper(type)) + "']";
    win::GlobalLocked<DatabaseRec> db(d.db);
    const HSESSION session =
        update ? request_session(nullptr) : request_session(db ? &*db : nullptr);
    HRQST request = 0;
    if (HCAPISETCOMMAND(command.c_str(), static_cast<win::DWORD>(command.size())) != 0 ||
        HCAPISUBMITCOMMAND(session, 0, &request) != 0) {
        if (request) HCAPIRELEASEREQUEST(request);
        return 4;
    }
    return ReadColumnAnswer(request, d, c, update);
}

// Runs a command with #n placeholders filled from the values as a request.
win::WORD run_request(const DictionaryRec& d, const std::string& command,
                      const std::vector<std::string>& args) {
    win::GlobalLocked<DatabaseRec> db(d.db);
    HRQST request = 0;
    if (HCAPICREATEREQUEST(request_session(db ? &*db : nullptr), command.c_str(), 0, 5, 0,
                           &request) != 0)
        return 4;
    // Placeholders count from 1, so args[0] fills #1. A failure before the start must release the
    // request here, since poll_to_end does so only for requests that reach it.
    for (std::size_t i = 0; i < args.size(); ++i)
        if (HCAPISETREQUESTARG(request, static_cast<win::WORD>(i + 1), args[i].data(),
                               static_cast<win::DWORD>(args[i].size())) != 0) {
            HCAPIRELEASEREQUEST(request);
            return 4;
        }
    if (HCAPISTARTREQUEST(request) != 0) {
        HCAPIRELEASEREQUEST(request);
        return 4;
    }
    return poll_to_end(request);
}

// The dictionary's chain read again after a write.
void reload_chain(DictionaryRec& d, HDICT h) {
    // The chain is replaced, so a handle taken from first_column before this call must not be used
    // after it. Items from load_item are copies outside the chain.
    close_columns(d);
    d.first_column = LoadColumns(h, d);
    RecountColumnNumbers(d);
}

// Callers pass the word after a cast to a signed type. The word 40000 arrives as -25536; the
// unsigned form turns it back into "40000", the signed form writes "-25536".
std::string word_text(int n, bool unsigned_form) {
    return unsigned_form ? std::to_string(static_cast<win::WORD>(n)) : std::to_string(n);
}

}  // namespace

// Builds the text that save_item writes: attributes 1 to 34, each followed by a mark, then the
// extra block. Some fields are blanked in the output only; the record in memory keeps its values.
std::string BuildColumnRecord(const ColumnRec& c) {
    const bool calculated = column_type(c) == 'S';
    std::string out;
    for (int n = 1; n <= 34; ++n) {
        std::string v = attribute_text(c, n);
        if (n == 2 && calculated) v.clear();
        // The key part is written only for a type F column at position 0. With position 0 and key
        // part 1 the field is "1"; with position 3 and key part 0 it is empty, not "0".
        if (n == 5 && !(column_type(c) == 'F' && column_position(c) == 0)) v.clear();
        if (n == 35) v.clear();
        out += v;
        out += qv::FIELD_MARK;
    }
    out += win::block_text(c.extra);
    return out;
}

// Makes a column in memory and lets the engine fill in its attributes; nothing is written to the
// dictionary until save_item. Returns 0 for a missing name, text with marks, a refused read-only
// dictionary or an engine that answers neither the wanted type nor VARCHAR. The caller owns the
// returned item.
win::HGLOBAL create_item(HDICT dh, const char* name, const char* type, win::WORD key,
                         win::WORD number, win::WORD values) {
    if (!dh || !name || !*name || holds_marks(name) || (type && holds_marks(type))) return 0;
    win::GlobalLocked<DictionaryRec> d(dh);
    if (!d || refused_read_only(*d)) return 0;
    win::HGLOBAL h = new_item(dh, name);
    if (!h) return 0;
    win::GlobalLocked<ColumnRec> c(h);
    const char value_kind = values == 2 ? 'M' : 'S';
    const std::string data_type = type ? type : "";
    set_attribute_text(*c, 12, win::text::upper(data_type).substr(0, 31));
    set_attribute_text(*c, 4, std::string(1, value_kind));
    // The number arrives unsigned, so 65535 means -1 and 65534 means -2. Both ask for the next
    // free number; they differ only when the engine does not accept the type.
    const int wanted = static_cast<win::SHORT>(number);
    const bool next_free = wanted == -1 || wanted == -2;
    int position = 0, key_part = 0;
    // The engine is asked with the next free number; the number is taken only
    // when the column keeps it, so a column left open (or not made) uses none.
    if (next_free) {
        if (key)
            key_part = FreeColumnNumber(*d, true);
        else
            position = FreeColumnNumber(*d, false);
    } else if (key) {
        key_part = wanted;
    } else {
        position = wanted;
    }
    set_attribute_text(*c, 1, "F");
    set_attribute_text(*c, 2, std::to_string(position));
    set_attribute_text(*c, 5, std::to_string(key_part));
    win::WORD status =
        submit_column_attribs(*d, *c, 'F', position, value_kind, key_part, data_type, false);
    // Set after the answer, because a create stores every attribute the engine returns and could
    // overwrite it. The second attempt below needs the same for that reason.
    set_attribute_text(*c, 28, "1");
    bool left_open = false;
    // The type was not accepted, so the column is tried again as VARCHAR. Only a failure of this
    // attempt too makes the whole call fail.
    if (status != 3) {
        status =
            submit_column_attribs(*d, *c, 'F', position, value_kind, key_part, "VARCHAR", false);
        set_attribute_text(*c, 28, "1");
        // For -2 the number stays open as -1, in the key part or the position depending on key;
        // save_item replaces it with a real number.
        if (wanted == -2) {
            left_open = true;
            if (key)
                set_attribute_text(*c, 5, "-1");
            else
                set_attribute_text(*c, 2, "-1");
        }
    }
    c->changed = 1;
    if (status != 3) {
        close_item(h);
        return 0;
    }
    if (next_free && !left_open)
        set_attribute_text(*c, key ? 5 : 2, std::to_string(NextColumnNumber(*d, key != 0)));
    return h;
}

// Asks the engine again for an existing item, using its own kind, position, value kind and key
// part with the given type. Empty kinds count as F and S, and a null type is sent as an empty
// string. Returns 1 only when the request ends with status 3.
win::WORD update_item(win::HGLOBAL h, const char* type) {
    if (type && holds_marks(type)) return 0;
    win::GlobalLocked<ColumnRec> c(h);
    if (!c) return 0;
    win::GlobalLocked<DictionaryRec> d(c->dict);
    if (!d || refused_read_only(*d)) return 0;
    const std::string kind = attribute_text(*c, 1), values = attribute_text(*c, 4);
    const win::WORD status = submit_column_attribs(
        *d, *c, kind.empty() ? 'F' : kind[0], column_position(*c), values.empty() ? 'S' : values[0],
        column_key_part(*c), type ? type : "", true);
    c->changed = status == 3 ? 1 : 0;
    return c->changed;
}

// Finds a column in the dictionary's chain and returns a separate copy that the caller must close;
// edits to it do not touch the chain. Only the wanted name is put in upper case, so "city" finds a
// stored "CITY" but not a stored "City".
win::HGLOBAL load_item(HDICT dh, const char* name) {
    if (!name) return 0;
    win::GlobalLocked<DictionaryRec> d(dh);
    if (!d) return 0;
    const std::string wanted = win::text::upper(name);
    for (win::HGLOBAL h = d->first_column; h;) {
        win::HGLOBAL next = 0;
        {
            win::GlobalLocked<ColumnRec> c(h);
            if (!c) return 0;
            if (wanted == c->name) {
                win::HGLOBAL copy = copy_item(h);
                if (copy) {
                    win::GlobalLocked<ColumnRec> cc(copy);
                    cc->load_count = 1;
                    cc->changed = 0;
                }
                return copy;
            }
            next = c->next;
        }
        h = next;
    }
    return 0;
}

// Makes an independent record, with its own text blocks and no neighbours in a chain.
win::HGLOBAL copy_item(win::HGLOBAL h) {
    win::GlobalLocked<ColumnRec> c(h);
    if (!c) return 0;
    win::HGLOBAL copy = win::GlobalAlloc(win::GHND, sizeof(ColumnRec));
    if (!copy) return 0;
    win::GlobalLocked<ColumnRec> cc(copy);
    if (!cc) {
        win::GlobalFree(copy);
        return 0;
    }
    *cc = *c;
    // The assignment above also copied the links and both block handles. The links are cleared and
    // the handles replaced at once, so that the failure path frees only new blocks and not those
    // of the original.
    cc->previous = cc->next = 0;
    cc->fields = win::new_text_block(win::block_text(c->fields));
    cc->extra = win::new_text_block(win::block_text(c->extra));
    if (!cc->fields || !cc->extra) {
        free_block(cc->fields);
        free_block(cc->extra);
        win::GlobalFree(copy);
        return 0;
    }
    return copy;
}

// Stores one attribute in memory. The form decides what value points to: a string for letters and
// texts, a 16-bit word for numbers and flags. Returns 1 when stored.
win::WORD set_item_attribute(win::HGLOBAL h, win::WORD attribute, const void* value) {
    const int n = attribute;
    if (n < 1 || n > 34 || !value) return 0;
    win::GlobalLocked<ColumnRec> c(h);
    if (!c) return 0;
    const AttributeForm f = form_of(n);
    const bool text_form = f.form == Form::Letter || f.form == Form::Text || f.form == Form::Fixed;
    // A separator byte would split the record or the commands the text goes
    // into: the text is refused and the record stays as it was.
    if (text_form && !hidden(n) &&
        holds_marks(given_text(f, static_cast<const char*>(value)), multi_line(n)))
        return 0;
    c->changed = 1;
    if (hidden(n)) return 0;
    switch (f.form) {
        case Form::Letter:
        case Form::Text:
        case Form::Fixed:
            set_attribute_text(*c, n, given_text(f, static_cast<const char*>(value)));
            break;
        case Form::Word: {
            win::WORD w = 0;
            std::memcpy(&w, value, sizeof w);
            int v = static_cast<win::SHORT>(w);
            // For the position and the key part, -1 asks for the next number of that kind. If the
            // dictionary cannot be locked, the -1 is stored and save_item resolves it.
            if ((n == 2 || n == 5) && v == -1) {
                win::GlobalLocked<DictionaryRec> d(c->dict);
                if (d) v = NextColumnNumber(*d, n == 5);
            }
            set_attribute_text(*c, n, word_text(v, n == 10 || n == 33));
            break;
        }
        case Form::Flag: {
            win::WORD w = 0;
            std::memcpy(&w, value, sizeof w);
            set_attribute_text(*c, n, w ? "1" : "0");
            break;
        }
        case Form::None:
            return 0;
    }
    return 1;
}

// Copies an attribute into the caller's buffer; attribute 0 is the column name. For texts the
// result is the full length, even with a null buffer or a cut copy, so a caller can ask for the
// length first.
win::DWORD get_item_attribute(win::HGLOBAL h, win::WORD attribute, void* buffer, win::DWORD size) {
    const int n = attribute;
    if (n >= 35) return 0;
    win::GlobalLocked<ColumnRec> c(h);
    if (!c || hidden(n)) return 0;
    char* out = static_cast<char*>(buffer);
    const AttributeForm f = n == 0 ? AttributeForm{Form::Fixed, 35} : form_of(n);
    switch (f.form) {
        case Form::Text:
        case Form::Fixed: {
            const std::string text = n == 0 ? std::string(c->name) : attribute_text(*c, n);
            if (out) {
                // A fixed text touches at most its capacity, whatever the buffer size. The rest of
                // that span is zeroed, but a text that fills it gets no terminator: "VARCHAR" into
                // 4 bytes leaves "VARC" and returns 7.
                const std::size_t k =
                    f.form == Form::Fixed ? std::min<std::size_t>(size, f.capacity) : size;
                std::memset(out, 0, k);
                std::memcpy(out, text.data(), std::min(k, text.size()));
            }
            return static_cast<win::DWORD>(text.size());
        }
        case Form::Letter: {
            const std::string t = attribute_text(*c, n);
            if (out && size >= 1) out[0] = t.empty() ? '\0' : t[0];
            return 1;
        }
        case Form::Word: {
            const win::WORD w = static_cast<win::WORD>(read_number(attribute_text(*c, n)));
            if (out && size >= sizeof w) std::memcpy(out, &w, sizeof w);
            return 2;
        }
        case Form::Flag: {
            const std::string t = attribute_text(*c, n);
            const win::WORD w = !t.empty() && t[0] != '0' ? 1 : 0;
            if (out && size >= sizeof w)
                std::memcpy(out, &w, sizeof w);
            else if (out && size >= 1)
                out[0] = static_cast<char>(w);
            return 1;
        }
        case Form::None:
            return 0;
    }
    return 0;
}

// Returns the attribute in the result itself: a character code, a number, 0 or 1, or for texts the
// handle of a new block that the caller must free. The done flag tells a real zero from no value;
// an empty text counts as no value.
win::DWORD win_get_item_attribute(win::HGLOBAL h, win::WORD attribute, win::WORD* done) {
    win::WORD ignored = 0;
    if (!done) done = &ignored;
    *done = 0;
    const int n = attribute;
    win::GlobalLocked<ColumnRec> c(h);
    if (!c || hidden(n) || n >= 35) return 0;
    const AttributeForm f = n == 0 ? AttributeForm{Form::Fixed, 35} : form_of(n);
    const std::string text = n == 0 ? std::string(c->name) : attribute_text(*c, n);
    *done = 1;
    switch (f.form) {
        case Form::Letter:
            return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
        case Form::Word:
            return static_cast<win::WORD>(read_number(text));
        case Form::Flag:
            return !text.empty() && text[0] != '0' ? 1 : 0;
        default:
            break;
    }
    // Attribute 6 is a fixed text of one character and is returned as its code, like a letter, not
    // as a block. This must come before the empty check, so that an empty one still counts as
    // done.
    if (n == 6) return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    if (text.empty()) {
        *done = 0;
        return 0;
    }
    return win::new_text_block(text);
}

// Writes the item to the dictionary, then reloads the chain. A master column goes through
// WRITE_DICT_COLUMN, where mode matters; any other is written as a plain row and mode is ignored.
// On failure it returns 0 and the item stays marked as it was.
win::WORD save_item(win::HGLOBAL h, win::WORD mode) {
    win::GlobalLocked<ColumnRec> c(h);
    if (!c) return 0;
    HDICT dh = c->dict;
    win::GlobalLocked<DictionaryRec> d(dh);
    if (!d || refused_read_only(*d)) return 0;
    // Open numbers must be settled before the record is built, or -1 would be written into it.
    if (column_position(*c) == -1)
        set_attribute_text(*c, 2, std::to_string(NextColumnNumber(*d, false)));
    if (column_key_part(*c) == -1)
        set_attribute_text(*c, 5, std::to_string(NextColumnNumber(*d, true)));
    const std::string dict = dictionary_name(*d);
    bool ok = false;
    if (master_column(*c)) {
        win::WORD pass = mode;
        // Mode 5 swaps the column between data and key, then goes on as mode 4. A column at
        // position 4 becomes key part 1 at position 0; one at position 0 becomes position 1 with
        // key part 0.
        if (mode == 5) {
            if (column_position(*c) != 0) {
                set_attribute_text(*c, 5, "1");
                set_attribute_text(*c, 2, "0");
            } else {
                set_attribute_text(*c, 2, "1");
                set_attribute_text(*c, 5, "0");
            }
            mode = 4;
        }
        // Modes 0 to 2 are passed on unchanged, 4 is sent as 2, and 3 or anything above 5 is
        // refused before a write.
        if (mode == 4)
            pass = 2;
        else if (mode > 2)
            return 0;
        const std::string dict_base = dict.starts_with("DICT.") ? dict.substr(5) : dict;
        ok = run_request(*d, "RUN WRITE_DICT_COLUMN #1, #2, #3, #4, #5",
                         {dict_base, c->name, BuildColumnRecord(*c), "1", std::to_string(pass)}) ==
             3;
        if (ok && mode == 4) {
            // The chain has not been reloaded yet, so it still holds the column's former numbers.
            // The delete needs those, as c already carries the new ones: after the swap from
            // position 4 it names 4 and 0.
            for (win::HGLOBAL o = d->first_column; o;) {
                win::GlobalLocked<ColumnRec> old(o);
                if (!old) break;
                if (std::strcmp(old->name, c->name) == 0) {
                    exec_command("RUN DELETE_DICT_COLUMN '" + quoted(dict_base) + "'," +
                                 std::to_string(column_position(*old)) + "," +
                                 std::to_string(column_key_part(*old)));
                    ok = module().last_status == 0;
                    break;
                }
                o = old->next;
            }
        }
    } else {
        ok = run_request(*d, "RUN WRITE_ROW #1, #2, #3, #4",
                         {"DICT." + dict, c->name, BuildColumnRecord(*c), "1"}) == 3;
    }
    if (!ok) return 0;
    reload_chain(*d, dh);
    c->changed = 0;
    d->changed = 1;
    return 1;
}

// Frees the record without writing it, so unsaved changes are lost and the handle must not be used
// again.
win::WORD close_item(win::HGLOBAL h) {
    if (!h) return 0;
    free_column(h);
    return 1;
}

// Deletes the column's dictionary row, on request its data column too, and closes the item in
// every case where it can be locked. The handle is then invalid, even when the result is 0.
win::WORD destroy_item(win::HGLOBAL h, bool data_column_too) {
    bool refused = false;
    {
        // The inner scope releases both locks before close_item frees the record.
        win::GlobalLocked<ColumnRec> c(h);
        if (!c) return 1;
        HDICT dh = c->dict;
        win::GlobalLocked<DictionaryRec> d(dh);
        refused = d && refused_read_only(*d);
        if (d && !refused) {
            const std::string dict = dictionary_name(*d);
            exec_command("RUN DELETE_ROW 'DICT." + quoted(dict) + "','" + quoted(c->name) + "',1");
            // The data column goes only after the row was deleted, only for a master or type S
            // column, and not when the table is attached.
            if (module().last_status == 0 && data_column_too &&
                (master_column(*c) || column_type(*c) == 'S') && !d->table_attached)
                exec_command("RUN DELETE_DICT_COLUMN '" + quoted(dict) + "'," +
                             std::to_string(column_position(*c)) + "," +
                             std::to_string(column_key_part(*c)));
            // Tests the last command run, which is the data column's delete if there was one.
            if (module().last_status == 0) reload_chain(*d, dh);
        }
    }
    // The record is closed either way; a refusal says so in the result.
    close_item(h);
    return refused ? 0 : 1;
}

win::WORD item_changed(win::HGLOBAL h) {
    win::GlobalLocked<ColumnRec> c(h);
    return c ? c->changed : 0;
}

// Tells whether the column may be edited. Usage 1 rules it out, and rw_attached is needed in every
// other case. For an attached table without attached_change, master columns of type F are locked
// as well, while a calculated column stays editable.
win::WORD item_modifiable(win::HGLOBAL h) {
    win::GlobalLocked<ColumnRec> c(h);
    if (!c) return 0;
    win::GlobalLocked<DictionaryRec> d(c->dict);
    if (!d) return 0;
    if (column_usage(*c) == 1) return 0;
    if (d->attached_change || !d->table_attached) return d->rw_attached ? 1 : 0;
    return d->rw_attached && !(master_column(*c) && column_type(*c) == 'F') ? 1 : 0;
}

}  // namespace dictkit
