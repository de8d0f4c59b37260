// KERNEL: DOS paths. A DOS path ("C:\DATA\CUST.DBF") names a file on a drive,
// and each drive letter is mapped to a Linux directory. Resolution finds each
// part of the path without regard to case; names are otherwise kept as given.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

// The Windows directory ("C:\WINDOWS" unless set) and the system directory.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

// A name for a temporary file, "~PPPUUUU.TMP" (the prefix's first three
// characters and the unique number in hex) in the temporary directory (the
// drive's root when drive has TF_FORCEDRIVE, 0 for the default). With unique 0
// a number is chosen from the clock, the file is created (so the name stays
// free) and the number answered; otherwise the number is answered and nothing
// is created. Answers 0 when no name can be made.
constexpr BYTE TF_FORCEDRIVE = 0x80;
int GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR temp_file);

namespace dos {

// Maps a drive letter (either case) to a directory; an empty path unmaps it.
void map_drive(char letter, const std::filesystem::path& directory);
std::optional<std::filesystem::path> drive_directory(char letter);
// Forgets every drive and resets the current directory and Windows directory.
void reset();

// The current directory in DOS form ("C:\QV"); changes it when it exists.
std::string current_directory();
bool set_current_directory(std::string_view dos_path);
void set_windows_directory(std::string_view dos_path);
std::string windows_directory();
// The temporary directory ("C:\TEMP" unless set; the root of C: when that does
// not exist).
void set_temp_directory(std::string_view dos_path);
std::string temp_directory();

// A DOS path made full: drive and root added from the current directory, "/"
// taken as "\", "." and ".." applied, upper-case drive letter. Empty when the
// path is not a DOS path (bad drive, characters DOS refuses, ".." above root).
std::string full_path(std::string_view dos_path);

// The Linux path of a DOS path: existing parts matched without regard to case,
// missing ones kept as written (so a file can be created). Empty when the drive
// is not mapped or the path is not valid.
std::optional<std::filesystem::path> to_linux(std::string_view dos_path);

// A name cut to the 8.3 form DOS keeps (first 8 characters of the name, first 3
// of the extension, upper case), as DOS does on creating a file.
std::string short_name(std::string_view name);

}  // namespace dos
}  // namespace win
