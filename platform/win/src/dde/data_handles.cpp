// Data handles: bytes in a global block of the library, with a format and an
// item, owned by the application until it hands them to the library.
#include <algorithm>
#include <cstring>

#include "ddeml_state.h"
#include "win/diag.h"
#include "win/global_lock.h"
#include "win/kernel.h"

namespace win::ddeml {
namespace {

// Handles count from 0x10000, so none is ever 0, TRUE, a DDE_ status or CBR_BLOCK.
constexpr HDDEDATA kFirstHandle = 0x00010000;
constexpr HDDEDATA kLastHandle = 0xFFFFFFF0;

// next is where the search for a free handle begins, not a promise that it is free.
struct DataTable {
    std::map<HDDEDATA, DataHandle> handles;
    HDDEDATA next = kFirstHandle;
};

DataTable& table() {
    static DataTable t;
    return t;
}

// The pointer stays good while other handles come and go, as map entries do not move, but not
// after erase of this one.
DataHandle* lookup(HDDEDATA data) {
    const auto it = table().handles.find(data);
    return it == table().handles.end() ? nullptr : &it->second;
}

// The hold is lifted before the block is freed, so the list of held blocks does not keep a handle
// value that a later allocation may receive. An unknown handle is ignored.
void erase(HDDEDATA data) {
    const auto it = table().handles.find(data);
    if (it == table().handles.end()) return;
    release_block(it->second.block);
    GlobalFree(it->second.block);
    table().handles.erase(it);
}

diag::CounterRegistrar data_counter{
    {"DDE data handles", [] { return diag::live_dde_data_handles(); }, {}}};

}  // namespace

// Copies the bytes, so the caller keeps its buffer. Returns 0 when the size is over the limit or
// no block can be had.
HDDEDATA make_data(DWORD instance, const BYTE* bytes, DWORD size, HSZ item, UINT format,
                   bool app_owned) {
    if (size > kGlobalMaxBlock) return 0;
    // Empty data still gets a one-byte block, while the recorded size stays 0.
    const HGLOBAL block =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, std::max<DWORD>(size, 1));
    if (!block) return 0;
    if (bytes && size) {
        const GlobalLocked<BYTE> p(block);
        if (p) std::memcpy(p.get(), bytes, size);
    }
    // Numbers move on past the handle just given and skip those in use; after 0xFFFFFFF0 they
    // start over at 0x10000. A freed handle is therefore not given out again right away.
    DataTable& t = table();
    while (t.handles.count(t.next)) t.next = t.next >= kLastHandle ? kFirstHandle : t.next + 1;
    const HDDEDATA h = t.next;
    t.next = t.next >= kLastHandle ? kFirstHandle : t.next + 1;
    // The item is stored as given: no reference is added here and erase drops none.
    t.handles[h] = DataHandle{instance, block, size, item, format, app_owned, false, 0};
    hold_block(block, 0);
    return h;
}

HDDEDATA lend_data(DWORD instance, const std::vector<BYTE>& bytes, HSZ item, UINT format) {
    const HDDEDATA h =
        make_data(instance, bytes.data(), static_cast<DWORD>(bytes.size()), item, format, false);
    // If make_data failed, h is 0, the lookup finds nothing and the caller gets the 0.
    if (DataHandle* d = lookup(h)) d->lent = true;
    return h;
}

void free_lent(HDDEDATA data) {
    if (const DataHandle* d = lookup(data); d && d->lent) erase(data);
}

// Empty data gives an empty vector; nullopt means an unknown handle or a block that cannot be
// locked.
std::optional<std::vector<BYTE>> data_bytes(HDDEDATA data) {
    const DataHandle* d = lookup(data);
    if (!d) return std::nullopt;
    const GlobalLocked<BYTE> p(d->block);
    if (!p) return std::nullopt;
    return std::vector<BYTE>(p.get(), p.get() + d->size);
}

const DataHandle* find_data(HDDEDATA data) {
    return lookup(data);
}

void consume_data(HDDEDATA data) {
    // A lent handle waits for free_lent, and an application-owned one for DdeFreeDataHandle or the
    // end of its instance.
    if (const DataHandle* d = lookup(data); d && !d->lent && !d->app_owned) erase(data);
}

std::optional<std::vector<BYTE>> take_answer(DWORD instance, HDDEDATA data) {
    const DataHandle* d = lookup(data);
    if (!d || d->instance != instance) return std::nullopt;
    // The bytes are copied out first, because consume_data may free the block.
    auto bytes = data_bytes(data);
    consume_data(data);
    return bytes;
}

