// The keyword table and the display names of tokens.
#include <array>
#include <cctype>
#include <string>
#include <unordered_map>
#include <utility>

#include "tokens.h"

namespace vekcom {
namespace {

struct Keyword {
    const char* text;
    int token;
};

constexpr Keyword kKeywords[] = {
    {"static", 268},       {"sub", 269},        {"byval", 270},       {"as", 271},
    {"let", 272},          {"if", 273},         {"then", 274},        {"else", 275},
    {"elseif", 276},       {"end", 277},        {"goto", 283},        {"exit", 284},
    {"while", 285},        {"wend", 286},       {"for", 287},         {"to", 288},
    {"step", 289},         {"next", 290},       {"do", 291},          {"const", 296},
    {"dim", 297},          {"on", 298},         {"error", 299},       {"resume", 300},
    {"function", 301},     {"name", 302},       {"msgbox", 303},      {"clipboard$", 304},
    {"doevents", 305},     {"date$", 306},      {"time$", 307},       {"err", 308},
    {"select", 309},       {"case", 310},       {"is", 311},          {"declare", 312},
    {"lib", 313},          {"alias", 314},      {"rem", 317},         {"call", 318},
    {"open", 319},         {"input", 320},      {"output", 321},      {"append", 322},
    {"line", 323},         {"print", 324},      {"seek", 325},        {"write", 326},
    {"close", 327},        {"mid$", 328},       {"redim", 329},       {"stop", 330},
    {"loop", 331},         {"until", 332},      {"gosub", 333},       {"return", 334},
    {"option", 335},       {"base", 336},       {"input$", 337},      {"chr$", 338},
    {"defint", 340},       {"deflng", 341},     {"defsng", 342},      {"defdbl", 343},
    {"defstr", 344},       {"string", 345},     {"integer", 346},     {"long", 347},
    {"single", 348},       {"double", 349},     {"dialog", 350},      {"begin", 351},
    {"cancelbutton", 352}, {"okbutton", 353},   {"optiongroup", 354}, {"groupbox", 355},
    {"optionbutton", 356}, {"pushbutton", 357}, {"text", 358},        {"combobox", 359},
    {"listbox", 360},      {"textbox", 361},    {"checkbox", 362},    {"xor", 366},
    {"or", 367},           {"and", 368},        {"not", 369},         {"mod", 375},
};
static_assert(std::size(kKeywords) == 88);

}  // namespace

int keyword_token(std::string_view text) {
    if (text.empty() || text.size() > 12) return 0;
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> t;
        for (const auto& k : kKeywords) t.emplace(k.text, k.token);
        return t;
    }();
    std::string key(text);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    auto it = table.find(key);
    return it == table.end() ? 0 : it->second;
}

std::string_view keyword_text(int token) {
    for (const auto& k : kKeywords)
        if (k.token == token) return k.text;
    return {};
}

std::string_view token_display_name(int token, bool& found) {
    found = true;
    std::string_view kw = keyword_text(token);
    if (!kw.empty()) return kw;
    switch (token) {
        case 278:
            return "end sub";
        case 279:
            return "end func";
        case 280:
            return "end dialog";
        case 281:
            return "end if";
        case 282:
            return "end select";
        case 267:
            return ".";
        case 370:
            return "<>";
        case 371:
            return ">";
        case 372:
            return ">=";
        case 373:
            return "<";
        case 374:
            return "<=";
        case 376:
            return "-";
        case 363:
        case 364:
            return "";
        case 292:
            return "<command>";
        case 293:
            return "<function>";
        case 294:
            return "<command>";
        case 295:
            return "<function>";
        case 315:
            return "<command>";
        case 316:
            return "<function>";
        case 339:
            return "reserved name";
        case 257:
            return "<label>";
        case 258:
            return "<character>";
        case 259:
            return "<integer>";
        case 260:
            return "<string>";
        case 261:
            return "<long>";
        case 262:
            return "<single>";
        case 263:
            return "<double>";
        case 264:
            return "end of line";
        case 265:
            return "<identifier>";
        case 266:
            return "<variable>";
        default:
            found = false;
            return {};
    }
}

}  // namespace vekcom
