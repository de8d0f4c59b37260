/*
 * Turns one line of command text into a Command, and builds the string value of an argument. The
 * first word is the verb; after RUN come a procedure name and a comma-separated argument list,
 * while other verbs keep their remaining text as one argument. One cursor moves through the text,
 * and list_items and item call each other to follow nested brackets. Numbered placeholders are
 * filled from the request arguments during the same pass. Bad input ends the parse with a
 * CommandError that gives a position counted from 1.
 */
#include "engine/command.h"

#include <cctype>

#include "engine/dynamic_array.h"

namespace engine {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

class Parser {
  public:
    Parser(std::string_view text, const std::vector<std::string>* args)
        : text_(text), args_(args) {}

    Command parse() {
        Command cmd;
        skip_blanks();
        cmd.verb = upper(word());
        if (cmd.verb.empty()) fail("Empty command");
        if (cmd.verb != "RUN") return rest_as_bare(std::move(cmd));
        skip_blanks();
        cmd.procedure = upper(word());
        if (cmd.procedure.empty()) fail("Missing procedure name");
        cmd.arguments = list_items('\0');
        // Read the flag after list_items, because placeholder sets it while the arguments are
        // being parsed.
        cmd.placeholders = placeholders_;
        return cmd;
    }

  private:
    [[noreturn]] void fail(const std::string& what) {
        throw CommandError{what + " at position " + std::to_string(pos_ + 1)};
    }

    Command rest_as_bare(Command cmd) {
        // Commands other than RUN carry their rest as one bare argument.
        skip_blanks();
        std::string_view rest = text_.substr(pos_);
        while (!rest.empty() && is_blank(rest.back())) rest.remove_suffix(1);
        if (!rest.empty()) cmd.arguments.push_back({Argument::Kind::Bare, std::string(rest), {}});
        return cmd;
    }

    void skip_blanks() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    }

    std::string_view word() {
        const std::size_t start = pos_;
        while (pos_ < text_.size()) {
            const unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (!(std::isalnum(c) || c == '_' || c == '.' || c == '$' || c == '%' || c == '!'))
                break;
            ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }

    bool at_end() const { return pos_ >= text_.size(); }

    // Items up to `close` (']' for a list, '\0' for the end of the text).
    std::vector<Argument> list_items(char close) {
        std::vector<Argument> items;
        skip_blanks();
        // Only a list with nothing before its close returns here, so [] has no items while [,]
        // goes through the loop and has two empty ones.
        if (close == '\0' ? at_end() : (!at_end() && text_[pos_] == close)) {
            if (close) ++pos_;
            return items;
        }
        for (;;) {
            skip_blanks();
            // An empty item between commas (or before the close) is an empty text.
            if (at_end() || text_[pos_] == ',' || (close && text_[pos_] == close))
                items.push_back({Argument::Kind::Bare, "", {}});
            else
                items.push_back(item());
            skip_blanks();
            if (at_end()) {
                if (close) fail("Missing ]");
                break;
            }
            if (close && text_[pos_] == close) {
                ++pos_;
                return items;
            }
            if (text_[pos_] != ',') fail("Expected ,");
            ++pos_;
            skip_blanks();
            // At the top level both "A," and "A,," give the single item A, but "A,,B" keeps its
            // empty middle item. Inside brackets the close is still ahead, so [A,] has two items.
            if (at_end() && !close) {
                // A trailing comma: the list ends here.
                if (items.back().kind == Argument::Kind::Bare && items.back().text.empty())
                    items.pop_back();
                break;
            }
        }
        // A lone empty item (a trailing comma right after the name) is no argument.
        if (items.size() == 1 && items[0].kind == Argument::Kind::Bare && items[0].text.empty())
            items.clear();
        return items;
    }

    Argument item() {
        const char c = text_[pos_];
        if (c == '\'') return quoted();
        if (c == '[') {
            ++pos_;
            Argument a{Argument::Kind::List, "", {}};
            a.items = list_items(']');
            return a;
        }
        if (c == '#') return placeholder();
        const std::size_t start = pos_;
        // A blank ends a bare item, so "A B" stops after A and the caller then fails with
        // "Expected ,". Text with blanks or commas has to be quoted.
        while (!at_end() && text_[pos_] != ',' && text_[pos_] != ']' && !is_blank(text_[pos_]))
            ++pos_;
        return {Argument::Kind::Bare, std::string(text_.substr(start, pos_ - start)), {}};
    }

    Argument quoted() {
        const std::size_t open = pos_++;
        std::string out;
        for (;;) {
            if (at_end()) {
                // Move back so that the reported position is that of the opening quote, not the
                // end of the text.
                pos_ = open;
                fail("Unterminated quote");
            }
            const char c = text_[pos_++];
            if (c == '\'') {
                // A doubled quote stands for one quote character: 'it''s' gives it's.
                if (!at_end() && text_[pos_] == '\'') {
                    out.push_back('\'');
                    ++pos_;
                    continue;
                }
                return {Argument::Kind::Text, std::move(out), {}};
            }
            out.push_back(c);
        }
    }

    // Accepts #1 to #19. Reading stops once the number reaches 100, so a long run of digits cannot
    // overflow n. Without request arguments the placeholder stays as bare text such as #3; with
    // too few of them it becomes an empty text.
    Argument placeholder() {
        const std::size_t start = pos_++;
        int n = 0;
        while (!at_end() && std::isdigit(static_cast<unsigned char>(text_[pos_])) && n < 100)
            n = n * 10 + (text_[pos_++] - '0');
        if (n < 1 || n > 19) fail("Bad argument placeholder");
        placeholders_ = true;
        if (!args_)
            return {Argument::Kind::Bare, std::string(text_.substr(start, pos_ - start)), {}};
        const std::string value =
            static_cast<std::size_t>(n) <= args_->size() ? (*args_)[n - 1] : std::string();
        // The value goes in whole as Text and is not parsed again, so commas, quotes or brackets
        // in it cannot split the argument.
        return {Argument::Kind::Text, value, {}};
    }

    std::string_view text_;
    const std::vector<std::string>* args_;
    std::size_t pos_ = 0;
    bool placeholders_ = false;
};

// Joins the outer list with value marks and lists at any deeper level with subvalue marks.
// [A,[B,C]] becomes A, value mark, B, subvalue mark, C.
std::string list_value(const std::vector<Argument>& items, int depth) {
    const char mark = depth == 0 ? engine::VALUE_MARK : engine::SUBVALUE_MARK;
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out.push_back(mark);
        const Argument& a = items[i];
        out += a.kind == Argument::Kind::List ? list_value(a.items, depth + 1) : a.text;
    }
    return out;
}

}  // namespace

std::string Argument::value() const {
    return kind == Kind::List ? list_value(items, 0) : text;
}

Command parse_command(std::string_view text, const std::vector<std::string>* request_args) {
    return Parser(text, request_args).parse();
}

}  // namespace engine
