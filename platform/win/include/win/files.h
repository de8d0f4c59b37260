// KERNEL: files by DOS path (through the drive map of win/dos_paths.h), with
// the platform's file handles.
#pragma once

#include "win/types.h"

namespace win {

using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;

constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_SHARE_COMPAT = 0x0000;
constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
constexpr UINT OF_SHARE_DENY_READ = 0x0030;
constexpr UINT OF_SHARE_DENY_NONE = 0x0040;
constexpr UINT OF_PARSE = 0x0100;
constexpr UINT OF_DELETE = 0x0200;
constexpr UINT OF_VERIFY = 0x0400;
constexpr UINT OF_SEARCH = 0x0400;
constexpr UINT OF_CANCEL = 0x0800;
constexpr UINT OF_CREATE = 0x1000;
constexpr UINT OF_PROMPT = 0x2000;
constexpr UINT OF_EXIST = 0x4000;
constexpr UINT OF_REOPEN = 0x8000;

// _lopen modes.
constexpr int READ = 0;
constexpr int WRITE = 1;
constexpr int READ_WRITE = 2;

struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;  // DOS error: 2 file not found, 3 path not found, 5 access denied
    BYTE reserved[4];
    char szPathName[128];  // the full path, upper case
};

// OF_PARSE only fills the record; OF_EXIST opens and closes again (answering a
// nonzero number); OF_DELETE deletes; OF_CREATE makes the file empty.
HFILE OpenFile(LPCSTR file_name, OFSTRUCT* of, UINT style);
HFILE _lopen(LPCSTR path, int mode);
HFILE _lcreat(LPCSTR path, int attribute);
UINT _lread(HFILE file, void* buffer, UINT bytes);
UINT _lwrite(HFILE file, const void* buffer, UINT bytes);
// origin 0 from the start, 1 from the position, 2 from the end; answers the new
// position, or -1.
LONG _llseek(HFILE file, LONG offset, int origin);
HFILE _lclose(HFILE file);  // 0, or HFILE_ERROR for a handle that names no file

namespace diag {
std::size_t live_files();
}  // namespace diag

}  // namespace win
