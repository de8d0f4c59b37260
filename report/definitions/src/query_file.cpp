// The query part: the data side of a report (tables, connections, fields,
// sort keys, relations, criteria), the tail of every Report Template file and
// on its own a query file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "file_io.h"
#include "internal.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/text.h"

namespace tpl {
namespace {

// Upper limit for a whole file held in memory, 64 MiB; read_file refuses anything larger before it
// sizes its buffer.
constexpr std::size_t kMaxFile = 64u * 1024 * 1024;

// Moves the reader past a stored script by really reading it and freeing both results, since the
// script's length is known to the script reader alone. The result tells whether the read worked.
bool skip_script(Reader& in) {
    FARPTR text = 0, code = 0;
    const int ok = rpt::VKBREADSCRIPT(in, &text, &code);
    far_free(text);
    rpt::VKBFREESCRIPT(code);
    return ok != 0;
}

// Passes over a 32-bit count, that many characters and a closing zero byte. A count of 0 has
// neither characters nor closing byte. The strict comparison leaves room for that byte: a count of
// 5 needs at least 6 bytes left.
bool skip_text32(Reader& in) {
    std::uint32_t n = 0;
    if (!in.get(n)) return false;
    return n == 0 || (n < in.remaining() && in.skip(std::size_t{n} + 1));
}

// Table item: the first two characters of its decimal text.
void put_item(Writer& w, SHORT v) {
    // The zeroed buffer makes a one-digit value come out as the digit and a zero byte, so 7 is
    // written as '7' and 0 and an item takes two bytes whatever its value.
    char buf[16] = {};
    std::snprintf(buf, sizeof buf, "%d", v);
    w.write(buf, 2);
}

SHORT get_item(Reader& in) {
    // The third byte is not read into and stays zero, which gives atoi its end of string. Text
    // that does not start with a number gives 0.
    char buf[3] = {};
    in.read(buf, 2);
    return static_cast<SHORT>(std::atoi(buf));
}

// Reads what skip_text32 passes over and returns a new far string that the caller owns. It returns
// 0 for an empty text and for a count that does not fit in the rest of the data; in the second
// case the reader stays just behind the count.
FARPTR read_text32(Reader& in) {
    std::uint32_t n = 0;
    in.get(n);
    if (n == 0 || n >= in.remaining()) return 0;
    std::string s(n, '\0');
    in.read(s.data(), n);
    in.skip(1);
    return far_strdup(s.c_str());
}

// Compares the id stored in the table's record, not the node's address. While a file is being read
// this is still the id from the file; resolve_tables later replaces it with the node's address.
tagTABLENODE* table_by_record_id(tagJOBREC* job, DWORD id) {
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get())
        if (t->record->id == id) return t;
    return nullptr;
}

// A plain buffer, so that the exit handler below can still read it after
// the process's static objects are gone.
char g_private_temp_dir[4096];

// Returns the directory that holds this process's temporary files, creating it on the first call.
// The outcome is kept in a static, so a failure is remembered too, and later calls return ""
// without trying again.
std::string private_temp_dir() {
    // TMPDIR is used when it is set and not empty, otherwise /tmp. mkdtemp replaces the six X
    // characters in place and creates the directory with access for its owner only.
    static const bool made = [] {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/qvtpl-XXXXXX";
        // A path as long as the buffer is refused as well, because the closing zero needs the last
        // byte. The check comes first, so no directory is made whose name could not be kept for
        // the exit handler.
        if (templ.size() >= sizeof g_private_temp_dir || !::mkdtemp(templ.data())) return false;
        win::text::copy_out(templ, g_private_temp_dir, sizeof g_private_temp_dir);
        // The directory goes when the process ends (it is empty by then when
        // every job was closed).
        std::atexit([] { ::rmdir(g_private_temp_dir); });
        return true;
    }();
    return made ? g_private_temp_dir : std::string();
}

}  // namespace

// Loads the whole file into out. An empty file succeeds and gives an empty vector; a missing path,
// a file that cannot be opened or one above kMaxFile gives false.
bool read_file(const char* path, std::vector<std::uint8_t>& out) {
    if (!path || !*path) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 when the position cannot be found, so the sign is tested before the value is
    // converted to an unsigned size.
    if (size < 0 || static_cast<std::size_t>(size) > kMaxFile) return false;
    in.seekg(0);
    out.resize(static_cast<std::size_t>(size));
    if (size) in.read(reinterpret_cast<char*>(out.data()), size);
    return static_cast<bool>(in) || in.eof();
}

