// Cross-tab objects: a pass over the job's records, re-sorted by the row
// keys, folds the data fields into one value per row and column; the rows
// go to a work file, from which the table is laid out with its totals.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "reporting/modules.h"
#include "reporting/sql_names.h"
#include "run.h"
#include "tpl/exports.h"

namespace lyt {
namespace {

using rpt::tagBOXREC;
using rpt::tagCROSSTABREC;
using rpt::tagGROUPREC;

// Cell fields after the shown field's id: cell kind, aggregate kind, and the
// row and column of a total cell.
constexpr std::size_t kCellKind = 183;
constexpr std::size_t kCellAggregate = 185;
constexpr std::size_t kCellRow = 187;
constexpr std::size_t kCellColumn = 189;
// Columns that would end beyond this x get an empty rectangle in lay_out_cross_tab, and everything
// later meant for them is skipped.
constexpr int kMaxLeft = 32000;

// A handle to one cell of the table's cell block. It keeps the far address and resolves it on each
// call, so it can be copied freely, put in a work file record and compared as a key.
struct Cell {
    FARPTR address = 0;
    tagBOXREC* rec() const { return at<tagBOXREC>(address); }
    // Kind 0 is a row key, 1 a column key, 2 a data cell and 3 a total cell. cross_tab_pass sorts
    // the first three into their lists; total_cell searches for the fourth.
    SHORT kind() const { return rpt::peek<SHORT>(rec(), kCellKind); }
    SHORT aggregate() const { return rpt::peek<SHORT>(rec(), kCellAggregate); }
    SHORT row() const { return rpt::peek<SHORT>(rec(), kCellRow); }
    SHORT column() const { return rpt::peek<SHORT>(rec(), kCellColumn); }
    const char* picture() const { return reinterpret_cast<const char*>(rec()) + 99; }
    tagOBJNODE* node() const { return rec() ? rec()->obj.node.get() : nullptr; }
    // The right and bottom of a cell's rectangle are used as its width and height, not as
    // coordinates. A cell without a node or evaluation record measures 0.
    int width() const { return node() && node()->eval ? node()->eval->rect.right : 0; }
    int height() const { return node() && node()->eval ? node()->eval->rect.bottom : 0; }
};

// The running aggregate of one data cell in one column for the row being read. The value is kept
// ready to write after every record; count and sum are only helpers, and write_rows resets all
// three once the row is written.
struct Value {
    Cell data;
    double value = 0, count = 0, sum = 0;
};

// One printed column. Row key columns have no values and no totals, data columns have both, and
// columns marked total collect sums across the row. The code tells them apart by these properties,
// so a new sort of column must fit the tests in write_rows, accumulate and the layout.
struct Column {
    std::string heading;
    win::RECT rect{};
    std::vector<Value> values;
    Cell cell;
    bool hasTotals = false;
    // total1 is the subtotal since the last outer level row and is cleared when written. total2
    // runs through the whole pass and becomes the figure in the bottom row.
    double total1 = 0, total2 = 0;
    bool total = false;
};

// All that one cross-tab carries from the pass to the layout. The index of a column is stored in
// the work file, so columns may be appended but never reordered or removed while the file is in
// use.
struct Work {
    int left = 0, y = 0;
    std::string path;
    FILE* file = nullptr;
    std::vector<Column> columns;
    std::vector<Cell> cells, rowKeys, columnKeys, dataCells;
    int rows = 0, cols = 0;
    std::map<FARPTR, int> rowY;  // the y of each row key cell's current row
};

std::map<FARPTR, std::unique_ptr<Work>>& works() {
    static std::map<FARPTR, std::unique_ptr<Work>> w;
    return w;
}

// The directory goes first, so that a dot in a folder name cannot cut the result short. For
// example, "data.old/orders.dbf" gives "orders", and "a.b.c" gives "a.b".
std::string base_name(std::string_view path) {
    std::string s(path);
    const std::size_t slash = s.find_last_of("\\/:");
    if (slash != std::string::npos) s = s.substr(slash + 1);
    const std::size_t dot = s.rfind('.');
    if (dot != std::string::npos) s = s.substr(0, dot);
    return s;
}

tagOBJNODE* field_of(tagJOBREC* job, const Cell& c) {
    return c.rec() ? object_by_id(job, c.rec()->fieldId) : nullptr;
}

std::string field_name(tagOBJNODE* f) {
    if (!f || !f->record) return {};
    return std::string(rpt::far_text(rpt::peek<FARPTR>(f->record.get(), 179)));
}

// Turns the number into plain value text first, then lets the picture format it. The output buffer
// starts zeroed and its length is bounded, so the result ends at the first zero byte or at the
// buffer's end.
std::string decimal(double v, const char* picture) {
    char buf[100] = {};
    real_to_value_text(v, buf);
    char out[128] = {};
    TPLFORMATDATA(buf, picture, out, 7);
    return std::string(out, strnlen(out, sizeof out));
}

// Text of the cell's field, either for the current record or for the group just left. The listed
// data types return their stored text; all others are formatted as numbers through the cell's
// picture. A field that cannot be found gives an empty string.
std::string value_text(tagJOBREC* job, const Cell& c, bool previous_group) {
    tagOBJNODE* f = field_of(job, c);
    if (!f || !f->eval) return {};
    const SHORT type = data_type_of(f);
    tagEVALREC* e = f->eval.get();
    if (type == 1 || type == 2 || type == 10 || type == 16) {
        if (previous_group) return std::string(rpt::far_text(e->prevGroupText));
        return std::string(e->text ? rpt::far_text(e->text.v) : std::string_view());
    }
    return decimal(previous_group ? e->prevGroupValue : e->value, c.picture());
}

#pragma pack(push, 1)
// One work file entry: type 0 starts a row with its key text, type 2 holds a data value and type 3
// a subtotal or row total. Entries are written and read back as raw bytes of this fixed size, so
// both sides must use the same layout. Fields an entry does not use stay zero.
struct Record {
    WORD type;
    FARPTR cell;
    DWORD column;
    FARPTR rowKey;
    double value;
    char text[256];
};
#pragma pack(pop)

// Without a work file the entry is dropped. The pass still runs and gathers columns and totals,
// but the layout stops after the headings.
void write_record(Work& w, const Record& r) {
    if (w.file) std::fwrite(&r, sizeof r, 1, w.file);
}

Column make_column(const std::string& heading, const Cell& cell, Work& w, bool total) {
    Column c;
    c.heading = heading;
    c.cell = cell;
    c.total = total;
    c.hasTotals = true;
    for (const Cell& d : w.dataCells) c.values.push_back(Value{d});
    return c;
}

// Closes finished rows from the innermost key outwards, because outer rows print the subtotals
// that the innermost level adds up. With two keys, inner rows holding 5 and 2 in a column bring
// total1 to 7, which the outer row writes and clears. At the end of the data every level is
// written, whether due or not.
void write_rows(tagJOBREC* job, Work& w, bool ended) {
    PrintState* st = state_of(job);
    const int levels = static_cast<int>(w.rowKeys.size());
    double row_total = 0;
    for (int level = levels - 1; level >= 0; --level) {
        if (!ended && !st->due[level][0]) continue;
        const Cell& key = w.rowKeys[static_cast<std::size_t>(level)];
        Record r{};
        r.type = 0;
        r.cell = key.address;
        // The level doubles as a column index, since cross_tab_pass creates the row key columns
        // first and in level order.
        r.column = static_cast<DWORD>(level);
        // At the end the finished row is the current group's.
        std::snprintf(r.text, sizeof r.text, "%s", value_text(job, key, !ended).c_str());
        write_record(w, r);
        st->due[level][0] = 0;
        for (std::size_t ci = 0; ci < w.columns.size(); ++ci) {
            Column& col = w.columns[ci];
            // Skips total columns, which are written after this loop once row_total is complete,
            // and row key columns, which have no values.
            if (col.total || col.values.empty()) continue;
            if (level == levels - 1) {
                for (Value& v : col.values) {
                    Record d{};
                    d.type = 2;
                    d.cell = v.data.address;
                    d.column = static_cast<DWORD>(ci);
                    d.rowKey = key.address;
                    d.value = v.value;
                    write_record(w, d);
                    col.total1 += v.value;
                    col.total2 += v.value;
                    row_total += v.value;
                    // Starts the next row from zero but keeps the data cell. A column with no
                    // records in that next row is therefore still written, as 0.
                    v = Value{v.data};
                }
            } else {
                Record t{};
                t.type = 3;
                t.column = static_cast<DWORD>(ci);
                t.rowKey = key.address;
                t.value = col.total1;
                write_record(w, t);
                row_total += col.total1;
                col.total1 = 0;
            }
        }
        // Only innermost rows feed the grand total of the total columns. Adding the outer rows as
        // well would count the same values again.
        if (level == levels - 1)
            for (Column& col : w.columns)
                if (col.total) col.total2 += row_total;
        for (std::size_t ci = 0; ci < w.columns.size(); ++ci) {
            if (!w.columns[ci].total) continue;
            Record t{};
            t.type = 3;
            t.column = static_cast<DWORD>(ci);
            t.rowKey = key.address;
            t.value = row_total;
            write_record(w, t);
        }
        // Each level sums its own columns. Values of 5 and 3 give an innermost row total of 8,
        // which must not carry over into the outer row's sum.
        row_total = 0;
    }
}

// Adds the current record to the column whose heading equals the text of its column key, creating
// that column when the heading is first met. Columns thus appear in the order the data brings
// them.
void accumulate(tagJOBREC* job, Work& w) {
    for (const Cell& key : w.columnKeys) {
        const std::string heading = value_text(job, key, false);
        // An index equal to the column count means that no match was found. Row key and total
        // columns are passed over, so a data heading that reads "Total" still gets a column of its
        // own.
        std::size_t at_ = w.columns.size();
        for (std::size_t i = 0; i < w.columns.size(); ++i)
            if (!w.columns[i].total && !w.columns[i].values.empty() &&
                w.columns[i].heading == heading)
                at_ = i;
        if (at_ == w.columns.size()) {
            w.columns.push_back(make_column(heading, key, w, false));
            at_ = w.columns.size() - 1;
        }
        for (Value& v : w.columns[at_].values) {
            tagOBJNODE* f = field_of(job, v.data);
            // A field that cannot be found counts as 0, yet the record is still included in
            // averages and counts.
            const double x = f && f->eval ? f->eval->value : 0;
            // Kind 0 is the average, 1 the number of records, 2 the largest value, 3 the smallest
            // and 5 the sum; other kinds leave the value at 0. Averaging 4 and then 8 gives sum
            // 12, count 2 and value 6.
            switch (v.data.aggregate()) {
                case 0:
                    v.count += 1;
                    v.sum += x;
                    v.value = v.sum / v.count;
                    break;
                case 1:
                    v.value += 1;
                    break;
                case 2:
                    // The count marks the first record, whose value is taken as it is. Comparing
                    // with the initial 0 instead would make the largest of -3 and -5 come out as
                    // 0.
                    v.value = v.count == 0 || x > v.value ? x : v.value;
                    v.count += 1;
                    break;
                case 3:
                    v.value = v.count == 0 || x < v.value ? x : v.value;
                    v.count += 1;
                    break;
                case 5:
                    v.value += x;
                    break;
                default:
                    break;
            }
        }
    }
}

// Draws nothing when the box reaches the bottom of the section being placed, so rows that do not
// fit are left out and not moved elsewhere.
void place_text(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, const Cell& cell, win::RECT r,
                const std::string& text) {
    tagSECNODE* s = section_of(state_of(job)->placing);
    if (!s || r.bottom >= s->height || !cell.node()) return;
    record_text(job, dc, info, cell.node(), r, text, 0, 0);
}

const Cell* total_cell(const Work& w, int row, int col) {
    for (const Cell& c : w.cells)
        if (c.kind() == 3 && c.row() == row && c.column() == col) return &c;
    return nullptr;
}

}  // namespace

// Scales the cells' rectangles from 72 units per inch to printer pixels: 36 units at 300 pixels
// per inch become 150. Without a printer the resolution is 0 and all sizes become 0. The pass and
// the layout read these converted sizes.
void convert_cells(tagJOBREC* job, tagOBJNODE* node) {
    auto* x = reinterpret_cast<tagCROSSTABREC*>(node->record.get());
    const int rx = job->printer ? job->printer->logPixelsX : 0;
    const int ry = job->printer ? job->printer->logPixelsY : 0;
    const long count = static_cast<long>(x->rows) * x->cols;
    // The block must be large enough for rows times cols cells before any of them is addressed;
    // otherwise nothing is converted.
    if (!x->cells || count <= 0 ||
        rpt::far_size(x->cells.v) < static_cast<std::size_t>(count) * rpt::kCellSize)
        return;
    for (long i = 0; i < count; ++i) {
        auto* cell = at<tagTPLOBJREC>(x->cells.v + static_cast<FARPTR>(i * rpt::kCellSize));
        tagOBJNODE* n = cell->node.get();
        if (!n || !n->eval) continue;
        n->eval->rect.left = static_cast<SHORT>(mul_div(cell->rect.left, rx, 72));
        n->eval->rect.right = static_cast<SHORT>(mul_div(cell->rect.right, rx, 72));
        n->eval->rect.top = static_cast<SHORT>(mul_div(cell->rect.top, ry, 72));
        n->eval->rect.bottom = static_cast<SHORT>(mul_div(cell->rect.bottom, ry, 72));
        n->eval->designRect = n->eval->rect;
    }
}

// Reads all records once for each cross-tab object, borrowing the job's query and group state and
// putting both back before the next object. The resulting Work stays in works() for
// lay_out_cross_tab.
void cross_tab_pass(tagJOBREC* job, DrawContext*, CPrintInfo*) {
    PrintState* st = state_of(job);
    st->summaryPass = 1;
    st->firstRecord = 1;
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        if (!n->record || n->record->kind != rpt::kKindCrossTab || !n->eval) continue;
        auto* x = reinterpret_cast<tagCROSSTABREC*>(n->record.get());
        const long count = static_cast<long>(x->rows) * x->cols;
        if (!x->cells || count <= 0 ||
            rpt::far_size(x->cells.v) < static_cast<std::size_t>(count) * rpt::kCellSize)
            continue;
        auto work = std::make_unique<Work>();
        Work& w = *work;
        w.left = n->eval->rect.left;
        w.y = n->eval->rect.top;
        w.rows = x->rows;
        w.cols = x->cols;
        std::string dir = std::filesystem::temp_directory_path().string() + "/xtbXXXXXX";
        // mkstemp writes the final name into its argument, so it needs a writable buffer that ends
        // in a zero.
        std::vector<char> path(dir.begin(), dir.end());
        path.push_back(0);
        const int fd = ::mkstemp(path.data());
        if (fd >= 0) {
            w.path = path.data();
            w.file = ::fdopen(fd, "w+b");
        }
        for (long i = 0; i < count; ++i) {
            Cell c{x->cells.v + static_cast<FARPTR>(i * rpt::kCellSize)};
            w.cells.push_back(c);
            // Row keys become group levels, and the group arrays saved and restored below hold ten
            // entries, so further row keys are not taken up.
            if (c.kind() == 0 && w.rowKeys.size() < 10) w.rowKeys.push_back(c);
            if (c.kind() == 1) w.columnKeys.push_back(c);
            if (c.kind() == 2) w.dataCells.push_back(c);
        }
        // Sort the records by the row keys for the pass.
        auto* conn = job->tables && job->tables->cursor
                         ? at<rpt::tagCONNECTREC>(job->tables->cursor->connection)
                         : nullptr;
        // Rows are closed when a key changes, so records with equal keys must be adjacent or one
        // key would print several rows. An existing ORDER BY and all that follows it is replaced;
        // the original statement is kept aside and restored after the pass.
        FARPTR saved = 0;
        if (conn && conn->statement) {
            saved = conn->statement.v;
            std::string q(rpt::far_text(saved));
            const std::size_t order = q.find("ORDER BY");
            if (order != std::string::npos)
                q = q.substr(0, order) + "ORDER BY ";
            else
                q += " ORDER BY ";
            bool first = true;
            for (const Cell& k : w.rowKeys) {
                tagOBJNODE* f = field_of(job, k);
                if (!f) continue;
                auto* t = at<rpt::tagTABLENODE>(rpt::peek<DWORD>(f->record.get(), 187));
                const std::string table =
                    t && t->record ? base_name(rpt::far_text(t->record->name.v)) : std::string();
                if (!first) q += ", ";
                first = false;
                q += rpt::sql_name(table) + "." + rpt::sql_name(field_name(f));
            }
            conn->statement.v = rpt::far_strdup(q);
        }
        setup_engine(job);
        // Row keys are the pass's group levels.
        FARPTR groups[10];
        FARPTR keys[10];
        SHORT due[10][2];
        // The report's own groups use the same arrays. They are copied here and put back after the
        // pass, so the two sets of levels never mix.
        std::memcpy(groups, st->group, sizeof groups);
        std::memcpy(keys, st->sortKey, sizeof keys);
        std::memcpy(due, st->due, sizeof due);
        const SHORT group_count = st->groupCount;
        std::memset(st->group, 0, sizeof st->group);
        std::memset(st->sortKey, 0, sizeof st->sortKey);
        st->groupCount = 0;
        std::vector<FARPTR> temporary;
        // Each row key gets a temporary group node with just the record fields set here. These
        // nodes are freed after the pass, shortly before the saved pointers return to the arrays.
        for (std::size_t level = 0; level < w.rowKeys.size(); ++level) {
            const FARPTR np = rpt::far_alloc(sizeof(tagOBJNODE));
            const FARPTR rp = rpt::far_alloc(sizeof(tagGROUPREC));
            at<tagOBJNODE>(np)->record.v = rp;
            auto* g = at<tagGROUPREC>(rp);
            g->obj.kind = rpt::kKindGroup;
            g->fieldId = w.rowKeys[level].rec()->fieldId;
            g->level = static_cast<SHORT>(level);
            st->group[level] = np;
            st->due[level][0] = 1;
            ++st->groupCount;
            temporary.push_back(np);
            w.columns.push_back(make_column(field_name(field_of(job, w.rowKeys[level])),
                                            w.rowKeys[level], w, false));
            // make_column gives every column values and totals; a row key column must have
            // neither, as empty values are what make write_rows and accumulate pass it over.
            w.columns.back().values.clear();
            w.columns.back().hasTotals = false;
        }
        // Total columns are stored before any data column, since data columns are only found
        // during the pass. The layout moves them to the right by placing them in a second round.
        for (const Cell& k : w.columnKeys) w.columns.push_back(make_column("Total", k, w, true));
        st->recordsEnded = 0;
        int next = 0;
        while (true) {
            // The first step is called with 0 and all later ones with 1. A nonzero verdict skips
            // the record, unless the data has ended, when the last rows must still be written.
            const int verdict = record_step(job, next);
            next = 1;
            if (!st->recordsEnded && verdict) continue;
            const bool changed = st->recordPending ? group_test(job) : false;
            // Finished rows go out before the pending record is added, because that record already
            // belongs to the next row. Accumulating first would put it in the old row and then
            // clear it.
            if (changed || st->recordsEnded) write_rows(job, w, st->recordsEnded != 0);
            if (st->recordPending) accumulate(job, w);
            if (st->recordsEnded) break;
        }
        end_relations(job);
        for (FARPTR np : temporary) {
            rpt::far_free(at<tagOBJNODE>(np)->record.v);
            rpt::far_free(np);
        }
        std::memcpy(st->group, groups, sizeof groups);
        std::memcpy(st->sortKey, keys, sizeof keys);
        std::memcpy(st->due, due, sizeof due);
        st->groupCount = group_count;
        if (saved) {
            rpt::far_free(conn->statement.v);
            conn->statement.v = saved;
        }
        const FARPTR key = n->record->node.v;
        // The map takes ownership, but the Work itself does not move. The key is the node value in
        // the object's record, which lay_out_cross_tab looks up again.
        works()[key] = std::move(work);
    }
    // Clears the traces of the pass, so that reading for the report itself starts again at the
    // first record.
    st->crossTabPass = 0;
    st->summaryPass = 0;
    st->recordsEnded = 0;
    st->recordPending = 0;
    st->firstRecord = 1;
    record_counter() = 0;
    run().dataEnded = false;
}

