// Printing: a printer DC writes its document as a PDF file, a page for each
// page printed. Escape answers the codes the system uses.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "gdi_internal.h"
#include "page_drawing.h"

namespace win::gdi {
namespace {

// The environment is read once, at the first call; without the variable files go to the current
// directory. set_print_directory() overwrites the same string, so it wins from then on.
std::string& print_directory() {
    static std::string dir = [] {
        const char* env = std::getenv("QV_PRINT_DIR");
        return std::string(env ? env : ".");
    }();
    return dir;
}

// Grows by one entry for each document ended or aborted, until take_printed_documents() empties
// it.
std::vector<diag::PrintedDocument>& printed() {
    static std::vector<diag::PrintedDocument> docs;
    return docs;
}

// A file name made of the document's name: letters, digits, '-' and '_' only,
// so a document name cannot lead the file elsewhere.
std::string file_for(const std::string& name) {
    // Works byte by byte, so a character of several bytes becomes several underscores. "Invoice
    // 7/B" gives Invoice_7_B.pdf. The cast to unsigned char is required, as std::isalnum is
    // undefined for negative values.
    std::string base;
    for (char c : name)
        base += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    if (base.empty()) base = "document";
    if (base.size() > 64) base.resize(64);
    return print_directory() + "/" + base + ".pdf";
}

// Whether the document's file has taken every byte written so far.
bool written(const PrintJob& job) {
    // Both are asked because the file buffers: a flush at closing can fail after the page drawing
    // has handed over its last byte.
    return !job.page->failed() && !job.out->failed();
}

// Ends the document; false when its file could not be written whole.
bool finish_job(Dc& d, bool aborted) {
    if (!d.job) return false;
    PrintJob& job = *d.job;
    // The last page counts when something was drawn on it, and a document
    // always has a page.
    const bool last_page = !aborted && (job.in_page || job.pages == 0);
    if (last_page) ++job.pages;
    job.page->finish(last_page, d.copies);
    // Closing writes out what is still buffered, so success can be judged only afterwards.
    const bool closed = job.out->close();
    const bool ok = written(job) && closed;
    // A document whose file failed is listed as aborted as well, even when the program ended it
    // normally.
    printed().push_back(
        diag::PrintedDocument{job.name, job.file, job.pages, aborted || !ok, d.copies});
    forget_drawing(d);
    // Destroys what job refers to; nothing may use that reference below this line.
    d.job.reset();
    return ok;
}

}  // namespace

// A threshold, not a limit: a longer piece is appended whole and then flushed.
constexpr std::size_t kPrintBuffer = 64 * 1024;

// True may mean no more than that the bytes are in the buffer. An error on them shows in a later
// write or in close().
bool PrintFile::write(std::string_view data) {
    if (failed_) return false;
    buffer_.append(data);
    return buffer_.size() < kPrintBuffer || flush();
}

// Defined here because deleting needs the complete type, which page_drawing.h supplies.
void PageDrawingDeleter::operator()(PageDrawing* p) const {
    std::default_delete<PageDrawing>()(p);
}

// The system may take less than it is offered: if 40000 of 65536 bytes go, the next round offers
// the other 25536. An interrupted call is repeated; any other result without progress marks the
// file as failed for good.
bool PrintFile::flush() {
    std::size_t done = 0;
    while (!failed_ && done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            failed_ = true;
    }
    // Emptied after a failure too, as write() takes nothing more by then.
    buffer_.clear();
    return !failed_;
}

// May be called again: the descriptor is then -1 and the earlier outcome is returned. The
// descriptor is closed even when the flush failed, and an error from closing counts as a failed
// write.
bool PrintFile::close() {
    if (fd_ < 0) return !failed_;
    flush();
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    return !failed_;
}

void set_print_directory(const std::string& directory) {
    print_directory() = directory;
}

}  // namespace win::gdi

