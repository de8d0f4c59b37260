// Report objects: the object list, adding, replacing and deleting objects,
// database fields made from column descriptors, the built-in fields, name
// references in scripts and the classification of aggregates.
#include <algorithm>
#include <cctype>
#include <vector>

#include "internal.h"
#include "win/text.h"

namespace tpl {
namespace {

// Replacing an object of these kinds makes put_object move it to the end of the job's list, which
// is also the order in which TPLENUMRPTOBJECTS hands objects out. Fields, groups, sort keys and
// relations keep their place.
bool moves_to_end(DWORD kind) {
    switch (kind) {
        case rpt::kKindCalcBox:
        case rpt::kKindDbBox:
        case rpt::kKindShape:
        case rpt::kKindEmbedded:
        case rpt::kKindPicture:
        case rpt::kKindTextBlock:
        case rpt::kKindSummary:
        case rpt::kKindCrossTab:
            return true;
        default:
            return false;
    }
}

// The far pointers a record owns, by kind.
struct Owned {
    // Parts that a kind does not have stay 0, and free_owned passes them on as 0.
    FARPTR name = 0, script = 0, code = 0, text2 = 0, text = 0, cells = 0;
    int cell_count = 0;
};

// Notes the pointers without taking anything out of the record, so put_object can overwrite the
// record first and release the old parts afterwards. The kind decides which layout the record is
// read as, so it must be the kind the record was allocated for.
Owned owned_of(tagTPLOBJREC* r) {
    Owned o;
    if (is_calc_kind(r->kind)) {
        auto* c = reinterpret_cast<tagCALCFIELDREC*>(r);
        o.name = c->name.v;
        o.script = c->script.v;
        o.code = c->code.v;
    } else if (r->kind == rpt::kKindDbField) {
        auto* d = reinterpret_cast<tagDBFIELDREC*>(r);
        o.name = d->name.v;
        o.text2 = r->text2.v;
    } else if (r->kind == rpt::kKindTextBlock) {
        o.text = reinterpret_cast<tagTEXTBLOCKREC*>(r)->text.v;
    } else if (r->kind == rpt::kKindCrossTab) {
        auto* x = reinterpret_cast<tagCROSSTABREC*>(r);
        o.cells = x->cells.v;
        // A negative row or column count is taken as 0, which keeps the product from becoming a
        // huge count when free_cells converts it to an unsigned type.
        o.cell_count =
            std::max(0, static_cast<int>(x->rows)) * std::max(0, static_cast<int>(x->cols));
    }
    return o;
}

// Releases the node and evaluation record that make_cells gave the cells, then the array. The
// cells lie inside the array, so they are not freed one by one. The loop is bounded by the block's
// size as well as by the count: with a count of 12 and room for 10 cells it stops after 10.
void free_cells(FARPTR cells, int count) {
    if (!cells) return;
    auto* bytes = at<BYTE>(cells);
    const std::size_t room = far_size(cells) / rpt::kCellSize;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count) && i < room; ++i) {
        auto* cell = reinterpret_cast<tagTPLOBJREC*>(bytes + i * rpt::kCellSize);
        if (tagOBJNODE* n = cell->node.get()) {
            far_free(n->eval.v);
            far_free(cell->node.v);
        }
    }
    far_free(cells);
}

void free_owned(const Owned& o) {
    rpt::VKBFREESCRIPT(o.code);
    far_free(o.name);
    far_free(o.script);
    far_free(o.text2);
    far_free(o.text);
    free_cells(o.cells, o.cell_count);
}

// A pointer that does not resolve gives 0, so a record never keeps a caller's bad pointer; an
// empty text that does resolve is still copied.
FARPTR dup_text(FARPTR p) {
    if (!far_resolve(p)) return 0;
    return far_strdup(far_text(p));
}

// Makes the texts and cells a caller's record points to the library's own.
void adopt_parts(tagJOBREC* job, tagTPLOBJREC* r) {
    // On entry the record is a byte copy of the caller's and shares its pointers. Those pointers
    // are replaced here without being freed, because they still belong to the caller.
    if (is_calc_kind(r->kind)) {
        auto* c = reinterpret_cast<tagCALCFIELDREC*>(r);
        c->name.v = dup_text(c->name.v);
        c->script.v = dup_text(c->script.v);
        // Compiled code is not taken over from the caller. The zero makes compile_calc allocate a
        // block of the record's own, so two records never free the same code.
        c->code.v = 0;
    } else if (r->kind == rpt::kKindDbField) {
        auto* d = reinterpret_cast<tagDBFIELDREC*>(r);
        d->name.v = dup_text(d->name.v);
        r->text2.v = dup_text(r->text2.v);
    } else if (r->kind == rpt::kKindTextBlock) {
        auto* t = reinterpret_cast<tagTEXTBLOCKREC*>(r);
        t->text.v = dup_text(t->text.v);
    } else if (r->kind == rpt::kKindCrossTab) {
        auto* x = reinterpret_cast<tagCROSSTABREC*>(r);
        const long cells = static_cast<long>(x->rows) * x->cols;
        const FARPTR src = x->cells.v;
        // The shared pointer is dropped before the checks, so an array that is refused does not
        // stay attached to the caller's memory.
        x->cells.v = 0;
        // The array is copied if both counts are positive, the cells fit in 65535 bytes and the
        // source block really holds that many. The node values copied with the cells are the
        // caller's; make_cells replaces them later.
        if (x->rows > 0 && x->cols > 0 && cells * static_cast<long>(rpt::kCellSize) <= 65535 &&
            far_size(src) >= static_cast<std::size_t>(cells) * rpt::kCellSize) {
            x->cells.v = far_alloc(static_cast<std::size_t>(cells) * rpt::kCellSize);
            std::memcpy(at<BYTE>(x->cells.v), at<BYTE>(src),
                        static_cast<std::size_t>(cells) * rpt::kCellSize);
        } else {
            // Without an array the table has no rows and columns, so code that multiplies the two
            // finds no cells to visit.
            x->rows = x->cols = 0;
        }
    }
    (void)job;
}

