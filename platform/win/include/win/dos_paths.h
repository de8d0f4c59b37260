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