namespace win {
using namespace gdi;

int StartDoc(HDC h, const DOCINFO* info) {
    Dc* d = dc(h);
    if (!d || d->kind != DcKind::Printer || d->job) return SP_ERROR;
    // Built apart from the DC and moved in once the file is open, so a failed open leaves the DC
    // without a job.
    PrintJob job;
    job.name = info && info->lpszDocName ? info->lpszDocName : "";
    // A path given by the program is used as it stands; only names derived from the document go
    // through file_for().
    if (info && info->lpszOutput && *info->lpszOutput)
        job.file = info->lpszOutput;
    else
        job.file = file_for(job.name);
    const int fd = ::open(job.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return SP_ERROR;
    job.out = std::make_unique<PrintFile>(fd);
    // The sink keeps this plain pointer. Moving the job moves the owning pointer, not the
    // PrintFile, so it stays valid.
    PrintFile* out = job.out.get();
    // The owner has a deleter of its own type, so the object is released from make_unique's
    // pointer and handed over.
    job.page.reset(
        std::make_unique<PageDrawing>([out](std::string_view s) { return out->write(s); }, d->width,
                                      d->height, d->dpi)
            .release());
    job.in_page = false;
    d->job = std::move(job);
    record(*d,
           "StartDoc(" + quoted(d->job->name.c_str(), static_cast<int>(d->job->name.size())) + ")");
    // Job numbers start at 1, so a caller can tell success by a value above zero, as STARTDOC in
    // Escape does.
    static int next_job = 1;
    return next_job++;
}

int StartPage(HDC h) {
    Dc* d = dc(h);
    if (!d || !d->job) return SP_ERROR;
    // Tells finish_job() that a page is open which still has to be counted if the document ends
    // without EndPage.
    d->job->in_page = true;
    return 1;
}

int EndPage(HDC h) {
    Dc* d = dc(h);
    if (!d || !d->job) return SP_ERROR;
    // Asked before the page is ended. When it answers false, AbortDoc destroys the job, so d->job
    // must not be touched after it.
    if (d->abort_proc && !d->abort_proc(h, 0)) {
        AbortDoc(h);
        return SP_APPABORT;
    }
    // Does not ask whether StartPage came first: NEWFRAME in Escape ends pages without any such
    // call.
    d->job->page->end_page();
    ++d->job->pages;
    d->job->in_page = false;
    record(*d, "EndPage() page " + std::to_string(d->job->pages));
    return written(*d->job) ? 1 : SP_ERROR;
}

int EndDoc(HDC h) {
    Dc* d = dc(h);
    if (!d || !d->job) return SP_ERROR;
    record(*d, "EndDoc()");
    return finish_job(*d, false) ? 1 : SP_ERROR;
}

int AbortDoc(HDC h) {
    Dc* d = dc(h);
    if (!d || !d->job) return SP_ERROR;
    record(*d, "AbortDoc()");
    // The result is dropped: aborting reports success even if the file could not be written whole.
    finish_job(*d, true);
    return 1;
}

int SetAbortProc(HDC h, ABORTPROC proc) {
    Dc* d = dc(h);
    if (!d) return SP_ERROR;
    d->abort_proc = proc;
    return 1;
}

int Escape(HDC h, int escape, int in_bytes, LPCSTR in_data, void* out_data) {
    Dc* d = dc(h);
    if (!d) return 0;
    // An information DC answers the queries like a printer, but StartDoc accepts only
    // DcKind::Printer, so STARTDOC on it gives SP_ERROR.
    const bool printer = d->kind == DcKind::Printer || d->kind == DcKind::Info;
    // Copies the bytes because the caller's buffer need not be aligned for a POINT. Without a
    // buffer the escape answers 0.
    auto out_point = [&](int x, int y) {
        if (!out_data) return 0;
        POINT p{x, y};
        std::memcpy(out_data, &p, sizeof p);
        return 1;
    };
    switch (escape) {
        case QUERYESCSUPPORT: {
            if (!in_data || in_bytes < 2) return 0;
            std::int16_t code = 0;
            std::memcpy(&code, in_data, 2);
            // Keep this list in step with the outer switch, since programs ask here before they
            // use an escape. MOUSETRAILS is the reverse of the others: it is for DCs that do not
            // print.
            switch (code) {
                case QUERYESCSUPPORT:
                    return 1;
                case NEWFRAME:
                case ABORTDOC:
                case STARTDOC:
                case ENDDOC:
                case SETABORTPROC:
                case GETPHYSPAGESIZE:
                case GETPRINTINGOFFSET:
                case GETSCALINGFACTOR:
                case SETCOPYCOUNT:
                case GETTECHNOLOGY:
                case DRAFTMODE:
                    return printer ? 1 : 0;
                case MOUSETRAILS:
                    return printer ? 0 : 1;
                default:
                    return 0;
            }
        }
        case GETPRINTINGOFFSET:
            return printer ? out_point(0, 0) : 0;
        case GETPHYSPAGESIZE:
            return printer ? out_point(d->width, d->height) : 0;
        case GETSCALINGFACTOR:
            return printer ? out_point(0, 0) : 0;
        case STARTDOC: {
            if (!printer) return 0;
            std::string name =
                in_data ? std::string(in_data, static_cast<std::size_t>(std::max(0, in_bytes)))
                        : "";
            // The count may include a terminator or padding: six bytes holding Memo and two zeros
            // give the name Memo. A negative count gives an empty name.
            if (const auto z = name.find('\0'); z != std::string::npos) name.resize(z);
            DOCINFO di{sizeof(DOCINFO), name.c_str(), nullptr};
            return StartDoc(h, &di) > 0 ? 1 : SP_ERROR;
        }
        case NEWFRAME:
            return printer ? EndPage(h) : 0;
        case ENDDOC:
            return printer ? EndDoc(h) : 0;
        case ABORTDOC:
            return printer ? AbortDoc(h) : 0;
        case SETABORTPROC: {
            if (!printer) return 0;
            // The input pointer is itself the address of the procedure, not of data that holds it.
            d->abort_proc = reinterpret_cast<ABORTPROC>(const_cast<char*>(in_data));
            return 1;
        }
        case SETCOPYCOUNT: {
            if (!printer) return 0;
            int copies = 1;
            if (in_data && in_bytes >= 2) {
                std::int16_t c = 1;
                std::memcpy(&c, in_data, 2);
                // Zero or a negative count becomes 1, and the caller is told the count really set.
                // finish_job() reads it when the document ends, so it may change until then.
                copies = std::max<int>(1, c);
            }
            d->copies = copies;
            if (out_data) {
                const std::int16_t c = static_cast<std::int16_t>(copies);
                std::memcpy(out_data, &c, 2);
            }
            return 1;
        }
        case GETTECHNOLOGY: {
            if (!printer) return 0;
            // Four bytes, so the terminating zero goes along.
            if (out_data) std::memcpy(out_data, "PDF", 4);
            return 1;
        }
        case DRAFTMODE:
            return printer ? 1 : 0;
        case MOUSETRAILS:
            if (printer) return 0;
            if (recording()) {
                std::int16_t trails = 0;
                if (in_data && in_bytes >= 2) std::memcpy(&trails, in_data, 2);
                record(*d, "Escape(MOUSETRAILS," + std::to_string(trails) + ")");
            }
            return 1;
        default:
            return 0;
    }
}

namespace diag {
std::vector<PrintedDocument> take_printed_documents() {
    std::vector<PrintedDocument> out;
    // Swapping with an empty list hands each document out once.
    out.swap(printed());
    return out;
}
}  // namespace diag

}  // namespace win
