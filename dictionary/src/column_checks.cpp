// The test compile of a formula and the check of a native column name.
#include "column_checks.h"

#include <algorithm>
#include <cstring>

#include "common/divirude.h"
#include "dialog_items.h"
#include "dialog_templates.h"
#include "engine/hlvshell.h"
#include "engine_calls.h"
#include "qv/marks.h"
#include "small_dialogs.h"
#include "win/dialogs.h"
#include "win/message_box.h"

namespace dictkit {

namespace {

// Puts two questions of the column dialogs to the engine: whether a formula compiles and whether a
// native column name is acceptable. TestFormula hands the typed formula to compile_formula, which
// submits a request and follows its status until it ends, while CheckForeignColumnName sends a
// single session command. Both work on the shell's current session.
constexpr RQSTSTATUS kDone = 3, kFailed = 4, kOutput = 5, kCallback = 10;
// Waits before an engine that never ends the test is given up.
constexpr int kMostWaits = 10000;

std::string output_text(HRQST request) {
    const win::LONG length = HCAPIGETOUTPUTLENGTH(request);
    if (length <= 0) return {};
    // The size is a 16-bit word, so the length is capped at 0xFFFE to leave room for the ending
    // zero: a length of 70000 gives a buffer of 65535 bytes.
    const win::WORD size = static_cast<win::WORD>(std::min<win::LONG>(length, 0xFFFE) + 1);
    std::string text(size, '\0');
    HCAPIGETOUTPUT(request, text.data(), size, 0);
    text.resize(strnlen(text.c_str(), text.size()));
    return text;
}

HSESSION current_session() {
    HSESSION session = 0;
    HSHELLGETSESSION(&session);
    return session;
}

}  // namespace

bool compile_formula(std::string_view formula, std::string& output) {
    output.clear();
    const std::string command = "RUN TESTFORMULA #1";
    HRQST request = 0;
    // The formula travels as argument #1, not inside the command text, so its quotes need no
    // doubling, unlike the names in CheckForeignColumnName.
    if (HCAPISETCOMMAND(command.c_str(), static_cast<win::DWORD>(command.size())) != 0 ||
        HCAPISETARGUMENT(1, formula.data(), static_cast<win::DWORD>(formula.size())) != 0 ||
        HCAPISUBMITCOMMAND(current_session(), 0, &request) != 0) {
        if (request) HCAPIRELEASEREQUEST(request);
        char error[256] = {};
        HSHELLGETLASTERROR(error, sizeof error);
        output = error;
        return false;
    }
    RQSTSTATUS status = 0;
    bool failed = false;
    for (int waits = 0;; ++waits) {
        if (waits == kMostWaits || HCAPIWAITREQUEST(request, &status) != 0) {
            failed = true;
            break;
        }
        // Output is gathered over all rounds of the loop, so text that arrives in several pieces
        // is joined in order.
        if (status == kFailed || status == kOutput) output += output_text(request);
        if (status == kDone || status == kFailed) break;
        // A question the test has no answer for is answered with nothing.
        if (status == kCallback) HCAPIREPLY(request, "", 0);
    }
    HCAPIRELEASEREQUEST(request);
    // Reaching kDone is not enough: a test that ended normally but had something to say counts as
    // not compiled.
    return !failed && status == kDone && output.empty();
}

bool TestFormula(win::HWND dialog) {
    const std::string typed = item_text(dialog, kFormulaBox);
    if (typed.empty()) {
        win::SetDlgItemText(dialog, kCompileStatus, "No Formula");
        return true;
    }
    QVCBEGINWAIT(dialog);
    std::string output;
    const bool compiled = compile_formula(LinesToValueMarks(typed).value_or(""), output);
    QVCENDWAIT();
    win::SetDlgItemText(dialog, kCompileStatus,
                        compiled ? "Success" : ("Syntax error:\r\n" + output).c_str());
    return compiled;
}

bool CheckForeignColumnName(win::HWND dialog, std::string_view type, std::string& name) {
    const std::string command = "RUN MAP_COLUMNNAME '" + quoted(type) + "','" + quoted(name) + "'";
    char* answer = nullptr;
    char* error = nullptr;
    const win::WORD status =
        QVCSESSIONCOMMANDEX(current_session(), command.c_str(), qv::kFieldMarkText,
                            qv::kValueMarkText, &answer, &error);
    const bool accepted = status == 3;
    if (accepted && answer) {
        // An accepted name for which no engine form comes back stays as the user typed it.
        const std::string engine_form = mapped_name(answer);
        if (!engine_form.empty()) name = engine_form;
    }
    if (!accepted)
        win::MessageBox(dialog, error && *error ? error : "Invalid foreign column name", "Error",
                        win::MB_ICONINFORMATION);
    // Both texts are released here whatever the status, since either may have been filled; the
    // engine's form was already copied into a string.
    if (answer) QVCFREE(answer);
    if (error) QVCFREE(error);
    return accepted;
}

}  // namespace dictkit