tagTABLENODE* table_of_field(tagJOBREC* job, DWORD table_id) {
    return find_table(job, table_id);
}

}  // namespace

// These are the kinds stored as tagCALCFIELDREC. A cast to that type depends on this test, so a
// kind added here must have that layout.
bool is_calc_kind(DWORD kind) {
    return kind == rpt::kKindCalcField || kind == rpt::kKindBuiltIn || kind == rpt::kKindSummary;
}

// The least number of bytes a record of the kind takes. put_object allocates the larger of this
// and the size the caller gives, so kinds with a text at the end can be longer.
std::size_t fixed_size(DWORD kind) {
    switch (kind) {
        case rpt::kKindCalcField:
        case rpt::kKindBuiltIn:
        case rpt::kKindSummary:
            return sizeof(tagCALCFIELDREC);
        case rpt::kKindDbField:
            return sizeof(tagDBFIELDREC);
        case rpt::kKindDbBox:
            return sizeof(rpt::tagBOXREC);
        case rpt::kKindCalcBox:
            return 183;
        case rpt::kKindGroup:
            return sizeof(tagGROUPREC);
        case rpt::kKindSortKey:
            return sizeof(tagSORTKEYREC);
        case rpt::kKindRelation:
            return sizeof(tagRELATIONREC);
        case rpt::kKindTextBlock:
            return sizeof(tagTEXTBLOCKREC);
        case rpt::kKindCrossTab:
            return sizeof(tagCROSSTABREC);
        case rpt::kKindEmbedded:
            // The extra byte holds the zero of an empty path, and the picture name below has the
            // same.
            return rpt::kEmbeddedPathOffset + 1;
        case rpt::kKindPicture:
            return rpt::kPictureNameOffset + 1;
        case rpt::kKindShape:
            return 181;
        default:
            return sizeof(tagTPLOBJREC);
    }
}

// Sets just the fields whose start value is not zero, so the record must have been cleared before.
// The id kNone is what tells put_object to add a new object; the caller still has to set the kind
// and size.
void new_object_defaults(tagTPLOBJREC* r) {
    r->kind = kNone;
    r->id = kNone;
    r->section = kNone;
    r->brushStyle = 1;
    r->brushColor = 0x00FFFFFF;
    r->borderWidth = 1;
    r->borderValue87 = 1;
    r->borderValue95 = 1;
}

// An object is three blocks: the node in the job's list, its record and its evaluation record.
// `size` bytes are read from `record`, so the source must be at least that long.
FARPTR append_object(tagJOBREC* job, const void* record, std::size_t size) {
    const FARPTR nodep = far_alloc(sizeof(tagOBJNODE));
    auto* node = at<tagOBJNODE>(nodep);
    node->record.v = far_alloc(size);
    node->eval.v = far_alloc(sizeof(tagEVALREC));
    if (record) std::memcpy(node->record.get(), record, size);
    // Set after the copy, which has just overwritten the field with the caller's value. Through
    // this back pointer a record leads to its node.
    node->record->node.v = nodep;
    rpt::FARSLOT* link = &job->objects.v;
    while (*link) link = &at<tagOBJNODE>(*link)->next.v;
    *link = nodep;
    return nodep;
}

tagOBJNODE* find_object(tagJOBREC* job, DWORD id) {
    // kNone marks a record that has not been put yet and 0 stands for no object, so neither may
    // match a stored record.
    if (id == 0 || id == kNone) return nullptr;
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get())
        if (n->record && n->record->id == id) return n;
    return nullptr;
}

// Compares the handle with those in the list before anything is read through it, so a stale or
// foreign handle from a caller gives null instead of an access to its memory.
tagOBJNODE* find_node(tagJOBREC* job, FARPTR node) {
    if (!node) return nullptr;
    for (FARPTR p = job->objects.v; p; p = at<tagOBJNODE>(p)->next.v)
        if (p == node) return at<tagOBJNODE>(p);
    return nullptr;
}

// The cell is reached by adding to the array's far pointer, so `index` must be below rows times
// columns; it is not checked here.
FARPTR cell_node(const tagOBJNODE* crosstab, std::size_t index) {
    auto* x = reinterpret_cast<tagCROSSTABREC*>(crosstab->record.get());
    auto* cell = at<tagTPLOBJREC>(x->cells.v + static_cast<FARPTR>(index * rpt::kCellSize));
    return cell ? cell->node.v : 0;
}

