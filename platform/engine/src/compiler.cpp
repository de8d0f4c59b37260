// The compiler of the procedure language: one pass per source line, straight
// to object code, with a stack of open IF, WHILE and FOR blocks across lines.
#include <cctype>
#include <cstring>
#include <map>
#include <optional>

#include "engine/program.h"
#include "engine/dynamic_array.h"

namespace engine {

namespace {

// Identifier text is stored in upper case, which lets keywords match in any case. String text has
// its outer quotes removed and doubled quotes reduced, and number is filled only for Number
// tokens.
struct Token {
    enum Kind { End, Ident, Number, String, Sym } kind = End;
    std::string text;
    double number = 0;
};

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Lines end at a newline or a field mark, even within quotes. The returned views point into
// source. A final newline adds no extra line, so "a\nb\n" gives two lines, but a final field mark
// does leave an empty last line. Empty source gives one empty line.
std::vector<std::string_view> split_lines(std::string_view source) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= source.size(); ++i) {
        if (i == source.size() || source[i] == '\n' || source[i] == engine::FIELD_MARK) {
            std::string_view line = source.substr(start, i - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines.push_back(line);
            start = i + 1;
        }
    }
    if (lines.size() > 1 && lines.back().empty() && !source.empty() && source.back() == '\n')
        lines.pop_back();
    return lines;
}

// An open block waiting for its closing statement. If uses jf and ends, While uses jf and loop,
// and For uses jf, loop and the three local slots. The line is that of the opening statement, for
// the error about an unclosed block.
struct Block {
    enum Kind { If, While, For } kind;
    std::size_t jf = 0;  // offset of the pending false-jump operand, 0 = none
    std::vector<std::size_t> ends;
    std::size_t loop = 0;
    std::uint16_t var = 0, limit = 0, step = 0;
    int line = 0;
};

// Compiles one procedure: construct it, then call run once, since run moves the program out. Each
// line is tokenized into toks_, and the statement methods read it through pos_ while they append
// bytes to prog_.code. Expressions emit operands before their operator, for a stack machine. Jumps
// forward are written with a dummy target and filled in when the block's later statements are
// reached. The first error throws a CompileError with the current line number.
class Compiler {
  public:
    Compiler(std::string_view name, std::string_view source) {
        prog_.name = upper(name);
        // lines_ holds views into the caller's source, which must stay alive until run has
        // returned.
        lines_ = split_lines(source);
        prog_.source = engine::join(lines_, engine::FIELD_MARK);
        // Reserve the header first, so that every offset taken later already counts these bytes.
        prog_.code.assign(kCodeHeader, 0);
    }

    Program run() {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            line_no_ = static_cast<int>(i + 1);
            // Each source line gets one entry, also when it is blank or a comment.
            // line_instruction overwrites kNoCode for lines that start code of their own.
            prog_.line_map.push_back(kNoCode);
            compile_line(lines_[i]);
        }
        if (!blocks_.empty()) {
            // Report the line that opened the innermost unclosed block, not the last line of the
            // source.
            line_no_ = blocks_.back().line;
            fail(blocks_.back().kind == Block::If      ? "IF without END IF"
                 : blocks_.back().kind == Block::While ? "WHILE without END WHILE"
                                                       : "FOR without NEXT");
        }
        // Running off the last line returns no values. This also gives a jump patched to the end
        // of the code an instruction to land on.
        emit(OP_RET);
        emit(0);
        if (prog_.code.size() > 0xFFFF) fail("Procedure too large");
        if (prog_.locals.size() > kMaxLocals) fail("Too many variables");
        // The header counts can be written only now, because any line may add locals. Bytes 1 and
        // 2 hold the number of locals, hidden loop variables included, and bytes 3 and 4 the
        // number of parameters.
        put16(1, static_cast<std::uint16_t>(prog_.locals.size()));
        put16(3, prog_.params);
        build_symbols();
        return std::move(prog_);
    }

