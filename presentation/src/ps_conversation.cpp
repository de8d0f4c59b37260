#include "ps_conversation.h"

#include <string>

#include "system_monitor.h"
#include "win/atoms.h"
#include "win/dde.h"
#include "win/global_lock.h"
#include "win/user.h"

namespace quorvue {

using namespace win;

namespace {

constexpr char kPsName[] = "PS";

HWND client_of(HWND main) {
    return static_cast<HWND>(GetWindowWord(main, 0));
}

// A negative acknowledgement that hands the item atom (or the command block)
// back to its owner.
void refuse(HWND main, HWND peer, WORD handle) {
    if (IsWindow(peer)) PostMessage(peer, WM_DDE_ACK, main, MAKELONG(DDE_FNOTPROCESSED, handle));
}

}  // namespace

BOOL PM_DDEINITIATE(HWND main, HWND client, DWORD atoms) {
    const ATOM application = LOWORD(atoms);
    const ATOM topic = HIWORD(atoms);
    const ATOM ps = GlobalFindAtom(kPsName);
    if (!ps || application != ps || (topic && topic != ps)) return FALSE;
    if (!IsWindow(client) || client == main) return FALSE;
    SetWindowWord(main, 0, client);
    // The atoms of the reply are the client's to delete.
    const ATOM replyApplication = GlobalAddAtom(kPsName);
    const ATOM replyTopic = GlobalAddAtom(kPsName);
    SendMessage(client, WM_DDE_ACK, main, MAKELONG(replyApplication, replyTopic));
    return TRUE;
}

BOOL PM_DDEEXECUTE(HWND, HWND client, const char* command) {
    std::string text(command ? command : "");
    const HWND started = PM_EXECUTECOMMAND(text.data(), FALSE);
    if (!started || started == 1 || !IsWindow(started)) return FALSE;
    SetWindowWord(started, 0, client);
    return TRUE;
}

LRESULT ps_dde_message(HWND main, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND peer = static_cast<HWND>(wParam);
    // A client window that died without ending the conversation ended it.
    if (const HWND gone = client_of(main); gone && !IsWindow(gone)) SetWindowWord(main, 0, 0);
    const HWND client = client_of(main);
    switch (msg) {
        case WM_DDE_INITIATE:
            if (!client) PM_DDEINITIATE(main, peer, static_cast<DWORD>(lParam));
            return 0;
        case WM_DDE_EXECUTE: {
            const HGLOBAL commands = HIWORD(lParam);
            // Only the client of the open conversation may execute, and only a
            // block it really holds; anyone else gets the block back unrun.
            if (!client || peer != client || !GlobalSize(commands)) {
                refuse(main, peer, commands);
                return 0;
            }
            // The client may free the block once it has the acknowledgement,
            // which goes before the command runs: the text is taken first.
            const std::string command = block_text(commands);
            PostMessage(client, WM_DDE_ACK, main, MAKELONG(DDE_FACK, commands));
            if (!PM_DDEEXECUTE(main, client, command.c_str()))
                PostMessage(main, WM_DDE_TERMINATE, client, 0);
            return 0;
        }
        case WM_DDE_ADVISE:
        case WM_DDE_UNADVISE:
        case WM_DDE_POKE:
        case WM_DDE_REQUEST:
        case WM_DDE_DATA:
            // What a refused message brought stays its sender's.
            refuse(main, peer, HIWORD(lParam));
            return 0;
        case WM_DDE_TERMINATE:
            if (client && peer == client) {
                SetWindowWord(main, 0, 0);
                if (IsWindow(client)) PostMessage(client, WM_DDE_TERMINATE, main, 0);
            }
            return 0;
        default:
            return 0;
    }
}

void end_ps_conversation(HWND main) {
    const HWND client = client_of(main);
    if (!client) return;
    SetWindowWord(main, 0, 0);
    if (IsWindow(client)) PostMessage(client, WM_DDE_TERMINATE, main, 0);
}

}  // namespace quorvue
