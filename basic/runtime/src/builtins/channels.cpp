// The file channel built-ins: open, close, reset, print #, write #, input #,
// line input #, input$, eof, lof, loc, seek, fileattr and freefile.
#include "channels.h"

#include <cmath>
#include <cstring>
#include <string>

#include "dos_failure.h"
#include "frame.h"
#include "number_text.h"
#include "print_items.h"
#include "tables.h"

namespace vekrun::builtins {
namespace {

// Keeps each open file as a channel with a number, an access direction and one buffer, in a table
// that the run's resource block owns. open_channel adds a channel and later calls find it again by
// its number. Reading works one byte ahead, so fEof is known before the next read; writing gathers
// bytes until the buffer is full. The buffer routines record failures in wError, and the built-ins
// raise them afterwards.
constexpr WORD kBadFileNumber = 330;
constexpr WORD kBadFileMode = 331;
constexpr WORD kFileNotFound = 332;
constexpr WORD kCantCreate = 333;
constexpr WORD kCantAppend = 334;
constexpr WORD kNotReading = 335;
constexpr WORD kBadSeek = 336;
constexpr WORD kPastEnd = 337;
constexpr WORD kDiskFull = 338;
constexpr WORD kDiskError = 329;
constexpr WORD kCannotComplete = 349;
constexpr std::size_t kMaxPath = 80;

// The table is made by an open that finds none and freed when the last channel closes, so without
// make a null answer is normal and means that nothing is open.
FileTable* table_of(tagRUNCONTEXT& ctx, bool make) {
    tagRUNRES* res = ctx.pRunRes;
    if (res == nullptr) raise_fatal(ctx);
    if (res->lpFileTab == nullptr && make) {
        res->lpFileTab = std::make_unique<FileTable>();
        res->hFileTab = 1;
    }
    return res->lpFileTab.get();
}

// Answers an index into the table, good only until a channel is added or erased; -1 stands for no
// table as well as for no such number.
int find_channel(tagRUNCONTEXT& ctx, int number) {
    FileTable* t = table_of(ctx, false);
    if (t == nullptr) return -1;
    for (std::size_t i = 0; i < t->channels.size(); ++i)
        if (t->channels[i].wChannel == number) return static_cast<int>(i);
    return -1;
}

// The channel in the slot, raising 330 when it is not open.
tagFILECHAN& channel_in(tagRUNCONTEXT& ctx, int slot) {
    const int i = find_channel(ctx, arg_int(ctx, slot));
    if (i < 0) raise_error(ctx, kBadFileNumber);
    return table_of(ctx, false)->channels[static_cast<std::size_t>(i)];
}

// wAccess 1 is reading and 2 is writing, append included, so the single buffer holds either
// read-ahead or unwritten bytes.
tagFILECHAN& reading_channel(tagRUNCONTEXT& ctx, int slot) {
    tagFILECHAN& ch = channel_in(ctx, slot);
    if (ch.wAccess != 1) raise_error(ctx, kNotReading);
    return ch;
}

tagFILECHAN& writing_channel(tagRUNCONTEXT& ctx, int slot) {
    tagFILECHAN& ch = channel_in(ctx, slot);
    if (ch.wAccess != 2) raise_error(ctx, kBadFileMode);
    return ch;
}

// Nothing here clears wError once it is set, so reads and writes on the channel go on raising
// until it is closed.
void raise_recorded(tagRUNCONTEXT& ctx, const tagFILECHAN& ch) {
    if (ch.wError != 0) raise_error(ctx, ch.wError);
}

DWORD file_length_of(win::HFILE file) {
    const win::LONG here = win::_llseek(file, 0, 1);
    const win::LONG end = win::_llseek(file, 0, 2);
    win::_llseek(file, here, 0);
    return end < 0 ? 0 : static_cast<DWORD>(end);
}

// Reads the next buffer; answers false when the read failed.
bool refill(tagFILECHAN& ch) {
    const win::UINT n = win::_lread(ch.hFile, ch.buffer.data(), kChannelBufferSize);
    if (n == static_cast<win::UINT>(-1)) return false;
    ch.cbData = static_cast<WORD>(n);
    ch.iPos = 0;
    // The zero count is tested first, since buffer[0] then still holds a byte of the previous
    // fill. A Ctrl-Z in the first place ends the file just as no data does.
    if (n == 0 || ch.buffer[0] == kCtrlZ) ch.fEof = true;
    return true;
}

// The buffer is flushed as soon as it is full, so a call without error leaves room for at least
// one byte. A failed or short write stops the loop with the buffer still full, which is why wError
// is tested before more is copied.
void chan_write(tagFILECHAN& ch, std::string_view bytes) {
    while (ch.wError == 0 && !bytes.empty()) {
        const std::size_t room = kChannelBufferSize - ch.cbData;
        const std::size_t n = bytes.size() < room ? bytes.size() : room;
        std::memcpy(ch.buffer.data() + ch.cbData, bytes.data(), n);
        ch.cbData = static_cast<WORD>(ch.cbData + n);
        bytes.remove_prefix(n);
        if (ch.cbData == kChannelBufferSize) {
            const win::UINT w = win::_lwrite(ch.hFile, ch.buffer.data(), kChannelBufferSize);
            if (w == static_cast<win::UINT>(-1))
                ch.wError = kDiskError;
            else if (w < kChannelBufferSize)
                ch.wError = kDiskFull;
            else
                ch.cbData = 0;
        }
    }
}

// Hands out one byte and looks at the one after it. In a file holding "AB", the read of B uses up
// the buffer, refill gets no data and sets fEof, and a further read records 337. Callers tell the
// 0 of an error from a data byte by wError.
BYTE chan_read_char(tagFILECHAN& ch) {
    if (ch.wError != 0) return 0;
    if (ch.fEof) {
        ch.wError = kPastEnd;
        return 0;
    }
    const BYTE b = ch.buffer[ch.iPos++];
    if (ch.iPos >= ch.cbData) {
        if (!refill(ch)) {
            ch.wError = kDiskError;
            return 0;
        }
    } else if (ch.buffer[ch.iPos] == kCtrlZ) {
        ch.fEof = true;
    }
    return b;
}

void chan_close(tagFILECHAN& ch) {
    if (ch.wAccess == 2 && ch.cbData > 0) win::_lwrite(ch.hFile, ch.buffer.data(), ch.cbData);
    win::_lclose(ch.hFile);
    ch.hFile = win::HFILE_ERROR;
}

// Positions count from 1. When reading, the file position lies behind the buffered bytes: 512 with
// 512 buffered and 10 of them read gives 512 - 502 + 1 = 11. When writing, the buffer is still to
// come: 512 with 20 buffered gives 533.
DWORD chan_position(tagFILECHAN& ch) {
    const win::LONG pos = win::_llseek(ch.hFile, 0, 1);
    if (ch.wAccess == 1) return static_cast<DWORD>(pos - (ch.cbData - ch.iPos) + 1);
    return static_cast<DWORD>(pos + ch.cbData + 1);
}

void chan_separator(tagRUNCONTEXT& ctx, tagFILECHAN& ch) {
    const std::string text = separator_text(ch.chSeparator, ch.wColumn);
    if (!text.empty()) chan_write(ch, text);
    raise_recorded(ctx, ch);
}

// The argument count carries the open mode: 1 reads, 2 creates and 8 appends. The channel stays a
// local until everything has worked, so a failure leaves the table as it was, and the steps after
// the open must close the handle themselves before raising.
void open_channel(tagRUNCONTEXT* c) {
    const int number = arg_int(*c, 0);
    const int mode = arg_count(*c);
    if (number < 0 || number > 255 || find_channel(*c, number) >= 0)
        raise_error(*c, kBadFileNumber);
    const std::string path(arg_ztext(*c, 1));
    if (path.size() > kMaxPath) raise_error(*c, kFileNotFound);
    tagFILECHAN ch;
    ch.wChannel = static_cast<std::int16_t>(number);
    ch.wOpenMode = static_cast<WORD>(mode);
    switch (mode) {
        case 1:
            ch.hFile = win::_lopen(path.c_str(), win::READ);
            if (ch.hFile <= 0) raise_dos_error(*c, kFileNotFound);
            ch.wAccess = 1;
            break;
        case 2:
            ch.hFile = win::_lcreat(path.c_str(), 0);
            if (ch.hFile <= 0) raise_dos_error(*c, kCantCreate);
            ch.wAccess = 2;
            break;
        case 8: {
            ch.hFile = win::_lopen(path.c_str(), win::READ_WRITE);
            if (ch.hFile <= 0) ch.hFile = win::_lcreat(path.c_str(), 0);
            if (ch.hFile <= 0) raise_dos_error(*c, kCantAppend);
            const win::LONG end = win::_llseek(ch.hFile, 0, 2);
            bool ok = end >= 0;
            // A closing Ctrl-Z must go, or reading would stop at it before the added text. In a
            // file of 100 bytes the last one is read at offset 99; if it is Ctrl-Z the position
            // returns to 99 and the first write replaces it, otherwise the read has left it at
            // 100.
            if (ok && end > 0) {
                BYTE last = 0;
                ok =
                    win::_llseek(ch.hFile, end - 1, 0) >= 0 && win::_lread(ch.hFile, &last, 1) == 1;
                if (ok && last == kCtrlZ) ok = win::_llseek(ch.hFile, end - 1, 0) >= 0;
            }
            if (!ok) {
                win::_lclose(ch.hFile);
                raise_dos_error(*c, kCantAppend);
            }
            ch.wAccess = 2;
            break;
        }
        default:
            raise_error(*c, kBadFileMode);
    }
    if (ch.wAccess == 1) {
        ch.lLength = file_length_of(ch.hFile);
        // Filling the buffer now lets eof answer true straight away for an empty file.
        if (!refill(ch)) {
            win::_lclose(ch.hFile);
            raise_dos_error(*c, kCannotComplete);
        }
    }
    FileTable* t = table_of(*c, true);
    t->channels.push_back(ch);
    c->pRunRes->cFiles = static_cast<WORD>(t->channels.size());
}

// Without arguments every channel is closed. Otherwise the numbers are handled in turn, and those
// before a bad one stay closed when 330 is raised.
void close_channels(tagRUNCONTEXT* c) {
    const int count = arg_count(*c);
    if (count == 0) return close_all_channels(*c->pRunRes);
    for (int k = 0; k < count; ++k) {
        const int i = find_channel(*c, arg_int(*c, k));
        if (i < 0) raise_error(*c, kBadFileNumber);
        // Fetched anew for each number, because closing the last channel frees the table.
        FileTable* t = table_of(*c, false);
        chan_close(t->channels[static_cast<std::size_t>(i)]);
        t->channels.erase(t->channels.begin() + i);
        c->pRunRes->cFiles = static_cast<WORD>(t->channels.size());
        if (t->channels.empty()) close_all_channels(*c->pRunRes);
    }
}

void reset_channels(tagRUNCONTEXT* c) {
    close_all_channels(*c->pRunRes);
}

// The type word of item k and the slot of its value.

void write_items(tagRUNCONTEXT* c) {
    tagFILECHAN& ch = writing_channel(*c, 0);
    const int n = arg_count(*c);
    for (int k = 1; k <= n; ++k) {
        const int type = item_descriptor(*c, 2 * k - 1) & 0xFF;
        const int slot = 2 * k;
        std::string text;
        switch (type) {
            case 1:
                text = std::to_string(arg_int(*c, slot));
                break;
            case 2:
                text = std::to_string(arg_long(*c, slot));
                break;
            case 3:
                text = "\"" + std::string(arg_text(*c, slot)) + "\"";
                break;
            case 4:
                text = number_to_text(arg_single(*c, slot), 7, true);
                break;
            case 5:
                text = number_to_text(arg_double(*c, slot), 15, true);
                break;
            default:
                raise_error(*c, 310);
        }
        chan_write(ch, text);
        raise_recorded(*c, ch);
        if (k < n) {
            chan_write(ch, ",");
            raise_recorded(*c, ch);
        }
    }
    chan_write(ch, "\r\n");
    raise_recorded(*c, ch);
    ch.wColumn = 0;
    ch.chSeparator = ';';
}

// Separators are written late: each pass first writes the one the channel holds from before, then
// stores its own from the high byte of the descriptor. The last item has no follower, so its
// separator is written after the loop.
void print_items(tagRUNCONTEXT* c) {
    tagFILECHAN& ch = writing_channel(*c, 0);
    const int n = arg_count(*c);
    for (int k = 1; k <= n; ++k) {
        const WORD word = item_descriptor(*c, 2 * k - 1);
        const int slot = 2 * k;
        chan_separator(*c, ch);
        ch.chSeparator = static_cast<char>(word >> 8);
        const PrintedItem item = print_item_text(*c, word, slot);
        chan_write(ch, item.text);
        ch.wColumn = static_cast<WORD>(ch.wColumn + item.counted);
        raise_recorded(*c, ch);
    }
    chan_separator(*c, ch);
}

bool blank(BYTE b) {
    return b == ' ' || b == '\t' || b == '\r' || b == '\n';
}

BYTE read_checked(tagRUNCONTEXT& ctx, tagFILECHAN& ch) {
    const BYTE b = chan_read_char(ch);
    raise_recorded(ctx, ch);
    return b;
}

// Sorts a byte into a column of the transition table: digit, sign, exponent letter or point.
// "-1.5e3" runs through the states 4, 1, 2, 2, 3 and 7; in "1.2.3" the second point has no
// transition from state 2, so the item ends as 1.2.
int number_class(BYTE b) {
    if (b >= '0' && b <= '9') return 0;
    if (b == '+' || b == '-') return 1;
    if (b == 'e' || b == 'E') return 2;
    if (b == '.') return 3;
    return -1;
}

// The number grammar's transitions; -1 ends the item.
constexpr int kNumberStates[8][4] = {
    {1, 4, -1, 5},  {1, -1, 3, 2},   {2, -1, 3, -1},  {7, 6, -1, -1},
    {1, -1, -1, 5}, {2, -1, -1, -1}, {7, -1, -1, -1}, {7, -1, -1, -1},
};

// The variables lie in reverse order: with two items, the first field goes to slots 3 and 4 and
// the second to slots 1 and 2. The first read of an item is unguarded, so too few fields raise
// 337; further reads are made only while fEof is unset.
void input_items(tagRUNCONTEXT* c) {
    tagFILECHAN& ch = reading_channel(*c, 0);
    const int n = arg_count(*c);
    for (int k = 1; k <= n; ++k) {
        const int type = item_descriptor(*c, 2 * (n - k) + 1) & 0xFF;
        const int slot = 2 * (n - k) + 2;
        BYTE b = read_checked(*c, ch);
        while (blank(b) && !ch.fEof) b = read_checked(*c, ch);
        if (type == 1 || type == 2) {
            std::string digits;
            while (b >= '0' && b <= '9' && digits.size() < 39) {
                digits += static_cast<char>(b);
                if (ch.fEof) break;
                b = read_checked(*c, ch);
            }
            std::uint32_t v = 0;
            for (char d : digits) v = v * 10 + static_cast<std::uint32_t>(d - '0');
            if (type == 1)
                param_set_word(*c, slot, static_cast<WORD>(v));
            else
                param_set_dword(*c, slot, v);
        } else if (type == 4 || type == 5) {
            std::string text;
            int state = 0;
            for (;;) {
                const int cls = number_class(b);
                const int next = cls < 0 ? -1 : kNumberStates[state][cls];
                if (next < 0) break;
                state = next;
                text += static_cast<char>(b);
                if (ch.fEof || text.size() >= 39) break;
                b = read_checked(*c, ch);
            }
            int error = 0;
            const double v = text_to_number(text, error);
            if (error != 0) raise_error(*c, static_cast<WORD>(error));
            if (type == 5) {
                param_set_double(*c, slot, v);
            } else {
                const auto f = static_cast<float>(v);
                if (std::isinf(f) && std::isfinite(v)) raise_error(*c, 201);
                param_set_single(*c, slot, f);
            }
        } else if (type == 3) {
            std::string text;
            bool quoted = false;
            bool first = true;
            for (;;) {
                if (first && b == '"') {
                    first = false;
                    if (ch.fEof) break;
                    b = read_checked(*c, ch);
                    continue;
                }
                first = false;
                // quoted tells that the byte stored last was a quote, so text is not empty and a
                // comma or line end now closes the item. In "a,b" the inner comma follows an a and
                // is kept; the closing quote is stored and then removed here.
                if (quoted && (b == ',' || b == '\r')) {
                    text.pop_back();
                    break;
                }
                text += static_cast<char>(b);
                quoted = b == '"';
                if (ch.fEof) break;
                b = read_checked(*c, ch);
            }
            free_string_value(*c, param_get_word(*c, slot));
            // The slot is cleared before the new string is made, since that can raise and would
            // leave a freed handle in the variable. Empty text is handle 0.
            param_set_word(*c, slot, 0);
            if (!text.empty()) param_set_word(*c, slot, new_string_or_raise(*c, text));
        }
        if (!ch.fEof) {
            if (b == '\r') {
                read_checked(*c, ch);
            } else {
                while (b != ',' && !ch.fEof) b = read_checked(*c, ch);
            }
        }
    }
}

void line_input(tagRUNCONTEXT* c) {
    free_string_value(*c, param_get_word(*c, 1));
    param_set_word(*c, 1, 0);
    tagFILECHAN& ch = reading_channel(*c, 0);
    std::string text;
    for (;;) {
        const BYTE b = chan_read_char(ch);
        if (ch.wError != 0) raise_error(*c, ch.wError);
        if (b == '\r') {
            chan_read_char(ch);
            break;
        }
        text += static_cast<char>(b);
        if (ch.fEof) break;
    }
    raise_recorded(*c, ch);
    if (!text.empty()) param_set_word(*c, 1, new_string_or_raise(*c, text));
}

// Answers fewer than n characters when the file ends first, and empty text at its end, without an
// error.
void input_chars(tagRUNCONTEXT* c) {
    const int n = arg_int(*c, 1);
    tagFILECHAN& ch = reading_channel(*c, 2);
    std::string text;
    while (static_cast<int>(text.size()) < n && ch.wError == 0 && !ch.fEof)
        text += static_cast<char>(chan_read_char(ch));
    raise_recorded(*c, ch);
    result_text(*c, text);
}

void eof(tagRUNCONTEXT* c) {
    result_int(*c, channel_in(*c, 1).fEof ? -1 : 0);
}

// A reading channel answers the length taken at open. A writing one adds what is still buffered:
// 1024 bytes on disk and 30 waiting give 1054.
void lof(tagRUNCONTEXT* c) {
    tagFILECHAN& ch = channel_in(*c, 1);
    result_long(*c, static_cast<std::int32_t>(
                        ch.wAccess == 1 ? ch.lLength : file_length_of(ch.hFile) + ch.cbData));
}

void seek_function(tagRUNCONTEXT* c) {
    result_long(*c, static_cast<std::int32_t>(chan_position(channel_in(*c, 1))));
}

void loc(tagRUNCONTEXT* c) {
    result_long(*c, static_cast<std::int32_t>(chan_position(channel_in(*c, 1)) / 128));
}

// Pending output belongs at the old position, so it is written before the move. Positions count
// from 1, so 1 goes to offset 0; the buffer is then emptied, and a reading channel fills it again
// from the new place.
void seek_statement(tagRUNCONTEXT* c) {
    tagFILECHAN& ch = channel_in(*c, 0);
    const std::int32_t position = arg_long(*c, 1);
    if (position == 0) raise_error(*c, kBadSeek);
    if (ch.wAccess == 2 && ch.cbData > 0) {
        const win::UINT w = win::_lwrite(ch.hFile, ch.buffer.data(), ch.cbData);
        if (w == static_cast<win::UINT>(-1)) raise_dos_error(*c, kCannotComplete);
        if (w < ch.cbData) {
            ch.wError = kDiskFull;
            raise_error(*c, kDiskFull);
        }
    }
    win::_llseek(ch.hFile, position - 1, 0);
    ch.cbData = 0;
    ch.iPos = 0;
    if (ch.wAccess == 1 && !refill(ch)) raise_dos_error(*c, kCannotComplete);
}

void fileattr(tagRUNCONTEXT* c) {
    tagFILECHAN& ch = channel_in(*c, 1);
    switch (arg_int(*c, 2)) {
        case 1:
            return result_int(*c, ch.wOpenMode);
        case 2:
            return result_int(*c, ch.hFile);
        default:
            raise_error(*c, 310);
    }
}

void freefile(tagRUNCONTEXT* c) {
    for (int n = 1; n <= 254; ++n)
        if (find_channel(*c, n) < 0) return result_int(*c, n);
    // Every channel is taken: 0 is no channel a program can open again.
    result_int(*c, 0);
}

constexpr Entry kEntries[] = {
    {149, open_channel}, {150, write_items},   {151, close_channels}, {152, lof},
    {153, loc},          {154, seek_function}, {155, seek_statement}, {156, reset_channels},
    {157, freefile},     {158, fileattr},      {159, input_chars},    {160, eof},
    {161, input_items},  {162, line_input},    {163, print_items},
};

}  // namespace

// Also works without a table, so it can be called again after a close has already freed it.
void close_all_channels(tagRUNRES& res) {
    if (res.lpFileTab != nullptr)
        for (tagFILECHAN& ch : res.lpFileTab->channels) chan_close(ch);
    res.lpFileTab.reset();
    res.hFileTab = 0;
    res.cFiles = 0;
}

std::span<const Entry> channel_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
