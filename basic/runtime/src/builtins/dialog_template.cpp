/*
 * Writes a dialog template as a plain run of bytes: the constructor lays down the header, each
 * added item is appended behind it, and finish copies the result into a global block. The fields
 * have no padding or offsets, so their order is the format. The stop request test shared by the
 * dialog procedures is here too.
 */
#include "dialog_template.h"

#include "desktop.h"
#include "run.h"
#include "win/global_lock.h"

namespace vekrun::builtins {

using win::BYTE;
using win::DWORD;
using win::WORD;

DialogTemplateBuilder::DialogTemplateBuilder(DWORD style, int x, int y, int width, int height,
                                             std::string_view caption, std::string_view face,
                                             WORD point_size) {
    bytes_.reserve(200);
    put_dword(style);
    // The style before it fills four bytes, which puts the count at kTemplateCountByte; a field
    // inserted ahead of it would break item_head.
    bytes_.push_back(0);  // the item count, counted up by every item
    for (int v : {x, y, width, height}) put_word(static_cast<WORD>(v));
    bytes_.push_back(0);  // no menu
    bytes_.push_back(0);  // the dialog class
    put_text(caption);
    if (!face.empty()) {
        put_word(point_size);
        put_text(face);
    }
}

// Low byte first, as the template needs: 0x1234 is stored as 34, 12.
void DialogTemplateBuilder::put_word(WORD w) {
    bytes_.push_back(static_cast<BYTE>(w));
    bytes_.push_back(static_cast<BYTE>(w >> 8));
}

void DialogTemplateBuilder::put_dword(DWORD d) {
    put_word(static_cast<WORD>(d));
    put_word(static_cast<WORD>(d >> 16));
}

void DialogTemplateBuilder::put_text(std::string_view text) {
    // A zero inside the text would end the field early and shift all fields after it, so the text
    // is cut there.
    const std::size_t z = text.find('\0');
    if (z != std::string_view::npos) text = text.substr(0, z);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
}

void DialogTemplateBuilder::item_head(int x, int y, int width, int height, WORD id, DWORD style,
                                      std::string_view cls) {
    ++bytes_[kTemplateCountByte];
    for (int v : {x, y, width, height}) put_word(static_cast<WORD>(v));
    put_word(id);
    put_dword(style);
    put_text(cls);
}

void DialogTemplateBuilder::add_item(int x, int y, int width, int height, WORD id, DWORD style,
                                     std::string_view cls, std::string_view text) {
    item_head(x, y, width, height, id, style, cls);
    put_text(text);
    bytes_.push_back(0);  // no creation data
}

void DialogTemplateBuilder::add_item_ordinal(int x, int y, int width, int height, WORD id,
                                             DWORD style, std::string_view cls, WORD ordinal) {
    item_head(x, y, width, height, id, style, cls);
    // 0xFF in place of a first character marks a two-byte ordinal instead of a text.
    bytes_.push_back(0xFF);
    put_word(ordinal);
    bytes_.push_back(0);
}

// Without a context only the request to every run, 0xFFFF, counts.
bool is_stop_request(tagRUNCONTEXT* ctx, win::UINT msg, win::WPARAM wParam) {
    return msg == desktop().abort_message() &&
           (wParam == 0xFFFF || (ctx != nullptr && wParam == run_of(*ctx).task_key));
}

win::HGLOBAL DialogTemplateBuilder::finish() const {
    return win::new_bytes_block(bytes_);
}

}  // namespace vekrun::builtins