// Replaces whatever the file held before, as the open truncates it.
bool write_file(const char* path, const std::vector<std::uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// Tells by the text of the path whether it has the form make_temp_file produces: the private
// directory, "/mt" and at least one more character. The file itself is not looked at. The first
// call may create the directory, and without a directory the answer is false.
bool is_own_temp_file(std::string_view path) {
    const std::string dir = private_temp_dir();
    return !dir.empty() && path.size() > dir.size() + 3 &&
           path.substr(0, dir.size() + 3) == dir + "/mt";
}

// Makes an "mt" temporary file holding the bytes; its path, or "".
std::string make_temp_file(const std::uint8_t* bytes, std::size_t n) {
    const std::string dir = private_temp_dir();
    if (dir.empty()) return {};
    std::string templ = dir + "/mtXXXXXX";
    // mkstemp writes the chosen name back into its argument, so it needs a writable buffer with a
    // closing zero. After the call the buffer holds the real path.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    const int fd = ::mkstemp(buf.data());
    if (fd < 0) return {};
    ::fchmod(fd, 0600);
    // A write of fewer bytes than asked counts as a failure, and the incomplete file is removed
    // below. With n of 0 nothing is written, so bytes may then be null.
    const bool ok = n == 0 || ::write(fd, bytes, n) == static_cast<ssize_t>(n);
    ::close(fd);
    if (!ok) {
        ::unlink(buf.data());
        return {};
    }
    // The file outlives this call: whoever takes the path has to remove it, and the exit handler's
    // rmdir works only on an empty directory.
    return buf.data();
}

// Walks over one stored object exactly as read_object would read it, but without touching a job.
// The two must agree on the layout of each kind, or the reader would stand in the wrong place for
// the next block.
bool valid_object(Reader& in) {
    if (in.remaining() < sizeof(tagTPLOBJREC)) return false;
    const std::uint8_t* start = in.here();
    const DWORD kind = rpt::peek<DWORD>(start, 0);
    const WORD size = rpt::peek<WORD>(start, 4);
    // The size comes from the file, so it must cover the common record and the fixed part of its
    // kind and must not reach past the data. The fixed-offset reads further down rely on this.
    if (size < sizeof(tagTPLOBJREC) || size < fixed_size(kind) || size > in.remaining())
        return false;
    std::vector<std::uint8_t> rec(start, start + size);
    in.skip(size);
    // A calculated object is followed by its name and then its script, in the order
    // write_query_part puts them.
    if (is_calc_kind(kind)) return skip_text32(in) && skip_script(in);
    switch (kind) {
        case rpt::kKindDbField:
            // The 6 bytes are the three two-character items written by put_item; the field's name
            // follows them.
            return in.skip(6) && skip_text32(in);
        case rpt::kKindEmbedded: {
            std::uint32_t s = 0;
            return in.get(s) && s < 65536 && in.skip(s);
        }
        case rpt::kKindTextBlock:
            return skip_text32(in);
        case rpt::kKindCrossTab: {
            std::uint32_t s = 0;
            const SHORT rows = rpt::peek<SHORT>(rec.data(), 179),
                        cols = rpt::peek<SHORT>(rec.data(), 181);
            if (!in.get(s) || rows < 0 || cols < 0) return false;
            // The cell block has to hold 191 bytes for each cell: 3 rows by 4 columns are 12
            // cells, so its stored length must be 2292.
            const std::uint32_t expected =
                static_cast<std::uint32_t>(rows) * static_cast<std::uint32_t>(cols) * 191u;
            // The 65535 byte limit allows at most 343 cells, which take 65513 bytes. read_object
            // applies the same limit.
            return s == expected && s <= 65535 && in.skip(s);
        }
        default:
            return true;
    }
}

// Checks the structure of a whole query part before a job is changed. Each block starts with three
// 16-bit values, and the size of its body follows from its type; the stored length is read but not
// used. read_query_part leaves many of its reads unchecked and depends on this pass.
bool valid_query_part(const std::uint8_t* bytes, std::size_t begin, std::size_t end) {
    Reader in(bytes, begin, end);
    while (!in.at_end()) {
        std::uint16_t type = 0, length = 0, zero = 0;
        if (!in.get(type) || !in.get(length) || !in.get(zero)) return false;
        switch (type) {
            case 11:
                if (!in.skip(rpt::kQueryHeaderSize)) return false;
                break;
            case 4: {
                std::uint16_t n = 0, d = 0;
                if (!in.skip(sizeof(tagTABLEREC)) || !in.get(n)) return false;
                // The count leaves out the closing zero, hence the extra byte. 259 characters and
                // a zero fill the 260-byte name buffer that read_query_part allocates.
                if (n > 259 || (n > 0 && !in.skip(std::size_t{n} + 1))) return false;
                if (!in.get(d)) return false;
                // The count is in bytes and must be a whole number of column descriptors; a
                // nonempty list is followed by one more byte.
                if (d % sizeof(tagCOLDESCREC) != 0 || (d > 0 && !in.skip(std::size_t{d} + 1)))
                    return false;
                break;
            }
            case 8:
                if (!in.skip(rpt::kConnectRecSize)) return false;
                break;
            case 6:
                if (!valid_object(in)) return false;
                break;
            case 7:
                if (!in.skip(sizeof(tagRELATIONREC))) return false;
                break;
            case 9:
                if (!in.skip(sizeof(tagCRITERIAREC)) || !skip_script(in)) return false;
                break;
            // The end record finishes the check with success; bytes behind it are not examined.
            case 12:
                return true;
            // A type not listed here is taken to have no body, so the next header is expected
            // right behind this one. read_query_part treats it the same way.
            default:
                break;
        }
    }
    // Every query part ends with its end record: without it the file was cut.
    return false;
}

// Separates the kinds that can be written in the query part from the rest. assign_file_ids uses it
// to number the other objects first.
bool in_query_part(DWORD kind) {
    return is_calc_kind(kind) || kind == rpt::kKindDbField || kind == rpt::kKindSortKey;
}

// Finds the database fields that something else refers to: boxes, groups, sort keys and both sides
// of relations. Just these are written and numbered, so the marks must be fresh before either
// step. Old marks are cleared first.
void mark_needed_fields(tagJOBREC* job) {
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get())
        if (n->record->kind == rpt::kKindDbField) n->eval->mark = 0;
    // A reference may also lead to a calculated field or to nothing. Both are passed over here,
    // since calculated fields are written whether or not they are used.
    auto mark = [&](DWORD id) {
        if (tagOBJNODE* f = find_object(job, id); f && f->record->kind == rpt::kKindDbField)
            f->eval->mark = 1;
    };
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        const tagTPLOBJREC* r = n->record.get();
        // In these three kinds the field's id is at offset 179, the same place where
        // resolve_objects stores the address of the field's record.
        if (r->kind == rpt::kKindDbBox || r->kind == rpt::kKindGroup ||
            r->kind == rpt::kKindSortKey)
            mark(rpt::peek<DWORD>(r, 179));
    }
    for (tagLISTELEM* e = job->relations.get(); e; e = e->next.get())
        if (auto* rel = at<tagRELATIONREC>(e->record)) {
            mark(rel->field1);
            mark(rel->field2);
        }
}

// Ids are numbered in the order the records are written, so that a report
// read back and written again gives the same bytes.
FileIds assign_file_ids(tagJOBREC* job) {
    // This has to come first: the second pass over the objects reads the marks to decide which
    // database fields get a number.
    mark_needed_fields(job);
    FileIds ids;
    // Tables of kind 0 get no number because write_query_part leaves them out too. The two
    // conditions have to stay the same.
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get())
        if (t->record->kind != 0) ids.add(t->record->id);
    for (tagSECNODE* s = job->sections.get(); s; s = s->next.get()) ids.add(s->record->id);
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get())
        if (!in_query_part(n->record->kind)) ids.add(n->record->id);
    // This pass picks the same objects in the same order as the object loop of write_query_part; a
    // change to one needs the same change in the other.
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        const DWORD kind = n->record->kind;
        if (is_calc_kind(kind) || kind == rpt::kKindSortKey ||
            (kind == rpt::kKindDbField && n->eval->mark))
            ids.add(n->record->id);
    }
    // A relation is known by the address of its record, which is what resolve_objects stores in
    // its obj.id.
    for (tagLISTELEM* e = job->relations.get(); e; e = e->next.get()) ids.add(e->record);
    return ids;
}

