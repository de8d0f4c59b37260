// Assembler text to a module image (syntax in assembler.h).
#include "basic/assembler.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "basic/opcodes.h"
#include "win/text.h"

namespace basic {
namespace {

// Turns assembler text into the code, data and debug blocks of a module image. The text is first
// split into statements of tokens, and the Assembler then walks these statements twice: the first
// pass fixes the data records and the code offset of each label, the second writes the code words,
// so an operand may name a label that stands further down. Both passes must count the same number
// of bytes for a statement, or labels would point to the wrong place. Errors inside the passes are
// thrown and turned into a message with its text line by assemble, while the splitter reports its
// own through reference parameters.
struct Token {
    std::string text;
    // Keeps the text "5" or "main:" apart from the number 5 or the label main, since the quotes
    // themselves are not stored.
    bool quoted = false;
};

// Statements separated by ';' on one text line share the same line number, which is the one an
// error reports.
struct Statement {
    int line = 0;
    std::vector<Token> tokens;
};

// Thrown from any depth of the two passes. It carries no line, because assemble asks the Assembler
// which statement it was at.
struct AsmFailure {
    std::string message;
};

// Splits the text into statements of tokens, honouring quotes and comments.
std::vector<Statement> split(std::string_view text, int& error_line, std::string& error) {
    std::vector<Statement> out;
    Statement current;
    int line = 1;
    current.line = line;
    // Closes the current statement and starts the next. Empty ones are dropped, so blank lines,
    // comment lines and doubled ';' leave no statement behind, and later code can count on at
    // least one token.
    auto flush = [&]() {
        if (!current.tokens.empty()) out.push_back(std::move(current));
        current = Statement{};
        current.line = line;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            flush();
            ++line;
            // The flush above ran with the old line number, so the new statement's line is set
            // again after the count goes up.
            current.line = line;
            ++i;
        } else if (c == ';') {
            flush();
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++i;
        } else if (c == '"') {
            Token t;
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < text.size() && text[i] != '\n') {
                char d = text[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < text.size()) {
                    const char e = text[i++];
                    switch (e) {
                        case 'n':
                            d = '\n';
                            break;
                        case 'r':
                            d = '\r';
                            break;
                        case 't':
                            d = '\t';
                            break;
                        // Takes at most two hexadecimal digits, so \x41 gives 4 x 16 + 1 = 65, the
                        // letter A, and in \x412 the 2 stays ordinary text.
                        case 'x': {
                            int v = 0;
                            int digits = 0;
                            while (digits < 2 && i < text.size() &&
                                   std::isxdigit(static_cast<unsigned char>(text[i]))) {
                                const char h = text[i++];
                                v = v * 16 + (std::isdigit(static_cast<unsigned char>(h))
                                                  ? h - '0'
                                                  : (std::toupper(h) - 'A' + 10));
                                ++digits;
                            }
                            d = static_cast<char>(v);
                            break;
                        }
                        default:
                            d = e;
                    }
                }
                t.text.push_back(d);
            }
            if (!closed) {
                error_line = line;
                error = "A quoted text is not closed.";
                return {};
            }
            current.tokens.push_back(std::move(t));
        } else {
            Token t;
            while (i < text.size()) {
                const char d = text[i];
                if (d == ' ' || d == '\t' || d == '\r' || d == '\n' || d == ',' || d == ';' ||
                    d == '"')
                    break;
                if (d == '/' && i + 1 < text.size() && text[i + 1] == '/') break;
                t.text.push_back(d);
                ++i;
                // The colon stays in the token as the mark of a label. Ending here lets "main:RET"
                // split into "main:" and "RET" without a space.
                if (d == ':') break;  // a label ends its token
            }
            current.tokens.push_back(std::move(t));
        }
    }
    flush();
    return out;
}

// Reads a whole token as a decimal or 0x number with an optional sign, or answers nullopt. The
// sign and the 0x are taken off by hand because from_chars accepts neither for an unsigned value:
// "-0x10" gives -16, while a bare "0x" fails as the parse stops at the x. Callers check their own
// narrower ranges.
std::optional<long long> parse_integer(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;
    unsigned long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // Trailing characters fail the parse, so "12ab" is no number. The 48-bit limit keeps the
    // negation below within range.
    if (ec != std::errc() || p != s.data() + s.size() || v > 0xFFFFFFFFFFFFull) return std::nullopt;
    return negative ? -static_cast<long long>(v) : static_cast<long long>(v);
}

