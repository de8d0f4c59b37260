// The page table: every built page kept as a chain of display items, drawn
// from them as often as the host asks without reading records again.
#include <algorithm>
#include <utility>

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

PageEntry* current_page() {
    PrintRun& r = run();
    if (!r.pages || r.current < 0 || r.current >= static_cast<int>(r.pages->size())) return nullptr;
    return &(*r.pages)[static_cast<std::size_t>(r.current)];
}

DisplayItem* PageEntry::new_item() {
    constexpr std::size_t kFirstBlock = 16, kLargestBlock = 1024;
    if (blocks_.empty() || used_ == block_size_) {
        block_size_ = blocks_.empty() ? kFirstBlock : std::min(block_size_ * 2, kLargestBlock);
        blocks_.push_back(std::make_unique<DisplayItem[]>(block_size_));
        used_ = 0;
    }
    DisplayItem* item = &blocks_.back()[used_++];
    items.push_back(item);
    return item;
}

DisplayItem* record_item(tagJOBREC* job, int kind, FARPTR node, const win::RECT& rect,
                         std::string text) {
    PageEntry* page = current_page();
    if (!page) return nullptr;
    DisplayItem* item = page->new_item();
    item->kind = kind;
    item->node = node;
    item->text = std::move(text);
    item->rect = rect;
    if (run().info) position_rect(job, run().info, item->rect);
    if (kind == kItemObject) state_of(job)->objectRecorded = 1;
    return item;
}

void draw_stored_page(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, PageEntry* page) {
    if (!page || static_cast<unsigned>(page->number) < info->m_nFromPage) return;
    PrintRun& r = run();
    r.drawingStoredPage = 1;
    // Drawing the items changes neither the clipping area nor the mapping.
    const ClipTest clip(dc->out);
    for (DisplayItem* item : page->items) {
        const win::RECT wide{item->rect.left - 5, item->rect.top - 5, item->rect.right + 5,
                             item->rect.bottom + 5};
        if (!clip.visible(wide)) continue;
        if (item->kind == kItemSection) {
            draw_section_background(job, dc, item);
        } else if (tagOBJNODE* node = at<tagOBJNODE>(item->node)) {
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