// Builds the bytes of an object as they go to the file: a copy in which ids that are addresses in
// memory become file ids and values that mean something only in this session become zero. The live
// record is not changed. Zeroing also keeps addresses, which differ from run to run, out of the
// output.
std::vector<std::uint8_t> object_image(const tagTPLOBJREC* r, const FileIds& ids) {
    const auto* src = reinterpret_cast<const std::uint8_t*>(r);
    // Copies r->size bytes rather than the size of the struct, so the part that belongs to the
    // kind comes along. The offsets used below lie in that part.
    std::vector<std::uint8_t> b(src, src + r->size);
    rpt::poke<DWORD>(b.data(), 6, ids(r->id));
    rpt::poke<DWORD>(b.data(), 10, ids(r->section));
    rpt::poke<DWORD>(b.data(), 163, 0);
    rpt::poke<DWORD>(b.data(), 167, 0);
    switch (r->kind) {
        case rpt::kKindCalcField:
        case rpt::kKindBuiltIn:
        case rpt::kKindSummary:
            rpt::poke<DWORD>(b.data(), 179, 0);
            // Offset 187 holds the id of the table, for these kinds and for database fields;
            // resolve_tables turns it back into an address after reading.
            rpt::poke<DWORD>(b.data(), 187, ids(rpt::peek<DWORD>(b.data(), 187)));
            rpt::poke<DWORD>(b.data(), 195, 0);
            rpt::poke<DWORD>(b.data(), 199, 0);
            break;
        case rpt::kKindDbField:
            rpt::poke<DWORD>(b.data(), 179, 0);
            rpt::poke<DWORD>(b.data(), 187, ids(rpt::peek<DWORD>(b.data(), 187)));
            break;
        case rpt::kKindCalcBox:
        case rpt::kKindDbBox:
        case rpt::kKindSortKey:
            // The id of the field shown or sorted by. It must be numbered in the file, which is
            // why mark_needed_fields looks at this offset.
            rpt::poke<DWORD>(b.data(), 179, ids(rpt::peek<DWORD>(b.data(), 179)));
            break;
        case rpt::kKindGroup:
            rpt::poke<DWORD>(b.data(), 179, ids(rpt::peek<DWORD>(b.data(), 179)));
            rpt::poke<DWORD>(b.data(), 195, ids(rpt::peek<DWORD>(b.data(), 195)));
            rpt::poke<DWORD>(b.data(), 199, ids(rpt::peek<DWORD>(b.data(), 199)));
            break;
        case rpt::kKindTextBlock:
            rpt::poke<DWORD>(b.data(), 179, 0);
            break;
        case rpt::kKindCrossTab:
            rpt::poke<DWORD>(b.data(), 183, 0);
            break;
        case rpt::kKindEmbedded:
            // The inline path names this session's temporary copy.
            std::fill(b.begin() + rpt::kEmbeddedPathOffset, b.end(), 0);
            break;
        default:
            break;
    }
    return b;
}

// Writes the blocks in a fixed order: query header, tables, connections, objects, relations,
// criteria, end record. Tables must come before objects, because reading a stored field looks up
// its table and the fields loaded for it.
void write_query_part(tagJOBREC* job, Writer& w) {
    const FileIds ids = assign_file_ids(job);
    w.header(11, 580);
    // A job without a query header still writes the block, filled with zeros, so that a query file
    // starts with block 11, as QRYGETQUERYINFO expects.
    if (const BYTE* qh = job->queryHeader.get())
        w.write(qh, rpt::kQueryHeaderSize);
    else
        w.write(std::vector<std::uint8_t>(rpt::kQueryHeaderSize).data(), rpt::kQueryHeaderSize);
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get()) {
        tagTABLEREC* tr = t->record.get();
        if (tr->kind == 0) continue;
        // This changes the live connection, not a copy. Class 5 makes the connection loop below
        // pass over it, so the connection of a query result is not stored.
        if (tr->kind == rpt::kKindQueryResult)
            if (tagCONNECTREC* c = connection_of(t)) c->connClass = 5;
        w.header(4, 110);
        // The pointers are cleared in a copy, as the live record still needs them. The name and
        // the column descriptors follow the record as data of their own.
        tagTABLEREC img = *tr;
        img.id = ids(tr->id);
        img.name.v = 0;
        img.storedDesc = 0;
        img.objects = 0;
        img.objectCount = 0;
        w.put(img);
        // Cut to 259 characters, the longest name valid_query_part accepts.
        const std::string_view name = far_text(tr->name.v).substr(0, 259);
        w.put<std::uint16_t>(static_cast<std::uint16_t>(name.size()));
        if (!name.empty()) w.text(name);
        auto* list = at<FARPTR>(tr->storedDesc);
        std::vector<tagCOLDESCREC> descs;
        // Empty slots are left out, so the number written can be smaller than storedCount. The
        // reader works out its count from the byte length, not from the record.
        for (int i = 0; list && i < tr->storedCount; ++i)
            if (auto* d = at<tagCOLDESCREC>(list[i])) descs.push_back(*d);
        // The byte length has to fit in 16 bits. The division rounds down, so the list is cut
        // after a whole descriptor and its length stays a multiple of the descriptor size.
        if (descs.size() * sizeof(tagCOLDESCREC) > 0xFFFF)
            descs.resize(0xFFFF / sizeof(tagCOLDESCREC));
        w.put<std::uint16_t>(static_cast<std::uint16_t>(descs.size() * sizeof(tagCOLDESCREC)));
        for (tagCOLDESCREC d : descs) {
            d.node.v = 0;
            d.data = 0;
            w.put(d);
        }
        // The one closing byte that readers skip after a nonempty descriptor list.
        if (!descs.empty()) w.put<std::uint8_t>(0);
    }
    // Connections belong to the library and not to one job, so each is written only if a table of
    // this job uses it, and once even if several tables share it. Classes 5, 6 and 7 are left out
    // here and ignored on reading.
    for (FARPTR p = lib().connections; p; p = at<tagCONNECTREC>(p)->next) {
        const tagCONNECTREC* c = at<tagCONNECTREC>(p);
        if (c->connClass == 5 || c->connClass == 6 || c->connClass == 7) continue;
        bool used = false;
        for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get())
            used = used || t->cursor->connection == p;
        if (!used) continue;
        w.header(8, 820);
        tagCONNECTREC img = *c;
        // Handles and counters of the open connection mean nothing in another session. The copy
        // gets the same starting values that read_query_part gives to a new connection.
        img.w0 = 0;
        img.environment = 0;
        img.connection = 0;
        std::memset(img.runtime14, 0, sizeof img.runtime14);
        img.w18 = -1;
        img.w20 = 0;
        img.statement.v = 0;
        img.columns = 0;
        img.columnCount = 0;
        w.write(&img, rpt::kConnectRecSize);
    }
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        const tagTPLOBJREC* r = n->record.get();
        if (is_calc_kind(r->kind)) {
            auto* c = reinterpret_cast<const tagCALCFIELDREC*>(r);
            w.header(6, 12);
            const auto img = object_image(r, ids);
            w.write(img.data(), img.size());
            const std::string_view name = far_text(c->name.v);
            // A count of 0 is written without any text behind it, as read_text32 and skip_text32
            // expect.
            w.put<std::uint32_t>(static_cast<std::uint32_t>(name.size()));
            if (!name.empty()) w.text(name);
            rpt::VKBWRITESCRIPT(w, c->script.v, c->code.v);
        } else if (r->kind == rpt::kKindDbField && n->eval->mark) {
            auto* f = reinterpret_cast<const tagDBFIELDREC*>(r);
            w.header(6, 12);
            const auto img = object_image(r, ids);
            w.write(img.data(), img.size());
            for (SHORT item : n->eval->items) put_item(w, item);
            const std::string_view name = far_text(f->name.v);
            w.put<std::uint32_t>(static_cast<std::uint32_t>(name.size()));
            if (!name.empty()) w.text(name);
        } else if (r->kind == rpt::kKindSortKey) {
            w.header(6, 12);
            const auto img = object_image(r, ids);
            w.write(img.data(), img.size());
        }
    }
    for (tagLISTELEM* e = job->relations.get(); e; e = e->next.get()) {
        // Works on a copy: the live relation keeps its record addresses while the copy gets the
        // file ids of its tables and fields.
        tagRELATIONREC img = *at<tagRELATIONREC>(e->record);
        img.obj.id = ids(img.obj.id);
        img.obj.section = ids(img.obj.section);
        img.obj.text2.v = 0;
        img.obj.node.v = 0;
        img.table1 = ids(img.table1);
        img.table2 = ids(img.table2);
        img.field1 = ids(img.field1);
        img.field2 = ids(img.field2);
        w.header(7, 8);
        w.put(img);
    }
    for (tagLISTELEM* e = job->criteria.get(); e; e = e->next.get()) {
        const tagCRITERIAREC* c = at<tagCRITERIAREC>(e->record);
        tagCRITERIAREC img = *c;
        img.text.v = 0;
        img.compiled.v = 0;
        w.header(9, 8);
        w.put(img);
        // The text and code are taken from the live record, because both pointers in the copy have
        // just been cleared.
        rpt::VKBWRITESCRIPT(w, c->text.v, c->compiled.v);
    }
    // Without this record valid_query_part takes the file for a truncated one and refuses it.
    w.header(12, 0);
}