// Gives the cells nodes and evaluation records of their own so that they can be handled like
// objects. The nodes are not linked into the job's list, and their record pointers lead into the
// shared cell array, so such a record must not be freed by itself. The node value a cell holds on
// entry is overwritten, not released.
void make_cells(tagJOBREC* job, tagOBJNODE* node) {
    auto* x = reinterpret_cast<tagCROSSTABREC*>(node->record.get());
    if (!x->cells) return;
    const std::size_t count = static_cast<std::size_t>(x->rows) * static_cast<std::size_t>(x->cols);
    for (std::size_t i = 0; i < count; ++i) {
        const FARPTR cellp = x->cells.v + static_cast<FARPTR>(i * rpt::kCellSize);
        auto* cell = at<tagTPLOBJREC>(cellp);
        const FARPTR np = far_alloc(sizeof(tagOBJNODE));
        auto* cn = at<tagOBJNODE>(np);
        cn->record.v = cellp;
        cn->eval.v = far_alloc(sizeof(tagEVALREC));
        cell->node.v = np;
        make_object_resources(job, cn);
    }
}

// With `unlink` false the list still points to the freed node, so the caller must have read the
// next pointer beforehand and let go of the list itself.
void free_object(tagJOBREC* job, FARPTR nodep, bool unlink) {
    auto* node = at<tagOBJNODE>(nodep);
    if (!node) return;
    if (unlink) {
        rpt::FARSLOT* link = &job->objects.v;
        while (*link && *link != nodep) link = &at<tagOBJNODE>(*link)->next.v;
        if (*link) *link = node->next.v;
    }
    // The parts go before the record, because the pointers to them are stored in it.
    if (tagTPLOBJREC* r = node->record.get()) {
        free_owned(owned_of(r));
        if (r->kind == rpt::kKindEmbedded && far_size(node->record.v) > rpt::kEmbeddedPathOffset) {
            const char* path = reinterpret_cast<const char*>(r) + rpt::kEmbeddedPathOffset;
            // The record may end anywhere after the offset, so a zero must be found within this
            // room before the path is used as a string.
            const std::size_t room = far_size(node->record.v) - rpt::kEmbeddedPathOffset;
            // Only the temporary copies made when a report was read are ours.
            if (room && memchr(path, 0, room) && is_own_temp_file(path)) ::remove(path);
        }
    }
    if (tagEVALREC* ev = node->eval.get()) {
        far_free(ev->text.v);
        far_free(ev->lytBlock);
        far_free(ev->groupText);
        far_free(ev->prevGroupText);
        far_free(ev->prevText);
    }
    far_free(node->record.v);
    far_free(node->eval.v);
    far_free(nodep);
}

// Replaces characters that have a meaning in scripts by underscores, so "Net.Amt(%)" becomes
// "Net_Amt_%_". The test for a zero character is needed because strchr also finds the end of its
// own list.
std::string clean_field_name(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (std::strchr("()+-*/#.", c) && c) c = '_';
    return s;
}

// Works in place and keeps the length, so it suits a text in a block of fixed size; null is
// accepted.
void clean_field_name(char* name) {
    for (; name && *name; ++name)
        if (std::strchr("()+-*/#.", *name)) *name = '_';
}

// Empties the object list of each table and fills it again in the order of the job's list.
// Calculated fields count as members of their table for classes 2 and 3, not for other classes.
void rebuild_table_objects(tagJOBREC* job) {
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get()) {
        tagTABLEREC* tr = t->record.get();
        far_free(tr->objects);
        // Pointer and count are cleared together, since BUILDOBJINTABLELIST appends at the count
        // and reallocates the block.
        tr->objects = 0;
        tr->objectCount = 0;
    }
    for (FARPTR p = job->objects.v; p; p = at<tagOBJNODE>(p)->next.v) {
        tagTPLOBJREC* r = at<tagOBJNODE>(p)->record.get();
        DWORD table = 0;
        if (r->kind == rpt::kKindDbField)
            table = reinterpret_cast<tagDBFIELDREC*>(r)->tableId;
        else if (r->kind == rpt::kKindCalcField) {
            auto* c = reinterpret_cast<tagCALCFIELDREC*>(r);
            if (c->calcClass == 2 || c->calcClass == 3) table = c->tableId;
        }
        // A table id of 0 is not looked up, and an object whose table is not found goes into no
        // list.
        if (tagTABLENODE* t = table ? find_table(job, table) : nullptr)
            BUILDOBJINTABLELIST(at<tagOBJNODE>(p), t);
    }
}