std::optional<double> parse_real(std::string_view s) {
    // Without this test an empty text would pass as 0, since strtod would stop at once and that is
    // also the end of the text.
    if (s.empty()) return std::nullopt;
    // strtod needs a terminating zero, which a string_view does not promise.
    std::string copy(s);
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return v;
}

std::optional<WORD> parse_register(std::string_view s) {
    const std::string u = win::text::upper(s);
    if (u == "SP") return REG_SP;
    if (u == "FP") return REG_FP;
    if (u == "GP") return REG_GP;
    if ((u.size() == 2) && (u[0] == 'R' || u[0] == 'T') && u[1] >= '0' && u[1] <= '4')
        return static_cast<WORD>((u[1] - '0') * 8);
    return std::nullopt;
}

// Holds the state shared by the two passes and fills the caller's result directly, so after a
// failure that result may hold labels and data of a half-done run. One object serves one run, as
// the builder, code and line table are not reset.
class Assembler {
  public:
    explicit Assembler(AsmResult& result) : r_(result) {}

    void run(const std::vector<Statement>& statements) {
        // Pass 1: data records, labels and instruction offsets.
        WORD offset = kCodeHeaderSize;
        // Placeholder
        for (const Statement& s : statements) {
            line_ = s.line;
            std::size_t first = 0;
            // Several labels may stand before one instruction and all get its offset. A lone ":"
            // is not a label. Names are compared exactly, unlike mnemonics, so "Main" and "main"
            // differ.
            while (first < s.tokens.size() && !s.tokens[first].quoted &&
                   s.tokens[first].text.size() > 1 && s.tokens[first].text.back() == ':') {
                std::string name = s.tokens[first].text.substr(0, s.tokens[first].text.size() - 1);
                if (r_.labels.count(name))
                    throw AsmFailure{"The label " + name + " is defined twice."};
                r_.labels[name] = offset;
                ++first;
            }
            // A statement of labels only leaves the offset alone, so they name the next
            // instruction.
            if (first >= s.tokens.size()) continue;
            const std::string head = win::text::upper(s.tokens[first].text);
            if (s.tokens[first].quoted) throw AsmFailure{"A statement cannot begin with a text."};
            if (head == ".STRING") {
                need(s, first, 3);
                // String constants are added at once, so their offsets are known before any record
                // or instruction refers to them.
                define_data(s.tokens[first + 1].text, data_.add_string(s.tokens[first + 2].text));
            } else if (head == ".DIALOG" || head == ".WORDS") {
                need(s, first, 2);
                pending_records_.push_back(
                    {s.line, head == ".DIALOG", s.tokens[first + 1].text,
                     std::vector<Token>(s.tokens.begin() + static_cast<long>(first) + 2,
                                        s.tokens.end())});
            } else if (head == ".WORD") {
                // Two bytes for each token after the directive, matching the emit loop of pass 2.
                offset = static_cast<WORD>(offset + 2 * (s.tokens.size() - first - 1));
            } else if (head == ".ENTRY" || head == ".LINE" || head == ".NODEBUG") {
                // pass 2
            } else {
                auto op = find_op(head);
                if (!op) throw AsmFailure{"Unknown operation " + s.tokens[first].text + "."};
                // Two bytes for the instruction word and two for each operand word, so an
                // instruction with two operand words moves the offset by 6. The offset can wrap at
                // 64 KB, but the size test after pass 2 then rejects the module.
                offset = static_cast<WORD>(offset + 2 + 2 * op_info(*op).words);
            }
        }
        // Dialog and word records may name string constants defined anywhere.
        for (const PendingRecord& rec : pending_records_) {
            line_ = rec.line;
            std::vector<WORD> words;
            // The words are gathered before the record is added, because a quoted text among them
            // appends its own string constant to the data block. A record can also name records
            // that come before it, but not later ones.
            for (const Token& t : rec.words) words.push_back(static_cast<WORD>(data_value(t)));
            define_data(rec.name, rec.dialog ? data_.add_dialog(words) : data_.add_words(words));
        }

        // Pass 2: the code.
        code_ = start_code_block();
        bool entry_given = false;
        for (const Statement& s : statements) {
            line_ = s.line;
            std::size_t first = 0;
            while (first < s.tokens.size() && !s.tokens[first].quoted &&
                   s.tokens[first].text.size() > 1 && s.tokens[first].text.back() == ':')
                ++first;
            if (first >= s.tokens.size()) continue;
            const std::string head = win::text::upper(s.tokens[first].text);
            if (head == ".STRING" || head == ".DIALOG" || head == ".WORDS") continue;
            if (head == ".NODEBUG") {
                debug_ = false;
            } else if (head == ".ENTRY") {
                need(s, first, 3);
                auto index = parse_integer(s.tokens[first + 1].text);
                if (!index || *index < 0 || *index >= kEntryCount)
                    throw AsmFailure{"An entry number runs from 0 to 19."};
                // Labels are complete after pass 1, so the directive may stand before the code it
                // names.
                data_.set_entry(static_cast<int>(*index), target(s.tokens[first + 2]));
                entry_given = true;
            } else if (head == ".LINE") {
                need(s, first, 2);
                auto n = parse_integer(s.tokens[first + 1].text);
                if (!n || *n < 1 || *n > 30000)
                    throw AsmFailure{"A line number runs from 1 to 30000."};
                if (static_cast<std::size_t>(*n) < lines_.size())
                    throw AsmFailure{"Line numbers must increase."};
                lines_.resize(static_cast<std::size_t>(*n), 0);
                if (lines_[static_cast<std::size_t>(*n) - 1] == 0)
                    lines_[static_cast<std::size_t>(*n) - 1] = static_cast<WORD>(code_.size());
            } else if (head == ".WORD") {
                for (std::size_t i = first + 1; i < s.tokens.size(); ++i)
                    emit(number16(s.tokens[i]));
            } else {
                instruction(s, first);
            }
        }
        // Any .entry directive turns this default off, even one that sets an entry other than 0.
        if (!entry_given && r_.labels.count("main")) data_.set_entry(0, r_.labels["main"]);
        if (code_.size() > kMaxCodeBlockSize) throw AsmFailure{"The code block reaches 64 KB."};
        finish_code_block(code_);
        r_.image.code = std::move(code_);
        r_.image.data = data_.finish();
        // The decision falls after the last statement, so .nodebug works wherever it stands. The
        // block has a line table but no procedure records.
        if (debug_) r_.image.debug = build_debug_block({}, lines_);
        r_.ok = true;
    }

