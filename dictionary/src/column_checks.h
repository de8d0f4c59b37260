// The engine's checks behind the column dialogs: the test compile of a
// calculated column's formula and the check of a native column name.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace dictkit {

// Test-compiles the formula of the dialog's formula box through the engine
// and says how it went in the status box: "No Formula" (passes), "Success",
// or "Syntax error:" and the engine's text. True when it passes.
bool TestFormula(win::HWND dialog);

// The engine's compile of a formula (its lines separated by value marks):
// true when it compiled; `output` gets what the engine said.
bool compile_formula(std::string_view formula, std::string& output);

// Checks a native column name for the table type with the engine; the name
// takes the engine's form of it when the engine gives one. On refusal the
// engine's text (or "Invalid foreign column name") is shown and false
// answered.
bool CheckForeignColumnName(win::HWND dialog, std::string_view type, std::string& name);

}  // namespace dictkit