// Collects references of the form table!field into the job's set. In "Sum(Orders!Total)" the word
// "Sum" is passed over because "(" follows it, and "Orders!Total" is stored whole. Repeated
// references are stored once, and names from earlier scripts stay in the set.
void scan_references(tagJOBREC* job, std::string_view s) {
    // The hyphen counts as a letter, so "Order-Items!Price" is one reference and not a
    // subtraction. Digits are accepted from the second character on.
    auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
    };
    auto word_char = [&](char c) { return letter(c) || (c >= '0' && c <= '9'); };
    std::size_t i = 0;
    while (i < s.size()) {
        if (!letter(s[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < s.size() && word_char(s[i])) ++i;
        if (i < s.size() && s[i] == '!') {
            ++i;
            while (i < s.size() && word_char(s[i])) ++i;
            name_refs(job).insert(std::string(s.substr(start, i - start)));
        }
    }
}

// Finds out from the start of the script whether the field is an aggregate, and links its
// evaluation record to the nodes of the fields it works on. delete_object clears these links when
// such a field goes.
void classify_aggregate(tagJOBREC* job, tagOBJNODE* node) {
    auto* c = reinterpret_cast<tagCALCFIELDREC*>(node->record.get());
    std::string_view s = far_text(c->script.v);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    static const char* const kBase[] = {"sum", "min", "max", "avg", "stddev", "variance", "count"};
    int kind = 0;
    // The longer words are tried first, because "sum" is also the start of "sumcond" and
    // "sumreport". "SumCond(" therefore gives 2 and "SumReport(" gives 4, and a bare "Sum("
    // reaches the last round and gives 1.
    for (int family = 0; family < 3 && !kind; ++family) {
        for (const char* b : kBase) {
            std::string w = std::string(b) + (family == 0 ? "cond" : family == 1 ? "report" : "");
            if (s.size() >= w.size() && win::text::equal_nocase(s.substr(0, w.size()), w)) {
                kind = family == 0 ? 2 : family == 1 ? 4 : 1;
                break;
            }
        }
    }
    // For a script that begins with none of the words the evaluation record is left as it is.
    if (!kind) return;
    // Takes the first argument without its table: in "Sum(Orders!Total)" the start moves from
    // after the bracket to after the "!", and the text ends at ")", which leaves "Total". A comma
    // ends it before a bracket does, a missing end takes the rest of the script, and the name is
    // cut to 63 characters.
    auto argument = [&](char opener) -> std::string {
        const std::size_t at_ = s.find(opener);
        if (at_ == std::string_view::npos) return {};
        std::size_t begin = at_ + 1;
        const std::size_t bang = s.find('!', begin);
        if (bang != std::string_view::npos) begin = bang + 1;
        std::size_t end = s.find(',', begin);
        if (end == std::string_view::npos) end = s.find(')', begin);
        if (end == std::string_view::npos) end = s.size();
        std::string a(s.substr(begin, end - begin));
        while (!a.empty() && a.front() == ' ') a.erase(a.begin());
        while (!a.empty() && a.back() == ' ') a.pop_back();
        return a.substr(0, 63);
    };
    // Returns the first database or calculated field in list order whose name matches without
    // regard to case. The table is not compared, since the argument has lost its table name by
    // then; no match gives 0.
    auto field_node = [&](const std::string& name) -> FARPTR {
        if (name.empty()) return 0;
        for (FARPTR p = job->objects.v; p; p = at<tagOBJNODE>(p)->next.v) {
            tagTPLOBJREC* r = at<tagOBJNODE>(p)->record.get();
            FARPTR n = 0;
            if (r->kind == rpt::kKindDbField)
                n = reinterpret_cast<tagDBFIELDREC*>(r)->name.v;
            else if (r->kind == rpt::kKindCalcField)
                n = reinterpret_cast<tagCALCFIELDREC*>(r)->name.v;
            else
                continue;
            if (win::text::equal_nocase(far_text(n), name)) return p;
        }
        return 0;
    };
    tagEVALREC* ev = node->eval.get();
    ev->aggKind = static_cast<SHORT>(kind);
    ev->aggFlag = 0x8000;
    ev->argNode.v = field_node(argument('('));
    if (kind == 2) {
        // The condition field is named after the first comma of the script.
        const std::size_t comma = s.find(',');
        // For "SumCond(Orders!Total, Orders!Paid)" the search starts after the comma, skips to the
        // second "!" and ends at ")", giving "Paid". Without a comma the name stays empty and the
        // link becomes 0.
        std::string cond;
        if (comma != std::string_view::npos) {
            std::size_t begin = comma + 1;
            const std::size_t bang = s.find('!', begin);
            if (bang != std::string_view::npos) begin = bang + 1;
            std::size_t end = s.find(',', begin);
            if (end == std::string_view::npos) end = s.find(')', begin);
            if (end == std::string_view::npos) end = s.size();
            cond = std::string(s.substr(begin, end - begin));
            while (!cond.empty() && cond.front() == ' ') cond.erase(cond.begin());
            while (!cond.empty() && cond.back() == ' ') cond.pop_back();
        }
        ev->condNode.v = field_node(cond.substr(0, 63));
    }
    if (kind == 4) ev->reportWide = -1;
}

// Applies to calculated fields of classes 2 and 3 whose table exists. The texts are copied into
// strings so that the pointers passed on stay valid and zero-terminated during the call.
void catalogue_symbolic(tagJOBREC* job, tagCALCFIELDREC* c) {
    if (c->calcClass != 2 && c->calcClass != 3) return;
    tagTABLENODE* t = find_table(job, c->tableId);
    if (!t) return;
    const std::string table(far_text(t->record->name.v));
    const std::string field(far_text(c->name.v));
    const std::string script(far_text(c->script.v));
    rpt::DQCATALOGSYMBOLIC(table.c_str(), field.c_str(), script.c_str());
}

// Makes the 6-byte code block if the record has none, and selects the job before compiling. The
// result is the record's data type after the compilation, in which put_object takes -1 as failure.
int compile_calc(tagJOBREC* job, tagOBJNODE* node) {
    auto* c = reinterpret_cast<tagCALCFIELDREC*>(node->record.get());
    if (!c->code) c->code.v = far_alloc(6);
    rpt::VKBSELECTJOB(job);
    rpt::DQCOMPILECALCFIELDSCRIPT(job, node);
    return c->dataType;
}

// Built-in fields are left out. The result of compile_calc is not looked at, so unlike in
// put_object a field whose script fails stays in the list.
void recompile_calc_fields(tagJOBREC* job) {
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        tagTPLOBJREC* r = n->record.get();
        if (r->kind != rpt::kKindCalcField && r->kind != rpt::kKindSummary) continue;
        auto* c = reinterpret_cast<tagCALCFIELDREC*>(r);
        classify_aggregate(job, n);
        if (r->kind == rpt::kKindCalcField && c->length == 0) c->length = 15;
        compile_calc(job, n);
        if (r->kind == rpt::kKindCalcField) catalogue_symbolic(job, c);
    }
}

