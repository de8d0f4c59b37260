// VKB, the script store: the small expression language of calculated fields,
// filters and aggregates, its compiled form and its file form.
//
// Script language: numbers, "texts", field references (name or
// table!field), + - * / & ( ), comparisons (= <> < > <= >=), And, Or, Not,
// and calls of the built-in functions below (aggregates included).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reporting/modules.h"
#include "reporting/short_bytes.h"
#include "reporting/text_map.h"
#include "win/text.h"
#include "win/timers.h"

namespace rpt {
namespace {

tagJOBREC* g_selected = nullptr;

constexpr int kText = 10, kInteger = 3, kReal = 7, kLogical = 11, kDate = 12;

std::string_view table_part(std::string_view name) {
    if (auto tab = name.find('\t'); tab != std::string_view::npos) return name.substr(tab + 1);
    auto slash = name.find_last_of("\\/:");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (auto dot = file.rfind('.'); dot != std::string_view::npos) file = file.substr(0, dot);
    return file;
}

// Whether the text held in a block is `name` in any case: the block's
// bytes up to its zero or its end, compared without measuring it first.
// `name` is a name read from a formula, which holds no zero byte; formulas
// mostly spell it as its field does, so the bytes are first compared as
// they are.
bool same_in_any_case(const char* s, std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i)
        if (s[i] == 0 || win::text::upper(s[i]) != win::text::upper(name[i])) return false;
    return true;
}
// A block's bytes, as its address resolves: the first byte and the room to
// the block's end (none and 0 for an address that names no block).
struct BlockBytes {
    const char* at = nullptr;
    std::size_t room = 0;
};
[[gnu::always_inline]] inline BlockBytes bytes_of(FARPTR block) {
    const auto* s = static_cast<const char*>(far_resolve(block));
    return {s, s ? far_size(block) : 0};
}
[[gnu::always_inline]] inline bool holds_name(BlockBytes b, std::string_view name) {
    if (!text_size_is(b.at, b.room, name)) return false;
    return same_bytes(b.at, name.data(), name.size()) || same_in_any_case(b.at, name);
}
[[gnu::always_inline]] inline bool named(FARPTR block, std::string_view name) {
    return holds_name(bytes_of(block), name);
}

struct Function {
    const char* name;
    int args;  // -1: one or more
    int type;  // 0: type of the first argument
};

const Function kFunctions[] = {
    {"Now", 0, kDate},
    {"Date", 0, kDate},
    {"Time$", 0, kText},
    {"Date$", 0, kText},
    {"TimeValue", 1, kReal},
    {"DateValue", 1, kDate},
    {"Page", 0, 4},
    {"Str$", 1, kText},
    {"Val", 1, kReal},
    {"Len", 1, kInteger},
    {"Left$", 2, kText},
    {"Right$", 2, kText},
    {"Mid$", -1, kText},
    {"UCase$", 1, kText},
    {"LCase$", 1, kText},
    {"Trim$", 1, kText},
    {"Abs", 1, kReal},
    {"Int", 1, kReal},
    {"Round", -1, kReal},
    {"IIf", 3, 0},
    {"Year", 1, kInteger},
    {"Month", 1, kInteger},
    {"Day", 1, kInteger},
    {"Sum", 1, kReal},
    {"Min", 1, kReal},
    {"Max", 1, kReal},
    {"Avg", 1, kReal},
    {"StdDev", 1, kReal},
    {"Variance", 1, kReal},
    {"Count", 1, kInteger},
    {"SumCond", 2, kReal},
    {"MinCond", 2, kReal},
    {"MaxCond", 2, kReal},
    {"AvgCond", 2, kReal},
    {"StdDevCond", 2, kReal},
    {"VarianceCond", 2, kReal},
    {"CountCond", 2, kInteger},
    {"SumReport", 1, kReal},
    {"MinReport", 1, kReal},
    {"MaxReport", 1, kReal},
    {"AvgReport", 1, kReal},
    {"StdDevReport", 1, kReal},
    {"VarianceReport", 1, kReal},
    {"CountReport", 1, kInteger},
};

// How deeply a formula may nest (brackets, function arguments, Not and
// minus signs): the readers descend once per level, and a formula from a
// file must not take the whole stack.
constexpr int kMaxNesting = 200;
constexpr const char* kTooDeep = "The formula is nested too deeply.";

// One level of nesting for as long as it lives.
class Nesting {
  public:
    explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    bool too_deep() const { return depth_ > kMaxNesting; }

  private:
    int& depth_;
};

// Reading a formula: blanks skipped, whole words in any case and symbols
// taken.
class Reader {
  protected:
    explicit Reader(std::string_view s) : s_(s) {}

