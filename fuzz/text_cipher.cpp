// Fuzzed cipher texts. The oracle: only canonical envelopes decipher (their base64 is exactly what encoding
// the decoded bytes gives back), and any base64 that decodes re-encodes to itself.
#include "platform/save/text_cipher.h"
#include "fuzz/fuzz_support.h"

using namespace Korvane;
using namespace Korvane::Platform;

KORVANE_FUZZ_HARNESS(text_cipher) {
    const std::string_view text = Fuzz::Text(data, size);
    std::string decoded;
    if (TextCipher::Base64Decode(text, decoded) && TextCipher::Base64Encode(decoded) != text)
        Fuzz::Broken("a non-canonical base64 text decoded");
    TextCipher::Key key{};
    std::string plain;
    if (TextCipher::Decrypt(text, key, plain)) {
        std::string envelope;
        const std::string_view body = text.substr(TextCipher::kPrefix.size());
        if (!TextCipher::Base64Decode(body, envelope) || TextCipher::Base64Encode(envelope) != body)
            Fuzz::Broken("a non-canonical envelope deciphered");
    }
    // A round trip of the fuzzed bytes as plain text always comes back.
    std::string back;
    if (!TextCipher::Decrypt(TextCipher::Encrypt(text, key), key, back) || back != text)
        Fuzz::Broken("an enciphered text did not decipher to itself");
    return 0;
}