// Adds the object if the caller's id is kNone and replaces the one with that id otherwise; returns
// 1, or 0 when nothing was stored. The caller's record is also written to: it receives the id and
// node of a new object, and the type and length of a calculated one.
int put_object(tagJOBREC* job, tagTPLOBJREC* caller, bool from_descriptor) {
    const DWORD kind = caller->kind;
    // A host cannot create database fields. Its record must carry the node of an existing field,
    // and all it gets back is that field's id; the field itself is not changed.
    if (kind == rpt::kKindDbField && caller->id == kNone && !from_descriptor) {
        tagOBJNODE* n = find_node(job, caller->node.v);
        if (!n) return 0;
        caller->id = n->record->id;
        return 1;
    }
    tagOBJNODE* node = nullptr;
    FARPTR nodep = 0;
    bool same = false;
    if (caller->id == kNone) {
        // A size given too small is raised to the minimum of the kind. That many bytes are then
        // copied, so the caller's record must really be as long as its kind requires.
        const std::size_t size = std::max<std::size_t>(caller->size, fixed_size(kind));
        nodep = append_object(job, caller, size);
        node = at<tagOBJNODE>(nodep);
        tagTPLOBJREC* rec = node->record.get();
        rec->size = static_cast<WORD>(size);
        // The far pointer of the record serves as the id, so two objects that exist at the same
        // time cannot share one. Ids therefore say nothing about the order in which objects were
        // added.
        rec->id = node->record.v;
        rec->node.v = nodep;
        caller->id = rec->id;
        caller->node.v = nodep;
        node->eval->putByHost = -1;
        adopt_parts(job, rec);
    } else {
        node = find_object(job, caller->id);
        if (!node) return 0;
        nodep = node->record->node.v;
        tagTPLOBJREC* rec = node->record.get();
        // The caller may pass the library's own record, as TPLGETOBJECT returns it, after changing
        // it in place. There is then nothing to copy, and releasing the old parts would free those
        // still in use.
        same = caller == rec;
        // The node is taken out and hung on the end; one that is already last stays put. Its next
        // pointer is cleared so that the list ends there.
        if (moves_to_end(rec->kind) && node->next) {
            rpt::FARSLOT* link = &job->objects.v;
            while (*link != nodep) link = &at<tagOBJNODE>(*link)->next.v;
            *link = node->next.v;
            node->next.v = 0;
            rpt::FARSLOT* end = &job->objects.v;
            while (*end) end = &at<tagOBJNODE>(*end)->next.v;
            *end = nodep;
        }
        // A sort key whose position changes no longer counts as placed by the query. The mark is
        // cleared in the caller's record because the copy below carries it into the stored one.
        if (kind == rpt::kKindSortKey && rec->kind == rpt::kKindSortKey &&
            reinterpret_cast<tagSORTKEYREC*>(caller)->position !=
                reinterpret_cast<tagSORTKEYREC*>(rec)->position)
            reinterpret_cast<tagSORTKEYREC*>(caller)->queryPlaced = 0;
        if (!same) {
            // The old parts are noted now and freed last. A caller often passes back a copy of the
            // stored record with the same pointers in it, so adopt_parts must duplicate the texts
            // before the originals are released.
            const Owned old = owned_of(rec);
            // The block is not resized, so exactly the stored size is copied and the stored size
            // and kind are put back. An object cannot change its kind or grow by being replaced.
            const WORD size = rec->size;
            const DWORD keep_kind = rec->kind;
            std::memcpy(rec, caller, size);
            rec->size = size;
            rec->kind = keep_kind;
            rec->node.v = nodep;
            adopt_parts(job, rec);
            free_owned(old);
        }
    }
    tagTPLOBJREC* rec = node->record.get();
    const DWORD id = rec->id;
    if (is_calc_kind(rec->kind)) {
        auto* c = reinterpret_cast<tagCALCFIELDREC*>(rec);
        if (rec->kind == rpt::kKindCalcField || rec->kind == rpt::kKindSummary)
            scan_references(job, far_text(c->script.v));
        // A script that does not compile removes the object, even one that existed before this
        // call, and the id in the caller's record then leads to nothing.
        if (compile_calc(job, node) == -1) {
            delete_object(job, id);
            return 0;
        }
        // For built-in fields the final type comes from the built-in id, whatever was given or
        // compiled: TIME is put in with type 7 and ends with 14, PAGE with 4 and ends with 15.
        if (c->builtinId == -1)
            c->dataType = 12;
        else if (c->builtinId == -2)
            c->dataType = 14;
        else if (c->builtinId == -3)
            c->dataType = 15;
        // The caller sees the resulting type, and the length becomes 15 on both sides whatever was
        // asked for.
        auto* cc = reinterpret_cast<tagCALCFIELDREC*>(caller);
        cc->dataType = c->dataType;
        cc->length = c->length = 15;
        catalogue_symbolic(job, c);
        classify_aggregate(job, node);
    } else if (rec->kind == rpt::kKindDbField) {
        auto* d = reinterpret_cast<tagDBFIELDREC*>(rec);
        clean_field_name(d->name.get());
        // The caller's own name buffer is cleaned too, so both sides spell the name alike. If both
        // are the same record, this has been done already.
        if (!same) clean_field_name(reinterpret_cast<tagDBFIELDREC*>(caller)->name.get());
        if (tagTABLENODE* t = table_of_field(job, d->tableId);
            t && rpt::is_server_kind(t->record->kind)) {
            tagTABLEREC* tr = t->record.get();
            auto* list = at<FARPTR>(tr->storedDesc);
            // For a server table the stored column descriptor of the same name takes over the
            // field's type. The loop also stops at the end of the block, whose entries take 4
            // bytes each, in case the count is larger than the block.
            for (int i = 0; list && i < tr->storedCount &&
                            static_cast<std::size_t>(i) * 4 < far_size(tr->storedDesc);
                 ++i)
                if (tagCOLDESCREC* desc = at<tagCOLDESCREC>(list[i]);
                    desc && far_text(d->name.v) == desc->name)
                    desc->type = d->dataType;
        }
    } else if (rec->kind == rpt::kKindCrossTab) {
        make_cells(job, node);
    }
    switch (rec->kind) {
        case rpt::kKindCalcField:
        case rpt::kKindSummary:
        case rpt::kKindCalcBox:
        case rpt::kKindDbBox:
        case rpt::kKindCrossTab:
            rebuild_descriptors(job);
            break;
        default:
            break;
    }
    make_object_resources(job, node);
    // The sort key a group brings with it is added before the statement is rebuilt below, so the
    // new SQL is made with it.
    if (rec->kind == rpt::kKindGroup) add_group_sort_key(job, reinterpret_cast<tagGROUPREC*>(rec));
    if ((rec->kind == rpt::kKindCalcField &&
         reinterpret_cast<tagCALCFIELDREC*>(rec)->calcClass == 1) ||
        rec->kind == rpt::kKindSortKey || rec->kind == rpt::kKindGroup)
        rebuild_sql(job);
    return 1;
}