    void skip() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    bool word(std::string_view w) {
        skip();
        const std::size_t n = w.size();
        if (pos_ + n <= s_.size() && win::text::equal_nocase(s_.substr(pos_, n), w) &&
            (pos_ + n == s_.size() ||
             !(std::isalnum(static_cast<unsigned char>(s_[pos_ + n])) || s_[pos_ + n] == '_'))) {
            pos_ += n;
            return true;
        }
        return false;
    }
    bool sym(std::string_view w) {
        skip();
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }
    // Whether the next character that is not a blank is one of `any`.
    bool next_is(std::string_view any) {
        skip();
        return pos_ < s_.size() && any.find(s_[pos_]) != std::string_view::npos;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

class Compiler : Reader {
  public:
    Compiler(tagJOBREC* job, std::string_view s) : Reader(s), job_(job) {}

    int run(std::string* error) {
        skip();
        if (pos_ >= s_.size()) return fail("A Formula must exist.", error);
        int t = expr();
        skip();
        if (t >= 0 && pos_ < s_.size()) t = bad("Unexpected text: " + std::string(s_.substr(pos_)));
        if (t < 0 && error) *error = error_;
        return t;
    }

  private:
    int fail(const std::string& m, std::string* error) {
        if (error) *error = m;
        return -1;
    }
    int bad(const std::string& m) {
        if (error_.empty()) error_ = m;
        return -1;
    }
    int expr() {
        const Nesting level(depth_);
        if (level.too_deep()) return bad(kTooDeep);
        int t = conj();
        while (t >= 0 && word("Or")) t = conj() < 0 ? -1 : kLogical;
        return t;
    }
    int conj() {
        int t = neg();
        while (t >= 0 && word("And")) t = neg() < 0 ? -1 : kLogical;
        return t;
    }
    int neg() {
        if (word("Not")) {
            const Nesting level(depth_);
            if (level.too_deep()) return bad(kTooDeep);
            return neg() < 0 ? -1 : kLogical;
        }
        return cmp();
    }
    int cmp() {
        int t = concat();
        if (t < 0) return t;
        for (const char* op : {"<=", ">=", "<>", "=", "<", ">"}) {
            if (sym(op)) return concat() < 0 ? -1 : kLogical;
        }
        return t;
    }
    int concat() {
        int t = add();
        while (t >= 0 && sym("&")) t = add() < 0 ? -1 : kText;
        return t;
    }
    int add() {
        int t = mul();
        while (t >= 0) {
            if (sym("+") || sym("-")) {
                int r = mul();
                if (r < 0) return -1;
                if (t == kDate || r == kDate)
                    t = kDate;
                else if (t == kText && r == kText)
                    t = kText;
                else
                    t = kReal;
            } else {
                break;
            }
        }
        return t;
    }
    int mul() {
        int t = unary();
        while (t >= 0 && (sym("*") || sym("/"))) t = unary() < 0 ? -1 : kReal;
        return t;
    }
    int unary() {
        if (sym("-")) {
            const Nesting level(depth_);
            if (level.too_deep()) return bad(kTooDeep);
            return unary() < 0 ? -1 : kReal;
        }
        return primary();
    }
    int primary() {
        skip();
        if (pos_ >= s_.size()) return bad("The formula ends too early.");
        const char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            int t = expr();
            if (t >= 0 && !sym(")")) return bad("A ) is missing.");
            return t;
        }
        if (c == '"') {
            std::size_t end = s_.find('"', pos_ + 1);
            if (end == std::string_view::npos) return bad("A text has no closing quote.");
            pos_ = end + 1;
            return kText;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            while (pos_ < s_.size() &&
                   (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.'))
                ++pos_;
            return kReal;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = pos_;
            while (pos_ < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                    s_[pos_] == '-' || s_[pos_] == '$' || s_[pos_] == '%'))
                ++pos_;
            std::string_view name = s_.substr(start, pos_ - start);
            if (pos_ < s_.size() && s_[pos_] == '!') {
                ++pos_;
                const std::size_t fs = pos_;
                while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) ||
                                            s_[pos_] == '_' || s_[pos_] == '-'))
                    ++pos_;
                return field(name, s_.substr(fs, pos_ - fs));
            }
            skip();
            if (pos_ < s_.size() && s_[pos_] == '(') return call(name);
            return field({}, name);
        }
        return bad("Unexpected text: " + std::string(s_.substr(pos_)));
    }
    int call(std::string_view name) {
        ++pos_;  // (
        const Function* f = nullptr;
        for (const Function& k : kFunctions)
            if (win::text::equal_nocase(k.name, name)) f = &k;
        if (!f) return bad("Unknown function: " + std::string(name));
        int args = 0, first = -1;
        if (!sym(")")) {
            do {
                int t = expr();
                if (t < 0) return -1;
                if (args == 0) first = t;
                ++args;
            } while (sym(","));
            if (!sym(")")) return bad("A ) is missing.");
        }
        if ((f->args >= 0 && args != f->args) || (f->args < 0 && args < 1))
            return bad("Wrong number of arguments for " + std::string(f->name) + ".");
        if (f->type == 0) return first;
        return f->type;
    }
    int field(std::string_view table, std::string_view name) {
        if (!job_) return bad("Unknown field: " + std::string(name));
        for (tagOBJNODE* n = job_->objects.get(); n; n = n->next.get()) {
            tagTPLOBJREC* r = n->record.get();
            if (!r) continue;
            if (r->kind == kKindDbField) {
                auto* f = reinterpret_cast<tagDBFIELDREC*>(r);
                if (!named(f->name.v, name)) continue;
                if (!table.empty()) {
                    auto* tn = static_cast<tagTABLENODE*>(far_resolve(f->tableId));
                    tagTABLEREC* tr = tn ? tn->record.get() : nullptr;
                    if (!tr || !win::text::equal_nocase(table_part(far_text(tr->name.v)), table))
                        continue;
                }
                return f->dataType > 0 ? f->dataType : kReal;
            }
            if (table.empty() &&
                (r->kind == kKindCalcField || r->kind == kKindBuiltIn || r->kind == kKindSummary)) {
                auto* f = reinterpret_cast<tagCALCFIELDREC*>(r);
                if (named(f->name.v, name)) return f->dataType > 0 ? f->dataType : kReal;
            }
        }
        return bad("Unknown field: " + (table.empty() ? std::string() : std::string(table) + "!") +
                   std::string(name));
    }

    tagJOBREC* job_;
    int depth_ = 0;  // levels of nesting being read
    std::string error_;
};

// ---- running scripts ----------------------------------------------------

struct Value {
    bool text = false;
    double num = 0;
    std::string str;
};

