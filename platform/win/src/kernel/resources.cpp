// String tables and resources registered by each module.
#include "win/resources.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "win/global_lock.h"
#include "win/handle_table.h"
#include "win/kernel.h"
#include "win/tasks.h"
#include "win/text.h"

namespace win {
namespace {

// A resource name or type as a key: "#n" for numbers, the upper-case text otherwise.
std::string key_of(LPCSTR name) {
    if (!name) return {};
    // A numeric name is carried in the pointer value itself, so this must be tested before the
    // pointer is read as text.
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    const std::string_view s(name);
    if (s.size() > 1 && s[0] == '#' &&
        s.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        // Going through a number drops leading zeros, so "#007" and the number 7 share the key
        // "#7". Taking at most five digits keeps stoul within its range.
        return "#" + std::to_string(std::stoul(std::string(s.substr(1, 5))));
    }
    return text::upper(s);
}

// The bytes are a view, not a copy: the memory passed to register_resource must last as long as
// the resource stays registered.
struct Resource {
    std::string type;
    std::string name;
    std::span<const BYTE> bytes;
};

// What a resource handle stands for. It holds an index and not a pointer, because the module's
// list may move in memory when another resource is added.
struct Found {
    HMODULE module;
    std::size_t index;
};

struct ModuleResources {
    std::map<UINT, std::string> strings;
    std::vector<Resource> resources;
};

// The table leads from a handle to its resource and found_handles leads back, so finding the same
// resource again gives the same handle instead of using up a new one.
struct Registry {
    std::map<HMODULE, ModuleResources> modules;
    HandleTable<Found> found{1, 0xFFFF};
    std::map<std::pair<HMODULE, std::size_t>, HRSRC> found_handles;
};

Registry& registry() {
    static Registry r;
    return r;
}

const Resource* resource_of(HINSTANCE instance, HRSRC h) {
    const Found* f = registry().found.get(h);
    // A handle works only with an instance of the module it was found in. The lookup below also
    // fails once that module is unregistered, so an old handle then gives null.
    if (!f || f->module != tasks::module_of(instance)) return nullptr;
    const auto it = registry().modules.find(f->module);
    if (it == registry().modules.end() || f->index >= it->second.resources.size()) return nullptr;
    return &it->second.resources[f->index];
}

}  // namespace

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // An unknown id is treated as an empty text, so the buffer does not keep old content.
    const char* s = resources::string(instance, id);
    return text::copy_out(s ? s : "", buffer, size);
}

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    const HMODULE module = tasks::module_of(instance);
    const auto it = registry().modules.find(module);
    if (it == registry().modules.end() || !name || !type) return 0;
    const std::string n = key_of(name), t = key_of(type);
    const auto& list = it->second.resources;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].name != n || list[i].type != t) continue;
        auto& handles = registry().found_handles;
        const auto h = handles.find({module, i});
        if (h != handles.end()) return h->second;
        const HRSRC made = registry().found.add(std::make_unique<Found>(Found{module, i}));
        // A failed add is not remembered, so a later call tries again.
        if (made) handles[{module, i}] = made;
        return made;
    }
    return 0;
}

HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource) {
    const Resource* r = resource_of(instance, resource);
    if (!r) return 0;
    // Each call makes a new block with its own copy of the bytes. The caller may change it without
    // touching the registered data, and releases it with FreeResource.
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(r->bytes.size()));
    if (!h) return 0;
    if (!r->bytes.empty()) {
        GlobalLocked<BYTE> p(h);
        if (!p) {
            GlobalFree(h);
            return 0;
        }
        std::memcpy(p.get(), r->bytes.data(), r->bytes.size());
    }
    return h;
}

void* LockResource(HGLOBAL resource) {
    return GlobalLock(resource);
}

BOOL FreeResource(HGLOBAL resource) {
    // GlobalFree returns 0 on success, so FALSE means that the block was freed.
    return GlobalFree(resource) == 0 ? FALSE : TRUE;
}

DWORD SizeofResource(HINSTANCE instance, HRSRC resource) {
    const Resource* r = resource_of(instance, resource);
    return r ? static_cast<DWORD>(r->bytes.size()) : 0;
}

namespace resources {

void register_strings(HINSTANCE instance, std::span<const StringEntry> table) {
    auto& strings = registry().modules[tasks::module_of(instance)].strings;
    // A later entry with the same id replaces the earlier one, and a null text is stored as an
    // empty string, so string() returns null only for an id that is not registered.
    for (const StringEntry& e : table) strings[e.id] = e.text ? e.text : "";
}

void register_resource(HINSTANCE instance, LPCSTR type, LPCSTR name, std::span<const BYTE> bytes) {
    if (!type || !name) return;
    auto& list = registry().modules[tasks::module_of(instance)].resources;
    const std::string t = key_of(type), n = key_of(name);
    for (Resource& r : list) {
        if (r.type == t && r.name == n) {
            // Replaced in place, so the index does not move and a handle found earlier now leads
            // to the new bytes.
            r.bytes = bytes;
            return;
        }
    }
    list.push_back({t, n, bytes});
}

std::span<const BYTE> find(HINSTANCE instance, LPCSTR type, LPCSTR name) {
    // Looks the module up with find rather than [], so that a query does not create an empty entry
    // for an unknown module.
    const auto it = registry().modules.find(tasks::module_of(instance));
    if (it == registry().modules.end() || !type || !name) return {};
    const std::string t = key_of(type), n = key_of(name);
    for (const Resource& r : it->second.resources)
        if (r.type == t && r.name == n) return r.bytes;
    return {};
}

const char* string(HINSTANCE instance, UINT id) {
    const auto it = registry().modules.find(tasks::module_of(instance));
    if (it == registry().modules.end()) return nullptr;
    const auto s = it->second.strings.find(id);
    // The pointer leads into the stored string. It holds until the same id is registered again or
    // the module is unregistered, so copy the text to keep it longer.
    return s == it->second.strings.end() ? nullptr : s->second.c_str();
}

void unregister(HINSTANCE instance) {
    const HMODULE module = tasks::module_of(instance);
    registry().modules.erase(module);
    // The remembered handles go with the module, because their indexes belong to the list just
    // erased. If the module registers again, FindResource makes new ones.
    std::erase_if(registry().found_handles,
                  [module](const auto& p) { return p.first.first == module; });
}

}  // namespace resources
}  // namespace win
