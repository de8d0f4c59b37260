// The keyword table and the display names of tokens.
#include <iterator>

#include "name_index.h"
#include "tokens.h"

namespace vekcom {
namespace {

// Maps keyword spellings to token codes and token codes back to text that messages can show. Both
// directions read one constant table: keyword_token hashes it into a NameIndex on first use, while
// keyword_text walks it linearly. token_display_name asks keyword_text first and falls back to a
// switch for tokens that have no keyword spelling. Token 0 means "not a keyword", so no entry may
// carry that code.
struct Keyword {
    const char* text;
    int token;
};

// Each spelling must occur once, because the index built from this table expects names it does not
// hold yet. A trailing $ belongs to the spelling, so "input" and "input$" are two entries with
// different tokens.
constexpr Keyword kKeywords[] = {
    {"static", T_STATIC},
    {"sub", T_SUB},
    {"byval", T_BYVAL},
    {"as", T_AS},
    {"let", T_LET},
    {"if", T_IF},
    {"then", T_THEN},
    {"else", T_ELSE},
    {"elseif", T_ELSEIF},
    {"end", T_END},
    {"goto", T_GOTO},
    {"exit", T_EXIT},
    {"while", T_WHILE},
    {"wend", T_WEND},
    {"for", T_FOR},
    {"to", T_TO},
    {"step", T_STEP},
    {"next", T_NEXT},
    {"do", T_DO},
    {"const", T_CONST},
    {"dim", T_DIM},
    {"on", T_ON},
    {"error", T_ERROR},
    {"resume", T_RESUME},
    {"function", T_FUNCTION},
    {"name", T_NAME},
    {"msgbox", T_MSGBOX},
    {"clipboard$", T_CLIPBOARD},
    {"doevents", T_DOEVENTS},
    {"date$", T_DATE},
    {"time$", T_TIME},
    {"err", T_ERR},
    {"select", T_SELECT},
    {"case", T_CASE},
    {"is", T_IS},
    {"declare", T_DECLARE},
    {"lib", T_LIB},
    {"alias", T_ALIAS},
    {"rem", T_REM},
    {"call", T_CALL},
    {"open", T_OPEN},
    {"input", T_INPUT},
    {"output", T_OUTPUT},
    {"append", T_APPEND},
    {"line", T_LINE},
    {"print", T_PRINT},
    {"seek", T_SEEK},
    {"write", T_WRITE},
    {"close", T_CLOSE},
    {"mid$", T_MID},
    {"redim", T_REDIM},
    {"stop", T_STOP},
    {"loop", T_LOOP},
    {"until", T_UNTIL},
    {"gosub", T_GOSUB},
    {"return", T_RETURN},
    {"option", T_OPTION},
    {"base", T_BASE},
    {"input$", T_INPUTS},
    {"chr$", T_CHR},
    {"defint", T_DEFINT},
    {"deflng", T_DEFLNG},
    {"defsng", T_DEFSNG},
    {"defdbl", T_DEFDBL},
    {"defstr", T_DEFSTR},
    {"string", T_STRING},
    {"integer", T_INTEGER},
    {"long", T_LONG},
    {"single", T_SINGLE},
    {"double", T_DOUBLE},
    {"dialog", T_DIALOG},
    {"begin", T_BEGIN},
    {"cancelbutton", T_CANCELBUTTON},
    {"okbutton", T_OKBUTTON},
    {"optiongroup", T_OPTIONGROUP},
    {"groupbox", T_GROUPBOX},
    {"optionbutton", T_OPTIONBUTTON},
    {"pushbutton", T_PUSHBUTTON},
    {"text", T_TEXT},
    {"combobox", T_COMBOBOX},
    {"listbox", T_LISTBOX},
    {"textbox", T_TEXTBOX},
    {"checkbox", T_CHECKBOX},
    {"xor", T_XOR},
    {"or", T_OR},
    {"and", T_AND},
    {"not", T_NOT},
    {"mod", T_MOD},
};
// Adding or removing a keyword stops the build until this count is changed with it.
static_assert(std::size(kKeywords) == 88);

}  // namespace

int keyword_token(const NameKey& name) {
    // The longest spellings, such as "cancelbutton" and "optionbutton", have 12 characters, so
    // longer names skip the lookup. A longer keyword added to the table would never be found
    // unless this limit is raised too.
    if (name.view().empty() || name.view().size() > 12) return 0;
    // Built once, on the first call that gets past the length test; C++ makes this initialization
    // run once even with several threads. With 88 names the index grows from 64 to 128 to 256
    // slots.
    static const NameIndex table = [] {
        NameIndex t;
        // The index stores 16-bit values, so a token code above 65535 would be cut.
        for (const auto& k : kKeywords) t.insert(NameKey(k.text), uint16_t(k.token));
        return t;
    }();
    const int token = table.find(name);
    // The index reports a miss as -1, which becomes the 0 that callers test for.
    return token < 0 ? 0 : token;
}

std::string_view keyword_text(int token) {
    // Takes the first entry with this code; the returned view points at a string literal and stays
    // valid for the whole run.
    for (const auto& k : kKeywords)
        if (k.token == token) return k.text;
    return {};
}

std::string_view token_display_name(int token, bool& found) {
    // Set up front and cleared only in the default branch, so each named case can simply return.
    found = true;
    std::string_view kw = keyword_text(token);
    // An empty text means "no keyword" here, which works because no table entry is empty.
    if (!kw.empty()) return kw;
    switch (token) {
        case T_END_SUB:
            return "end sub";
        case T_END_FUNCTION:
            return "end func";
        case T_END_DIALOG:
            return "end dialog";
        case T_END_IF:
            return "end if";
        case T_END_SELECT:
            return "end select";
        case T_DOT:
            return ".";
        case T_NE:
            return "<>";
        case T_GT:
            return ">";
        case T_GE:
            return ">=";
        case T_LT:
            return "<";
        case T_LE:
            return "<=";
        case T_UMINUS:
            return "-";
        // These two have an empty name but still count as found, so token_name returns an empty
        // string for them instead of "Token 363" style text.
        case T_TEXTLESS_363:
        case T_TEXTLESS_364:
            return "";
        case T_COMMAND_NAME:
            return "<command>";
        case T_FUNCTION_NAME:
            return "<function>";
        // Script subs and external subs read the same as built-in command names in a message; the
        // function tokens share "<function>" in the same way.
        case T_SUB_NAME:
            return "<command>";
        case T_SCRIPT_FUNCTION_NAME:
            return "<function>";
        case T_EXTERNAL_SUB_NAME:
            return "<command>";
        case T_EXTERNAL_FUNCTION_NAME:
            return "<function>";
        case T_RESERVED_NAME:
            return "reserved name";
        case T_LABEL:
            return "<label>";
        case T_CHARACTER:
            return "<character>";
        case T_INTLIT:
            return "<integer>";
        case T_STRLIT:
            return "<string>";
        case T_LONGLIT:
            return "<long>";
        case T_SNGLIT:
            return "<single>";
        case T_DBLLIT:
            return "<double>";
        case T_EOL:
            return "end of line";
        case T_IDENT:
            return "<identifier>";
        case T_VARIABLE:
            return "<variable>";
        default:
            found = false;
            return {};
    }
}

}  // namespace vekcom
