// The global blocks of DDE messages: reading what a peer sent (checked, since
// any program may send anything), making the blocks the library sends, and
// releasing what a message brought when nobody will answer it.
#include <cstring>

#include "ddeml_state.h"
#include "win/atoms.h"
#include "win/global_lock.h"
#include "win/kernel.h"

namespace win::ddeml {
namespace {

// Moves DDE data between global memory and byte vectors, and settles who frees each block and
// atom. Data, poke and advise blocks open with a four-byte header, flags then format, while
// execute strings have none. read_block copies a peer's block out, so the copy outlives the
// handle; new_block and new_plain_block make blocks the caller owns until they are posted. An
// incoming message ends in one of three ways: answer_data settles a data block, refuse sends a
// negative answer, and release_incoming frees what came when no answer goes out.
constexpr DWORD kHeaderBytes = 4;
constexpr UINT kShared = GMEM_MOVEABLE | GMEM_DDESHARE;

}  // namespace

std::optional<Block> read_block(HGLOBAL handle, bool header, DWORD reader) {
    // A block still held for this reader is turned away. The client holds each block it sends
    // until the answer comes.
    if (!handle || is_held(handle, reader)) return std::nullopt;
    if (!(GlobalFlags(handle) & GMEM_DDESHARE)) return std::nullopt;
    const GlobalLocked<BYTE> p(handle);
    if (!p || (header && p.size() < kHeaderBytes)) return std::nullopt;
    Block b;
    const auto bytes = p.bytes();
    std::size_t start = 0;
    if (header) {
        // Both words are stored low byte first: 00 20 01 00 reads as flags 0x2000 and format 1.
        b.flags = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
        b.format = static_cast<UINT>(bytes[2] | (bytes[3] << 8));
        start = kHeaderBytes;
    }
    b.value.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    return b;
}

HGLOBAL new_block(WORD flags, UINT format, const std::vector<BYTE>& value) {
    // Written as a subtraction so that adding the header cannot overflow; it also keeps the cast
    // to DWORD exact.
    if (value.size() > kGlobalMaxBlock - kHeaderBytes) return 0;
    const HGLOBAL h = GlobalAlloc(kShared, static_cast<DWORD>(kHeaderBytes + value.size()));
    const GlobalLocked<BYTE> p(h);
    // Covers both a failed allocation and a failed lock; only the second leaves a handle to free.
    if (!p) {
        if (h) GlobalFree(h);
        return 0;
    }
    p[0] = LOBYTE(flags);
    p[1] = HIBYTE(flags);
    p[2] = LOBYTE(static_cast<WORD>(format));
    p[3] = HIBYTE(static_cast<WORD>(format));
    // An advise block is all header, and an empty vector may have a null data pointer.
    if (!value.empty()) std::memcpy(p.get() + kHeaderBytes, value.data(), value.size());
    return h;
}

HGLOBAL new_plain_block(const std::vector<BYTE>& value) {
    if (value.empty()) return 0;
    return new_bytes_block(value, kShared);
}

// On failure nothing is released here; the atom and block stay with the caller.
bool post(HWND to, UINT msg, HWND from, WORD low, WORD high) {
    return PostMessage(to, msg, from, MAKELPARAM(low, high)) != FALSE;
}

void release_incoming(const Conversation& conv, const MSG& msg) {
    const WORD low = LOWORD(msg.lParam);
    const WORD high = HIWORD(msg.lParam);
    switch (msg.message) {
        case WM_DDE_DATA:
        case WM_DDE_POKE:
            // The sender's flag decides whether the receiver frees the block. A warm notice has 0
            // here, which read_block refuses, so just the atom is dropped.
            if (const auto b = read_block(low, true, conv.instance); b && (b->flags & DDE_FRELEASE))
                GlobalFree(low);
            drop_ref(high);
            break;
        case WM_DDE_ADVISE:
            if (read_block(low, true, conv.instance)) GlobalFree(low);
            drop_ref(high);
            break;
        case WM_DDE_EXECUTE:
            // Execute carries its block in the high word and has no item atom.
            if (read_block(high, false, conv.instance)) GlobalFree(high);
            break;
        case WM_DDE_REQUEST:
        case WM_DDE_UNADVISE:
            drop_ref(high);
            break;
        default:
            break;
    }
}

void answer_data(const Conversation& conv, HGLOBAL data, ATOM item, WORD flags, WORD status,
                 bool accepted) {
    // The item's reference travels back with the acknowledgement, so it is not dropped here. A
    // block refused this way stays the sender's to free, even if it carries DDE_FRELEASE.
    if ((flags & DDE_FACKREQ) && post(conv.partner, WM_DDE_ACK, conv.window, status, item)) {
        if (accepted && (flags & DDE_FRELEASE)) GlobalFree(data);
        return;
    }
    // No acknowledgement goes back (none asked for, or the sender is gone): the
    // atom is ours, and so is the block when the sender said to release it.
    drop_ref(item);
    if (flags & DDE_FRELEASE) GlobalFree(data);
}

void refuse(const Conversation& conv, const MSG& msg) {
    const WORD high = HIWORD(msg.lParam);
    switch (msg.message) {
        case WM_DDE_DATA:
            // An unreadable block has no flags to go by, so a negative acknowledgement is tried
            // regardless and the block is left alone.
            if (const auto b = read_block(LOWORD(msg.lParam), true, conv.instance))
                answer_data(conv, LOWORD(msg.lParam), high, b->flags, 0, false);
            else if (!post(conv.partner, WM_DDE_ACK, conv.window, 0, high))
                drop_ref(high);
            break;
        case WM_DDE_EXECUTE:
        case WM_DDE_REQUEST:
        case WM_DDE_POKE:
        case WM_DDE_ADVISE:
        case WM_DDE_UNADVISE:
            // The high word, an atom or the execute block, goes back to its sender with the
            // refusal. Only if that cannot be posted is everything released here.
            if (!post(conv.partner, WM_DDE_ACK, conv.window, 0, high)) release_incoming(conv, msg);
            break;
        default:
            break;
    }
}

}  // namespace win::ddeml
