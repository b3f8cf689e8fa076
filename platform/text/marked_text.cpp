#include "platform/text/marked_text.h"

#include <algorithm>

namespace Korvane::Platform {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The offset of the '>' closing a tag opened at `open`, or npos when a '<' or the end comes first.
std::size_t TagEnd(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '>') return i;
        if (text[i] == '<') return std::string_view::npos;
    }
    return std::string_view::npos;
}

bool LooksLikeRichTag(std::string_view inner) {
    if (!inner.empty() && inner.front() == '/') inner.remove_prefix(1);
    return !inner.empty() && IsLetter(inner.front());
}

std::size_t CodePointLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    // A sequence cut short or broken counts byte by byte, so nothing is ever skipped.
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size() || (static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

}  // namespace

std::string_view MarkedText::Revealed(int count) const {
    const std::string_view all(shown);
    if (count <= 0) return all.substr(0, visibleStarts.empty() ? all.size() : visibleStarts.front());
    if (count >= VisibleCount()) return all;
    return all.substr(0, visibleStarts[static_cast<std::size_t>(count)]);
}

MarkedText ParseMarkedText(std::string_view text, bool richText) {
    MarkedText out;
    out.shown.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::size_t end = TagEnd(text, i);
            if (end != std::string_view::npos) {
                const std::string_view inner = text.substr(i + 1, end - i - 1);
                if (!inner.empty() && inner.front() == '?') {
                    out.markers.push_back({std::string(inner.substr(1)), out.VisibleCount()});
                    i = end + 1;
                    continue;
                }
                if (richText && LooksLikeRichTag(inner)) {
                    out.shown.append(text.substr(i, end - i + 1));
                    i = end + 1;
                    continue;
                }
            }
            // An unclosed marker or tag, or a '<' that opens neither: plain text.
        }
        const std::size_t length = CodePointLength(text, i);
        out.visibleStarts.push_back(out.shown.size());
        out.shown.append(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace Korvane::Platform