// Deletes the object and first everything that depends on it if it is a field. It calls itself for
// the dependants, so a caller walking the list must not rely on a saved next node afterwards.
int delete_object(tagJOBREC* job, DWORD id) {
    tagOBJNODE* node = find_object(job, id);
    if (!node) return 0;
    // Kind and class are read now, because they are needed after the record has been freed.
    const DWORD kind = node->record->kind;
    const bool field = kind == rpt::kKindDbField || kind == rpt::kKindCalcField;
    bool class23 = false;
    if (kind == rpt::kKindCalcField) {
        const SHORT cls = reinterpret_cast<tagCALCFIELDREC*>(node->record.get())->calcClass;
        class23 = cls == 2 || cls == 3;
    }
    const FARPTR nodep = node->record->node.v;
    if (field) {
        // Boxes that show the field go with it, and so do the groups and sort
        // keys on it and the relations joining on it, which would otherwise
        // hold a field that no longer exists.
        for (bool again = true; again;) {
            // A deletion frees the node the loop stands on and can take others along, so the
            // search starts again from the head until a full pass finds nothing.
            again = false;
            for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
                tagTPLOBJREC* r = n->record.get();
                DWORD shown = 0;
                if (r->kind == rpt::kKindCalcBox || r->kind == rpt::kKindDbBox)
                    shown = reinterpret_cast<rpt::tagBOXREC*>(r)->fieldId;
                else if (r->kind == rpt::kKindGroup)
                    shown = reinterpret_cast<tagGROUPREC*>(r)->fieldId;
                else if (r->kind == rpt::kKindSortKey)
                    shown = reinterpret_cast<tagSORTKEYREC*>(r)->fieldId;
                // For other kinds `shown` stays 0, which never matches, since find_object does not
                // accept 0 as an id.
                if (shown == id && r->id != id) {
                    delete_object(job, r->id);
                    again = true;
                    break;
                }
            }
        }
        // The same restart is used for relations, as the list element just visited is gone after
        // the call. One end on the field is enough for the relation to be deleted.
        for (bool again = true; again;) {
            again = false;
            for (tagLISTELEM* e = job->relations.get(); e; e = e->next.get()) {
                auto* rel = at<tagRELATIONREC>(e->record);
                if (rel && (rel->field1 == id || rel->field2 == id)) {
                    TPLDELETERELATION(job->jobId, rel->obj.id);
                    again = true;
                    break;
                }
            }
        }
        // Aggregates stay when their argument or condition field goes, but they lose the link,
        // which would otherwise point to a freed node.
        for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
            tagEVALREC* ev = n->eval.get();
            if (ev->argNode.v == nodep) ev->argNode.v = 0;
            if (ev->condNode.v == nodep) ev->condNode.v = 0;
        }
        for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get())
            for (rpt::FARSLOT* desc_list : {&t->record->storedDesc, &t->cursor->liveDesc}) {
                // A table has two descriptor arrays, the stored one in its record and the live one
                // at its cursor. The address of the slot tells which of the two counts belongs to
                // the array.
                const int count = desc_list == &t->record->storedDesc ? t->record->storedCount
                                                                      : t->cursor->liveCount;
                auto* list = at<FARPTR>(*desc_list);
                for (int i = 0; list && i < count; ++i)
                    if (auto* d = at<tagCOLDESCREC>(list[i]); d && d->node.v == nodep)
                        d->node.v = 0;
            }
    }
    // The node is released after the links above were cleared by comparing with its handle.
    free_object(job, nodep, true);
    if (field || class23) {
        // The tables' object lists still hold the handle of the freed node, so they are made anew
        // from what is left.
        rebuild_table_objects(job);
        // The column lists of the statement held the field.
        rebuild_sql(job);
    }
    return 1;
}

