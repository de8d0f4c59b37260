// VKB, the script store: the small expression language of calculated fields,
// filters and aggregates, its compiled form and its file form.
//
// Script language: numbers, "texts", field references (name or
// table!field), + - * / & ( ), comparisons (= <> < > <= >=), And, Or, Not,
// and calls of the built-in functions below (aggregates included).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reporting/modules.h"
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
                if (!win::text::equal_nocase(far_text(f->name.v), name)) continue;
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
                if (win::text::equal_nocase(far_text(f->name.v), name))
                    return f->dataType > 0 ? f->dataType : kReal;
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

class Evaluator : Reader {
  public:
    Evaluator(tagJOBREC* job, std::string_view s) : Reader(s), job_(job) {}

    bool run(Value& out) {
        skip();
        out = expr();
        skip();
        return ok_ && pos_ == s_.size();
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

    Value expr() {
        const Nesting level(depth_);
        if (level.too_deep()) return fail();
        Value v = conj();
        while (ok_ && word("Or")) {
            const Value r = conj();
            v = truth(truthy(v) || truthy(r));
        }
        return v;
    }
    Value conj() {
        Value v = neg();
        while (ok_ && word("And")) {
            const Value r = neg();
            v = truth(truthy(v) && truthy(r));
        }
        return v;
    }
    Value neg() {
        if (word("Not")) {
            const Nesting level(depth_);
            if (level.too_deep()) return fail();
            return truth(!truthy(neg()));
        }
        return cmp();
    }
    Value cmp() {
        Value v = concat();
        if (!next_is("<>=")) return v;
        for (const char* op : {"<=", ">=", "<>", "=", "<", ">"}) {
            if (!sym(op)) continue;
            const Value r = concat();
            int c;
            if (v.text && r.text)
                c = v.str < r.str ? -1 : v.str > r.str ? 1 : 0;
            else
                c = as_num(v) < as_num(r) ? -1 : as_num(v) > as_num(r) ? 1 : 0;
            const std::string o = op;
            if (o == "=") return truth(c == 0);
            if (o == "<>") return truth(c != 0);
            if (o == "<") return truth(c < 0);
            if (o == ">") return truth(c > 0);
            if (o == "<=") return truth(c <= 0);
            return truth(c >= 0);
        }
        return v;
    }
    Value concat() {
        Value v = add();
        while (ok_ && sym("&")) {
            const Value r = add();
            v = txt(as_text(v) + as_text(r));
        }
        return v;
    }
    Value add() {
        Value v = mul();
        for (;;) {
            if (sym("+")) {
                const Value r = mul();
                v = v.text && r.text ? txt(v.str + r.str) : num(as_num(v) + as_num(r));
            } else if (sym("-")) {
                v = num(as_num(v) - as_num(mul()));
            } else {
                return v;
            }
        }
    }
    Value mul() {
        Value v = unary();
        for (;;) {
            if (sym("*")) {
                v = num(as_num(v) * as_num(unary()));
            } else if (sym("/")) {
                const double d = as_num(unary());
                v = num(d == 0 ? 0 : as_num(v) / d);
            } else {
                return v;
            }
        }
    }
    Value unary() {
        if (sym("-")) {
            const Nesting level(depth_);
            if (level.too_deep()) return fail();
            return num(-as_num(unary()));
        }
        return primary();
    }
    Value primary() {
        skip();
        if (pos_ >= s_.size()) return fail();
        const char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            Value v = expr();
            if (!sym(")")) return fail();
            return v;
        }
        if (c == '"') {
            const std::size_t end = s_.find('"', pos_ + 1);
            if (end == std::string_view::npos) return fail();
            Value v = txt(std::string(s_.substr(pos_ + 1, end - pos_ - 1)));
            pos_ = end + 1;
            return v;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            const std::size_t start = pos_;
            while (pos_ < s_.size() &&
                   (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.'))
                ++pos_;
            return num(std::strtod(std::string(s_.substr(start, pos_ - start)).c_str(), nullptr));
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
        return fail();
    }
    Value call(std::string_view name) {
        ++pos_;
        std::vector<Value> args;
        if (!sym(")")) {
            do args.push_back(expr());
            while (ok_ && sym(","));
            if (!sym(")")) return fail();
        }
        auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Value{}; };
        const std::string lowered = lower(name);
        const std::string_view n = lowered;
        if (n == "now") return num(serial_now());
        if (n == "date") return num(std::floor(serial_now()));
        if (n == "date$") {
            const win::clock::DateTime t = win::clock::local_time();
            char b[64];
            std::snprintf(b, sizeof b, "%02d-%02d-%04d", t.month, t.day, t.year);
            return txt(b);
        }
        if (n == "time$") {
            const double now = serial_now();
            const long secs = std::lround((now - std::floor(now)) * 86400);
            char b[64];
            std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld", secs / 3600, (secs / 60) % 60,
                          secs % 60);
            return txt(b);
        }
        if (n == "timevalue") {
            int h = 0, m = 0, sec = 0;
            std::sscanf(as_text(arg(0)).c_str(), "%d:%d:%d", &h, &m, &sec);
            return num((h * 3600 + m * 60 + sec) / 86400.0);
        }
        if (n == "datevalue") return num(as_num(arg(0)));
        if (n == "page") return num(0);
        if (n == "str$") return txt(as_text(arg(0)));
        if (n == "val") return num(as_num(arg(0)));
        if (n == "len") return num(static_cast<double>(as_text(arg(0)).size()));
        if (n == "ucase$" || n == "lcase$") {
            std::string t = as_text(arg(0));
            for (char& ch : t)
                ch =
                    static_cast<char>(n == "ucase$" ? std::toupper(static_cast<unsigned char>(ch))
                                                    : std::tolower(static_cast<unsigned char>(ch)));
            return txt(t);
        }
        if (n == "trim$") {
            std::string t = as_text(arg(0));
            while (!t.empty() && t.front() == ' ') t.erase(t.begin());
            while (!t.empty() && t.back() == ' ') t.pop_back();
            return txt(t);
        }
        if (n == "left$" || n == "right$") {
            const std::string t = as_text(arg(0));
            const std::size_t k =
                std::min(t.size(), static_cast<std::size_t>(std::max(0.0, as_num(arg(1)))));
            return txt(n == "left$" ? t.substr(0, k) : t.substr(t.size() - k));
        }
        if (n == "mid$") {
            const std::string t = as_text(arg(0));
            const std::size_t from = static_cast<std::size_t>(std::max(1.0, as_num(arg(1)))) - 1;
            const std::size_t k = args.size() > 2
                                      ? static_cast<std::size_t>(std::max(0.0, as_num(arg(2))))
                                      : t.size();
            return txt(from < t.size() ? t.substr(from, k) : std::string());
        }
        if (n == "abs") return num(std::fabs(as_num(arg(0))));
        if (n == "int") return num(std::floor(as_num(arg(0))));
        if (n == "round") {
            const double p = std::pow(10.0, args.size() > 1 ? as_num(arg(1)) : 0);
            return num(std::round(as_num(arg(0)) * p) / p);
        }
        if (n == "iif") return truthy(arg(0)) ? arg(1) : arg(2);
        if (n == "year" || n == "month" || n == "day") {
            // Day serial to the Gregorian date.
            const long long z = static_cast<long long>(std::floor(as_num(arg(0)))) - 25569 + 719468;
            const long long era = (z >= 0 ? z : z - 146096) / 146097;
            const long long doe = z - era * 146097;
            const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
            const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
            const long long mp = (5 * doy + 2) / 153;
            const long long d = doy - (153 * mp + 2) / 5 + 1;
            const long long m = mp < 10 ? mp + 3 : mp - 9;
            const long long y = yoe + era * 400 + (m <= 2);
            return num(static_cast<double>(n == "year" ? y : n == "month" ? m : d));
        }
        // Aggregates give the argument's value for this record; the field that
        // holds the script accumulates it.
        aggregate_arg = arg(0);
        aggregate_cond = args.size() > 1 ? truthy(arg(1)) : true;
        return arg(0);
    }
    Value field(std::string_view table, std::string_view name) {
        for (tagOBJNODE* n = job_ ? job_->objects.get() : nullptr; n; n = n->next.get()) {
            tagTPLOBJREC* r = n->record.get();
            if (!r) continue;
            FARPTR fname = 0;
            SHORT type = 0;
            if (r->kind == kKindDbField) {
                auto* f = reinterpret_cast<tagDBFIELDREC*>(r);
                if (!table.empty()) {
                    auto* tn = static_cast<tagTABLENODE*>(far_resolve(f->tableId));
                    tagTABLEREC* tr = tn ? tn->record.get() : nullptr;
                    if (!tr || !win::text::equal_nocase(table_part(far_text(tr->name.v)), table))
                        continue;
                }
                fname = f->name.v;
                type = f->dataType;
            } else if (table.empty() && (r->kind == kKindCalcField || r->kind == kKindBuiltIn ||
                                         r->kind == kKindSummary)) {
                auto* f = reinterpret_cast<tagCALCFIELDREC*>(r);
                fname = f->name.v;
                type = f->dataType;
            } else {
                continue;
            }
            if (!win::text::equal_nocase(far_text(fname), name)) continue;
            tagEVALREC* ev = n->eval.get();
            if (type == 1 || type == 2 || type == 10 || type == 16)
                return txt(std::string(far_text(ev->text.v)));
            return num(ev->value);
        }
        return fail();
    }
    Value fail() {
        ok_ = false;
        return Value{};
    }

    tagJOBREC* job_;
    int depth_ = 0;  // levels of nesting being read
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

// Runs a compiled script: with a node, the field's value goes into its
// evaluation block (aggregates accumulate); without, the report filter's
// verdict goes into byte 24 of the print state (non-zero skips the record).
int VKBRUNSCRIPT(tagJOBREC* job, FARPTR compiled, tagOBJNODE* node) {
    const auto* code = static_cast<const BYTE*>(far_resolve(compiled));
    if (!code || far_size(compiled) < 6) return 0;
    const std::size_t len = std::min<std::size_t>(peek<WORD>(code, 4), far_size(compiled) - 6);
    const std::string_view text(reinterpret_cast<const char*>(code + 6), len);
    Evaluator e(job, text);
    Value v;
    const bool ok = e.run(v);
    if (!node) {
        BYTE* state = job ? job->printState.get() : nullptr;
        if (state && far_size(job->printState.v) > 24)
            state[24] = ok && (v.text ? !v.str.empty() : v.num != 0) ? 0 : 1;
        return ok ? 1 : 0;
    }
    tagEVALREC* ev = node->eval.get();
    if (!ev || !ok) return 0;
    if (ev->aggFlag == 0x8000) {
        // Aggregates: running sum (120), sum of squares (128) and count (136).
        if (!e.aggregate_cond) return 1;
        const Value& a = e.aggregate_arg;
        const double x = a.text ? std::strtod(a.str.c_str(), nullptr) : a.num;
        std::string_view s = text;
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        const std::string lowered = lower(s.substr(0, s.find('(')));
        std::string_view head = lowered;
        for (const std::string_view suffix : {std::string_view("cond"), std::string_view("report")})
            if (head.size() > suffix.size() && head.substr(head.size() - suffix.size()) == suffix)
                head.remove_suffix(suffix.size());
        const bool first = ev->counter == 0;
        ev->counter = static_cast<SHORT>(ev->counter + 1);
        if (head == "min") {
            ev->work1 = first ? x : std::min<double>(ev->work1, x);
        } else if (head == "max") {
            ev->work1 = first ? x : std::max<double>(ev->work1, x);
        } else {
            ev->work1 = ev->work1 + x;
            ev->work2 = ev->work2 + x * x;
        }
        const double n = ev->counter;
        if (head == "sum" || head == "min" || head == "max") {
            ev->value = ev->work1;
        } else if (head == "avg") {
            ev->value = ev->work1 / n;
        } else if (head == "count") {
            ev->value = n;
        } else {
            const double var = n > 1 ? (ev->work2 - ev->work1 * ev->work1 / n) / (n - 1) : 0;
            ev->value = head == "stddev" ? std::sqrt(std::max(var, 0.0)) : var;
        }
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

int VKBREADSCRIPT(ScriptFile& file, FARPTR* text, FARPTR* compiled) {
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
    far_free(compiled);
    return 1;
}

int vkb_compile(tagJOBREC* job, std::string_view script, std::string* error) {
    return Compiler(job, script).run(error);
}

}  // namespace rpt