// Reads one object, appends it to the job and then reads the data that belongs to its kind. False
// means that the record itself could not be read. The ids in it stay file ids until the resolve
// functions run. In mode 0 a stored database field serves just to identify a loaded one and is
// then freed.
bool read_object(tagJOBREC* job, Reader& in, int mode) {
    tagTPLOBJREC common{};
    // The common part is read first because it holds the full size; the rest is then read behind
    // it into a buffer of that size.
    if (!in.read(&common, sizeof common)) return false;
    const WORD size = common.size;
    if (size < sizeof common || size < fixed_size(common.kind)) return false;
    std::vector<std::uint8_t> rec(size);
    std::memcpy(rec.data(), &common, sizeof common);
    if (!in.read(rec.data() + sizeof common, size - sizeof common)) return false;
    const FARPTR np = append_object(job, rec.data(), size);
    auto* node = at<tagOBJNODE>(np);
    tagTPLOBJREC* r = node->record.get();
    // The value in the file is a pointer of the session that wrote it, so it must not be used or
    // freed here.
    r->text2.v = 0;
    bool append = true;
    if (is_calc_kind(r->kind)) {
        auto* c = reinterpret_cast<tagCALCFIELDREC*>(r);
        c->name.v = read_text32(in);
        FARPTR text = 0, code = 0;
        rpt::VKBREADSCRIPT(in, &text, &code);
        c->script.v = text;
        c->code.v = code;
    } else if (r->kind == rpt::kKindDbField) {
        auto* f = reinterpret_cast<tagDBFIELDREC*>(r);
        for (SHORT& item : node->eval->items) item = get_item(in);
        f->name.v = read_text32(in);
        node->eval->mark = 0;
        clean_field_name(f->name.get());
        if (mode == 0) {
            // Set before the search, so the stored field is dropped even if no loaded field
            // matches. Whatever referred to it then finds no target, and resolve_objects removes
            // it.
            append = false;
            // The stored field gives its id to the field loaded from the data
            // engine with the same name in the same table.
            tagTABLENODE* own = table_by_record_id(job, f->tableId);
            const std::string_view own_name =
                own ? far_text(own->record->name.v) : std::string_view();
            for (tagOBJNODE* n = job->objects.get(); n && own; n = n->next.get()) {
                auto* lf = reinterpret_cast<tagDBFIELDREC*>(n->record.get());
                // Only fields whose id is still kNone are candidates: read_query_part gives them
                // that id after loading a table. Once matched, a field has a real id and cannot be
                // taken a second time.
                if (n == node || lf->obj.kind != rpt::kKindDbField || lf->obj.id != kNone) continue;
                tagTABLENODE* t = table_by_record_id(job, lf->tableId);
                if (!t || !win::text::equal_nocase(far_text(t->record->name.v), own_name)) continue;
                if (!win::text::equal_nocase(far_text(lf->name.v), far_text(f->name.v))) continue;
                // With the stored id the loaded field becomes the target of all references in the
                // file, such as those of groups and sort keys, which resolve_objects looks up by
                // that id.
                lf->obj.id = f->obj.id;
                for (int k = 0; k < 3; ++k) n->eval->items[k] = node->eval->items[k];
                // It stands where the stored field stood in the list.
                const FARPTR moved = lf->obj.node.v;
                // The list is singly linked, so the slot that points to the node is found by
                // walking from the head; writing to that slot also works when the node is the
                // first one.
                rpt::FARSLOT* link = &job->objects.v;
                while (*link != moved) link = &at<tagOBJNODE>(*link)->next.v;
                *link = n->next.v;
                // Cleared before the node goes to the end. Otherwise its old link would lead back
                // into the list and close it into a loop.
                n->next.v = 0;
                // At this moment the stored field is still in the list. It is freed at the end of
                // the function, which leaves the moved field in its place.
                rpt::FARSLOT* end = &job->objects.v;
                while (*end) end = &at<tagOBJNODE>(*end)->next.v;
                *end = moved;
                break;
            }
        }
    } else if (r->kind == rpt::kKindEmbedded) {
        // The embedded bytes go to a temporary file, and the record gets the path of that file.
        // The path read from the file is wiped first, so on a bad length or a failed write it
        // stays empty.
        std::uint32_t s = 0;
        in.get(s);
        char* path = reinterpret_cast<char*>(r) + rpt::kEmbeddedPathOffset;
        const std::size_t room = size - rpt::kEmbeddedPathOffset;
        std::memset(path, 0, room);
        if (s > 0 && s < 65536 && s <= in.remaining()) {
            const std::string tmp = make_temp_file(in.here(), s);
            in.skip(s);
            // A path must be shorter than the room so that a zero from the memset still ends it.
            // One that does not fit cannot be recorded, so its file is removed at once.
            if (tmp.size() < room)
                std::memcpy(path, tmp.c_str(), tmp.size());
            else if (!tmp.empty())
                ::unlink(tmp.c_str());
        }
    } else if (r->kind == rpt::kKindTextBlock) {
        reinterpret_cast<tagTEXTBLOCKREC*>(r)->text.v = read_text32(in);
    } else if (r->kind == rpt::kKindCrossTab) {
        auto* x = reinterpret_cast<tagCROSSTABREC*>(r);
        std::uint32_t s = 0;
        in.get(s);
        x->cells.v = 0;
        // A negative row or column count is taken as 0, which makes the expected length 0 and
        // leads to the branch without cells.
        const std::uint32_t expected = static_cast<std::uint32_t>(std::max<int>(x->rows, 0)) *
                                       static_cast<std::uint32_t>(std::max<int>(x->cols, 0)) * 191u;
        if (s == expected && s > 0 && s <= 65535 && s <= in.remaining()) {
            x->cells.v = far_alloc(s);
            in.read(at<BYTE>(x->cells.v), s);
            make_cells(job, node);
        } else {
            // Cells that do not match the dimensions are passed over, and the dimensions become 0,
            // so later loops over rows times columns find nothing to visit.
            in.skip(std::min<std::size_t>(s, in.remaining()));
            x->rows = x->cols = 0;
        }
    }
    // The stored field is freed only now, because its id, names and items were needed for the
    // match.
    if (!append) free_object(job, np, true);
    return true;
}

