// Print to file: a run asked for a text file writes its text items there
// instead of drawing them.
#pragma once

#include <string_view>

#include "run.h"

namespace lyt {

// Opens (created or emptied) the output file of the run of `job`. An empty
// path turns print to file off; a file that cannot be opened leaves the
// handle -1, so that nothing is written.
void open_output_file(tagJOBREC* job, std::string_view path);
// Whether the run that `job` belongs to writes its texts to a file.
bool printing_to_file(tagJOBREC* job);
// The item's text and a TAB, and CR LF when it is its section's last object.
void write_text_item(tagJOBREC* job, const DisplayItem& item, bool last_of_section);
// The handle of the output file of the run `job` belongs to: none when 0 or
// less. It stays while a page is drawn.
SHORT output_handle(tagJOBREC* job);
// write_text_item with the handle looked up: nothing for an empty text.
void write_text(SHORT fd, std::string_view text, bool last_of_section);
// Writes what the texts drawn so far left to write (after a page is drawn).
void flush_output_file();
void close_output_file(tagJOBREC* job);

}  // namespace lyt