// Now as a day serial (days from 30 December 1899 and the time of day), from
// the desktop's date and time, which tests move with the virtual clock.
double serial_now() {
    const win::clock::DateTime t = win::clock::local_time();
    const long long y = t.month <= 2 ? t.year - 1 : t.year;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long mp = (t.month + 9) % 12;
    const long long doy = (153 * mp + 2) / 5 + t.day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days_1970 = era * 146097 + doe - 719468;
    return 25569.0 + static_cast<double>(days_1970) +
           (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
}

std::string lower(std::string_view s) {
    std::string l(s);
    for (char& ch : l) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return l;
}

// ---- a formula read once ------------------------------------------------
//
// A script is read once into a tree of steps that follows the reader's own
// rules (what it accepts, how it nests, what it evaluates first) and kept by
// its text; running it walks the tree. Field names are looked up in the job
// at every run, so that renamed, added and removed fields are seen.

enum class Op : unsigned char {
    Number,   // a number written in the formula
    Text,     // a text written in the formula
    Field,    // a field's value, by name (and table)
    Call,     // a built-in function over its arguments
    Or,       // parts joined by Or
    And,      // parts joined by And
    Not,      // Not of the one part
    Compare,  // the two parts compared
    Concat,   // parts joined by &
    Sum,      // parts added and subtracted, from left to right
    Product,  // parts multiplied and divided, from left to right
    Negate,   // minus the one part
};

enum class Fn : unsigned char {
    Now,
    Date,
    DateText,
    TimeText,
    TimeValue,
    DateValue,
    Page,
    Str,
    Val,
    Len,
    UpperCase,
    LowerCase,
    Trim,
    Left,
    Right,
    Mid,
    Abs,
    Int,
    Round,
    IIf,
    Year,
    Month,
    Day,
    Aggregate,  // the aggregates and any other name: the first argument
};

enum class Relation : unsigned char { LessOrEqual, GreaterOrEqual, Unequal, Equal, Less, Greater };

// The field a step found while a print run keeps its job's objects: the
// run, the job and its list then, and the node. The node, its record, the
// record's name and the node's evaluation block are kept as they resolved
// when the far heap had made `changes` allocations and frees: while the count
// stands every address names the same bytes, so a slot that still holds the
// address kept for it is taken without resolving it again. What may change
// in place (the slots, the record's kind, its name's bytes and its type) is
// read at every run.
struct KeptField {
    unsigned generation = 0;  // none: nothing kept
    DWORD job = 0;
    FARPTR list = 0;  // the job's first object then
    FARPTR node = 0;
    std::uint64_t changes = 0;
    tagOBJNODE* node_at = nullptr;
    FARPTR record = 0;
    tagTPLOBJREC* record_at = nullptr;
    FARPTR name = 0;
    BlockBytes name_bytes;
    FARPTR eval = 0;
    tagEVALREC* eval_at = nullptr;
};

struct Step {
    Op op = Op::Number;
    Fn fn = Fn::Aggregate;
    Relation relation = Relation::Equal;
    double number = 0;
    std::string text;   // Text: the text; Field: the field's name
    std::string table;  // Field: the table named before !, or empty
    std::vector<int> parts;
    // Sum and Product: the sign before each part after the first (+ - * /).
    std::vector<char> signs;
    // Field: the node found while a print run keeps its job's objects.
    mutable KeptField kept;
};

// Whether a print run keeps its jobs' objects, and which run it is.
struct Kept {
    bool on = false;
    unsigned generation = 1;
};
Kept the_kept_fields;
Kept& kept_fields() {
    return the_kept_fields;
}

// How an aggregate accumulates, from the name its script starts with.
enum class Accumulate : unsigned char { Sum, Min, Max, Avg, Count, StdDev, Variance };

struct Program {
    bool formula = false;  // the text reads as a whole formula
    std::vector<Step> steps;
    int root = -1;
    Accumulate accumulate = Accumulate::Variance;
    // The field step when the whole formula is an aggregate (or another
    // call that gives its argument) of one field, the commonest script of
    // all: it runs without walking the tree.
    int aggregated_field = -1;
    std::string_view text;  // the text it was read from, as the store keeps it
};

Fn function_of(std::string_view name) {
    static constexpr std::pair<const char*, Fn> kNames[] = {
        {"now", Fn::Now},
        {"date", Fn::Date},
        {"date$", Fn::DateText},
        {"time$", Fn::TimeText},
        {"timevalue", Fn::TimeValue},
        {"datevalue", Fn::DateValue},
        {"page", Fn::Page},
        {"str$", Fn::Str},
        {"val", Fn::Val},
        {"len", Fn::Len},
        {"ucase$", Fn::UpperCase},
        {"lcase$", Fn::LowerCase},
        {"trim$", Fn::Trim},
        {"left$", Fn::Left},
        {"right$", Fn::Right},
        {"mid$", Fn::Mid},
        {"abs", Fn::Abs},
        {"int", Fn::Int},
        {"round", Fn::Round},
        {"iif", Fn::IIf},
        {"year", Fn::Year},
        {"month", Fn::Month},
        {"day", Fn::Day},
    };
    for (const auto& [n, fn] : kNames)
        if (win::text::equal_nocase(n, name)) return fn;
    return Fn::Aggregate;
}

// The aggregate a script's text names: the name before its first bracket,
// blanks before it skipped, without a Cond or Report ending.
Accumulate accumulate_of(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    const std::string lowered = lower(text.substr(0, text.find('(')));
    std::string_view head = lowered;
    for (const std::string_view suffix : {std::string_view("cond"), std::string_view("report")})
        if (head.size() > suffix.size() && head.substr(head.size() - suffix.size()) == suffix)
            head.remove_suffix(suffix.size());
    if (head == "sum") return Accumulate::Sum;
    if (head == "min") return Accumulate::Min;
    if (head == "max") return Accumulate::Max;
    if (head == "avg") return Accumulate::Avg;
    if (head == "count") return Accumulate::Count;
    if (head == "stddev") return Accumulate::StdDev;
    return Accumulate::Variance;
}

class Parser : Reader {
  public:
    explicit Parser(std::string_view s) : Reader(s) {}

    Program run() && {
        Program p;
        skip();
        p.root = expr();
        skip();
        p.formula = p.root >= 0 && pos_ == s_.size();
        p.steps = std::move(steps_);
        return p;
    }

  private:
    int step(Step s) {
        steps_.push_back(std::move(s));
        return static_cast<int>(steps_.size()) - 1;
    }
    static Step of(Op op, std::vector<int> parts) {
        Step s;
        s.op = op;
        s.parts = std::move(parts);
        return s;
    }

    int expr() {
        const Nesting level(depth_);
        if (level.too_deep()) return -1;
        return joined(Op::Or, &Parser::word, "Or", &Parser::conj);
    }
    int conj() { return joined(Op::And, &Parser::word, "And", &Parser::neg); }
    // Parts joined by a word or a symbol, from left to right.
    int joined(Op op, bool (Parser::*joins)(std::string_view), std::string_view by,
               int (Parser::*next)()) {
        const int v = (this->*next)();
        if (v < 0 || !(this->*joins)(by)) return v;
        Step s = of(op, {v});
        do {
            const int r = (this->*next)();
            if (r < 0) return -1;
            s.parts.push_back(r);
        } while ((this->*joins)(by));
        return step(std::move(s));
    }
    int neg() {
        if (word("Not")) {
            const Nesting level(depth_);
            if (level.too_deep()) return -1;
            const int v = neg();
            return v < 0 ? -1 : step(of(Op::Not, {v}));
        }
        return cmp();
    }
    int cmp() {
        const int v = concat();
        if (v < 0 || !next_is("<>=")) return v;
        static constexpr std::pair<const char*, Relation> kRelations[] = {
            {"<=", Relation::LessOrEqual}, {">=", Relation::GreaterOrEqual},
            {"<>", Relation::Unequal},     {"=", Relation::Equal},
            {"<", Relation::Less},         {">", Relation::Greater},
        };
        for (const auto& [text, relation] : kRelations) {
            if (!sym(text)) continue;
            const int r = concat();
            if (r < 0) return -1;
            Step s = of(Op::Compare, {v, r});
            s.relation = relation;
            return step(std::move(s));
        }
        return v;
    }
    int concat() { return joined(Op::Concat, &Parser::sym, "&", &Parser::add); }
    // Parts joined by either of two signs.
    template <class Next>
    int chain(Op op, const char* signs, Next next) {
        const int v = (this->*next)();
        if (v < 0) return v;
        Step s = of(op, {v});
        for (;;) {
            const char sign = sym({signs, 1}) ? signs[0] : sym({signs + 1, 1}) ? signs[1] : 0;
            if (!sign) break;
            const int r = (this->*next)();
            if (r < 0) return -1;
            s.parts.push_back(r);
            s.signs.push_back(sign);
        }
        return s.signs.empty() ? v : step(std::move(s));
    }
    int add() { return chain(Op::Sum, "+-", &Parser::mul); }
    int mul() { return chain(Op::Product, "*/", &Parser::unary); }
    int unary() {
        if (sym("-")) {
            const Nesting level(depth_);
            if (level.too_deep()) return -1;
            const int v = unary();
            return v < 0 ? -1 : step(of(Op::Negate, {v}));
        }
        return primary();
    }
    int primary() {
        skip();
        if (pos_ >= s_.size()) return -1;
        const char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            const int v = expr();
            return v >= 0 && sym(")") ? v : -1;
        }
        if (c == '"') {
            const std::size_t end = s_.find('"', pos_ + 1);
            if (end == std::string_view::npos) return -1;
            Step s;
            s.op = Op::Text;
            s.text = std::string(s_.substr(pos_ + 1, end - pos_ - 1));
            pos_ = end + 1;
            return step(std::move(s));
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            const std::size_t start = pos_;
            while (pos_ < s_.size() &&
                   (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.'))
                ++pos_;
            Step s;
            s.op = Op::Number;
            s.number = std::strtod(std::string(s_.substr(start, pos_ - start)).c_str(), nullptr);
            return step(std::move(s));
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = pos_;
            while (pos_ < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                    s_[pos_] == '-' || s_[pos_] == '$' || s_[pos_] == '%'))
                ++pos_;
            const std::string_view name = s_.substr(start, pos_ - start);
            if (pos_ < s_.size() && s_[pos_] == '!') {
                ++pos_;
                const std::size_t fs = pos_;
                while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) ||
                                            s_[pos_] == '_' || s_[pos_] == '-'))
                    ++pos_;
                return field(name, s_.substr(fs, pos_ - fs));
            }
            skip();
            if (pos_ < s_.size() && s_[pos_] == '(') return call(name);
            return field({}, name);
        }
        return -1;
    }
    int call(std::string_view name) {
        ++pos_;
        Step s;
        s.op = Op::Call;
        s.fn = function_of(name);
        if (!sym(")")) {
            do {
                const int a = expr();
                if (a < 0) return -1;
                s.parts.push_back(a);
            } while (sym(","));
            if (!sym(")")) return -1;
        }
        return step(std::move(s));
    }
    int field(std::string_view table, std::string_view name) {
        Step s;
        s.op = Op::Field;
        s.table = std::string(table);
        s.text = std::string(name);
        return step(std::move(s));
    }

    std::vector<Step> steps_;
    int depth_ = 0;  // levels of nesting being read
};

