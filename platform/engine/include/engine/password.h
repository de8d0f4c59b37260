// Passwords as the engine keeps them: a random salt and an iterated SHA-256
// hash of salt and password, never the password itself.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string sha256(std::string_view data);  // 32 raw bytes
std::string to_hex(std::string_view bytes);

struct PasswordHash {
    std::string salt;  // hex
    std::string hash;  // hex
};

PasswordHash hash_password(std::string_view password);
PasswordHash hash_password(std::string_view password, std::string_view salt_hex);
bool check_password(std::string_view password, const PasswordHash& stored);

}  // namespace engine
