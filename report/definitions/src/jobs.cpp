// The job list, the library frame, settings, messages, status texts and the
// file copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "internal.h"
#include "win/global_lock.h"
#include "win/kernel.h"

namespace tpl {

// The state is built on the first call and lives until the process ends. load_patterns runs inside
// that initialiser, so it must not call lib() itself: entering the initialisation of a static
// again while it runs is undefined.
Library& lib() {
    static Library l = [] {
        Library x;
        load_patterns();
        return x;
    }();
    return l;
}

std::string message_text(int id) {
    switch (id) {
        case 256:
            return "This document is not a Report Template";
        case 257:
            return "This Report Template is from a previous version of the Reporter and can not be "
                   "used.";
        case 258:
            return "Can not open Report file.";
        case 259:
            return "A Table must be selected into the report.";
        case 260:
            return "A Formula must exist.";
        case 261:
            return "The report or query is locked by another user.";
        case 262:
            return "Data to Large for Repository, Please Save to Local Drive.";
        case 263:
            return "External Repository File Error.";
        case 264:
            return "Temporary File Error.";
        case 265:
            return "Insufficent Memory to Open External File.";
        case 266:
            return "Error with External File.";
        // An id outside 256 to 266 gives an empty text, so load_message with such an id clears the
        // job's status text.
        default:
            return {};
    }
}

void set_status_text(tagJOBREC* job, std::string_view text) {
    if (!job) return;
    tagSTATUSREC* st = job->status.get();
    if (!st) return;
    // The cut at 255 leaves room for the zero at index n: a text of 300 characters is stored as
    // 255 with the zero at index 255.
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    std::memcpy(st->text, text.data(), n);
    st->text[n] = 0;
}

void load_message(tagJOBREC* job, int id) {
    set_status_text(job, message_text(id));
}

tagJOBREC* job_of(DWORD id) {
    for (FARPTR p = lib().jobs; p;) {
        auto* j = at<tagJOBREC>(p);
        if (!j) break;
        if (j->jobId == id) return j;
        p = j->next.v;
    }
    return nullptr;
}

// A new job goes to the end of the list and takes the last job's id plus one, so ids rise along
// the list. With jobs 1, 2 and 3, removing 2 makes the next id 4, while removing 3 makes it 3
// again; an empty list starts at 1.
FARPTR create_job() {
    Library& l = lib();
    FARPTR p = far_alloc(sizeof(tagJOBREC));
    auto* job = at<tagJOBREC>(p);
    DWORD id = 1;
    if (!l.jobs) {
        l.jobs = p;
    } else {
        tagJOBREC* last = at<tagJOBREC>(l.jobs);
        while (last->next) last = last->next.get();
        id = last->jobId + 1;
        last->next.v = p;
    }
    job->jobId = id;
    // This one-byte block serves as a unique key into the name_refs map; the names themselves are
    // kept in the map and not in the block.
    const FARPTR refs = far_alloc(1);
    job->nameRefs = refs;
    l.name_refs[refs];
    return p;
}

// The walk keeps the address of the slot that points to the record, so the first job and a later
// one are unlinked the same way. The job record itself is freed at the end, and the caller's
// pointer is dead afterwards.
void unlink_job(tagJOBREC* job) {
    Library& l = lib();
    FARPTR self = 0;
    rpt::FARSLOT* link = &l.jobs;
    while (*link) {
        auto* j = at<tagJOBREC>(*link);
        if (j == job) {
            self = *link;
            *link = j->next.v;
            break;
        }
        link = &j->next.v;
    }
    // The key is read while the job record still exists, as the last far_free releases the block
    // it lies in.
    const FARPTR refs = job->nameRefs;
    l.name_refs.erase(refs);
    far_free(refs);
    far_free(self);
}

std::set<std::string>& name_refs(tagJOBREC* job) {
    const FARPTR refs = job->nameRefs;
    return lib().name_refs[refs];
}

tagJOBREC* GETJOB(DWORD job) {
    return job_of(job);
}

// The defaults are replaced as a whole, but jobs that are already open take over text1044 alone
// and keep their other settings.
int TPLCONFIG(const tagSETTINGSREC* settings) {
    if (!settings) return 0;
    Library& l = lib();
    l.defaults = *settings;
    for (FARPTR p = l.jobs; p;) {
        auto* j = at<tagJOBREC>(p);
        if (tagSETTINGSREC* s = j->settings.get())
            std::memcpy(s->text1044, settings->text1044, sizeof s->text1044);
        p = j->next.v;
    }
    return 1;
}

WORD TPLENABLE() {
    Library& l = lib();
    l.messages[0] = register_message("reporter_SetMessage");
    l.messages[1] = register_message("reporter_SetPercent");
    return l.messages[1];
}

const WORD* TPLGETIPCMSGID() {
    return lib().messages;
}

int TPLDISABLE() {
    Library& l = lib();
    release_patterns();
    // Ends up as the last record that still has an environment once repeated handles have been
    // cleared from later records.
    FARPTR last_env = 0;
    for (FARPTR p = l.connections; p;) {
        auto* c = at<tagCONNECTREC>(p);
        // A handle shared by several records is released once.
        for (FARPTR q = c->next; q;) {
            // Later records that share a handle have it zeroed before their turn comes. If the
            // first and third record hold the same connection, the first disconnects it and the
            // third then has nothing to disconnect.
            auto* o = at<tagCONNECTREC>(q);
            if (c->environment && o->environment == c->environment) o->environment = 0;
            if (c->connection && o->connection == c->connection) o->connection = 0;
            q = o->next;
        }
        if (c->connection) rpt::DQDISCONNECT(nullptr, c);
        if (c->environment) last_env = p;
        p = c->next;
    }
    rpt::DQFREEENVIRONMENT(nullptr, at<tagCONNECTREC>(last_env));
    // Tables of open jobs keep no pointer to the records released here.
    for (FARPTR p = l.jobs; p;) {
        auto* j = at<tagJOBREC>(p);
        for (tagTABLENODE* t = j->tables.get(); t; t = t->next.get())
            if (tagCURSORREC* cur = t->cursor.get()) cur->connection = 0;
        p = j->next.v;
    }
    while (l.connections) {
        auto* c = at<tagCONNECTREC>(l.connections);
        // The next pointer is read before its record is freed.
        FARPTR next = c->next;
        far_free(c->statement.v);
        far_free(c->columns);
        far_free(l.connections);
        l.connections = next;
    }
    BYTE scratch[rpt::kConnectRecSize] = {};
    return rpt::KTDISCONNECT(scratch);
}

// A job without an info block gives a cleared record and still returns 1; 0 means an unknown job
// or a null buffer.
int TPLGETINFO(DWORD id, tagINFOREC* info) {
    tagJOBREC* job = job_of(id);
    if (!job || !info) return 0;
    if (tagINFOREC* own = job->info.get())
        *info = *own;
    else
        *info = tagINFOREC{};
    return 1;
}

int TPLPUTINFO(DWORD id, const tagINFOREC* info) {
    tagJOBREC* job = job_of(id);
    if (!job || !info) return 0;
    // The info block is made at the first put and overwritten by later ones.
    if (!job->info) job->info.v = far_alloc(sizeof(tagINFOREC));
    *job->info.get() = *info;
    return 1;
}

tagSTATUSREC* TPLGETSTATUS(DWORD id) {
    tagJOBREC* job = job_of(id);
    return job ? job->status.get() : nullptr;
}

// Returns 1 for a copy and 0 for a failure, with the reason in `error` if the caller gave one: -3
// when the source cannot be opened, -2 when the destination cannot be created or the copying
// stops, -1 when the source is empty or no buffer could be had.
int TPLCOPYFILE(const char* source, const char* destination, SHORT* error) {
    auto fail = [&](SHORT code) {
        if (error) *error = code;
        return 0;
    };
    if (!source || !destination) return fail(-3);
    const int in = ::open(source, O_RDONLY);
    if (in < 0) return fail(-3);
    // A file copied onto itself (by any name) is already its copy: creating
    // the destination would empty it before it is read.
    struct stat from {};
    struct stat to {};
    // Device and inode together identify the file, so links and different spellings of a path are
    // caught. A destination that does not exist fails stat and goes on to be created.
    if (::fstat(in, &from) == 0 && ::stat(destination, &to) == 0 && from.st_dev == to.st_dev &&
        from.st_ino == to.st_ino) {
        ::close(in);
        if (from.st_size == 0) return fail(-1);  // as for any empty source
        if (error) *error = 0;
        return 1;
    }
    const int out = ::open(destination, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        ::close(in);
        return fail(-2);
    }
    const off_t length = ::lseek(in, 0, SEEK_END);
    ::lseek(in, 0, SEEK_SET);
    // The buffer is as large as the file but at most 65500 bytes, and is halved until an
    // allocation succeeds. A file of 200000 bytes is thus read as three blocks of 65500 and one of
    // 3500. A length of 0 skips the allocation and ends in the -1 below.
    DWORD size = static_cast<DWORD>(std::min<off_t>(length < 0 ? 0 : length, 65500));
    win::HGLOBAL block = 0;
    while (size > 0 && !(block = win::GlobalAlloc(win::GHND, size))) size /= 2;
    if (!block) {
        ::close(in);
        ::close(out);
        return fail(-1);
    }
    win::GlobalLocked<char> locked(block);
    char* buf = locked.get();
    bool ok = buf != nullptr;
    while (ok) {
        const ssize_t n = ::read(in, buf, size);
        if (n <= 0) {
            // A read of 0 bytes is the end of the file and counts as success; a negative result is
            // an error.
            ok = n == 0;
            break;
        }
        // A write of fewer bytes than were read ends the copy as failed; the rest is not tried
        // again.
        if (::write(out, buf, static_cast<std::size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    // The lock is given up before the block it holds is freed.
    locked.release();
    win::GlobalFree(block);
    ::close(in);
    ::close(out);
    if (!ok) return fail(-2);
    if (error) *error = 0;
    return 1;
}

int TPLOPENTABLEDIALOG(WORD, WORD) {
    return 0;
}
int TPLPRETRANSLATEMESSAGE(WORD, WORD) {
    return 0;
}
int TPLEDITDATABASES(WORD, WORD, WORD) {
    return 0;
}
int GETINTERNALSTRUCTURE(WORD, WORD) {
    return 1;
}

SHORT TPLFORMATDATA(const char* value, const char* picture, char* output, SHORT type);

}  // namespace tpl