// The field step of a formula that is one call giving its one argument, a
// field; -1 for any other formula.
int aggregated_field_of(const Program& p) {
    if (!p.formula) return -1;
    const Step& root = p.steps[static_cast<std::size_t>(p.root)];
    if (root.op != Op::Call || root.fn != Fn::Aggregate || root.parts.size() != 1) return -1;
    const int arg = root.parts[0];
    return p.steps[static_cast<std::size_t>(arg)].op == Op::Field ? arg : -1;
}

// The programs of scripts' texts, each read the first time its text runs.
// The programs are kept by text, so a script changed in place is read
// afresh; when many texts have run the store starts again.
class ProgramStore {
  public:
    [[gnu::noinline]] const Program& of(std::string_view text) {
        if (const auto found = programs_.find(text); found != programs_.end()) return found->second;
        if (programs_.size() >= kMostPrograms || kept_bytes_ + text.size() > kMostBytes) {
            programs_.clear();
            kept_bytes_ = 0;
            ++generation_;
        }
        Program p = Parser(text).run();
        p.accumulate = accumulate_of(text);
        p.aggregated_field = aggregated_field_of(p);
        kept_bytes_ += text.size();
        const auto added = programs_.emplace(std::string(text), std::move(p)).first;
        added->second.text = added->first;
        return added->second;
    }
    // The program of the text in a script block. The program last found for
    // a block is looked at first, and taken while the block still holds its
    // text and the store has not started again.
    const Program& of_block(FARPTR block, std::string_view text) {
        BlockProgram& b = by_block_[(block >> 16 ^ block) % kBlocks];
        if (b.block == block && b.generation == generation_ &&
            b.program->text.size() == text.size() &&
            same_bytes(b.program->text.data(), text.data(), text.size()))
            return *b.program;
        const Program& p = of(text);
        b = BlockProgram{block, generation_, &p};
        return p;
    }

