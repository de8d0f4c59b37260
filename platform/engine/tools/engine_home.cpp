// Builds an engine home's store from its reviewable text form:
//
//     qvengine_home OUT.DB SOURCE_DIR
//
// SOURCE_DIR/procedures/NAME.prc   a stored procedure (checked by compiling it)
// SOURCE_DIR/tables/TABLE.txt      rows, one per line: KEY = RECORD
//
// In rows, <FM> <VM> <SM> <RM> stand for the marks; lines that begin with '#'
// and blank lines are comments. The store is made anew each time.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/engine.h"
#include "engine/dynamic_array.h"

namespace fs = std::filesystem;

namespace {

// Binary mode hands over the bytes as they stand, so a CR before a line end survives and the row
// loop in main has to drop it.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Changes ASCII letters only ('a' 97 becomes 'A' 65); other bytes, such as those of UTF-8 text,
// pass through.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    // Text that is all blanks has no first character to keep; without this return, substr would
    // throw on npos.
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

std::string unescape(std::string s) {
    const std::pair<const char*, char> marks[] = {{"<FM>", engine::FIELD_MARK},
                                                  {"<VM>", engine::VALUE_MARK},
                                                  {"<SM>", engine::SUBVALUE_MARK},
                                                  {"<RM>", engine::RECORD_MARK}};
    for (const auto& [token, mark] : marks) {
        // Each pass turns a four-byte token into one mark byte, so "A<VM>B" shrinks from 6 bytes
        // to 3. Tokens match in upper case only.
        for (std::size_t at; (at = s.find(token)) != std::string::npos;) s.replace(at, 4, 1, mark);
    }
    return s;
}

std::vector<fs::path> files(const fs::path& dir, const char* ext) {
    std::vector<fs::path> out;
    // A missing folder counts as an empty one, so a home may have procedures without tables or the
    // reverse.
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
    // Directory order is unspecified; sorting makes the order of writes, and which error is
    // reported first, repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qvengine_home OUT.DB SOURCE_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path src = argv[2];
    try {
        fs::create_directories(out.parent_path());
        // Has to come before the engine opens the path, or rows of an earlier build would stay in
        // the store.
        fs::remove(out);
        engine::Options options;
        options.store_path = out.string();
        engine::Engine eng(options);
        // One transaction spans both loops: an early return or an exception leaves it uncommitted,
        // and its writes are dropped.
        engine::Store::Transaction all(eng.store());
        for (const auto& p : files(src / "procedures", ".prc")) {
            const std::string name = upper(p.stem().string());
            const std::string source = read_file(p);
            try {
                // Run only for its errors; what gets stored is the source text.
                engine::compile(name, source);
            } catch (const engine::CompileError& e) {
                std::fprintf(stderr, "%s:%d: %s\n", p.string().c_str(), e.line, e.text.c_str());
                return 1;
            }
            eng.store().put_procedure(name, source);
        }
        for (const auto& p : files(src / "tables", ".txt")) {
            const std::string table = upper(p.stem().string());
            std::istringstream in(read_file(p));
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                // Counts comments and blank lines too, so that the number in the message matches
                // the file.
                ++number;
                const std::string t = trim(line);
                if (t.empty() || t[0] == '#') continue;
                // Searches the untrimmed line, because "KEY = " with an empty record would lose
                // its last space in t and no longer match. The first separator wins: "A = x = y"
                // gives key A and record "x = y".
                const auto eq = line.find(" = ");
                if (eq == std::string::npos) {
                    std::fprintf(stderr, "%s:%d: expected KEY = RECORD\n", p.string().c_str(),
                                 number);
                    return 1;
                }
                // Blanks in the record are data and stay, unlike those around the key; only the CR
                // goes.
                std::string record = line.substr(eq + 3);
                if (!record.empty() && record.back() == '\r') record.pop_back();
                eng.store().write_row(table, unescape(trim(line.substr(0, eq))), unescape(record));
            }
        }
        all.commit();
    } catch (const engine::StoreError& e) {
        std::fprintf(stderr, "qvengine_home: %s\n", e.text.c_str());
        return 1;
    }
    return 0;
}
