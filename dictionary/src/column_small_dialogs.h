// The small dialogs of the column dialogs: Set Data Type (the engine's data
// types for the column's table type), Column Description and Native Name.
// Texts handed in and out are blocks of the common library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dictkit/dictkit.h"

namespace dictkit {

// What the Set Data Type dialog works on.
struct SetDataTypeRec {
    HDICTITEM item;
    const char* current;
};

// The data types of a GET_VALID_DATA_TYPES answer read with CR between its
// rows and tab between its fields: each row's first field.
std::vector<std::string> data_type_names(std::string_view answer);

win::WORD run_set_data_type(win::HWND owner, HDICTITEM item, const char* current);
win::BOOL set_data_type_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam);
win::WORD run_description(win::HWND owner, char** text);
win::BOOL description_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::WORD run_native_name(win::HWND owner, tagSETFOREIGNCOLAME* name);
win::BOOL native_name_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace dictkit