    int line() const { return line_; }

  private:
    struct PendingRecord {
        int line;
        bool dialog;
        std::string name;
        std::vector<Token> words;
    };

    // The count includes the directive itself: 3 for .string means the directive, a name and a
    // text.
    void need(const Statement& s, std::size_t first, std::size_t count) {
        if (s.tokens.size() - first < count)
            throw AsmFailure{"The directive " + s.tokens[first].text + " needs more operands."};
    }

    void define_data(const std::string& name, WORD offset) {
        if (r_.data.count(name)) throw AsmFailure{"The data name " + name + " is defined twice."};
        r_.data[name] = offset;
    }

    void emit(WORD w) {
        code_.push_back(static_cast<BYTE>(w));
        code_.push_back(static_cast<BYTE>(w >> 8));
    }

    // Accepts signed and unsigned spellings of a word, so -2 and 65534 both give 0xFFFE.
    WORD number16(const Token& t) {
        auto v = parse_integer(t.text);
        if (t.quoted || !v || *v < -32768 || *v > 0xFFFF)
            throw AsmFailure{"Expected a 16-bit number, found " + t.text + "."};
        return static_cast<WORD>(*v);
    }

    // A data offset: a named record, a quoted text (a new constant) or a number.
    long long data_value(const Token& t) {
        if (t.quoted) return data_.add_string(t.text);
        auto it = r_.data.find(t.text);
        if (it != r_.data.end()) return it->second;
        auto v = parse_integer(t.text);
        if (!v || *v < -32768 || *v > 0xFFFF)
            throw AsmFailure{"Expected a data name or a number, found " + t.text + "."};
        return *v;
    }

    // A label wins over a number of the same spelling. A plain number is taken as a code offset
    // without a check that an instruction begins there.
    WORD target(const Token& t) {
        auto it = r_.labels.find(t.text);
        if (!t.quoted && it != r_.labels.end()) return it->second;
        auto v = parse_integer(t.text);
        if (t.quoted || !v || *v < 0 || *v > 0xFFFF)
            throw AsmFailure{"Unknown label " + t.text + "."};
        return static_cast<WORD>(*v);
    }

