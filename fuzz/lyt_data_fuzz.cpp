// The records a report prints: random tables, declared types and values in
// the data engine's database, printed through LYT's exports under one fixed
// grouped report; then a picture file of the input's bytes, shown by a
// picture and an embedded object, above rich-text records of the input's
// texts. Every input prints or fails quietly; nothing crashes.
#include "report_fuzz_fixture.h"

namespace {

using namespace reportfuzz;

// Reads the input byte by byte; past its end every read is 0.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    std::string text(std::size_t n) {
        std::string s;
        while (n-- > 0 && at_ < size_) s += static_cast<char>(data_[at_++]);
        return s;
    }
    bool empty() const { return at_ >= size_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

const char* const kTypes[] = {"",     "TEXT",      "VARCHAR(5)", "INTEGER", "DOUBLE",
                              "DATE", "BLOB",      "MEMO",       "TIME",    "NUMERIC(3)",
                              "REAL", "CHAR(300)", "SMALLINT",   "BOOLEAN", "FLOAT"};
const char* const kColumns[] = {"CUST", "AMOUNT", "NOTE"};

void exec(const std::string& sql) {
    sqlite3_exec(dq_database(), sql.c_str(), nullptr, nullptr, nullptr);
}

// A value of the input's choosing bound to parameter `index`.
void bind_value(sqlite3_stmt* st, int index, Bytes& in) {
    switch (in.next() % 6) {
        case 0:
            sqlite3_bind_null(st, index);
            break;
        case 1: {
            std::int64_t v = 0;
            for (int k = 0; k < 8; ++k) v = (v << 8) | in.next();
            sqlite3_bind_int64(st, index, v);
            break;
        }
        case 2: {
            std::uint64_t bits = 0;
            for (int k = 0; k < 8; ++k) bits = (bits << 8) | in.next();
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            sqlite3_bind_double(st, index, d);
            break;
        }
        case 3: {
            const std::string s = in.text(in.next());
            sqlite3_bind_blob(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        case 4: {
            // A long text: the fields cut it to what they show.
            const std::string s(static_cast<std::size_t>(in.next()) * 64, 'x');
            sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const std::string s = in.text(in.next() % 40);
            sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

void fill_tables(Bytes& in) {
    exec("DROP TABLE IF EXISTS ORDERS");
    exec("DROP TABLE IF EXISTS EXTRA");
    // The report's table, its columns of any declared type, some left out,
    // in any order, and maybe a column more.
    std::vector<std::string> columns;
    const std::uint8_t shape = in.next();
    for (int c = 0; c < 3; ++c)
        if (!(shape & (1 << c)))
            columns.push_back(std::string(kColumns[c]) + " " +
                              kTypes[in.next() % std::size(kTypes)]);
    if (shape & 0x8) columns.push_back("OTHER INTEGER");
    if (columns.empty()) columns.push_back("OTHER TEXT");
    if (shape & 0x10) std::swap(columns.front(), columns.back());
    std::string create = "CREATE TABLE ORDERS (";
    for (std::size_t c = 0; c < columns.size(); ++c) create += (c ? ", " : "") + columns[c];
    exec(create + ")");
    if (shape & 0x20) exec("CREATE TABLE EXTRA (CUST TEXT)");
    std::string insert = "INSERT INTO ORDERS VALUES (";
    for (std::size_t c = 0; c < columns.size(); ++c) insert += c ? ", ?" : "?";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(dq_database(), (insert + ")").c_str(), -1, &st, nullptr) != SQLITE_OK)
        return;
    const int rows = in.next() % 48;
    for (int r = 0; r < rows && !in.empty(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            bind_value(st, static_cast<int>(c + 1), in);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// Prints every page of the job, at most 40, the way a print view does.
void print(DWORD job) {
    lyt::CDC dc;
    dc.m_hDC = win::CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    dc.m_hAttribDC = dc.m_hDC;
    lyt::CPrintInfo info;
    lyt::tagPRINTREQREC request{};
    const std::string pdf = scratch("out.pdf");
    win::DOCINFO doc{sizeof(win::DOCINFO), "fuzz", pdf.c_str()};
    if (LYTONPREPAREPRINTING(job, &info, &request) == 1 &&
        LYTONBEGINPRINTING(job, &dc, &info) == 1 && win::StartDoc(dc.m_hDC, &doc) > 0) {
        for (unsigned page = 1; page <= 40 && page <= info.m_nMaxPage; ++page) {
            info.m_nCurPage = page;
            if (LYTONPREPAREDC(job, &dc, &info) != 1 || !info.m_bContinuePrinting) break;
            info.m_rectDraw = {0, 0, 2550, 900};
            win::StartPage(dc.m_hDC);
            LYTONPRINT(job, &dc, &info);
            win::EndPage(dc.m_hDC);
        }
        win::EndDoc(dc.m_hDC);
    }
    LYTONENDPRINTING(job, &dc, &info);
    win::DeleteDC(dc.m_hDC);
    win::diag::take_printed_documents();
}

// A report over NOTES (BODY RTF): a picture and an embedded object in the
// report header, both of the file "picture", and the rich text in a detail
// box that may grow.
DWORD notes_report() {
    set_up_once();
    exec("CREATE TABLE NOTES (BODY RTF)");
    const DWORD job = TPLNEWREPORT(scratch("notes.rpt").c_str());
    std::vector<BYTE> info(1048);
    std::strcpy(reinterpret_cast<char*>(info.data()) + 179, "C:\\DATA\\NOTES.DBF");
    poke<SHORT>(info.data(), 1040, 1);
    const DWORD table = TPLADDTABLE(job, info.data());
    static DWORD body = 0;
    TPLENUMDBFIELDS(
        job, table, [](tagTPLOBJREC* r, DWORD) { body = r->id; }, 0);
    const DWORD header = section(job, kRoleReport | kRoleHeader);
    const DWORD detail = section(job, kRoleDetail);
    const std::string picture = "C:\\picture";
    for (const auto& [kind, at] : {std::pair{kKindPicture, kPictureNameOffset},
                                   std::pair{kKindEmbedded, kEmbeddedPathOffset}}) {
        std::vector<BYTE> rec(at + picture.size() + 1);
        auto* r = reinterpret_cast<tagTPLOBJREC*>(rec.data());
        defaults(*r, kind, rec.size(), header,
                 {kind == kKindPicture ? SHORT{0} : SHORT{80}, 0,
                  kind == kKindPicture ? SHORT{72} : SHORT{152}, 18});
        std::memcpy(rec.data() + at, picture.c_str(), picture.size() + 1);
        TPLPUTOBJECT(job, r);
    }
    tagBOXREC b{};
    defaults(b.obj, kKindDbBox, sizeof b, detail, {0, 0, 200, 12});
    b.fieldId = body;
    b.w183 = 1;
    TPLPUTOBJECT(job, &b.obj);
    return job;
}

// The rest of the input: a picture file, then rich texts separated by 0.
void fill_notes(Bytes& in) {
    const std::size_t picture = static_cast<std::size_t>(in.next()) * 8;
    const std::string bytes = in.text(picture);
    if (FILE* f = std::fopen(scratch("picture").c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    exec("DELETE FROM NOTES");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(dq_database(), "INSERT INTO NOTES VALUES (?)", -1, &st, nullptr) !=
        SQLITE_OK)
        return;
    for (int r = 0; r < 16 && !in.empty(); ++r) {
        std::string text;
        for (std::uint8_t c = in.next(); c != 0 && text.size() < 2000; c = in.next()) text += c;
        sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const DWORD job = new_report();
    Bytes in(data, size);
    fill_tables(in);
    print(job);
    static const DWORD notes = notes_report();
    fill_notes(in);
    print(notes);
    return 0;
}
