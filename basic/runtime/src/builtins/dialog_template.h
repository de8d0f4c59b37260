// The in-memory dialog templates of the run time's dialogs (user dialogs,
// message boxes, the message window): the platform's 16-bit template with
// DS_SETFONT font data, built item by item into a movable global block.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "vekrun/run_context.h"
#include "win/types.h"
#include "win/window.h"

namespace vekrun::builtins {

class DialogTemplateBuilder {
  public:
    // The header; a face name (with its point size) adds the font data.
    DialogTemplateBuilder(win::DWORD style, int x, int y, int width, int height,
                          std::string_view caption, std::string_view face = {},
                          win::WORD point_size = 0);
    // One item; its text is a zero-terminated text.
    void add_item(int x, int y, int width, int height, win::WORD id, win::DWORD style,
                  std::string_view cls, std::string_view text);
    // The same with a resource ordinal (an icon's number) in place of a text.
    void add_item_ordinal(int x, int y, int width, int height, win::WORD id, win::DWORD style,
                          std::string_view cls, win::WORD ordinal);
    // The bytes so far (the item count included).
    const std::vector<win::BYTE>& bytes() const { return bytes_; }
    // A movable global block holding the template, or 0 when none can be made.
    // The caller frees it.
    win::HGLOBAL finish() const;

  private:
    void put_word(win::WORD w);
    void put_dword(win::DWORD d);
    void put_text(std::string_view text);
    void item_head(int x, int y, int width, int height, win::WORD id, win::DWORD style,
                   std::string_view cls);
    std::vector<win::BYTE> bytes_;
};

constexpr const char* kDialogProperty = "BASICDIALOG";

// Whether a message is the stop request ("NBABORT") for the run: its wParam is
// the run's task key or -1 (every run).
bool is_stop_request(tagRUNCONTEXT* ctx, win::UINT msg, win::WPARAM wParam);

// The data of the dialogs of one kind now open, by window: a dialog keeps it
// from WM_INITDIALOG to WM_DESTROY (another dialog can open while one waits,
// from another program).
template <class Data>
class OpenDialogs {
  public:
    // At WM_INITDIALOG: the window keeps the data, and the property
    // "BASICDIALOG" marks it as one of the run time's dialogs.
    static void add(win::HWND dialog, Data* data) {
        list().emplace_back(dialog, data);
        win::SetProp(dialog, kDialogProperty, 1);
    }
    static Data* find(win::HWND dialog) {
        for (auto& [hwnd, data] : list())
            if (hwnd == dialog) return data;
        return nullptr;
    }
    // At WM_DESTROY.
    static void remove(win::HWND dialog) {
        win::RemoveProp(dialog, kDialogProperty);
        std::erase_if(list(), [&](const auto& e) { return e.first == dialog; });
    }

  private:
    static std::vector<std::pair<win::HWND, Data*>>& list() {
        static std::vector<std::pair<win::HWND, Data*>> open;
        return open;
    }
};

// The offset of the item count in the header.
constexpr std::size_t kTemplateCountByte = 4;

}  // namespace vekrun::builtins
