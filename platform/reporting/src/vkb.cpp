// VKB, the script store: the small expression language of calculated fields,
// filters and aggregates, its compiled form and its file form.
//
// Script language: numbers, "texts", field references (name or
// table!field), + - * / & ( ), comparisons (= <> < > <= >=), And, Or, Not,
// and calls of the built-in functions below (aggregates included).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "reporting/modules.h"

namespace rpt {
namespace {

tagJOBREC* g_selected = nullptr;

constexpr int kText = 10, kInteger = 3, kReal = 7, kLogical = 11, kDate = 12;

bool ieq(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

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

class Compiler {
  public:
    Compiler(tagJOBREC* job, std::string_view s) : job_(job), s_(s) {}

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
    void skip() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    bool word(const char* w) {
        skip();
        const std::size_t n = std::strlen(w);
        if (pos_ + n <= s_.size() && ieq(s_.substr(pos_, n), w) &&
            (pos_ + n == s_.size() ||
             !(std::isalnum(static_cast<unsigned char>(s_[pos_ + n])) || s_[pos_ + n] == '_'))) {
            pos_ += n;
            return true;
        }
        return false;
    }
    bool sym(const char* w) {
        skip();
        const std::size_t n = std::strlen(w);
        if (s_.substr(pos_, n) == w) {
            pos_ += n;
            return true;
        }
        return false;
    }
    int expr() {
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
        if (word("Not")) return neg() < 0 ? -1 : kLogical;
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
        if (sym("-")) return unary() < 0 ? -1 : kReal;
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
            if (ieq(k.name, name)) f = &k;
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
                if (!ieq(far_text(f->name.v), name)) continue;
                if (!table.empty()) {
                    auto* tn = static_cast<tagTABLENODE*>(far_resolve(f->tableId));
                    tagTABLEREC* tr = tn ? tn->record.get() : nullptr;
                    if (!tr || !ieq(table_part(far_text(tr->name.v)), table)) continue;
                }
                return f->dataType > 0 ? f->dataType : kReal;
            }
            if (table.empty() &&
                (r->kind == kKindCalcField || r->kind == kKindBuiltIn || r->kind == kKindSummary)) {
                auto* f = reinterpret_cast<tagCALCFIELDREC*>(r);
                if (ieq(far_text(f->name.v), name)) return f->dataType > 0 ? f->dataType : kReal;
            }
        }
        return bad("Unknown field: " + (table.empty() ? std::string() : std::string(table) + "!") +
                   std::string(name));
    }

    tagJOBREC* job_;
    std::string_view s_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

int VKBSELECTJOB(tagJOBREC* job) {
    g_selected = job;
    return 1;
}

tagJOBREC* vkb_selected_job() {
    return g_selected;
}

int VKBRUNSCRIPT(tagJOBREC*, FARPTR, tagOBJNODE*) {
    return 0;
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
