// The launcher of the table maintenance tool XTU: the tool is started on an
// open dictionary with the user, password and table on its command line; over
// a DDE conversation in which the library is the server (service XTUSERVER,
// topic XTUGETARGS) it fetches its arguments (item XTUARGITEM) and pokes its
// result (item XTURTN); the library waits until it disconnects and reloads the
// dictionary's columns when the tool changed it.
#pragma once

#include <string>

#include "dictkit/dictkit.h"
#include "win/ddeml.h"

namespace dictkit {

// Results.
constexpr win::WORD kToolChanged = 0x0800;
constexpr win::WORD kToolKeyMissing = 0x2000;
constexpr win::WORD kToolNoServer = 0x4000;
constexpr win::WORD kToolNotStarted = 0x8000;

inline constexpr char kUntitledTable[] = "XTU_UNTITLED";

// The tool's command line.
std::string tool_command_line(const std::string& user, const std::string& password,
                              const std::string& table);

win::WORD run_table_tool(win::HWND owner, HDICT dict, const char* user, const char* password,
                         win::WORD caller_word, win::DWORD caller_long);
win::HDDEDATA tool_server_callback(win::UINT type, win::UINT format, win::HCONV conversation,
                                   win::HSZ hsz1, win::HSZ hsz2, win::HDDEDATA data,
                                   win::DWORD data1, win::DWORD data2);
// The server without the tool: 0 when it is set up, 0x4000 when not.
win::WORD start_test_server(win::WORD caller_word, win::DWORD caller_long);
void end_test_server();

}  // namespace dictkit
