// The engine's mark bytes 255, 254, 253, 252 and 251 as the debugger shows
// them: each as a display character.
#pragma once

#include <cstdint>
#include <span>

namespace hlv {

constexpr std::uint8_t kMarkCharacters[5] = {0xAE, 0xB9, 0xB2, 0xB3, 0xAA};

// Each mark byte of the text replaced by its display character.
inline void ShowMarks(std::span<char> text, const std::uint8_t marks[5]) {
    for (char& c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 251) c = static_cast<char>(marks[255 - b]);
    }
}

}  // namespace hlv
