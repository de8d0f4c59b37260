// The page table: every built page kept as a chain of display items, drawn
// from them as often as the host asks without reading records again.
#include <algorithm>
#include <array>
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
    r.current.set(r.pages.get(), static_cast<int>(number) - 1);
    return true;
}

void append_page() {
    PrintRun& r = run();
    if (!r.pages) r.pages = std::make_unique<std::vector<PageEntry>>();
    PageEntry e;
    e.number = static_cast<int>(r.pages->size()) + 1;
    r.pages->push_back(std::move(e));
    r.current.set(r.pages.get(), static_cast<int>(r.pages->size()) - 1);
}

// The full-sized item blocks of pages that were freed, kept for the pages
// that come next, so that a long run and the runs after it take their
// memory from the system once rather than again for every page (the system
// hands it back zeroed, a fault per page of memory). What is kept is
// bounded; the rest is freed as before.
struct ItemList::Spares {
    static constexpr std::size_t kMostBlocks = 96;
    std::vector<std::unique_ptr<std::byte[]>> blocks;
};

// Never destroyed: pages of a run may outlive any other static at exit.
ItemList::Spares& ItemList::spares() {
    static Spares* const s = new Spares;
    return *s;
}

ItemList::~ItemList() {
    Spares& s = spares();
    // Blocks grow from the first size to the largest, doubling: those from
    // the one that reached it on are full-sized.
    std::size_t size = kFirstBlock;
    for (Block& b : blocks_) {
        if (size == kLargestBlock && s.blocks.size() < Spares::kMostBlocks)
            s.blocks.push_back(std::move(b.bytes));
        size = std::min(size * 2, kLargestBlock);
    }
}

DisplayItem* ItemList::add_in_new_block(std::string_view text) {
    if (!blocks_.empty()) blocks_.back().end = next_room_;
    block_size_ = blocks_.empty() ? kFirstBlock : std::min(block_size_ * 2, kLargestBlock);
    Spares& s = spares();
    if (block_size_ == kLargestBlock && !s.blocks.empty()) {
        blocks_.push_back({std::move(s.blocks.back())});
        s.blocks.pop_back();
    } else {
        blocks_.push_back({std::make_unique_for_overwrite<std::byte[]>(block_size_)});
    }
    next_room_ = blocks_.back().bytes.get();
    room_left_ = block_size_;
    // Every item and its short text fit in the first block.
    static_assert(sizeof(DisplayItem) + kLongText + alignof(DisplayItem) <= kFirstBlock);
    return add(text);
}

char* ItemList::keep_long_text(std::size_t size) {
    long_texts_.push_back(std::make_unique_for_overwrite<char[]>(size + 1));
    return long_texts_.back().get();
}

void position_rect(tagJOBREC* job, CPrintInfo* info, win::RECT& r) {
    place_on_page(job, state_of(job), info, r);
}

namespace {

// What a page written to a file takes from the nodes its items name, found
// once per drawing of the page. Writing texts and drawing section
// backgrounds change no object and no section, so what was found stands
// until something else is drawn, which forgets it all.
template <class T, T (*find)(FARPTR)>
class FoundOnce {
  public:
    const T& of(FARPTR at) {
        Slot& s = slots_[(at >> 16 ^ at) & (kSlots - 1)];
        if (!s.found || s.at != at) s = {at, true, find(at)};
        return s.value;
    }
    void forget() { slots_.fill(Slot{}); }

  private:
    static constexpr std::size_t kSlots = 16;
    struct Slot {
        FARPTR at = 0;
        bool found = false;
        T value{};
    };
    std::array<Slot, kSlots> slots_{};
};

// An object an item names: whether it is a text object and, if so, its
// evaluation block (none: nothing is written); otherwise the node to draw
// (none: nothing is drawn).
struct FileObject {
    tagOBJNODE* node = nullptr;
    const tagEVALREC* ev = nullptr;
    bool text = false;
};
FileObject file_object(FARPTR at) {
    FileObject o{lyt::at<tagOBJNODE>(at), nullptr, false};
    const tagTPLOBJREC* rec = o.node ? o.node->record.get() : nullptr;
    o.text = rec && is_text_object(rec->kind);
    if (o.text) o.ev = o.node->eval.get();
    return o;
}

// A page whose text objects' texts go to the file instead of being drawn.
void write_stored_page(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, PageEntry* page,
                       const ClipTest& clip) {
    PageTexts texts(output_handle(job));
    FoundOnce<FileObject, file_object> objects;
    FoundOnce<SectionLook, section_look> sections;
    BackgroundColour colour;
    for (DisplayItem* item : page->items) {
        if (!clip.item_visible(item->rect)) continue;
        if (item->kind == kItemSection) {
            draw_section_look(job, dc, sections.of(item->node), item->rect, &colour);
            continue;
        }
        const FileObject& o = objects.of(item->node);
        if (o.text) {
            if (o.ev) texts.write(item->text.view(), o.ev->lastInSection != 0);
        } else if (o.node) {
            tagOBJNODE* node = o.node;
            objects.forget();
            sections.forget();
            colour = {};
            texts.hand_back();
            layout_object(job, dc, info, node, nullptr, item, &clip);
        }
    }
}

}  // namespace

void draw_stored_page(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, PageEntry* page) {
    if (!page || static_cast<unsigned>(page->number) < info->m_nFromPage) return;
    PrintRun& r = run();
    r.drawingStoredPage = 1;
    // Drawing the items changes neither the clipping area nor the mapping,
    // nor whether and where the texts are written to a file.
    const ClipTest clip(dc->out);
    if (printing_to_file(job)) {
        write_stored_page(job, dc, info, page, clip);
    } else {
        for (DisplayItem* item : page->items) {
            if (!clip.item_visible(item->rect)) continue;
            if (item->kind == kItemSection)
                draw_section_background(job, dc, item);
            else if (tagOBJNODE* node = at<tagOBJNODE>(item->node))
                layout_object(job, dc, info, node, nullptr, item, &clip);
        }
    }
    r.drawingStoredPage = 0;
}

void free_pages() {
    PrintRun& r = run();
    r.pages.reset();
    r.current.set(nullptr, -1);
}

}  // namespace lyt