  private:
    static constexpr std::size_t kMostPrograms = 1024, kMostBytes = 1 << 22, kBlocks = 64;
    struct BlockProgram {
        FARPTR block = 0;
        unsigned generation = 0;
        const Program* program = nullptr;
    };

    TextMap<Program> programs_;
    std::size_t kept_bytes_ = 0;
    unsigned generation_ = 1;  // counts the starts, so no block's program is from before
    BlockProgram by_block_[kBlocks];
};

ProgramStore the_programs;
ProgramStore& programs() {
    return the_programs;
}

// Whether an object's record is a field the name (and table) find, and its
// type; `name_bytes` resolves the record's name block.
template <class NameBytes>
[[gnu::always_inline]] inline bool finds_record(const tagTPLOBJREC* r, std::string_view table,
                                                std::string_view name, SHORT& type,
                                                NameBytes name_bytes) {
    if (!r) return false;
    if (r->kind == kKindDbField) {
        auto* f = reinterpret_cast<const tagDBFIELDREC*>(r);
        if (!holds_name(name_bytes(f->name.v), name)) return false;
        if (!table.empty()) {
            auto* tn = static_cast<tagTABLENODE*>(far_resolve(f->tableId));
            tagTABLEREC* tr = tn ? tn->record.get() : nullptr;
            if (!tr || !win::text::equal_nocase(table_part(far_text(tr->name.v)), table))
                return false;
        }
        type = f->dataType;
        return true;
    }
    if (table.empty() &&
        (r->kind == kKindCalcField || r->kind == kKindBuiltIn || r->kind == kKindSummary)) {
        auto* f = reinterpret_cast<const tagCALCFIELDREC*>(r);
        if (!holds_name(name_bytes(f->name.v), name)) return false;
        type = f->dataType;
        return true;
    }
    return false;
}
[[gnu::always_inline]] inline bool finds(const tagOBJNODE* n, std::string_view table,
                                         std::string_view name, SHORT& type) {
    return finds_record(n->record.get(), table, name, type, bytes_of);
}

// Data fields and calculated fields have their names at the same place.
static_assert(offsetof(tagDBFIELDREC, name) == offsetof(tagCALCFIELDREC, name));

// Keeps the node a step found at `p`, with the blocks on the way to its name
// and value as they resolve now.
void keep_field(KeptField& k, const tagJOBREC* job, FARPTR p, tagOBJNODE* n) {
    k.generation = kept_fields().generation;
    k.job = job->jobId;
    k.list = job->objects.v;
    k.node = p;
    k.changes = far_changes();
    k.node_at = n;
    k.record = n->record.v;
    k.record_at = n->record.get();
    k.name = reinterpret_cast<const tagDBFIELDREC*>(k.record_at)->name.v;
    k.name_bytes = bytes_of(k.name);
    k.eval = n->eval.v;
    k.eval_at = n->eval.get();
}

// The evaluation block of the first field of the step's name in the job's
// objects and the field's type, or nullptr; the field found is kept with the
// step while a print run keeps the objects. Kept out of line, so that taking
// a kept field stays short.
[[gnu::noinline]] tagEVALREC* look_up_field(tagJOBREC* job, const Step& s, SHORT& type) {
    for (FARPTR p = job->objects.v; p;) {
        auto* n = static_cast<tagOBJNODE*>(far_resolve(p));
        if (!n) break;
        if (finds(n, s.table, s.text, type)) {
            if (kept_fields().on) keep_field(s.kept, job, p, n);
            return n->eval.get();
        }
        p = n->next.v;
    }
    return nullptr;
}

// Whether the kept field still has the step's name (and table), while
// nothing was allocated or freed since it was kept; its type and evaluation
// block then. Each slot on the way is compared with the address kept for it,
// and only one that changed in place is resolved.
[[gnu::always_inline]] inline bool kept_field_finds(const KeptField& k, const Step& s, SHORT& type,
                                                    tagEVALREC*& ev) {
    const tagOBJNODE* n = k.node_at;
    const tagTPLOBJREC* r = n->record.v == k.record ? k.record_at : n->record.get();
    const auto name_bytes = [&k](FARPTR name) {
        return name == k.name ? k.name_bytes : bytes_of(name);
    };
    if (!finds_record(r, s.table, s.text, type, name_bytes)) return false;
    ev = n->eval.v == k.eval ? k.eval_at : n->eval.get();
    return true;
}

// The evaluation block of the field of the step's name and its type, or
// nullptr when there is none or it has no evaluation block. While a print
// run keeps the objects, the field kept with the step is taken again while
// it still has the name (a step is kept only while the run keeps the
// objects, and each start and end of keeping is a new generation).
[[gnu::always_inline]] inline tagEVALREC* field_eval_of(tagJOBREC* job, const Step& s,
                                                        SHORT& type) {
    if (!job) return nullptr;
    KeptField& k = s.kept;
    if (k.generation == kept_fields().generation && k.job == job->jobId &&
        k.list == job->objects.v) {
        if (k.changes == far_changes()) {
            if (tagEVALREC* ev = nullptr; kept_field_finds(k, s, type, ev)) return ev;
        } else if (auto* n = static_cast<tagOBJNODE*>(far_resolve(k.node));
                   n && finds(n, s.table, s.text, type)) {
            keep_field(k, job, k.node, n);
            return n->eval.get();
        }
    }
    return look_up_field(job, s, type);
}

// Whether a field of the type gives its value as a text.
bool is_text_type(SHORT type) {
    return type == 1 || type == 2 || type == 10 || type == 16;
}

// Runs a program on the job's current record.
class Evaluator {
  public:
    Evaluator(tagJOBREC* job, const Program& p) : job_(job), p_(p) {}

    bool run(Value& out) {
        if (!p_.formula) return false;
        out = eval(p_.root);
        return ok_;
    }

    Value aggregate_arg;
    bool aggregate_cond = true;

