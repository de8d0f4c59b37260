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
    e.take_spare_item_list();
    e.number = static_cast<int>(r.pages->size()) + 1;
    r.pages->push_back(std::move(e));
    r.current = static_cast<int>(r.pages->size()) - 1;
}

// The largest item blocks, the text blocks and the item lists of pages that
// were freed, kept for the pages that come next, so that a long run and the
// runs after it take their memory from the system once rather than again for
// every page (the system hands it back zeroed, a fault per page of memory).
// What is kept is bounded; the rest is freed as before.
struct PageEntry::Spares {
    static constexpr std::size_t kMostItemBlocks = 64, kMostTextBlocks = 512;
    std::vector<std::unique_ptr<ItemRoom[]>> item_blocks;
    std::vector<std::unique_ptr<char[]>> text_blocks;
    std::vector<DisplayItem*> item_list;
};

// Never destroyed: pages of a run may outlive any other static at exit.
PageEntry::Spares& PageEntry::spares() {
    static Spares* const s = new Spares;
    return *s;
}

PageEntry::~PageEntry() {
    Spares& s = spares();
    // Blocks grow from the first size to the largest, doubling: those from
    // the one that reached it on are full-sized.
    std::size_t size = kFirstBlock;
    for (auto& b : blocks_) {
        if (size == kLargestBlock && s.item_blocks.size() < Spares::kMostItemBlocks)
            s.item_blocks.push_back(std::move(b));
        size = std::min(size * 2, kLargestBlock);
    }
    for (auto& b : text_blocks_)
        if (s.text_blocks.size() < Spares::kMostTextBlocks) s.text_blocks.push_back(std::move(b));
    if (items.capacity() > s.item_list.capacity()) {
        items.clear();
        s.item_list.swap(items);
    }
}

void PageEntry::take_spare_item_list() {
    Spares& s = spares();
    if (items.empty() && s.item_list.capacity() > items.capacity()) {
        s.item_list.clear();
        items.swap(s.item_list);
    }
}

void PageEntry::new_item_block() {
    block_size_ = blocks_.empty() ? kFirstBlock : std::min(block_size_ * 2, kLargestBlock);
    Spares& s = spares();
    if (block_size_ == kLargestBlock && !s.item_blocks.empty()) {
        blocks_.push_back(std::move(s.item_blocks.back()));
        s.item_blocks.pop_back();
    } else {
        blocks_.push_back(std::make_unique_for_overwrite<ItemRoom[]>(block_size_));
    }
    next_room_ = blocks_.back().get();
    rooms_left_ = block_size_;
}

ItemText PageEntry::keep_text_in_new_block(std::string_view text) {
    const std::size_t need = text.size() + 1;
    char* at = nullptr;
    if (need > kLongText) {
        // A long text has a block of its own; the block being filled stays.
        long_texts_.push_back(std::make_unique_for_overwrite<char[]>(need));
        at = long_texts_.back().get();
    } else {
        Spares& s = spares();
        if (!s.text_blocks.empty()) {
            text_blocks_.push_back(std::move(s.text_blocks.back()));
            s.text_blocks.pop_back();
        } else {
            text_blocks_.push_back(std::make_unique_for_overwrite<char[]>(kTextBlock));
        }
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