  private:
    [[noreturn]] void fail(const std::string& text) { throw CompileError{line_no_, text}; }

    // ---- tokens of the current line
    void tokenize(std::string_view line) {
        toks_.clear();
        std::size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
                std::size_t j = i + 1;
                while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) ||
                                           line[j] == '_' || line[j] == '.'))
                    ++j;
                toks_.push_back({Token::Ident, upper(line.substr(i, j - i)), 0});
                i = j;
            } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                       (c == '.' && i + 1 < line.size() &&
                        std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
                std::size_t j = i;
                while (j < line.size() &&
                       (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == '.'))
                    ++j;
                // The text keeps the spelling from the source, while t.number is the value that
                // primary puts into the code.
                Token t{Token::Number, std::string(line.substr(i, j - i)), 0};
                t.number = std::strtod(t.text.c_str(), nullptr);
                toks_.push_back(std::move(t));
                i = j;
            } else if (c == '"' || c == '\'') {
                std::string s;
                std::size_t j = i + 1;
                for (;;) {
                    if (j >= line.size()) fail("Unterminated string");
                    // The same quote twice stands for one quote character, and the other kind of
                    // quote needs no doubling: "a""b" gives a"b, and "it's" stays as it is.
                    if (line[j] == c) {
                        if (j + 1 < line.size() && line[j + 1] == c) {
                            s.push_back(c);
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    s.push_back(line[j++]);
                }
                // string_constant writes the length in 16 bits, so a longer string could not be
                // encoded.
                if (s.size() > 0xFFFF) fail("String too long");
                toks_.push_back({Token::String, std::move(s), 0});
                i = j + 1;
            } else {
                static const char* two[] = {"<>", "<=", ">="};
                std::string sym(1, c);
                // Try the two-character symbols first, so that <= becomes one token and not <
                // followed by =.
                for (const char* t : two)
                    if (line.substr(i, 2) == t) sym = t;
                if (std::strchr("+-*/:=<>()[],@", c) == nullptr)
                    fail(std::string("Unexpected character '") + c + "'");
                toks_.push_back({Token::Sym, sym, 0});
                i += sym.size();
            }
        }
        // The End token stops the parser at the end of the line. next does not move past it, so
        // peek has a token to return even after a statement that breaks off early.
        toks_.push_back({Token::End, "", 0});
        pos_ = 0;
    }

    const Token& peek() const { return toks_[pos_]; }
    Token next() { return toks_[pos_ == toks_.size() - 1 ? pos_ : pos_++]; }
    bool is_sym(const char* s) const { return peek().kind == Token::Sym && peek().text == s; }
    bool is_word(const char* s) const { return peek().kind == Token::Ident && peek().text == s; }
    bool accept_sym(const char* s) {
        if (!is_sym(s)) return false;
        ++pos_;
        return true;
    }
    bool accept_word(const char* s) {
        if (!is_word(s)) return false;
        ++pos_;
        return true;
    }
    void expect_sym(const char* s) {
        if (!accept_sym(s)) fail(std::string("Expected ") + s);
    }
    void expect_word(const char* s) {
        if (!accept_word(s)) fail(std::string("Expected ") + s);
    }
    void expect_end() {
        if (peek().kind != Token::End) fail("Unexpected '" + peek().text + "'");
    }
    std::string ident() {
        if (peek().kind != Token::Ident) fail("Expected a name");
        return next().text;
    }

    // ---- code
    void emit(std::uint8_t b) { prog_.code.push_back(b); }
    void emit16(std::uint16_t v) {
        emit(static_cast<std::uint8_t>(v & 0xFF));
        emit(static_cast<std::uint8_t>(v >> 8));
    }
    void put16(std::size_t at, std::uint16_t v) {
        prog_.code[at] = static_cast<std::uint8_t>(v & 0xFF);
        prog_.code[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    // Code offsets are stored in 16 bits. Checking the size here stops a jump target or line map
    // entry from being cut short before run makes its final check.
    std::uint16_t here() {
        if (prog_.code.size() > 0xFFFF) fail("Procedure too large");
        return static_cast<std::uint16_t>(prog_.code.size());
    }
    // Returns the offset of the operand, not of the opcode, which is what patch expects. Targets
    // are absolute offsets into prog_.code, header included.
    std::size_t jump(Op op, std::uint16_t target = 0) {
        emit(op);
        const std::size_t at = prog_.code.size();
        emit16(target);
        return at;
    }
    void patch(std::size_t at) { put16(at, here()); }
    // Records where the line's code starts and emits the line number into the code. It has to come
    // before the statement's other instructions, or the map entry would point into the middle of
    // them.
    void line_instruction() {
        prog_.line_map.back() = here();
        emit(OP_LINE);
        emit16(static_cast<std::uint16_t>(line_no_));
    }

    // ---- variables
    struct Var {
        bool common = false;
        std::uint16_t block = 0, index = 0;
    };
    // Finds the slot of a name or adds a new one. Slots are numbered from 0 in order of first use,
    // and a variable needs no declaration.
    std::uint16_t local(const std::string& name) {
        for (std::size_t i = 0; i < prog_.locals.size(); ++i)
            if (prog_.locals[i] == name) return static_cast<std::uint16_t>(i);
        prog_.locals.push_back(name);
        return static_cast<std::uint16_t>(prog_.locals.size() - 1);
    }
    // Common names are looked up first; any other name becomes a local. This is why common refuses
    // a name that already has a local slot: earlier lines would use one variable and later lines
    // another.
    Var var(const std::string& name) {
        if (auto it = commons_.find(name); it != commons_.end()) return it->second;
        return {false, 0, local(name)};
    }
    void load(const Var& v) {
        emit(v.common ? OP_LOADC : OP_LOADL);
        if (v.common) emit16(v.block);
        emit16(v.index);
    }
    void store(const Var& v) {
        emit(v.common ? OP_STOREC : OP_STOREL);
        if (v.common) emit16(v.block);
        emit16(v.index);
    }
    static bool reserved(const std::string& n) {
        static const char* words[] = {"FM",  "VM",   "SM",   "RM",  "PM", "AND", "OR",
                                      "NOT", "THEN", "ELSE", "END", "TO", "STEP"};
        for (const char* w : words)
            if (n == w) return true;
        return false;
    }

    // ---- expressions
    // Nesting (brackets, NOT, unary minus) is bounded so that no source can
    // exhaust the compiler's stack.
    static constexpr int kMaxNesting = 200;
    class Nested {
      public:
        // Counts one level for as long as the object lives. With the limit at 200, the 201st level
        // fails. Brackets, positions and arguments are counted through expr, while NOT and unary
        // minus count themselves because they recurse without it.
        explicit Nested(Compiler& c) : c_(c) {
            if (++c_.nesting_ > kMaxNesting) c_.fail("Expression nested too deeply");
        }
        ~Nested() { --c_.nesting_; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

      private:
        Compiler& c_;
    };
    // Each level calls the next tighter one: OR, AND, NOT, comparison, concatenation, plus and
    // minus, times and divide, unary minus, then [ ]. For A + B * 2 the code is load A, load B,
    // push 2, OP_MUL, OP_ADD. It leaves one value on the stack.
    void expr() {
        Nested nested(*this);
        or_expr();
    }
    void or_expr() {
        and_expr();
        // Both sides are evaluated before OP_OR, and likewise for AND. No jump is emitted, so a
        // call on the right-hand side runs whatever the left side gave.
        while (accept_word("OR")) {
            and_expr();
            emit(OP_OR);
        }
    }
    void and_expr() {
        not_expr();
        while (accept_word("AND")) {
            not_expr();
            emit(OP_AND);
        }
    }
    void not_expr() {
        if (accept_word("NOT")) {
            Nested nested(*this);
            not_expr();
            emit(OP_NOT);
            return;
        }
        compare();
    }
    void compare() {
        concat();
        static const std::pair<const char*, Op> ops[] = {
            {"=", OP_EQ}, {"<>", OP_NE}, {"<=", OP_LE}, {">=", OP_GE}, {"<", OP_LT}, {">", OP_GT}};
        // Comparisons chain from the left, so A = B = C compares the result of A = B with C.
        for (;;) {
            bool found = false;
            for (const auto& [s, op] : ops)
                if (accept_sym(s)) {
                    concat();
                    emit(op);
                    found = true;
                    break;
                }
            if (!found) return;
        }
    }
    // The colon binds more loosely than plus and minus: A : B + 1 joins A with the sum B + 1.
    void concat() {
        additive();
        while (accept_sym(":")) {
            additive();
            emit(OP_CAT);
        }
    }
    void additive() {
        term();
        for (;;) {
            if (accept_sym("+")) {
                term();
                emit(OP_ADD);
            } else if (accept_sym("-")) {
                term();
                emit(OP_SUB);
            } else {
                return;
            }
        }
    }
    void term() {
        unary();
        for (;;) {
            if (accept_sym("*")) {
                unary();
                emit(OP_MUL);
            } else if (accept_sym("/")) {
                unary();
                emit(OP_DIV);
            } else {
                return;
            }
        }
    }
    // The minus applies after any extraction, so -A[1] negates the extracted part.
    void unary() {
        if (accept_sym("-")) {
            Nested nested(*this);
            unary();
            emit(OP_NEG);
            return;
        }
        postfix();
    }
    // Reads one to three positions after a "[" that the caller has taken, and leaves their values
    // on the stack in source order. The count returned becomes the operand of OP_EXTRACT or
    // OP_REPLACE.
    int positions() {
        int depth = 0;
        do {
            expr();
            if (++depth > 3) fail("At most three positions");
        } while (accept_sym(","));
        expect_sym("]");
        return depth;
    }
    void postfix() {
        primary();
        while (accept_sym("[")) {
            const int depth = positions();
            emit(OP_EXTRACT);
            emit(static_cast<std::uint8_t>(depth));
        }
    }
    // Called with the "(" already taken. The count stays within 255 because it is written as a
    // single byte.
    int arguments() {
        int n = 0;
        if (accept_sym(")")) return 0;
        do {
            expr();
            if (++n > 255) fail("Too many arguments");
        } while (accept_sym(","));
        expect_sym(")");
        return n;
    }
    void primary() {
        const Token t = next();
        switch (t.kind) {
            case Token::Number: {
                emit(OP_NUM);
                std::uint8_t b[8];
                // The eight bytes of the double are copied as they lie in memory, so the code
                // holds numbers in the byte order of the machine that compiled it.
                std::memcpy(b, &t.number, 8);
                for (auto x : b) emit(x);
                return;
            }
            case Token::String:
                string_constant(t.text);
                return;
            case Token::Sym:
                if (t.text == "(") {
                    expr();
                    expect_sym(")");
                    return;
                }
                fail("Unexpected '" + t.text + "'");
            case Token::End:
                fail("Expression expected");
            case Token::Ident:
                break;
        }
        static const std::pair<const char*, char> marks[] = {{"FM", engine::FIELD_MARK},
                                                             {"VM", engine::VALUE_MARK},
                                                             {"SM", engine::SUBVALUE_MARK},
                                                             {"RM", engine::RECORD_MARK},
                                                             {"PM", engine::PART_MARK}};
        // Mark names are checked before variables and calls, and each compiles to a one-character
        // string constant.
        for (const auto& [n, m] : marks)
            if (t.text == n) {
                string_constant(std::string(1, m));
                return;
            }
        if (accept_sym("(")) {
            call(t.text);
            return;
        }
        if (t.text[0] == '$') fail("Callback " + t.text + " needs arguments");
        if (reserved(t.text)) fail("Unexpected '" + t.text + "'");
        load(var(t.text));
    }
    void string_constant(const std::string& s) {
        emit(OP_STR);
        emit16(static_cast<std::uint16_t>(s.size()));
        for (char c : s) emit(static_cast<std::uint8_t>(c));
    }
    // A call after its "(": a callback, a built-in function or a procedure.
    void call(const std::string& name) {
        static const std::pair<const char*, char> callbacks[] = {
            {"$G", 'G'}, {"$S", 'S'}, {"$M", 'M'}, {"$U", 'U'}, {"$B", 'B'}, {"GET_EVENT", 'E'}};
        static const std::tuple<const char*, Builtin, int> builtins[] = {
            {"LEN", BI_LEN, 1},     {"DCOUNT", BI_DCOUNT, 2}, {"UPCASE", BI_UPCASE, 1},
            {"FIELD", BI_FIELD, 3}, {"NUM", BI_NUM, 1},       {"TRIM", BI_TRIM, 1}};
        // Arguments are compiled before the name is looked up, because their values must be on the
        // stack ahead of the call instruction. Callbacks are tried first, then built-ins, so a
        // procedure with one of those names cannot be reached by a direct call.
        const int n = arguments();
        for (const auto& [cb, letter] : callbacks)
            if (name == cb) {
                emit(OP_CALLBACK);
                emit(static_cast<std::uint8_t>(letter));
                emit(static_cast<std::uint8_t>(n));
                return;
            }
        for (const auto& [bn, id, argc] : builtins)
            if (name == bn) {
                if (n != argc) fail(name + " takes " + std::to_string(argc) + " argument(s)");
                emit(OP_BUILTIN);
                emit(id);
                emit(static_cast<std::uint8_t>(n));
                return;
            }
        if (name[0] == '$') fail("Unknown callback " + name);
        // The name is stored in the instruction behind a one-byte length.
        if (name.size() > 255) fail("Name too long");
        emit(OP_CALL);
        emit(static_cast<std::uint8_t>(n));
        emit(static_cast<std::uint8_t>(name.size()));
        for (char c : name) emit(static_cast<std::uint8_t>(c));
    }

    // ---- statements
    void compile_line(std::string_view raw) {
        std::size_t b = 0;
        while (b < raw.size() && (raw[b] == ' ' || raw[b] == '\t')) ++b;
        std::string_view line = raw.substr(b);
        if (line.empty() || line[0] == '*' || line[0] == '!') return;
        tokenize(line);
        if (is_word("REM")) return;
        const std::string first = peek().kind == Token::Ident ? peek().text : "";
        if (first == "PROCEDURE") return header();
        // Set for the first statement other than PROCEDURE. Blank lines and comments return
        // earlier, so they may stand above the header.
        seen_code_ = true;
        if (first == "COMMON") return common();
        // END, ELSE and NEXT are handled before line_instruction, because their jumps must be
        // patched in a certain order around it. ELSE IF and NEXT emit their own line instruction;
        // END and a plain ELSE leave the map entry at kNoCode.
        if (first == "END") return end_block();
        if (first == "ELSE") return else_branch();
        if (first == "NEXT") return next_loop();
        line_instruction();
        if (first == "IF") {
            ++pos_;
            Block blk{Block::If};
            blk.line = line_no_;
            expr();
            expect_word("THEN");
            expect_end();
            blk.jf = jump(OP_JF);
            blocks_.push_back(std::move(blk));
        } else if (first == "WHILE") {
            ++pos_;
            Block blk{Block::While};
            blk.line = line_no_;
            // Loop back to the line instruction, not to the condition after it, so that the line
            // number is set again before each test.
            blk.loop = prog_.line_map.back();
            expr();
            expect_end();
            blk.jf = jump(OP_JF);
            blocks_.push_back(std::move(blk));
        } else if (first == "FOR") {
            for_loop();
        } else if (first == "RETURN") {
            ++pos_;
            int n = 0;
            if (peek().kind != Token::End) {
                do {
                    expr();
                    if (++n > 255) fail("Too many values");
                } while (accept_sym(","));
            }
            expect_end();
            emit(OP_RET);
            emit(static_cast<std::uint8_t>(n));
        } else if (first == "PRINT" || first == "ERROR") {
            ++pos_;
            expr();
            expect_end();
            emit(first == "PRINT" ? OP_PRINT : OP_FAIL);
        } else if (first == "CALL") {
            ++pos_;
            if (accept_sym("@")) {
                // CALL @VAR(args): the procedure named by the variable's value.
                load(var(ident()));
                int n = 0;
                if (accept_sym("(")) n = arguments();
                expect_end();
                // The procedure name was loaded before the arguments, so it lies below them on the
                // stack.
                emit(OP_CALLI);
                emit(static_cast<std::uint8_t>(n));
                emit(OP_POP);
                return;
            }
            const std::string name = ident();
            if (accept_sym("("))
                call(name);
            else
                call_without_arguments(name);
            expect_end();
            // A call used as a statement has no use for its result, so it is dropped to keep the
            // stack level between statements.
            emit(OP_POP);
        } else {
            assignment_or_call();
        }
    }
    void call_without_arguments(const std::string& name) {
        // Adding a ")" lets call read an empty argument list, so CALL P compiles just like CALL
        // P().
        toks_.insert(toks_.begin() + static_cast<std::ptrdiff_t>(pos_), {Token::Sym, ")", 0});
        call(name);
    }
    void header() {
        if (seen_code_ || header_seen_) fail("PROCEDURE must be the first statement");
        header_seen_ = true;
        ++pos_;
        // The name in the header is read but not used; the program keeps the name passed to
        // compile.
        ident();
        if (accept_sym("(") && !accept_sym(")")) {
            do {
                const std::string p = ident();
                if (reserved(p)) fail("Bad parameter name " + p);
                for (const auto& l : prog_.locals)
                    if (l == p) fail("Parameter " + p + " named twice");
                local(p);
            } while (accept_sym(","));
            expect_sym(")");
        }
        expect_end();
        // Parameters are the first locals: no other line has added one yet, so for PROCEDURE P(A,
        // B) slots 0 and 1 are the parameters and the count is 2.
        prog_.params = static_cast<std::uint16_t>(prog_.locals.size());
    }
    // Block 0 is the unnamed common, which several COMMON lines may extend. Named blocks are
    // numbered from 1 and must be declared on one line, as a repeated name is refused. Variable
    // indexes within a block also start at 1, unlike local slots.
    void common() {
        ++pos_;
        std::uint16_t block = 0;
        if (accept_sym("/")) {
            const std::string name = ident();
            expect_sym("/");
            for (std::size_t i = 0; i < prog_.commons.size(); ++i)
                if (prog_.commons[i] == name) fail("Common /" + name + "/ declared twice");
            prog_.commons.push_back(name);
            block = static_cast<std::uint16_t>(prog_.commons.size());
            common_members_.emplace_back();
        }
        do {
            const std::string v = ident();
            if (reserved(v) || commons_.count(v)) fail("Bad common variable " + v);
            for (const auto& l : prog_.locals)
                if (l == v) fail("Variable " + v + " used before COMMON");
            std::uint16_t index;
            if (block == 0) {
                blank_.push_back(v);
                index = static_cast<std::uint16_t>(blank_.size());
            } else {
                common_members_.back().push_back(v);
                index = static_cast<std::uint16_t>(common_members_.back().size());
            }
            commons_[v] = {true, block, index};
        } while (accept_sym(","));
        expect_end();
    }
    void end_block() {
        ++pos_;
        if (blocks_.empty()) fail("END without a block");
        Block blk = std::move(blocks_.back());
        blocks_.pop_back();
        if (blk.kind == Block::If) {
            expect_word("IF");
            expect_end();
            // After a plain ELSE there is no false jump left. Otherwise the last condition that
            // fails lands here, together with the jumps from the ends of the earlier branches.
            if (blk.jf) patch(blk.jf);
            for (auto e : blk.ends) patch(e);
        } else if (blk.kind == Block::While) {
            expect_word("WHILE");
            expect_end();
            // The jump back is emitted before the patch, so a false condition lands behind it and
            // leaves the loop.
            jump(OP_JMP, static_cast<std::uint16_t>(blk.loop));
            patch(blk.jf);
        } else {
            fail("END WHILE or END IF expected; FOR ends with NEXT");
        }
    }
    // Closes the branch above with a jump to END IF, then lets the failed condition land just
    // after that jump. In the other order a false condition would hit the jump and skip this
    // branch. Setting jf to 0 marks a plain ELSE, after which another ELSE is refused; ELSE IF
    // sets it again with its own condition.
    void else_branch() {
        ++pos_;
        if (blocks_.empty() || blocks_.back().kind != Block::If || blocks_.back().jf == 0)
            fail("ELSE without IF");
        Block& blk = blocks_.back();
        blk.ends.push_back(jump(OP_JMP));
        patch(blk.jf);
        blk.jf = 0;
        if (is_word("IF")) {
            ++pos_;
            line_instruction();
            expr();
            expect_word("THEN");
            expect_end();
            blk.jf = jump(OP_JF);
        } else {
            expect_end();
        }
    }
    void for_loop() {
        ++pos_;
        const std::string name = ident();
        if (reserved(name) || commons_.count(name)) fail("Bad loop variable " + name);
        Block blk{Block::For};
        blk.line = line_no_;
        blk.var = local(name);
        // The tokenizer accepts no % in a name, so these hidden locals cannot clash with a
        // variable of the source. The counter gives each loop its own pair, which nested loops
        // need.
        const std::string tag = std::to_string(++hidden_);
        blk.limit = local("%LIMIT" + tag);
        blk.step = local("%STEP" + tag);
        expect_sym("=");
        expr();
        emit(OP_STOREL);
        emit16(blk.var);
        expect_word("TO");
        expr();
        emit(OP_STOREL);
        emit16(blk.limit);
        if (accept_word("STEP")) {
            expr();
        } else {
            emit(OP_NUM);
            const double one = 1;
            std::uint8_t b[8];
            std::memcpy(b, &one, 8);
            for (auto x : b) emit(x);
        }
        emit(OP_STOREL);
        emit16(blk.step);
        expect_end();
        // NEXT jumps back to here, behind the start, limit and step expressions, so those are
        // evaluated once. The test comes before the body: FOR I = 5 TO 1 with the default step of
        // 1 does not run at all.
        blk.loop = here();
        // (step >= 0 and var <= limit) or (step < 0 and var >= limit)
        const auto l = [&](std::uint16_t s) {
            emit(OP_LOADL);
            emit16(s);
        };
        l(blk.step);
        string_constant("0");
        emit(OP_GE);
        l(blk.var);
        l(blk.limit);
        emit(OP_LE);
        emit(OP_AND);
        l(blk.step);
        string_constant("0");
        emit(OP_LT);
        l(blk.var);
        l(blk.limit);
        emit(OP_GE);
        emit(OP_AND);
        emit(OP_OR);
        blk.jf = jump(OP_JF);
        blocks_.push_back(std::move(blk));
    }
    void next_loop() {
        ++pos_;
        if (blocks_.empty() || blocks_.back().kind != Block::For) fail("NEXT without FOR");
        Block blk = std::move(blocks_.back());
        blocks_.pop_back();
        // The name after NEXT is optional, but if given it must be the variable of the innermost
        // open FOR.
        if (peek().kind == Token::Ident && prog_.locals[blk.var] != ident())
            fail("NEXT names another variable than its FOR");
        expect_end();
        line_instruction();
        emit(OP_LOADL);
        emit16(blk.var);
        emit(OP_LOADL);
        emit16(blk.step);
        emit(OP_ADD);
        emit(OP_STOREL);
        emit16(blk.var);
        // Adds the step, then goes back to the test. The false jump of that test is patched to
        // land just after this jump.
        jump(OP_JMP, static_cast<std::uint16_t>(blk.loop));
        patch(blk.jf);
    }
    void assignment_or_call() {
        const std::string name = ident();
        if (reserved(name)) fail("Unexpected '" + name + "'");
        if (accept_sym("(")) {
            call(name);
            expect_end();
            emit(OP_POP);
            return;
        }
        if (name[0] == '$') fail("Callback " + name + " needs arguments");
        // The target gets its slot before the right-hand side is read, so in X = Y with two new
        // names X comes first.
        const Var v = var(name);
        if (accept_sym("[")) {
            // For A[2] = B the stack receives the old value of A, the position 2 and then B.
            // OP_REPLACE works on these, and the result is stored back into A.
            load(v);
            const int depth = positions();
            expect_sym("=");
            expr();
            expect_end();
            emit(OP_REPLACE);
            emit(static_cast<std::uint8_t>(depth));
            store(v);
            return;
        }
        expect_sym("=");
        expr();
        expect_end();
        store(v);
    }

    // Writes one text line per name: name, kind, number. The kind is -1 for locals, 1 for the
    // unnamed common, 3 for a named block and 2 for its variables. The first local X gives
    // "X,-1,0". Hidden loop variables are listed too.
    void build_symbols() {
        prog_.blank_size = static_cast<std::uint16_t>(blank_.size());
        for (const auto& m : common_members_)
            prog_.common_sizes.push_back(static_cast<std::uint16_t>(m.size()));
        std::string& s = prog_.symbols;
        s = "*SYMBOLS " + prog_.name + "\n";
        for (std::size_t i = 0; i < prog_.locals.size(); ++i)
            s += prog_.locals[i] + ",-1," + std::to_string(i) + "\n";
        for (std::size_t i = 0; i < blank_.size(); ++i)
            s += blank_[i] + ",1," + std::to_string(i + 1) + "\n";
        // A variable line does not say which block it belongs to, so it must directly follow the
        // line of its block.
        for (std::size_t b = 0; b < prog_.commons.size(); ++b) {
            s += prog_.commons[b] + ",3," + std::to_string(b + 1) + "\n";
            for (std::size_t i = 0; i < common_members_[b].size(); ++i)
                s += common_members_[b][i] + ",2," + std::to_string(i + 1) + "\n";
        }
    }

    Program prog_;
    std::vector<std::string_view> lines_;
    std::vector<Token> toks_;
    std::size_t pos_ = 0;
    int line_no_ = 0;
    int hidden_ = 0;
    int nesting_ = 0;
    // Together with header_seen_, this keeps PROCEDURE first and single, which the parameter count
    // in header relies on.
    bool seen_code_ = false;
    bool header_seen_ = false;
    std::vector<Block> blocks_;
    std::map<std::string, Var> commons_;
    std::vector<std::string> blank_;
    // Runs parallel to prog_.commons: the variables of block n are at index n - 1 in both.
    std::vector<std::vector<std::string>> common_members_;
};

// Writes the low byte first, as emit16 does for the code.
void append16(std::string& out, std::size_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

Program compile(std::string_view name, std::string_view source) {
    return Compiler(name, source).run();
}

// Layout: three 16-bit offsets, the symbol text, the line map with two bytes per source line, the
// names of the common blocks, and a closing zero byte. Each offset is the end of one part and so
// the start of the next. With 20 bytes of symbols, 3 lines and the block name AB they are 26, 32
// and 35, the last being the length of the whole record.
std::string Program::object_record() const {
    std::string map;
    for (auto off : line_map) append16(map, off);
    const std::string third = engine::join(commons, engine::FIELD_MARK);
    const std::size_t off1 = 6 + symbols.size();
    const std::size_t off2 = off1 + map.size();
    const std::size_t off3 = off2 + third.size() + 1;  // never equal to off2
    std::string out;
    append16(out, off1);
    append16(out, off2);
    append16(out, off3);
    out += symbols;
    out += map;
    out += third;
    out.push_back('\0');
    return out;
}

}  // namespace engine