  private:
    static Value num(double v) { return Value{false, v, {}}; }
    static Value txt(std::string s) { return Value{true, 0, std::move(s)}; }
    static Value truth(bool b) { return num(b ? -1 : 0); }
    static bool truthy(const Value& v) { return v.text ? !v.str.empty() : v.num != 0; }
    static std::string as_text(const Value& v) {
        if (v.text) return v.str;
        char b[64];
        std::snprintf(b, sizeof b, "%.15g", v.num);
        return b;
    }
    static double as_num(const Value& v) {
        return v.text ? std::strtod(v.str.c_str(), nullptr) : v.num;
    }
    // A count or position of characters: at least `least`, and no more than
    // any text can hold (a huge, infinite or missing number must not wrap).
    static std::size_t as_count(const Value& v, double least) {
        const double n = as_num(v);
        if (!(n >= least)) return static_cast<std::size_t>(least);
        return n >= 1e15 ? static_cast<std::size_t>(1e15) : static_cast<std::size_t>(n);
    }
    // A day serial's whole days, kept to the range the date arithmetic can
    // take (about 27 million years either way); beyond it, or no number, day 0.
    static long long as_day(const Value& v) {
        const double n = std::floor(as_num(v));
        return std::fabs(n) <= 1e10 ? static_cast<long long>(n) : 0;
    }

    Value eval(int at) {
        const Step& s = p_.steps[static_cast<std::size_t>(at)];
        switch (s.op) {
            case Op::Number:
                return num(s.number);
            case Op::Text:
                return txt(s.text);
            case Op::Field:
                return field(s);
            case Op::Call:
                return call(s);
            case Op::Not:
                return truth(!truthy(eval(s.parts[0])));
            case Op::Negate:
                return num(-as_num(eval(s.parts[0])));
            case Op::Compare:
                return compare(s);
            default:
                return fold(s);
        }
    }
    // Parts joined from left to right.
    Value fold(const Step& s) {
        Value v = eval(s.parts[0]);
        for (std::size_t i = 1; ok_ && i < s.parts.size(); ++i) {
            const Value r = eval(s.parts[i]);
            switch (s.op) {
                case Op::Or:
                    v = truth(truthy(v) || truthy(r));
                    break;
                case Op::And:
                    v = truth(truthy(v) && truthy(r));
                    break;
                case Op::Concat:
                    v = txt(as_text(v) + as_text(r));
                    break;
                case Op::Sum:
                    if (s.signs[i - 1] == '-')
                        v = num(as_num(v) - as_num(r));
                    else
                        v = v.text && r.text ? txt(v.str + r.str) : num(as_num(v) + as_num(r));
                    break;
                default:  // Product
                    if (s.signs[i - 1] == '*') {
                        v = num(as_num(v) * as_num(r));
                    } else {
                        const double d = as_num(r);
                        v = num(d == 0 ? 0 : as_num(v) / d);
                    }
                    break;
            }
        }
        return v;
    }
    Value compare(const Step& s) {
        const Value v = eval(s.parts[0]);
        const Value r = eval(s.parts[1]);
        int c;
        if (v.text && r.text)
            c = v.str < r.str ? -1 : v.str > r.str ? 1 : 0;
        else
            c = as_num(v) < as_num(r) ? -1 : as_num(v) > as_num(r) ? 1 : 0;
        switch (s.relation) {
            case Relation::Equal:
                return truth(c == 0);
            case Relation::Unequal:
                return truth(c != 0);
            case Relation::Less:
                return truth(c < 0);
            case Relation::Greater:
                return truth(c > 0);
            case Relation::LessOrEqual:
                return truth(c <= 0);
            default:
                return truth(c >= 0);
        }
    }
    Value call(const Step& s) {
        // Most calls have few arguments: those are kept on the stack.
        constexpr std::size_t kFew = 3;
        Value few[kFew];
        std::vector<Value> many;
        const std::size_t count = s.parts.size();
        Value* args = few;
        if (count > kFew) {
            many.resize(count);
            args = many.data();
        }
        for (std::size_t i = 0; i < count; ++i) {
            args[i] = eval(s.parts[i]);
            if (!ok_) return Value{};
        }
        const Value none;
        auto arg = [&](std::size_t i) -> const Value& { return i < count ? args[i] : none; };
        switch (s.fn) {
            case Fn::Now:
                return num(serial_now());
            case Fn::Date:
                return num(std::floor(serial_now()));
            case Fn::DateText: {
                const win::clock::DateTime t = win::clock::local_time();
                char b[64];
                std::snprintf(b, sizeof b, "%02d-%02d-%04d", t.month, t.day, t.year);
                return txt(b);
            }
            case Fn::TimeText: {
                const double now = serial_now();
                const long secs = std::lround((now - std::floor(now)) * 86400);
                char b[64];
                std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld", secs / 3600, (secs / 60) % 60,
                              secs % 60);
                return txt(b);
            }
            case Fn::TimeValue: {
                int h = 0, m = 0, sec = 0;
                std::sscanf(as_text(arg(0)).c_str(), "%d:%d:%d", &h, &m, &sec);
                return num((h * 3600 + m * 60 + sec) / 86400.0);
            }
            case Fn::DateValue:
            case Fn::Val:
                return num(as_num(arg(0)));
            case Fn::Page:
                return num(0);
            case Fn::Str:
                return txt(as_text(arg(0)));
            case Fn::Len:
                return num(static_cast<double>(as_text(arg(0)).size()));
            case Fn::UpperCase:
            case Fn::LowerCase: {
                std::string t = as_text(arg(0));
                for (char& ch : t)
                    ch = static_cast<char>(s.fn == Fn::UpperCase
                                               ? std::toupper(static_cast<unsigned char>(ch))
                                               : std::tolower(static_cast<unsigned char>(ch)));
                return txt(std::move(t));
            }
            case Fn::Trim: {
                std::string t = as_text(arg(0));
                while (!t.empty() && t.front() == ' ') t.erase(t.begin());
                while (!t.empty() && t.back() == ' ') t.pop_back();
                return txt(std::move(t));
            }
            case Fn::Left:
            case Fn::Right: {
                const std::string t = as_text(arg(0));
                const std::size_t k = std::min(t.size(), as_count(arg(1), 0));
                return txt(s.fn == Fn::Left ? t.substr(0, k) : t.substr(t.size() - k));
            }
            case Fn::Mid: {
                const std::string t = as_text(arg(0));
                const std::size_t from = as_count(arg(1), 1) - 1;
                const std::size_t k = count > 2 ? as_count(arg(2), 0) : t.size();
                return txt(from < t.size() ? t.substr(from, k) : std::string());
            }
            case Fn::Abs:
                return num(std::fabs(as_num(arg(0))));
            case Fn::Int:
                return num(std::floor(as_num(arg(0))));
            case Fn::Round: {
                const double p = std::pow(10.0, count > 1 ? as_num(arg(1)) : 0);
                return num(std::round(as_num(arg(0)) * p) / p);
            }
            case Fn::IIf:
                return truthy(arg(0)) ? arg(1) : arg(2);
            case Fn::Year:
            case Fn::Month:
            case Fn::Day: {
                // Day serial to the Gregorian date.
                const long long z = as_day(arg(0)) - 25569 + 719468;
                const long long era = (z >= 0 ? z : z - 146096) / 146097;
                const long long doe = z - era * 146097;
                const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
                const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
                const long long mp = (5 * doy + 2) / 153;
                const long long d = doy - (153 * mp + 2) / 5 + 1;
                const long long m = mp < 10 ? mp + 3 : mp - 9;
                const long long y = yoe + era * 400 + (m <= 2);
                return num(static_cast<double>(s.fn == Fn::Year ? y : s.fn == Fn::Month ? m : d));
            }
            case Fn::Aggregate:
                break;
        }
        // Aggregates give the argument's value for this record; the field that
        // holds the script accumulates it.
        aggregate_arg = arg(0);
        aggregate_cond = count > 1 ? truthy(arg(1)) : true;
        return arg(0);
    }
    // The value of the field the step names.
    Value field(const Step& s) {
        SHORT type = 0;
        // A field without its evaluation block has no value to give.
        const tagEVALREC* ev = field_eval_of(job_, s, type);
        if (!ev) return fail();
        if (is_text_type(type)) return txt(std::string(far_text(ev->text.v)));
        return num(ev->value);
    }
    Value fail() {
        ok_ = false;
        return Value{};
    }

    tagJOBREC* job_;
    const Program& p_;
    bool ok_ = true;
};

}  // namespace

