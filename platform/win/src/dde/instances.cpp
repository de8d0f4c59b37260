// Instances: DdeInitialize and DdeUninitialize, the instance's window (which
// answers WM_DDE_INITIATE), its last error, and the clean-up when its task ends
// or its window goes.
#include "../kernel/tasks_internal.h"
#include "ddeml_state.h"
#include "win/desktop.h"
#include "win/tasks.h"
#include "win/window.h"

namespace win::ddeml {
namespace {

constexpr const char* kInstanceClass = "DdemlInstance";

std::shared_ptr<Instance> instance_of_window(HWND hwnd) {
    for (const auto& instance : all_instances())
        if (instance->window == hwnd) return instance;
    return nullptr;
}

// What the instance still holds goes back: conversations (their windows are
// gone by now), service names, string references and data handles.
void finish_instance(const std::shared_ptr<Instance>& instance) {
    if (instance->closed) return;
    instance->closing = true;
    for (const auto& conv : conversations_of(instance->id)) close_conversation(conv);
    for (ATOM s : instance->services) drop_ref(s);
    instance->services.clear();
    for (const auto& [atom, count] : instance->strings)
        for (unsigned i = 0; i < count; ++i) GlobalDeleteAtom(atom);
    instance->strings.clear();
    free_instance_data(instance->id);
    instance->closed = true;
    remove_instance(instance->id);
}

void tear_down(const std::shared_ptr<Instance>& instance) {
    if (instance->closed) return;
    instance->closing = true;
    if (IsWindow(instance->window))
        DestroyWindow(instance->window);  // its conversations' windows go with it
    finish_instance(instance);
}

LRESULT instance_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DDE_INITIATE:
            if (const auto instance = instance_of_window(hwnd))
                answer_initiate(instance, wParam, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_TIMER:
            return 0;
        case WM_NCDESTROY:
            if (const auto instance = instance_of_window(hwnd)) finish_instance(instance);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

const desktop::BuiltinClass instance_class{
    WNDCLASS{0, instance_proc, 0, 0, 0, 0, 0, 0, nullptr, kInstanceClass}};

// A task that ends takes its instances with it, without waiting for partners.
struct TaskCleanup {
    TaskCleanup() {
        tasks::internal::on_task_cleanup([](HTASK task) {
            for (const auto& instance : all_instances())
                if (instance->task == task) tear_down(instance);
        });
    }
};

TaskCleanup cleanup_registration;

}  // namespace
}  // namespace win::ddeml

namespace win {

UINT DdeInitialize(DWORD* pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD ulRes) {
    if (!pidInst || ulRes != 0) return DMLERR_INVALIDPARAMETER;
    if (*pidInst) {
        // Again for an instance: its filters change; its class and being a
        // client only stay as they were made.
        const auto instance = ddeml::find_instance(*pidInst);
        if (!instance || instance->closing) return DMLERR_INVALIDPARAMETER;
        if ((afCmd ^ instance->flags) & (APPCLASS_MASK | APPCMD_CLIENTONLY))
            return DMLERR_DLL_USAGE;
        instance->flags = afCmd;
        instance->filter = (afCmd & APPCMD_FILTERINITS) != 0;
        return DMLERR_NO_ERROR;
    }
    if (!pfnCallback || (afCmd & APPCLASS_MASK) != APPCLASS_STANDARD)
        return DMLERR_INVALIDPARAMETER;
    auto instance = std::make_shared<ddeml::Instance>();
    instance->task = GetCurrentTask();
    instance->callback = pfnCallback;
    instance->flags = afCmd;
    instance->window = CreateWindow(ddeml::kInstanceClass, "", 0, 0, 0, 0, 0, 0, 0,
                                    tasks::instance_of(instance->task), nullptr);
    if (!instance->window) return DMLERR_SYS_ERROR;
    *pidInst = ddeml::add_instance(instance);
    return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD idInst) {
    const auto instance = ddeml::find_instance(idInst);
    if (!instance) return FALSE;
    if (instance->closing) return TRUE;
    instance->closing = true;
    ddeml::unregister_names(instance);
    ddeml::end_conversations(ddeml::conversations_of(idInst), true);
    ddeml::tear_down(instance);
    return TRUE;
}

UINT DdeGetLastError(DWORD idInst) {
    const auto instance = ddeml::find_instance(idInst);
    if (!instance) return DMLERR_DLL_NOT_INITIALIZED;
    const UINT error = instance->last_error;
    instance->last_error = DMLERR_NO_ERROR;
    return error;
}

}  // namespace win
