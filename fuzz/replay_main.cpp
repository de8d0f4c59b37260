// Runs a fuzz target outside libFuzzer: every file of the seed folder given on
// the command line, then a fixed, repeatable series of generated inputs (random
// bytes and byte-level mutations of the seeds), so that ctest and the sanitizer
// build exercise each target on every run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    std::vector<std::vector<std::uint8_t>> seeds;
    if (argc > 1 && std::filesystem::is_directory(argv[1])) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    std::size_t runs = 0;
    auto run = [&](const std::vector<std::uint8_t>& input) {
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++runs;
    };
    for (const auto& seed : seeds) run(seed);

    std::mt19937 rng(20261221);
    for (int i = 0; i < 500; ++i) {
        std::vector<std::uint8_t> input;
        if (!seeds.empty() && i % 2 == 0) {
            input = seeds[rng() % seeds.size()];
            const int edits = 1 + static_cast<int>(rng() % 8);
            for (int e = 0; e < edits; ++e) {
                switch (rng() % 4) {
                    case 0:
                        if (!input.empty()) input[rng() % input.size()] = static_cast<std::uint8_t>(rng());
                        break;
                    case 1:
                        if (!input.empty()) input.resize(rng() % input.size());
                        break;
                    case 2:
                        input.insert(input.begin() + static_cast<long>(input.empty() ? 0 : rng() % input.size()),
                                     static_cast<std::uint8_t>(rng()));
                        break;
                    default:
                        if (!input.empty()) input.erase(input.begin() + static_cast<long>(rng() % input.size()));
                        break;
                }
            }
        } else {
            input.resize(rng() % 512);
            for (auto& b : input) b = static_cast<std::uint8_t>(rng());
        }
        run(input);
    }
    std::printf("%zu inputs replayed\n", runs);
    return 0;
}