int VKBSELECTJOB(tagJOBREC* job) {
    g_selected = job;
    return 1;
}

tagJOBREC* vkb_selected_job() {
    return g_selected;
}

namespace {

// The report filter's verdict into byte 24 of the print state: 0 keeps the
// record, 1 skips it.
void set_verdict(tagJOBREC* job, bool keep) {
    BYTE* state = job ? job->printState.get() : nullptr;
    if (state && far_size(job->printState.v) > 24) state[24] = keep ? 0 : 1;
}

// One record's value into an aggregate's evaluation block: the running sum
// (120), sum of squares (128) and count (136), and the value they give.
[[gnu::always_inline]] inline void accumulate(tagEVALREC* ev, Accumulate how, double x) {
    const bool first = ev->counter == 0;
    ev->counter = static_cast<SHORT>(ev->counter + 1);
    if (how == Accumulate::Min) {
        ev->work1 = first ? x : std::min<double>(ev->work1, x);
    } else if (how == Accumulate::Max) {
        ev->work1 = first ? x : std::max<double>(ev->work1, x);
    } else {
        ev->work1 = ev->work1 + x;
        ev->work2 = ev->work2 + x * x;
    }
    const double n = ev->counter;
    if (how == Accumulate::Sum || how == Accumulate::Min || how == Accumulate::Max) {
        ev->value = ev->work1;
    } else if (how == Accumulate::Avg) {
        ev->value = ev->work1 / n;
    } else if (how == Accumulate::Count) {
        ev->value = n;
    } else {
        const double var = n > 1 ? (ev->work2 - ev->work1 * ev->work1 / n) / (n - 1) : 0;
        ev->value = how == Accumulate::StdDev ? std::sqrt(std::max(var, 0.0)) : var;
    }
}

// Runs a script that is an aggregate of one field: 1 and `x` the field's
// value when it is a number, 0 when the field is not there or has no value,
// -1 when its value is a text and the script must run in full.
int aggregated_number(tagJOBREC* job, const Program& program, double& x) {
    SHORT type = 0;
    const Step& s = program.steps[static_cast<std::size_t>(program.aggregated_field)];
    const tagEVALREC* ev = field_eval_of(job, s, type);
    if (!ev) return 0;
    if (is_text_type(type)) return -1;
    x = ev->value;
    return 1;
}

// Runs a script by walking its tree; the value goes where VKBRUNSCRIPT says.
// Kept out of line, so that the runs that need no walk stay short.
[[gnu::noinline]] int run_in_full(tagJOBREC* job, const Program& program, tagOBJNODE* node) {
    Evaluator e(job, program);
    Value v;
    const bool ok = e.run(v);
    if (!node) {
        set_verdict(job, ok && (v.text ? !v.str.empty() : v.num != 0));
        return ok ? 1 : 0;
    }
    tagEVALREC* ev = node->eval.get();
    if (!ev || !ok) return 0;
    if (ev->aggFlag == 0x8000) {
        if (!e.aggregate_cond) return 1;
        const Value& a = e.aggregate_arg;
        accumulate(ev, program.accumulate, a.text ? std::strtod(a.str.c_str(), nullptr) : a.num);
        return 1;
    }
    if (v.text) {
        far_free(ev->text.v);
        ev->text.v = far_strdup(v.str);
    } else {
        ev->value = v.num;
    }
    return 1;
}

}  // namespace