void free_instance_data(DWORD instance) {
    // Handles are collected before any is erased, since erasing inside the loop would invalidate
    // its iterator. Application-owned handles go too.
    std::vector<HDDEDATA> gone;
    for (const auto& [h, d] : table().handles)
        if (d.instance == instance) gone.push_back(h);
    for (HDDEDATA h : gone) erase(h);
}

}  // namespace win::ddeml

namespace win {

using ddeml::lookup;

HDDEDATA DdeCreateDataHandle(DWORD idInst, const void* pSrc, DWORD cb, DWORD cbOff, HSZ hszItem,
                             UINT wFmt, UINT afCmd) {
    const auto instance = ddeml::find_instance(idInst);
    if (!instance) return 0;
    // Subtracting avoids a wrapped sum: cb 0xFFFFFFFF with cbOff 1 would add up to 0 and pass. The
    // first test keeps the subtraction from going below zero.
    if (cbOff > kGlobalMaxBlock || cb > kGlobalMaxBlock - cbOff) {
        ddeml::fail(*instance, DMLERR_MEMORY_ERROR);
        return 0;
    }
    // The source lands after cbOff zero bytes: cb 4 and cbOff 2 give 6 bytes, the first two 0. A
    // null pSrc leaves them all 0.
    std::vector<BYTE> bytes(cb + cbOff, 0);
    if (pSrc && cb) std::memcpy(bytes.data() + cbOff, pSrc, cb);
    const HDDEDATA h = ddeml::make_data(idInst, bytes.data(), cb + cbOff, hszItem, wFmt,
                                        (afCmd & HDATA_APPOWNED) != 0);
    if (!h) ddeml::fail(*instance, DMLERR_MEMORY_ERROR);
    return h;
}

// The block stays locked after the return, so a successful call needs its own DdeUnaccessData.
BYTE* DdeAccessData(HDDEDATA hData, DWORD* pcbDataSize) {
    ddeml::DataHandle* d = lookup(hData);
    if (!d) return nullptr;
    auto* p = static_cast<BYTE*>(GlobalLock(d->block));
    if (!p) return nullptr;
    // Counted after the lock has succeeded, so access equals the locks taken through this
    // function.
    ++d->access;
    if (pcbDataSize) *pcbDataSize = d->size;
    return p;
}

BOOL DdeUnaccessData(HDDEDATA hData) {
    ddeml::DataHandle* d = lookup(hData);
    // At 0 there is no lock of ours to undo, and GlobalUnlock must not run. An unknown handle
    // fails without an error code, as no instance can be named.
    if (!d || d->access == 0) {
        if (d)
            if (const auto instance = ddeml::find_instance(d->instance))
                ddeml::fail(*instance, DMLERR_INVALIDPARAMETER);
        return FALSE;
    }
    --d->access;
    GlobalUnlock(d->block);
    return TRUE;
}

DWORD DdeGetData(HDDEDATA hData, void* pDst, DWORD cbMax, DWORD cbOff) {
    const ddeml::DataHandle* d = lookup(hData);
    if (!d) return 0;
    // A null buffer asks for the full size; cbMax and cbOff are then ignored.
    if (!pDst) return d->size;
    if (cbOff > d->size) {
        if (const auto instance = ddeml::find_instance(d->instance))
            ddeml::fail(*instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    // With size 10, cbOff 6 and cbMax 8, 4 bytes are copied. An offset equal to the size copies
    // nothing and is no error.
    const DWORD n = std::min(cbMax, d->size - cbOff);
    const GlobalLocked<BYTE> p(d->block);
    if (!p) return 0;
    if (n) std::memcpy(pDst, p.get() + cbOff, n);
    return n;
}

BOOL DdeFreeDataHandle(HDDEDATA hData) {
    const ddeml::DataHandle* d = lookup(hData);
    if (!d) return FALSE;
    // A handle lent to a callback is the library's to free when the callback returns.
    if (d->lent) {
        if (const auto instance = ddeml::find_instance(d->instance))
            ddeml::fail(*instance, DMLERR_INVALIDPARAMETER);
        return FALSE;
    }
    ddeml::erase(hData);
    return TRUE;
}

namespace diag {
std::size_t live_dde_data_handles() {
    return ddeml::table().handles.size();
}
}  // namespace diag

}  // namespace win