// Turns the file ids in references between objects into addresses of the records they mean.
// Objects and relations whose field is missing are removed. Steps: map the ids, drop what has no
// target, rewrite the references, and finally give each object its own address as id.
void resolve_objects(tagJOBREC* job) {
    std::map<DWORD, FARPTR> records;  // stored id -> record's address
    // Loaded fields that no stored field matched still have kNone and are kept out of the map, so
    // a reference of kNone cannot find one of them.
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get())
        if (n->record->id != kNone) records[static_cast<DWORD>(n->record->id)] = n->record.v;
    auto target = [&](DWORD id) -> FARPTR {
        auto it = records.find(id);
        return it == records.end() ? 0 : it->second;
    };
    // Freeing an object changes the list being walked, so the walk stops after each removal and
    // starts again from the head until a full pass removes nothing.
    for (bool again = true; again;) {
        again = false;
        for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
            tagTPLOBJREC* r = n->record.get();
            if (r->kind != rpt::kKindCalcBox && r->kind != rpt::kKindDbBox &&
                r->kind != rpt::kKindGroup && r->kind != rpt::kKindSortKey)
                continue;
            const DWORD field = rpt::peek<DWORD>(r, 179);
            // A box may stand without a field. The other kinds need one, so for them kNone counts
            // as a missing target.
            if (field == kNone && r->kind == rpt::kKindDbBox) continue;
            if (!target(field)) {
                // Its field is not there: the object goes.
                free_object(job, r->node.v, true);
                again = true;
                break;
            }
        }
    }
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        tagTPLOBJREC* r = n->record.get();
        if (r->kind == rpt::kKindCalcBox || r->kind == rpt::kKindDbBox ||
            r->kind == rpt::kKindGroup || r->kind == rpt::kKindSortKey) {
            // The objects that are left have a valid target or, for a box, kNone, so no reference
            // becomes 0 here.
            const DWORD field = rpt::peek<DWORD>(r, 179);
            if (field != kNone) rpt::poke<DWORD>(r, 179, target(field));
        }
        if (r->kind == rpt::kKindCrossTab) {
            auto* x = reinterpret_cast<tagCROSSTABREC*>(r);
            const std::size_t cells = static_cast<std::size_t>(std::max<int>(x->rows, 0)) *
                                      static_cast<std::size_t>(std::max<int>(x->cols, 0));
            for (std::size_t i = 0; x->cells && i < cells; ++i) {
                BYTE* cell = at<BYTE>(x->cells.v) + i * rpt::kCellSize;
                const DWORD field = rpt::peek<DWORD>(cell, 179);
                const FARPTR t = target(field);
                // A cell cannot be removed from its grid, so one whose field is missing stays and
                // gets kNone.
                rpt::poke<DWORD>(cell, 179, t ? t : kNone);
            }
        }
    }
    // Walks over the link slots instead of the elements, so that an element can be taken out
    // without remembering the one before it.
    rpt::FARSLOT* link = &job->relations.v;
    while (*link) {
        auto* e = at<tagLISTELEM>(*link);
        auto* rel = at<tagRELATIONREC>(e->record);
        const FARPTR f1 = target(rel->field1), f2 = target(rel->field2);
        // A relation needs both its fields. If one is missing, the record and the list element are
        // freed, and the slot, which now holds the next element, is looked at again.
        if (!f1 || !f2) {
            const FARPTR ep = *link;
            *link = e->next.v;
            far_free(e->record);
            far_free(ep);
            continue;
        }
        rel->field1 = f1;
        rel->field2 = f2;
        rel->obj.id = e->record;
        link = &e->next.v;
    }
    // Gives an id to the loaded fields that had kNone as well, so from here on each object can be
    // found by the address of its record.
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) n->record->id = n->record.v;
}

