// The OLE client item the report printer draws embedded objects with: it is
// loaded from the object's stored data and draws its presentation, the
// picture the object keeps of itself (a DIB or PNG), or a marked placeholder
// (a frame with both diagonals) when the data holds none.
#pragma once

#include <optional>
#include <string>

#include "reporting/imaging.h"
#include "win/types.h"

namespace rpt {

class OleClientItem {
  public:
    // Reads the stored object from the file; false when the file cannot be
    // read (the item then draws its placeholder).
    bool load(const std::string& file);
    // Draws the item into the rectangle with the default aspect.
    void draw(win::HDC dc, const win::RECT& rect) const;
    bool has_presentation() const { return presentation_.has_value(); }

  private:
    std::optional<Picture> presentation_;
};

}  // namespace rpt
