// Byte streams of report and query files: a writer that builds a file in
// memory and a bounded reader over a file's bytes. Both serve as the open
// file that the script store writes into and reads from.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "reporting/modules.h"
#include "tpl/records.h"

namespace tpl {

class Writer : public rpt::ScriptFile {
  public:
    void write(const void* bytes, std::size_t n) override {
        const auto* b = static_cast<const std::uint8_t*>(bytes);
        data.insert(data.end(), b, b + n);
    }
    bool read(void*, std::size_t) override { return false; }
    std::size_t remaining() const override { return 0; }

    template <class T>
    void put(T v) {
        write(&v, sizeof v);
    }
    void header(std::uint16_t type, std::uint16_t length) {
        put<std::uint16_t>(type);
        put<std::uint16_t>(length);
        put<std::uint16_t>(0);
    }
    void text(std::string_view s) {
        write(s.data(), s.size());
        put<std::uint8_t>(0);
    }
    std::size_t size() const { return data.size(); }

    std::vector<std::uint8_t> data;
};

class Reader : public rpt::ScriptFile {
  public:
    Reader(const std::uint8_t* bytes, std::size_t begin, std::size_t end)
        : bytes_(bytes), pos_(begin), end_(end) {}

    void write(const void*, std::size_t) override {}
    bool read(void* out, std::size_t n) override {
        if (n > end_ - pos_) return false;
        if (n) std::memcpy(out, bytes_ + pos_, n);
        pos_ += n;
        return true;
    }
    std::size_t remaining() const override { return end_ - pos_; }

    bool skip(std::size_t n) {
        if (n > end_ - pos_) return false;
        pos_ += n;
        return true;
    }
    template <class T>
    bool get(T& v) {
        return read(&v, sizeof v);
    }
    bool at_end() const { return pos_ >= end_; }
    std::size_t pos() const { return pos_; }
    const std::uint8_t* here() const { return bytes_ + pos_; }

  private:
    const std::uint8_t* bytes_;
    std::size_t pos_;
    std::size_t end_;
};

bool read_file(const char* path, std::vector<std::uint8_t>& out);
bool write_file(const char* path, const std::vector<std::uint8_t>& data);

// Checks the structure of a query part or a Report Template file without
// changing anything: every record, length and count fits the bytes there.
bool valid_query_part(const std::uint8_t* bytes, std::size_t begin, std::size_t end);
bool valid_object(Reader& in);

// File ids: the ids written to a file, given in write order.
struct FileIds {
    std::map<DWORD, DWORD> ids;
    DWORD next = 1;
    void add(DWORD id) {
        if (id && id != 0xFFFFFFFFu && !ids.count(id)) ids[id] = next++;
    }
    DWORD operator()(DWORD id) const {
        if (id == 0 || id == 0xFFFFFFFFu) return id;
        auto it = ids.find(id);
        return it == ids.end() ? 0xFFFFFFFFu : it->second;
    }
};

FileIds assign_file_ids(tagJOBREC* job);
// The image of an object record as written: ids translated, pointers cleared.
std::vector<std::uint8_t> object_image(const tagTPLOBJREC* r, const FileIds& ids);
bool read_object(tagJOBREC* job, Reader& in, int mode);

}  // namespace tpl