// Turns section ids into addresses of section nodes, not of their records as with objects. A
// reference to an unknown section becomes kNone, both for the section an object lies in and for
// the header and footer of a group.
void resolve_sections(tagJOBREC* job) {
    std::map<DWORD, FARPTR> nodes;
    for (FARPTR p = job->sections.v; p; p = at<tagSECNODE>(p)->next.v)
        nodes[static_cast<DWORD>(at<tagSECNODE>(p)->record->id)] = p;
    auto target = [&](DWORD id) -> DWORD {
        auto it = nodes.find(id);
        return it == nodes.end() ? kNone : it->second;
    };
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        tagTPLOBJREC* r = n->record.get();
        r->section = target(r->section);
        if (r->kind == rpt::kKindGroup) {
            auto* g = reinterpret_cast<tagGROUPREC*>(r);
            g->headerId = target(g->headerId);
            g->footerId = target(g->footerId);
        }
    }
    for (FARPTR p = job->sections.v; p; p = at<tagSECNODE>(p)->next.v)
        at<tagSECNODE>(p)->record->id = p;
}

// Turns table ids in fields, calculated objects and relations into addresses of table nodes. The
// ids of the tables themselves change last.
void resolve_tables(tagJOBREC* job) {
    std::map<DWORD, FARPTR> nodes;
    for (FARPTR p = job->tables.v; p; p = at<tagTABLENODE>(p)->next.v)
        nodes[static_cast<DWORD>(at<tagTABLENODE>(p)->record->id)] = p;
    auto target = [&](DWORD id) -> DWORD {
        auto it = nodes.find(id);
        // kNone is kept as it is, while an id that matches no table becomes 0, so the two cases
        // remain distinct.
        return it == nodes.end() ? (id == kNone ? kNone : 0) : it->second;
    };
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        tagTPLOBJREC* r = n->record.get();
        if (r->kind == rpt::kKindDbField || is_calc_kind(r->kind))
            rpt::poke<DWORD>(r, 187, target(rpt::peek<DWORD>(r, 187)));
    }
    for (tagLISTELEM* e = job->relations.get(); e; e = e->next.get()) {
        auto* rel = at<tagRELATIONREC>(e->record);
        rel->table1 = target(rel->table1);
        rel->table2 = target(rel->table2);
    }
    for (FARPTR p = job->tables.v; p; p = at<tagTABLENODE>(p)->next.v)
        at<tagTABLENODE>(p)->record->id = p;
}

// Builds the job's data from blocks that valid_query_part has accepted. Ids stay as stored, so the
// resolve functions must run afterwards. In mode 0 the columns of each table are also loaded from
// the data engine, and stored fields are matched to them.
bool read_query_part(tagJOBREC* job, Reader& in, int mode) {
    while (!in.at_end()) {
        std::uint16_t type = 0, length = 0, zero = 0;
        if (!in.get(type) || !in.get(length) || !in.get(zero)) return false;
        switch (type) {
            case 11:
                // A header the job already has is freed first, so reading into a job in use
                // replaces it.
                far_free(job->queryHeader.v);
                job->queryHeader.v = far_alloc(rpt::kQueryHeaderSize);
                in.read(job->queryHeader.get(), rpt::kQueryHeaderSize);
                break;
            case 4: {
                const FARPTR np = add_table_node(job);
                auto* t = at<tagTABLENODE>(np);
                tagTABLEREC* tr = t->record.get();
                in.read(tr, sizeof *tr);
                // The pointers just read belong to the session that wrote the file, so they are
                // replaced before anything follows them. The name gets a buffer of 260 bytes
                // whatever its present length.
                tr->name.v = rpt::far_strdup_in("", 260);
                tr->storedDesc = 0;
                tr->objects = 0;
                tr->objectCount = 0;
                tr->storedCount = 0;
                std::uint16_t n = 0, d = 0;
                in.get(n);
                if (n > 0 && n <= 259) {
                    in.read(tr->name.get(), n);
                    in.skip(1);
                }
                in.get(d);
                if (d > 0) {
                    const int count = d / static_cast<int>(sizeof(tagCOLDESCREC));
                    // An array of 4-byte far pointers, each to a descriptor allocated on its own.
                    // Pointers inside a descriptor are cleared for the same reason as those in the
                    // table record.
                    tr->storedDesc = far_alloc(static_cast<std::size_t>(count) * 4);
                    for (int i = 0; i < count; ++i) {
                        const FARPTR dp = far_alloc(sizeof(tagCOLDESCREC));
                        in.read(at<tagCOLDESCREC>(dp), sizeof(tagCOLDESCREC));
                        at<tagCOLDESCREC>(dp)->node.v = 0;
                        at<tagCOLDESCREC>(dp)->data = 0;
                        at<FARPTR>(tr->storedDesc)[i] = dp;
                    }
                    tr->storedCount = static_cast<SHORT>(count);
                    in.skip(1);
                }
                // Such a table is dropped only after its name and descriptors have been read,
                // since the reader must stand at the next block header.
                if (tr->kind == 0) {
                    unlink_table(job, np);
                    break;
                }
                // The table needs its connection first: connection_of(t) is passed to the column
                // loading below.
                connect_table(job, t, true);
                if (mode == 0) {
                    tr->jobId = job->jobId;
                    SHORT count = 0;
                    const FARPTR descs =
                        rpt::DQLOADCOLDESCARRAY(CBPROCESSCOLDESC, job, t, connection_of(t), &count);
                    t->cursor->liveDesc = descs;
                    t->cursor->liveCount = count;
                    // Marks this table's fields as having no stored id yet, which read_object
                    // looks for when it matches by name. The comparison uses the table's file id,
                    // so it has to happen before resolve_tables.
                    for (tagOBJNODE* o = job->objects.get(); o; o = o->next.get()) {
                        auto* f = reinterpret_cast<tagDBFIELDREC*>(o->record.get());
                        if (f->obj.kind == rpt::kKindDbField && f->tableId == tr->id)
                            f->obj.id = kNone;
                    }
                }
                break;
            }
            case 6:
                if (!read_object(job, in, mode)) return false;
                break;
            case 7: {
                const FARPTR rp = append_relation(job, nullptr);
                in.read(at<tagRELATIONREC>(rp), sizeof(tagRELATIONREC));
                break;
            }
            case 8: {
                tagCONNECTREC img{};
                in.read(&img, rpt::kConnectRecSize);
                // Tested after the read so that the reader has passed the record even when it is
                // ignored.
                if (img.connClass == 5 || img.connClass == 6 || img.connClass == 7) break;
                bool known = false;
                // The library's own connection of the same class and kind has precedence, and the
                // stored one is then discarded.
                for (FARPTR p = lib().connections; p; p = at<tagCONNECTREC>(p)->next)
                    known = known || (at<tagCONNECTREC>(p)->connClass == img.connClass &&
                                      at<tagCONNECTREC>(p)->kind == img.kind);
                if (known) break;
                const FARPTR p = far_alloc(sizeof(tagCONNECTREC));
                auto* c = at<tagCONNECTREC>(p);
                std::memcpy(c, &img, rpt::kConnectRecSize);
                c->w0 = 0;
                c->environment = 0;
                c->connection = 0;
                std::memset(c->runtime14, 0, sizeof c->runtime14);
                c->w18 = -1;
                c->w20 = 0;
                c->statement.v = 0;
                c->columns = 0;
                c->columnCount = 0;
                c->next = 0;
                // Appended at the end of the library's list, so the connections already there keep
                // their order.
                rpt::FARSLOT* link = &lib().connections;
                while (*link) link = &at<tagCONNECTREC>(*link)->next;
                *link = p;
                // A failed connection is reported, but the record stays in the list and the
                // reading goes on.
                if (!rpt::DQCONNECT(job, c))
                    show_message_box("Open Report", job->status ? job->status->text : "", true);
                break;
            }
            case 9: {
                tagCRITERIAREC img{};
                in.read(&img, sizeof img);
                FARPTR text = 0, code = 0;
                rpt::VKBREADSCRIPT(in, &text, &code);
                // The compiled code from the file is thrown away; compile_read_criteria makes it
                // anew from the text.
                rpt::VKBFREESCRIPT(code);
                // Criteria without text are ignored. If there already is one of the same kind,
                // that one stays, so the first of two wins.
                if (const std::string_view t = far_text(text);
                    !t.empty() && !find_criteria(job, img.kind)) {
                    const FARPTR ep = far_alloc(sizeof(tagLISTELEM));
                    const FARPTR rp = far_alloc(sizeof(tagCRITERIAREC));
                    auto* c = at<tagCRITERIAREC>(rp);
                    *c = img;
                    // A copy is needed because the text that was read is freed below in either
                    // case.
                    c->text.v = far_strdup(t);
                    c->compiled.v = 0;
                    at<tagLISTELEM>(ep)->record = rp;
                    rpt::FARSLOT* link = &job->criteria.v;
                    while (*link) link = &at<tagLISTELEM>(*link)->next.v;
                    *link = ep;
                }
                far_free(text);
                break;
            }
            case 12:
                return true;
            default:
                break;
        }
    }
    return true;
}

