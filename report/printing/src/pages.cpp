// The page table: every built page kept as a chain of display items, drawn
// from them as often as the host asks without reading records again.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "print_to_file.h"
#include "run.h"
#include "win/gdi.h"

namespace lyt {

bool look_up_page(unsigned number) {
    PrintRun& r = run();
    if (!r.pages || number == 0 || number > r.pages->size()) return false;
    r.current = static_cast<int>(number) - 1;
    return true;
}

void append_page() {
    PrintRun& r = run();
    if (!r.pages) r.pages = std::make_unique<std::vector<PageEntry>>();
    PageEntry e;
    e.number = static_cast<int>(r.pages->size()) + 1;
    r.pages->push_back(std::move(e));
    r.current = static_cast<int>(r.pages->size()) - 1;
}

void PageEntry::new_item_block() {
    constexpr std::size_t kFirstBlock = 16, kLargestBlock = 1024;
    block_size_ = blocks_.empty() ? kFirstBlock : std::min(block_size_ * 2, kLargestBlock);
    blocks_.push_back(std::make_unique_for_overwrite<ItemRoom[]>(block_size_));
    next_room_ = blocks_.back().get();
    rooms_left_ = block_size_;
}

ItemText PageEntry::keep_text_in_new_block(std::string_view text) {
    const std::size_t need = text.size() + 1;
    char* at = nullptr;
    if (need > kLongText) {
        // A long text has a block of its own; the block being filled stays.
        text_blocks_.push_back(std::make_unique_for_overwrite<char[]>(need));
        at = text_blocks_.back().get();
    } else {
        text_blocks_.push_back(std::make_unique_for_overwrite<char[]>(kTextBlock));
        at = text_blocks_.back().get();
        text_free_ = at + need;
        text_room_ = kTextBlock - need;
    }
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = 0;
    return {at, text.size()};
}

void position_rect(tagJOBREC* job, CPrintInfo* info, win::RECT& r) {
    place_on_page(job, state_of(job), info, r);
}

void draw_stored_page(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, PageEntry* page) {
    if (!page || static_cast<unsigned>(page->number) < info->m_nFromPage) return;
    PrintRun& r = run();
    r.drawingStoredPage = 1;
    // Drawing the items changes neither the clipping area nor the mapping,
    // nor whether and where the texts are written to a file.
    const ClipTest clip(dc->out);
    const bool to_file = printing_to_file(job);
    const SHORT fd = to_file ? output_handle(job) : SHORT{0};
    for (DisplayItem* item : page->items) {
        const win::RECT wide{item->rect.left - 5, item->rect.top - 5, item->rect.right + 5,
                             item->rect.bottom + 5};
        if (!clip.visible(wide)) continue;
        if (item->kind == kItemSection) {
            draw_section_background(job, dc, item);
        } else if (tagOBJNODE* node = at<tagOBJNODE>(item->node)) {
            // A text object's text goes to the file as draw_text_item writes it.
            const tagTPLOBJREC* rec = to_file ? node->record.get() : nullptr;
            if (rec && is_text_object(rec->kind)) {
                if (const tagEVALREC* ev = node->eval.get())
                    write_text(fd, item->text.view(), ev->lastInSection != 0);
                continue;
            }
            layout_object(job, dc, info, node, nullptr, item, &clip);
        }
    }
    r.drawingStoredPage = 0;
}

void free_pages() {
    PrintRun& r = run();
    r.pages.reset();
    r.current = -1;
}

}  // namespace lyt
