// The per-run resource block: what the built-ins of a run keep beyond the
// string heap (event queue, directory search, DDE conversations, file table,
// message window), made when the run starts and freed when it ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "builtins/event_queue.h"
#include "builtins/file_table.h"
#include "vekrun/run_request.h"

namespace vekrun {

struct tagRUNRES {
    builtins::tagEVENTQUEUE eventQueue;  // the keyboard and mouse event queue
    BYTE dtaDirSearch[43] = {};
    WORD fDirSearch = 0;
    std::vector<std::string> dirSearchNames;  // what the open dir$ search has still to give
    std::size_t dirSearchNext = 0;
    WORD wTaskKey = 0;
    std::vector<HWND> wDdeTable;  // the DDE conversation windows
    WORD cDdeConv = 0;
    HGLOBAL hFileTab = 0;
    std::unique_ptr<builtins::FileTable> lpFileTab;
    WORD cFiles = 0;
    DWORD dwDdeTimeout = 10000;
    HWND hwndMsgWnd = 0;
    const char* dwUser1 = nullptr;
    CONTROLKINDPROC dwUser2 = nullptr;
};

// A new block with every field at its starting value.
std::unique_ptr<tagRUNRES> create_run_resources();
// Ends what the run left open (message window, DDE conversations, file
// channels, event queue), then frees the block.
void free_run_resources(std::unique_ptr<tagRUNRES> res);

}  // namespace vekrun