// The fields are put in like any others: the id kNone from new_object_defaults makes put_object
// append them. put_object stores its own copies of name and script, so the ones made here are
// freed after each call.
void add_builtin_fields(tagJOBREC* job) {
    struct Builtin {
        const char* name;
        SHORT type;
        const char* script;
        SHORT id;
    };
    static const Builtin kBuiltins[] = {{"DATE", 12, "Now()", -1},
                                        {"TIME", 7, "TimeValue(Time$())", -2},
                                        {"PAGE", 4, "Page()", -3}};
    rpt::VKBSELECTJOB(job);
    for (const Builtin& b : kBuiltins) {
        tagCALCFIELDREC rec{};
        new_object_defaults(&rec.obj);
        rec.obj.kind = rpt::kKindBuiltIn;
        rec.obj.size = sizeof rec;
        rec.name.v = far_strdup(b.name);
        rec.script.v = far_strdup(b.script);
        rec.dataType = b.type;
        rec.builtinId = b.id;
        put_object(job, &rec.obj);
        far_free(rec.name.v);
        far_free(rec.script.v);
    }
    rpt::VKBSELECTJOB(job);
}

// ---- exported functions -------------------------------------------------------

int TPLENUMRPTOBJECTS(DWORD id, OBJENUMPROC proc, DWORD user, DWORD mask) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    for (tagOBJNODE* n = job->objects.get(); n;) {
        // The next node is read before the callback runs, so the callback may delete the object it
        // is given, but not the one that follows it.
        tagOBJNODE* next = n->next.get();
        tagTPLOBJREC* r = n->record.get();
        // Database fields are left out even if the mask has their bit; TPLENUMDBFIELDS gives
        // those. A null callback is accepted and the result is still 1.
        if (r->kind != rpt::kKindDbField && (r->kind & mask) && proc) proc(r, user);
        n = next;
    }
    return 1;
}

int TPLENUMDBFIELDS(DWORD id, DWORD table, OBJENUMPROC proc, DWORD user) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    for (tagOBJNODE* n = job->objects.get(); n;) {
        // As above, the callback may delete the field it is given as long as the following node
        // survives, which matters because deleting a field also removes its boxes, groups and sort
        // keys.
        tagOBJNODE* next = n->next.get();
        tagTPLOBJREC* r = n->record.get();
        if (r->kind == rpt::kKindDbField && reinterpret_cast<tagDBFIELDREC*>(r)->tableId == table &&
            proc)
            proc(r, user);
        n = next;
    }
    return 1;
}

int TPLGETDBFIELD(DWORD id, DWORD object, void* buffer) {
    tagJOBREC* job = job_of(id);
    if (!job || !buffer) return 0;
    tagOBJNODE* n = find_object(job, object);
    if (!n || n->record->kind != rpt::kKindDbField) return 0;
    // The stored size decides how much is copied, so the buffer must hold the whole record. The
    // far pointers in the copy still lead to the library's own texts and must not be freed by the
    // caller.
    std::memcpy(buffer, n->record.get(), n->record->size);
    return 1;
}

// Returns the stored record itself and not a copy. It stays valid until the object is deleted, and
// changes made in it are completed by passing it to TPLPUTOBJECT.
tagTPLOBJREC* TPLGETOBJECT(DWORD id, DWORD object) {
    tagJOBREC* job = job_of(id);
    if (!job) return nullptr;
    tagOBJNODE* n = find_object(job, object);
    return n ? n->record.get() : nullptr;
}

int TPLPUTOBJECT(DWORD id, tagTPLOBJREC* record) {
    tagJOBREC* job = job_of(id);
    if (!job || !record) return 0;
    return put_object(job, record);
}

int TPLDELETEOBJECT(DWORD id, DWORD object) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    return delete_object(job, object);
}

