// The run time's string table.
#include "texts.h"

namespace vekrun {
namespace {

// Turns a numeric id into its fixed English text for the error messages and box captions of the
// run time. Each row pairs an id with a string literal, and the one lookup function walks the
// constant table from the top, so there is nothing to set up and no state that changes. Callers
// name the ids they use through the constants in the header, which have to agree with the rows
// here.
struct Text {
    int id;
    const char* text;
};

// The ids have gaps: 306, 335, 341, 1012 and 1013 have no row. A text may stand under two ids, as
// with 2 and 308. Text 1014 takes two ints when formatted and 1015 takes one, so a changed
// placeholder needs a change wherever the text is formatted.
constexpr Text kTexts[] = {
    {1, "A FATAL internal error has occurred"},
    {2, "Subscript out of bounds"},
    {3, "Dimension mismatch: wrong number of dimensions"},
    {4, "Resume with no error"},
    {5, "Array too large: out of memory"},
    {6, "External function/subroutine does not exist"},
    {7, "Unable to load DLL"},
    {8, "Unknown or user error code"},
    {9, "Return without gosub"},
    {10, "** Error in external application routine"},
    {11, "Stack overflow"},
    {200, "Divide by zero"},
    {201, "Overflow"},
    {301, "Out of memory"},
    {302, "Unable to run application"},
    {303, "Unable to establish remote link"},
    {304, "Server is not responding"},
    {305, "Server unable to execute command"},
    {307, "Illegal function call"},
    {308, "Subscript out of bounds"},
    {309, "Incorrect Windows version"},
    {310, "Invalid parameter"},
    {311, "Invalid dimensions on passed array"},
    {312, "Can't find table variable"},
    {313, "Unable to rename file"},
    {314, "Unable to delete file(s)"},
    {315, "Unable to remove directory"},
    {316, "Invalid window handle"},
    {317, "Menu item does not exist or is disabled"},
    {318, "Can't find window"},
    {319, "A queue is already being flushed"},
    {320, "Can't find control"},
    {321, "Can't set control's value"},
    {322, "Invalid channel number"},
    {323, "Process failed in other application"},
    {324, "Application busy"},
    {325, "Requested data is not available"},
    {326, "Invalid drive"},
    {327, "Invalid date"},
    {328, "Invalid time"},
    {329, "Disk error"},
    {330, "Bad file number"},
    {331, "Bad file mode"},
    {332, "File not found"},
    {333, "Can't create file"},
    {334, "Can't open file for append"},
    {336, "Invalid seek position"},
    {337, "Input past end of file"},
    {338, "Disk full"},
    {339, "Can't create popup menu"},
    {340, "Can't load library"},
    {342, "Process failed"},
    {343, "Message box cancelled"},
    {344, "Command failed"},
    {345, "Can't access clipboard"},
    {346, "Network error"},
    {347, "Queue overflow"},
    {348, "Invalid key specification"},
    {349, "Unable to complete operation"},
    {350, "Too many dialog controls"},
    {351, "Can't find item in listbox/combobox"},
    {352, "Control is disabled"},
    {353, "Window is disabled"},
    {354, "Math error"},
    {355, "Unable to write to INI file"},
    {356, "Unable to read from INI file"},
    {1000, "Cancel"},
    {1001, "OK"},
    {1002, "BASIC"},
    {1003, "BASIC"},
    {1004, "All Files:*.*"},
    {1005, "Help"},
    {1006, "&Abort"},
    {1007, "&Retry"},
    {1008, "&Ignore"},
    {1009, "&Yes"},
    {1010, "&No"},
    {1011, "NBX Viewport"},
    {1014, "Error %d in line %d: "},
    {1015, "Stopped at line %d"},
    {1016, "Built in command/function out of range"},
    {1017, "1.1a"},
};

}  // namespace

const char* runtime_text(int id) {
    // A linear scan, so the rows need not be sorted; if an id were entered twice, the upper row
    // would win.
    for (const Text& t : kTexts)
        if (t.id == id) return t.text;
    // Reached for an id in a gap, such as 306. A caller has to test for this before formatting or
    // printing the result.
    return nullptr;
}

}  // namespace vekrun
