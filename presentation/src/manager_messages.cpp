/*
 * Shows message boxes whose text is a string-table entry formatted with the caller's arguments.
 * The variadic entry packs its arguments for the va_list version, which loads the format, measures
 * the result, formats into a global block of that size and frees it once the box is answered. The
 * instance and the default caption are shared by the boxes, so AM_INITMESSAGES has to run first.
 */
#include "manager_messages.h"

#include <cstdio>
#include <cstring>

#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/message_box.h"
#include "win/resources.h"

namespace quorvue {

namespace {

win::HINSTANCE messageInstance = 0;
char defaultCaption[128] = {};

}  // namespace

void AM_INITMESSAGES(win::HINSTANCE instance, win::LPCSTR caption) {
    messageInstance = instance;
    if (caption) {
        std::strncpy(defaultCaption, caption, sizeof defaultCaption - 1);
        defaultCaption[sizeof defaultCaption - 1] = '\0';
    }
}

std::size_t formatted_size(const char* format, std::va_list arguments) {
    std::va_list walk;
    // Measuring walks a copy, since the caller still needs its own list for the formatting pass.
    va_copy(walk, arguments);
    // The whole format counts, conversion letters included, so those bytes are slack: "Item %s"
    // with "abc" gives 7 + 3 + 1 = 11 for a text of 8 characters.
    std::size_t size = std::strlen(format);
    for (const char* c = format; *c; ++c) {
        if (*c != '%') continue;
        if (c[1] == '%') {
            ++c;
            continue;
        }
        switch (c[1]) {
            case 's': {
                const char* text = va_arg(walk, const char*);
                size += text ? std::strlen(text) : 0;
                break;
            }
            case 'c':
                (void)va_arg(walk, int);
                size += 1;
                break;
            case 'd':
                (void)va_arg(walk, int);
                size += 6;
                break;
            case 'l':
                (void)va_arg(walk, long);
                size += 12;
                break;
            // A lone % at the end: c is not moved here, so the loop steps onto the terminator and
            // stops.
            case '\0':
                break;
            default:
                size += 12;
                break;
        }
    }
    va_end(walk);
    return size + 1;
}

int AM_VMESSAGEBOX(win::HWND owner, win::UINT id, win::LPCSTR caption, win::UINT style,
                   std::va_list arguments) {
    char format[256] = {};
    win::LoadString(messageInstance, id, format, 255);
    const std::size_t size = formatted_size(format, arguments);
    const win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, size);
    if (!block) return 0;
    int answer = 0;
    {
        win::GlobalLocked<char> text(block);
        if (text) {
            std::va_list copy;
            va_copy(copy, arguments);
            // The size bounds the text, so a conversion wider than its share is
            // cut instead of running past the block.
            std::vsnprintf(text.get(), size, format, copy);
            va_end(copy);
            answer = win::MessageBox(owner, text.get(), caption ? caption : defaultCaption, style);
        }
    }
    win::GlobalFree(block);
    return answer;
}

int AM_MESSAGEBOX(win::HWND owner, win::UINT id, win::LPCSTR caption, win::UINT style, ...) {
    std::va_list arguments;
    va_start(arguments, style);
    const int answer = AM_VMESSAGEBOX(owner, id, caption, style, arguments);
    va_end(arguments);
    return answer;
}

}  // namespace quorvue