// Compiles the criteria read from a file; those that do not compile are
// dropped, as storing them would have dropped them.
void compile_read_criteria(tagJOBREC* job) {
    // Storing an empty text drops the criteria from the list being walked, so the walk starts
    // again from the head after each drop.
    for (bool again = true; again;) {
        again = false;
        for (tagLISTELEM* e = job->criteria.get(); e; e = e->next.get()) {
            auto* c = at<tagCRITERIAREC>(e->record);
            // Kind 2 has its text scanned for references before it is compiled.
            if (c->kind == 2) scan_references(job, far_text(c->text.v));
            // Kind 0 waits until the others are settled and is compiled on its own after the loop.
            if (c->kind == 0) continue;
            if (!rpt::DQCOMPILEFILTERSCRIPT(job, c)) {
                put_criteria(job, c->kind, "");
                again = true;
                break;
            }
        }
    }
    if (tagCRITERIAREC* c = find_criteria(job, 0)) {
        if (!rpt::DQCOMPILEFILTERSCRIPT(job, c)) put_criteria(job, 0, "");
    }
}

// ---- exported functions -------------------------------------------------------

int QRYWRITEQUERY(DWORD id, const char* path) {
    tagJOBREC* job = job_of(id);
    if (!job || !path || !*path) return 0;
    Writer w;
    write_query_part(job, w);
    return write_file(path, w.data) ? 1 : 0;
}

int QRYREADQUERY(DWORD id, const char* path) {
    tagJOBREC* job = job_of(id);
    if (!job || !path || !*path) return 0;
    std::vector<std::uint8_t> bytes;
    if (!read_file(path, bytes)) return 0;
    // The whole file is checked before the job is touched, so a malformed one leaves the job's
    // data as it was and just sets a message.
    if (!valid_query_part(bytes.data(), 0, bytes.size())) {
        load_message(job, 256);
        return 0;
    }
    Reader in(bytes.data(), 0, bytes.size());
    read_query_part(job, in, 0);
    // Runs before resolve_tables, so relations without fields are gone by the time table ids are
    // replaced. Table data is rebuilt only when both have put addresses in place of file ids.
    resolve_objects(job);
    resolve_tables(job);
    rebuild_table_objects(job);
    // The job is selected before its calculated fields and then its criteria are compiled. The SQL
    // is rebuilt last, when the criteria that do not compile have been dropped.
    rpt::VKBSELECTJOB(job);
    recompile_calc_fields(job);
    compile_read_criteria(job);
    rebuild_sql(job);
    return 1;
}

// Copies kQueryHeaderSize bytes from the caller, who must supply at least that many. The job's
// buffer is allocated on first use and reused later; the second argument is ignored.
int QRYPUTQUERYINFO(DWORD id, const void*, const void* header) {
    tagJOBREC* job = job_of(id);
    if (!job || !header) return 0;
    if (!job->queryHeader) job->queryHeader.v = far_alloc(rpt::kQueryHeaderSize);
    std::memcpy(job->queryHeader.get(), header, rpt::kQueryHeaderSize);
    return 1;
}