    void instruction(const Statement& s, std::size_t first) {
        // Dereferenced without a test because pass 1 has already looked up this mnemonic and
        // thrown if it was unknown.
        const Op op = *find_op(s.tokens[first].text);
        const OpInfo& info = op_info(op);
        emit(op_word(op));
        std::size_t k = first + 1;
        // The operand kinds from the operation table drive both the parsing and the number of
        // words written. That number must equal the table's word count, from which pass 1 computed
        // the offsets.
        for (Operand kind : info.operands) {
            if (kind == Operand::kNone) break;
            if (k >= s.tokens.size())
                throw AsmFailure{std::string("Too few operands for ") + info.mnemonic + "."};
            const Token& t = s.tokens[k++];
            switch (kind) {
                case Operand::kReg2:
                case Operand::kReg4:
                case Operand::kReg8:
                case Operand::kRegN: {
                    auto reg = t.quoted ? std::nullopt : parse_register(t.text);
                    // What is no register name is tried as a number, so a register can also be
                    // given by its byte offset, and R2 and 16 write the same word.
                    emit(reg ? *reg : number16(t));
                    break;
                }
                case Operand::kImm:
                case Operand::kDataWord:
                case Operand::kDataString:
                case Operand::kDataDialog:
                    emit(static_cast<WORD>(data_value(t)));
                    break;
                case Operand::kImm32: {
                    DWORD bits = 0;
                    // The integer test keeps hexadecimal numbers that end in F out of this branch:
                    // 0x1F is 31, while 1.5f becomes the bits 0x3FC00000.
                    if (!t.quoted && !t.text.empty() &&
                        (t.text.back() == 'f' || t.text.back() == 'F') && !parse_integer(t.text)) {
                        auto real =
                            parse_real(std::string_view(t.text).substr(0, t.text.size() - 1));
                        if (!real) throw AsmFailure{"Expected a single, found " + t.text + "."};
                        const float f = static_cast<float>(*real);
                        std::memcpy(&bits, &f, 4);
                    } else {
                        auto v = t.quoted ? std::nullopt : parse_integer(t.text);
                        if (!v || *v < -2147483648LL || *v > 0xFFFFFFFFLL)
                            throw AsmFailure{"Expected a 32-bit number, found " + t.text + "."};
                        bits = static_cast<DWORD>(*v);
                    }
                    // Low word first: 1.5f is written as 0x0000, then 0x3FC0.
                    emit(static_cast<WORD>(bits));
                    emit(static_cast<WORD>(bits >> 16));
                    break;
                }
                case Operand::kImm64: {
                    auto real = t.quoted ? std::nullopt : parse_real(t.text);
                    if (!real) throw AsmFailure{"Expected a real number, found " + t.text + "."};
                    std::uint64_t bits = 0;
                    std::memcpy(&bits, &*real, 8);
                    // Lowest word first: "3" is the double 0x4008000000000000, written as three
                    // zero words and then 0x4008.
                    for (int i = 0; i < 4; ++i) emit(static_cast<WORD>(bits >> (16 * i)));
                    break;
                }
                // The special values of error and resume targets, such as 0, are written as plain
                // numbers and pass through target unchanged.
                case Operand::kTarget:
                case Operand::kErrorTarget:
                case Operand::kResumeTarget:
                    emit(target(t));
                    break;
                default:
                    // Frame offsets, counts and routine numbers must be plain numbers; names and
                    // quoted texts are refused here.
                    emit(number16(t));
                    break;
            }
        }
        if (k != s.tokens.size())
            throw AsmFailure{std::string("Too many operands for ") + info.mnemonic + "."};
    }

    AsmResult& r_;
    // The statement being worked on, set before anything in it can fail, so that line() is right
    // after a throw.
    int line_ = 0;
    DataBlockBuilder data_;
    std::vector<BYTE> code_;
    // Entry i is the code offset where source line i + 1 begins, or 0.
    std::vector<WORD> lines_;
    std::vector<PendingRecord> pending_records_;
    bool debug_ = true;
};

}  // namespace

AsmResult assemble(std::string_view text) {
    AsmResult result;
    std::vector<Statement> statements = split(text, result.error_line, result.error);
    // The splitter has already set the error line and message, and ok is still false.
    if (!result.error.empty()) return result;
    Assembler assembler(result);
    try {
        assembler.run(statements);
    } catch (const AsmFailure& failure) {
        // Drops the labels and data gathered so far, so a failed result holds just the error. The
        // line survives because it is kept in the Assembler, not in the result.
        result = AsmResult{};
        result.error_line = assembler.line();
        result.error = failure.message;
    }
    return result;
}

}  // namespace basic
