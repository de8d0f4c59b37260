// The state of a print run: the job's print state record, laid out byte for
// byte because the script store writes the filter verdict into it, and the
// process-wide print run record with the page table.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lyt/lyt.h"
#include "reporting/far_pointer.h"
#include "reporting/modules.h"
#include "reporting/records.h"
#include "section_plan.h"
#include "win/gdi.h"

namespace lyt {

using rpt::FARPTR;
using rpt::FarPtr;
using rpt::tagEVALREC;
using rpt::tagINFOREC;
using rpt::tagJOBREC;
using rpt::tagOBJNODE;
using rpt::tagSECNODE;
using rpt::tagTPLOBJREC;
using rpt::tagTPLSECREC;

constexpr DWORD kNone = 0xFFFFFFFFu;

#pragma pack(push, 1)
struct PrintState {
    SHORT offsetX, offsetY;    // 0
    SHORT leftMargin;          // 4
    SHORT top, right, bottom;  // 6
    BYTE reserved12[4];        //
    SHORT firstFetched;        // 16
    SHORT preparing;           // 18
    SHORT recordsEnded;        // 20
    SHORT objectRecorded;      // 22
    SHORT verdict;             // 24
    SHORT reserved26;          //
    SHORT firstRecord;         // 28
    SHORT recordPending;       // 30
    SHORT summaryPass;         // 32
    SHORT crossTabPass;        // 34
    SHORT pageEnded;           // 36
    SHORT hideCalc;            // 38
    FARPTR group[10];          // 40: object nodes of the groups
    BYTE reserved80[40];       //
    SHORT due[10][2];          // 120: header due, footer due
    SHORT groupCount;          // 160
    FARPTR sortKey[10];        // 162
    BYTE reserved202[40];      //
    FARPTR reportHeader;       // 242
    FARPTR pageHeader;         // 246
    FARPTR detail;             // 250
    FARPTR pageFooter;         // 254
    FARPTR reportFooter;       // 258
    FARPTR placing;            // 262
    SHORT pageHeaderHeight;    // 266
    SHORT bottomLimit;         // 268
    FARPTR pageField;          // 270
    SHORT graphicsOff;         // 274
    SHORT printToFile;         // 276
    BYTE reserved278[262];     //
    SHORT fileHandle;          // 540
    FARPTR parent;             // 542
    SHORT column;              // 546
    float spacing;             // 548
    float gap;                 // 552
    float columnWidth;         // 556
    float fourth;              // 560
    SHORT rows;                // 564
    FARPTR selectedFont;       // 566
    FARPTR selectedBrush;      // 570
    FARPTR selectedPen;        // 574
    DWORD oldFont;             // 578
    DWORD oldBrush;            // 582
    DWORD oldPen;              // 586
};
static_assert(sizeof(PrintState) == rpt::kPrintStateSize);
static_assert(offsetof(PrintState, verdict) == 24);
static_assert(offsetof(PrintState, due) == 120);
static_assert(offsetof(PrintState, reportHeader) == 242);
static_assert(offsetof(PrintState, fileHandle) == 540);
static_assert(offsetof(PrintState, selectedFont) == 566);

// A relation-tree node of a run.
struct RelTreeNode {
    FARPTR table;  // the table record
    WORD one;
    FARPTR next;
    BYTE reserved10[4];
    FARPTR childCell;  // a four-byte cell holding the first child
    WORD mode;
    FARPTR tableNode;
};
static_assert(sizeof(RelTreeNode) == 24);
static_assert(offsetof(RelTreeNode, tableNode) == 20);
#pragma pack(pop)

// The text of a display item: a zero-terminated copy held by its page for as
// long as the page lives.
class ItemText {
  public:
    ItemText() = default;
    ItemText(const char* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    const char* c_str() const { return data_ ? data_ : ""; }
    std::string_view view() const { return {c_str(), size_}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }

  private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Copies n bytes; a short text, as most of the pages' texts are, with two
// overlapping moves of a fixed size in place of a call.
inline void copy_text_bytes(char* to, const char* from, std::size_t n) {
    if (n >= 8 && n <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n > 16 && n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else {
        std::memcpy(to, from, n);
    }
}

// One display item of a page.
struct DisplayItem {
    ItemText text;
    FARPTR node = 0;  // object node or section node
    win::RECT rect{};
    int textStart = 0;
    int textLimit = 0;
    std::uint8_t kind = 0;  // 1 object, 2 section background
    SHORT red = 0;          // not 0: drawn in red
    // The bytes the item and its text take in its page's list, up to the
    // next item.
    std::uint16_t room = 0;
};
constexpr int kItemObject = 1;
constexpr int kItemSection = 2;

// The items of a page in the order recorded, each kept in its place while
// the page lives, each with the copy of its text right after it, so that
// drawing the page reads one after the other what recording it wrote.
class ItemList {
  public:
    ItemList() = default;
    ItemList(ItemList&& other) noexcept
        : blocks_(std::move(other.blocks_)),
          long_texts_(std::move(other.long_texts_)),
          block_size_(std::exchange(other.block_size_, 0)),
          next_room_(std::exchange(other.next_room_, nullptr)),
          room_left_(std::exchange(other.room_left_, 0)),
          count_(std::exchange(other.count_, 0)) {}
    ItemList& operator=(ItemList&& other) noexcept {
        if (this != &other) {
            std::destroy_at(this);
            std::construct_at(this, std::move(other));
        }
        return *this;
    }
    // Gives the list's full-sized blocks to the lists that come next.
    ~ItemList();

    // A new item at the end, holding a copy of `text`.
    DisplayItem* add(std::string_view text) {
        const std::size_t need = room_for(text.size());
        if (need > room_left_) return add_in_new_block(text);
        std::byte* at = next_room_;
        next_room_ += need;
        room_left_ -= need;
        ++count_;
        DisplayItem* item = place_item(at, text);
        item->room = static_cast<std::uint16_t>(need);
        return item;
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // The items from the first, as pointers: each item's room follows the
    // one before in its block.
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DisplayItem*;
        using difference_type = std::ptrdiff_t;
        using pointer = DisplayItem* const*;
        using reference = DisplayItem*;
        iterator() = default;
        DisplayItem* operator*() const { return reinterpret_cast<DisplayItem*>(at_); }
        iterator& operator++() {
            at_ += reinterpret_cast<const DisplayItem*>(at_)->room;
            if (at_ == end_) *this = iterator(list_, block_ + 1);
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

      private:
        friend class ItemList;
        // The first item of block `block`; the end past the last block.
        iterator(const ItemList* list, std::size_t block) : list_(list), block_(block) {
            if (block >= list->blocks_.size()) return;
            at_ = list->blocks_[block].bytes.get();
            end_ = block + 1 == list->blocks_.size() ? list->next_room_ : list->blocks_[block].end;
        }
        const ItemList* list_ = nullptr;
        std::size_t block_ = 0;
        std::byte* at_ = nullptr;  // none: the end
        std::byte* end_ = nullptr;
    };
    iterator begin() const { return count_ ? iterator(this, 0) : iterator(); }
    iterator end() const { return iterator(); }

  private:
    // Where the items live: blocks made as the list fills, each twice the
    // size of the one before up to a limit, so that a page of many items
    // takes few allocations and a page of few takes little room. An item
    // takes its own room and its text's after it, up to the next item's
    // alignment; a text longer than kLongText has a block of its own.
    static constexpr std::size_t kFirstBlock = 2048, kLargestBlock = 64 * 1024;
    static constexpr std::size_t kLongText = 1024;
    static_assert(std::is_trivially_destructible_v<DisplayItem>);
    static_assert(sizeof(DisplayItem) + kLongText + alignof(DisplayItem) <= 0xFFFF);
    static std::size_t room_for(std::size_t text_size) {
        const std::size_t own = text_size == 0 || text_size >= kLongText ? 0 : text_size + 1;
        constexpr std::size_t align = alignof(DisplayItem);
        return (sizeof(DisplayItem) + own + align - 1) / align * align;
    }
    // The item at `at`, with room_for(text.size()) there.
    DisplayItem* place_item(std::byte* at, std::string_view text) {
        DisplayItem* item = std::construct_at(reinterpret_cast<DisplayItem*>(at));
        if (!text.empty()) {
            char* copy = text.size() < kLongText ? reinterpret_cast<char*>(item + 1)
                                                 : keep_long_text(text.size());
            copy_text_bytes(copy, text.data(), text.size());
            copy[text.size()] = 0;
            item->text = ItemText(copy, text.size());
        }
        return item;
    }
    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        std::byte* end = nullptr;  // past its last item, once the next block is made
    };
    std::vector<Block> blocks_;
    std::vector<std::unique_ptr<char[]>> long_texts_;  // one text each
    std::size_t block_size_ = 0;
    std::byte* next_room_ = nullptr;  // in the last block
    std::size_t room_left_ = 0;       // there
    std::size_t count_ = 0;
    DisplayItem* add_in_new_block(std::string_view text);
    char* keep_long_text(std::size_t size);
    struct Spares;
    static Spares& spares();
};

struct PageEntry {
    int number = 0;
    ItemList items;
    int continuation = 0;
    int complete = 0;

    // A new item at the end of the page, holding a copy of `text`.
    DisplayItem* new_item(std::string_view text) { return items.add(text); }
};

// What the text engine measures a font by: the height of a line, the width
// of a tab and the width of every character.
struct FontMeasures {
    int line_height = 1;
    int tab_width = 0;
    int max_width = 0;  // of the widest character
    // Whether the extent of a text without tabs is the sum of its characters'
    // widths, as it is in device units with no extra space between characters.
    bool sums = false;
    std::array<int, 256> widths{};
};

// The measures of a font on a device context.
struct MeasuredFont {
    win::HDC dc = 0;
    win::HGDIOBJ font = 0;
    FontMeasures measures;
    // Every character's width, plus kLineMark for a tab and a carriage
    // return: the sum over a short text is its width, or more than any width
    // a line may fit in (below kLineMark) when a line ends or a tab stops in
    // it, and stays below 2^32. Set only where the widths sum to the extents
    // and none is negative.
    static constexpr std::uint32_t kLineMark = 1u << 24;
    static constexpr std::size_t kLongestMarked = 255;
    bool marked = false;
    std::array<std::uint32_t, 256> markedWidths{};
};

// A far block as its address resolved: the address, its first byte (null
// when it names no block) and the room from there to the block's end.
struct ResolvedBlock {
    FARPTR block = 0;
    char* at = nullptr;
    std::size_t room = 0;
    static ResolvedBlock of(FARPTR p) {
        return {p, static_cast<char*>(rpt::far_resolve(p)), rpt::far_size(p)};
    }
};

// The objects the record loop visits for every record, each list in the
// job's order, sorted by what a record does with them. What sorts them (the
// objects' kinds, aggregate flags and script classes) changes only where a
// script is read or freed, and an object's blocks are freed only with the
// object, which frees its script: the lists and the addresses they hold stand
// while VKB counts no change.
struct RecordObjects {
    // A calculated field or summary: its node, record and evaluation block,
    // and what running its script for the last record found.
    struct Calculated {
        tagOBJNODE* node;
        rpt::tagCALCFIELDREC* record;
        tagEVALREC* eval;
        rpt::KeptScript kept{};
    };
    // Calculated fields whose scripts run as each record comes.
    std::vector<Calculated> scripts;
    // The aggregates of the printing pass and of the summary pass (the
    // report-wide ones).
    std::vector<Calculated> printingAggregates, summaryAggregates;
    // A field whose previous value is kept (data fields and calculated
    // fields): its evaluation block, and its text block and previous text's
    // block as they resolved when the far heap had made `changes`
    // allocations and frees. While the count stands and the block slots
    // hold the same addresses, the blocks are where they were.
    struct Previous {
        tagEVALREC* eval;
        std::uint64_t changes = 0;
        ResolvedBlock text, prevText;
    };
    std::vector<Previous> values;
    // The field each group level tests, as found last: the group's node and
    // record, the field id the group named then, and the field's node, record
    // and evaluation block.
    struct GroupField {
        FARPTR group = 0;  // none: nothing found yet
        const rpt::tagGROUPREC* record = nullptr;
        DWORD fieldId = 0;
        tagOBJNODE* field = nullptr;
        const tagTPLOBJREC* fieldRecord = nullptr;
        tagEVALREC* eval = nullptr;
        // For a text group, as kept when the far heap had made `changes`
        // allocations and frees: the field's text block and the block of
        // the group's text, the length of that text (written only by the
        // group test) and whether its block holds it with its zero.
        std::uint64_t changes = 0;
        ResolvedBlock text, groupText;  // none: nothing kept
        std::size_t groupLength = 0;
        bool groupFits = false;
    };
    std::array<GroupField, 10> groupFields{};
    unsigned scriptChanges = 0;  // VKB's count when they were sorted
    bool current() const { return scriptChanges == rpt::vkb_script_changes; }
    std::vector<Calculated>& aggregates(bool summary_pass) {
        return summary_pass ? summaryAggregates : printingAggregates;
    }
};

// The objects every record visits, by job id, kept for the run; the job
// asked for last is answered without a look in the map.
class RecordObjectsByJob {
  public:
    // The objects of the job asked for last, when it is `job`.
    RecordObjects* recent(DWORD job) const { return last_ && last_job_ == job ? last_ : nullptr; }
    RecordObjects* find(DWORD job) {
        if (RecordObjects* r = recent(job)) return r;
        const auto it = map_.find(job);
        if (it == map_.end()) return nullptr;
        last_job_ = job;
        return last_ = &it->second;
    }
    RecordObjects& keep(DWORD job, RecordObjects objects) {
        last_job_ = job;
        return *(last_ = &(map_[job] = std::move(objects)));
    }
    void clear() {
        map_.clear();
        last_ = nullptr;
    }

  private:
    std::unordered_map<DWORD, RecordObjects> map_;
    DWORD last_job_ = 0;
    RecordObjects* last_ = nullptr;
};

// Where objects were found during a run, by job id and object id: a table
// of slots searched from the one the id hashes to. Object ids are the far
// addresses of their records, whose selectors are handed out in turn, so the
// selector spreads them over the slots. An entry is a hint: the node it
// names is taken only while its record still has the id.
class ObjectsById {
  public:
    // The node kept for the id, or 0.
    FARPTR find(DWORD job, DWORD id) const {
        if (slots_.empty()) return 0;
        for (std::size_t i = slot_of(job, id);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            if (s.id == id && s.job == job) return s.node;
            if (s.id == 0) return 0;
        }
    }
    // Keeps (or replaces) the node for the id; 0 forgets it.
    void keep(DWORD job, DWORD id, FARPTR node) {
        if (id == 0) return;
        ++changes_;
        if ((used_ + 1) * 2 > slots_.size()) grow();
        for (std::size_t i = slot_of(job, id);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (s.id == 0) {
                s = {job, id, node};
                ++used_;
                return;
            }
            if (s.id == id && s.job == job) {
                s.node = node;
                return;
            }
        }
    }
    void clear() {
        slots_.clear();
        used_ = 0;
        ++changes_;
    }
    // How many times an entry was kept or the table cleared: while it stays
    // the same, every id finds the node it found before.
    std::uint64_t changes() const { return changes_; }

  private:
    struct Slot {
        DWORD job = 0;
        DWORD id = 0;  // 0: the slot is free
        FARPTR node = 0;
    };
    std::size_t slot_of(DWORD job, DWORD id) const {
        const DWORD h = (id >> 16) ^ (id << 5) ^ (job * 0x9E3779B1u >> 16);
        return h & (slots_.size() - 1);
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        used_ = 0;
        for (const Slot& s : old)
            if (s.id != 0) keep(s.job, s.id, s.node);
    }
    std::vector<Slot> slots_;  // a power of two of them
    std::size_t used_ = 0;
    std::uint64_t changes_ = 0;
};

// What field_text finds for an object before it reads a value: the
// object's record and evaluation block, its section's record and, for a
// box, the field it shows with that field's record and evaluation block.
// Every object of every record asks again, so what was found is kept for
// the run, with the far addresses it was found from; it stands while no far
// block was allocated or freed (so every address resolves as before) and
// the addresses and ids read on the way are as they were.
struct FoundObject {
    // A node's record and evaluation block, and the addresses they were
    // found at.
    struct Blocks {
        FARPTR recordAt = 0, evalAt = 0;
        tagTPLOBJREC* record = nullptr;
        tagEVALREC* eval = nullptr;
        Blocks() = default;
        explicit Blocks(const tagOBJNODE* n) {
            recordAt = n->record.v;
            evalAt = n->eval.v;
            record = n->record.get();
            eval = n->eval.get();
        }
        bool found() const { return record && eval; }
        // Whether the node's slots still hold the addresses.
        bool of(const tagOBJNODE* n) const {
            return n->record.v == recordAt && n->eval.v == evalAt;
        }
    };
    const tagOBJNODE* node = nullptr;  // none: nothing is kept here
    const tagJOBREC* job = nullptr;
    const tagSECNODE* section = nullptr;
    DWORD jobId = 0;
    std::uint64_t changes = 0;    // the far blocks' changes when found
    std::uint64_t idChanges = 0;  // the changes of the run's objects by id then
    Blocks object;
    DWORD kind = 0;  // of the object's record
    FARPTR sectionRecordAt = 0;
    const tagTPLSECREC* sectionRecord = nullptr;  // null without a section
    // A box's field, found by the id it names; no node for other objects.
    DWORD fieldId = 0;
    tagOBJNODE* source = nullptr;
    Blocks field;
};
// The objects found, each in the entry its node's address picks.
using FoundObjects = std::array<FoundObject, 32>;

// The print run record: one per process.
struct PrintRun {
    tagJOBREC* job = nullptr;
    DWORD jobId = 0;  // the job by its id, for calls that may come after it closed
    int y = 0;
    std::unique_ptr<std::vector<PageEntry>> pages;  // none outside a run
    // The current page: its index in the page table (-1: none) and its
    // entry, taken again whenever either the index or the table changes (the
    // table moves its entries as it grows), so that every item recorded finds
    // its page with one look.
    class CurrentPage {
      public:
        int index() const { return index_; }
        PageEntry* entry() const { return entry_; }
        void set(std::vector<PageEntry>* pages, int index) {
            index_ = index;
            entry_ = pages && index >= 0 && index < static_cast<int>(pages->size())
                         ? &(*pages)[static_cast<std::size_t>(index)]
                         : nullptr;
        }

      private:
        int index_ = -1;
        PageEntry* entry_ = nullptr;
    } current;
    int drawingStoredPage = 0;
    CPrintInfo* info = nullptr;  // of the call in progress
    int bottomLimit = 0;         // of the page, before any page break object
    bool dataEnded = false;      // the data engine has no further record
    bool pastFirstRecord = false;
    bool reportFooterMoved = false;  // the report footer waits for one more page
    std::deque<MeasuredFont> fonts;  // measured while a page is printed
    // Where objects were found during the run, by job id and object id.
    ObjectsById objectsById;
    // The objects every record visits, by job id.
    RecordObjectsByJob recordObjects;
    // What placing each section reads, found once.
    SectionPlans sectionPlans;
    // What field_text found for the objects it was asked for.
    FoundObjects foundObjects;
    RecordObjects unkept;           // outside a run, taken afresh for each call
    tagJOBREC* fetchJob = nullptr;  // the job of jobId while a record is fetched
    // The job of jobId as GETJOB gave it, kept while nothing was allocated
    // or freed in the far heap: jobs are far blocks, made and freed with
    // their list, so the answer stands while the count does.
    struct KeptJob {
        DWORD id = 0;  // none: nothing kept
        std::uint64_t changes = 0;
        tagJOBREC* job = nullptr;
    } keptJob;
    // The fields of the fetch's columns as CBLOADFLDDATA found them during
    // the run. The data engine hands the columns of a record in turn, from
    // the first, with nothing else run between them: the first column of each
    // record checks that the way from the job to the column list is as it
    // was, the others take the list from there; a column's field is found
    // again when the list names another node there. All of it is found again
    // when any far block was allocated or freed meanwhile.
    struct FetchColumns {
        tagJOBREC* job = nullptr;   // none: the list is not found for the record
        std::uint64_t changes = 0;  // the far blocks' changes when found
        // The way from the job to the list, and the addresses it was found by.
        rpt::tagTABLENODE* table = nullptr;
        rpt::tagCURSORREC* cursor = nullptr;
        rpt::tagCONNECTREC* conn = nullptr;
        FARPTR tableAt = 0, cursorAt = 0, connAt = 0, columnsAt = 0;
        SHORT columnCount = 0;
        const FARPTR* list = nullptr;
        int count = 0;
        int next = 0;  // the column that follows in turn
        // The record being fetched had its first column found on the list as
        // it was: its other columns take the list and their fields without
        // looking again. Set only while the run's fetch hands a record over
        // (FetchJob) and cleared when it ends, and with all of this at the
        // run's end.
        bool inRecord = false;
        struct Field {
            FARPTR node = 0;
            tagEVALREC* ev = nullptr;  // none: the node takes no value
            bool number = false;       // the value is stored into the field
        };
        std::vector<Field> fields;  // by column
        unsigned fieldCount = 0;    // of fields, once any is found
        // Whether the way from the job to the list is as it was found.
        bool same_way(const tagJOBREC* j) const {
            return j == job && changes == rpt::far_changes() && j->tables.v == tableAt &&
                   table->cursor.v == cursorAt && cursor->connection == connAt &&
                   conn->columns == columnsAt && conn->columnCount == columnCount;
        }
    } fetchColumns;
};

// The run and its job's print state are asked for at every step of a run:
// both are read inline.
extern PrintRun the_print_run;
inline PrintRun& run() {
    return the_print_run;
}
// The job's print state; a scratch one for a job without.
extern PrintState no_print_state;
inline PrintState* state_of(tagJOBREC* job) {
    if (!job || rpt::far_size(job->printState.v) < sizeof(PrintState)) return &no_print_state;
    return reinterpret_cast<PrintState*>(job->printState.get());
}
// The top-level job of a subreport's chain of parents.
tagJOBREC* top_job(tagJOBREC* job);
// The job of the run's id, or null once it is closed: GETJOB's answer,
// asked again only when the far heap changed.
tagJOBREC* find_run_job();
inline tagJOBREC* run_job() {
    const PrintRun& r = run();
    const PrintRun::KeptJob& kept = r.keptJob;
    if (kept.id == r.jobId && kept.changes == rpt::far_changes()) return kept.job;
    return find_run_job();
}

// Progress texts to the host's status window, when it has one.
bool status_shown();
void send_status(const char* text);
void set_status_target(const WORD* ids, WORD window);
int& record_counter();

// Helpers over TPL's records.
template <class T>
T* at(FARPTR p) {
    return static_cast<T*>(rpt::far_resolve(p));
}
// The object of a job with the id, or null. During a run every field is
// looked for many times: where an object was found is kept, and taken while
// that node's record still has the id.
tagOBJNODE* find_object_by_id(tagJOBREC* job, DWORD id);
inline tagOBJNODE* object_by_id(tagJOBREC* job, DWORD id) {
    const PrintRun& r = run();
    if (r.job && job)
        if (const FARPTR p = r.objectsById.find(job->jobId, id)) {
            tagOBJNODE* n = at<tagOBJNODE>(p);
            const tagTPLOBJREC* rec = n ? n->record.get() : nullptr;
            if (rec && rec->id == id) return n;
        }
    return find_object_by_id(job, id);
}
// The objects a record visits: during a run taken once per job (the run
// keeps its objects), at other times afresh.
RecordObjects& find_record_objects(tagJOBREC* job);
inline RecordObjects& record_objects(tagJOBREC* job) {
    const PrintRun& r = run();
    if (r.job)
        if (RecordObjects* kept = r.recordObjects.recent(job->jobId); kept && kept->current())
            return *kept;
    return find_record_objects(job);
}
tagSECNODE* section_of(FARPTR node);
// The objects of a section in their sorted order, read from the section's
// list as they are asked for (the list stays as it is from the preparation
// of a run to its end).
class SectionObjects {
  public:
    explicit SectionObjects(tagSECNODE* s) {
        const FARPTR* list = s ? at<FARPTR>(s->objects) : nullptr;
        if (!list || s->objectCount <= 0) return;
        list_ = list;
        size_ = std::min<std::size_t>(static_cast<std::size_t>(s->objectCount),
                                      rpt::far_size(s->objects) / 4);
    }
    std::size_t size() const { return size_; }
    tagOBJNODE* operator[](std::size_t i) const { return at<tagOBJNODE>(list_[i]); }

  private:
    const FARPTR* list_ = nullptr;
    std::size_t size_ = 0;
};
inline SectionObjects section_objects(tagSECNODE* s) {
    return SectionObjects(s);
}
// The field a box shows, or null.
inline tagOBJNODE* source_of(tagJOBREC* job, tagOBJNODE* box) {
    const tagTPLOBJREC* rec = box ? box->record.get() : nullptr;
    if (!rec || (rec->kind != rpt::kKindCalcBox && rec->kind != rpt::kKindDbBox)) return nullptr;
    return object_by_id(job, reinterpret_cast<const rpt::tagBOXREC*>(rec)->fieldId);
}
// The data type code of a field's record, read for every value handed over
// and shown.
inline SHORT data_type_of(const tagTPLOBJREC* field) {
    return rpt::peek<SHORT>(field, 183);
}
inline SHORT data_type_of(tagOBJNODE* field) {
    const tagTPLOBJREC* rec = field ? field->record.get() : nullptr;
    return rec ? data_type_of(rec) : 0;
}
int mul_div(int a, int b, int c);

class ClipTest;

// ---- preparation and end of the run (prepare.cpp) ----
void prepare_job(tagJOBREC* job, DrawContext* dc, bool subreport = false);
void setup_engine(tagJOBREC* job);
void end_relations(tagJOBREC* job);
void end_run(tagJOBREC* job);

// The subreports opened for the run: the object node and the job id.
std::vector<std::pair<FARPTR, DWORD>>& subreports();

// ---- record loop and page building (build.cpp) ----
void compute_margins(tagJOBREC* job, CPrintInfo* info);
int record_step(tagJOBREC* job, int next);
void first_fetch(tagJOBREC* job);
void summary_pass(tagJOBREC* job);
void open_page(tagJOBREC* job, DrawContext* dc, CPrintInfo* info);
void close_page(tagJOBREC* job, DrawContext* dc, CPrintInfo* info);
bool group_test(tagJOBREC* job);
void aggregates_step(tagJOBREC* job);
void save_previous_values(tagJOBREC* job);
// The same, for the objects of a record already found.
void save_previous_values(RecordObjects& objects);
// Lays out (while building) or draws (while drawing a stored page) an object.
int layout_object_build(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagOBJNODE* o,
                        tagSECNODE* s);
void layout_object(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagOBJNODE* node,
                   tagSECNODE* section, DisplayItem* item, const ClipTest* clip = nullptr);
// Moves a rectangle relative to the drawing area onto the page.
void position_rect(tagJOBREC* job, CPrintInfo* info, win::RECT& r);

// ---- text engine (text_wrap.cpp) ----
// The measures of the font selected into `dc`.
FontMeasures measure_font(win::HDC dc);
// The measures of `font`, which the caller has selected into `dc`, taken once
// per device context and font while a page is printed; null at other times.
const FontMeasures* cached_font_measures(win::HDC dc, win::HGDIOBJ font);
// The end of the longest part of text[start, end) that fits in `width`, as
// HVTCLIPLINE finds it with the extents of the font selected into the DC;
// from the widths alone where they sum to the extents.
int fit_line(void* dc, const FontMeasures& font, int width, const char* text, int start, int end);

// Marks the widths of a kept font for one_fitting_line where its measures
// allow it: summed, none negative, and every short text's sum below the marks.
void mark_widths(MeasuredFont& f);
// What draw_lines answers (with flags that draw nothing) for the whole of a
// text that is one line fitting its rectangle by the marked widths of its
// font; null for any other text, or one too long for the marks.
std::optional<SHORT> one_fitting_line(const MeasuredFont& f, const win::RECT& rect, int bottom,
                                      const char* text, DSTEXTWRAP* wrap);

// Whether rectangles of a device context can be seen, answered as
// RectVisible answers from one look at the clipping area while it is a
// rectangle in units that map one to one onto the device's.
class ClipTest {
  public:
    explicit ClipTest(win::HDC dc);
    // Whether a stored page's item is drawn: visible() of its rectangle
    // widened by kItemMargin on every side. A rectangle the right way round
    // is widened only in the test: it meets the box widened in its stead,
    // which nothing meets when the box is empty.
    static constexpr int kItemMargin = 5;
    bool item_visible(const win::RECT& r) const {
        if (exact_ && r.left <= r.right && r.top <= r.bottom)
            return r.left < wide_.right && wide_.left < r.right && r.top < wide_.bottom &&
                   wide_.top < r.bottom;
        return widened_visible(r);
    }
    bool visible(const win::RECT& r) const {
        if (!exact_) return win::RectVisible(dc_, &r) != 0;
        // A rectangle meets the box where their overlap is not empty, which an
        // empty rectangle never is.
        return !empty_ && overlap(r.left, r.right, box_.left, box_.right) &&
               overlap(r.top, r.bottom, box_.top, box_.bottom);
    }

  private:
    // Whether [min(a, b), max(a, b)) and [lo, hi), lo < hi, overlap: the
    // larger start is below the smaller end.
    static bool overlap(int a, int b, int lo, int hi) {
        const int first = a < b ? a : b, last = a < b ? b : a;
        return first < last && first < hi && lo < last;
    }

    win::HDC dc_;
    int type_ = 0;
    win::RECT box_{};
    bool exact_ = false;
    bool empty_ = true;  // the box, which nothing meets
    // The box widened by kItemMargin on every side; when the box is empty,
    // inside out so that nothing meets it.
    win::RECT wide_{};
    [[gnu::noinline]] bool widened_visible(const win::RECT& r) const;
};

// HVTDRAWTEXT with the measures of the selected font, and a test of what can
// be seen (RectVisible without one).
SHORT draw_text(void* dc, win::HBRUSH brush, WORD flags, const win::RECT* rect, int bottom,
                int alignment, const char* text, DSTEXTWRAP* wrap, DSRTFSTUFF* rtf,
                const FontMeasures& font, const ClipTest* clip);

// What HVTCALCTEXTWRAP measures, as a caller that found the object's blocks
// hands it over: the object's record and evaluation block, for a box the
// record of the field it shows (or null), the text (no zero in it, a zero
// after it) and what rich text is laid out with, which may be null for a
// text that is not rich, as it reads nothing of it.
struct WrapRequest {
    const tagTPLOBJREC* record;
    tagEVALREC* eval;
    const tagTPLOBJREC* field;
    std::string_view text;
    DSRTFSTUFF* rtf;
};
SHORT calc_text_wrap(tagJOBREC* job, void* dc, const WrapRequest& request, const win::RECT* rect,
                     int bottom, DSTEXTWRAP* wrap);

// ---- field value text (field_text.cpp) ----
int field_text(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagOBJNODE* node,
               tagSECNODE* section);
// An item for the text of `node` on the current page, spread over the row
// of pages to the right where it reaches past the right edge (defined with
// the page table's recording below).
inline DisplayItem* record_text(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagOBJNODE* node,
                                win::RECT rect, std::string_view text, int resume, int remaining);
void real_to_value_text(double value, char* out);
// A far block holding a copy of `text`: `block` when that is a block with
// room for it, otherwise a new one (and `block` is freed).
FARPTR copy_text_into(FARPTR block, std::string_view text);

// ---- cross-tabs (cross_tab.cpp) ----
void convert_cells(tagJOBREC* job, tagOBJNODE* node);
void cross_tab_pass(tagJOBREC* job, DrawContext* dc, CPrintInfo* info);
void lay_out_cross_tab(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagOBJNODE* node);
void remove_cross_tab_files();

// ---- page table (pages.cpp) ----
bool look_up_page(unsigned number);
void append_page();
// The entry of the current page, or null.
inline PageEntry* current_page() {
    return run().current.entry();
}
// position_rect with the job's print state at hand.
inline void place_on_page(tagJOBREC* job, const PrintState* st, const CPrintInfo* info,
                          win::RECT& r) {
    const int dy = run().y + info->m_rectDraw.top;
    r.top += dy;
    r.bottom += dy;
    r.left += info->m_rectDraw.left;
    r.right += info->m_rectDraw.left;
    if (r.right > info->m_rectDraw.right) r.right = info->m_rectDraw.right;
    // Page headers and footers keep their place whatever column or row the
    // detail has reached.
    const bool page_section =
        st->placing && (st->placing == st->pageHeader || st->placing == st->pageFooter);
    if (page_section) return;
    if (const tagINFOREC* layout = job->info.get(); layout && layout->offsetsOff) return;
    // The first column and row move nothing, whatever the widths and the
    // spacing (but a spacing that is no number, which moves by what it
    // converts to).
    const int shift = st->column ? st->column * static_cast<int>(st->columnWidth + st->gap) : 0;
    r.left += shift;
    r.right += shift;
    const int down =
        st->rows || !std::isfinite(st->spacing) ? static_cast<int>(st->rows * st->spacing) : 0;
    r.top += down;
    r.bottom += down;
    if (st->columnWidth > 0) {
        const int col_right = info->m_rectDraw.left + static_cast<int>(st->columnWidth) + shift;
        if (r.right > col_right) r.right = col_right;
    }
    if (r.right <= r.left) r.right = r.left + 1;
}
// A new item on the current page, placed there; null when there is no page.
// Every object and section of every record is recorded here: read inline.
// record_item for a job whose print state `st` the caller has at hand. The
// item's place is found before the item is made, so that it is written once.
inline DisplayItem* record_item(tagJOBREC* job, PrintState* st, int kind, FARPTR node,
                                const win::RECT& rect, std::string_view text = {}) {
    PageEntry* page = current_page();
    if (!page) return nullptr;
    win::RECT placed = rect;
    if (const CPrintInfo* info = run().info) place_on_page(job, st, info, placed);
    DisplayItem* item = page->new_item(text);
    item->kind = static_cast<std::uint8_t>(kind);
    item->node = node;
    item->rect = placed;
    if (kind == kItemObject) st->objectRecorded = 1;
    return item;
}
inline DisplayItem* record_item(tagJOBREC* job, int kind, FARPTR node, const win::RECT& rect,
                                std::string_view text = {}) {
    return record_item(job, state_of(job), kind, node, rect, text);
}
// An item for `node`, whose evaluation record is `ev` (or null), showing
// `text` from `resume` up to `remaining`.
inline DisplayItem* record_one(tagJOBREC* job, tagOBJNODE* node, const tagEVALREC* ev,
                               const win::RECT& rect, std::string_view text, int resume,
                               int remaining) {
    const tagTPLOBJREC* rec = node->record.get();
    DisplayItem* item = record_item(job, kItemObject, rec ? rec->node.v : 0, rect, text);
    if (!item) return nullptr;
    item->red = ev ? ev->redNow : 0;
    item->textStart = resume;
    item->textLimit = remaining;
    return item;
}
// record_text of a text that reaches past the right edge of the page
// (field_text.cpp).
DisplayItem* record_text_across(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagOBJNODE* node,
                                tagEVALREC* ev, win::RECT rect, std::string_view text, int resume,
                                int remaining);
// Every text of every record is recorded here: the usual text, within the
// page, is recorded inline where it is shown.
[[gnu::always_inline]] inline DisplayItem* record_text(tagJOBREC* job, DrawContext* dc,
                                                       CPrintInfo* info, tagOBJNODE* node,
                                                       win::RECT rect, std::string_view text,
                                                       int resume, int remaining) {
    tagEVALREC* ev = node->eval.get();
    const int W = info->m_rectDraw.right, L = info->m_rectDraw.left;
    if (!ev || !run().pages || W <= 0 || rect.right + L <= W)
        return record_one(job, node, ev, rect, text, resume, remaining);
    return record_text_across(job, dc, info, node, ev, rect, text, resume, remaining);
}
void draw_stored_page(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, PageEntry* page);
void free_pages();

// ---- rendering (render.cpp) ----
// The objects a stored page draws as text.
inline bool is_text_object(DWORD kind) {
    return kind == rpt::kKindCalcBox || kind == rpt::kKindDbBox || kind == rpt::kKindTextBlock ||
           kind == rpt::kKindText;
}
void draw_text_item(tagJOBREC* job, DrawContext* dc, DisplayItem* item, const ClipTest* clip);
void draw_shape(tagJOBREC* job, DrawContext* dc, DisplayItem* item);
void draw_picture(tagJOBREC* job, DrawContext* dc, DisplayItem* item);
void draw_embedded_object(tagJOBREC* job, DrawContext* dc, DisplayItem* item);
void draw_section_background(tagJOBREC* job, DrawContext* dc, DisplayItem* item);
// What drawing a section's background takes from the section named by a
// display item: its record (none: nothing is drawn), its brush and colour,
// and whether the brush paints and the section has a border.
struct SectionLook {
    const tagTPLSECREC* record = nullptr;
    win::HBRUSH brush = 0;  // none: no background colour is set
    win::COLORREF colour = 0;
    bool fill = false;
    bool border = false;
};
SectionLook section_look(FARPTR node);
// The background colour a page's drawing set last on its device context,
// while nothing else has set one.
struct BackgroundColour {
    bool known = false;
    win::COLORREF colour = 0;
};
// The border of a section that has one, as draw_section_background draws it.
void draw_section_border(tagJOBREC* job, DrawContext* dc, const SectionLook& look,
                         const win::RECT& rect);
// draw_section_background with the look found; where `set` is given, the
// background colour is set only when it differs from the one set last.
inline void draw_section_look(tagJOBREC* job, DrawContext* dc, const SectionLook& look,
                              const win::RECT& rect, BackgroundColour* set) {
    if (!look.record) return;
    if (look.brush) {
        if (!set || !set->known || set->colour != look.colour) {
            win::SetBkColor(dc->out, look.colour);
            if (set) *set = {true, look.colour};
        }
        if (look.fill) win::FillRect(dc->out, &rect, look.brush);
    }
    if (look.border) draw_section_border(job, dc, look, rect);
}
void select_object_resources(tagJOBREC* job, DrawContext* dc, tagOBJNODE* node);
void restore_page_resources(tagJOBREC* job, DrawContext* dc);

}  // namespace lyt
