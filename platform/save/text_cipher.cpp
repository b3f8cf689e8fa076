/*
 * Turns text into an authenticated envelope and back, and supplies the hex and base64 conversions
 * this needs. Encrypt lays nonce, ciphertext and tag in one buffer, encodes that buffer and puts
 * the prefix in front; Decrypt undoes these steps in reverse and hands over the text once the tag
 * has matched. No state is kept between calls: the key comes in as an argument and each cipher
 * context lives for one call. The parsing functions fill a local value first, so a failure leaves
 * the caller's output as it was.
 */
#include "platform/save/text_cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace {

// A character's position is its 6-bit value, so this order and the ranges in Base64Digit must stay
// exact inverses.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The -1 result lies outside 0 to 15, so callers can test for a bad digit with a sign check.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The padding sign '=' also gives -1; Base64Decode has to deal with valid padding before it calls
// this.
int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Ties the context to scope, so the early returns in Encrypt and Decrypt free it too.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

bool TextCipher::ParseKeyHex(std::string_view hex, Key& out) {
    // Checking the length first keeps the index 2 * i + 1 below in range.
    if (hex.size() != out.size() * 2) return false;
    Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // The first digit of a pair is the high half: "1f" gives 1 * 16 + 15 = 31.
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    out = key;
    return true;
}

std::string TextCipher::Base64Encode(std::string_view bytes) {
    std::string text;
    // Rounds up to whole groups of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Going through unsigned char stops a byte of 0x80 or more from being sign-extended over
        // its neighbours. "Man" packs to 0x4D616E, whose 6-bit parts 19, 22, 5 and 46 become
        // "TWFu".
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[v >> 18 & 63];
        text += kAlphabet[v >> 12 & 63];
        text += kAlphabet[v >> 6 & 63];
        text += kAlphabet[v & 63];
    }
    // One or two bytes may remain. One byte gives two characters and "==", two give three
    // characters and "="; the unused low bits stay zero, which Base64Decode insists on.
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        text += kAlphabet[v >> 18 & 63];
        text += kAlphabet[v >> 12 & 63];
        text += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
        text += '=';
    }
    return text;
}

bool TextCipher::Base64Decode(std::string_view text, std::string& out) {
    // Empty text passes this test, skips the loop and decodes to an empty string.
    if (text.size() % 4 != 0) return false;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int d = 0;
            // Padding counts just in the last two places of the final group. Elsewhere '=' reaches
            // Base64Digit and is refused, so "A=B=" fails at its second character.
            if (c == '=' && last && k >= 2) {
                ++pad;
            } else {
                if (pad > 0) return false;  // data after padding
                d = Base64Digit(c);
                if (d < 0) return false;
            }
            // A padding sign shifts in six zero bits, so the byte positions below are the same for
            // full and padded groups. "QQ==" gives 0x410000 and yields the single byte 0x41, while
            // "QR==" gives 0x411000 and is refused.
            v = v << 6 | static_cast<unsigned>(d);
        }
        // Canonical only: the bits under the padding are zero, so each byte string has one text ("QUJ=" is
        // not a second spelling of "QUI="), and an edited envelope never deciphers.
        if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) return false;
        bytes += static_cast<char>(v >> 16 & 0xFF);
        if (pad < 2) bytes += static_cast<char>(v >> 8 & 0xFF);
        if (pad < 1) bytes += static_cast<char>(v & 0xFF);
    }
    out = std::move(bytes);
    return true;
}

std::string TextCipher::Encrypt(std::string_view plain, const Key& key) {
    // Sized once for all three parts, because the pointers below point into this buffer and would
    // dangle if it grew. GCM ciphertext is as long as its plain text: 5 bytes make 12 + 5 + 16 =
    // 33 bytes, or 44 base64 characters after the prefix.
    std::string envelope(kNonceSize + plain.size() + kTagSize, '\0');
    unsigned char* nonce = Bytes(envelope);
    unsigned char* body = nonce + kNonceSize;
    if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) {
        Debug::LogError("[TextCipher]: no randomness for a nonce; nothing enciphered");
        return {};
    }
    CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    // The order matters: the cipher is chosen without a key so that the nonce length can be set
    // before key and nonce go in, and the tag exists after the final step. The && chain stops at
    // the first failure, including a null context.
    const bool ok =
        context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
        EVP_EncryptUpdate(context.get(), body, &written, Bytes(plain), static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), body + written, &finalWritten) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            body + plain.size()) == 1;
    if (!ok) {
        Debug::LogError("[TextCipher]: the cipher library failed; nothing enciphered");
        return {};
    }
    return std::string(kPrefix) + Base64Encode(envelope);
}

bool TextCipher::Decrypt(std::string_view text, const Key& key, std::string& out, std::string* reason) {
    auto fail = [reason](const char* why) {
        if (reason != nullptr) *reason = why;
        return false;
    };
    // Text shorter than the prefix compares unequal here, so it fails without a separate length
    // check.
    if (text.substr(0, kPrefix.size()) != kPrefix) return fail("not an enciphered text (no ENC1: prefix)");
    std::string envelope;
    if (!Base64Decode(text.substr(kPrefix.size()), envelope)) return fail("the envelope is not valid base64");
    // The subtraction below is unsigned and would wrap for a shorter envelope. Exactly 28 bytes is
    // accepted and means an empty body.
    if (envelope.size() < kNonceSize + kTagSize) return fail("the envelope is too short");
    const std::size_t bodySize = envelope.size() - kNonceSize - kTagSize;
    unsigned char* nonce = Bytes(envelope);
    unsigned char* body = nonce + kNonceSize;
    unsigned char* tag = body + bodySize;

    std::string plain(bodySize, '\0');
    CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    // Same setup order as in Encrypt. The expected tag has to be set before the final call, which
    // does the comparison.
    const bool ready =
        context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
        EVP_DecryptUpdate(context.get(), Bytes(plain), &written, body, static_cast<int>(bodySize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1;
    if (!ready) return fail("the cipher library failed");
    // The tag check: a wrong key and an edited text look the same from here.
    if (EVP_DecryptFinal_ex(context.get(), Bytes(plain) + written, &finalWritten) != 1)
        return fail("authentication failed (wrong key or altered text)");
    // Until the tag matched, `plain` held unverified bytes, so it is moved out after that check
    // and not earlier.
    out = std::move(plain);
    return true;
}

}  // namespace Korvane::Platform
