// File queries (FileExists, FileType, FileParse$, DiskFree), directory and
// drive lists into string arrays (FileList, FileDirs, DiskDrives) and the
// sorting of one-dimension arrays (ArraySort).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "ansi_text.h"
#include "arrays.h"
#include "dos_dir.h"
#include "dos_failure.h"
#include "frame.h"
#include "services.h"
#include "tables.h"
#include "win/dos_paths.h"
#include "win/files.h"

namespace vekrun::builtins {
namespace {

namespace fs = std::filesystem;
// FileExists and FileType raise 310 for a longer name before they search; file_parse cuts its path
// instead.
constexpr std::size_t kMaxPath = 80;

// The answer rests on the error code of find_entries alone; the entries it collects are not looked
// at, so a pattern that matches many files counts as one hit.
void file_exists(tagRUNCONTEXT* c) {
    std::string_view name = arg_ztext(*c, 1);
    if (name.size() > kMaxPath) raise_error(*c, 310);
    std::vector<DosEntry> entries;
    const int error = find_entries(name, kAttrReadOnly | kAttrArchive, entries);
    // A directory that does not exist holds no such file either.
    if (error != 0 && error != kDosNoMoreFiles && error != kDosPathNotFound)
        raise_dos_error(*c, 349);
    // -1 has all 16 bits set, so the BASIC program can apply NOT to the answer and get 0.
    result_int(*c, error == 0 ? -1 : 0);
}

// The kind belongs to one file, so a wildcard is refused with the same 332 as a file the search
// does not find. The search comes first, which leaves 329 for a file that is there but cannot be
// opened.
void file_type(tagRUNCONTEXT* c) {
    std::string_view name = arg_ztext(*c, 1);
    if (name.size() > kMaxPath) raise_error(*c, 310);
    std::vector<DosEntry> entries;
    if (name.find_first_of("*?") != std::string_view::npos ||
        find_entries(name, kAttrReadOnly | kAttrArchive, entries) != 0)
        raise_error(*c, 332);
    const int kind = executable_kind(full_path_name(name));
    if (kind == 4) raise_error(*c, 329);
    result_int(*c, kind);
}

// Works on the text of the full path without looking for the file. For C:\DOS\EDIT.COM the last
// backslash is at 6, so part 1 gives C, part 2 C:\DOS, part 3 EDIT.COM, part 4 EDIT and part 5
// COM.
void file_parse(tagRUNCONTEXT* c) {
    std::string_view path = arg_ztext(*c, 1).substr(0, 79);
    const int part = arg_count(*c) >= 2 ? arg_int(*c, 2) : 0;
    const std::string full = full_path_name(path);
    if (full.empty()) raise_error(*c, 329);
    const std::size_t slash = full.rfind('\\');
    const std::string name = full.substr(slash + 1);
    const std::size_t dot = name.find('.');
    switch (part) {
        case 0:
            return result_text(*c, full);
        case 1:
            return result_text(*c, full.substr(0, 1));
        case 2:
            return result_text(*c, full.substr(0, slash == 2 ? 3 : slash));
        case 3:
            return result_text(*c, name);
        case 4:
            // Without a dot the count is npos, and substr then gives the whole name.
            return result_text(*c, name.substr(0, dot));
        case 5:
            // The test for npos is needed: npos + 1 wraps to 0, and a name without a dot would be
            // returned as its own extension.
            return result_text(*c, dot == std::string::npos ? std::string() : name.substr(dot + 1));
        default:
            raise_error(*c, 310);
    }
}

void disk_free(tagRUNCONTEXT* c) {
    std::string_view text = arg_count(*c) >= 1 ? arg_ztext(*c, 1) : std::string_view();
    std::string cur = win::dos::current_directory();
    // Only the first character of the argument counts, so c:\dos asks for drive C. Without an
    // argument the drive of the current directory is taken, or C when there is none.
    const char letter = text.empty()
                            ? (cur.empty() ? 'C' : cur[0])
                            : static_cast<char>(ansi_upper(static_cast<unsigned char>(text[0])));
    const auto dir = win::dos::drive_directory(letter);
    if (!dir) raise_error(*c, 326);
    std::error_code ec;
    // The overload with an error code does not throw, so a failure can be raised as a DOS error
    // below.
    const fs::space_info space = fs::space(*dir, ec);
    if (ec) raise_dos_error(*c, 349);
    // The 32-bit product of DOS: large disks show their first 2 GB free.
    result_long(*c,
                static_cast<std::int32_t>(std::min<std::uintmax_t>(space.available, 0x7FFFFFFF)));
}

// The shared body of FileList and FileDirs: the array is in slot 0 and the pattern in slot 1. The
// dimensions are checked before the search, so a wrong array raises 311 without touching the disk.
void list_entries(tagRUNCONTEXT* c, std::uint8_t attributes, bool directories) {
    if (array_dimensions(*c, param_get_word(*c, 0)) > 1) raise_error(*c, 311);
    std::string pattern = arg_count(*c) >= 2 ? std::string(arg_ztext(*c, 1)) : "*.*";
    std::vector<DosEntry> entries;
    const int error = find_entries(pattern, attributes, entries);
    std::vector<std::string> names;
    for (const DosEntry& e : entries) {
        // A DOS search with the directory attribute returns ordinary files too, so they are
        // dropped here, together with the entries . and .. of a subdirectory.
        if (directories && (!(e.attributes & kAttrDirectory) || e.name[0] == '.')) continue;
        names.push_back(e.name);
    }
    // The array is filled before the error is raised, so the names found up to a failure are
    // handed over even then. Running out of files is the normal end and raises nothing.
    fill_string_array(*c, 0, names);
    if (error != 0 && error != kDosNoMoreFiles) raise_dos_error(*c, 349);
}

void file_list(tagRUNCONTEXT* c) {
    // The attributes are in slot 2, after the array and the pattern; list_entries gets only their
    // low byte.
    const int attributes = arg_count(*c) >= 3 ? arg_int(*c, 2) : kAttrReadOnly | kAttrArchive;
    list_entries(c, static_cast<std::uint8_t>(attributes), false);
}

void file_dirs(tagRUNCONTEXT* c) {
    list_entries(c, kAttrDirectory, true);
}

void disk_drives(tagRUNCONTEXT* c) {
    if (array_dimensions(*c, param_get_word(*c, 0)) > 1) raise_error(*c, 311);
    std::vector<std::string> names;
    // The letters are tried in order, so the array is sorted; each element is the bare letter
    // without a colon.
    for (char d = 'A'; d <= 'Z'; ++d)
        if (win::dos::drive_directory(d)) names.emplace_back(1, d);
    fill_string_array(*c, 0, names);
}

// The elements of the one-dimension array in slot 0; an array without
// dimensions has none; more than one dimension raises 311.
BYTE* elements(tagRUNCONTEXT& ctx, DWORD& count, WORD element_size) {
    // Set before any return, so a caller that gets nullptr also sees a count of 0 and stops at its
    // test for fewer than two elements.
    count = 0;
    const WORD h = param_get_word(ctx, 0);
    const WORD dims = array_dimensions(ctx, h);
    if (dims > 1) raise_error(ctx, 311);
    if (dims == 0) return nullptr;
    StringHeap& heap = *run_of(ctx).heap;
    // From the handle on, the array block holds the element size at 2, the upper bound at 4, the
    // lower bound at 6 and the first element at 8. The bounds are signed words: -5 and 5 make 11
    // elements.
    const auto upper =
        static_cast<std::int16_t>(basic::get_word(heap.at(static_cast<WORD>(h + 4))));
    const auto lower =
        static_cast<std::int16_t>(basic::get_word(heap.at(static_cast<WORD>(h + 6))));
    // Another element size would make the callers read and write past the array's elements.
    if (basic::get_word(heap.at(static_cast<WORD>(h + 2))) != element_size) raise_fatal(ctx);
    // The difference is taken as int, so the widest bounds, -32768 and 32767, give 65536 and do
    // not wrap to 0.
    count = upper >= lower ? static_cast<DWORD>(upper - lower + 1) : 0;
    return heap.at(static_cast<WORD>(h + 8));
}

// The run time's quicksort: pivot the last element, not stable.
template <typename T, typename Less>
void quick_sort(std::vector<T>& v, long first, long last, Less less) {
    // Both bounds are inclusive. For 3, 1, 2 the pivot is 2: the scans stop at 3 and at 1 and swap
    // them, then cross, and the pivot changes places with the 3, giving 1, 2, 3.
    while (first < last) {
        const T pivot = v[static_cast<std::size_t>(last)];
        long j = first - 1;
        long i = last;
        for (;;) {
            // Both scans pass over elements equal to the pivot and are held by the index bounds,
            // so they stay inside the range even when a NaN makes the comparisons inconsistent.
            while (j < last && !less(pivot, v[static_cast<std::size_t>(++j)])) {
            }
            while (i > first && !less(v[static_cast<std::size_t>(--i)], pivot)) {
            }
            if (j >= i) break;
            std::swap(v[static_cast<std::size_t>(j)], v[static_cast<std::size_t>(i)]);
        }
        // Nothing left of j is above the pivot and nothing from j on is below it, so this swap
        // puts the pivot in its final place and both remaining sides leave it out.
        std::swap(v[static_cast<std::size_t>(j)], v[static_cast<std::size_t>(last)]);
        // The smaller side first by recursion, the larger by the loop.
        if (j - first < last - j) {
            // The side sorted by recursion holds less than half of the range, which keeps the
            // depth to about log2 of the count, also for an array already in order.
            quick_sort(v, first, j - 1, less);
            first = j + 1;
        } else {
            quick_sort(v, j + 1, last, less);
            last = j - 1;
        }
    }
}

// Sorts a copy and writes it back, using memcpy because the bytes in the heap need not be aligned
// for T. Long and single elements are both 4 bytes, so the size check cannot tell them apart; the
// entry number picks the type.
template <typename T>
void sort_numbers(tagRUNCONTEXT* c) {
    DWORD count = 0;
    BYTE* at = elements(*c, count, sizeof(T));
    if (count < 2) return;
    std::vector<T> values(count);
    std::memcpy(values.data(), at, count * sizeof(T));
    quick_sort(values, 0, static_cast<long>(count) - 1, [](T a, T b) { return a < b; });
    std::memcpy(at, values.data(), count * sizeof(T));
}

// Only the handles change places in the array; the texts they stand for are neither moved nor
// copied.
void sort_strings(tagRUNCONTEXT* c) {
    DWORD count = 0;
    BYTE* at = elements(*c, count, 2);
    if (count < 2) return;
    std::vector<WORD> handles(count);
    for (DWORD k = 0; k < count; ++k) handles[k] = basic::get_word(at + 2 * k);
    quick_sort(handles, 0, static_cast<long>(count) - 1, [c](WORD a, WORD b) {
        return compare_strings(string_text(*c, a), string_text(*c, b)) < 0;
    });
    for (DWORD k = 0; k < count; ++k) basic::put_word(at + 2 * k, handles[k]);
}

constexpr Entry kEntries[] = {
    {58, file_exists},
    {59, file_type},
    {78, file_parse},
    {130, disk_free},
    {83, file_list},
    {84, file_dirs},
    {74, disk_drives},
    {224, sort_strings},
    {225, sort_numbers<std::int16_t>},
    {226, sort_numbers<std::int32_t>},
    {250, sort_numbers<double>},
    {251, sort_numbers<float>},
};

}  // namespace

std::span<const Entry> query_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
