// DOS directory searches over the drive map: the entries of one directory
// that match an 8.3 pattern with wildcards, with their DOS attributes, size
// and time stamp. Only names DOS can hold (8.3) are seen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "date_serial.h"

namespace vekrun::builtins {

constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrHidden = 0x02;
constexpr std::uint8_t kAttrSystem = 0x04;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;

constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosAccessDenied = 5;
constexpr int kDosNoMoreFiles = 18;

struct DosEntry {
    std::string name;  // upper case, 8.3
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    tagDATETIME stamp;  // local time, seconds in two-second steps
};

// The entries matching the path's last element (wildcards * and ?) in its
// directory, in name order. Hidden, system and directory entries come only
// when their bit is in attributes. Answers 0, or the DOS error: 18 when
// nothing matches, 3 when the directory does not exist or the path is not
// a valid DOS path.
int find_entries(std::string_view dos_pattern, std::uint8_t attributes, std::vector<DosEntry>& out);

// A path whose last element may hold wildcards made full: its directory
// through full_path_name, the last element upper-cased. Empty when the
// directory cannot be made full.
std::string full_pattern(std::string_view dos_pattern);

// Whether an 8.3 name matches a pattern (each part blank-padded, '*' filling
// its part with '?').
bool matches_pattern(std::string_view pattern, std::string_view name);

// The DOS form of a Linux name (upper case), or empty when it is no 8.3 name.
std::string dos_name_of(std::string_view linux_name);

}  // namespace vekrun::builtins
