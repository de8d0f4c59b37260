// Until the common library offers them: the few of its routines that Quorvue's
// start needs, with the behaviour the start relies on.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common_api.h"
#include "engine_api.h"
#include "win/kernel.h"
#include "win/user.h"

namespace quorvue {

namespace {

// Compares without regard to case. toupper is undefined for negative values, hence the casts for
// characters above 127.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Words end at blanks only and the first match wins: in /AP=Sales -un=Ann the name UN skips the
// first word and answers a block with Ann. A switch without a value gives a block holding just the
// zero byte, so 0 means absent or out of memory. The caller frees the block.
win::HGLOBAL QVCGETSWITCH(win::LPCSTR commandLine, win::LPCSTR name) {
    std::string_view line(commandLine ? commandLine : "");
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        std::string_view word = line.substr(at, end - at);
        at = end;
        if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) continue;
        word.remove_prefix(1);
        const std::size_t equals = word.find('=');
        const std::string_view key = word.substr(0, equals);
        if (!same_name(key, name)) continue;
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : word.substr(equals + 1);
        // GHND fills with zeros, so the extra byte ends the text.
        const win::HGLOBAL block =
            win::GlobalAlloc(win::GHND, static_cast<win::DWORD>(value.size()) + 1);
        if (!block) return 0;
        char* p = static_cast<char*>(win::GlobalLock(block));
        std::memcpy(p, value.data(), value.size());
        win::GlobalUnlock(block);
        return block;
    }
    return 0;
}

// Null is copied as an empty text; a null answer means no memory. The copy goes back through
// QVCFREE.
win::LPSTR QVCDUPSTRING(win::LPCSTR text) {
    const std::size_t n = std::strlen(text ? text : "");
    char* copy = static_cast<char*>(std::calloc(n + 1, 1));
    if (copy && text) std::memcpy(copy, text, n);
    return copy;
}

void QVCFREE(void* block) {
    std::free(block);
}

win::HWND QVCCREATEPROGRESS(win::HWND, win::LPCSTR, win::LPCSTR) {
    return 0;
}
void QVCDESTROYPROGRESS(win::HWND progress) {
    if (progress) win::DestroyWindow(progress);
}

// Result 3 brings an answer to fetch and 0 an empty text; any other result gives null, with status
// telling which. The caller releases the text with QVCFREE.
win::LPSTR QVCRUNCOMMAND(win::LPCSTR command, win::LPCSTR, win::LPCSTR, win::WORD* status) {
    win::DWORD length = 0;
    const win::WORD result = HSHELLEXECUTE(command, 0, &length);
    if (status) *status = result;
    if (result != 3 && result != 0) return nullptr;
    char* answer = static_cast<char*>(std::calloc(length + 1, 1));
    if (!answer) return nullptr;
    if (result == 3) HSHELLFETCHRESULT(answer, &length);
    return answer;
}

}  // namespace quorvue