// Turns a column descriptor into a database field, enters it in the table's object list and links
// the descriptor to it. For a query result it can add a sort key and a group as well. 0 means that
// the table, descriptor or job is missing.
int CBPROCESSCOLDESC(WORD, WORD, WORD, WORD, tagCOLDESCREC* desc, WORD, tagTABLENODE* table) {
    if (!table || !desc || !table->record) return 0;
    tagJOBREC* job = job_of(table->record->jobId);
    if (!job) return 0;
    tagDBFIELDREC f{};
    new_object_defaults(&f.obj);
    f.obj.kind = rpt::kKindDbField;
    f.obj.size = sizeof f;
    // At most 51 bytes are copied into 52 cleared ones, so the name ends with a zero even if the
    // descriptor's does not.
    char name[52] = {};
    std::memcpy(name, desc->name, 51);
    clean_field_name(name);
    f.name.v = far_strdup(name);
    f.tableId = table->record->id;
    f.length = desc->length;
    f.keyPart = desc->keyPart;
    f.w257 = desc->v114;
    f.w259 = desc->v116;
    if (desc->classLetter == 'S') f.flags |= 4;
    if (desc->flag != 0) f.flags |= 1;
    if (desc->type == 16) f.flags |= 8;
    // Several column types are folded into one field type, and the alignment follows from it:
    // column type 5 becomes 3 with alignment 2, and 67 becomes 10 with alignment 0. A type not
    // listed keeps its code and gets alignment 0.
    SHORT type = desc->type;
    SHORT align = 2;
    switch (desc->type) {
        case 1:
        case 2:
        case 10:
        case 67:
        case 77:
            type = 10;
            align = 0;
            break;
        case 3:
        case 5:
        case 78:
            type = 3;
            break;
        case 4:
        case 6:
            type = 4;
            break;
        case 7:
            type = 7;
            break;
        case 8:
            type = 8;
            break;
        case 9:
        case 70:
            type = 9;
            break;
        case 11:
        case 76:
            type = 11;
            break;
        case 12:
        case 68:
            type = 12;
            break;
        case 13:
            type = 13;
            break;
        case 14:
            type = 14;
            break;
        case 16:
            type = 16;
            align = 0;
            break;
        default:
            align = 0;
            break;
    }
    f.dataType = type;
    f.obj.alignment = align;
    // The last argument is what lets a database field with the id kNone be created; without it
    // put_object would look for an existing node and return 0.
    const int ok = put_object(job, &f.obj, true);
    far_free(f.name.v);
    // A field that could not be put still gives 1, and the descriptor stays unlinked.
    if (!ok) return 1;
    tagOBJNODE* node = find_object(job, f.obj.id);
    BUILDOBJINTABLELIST(node, table);
    desc->node.v = node->record->node.v;
    // The styles are changed after put_object, so the drawing resources were made with the
    // defaults from new_object_defaults.
    node->record->penStyle = -1;
    node->record->brushStyle = -1;
    auto* rec = reinterpret_cast<tagDBFIELDREC*>(node->record.get());
    if (table->record->kind == rpt::kKindQueryResult) {
        auto* words = at<SHORT>(desc->data);
        // The three words take 6 bytes, so a shorter block is ignored.
        if (words && far_size(desc->data) >= 6) {
            const SHORT group = words[0], sort = words[1], value = words[2];
            // Sort and group numbers count from 1 and 0 means none, while positions and levels
            // count from 0: a sort number of 2 gives position 1.
            if (sort != 0) {
                tagSORTKEYREC k{};
                new_object_defaults(&k.obj);
                k.obj.kind = rpt::kKindSortKey;
                k.obj.size = sizeof k;
                k.fieldId = rec->obj.id;
                k.position = static_cast<SHORT>(sort - 1);
                k.ascending = value;
                // Marks the key as placed by the query; put_object clears the mark when a caller
                // later moves the key to another position.
                k.queryPlaced = 1;
                put_object(job, &k.obj);
            }
            if (group != 0) {
                tagGROUPREC g{};
                new_object_defaults(&g.obj);
                g.obj.kind = rpt::kKindGroup;
                g.obj.size = sizeof g;
                g.fieldId = rec->obj.id;
                g.level = static_cast<SHORT>(group - 1);
                g.headerId = kNone;
                g.footerId = kNone;
                // The sort key, if there is one, is already in the list when put_object calls
                // add_group_sort_key for this group.
                put_object(job, &g.obj);
            }
        }
    } else if (std::string_view second = far_text(desc->data); !second.empty()) {
        // For other tables the descriptor's data is a text, of which up to 63 bytes are kept. No
        // zero is written, as the record was copied from a cleared one.
        std::memcpy(rec->secondName, second.data(), std::min<std::size_t>(second.size(), 63));
    }
    rec->tableId = table->record->id;
    return 1;
}

// Appends the node without looking for it first, so adding it twice lists it twice. This is why
// rebuild_table_objects empties the lists before it calls this.
int BUILDOBJINTABLELIST(tagOBJNODE* node, tagTABLENODE* table) {
    if (!node || !table) return 0;
    tagTABLEREC* tr = table->record.get();
    const int count = std::max<int>(0, tr->objectCount);
    // The block grows by one entry of 4 bytes: with three objects it becomes 16 bytes and the new
    // handle goes to index 3. The result is stored before the list is resolved, because the block
    // may have moved.
    tr->objects = rpt::far_realloc(tr->objects, static_cast<std::size_t>(count + 1) * 4);
    at<FARPTR>(tr->objects)[count] = node->record->node.v;
    tr->objectCount = static_cast<SHORT>(count + 1);
    return 1;
}

// Works out where the parts of a composite key begin when they are laid one after the other with
// one extra position each. Parts of length 10, 4 and 6 start at 0, 11 and 16.
int INCREMENTCOMPOSITE(WORD, WORD, tagTABLENODE* table) {
    if (!table) return 0;
    tagTABLEREC* tr = table->record.get();
    tagCURSORREC* cur = table->cursor.get();
    SHORT total = 0;
    auto* list = at<FARPTR>(tr->objects);
    // Part numbers start at 1 and are tried up to the number of objects. A number that no field
    // carries is passed over and takes no room.
    for (int part = 1; part <= tr->objectCount; ++part) {
        for (int i = 0; list && i < tr->objectCount; ++i) {
            auto* n = at<tagOBJNODE>(list[i]);
            if (!n || n->record->kind != rpt::kKindDbField) continue;
            auto* f = reinterpret_cast<tagDBFIELDREC*>(n->record.get());
            if (f->keyPart != part) continue;
            n->eval->composite = total;
            total = static_cast<SHORT>(total + f->length + 1);
            // The first field with the part number gets the offset; a second one with the same
            // number is not reached and keeps its old value.
            break;
        }
    }
    if (cur) cur->keyLength = 0;
    return 1;
}

}  // namespace tpl
