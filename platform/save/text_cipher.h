// Authenticated text cipher for the balance tables and any saved text: AES-256-GCM, envelope
// "ENC1:" + base64(nonce[12] ‖ ciphertext ‖ tag[16]). The key is a project setting; it hides the tables from
// casual reading and detects edits, it does not protect a secret (anyone with the build has the key).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Korvane::Platform {

class TextCipher final {
public:
    using Key = std::array<unsigned char, 32>;
    static constexpr std::string_view kPrefix = "ENC1:";
    static constexpr std::size_t kNonceSize = 12;
    static constexpr std::size_t kTagSize = 16;

    // 64 hex digits, either case; false for anything else.
    static bool ParseKeyHex(std::string_view hex, Key& out);

    // A fresh random nonce per call, so the same text enciphers differently each time. Empty only when the
    // crypto library itself fails (no randomness), which is logged.
    static std::string Encrypt(std::string_view plain, const Key& key);

    // False for a missing prefix, bad base64, a short envelope, a wrong key or any tampering; `reason` then
    // says which (for the caller's one log line). `out` is only written on success.
    static bool Decrypt(std::string_view text, const Key& key, std::string& out, std::string* reason = nullptr);

    static std::string Base64Encode(std::string_view bytes);
    static bool Base64Decode(std::string_view text, std::string& out);  // strict: padding required, no spaces
};

}  // namespace Korvane::Platform