// Places the headings, replays the work file from top to bottom and ends with the total row. An
// object for which no pass has stored a Work prints nothing.
void lay_out_cross_tab(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagOBJNODE* node) {
    const FARPTR key = node->record->node.v;
    auto it = works().find(key);
    if (it == works().end()) return;
    Work& w = *it->second;
    int x = node->eval->rect.left;
    const int top = node->eval->rect.top;
    w.left = x;
    int heading_bottom = top;
    // The first round places row key and data columns, the second the total columns, so totals
    // stand at the right whatever their index.
    for (int pass = 0; pass < 2; ++pass) {
        for (Column& col : w.columns) {
            if (col.total != (pass == 1)) continue;
            const int cw = col.cell.width(), ch = col.cell.height();
            if (x + cw > kMaxLeft) {
                col.rect = {};
                continue;
            }
            col.rect = {x, top, x + cw, top + ch};
            place_text(job, dc, info, col.cell, col.rect, col.heading);
            heading_bottom = std::max(heading_bottom, top + ch);
            x = col.rect.right;
        }
    }
    // Rows start below the tallest heading.
    w.y = heading_bottom;
    if (!w.file) return;
    // A stream open for both directions must be flushed or repositioned between writing and
    // reading. Rewinding also lets the same file be laid out more than once.
    std::fflush(w.file);
    std::rewind(w.file);
    Record r{};
    const Record* last_value = nullptr;
    Record last{};
    auto empty = [](const win::RECT& rc) { return rc.right <= rc.left; };
    while (std::fread(&r, sizeof r, 1, w.file) == 1) {
        r.text[sizeof r.text - 1] = 0;
        if (r.column >= w.columns.size()) continue;
        Column& col = w.columns[r.column];
        const Cell key{r.rowKey};
        if (r.type == 0) {
            const Cell cell{r.cell};
            if (empty(col.rect)) continue;
            place_text(job, dc, info, cell,
                       {col.rect.left, w.y, col.rect.left + cell.width(), w.y + cell.height()},
                       r.text);
            // Later entries of this row find their y through the key cell's address. The braces
            // make a copy, because the map takes its key by reference and the field lies in a
            // packed structure.
            w.rowY[FARPTR{r.cell}] = w.y;
            w.y += cell.height();
        } else if (r.type == 2) {
            const Cell data{r.cell};
            const int y = w.rowY[FARPTR{r.rowKey}];
            if (!empty(col.rect))
                place_text(job, dc, info, data,
                           {col.rect.left, y, col.rect.left + data.width(), y + data.height()},
                           decimal(r.value, data.picture()));
            // The entry is copied because the next read overwrites r, while the total entry that
            // follows still needs this one's cell and column.
            last = r;
            last_value = &last;
        } else if (r.type == 3) {
            const int y = w.rowY[FARPTR{r.rowKey}];
            if (last_value) {
                const Cell data{last_value->cell};
                // Columns found after this row was written have no entry in it and are filled with
                // zeros here. With one row key and one total column, data starts at index 2; if
                // the first row knew only column 2 and column 3 came later, that row gets a 0 in
                // column 3.
                for (std::size_t c = last_value->column + 1; c < w.columns.size(); ++c) {
                    if (w.columns[c].total || empty(w.columns[c].rect)) break;
                    if (c == r.column) break;
                    place_text(job, dc, info, data,
                               {w.columns[c].rect.left, y, w.columns[c].rect.left + data.width(),
                                y + data.height()},
                               decimal(0, data.picture()));
                }
                // The gaps are filled once per row, at the first total entry after its data.
                last_value = nullptr;
            }
            // Total cells for rows sit in the column one past the last, at the row of their key
            // cell. Without such a cell the figure is not printed.
            const Cell* total = total_cell(w, key.rec() ? key.row() : -1, w.cols);
            if (!empty(col.rect) && total)
                place_text(job, dc, info, *total,
                           {col.rect.left, y, col.rect.left + key.width(), y + key.height()},
                           decimal(r.value, total->picture()));
        }
    }
    // The total row.
    if (w.columns.empty()) return;
    const Cell& first = w.columns.front().cell;
    place_text(job, dc, info, first, {w.left, w.y, w.left + first.width(), w.y + first.height()},
               "Total");
    // The cell one past the last row and column supplies the format for the whole bottom row. If
    // there is none, only the word "Total" appears.
    const Cell* total = total_cell(w, w.rows, w.cols);
    for (Column& col : w.columns) {
        if (!col.hasTotals || empty(col.rect) || !total) continue;
        place_text(job, dc, info, *total,
                   {col.rect.left, w.y, col.rect.left + col.cell.width(), w.y + col.cell.height()},
                   decimal(col.total2, total->picture()));
    }
}

// Files are closed before they are deleted, and a path whose stream could not be opened is deleted
// too. Clearing the map then frees each Work, so a new pass is needed before another layout.
void remove_cross_tab_files() {
    for (auto& [node, work] : works()) {
        if (work->file) std::fclose(work->file);
        if (!work->path.empty()) std::remove(work->path.c_str());
    }
    works().clear();
}

}  // namespace lyt
