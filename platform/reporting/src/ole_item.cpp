/*
 * Loads a stored file into an optional picture and draws it, or a crossed grey box when there is
 * none. Whatever load leaves in presentation_ decides what draw shows.
 */
#include "reporting/ole_item.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "reporting/host_files.h"
#include "win/gdi.h"

namespace rpt {
namespace {

// Embedded files are below 64 KB; anything much larger is not one.
constexpr std::streamoff kMaxStored = 1 << 20;

}  // namespace

// The old picture is dropped first, so a failed load leaves none. True means the file was read,
// even when it is empty or holds no known picture.
bool OleClientItem::load(const std::string& file) {
    presentation_.reset();
    const std::optional<std::string> path = host_file(file);
    if (file.empty() || !path) return false;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxStored) return false;
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    presentation_ = read_picture(bytes.data(), bytes.size());
    return true;
}

void OleClientItem::draw(win::HDC dc, const win::RECT& r) const {
    if (presentation_ && draw_picture(*presentation_, dc, r)) return;
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
    const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, 0x808080);
    const win::HGDIOBJ old = win::SelectObject(dc, pen);
    // The right and bottom edges lie outside a RECT, so the last pixels inside are one less.
    const int right = r.right - 1, bottom = r.bottom - 1;
    win::MoveTo(dc, r.left, r.top);
    win::LineTo(dc, right, r.top);
    win::LineTo(dc, right, bottom);
    win::LineTo(dc, r.left, bottom);
    win::LineTo(dc, r.left, r.top);
    win::LineTo(dc, right, bottom);
    win::MoveTo(dc, right, r.top);
    win::LineTo(dc, r.left, bottom);
    // The pen must leave the device context before it is deleted.
    win::SelectObject(dc, old);
    win::DeleteObject(pen);
}

}  // namespace rpt