// Runs a compiled script: with a node, the field's value goes into its
// evaluation block (aggregates accumulate their argument when the condition
// holds); without, the report filter's verdict goes into the print state.
int VKBRUNSCRIPT(tagJOBREC* job, FARPTR compiled, tagOBJNODE* node) {
    const auto* code = static_cast<const BYTE*>(far_resolve(compiled));
    if (!code || far_size(compiled) < 6) return 0;
    const std::size_t len = std::min<std::size_t>(peek<WORD>(code, 4), far_size(compiled) - 6);
    const std::string_view text(reinterpret_cast<const char*>(code + 6), len);
    const Program& program = programs().of_block(compiled, text);
    double x = 0;
    if (const int got = program.aggregated_field >= 0 ? aggregated_number(job, program, x) : -1;
        got >= 0) {
        if (!node) {
            set_verdict(job, got && x != 0);
            return got;
        }
        tagEVALREC* ev = node->eval.get();
        if (!ev || !got) return 0;
        if (ev->aggFlag == 0x8000)
            accumulate(ev, program.accumulate, x);
        else
            ev->value = x;
        return 1;
    }
    return run_in_full(job, program, node);
}

namespace {

// Runs the script in full and, while the run keeps the objects, keeps what
// it found when it is an aggregate of one number field, or that it runs in
// full otherwise. Kept out of line, so that taking what is kept stays short.
[[gnu::noinline]] int run_and_keep(tagJOBREC* job, FARPTR compiled, tagOBJNODE* node,
                                   KeptScript& kept) {
    kept = KeptScript{};
    const int result = VKBRUNSCRIPT(job, compiled, node);
    if (!job || !node || !kept_fields().on) return result;
    kept.compiled = compiled;
    kept.changes = far_changes();
    kept.scripts = vkb_script_changes;
    kept.generation = kept_fields().generation;
    kept.job = job;
    kept.node = node;
    kept.inFull = true;
    const auto* code = static_cast<const BYTE*>(far_resolve(compiled));
    if (!result || !code || far_size(compiled) < 6) return result;
    const std::size_t len = std::min<std::size_t>(peek<WORD>(code, 4), far_size(compiled) - 6);
    const Program& program =
        programs().of_block(compiled, {reinterpret_cast<const char*>(code + 6), len});
    if (program.aggregated_field < 0) return result;
    const Step& step = program.steps[static_cast<std::size_t>(program.aggregated_field)];
    const KeptField& f = step.kept;
    tagEVALREC* ev = node->eval.get();
    // A field named with its table is found by its table's name too: that
    // is looked at every time.
    if (!step.table.empty() || f.generation != kept_fields().generation || f.job != job->jobId ||
        f.list != job->objects.v || f.changes != far_changes() || !f.record_at || !f.eval_at ||
        !ev || is_text_type(reinterpret_cast<const tagDBFIELDREC*>(f.record_at)->dataType))
        return result;
    kept.list = job->objects.v;
    kept.field = f.node_at;
    kept.fieldRecord = f.record;
    kept.fieldRecordAt = reinterpret_cast<const tagDBFIELDREC*>(f.record_at);
    kept.fieldKind = f.record_at->kind;
    kept.fieldName = f.name;
    kept.fieldEval = f.eval;
    kept.value = f.eval_at;
    kept.nodeEval = node->eval.v;
    kept.eval = ev;
    kept.accumulate = static_cast<unsigned char>(program.accumulate);
    kept.inFull = false;
    return result;
}

}  // namespace

int vkb_run_kept(tagJOBREC* job, FARPTR compiled, tagOBJNODE* node, KeptScript& kept) {
    if (compiled && kept.compiled == compiled && kept.node == node && kept.job == job &&
        kept.changes == far_changes() && kept.scripts == vkb_script_changes &&
        kept.generation == kept_fields().generation) {
        if (kept.inFull) return VKBRUNSCRIPT(job, compiled, node);
        // The field's record resolves as it did; the slots on the way, its
        // kind, its name slot and its type are read again, and a field that
        // now gives a text runs in full.
        const tagDBFIELDREC* f = kept.fieldRecordAt;
        if (job->objects.v == kept.list && kept.field->record.v == kept.fieldRecord &&
            kept.field->eval.v == kept.fieldEval && node->eval.v == kept.nodeEval &&
            f->obj.kind == kept.fieldKind && f->name.v == kept.fieldName &&
            !is_text_type(f->dataType)) {
            const double x = kept.value->value;
            if (kept.eval->aggFlag == 0x8000)
                accumulate(kept.eval, static_cast<Accumulate>(kept.accumulate), x);
            else
                kept.eval->value = x;
            return 1;
        }
    }
    return run_and_keep(job, compiled, node, kept);
}

int VKBWRITESCRIPT(ScriptFile& file, FARPTR text, FARPTR compiled) {
    const std::string_view t = far_text(text);
    const DWORD tn = static_cast<DWORD>(t.size());
    const DWORD cn = static_cast<DWORD>(far_size(compiled));
    file.write(&tn, 4);
    if (tn) file.write(t.data(), tn);
    file.write(&cn, 4);
    if (cn) file.write(far_resolve(compiled), cn);
    return 1;
}

unsigned vkb_script_changes = 0;

int VKBREADSCRIPT(ScriptFile& file, FARPTR* text, FARPTR* compiled) {
    ++vkb_script_changes;
    *text = 0;
    *compiled = 0;
    DWORD tn = 0, cn = 0;
    if (!file.read(&tn, 4) || tn > file.remaining()) return 0;
    std::string t(tn, '\0');
    if (tn && !file.read(t.data(), tn)) return 0;
    if (!file.read(&cn, 4) || cn > file.remaining()) return 0;
    FARPTR c = 0;
    if (cn) {
        c = far_alloc(cn);
        if (!file.read(far_resolve(c), cn)) {
            far_free(c);
            return 0;
        }
    }
    *text = tn ? far_strdup(t) : 0;
    *compiled = c;
    return 1;
}

int VKBFREESCRIPT(FARPTR compiled) {
    ++vkb_script_changes;
    far_free(compiled);
    return 1;
}

void vkb_keep_fields(bool keep) {
    Kept& k = kept_fields();
    k.on = keep;
    ++k.generation;
}

int vkb_compile(tagJOBREC* job, std::string_view script, std::string* error) {
    ++vkb_script_changes;
    return Compiler(job, script).run(error);
}

}  // namespace rpt