// Has two sources: with a nonzero id the header comes from that job and path is ignored; with id 0
// it is read from the file at path. The caller's buffer must hold kQueryHeaderSize bytes. A job
// without a header gives zeros and still returns 1.
int QRYGETQUERYINFO(DWORD id, const char* path, void* header) {
    if (!header) return 0;
    if (id != 0) {
        tagJOBREC* job = job_of(id);
        if (!job) return 0;
        if (const BYTE* qh = job->queryHeader.get())
            std::memcpy(header, qh, rpt::kQueryHeaderSize);
        else
            std::memset(header, 0, rpt::kQueryHeaderSize);
        return 1;
    }
    if (!path || !*path) return 0;
    std::ifstream in(path, std::ios::binary);
    // Six bytes of block header and then the query header itself. Just the start of the file is
    // read, so this works where block 11 comes first, and a shorter file gives 0.
    std::uint8_t head[6 + rpt::kQueryHeaderSize];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return 0;
    if (rpt::peek<std::uint16_t>(head, 0) != 11) return 0;
    std::memcpy(header, head + 6, rpt::kQueryHeaderSize);
    return 1;
}

// Reports databases through the callback. Server and links kinds produce a single item built here,
// while other kinds leave the enumeration to the data engine. An unknown job gives 0.
int QRYENUMDATABASES(DWORD id, INFOENUMPROC proc, SHORT kind, DWORD user) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    std::vector<BYTE> item(kDatabaseItemSize);
    // The same buffer serves each call, so a callback that wants to keep an item has to copy it.
    // The name goes to offset 179, at most 259 characters, and the zeros from the fill end it.
    auto pass = [&](std::string_view name) {
        std::fill(item.begin(), item.end(), 0);
        new_object_defaults(reinterpret_cast<tagTPLOBJREC*>(item.data()));
        std::memcpy(item.data() + 179, name.data(), std::min<std::size_t>(name.size(), 259));
        rpt::poke<SHORT>(item.data(), 503, -1);
        rpt::poke<SHORT>(item.data(), 505, -1);
        if (proc) proc(item.data(), user);
    };
    if (rpt::is_server_kind(kind)) {
        open_repository_connection();
        // The length is bounded by 260 because a name that fills the field may have no closing
        // zero.
        pass(job->settings ? std::string_view(job->settings->database784,
                                              strnlen(job->settings->database784, 260))
                           : "");
        return 1;
    }
    if (kind == rpt::kKindLinks) {
        ensure_connection(rpt::kKindLinks, 7);
        pass("Pellin Links Database");
        return 1;
    }
    tagCONNECTREC conn{};
    // The job's settings are overwritten with the library's defaults before the enumeration.
    if (job->settings) *job->settings.get() = lib().defaults;
    std::memcpy(conn.text292, lib().defaults.text264, sizeof conn.text292);
    std::memcpy(conn.text552, lib().defaults.text524, sizeof conn.text552);
    rpt::DQENUMDATABASES(job, &conn, reinterpret_cast<rpt::ENUMPROC>(proc), user);
    return 1;
}

// Reports the tables of a database through the callback. For server and links kinds the names
// arrive as one separated text that is split here; for the rest the data engine does the work.
// Kind 0 succeeds without reporting anything.
int QRYENUMTABLES(DWORD id, void* database, INFOENUMPROC proc, SHORT kind, DWORD user) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    std::vector<BYTE> info(kTableInfoSize);
    if (kind == 0) return 1;
    if (rpt::is_server_kind(kind) || kind == rpt::kKindLinks) {
        const bool links = kind == rpt::kKindLinks;
        win::HGLOBAL h = rpt::DQGETTABLENAMES(job, 1, links ? 7 : 3, links ? 0 : kind);
        if (!h) return 0;
        // The text is copied into a string, so the global block can be freed before the splitting
        // starts.
        const std::string list = win::block_text(h);
        win::GlobalFree(h);
        const char sep = links ? ',' : '\xFE';
        std::size_t start = 0;
        // Splits at each separator: "A,B" gives A from 0 to 1, then starts again at 2 and gives B.
        // An empty list still produces one call with an empty name.
        for (int i = 0; start <= list.size(); ++i) {
            std::size_t end = list.find(sep, start);
            if (end == std::string::npos) end = list.size();
            std::string name = list.substr(start, end - start);
            start = end + 1;
            // Cleared for each name, as the buffer is reused and the end of a longer earlier name
            // would otherwise show behind a shorter one.
            clear_table_info(info.data());
            if (links) {
                if (name.find('[') != std::string::npos) {
                    // Keeps what follows the last slash, backslash or colon; a name without any of
                    // them is returned whole.
                    auto fe = [](std::string_view p) {
                        auto s = p.find_last_of("\\/:");
                        return std::string(s == std::string_view::npos ? p : p.substr(s + 1));
                    };
                    const auto open = name.find('[');
                    const auto close = name.find(']', open);
                    const std::string inner = name.substr(
                        open + 1, (close == std::string::npos ? name.size() : close) - open - 1);
                    // Shortens both paths and appends the position in the list, which still
                    // identifies entries that look alike after shortening. As the third entry,
                    // "/d/a.x[/e/b.y]" becomes "a.x[b.y]", 50 spaces and "IDX=2".
                    name = fe(name.substr(0, open)) + "[" + fe(inner) + "]" + std::string(50, ' ') +
                           "IDX=" + std::to_string(i);
                }
            } else {
                rpt::PARSENOTESNAME(name.c_str(), nullptr,
                                    reinterpret_cast<char*>(info.data() + kTableInfoShortName),
                                    nullptr, nullptr);
            }
            std::memcpy(info.data() + kTableInfoName, name.data(),
                        std::min<std::size_t>(name.size(), 259));
            if (proc) proc(info.data(), user);
            if (end == list.size()) break;
        }
        return 1;
    }
    tagCONNECTREC conn{};
    // The database argument is an item as QRYENUMDATABASES passes it, with the name at offset 179;
    // null stands for an empty name.
    const char* dbname = database ? static_cast<const char*>(database) + 179 : "";
    std::memcpy(conn.database, dbname, strnlen(dbname, 259));
    std::memcpy(conn.text292, lib().defaults.text264, sizeof conn.text292);
    std::memcpy(conn.text552, lib().defaults.text524, sizeof conn.text552);
    // The database name is also left in the job's printer text, cut so that the last byte stays
    // zero.
    if (job->printer) {
        std::memset(job->printer->text, 0, sizeof job->printer->text);
        std::memcpy(job->printer->text, dbname,
                    std::min<std::size_t>(strnlen(dbname, 259), sizeof job->printer->text - 1));
    }
    rpt::DQENUMTABLENAMES(job, database, &conn, reinterpret_cast<rpt::ENUMPROC>(proc), user);
    return 1;
}

int TPLUNLOCKQUERY(const char* name) {
    return rpt::KTUNLOCKQUERY(name);
}

}  // namespace tpl
