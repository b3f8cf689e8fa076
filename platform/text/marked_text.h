// Text with embedded markers, split into what is shown and where each marker sits. A marker is written
// "<?name>": it takes no room in the shown text and fires when the reveal reaches its place. Other "<...>"
// tags are rich-text formatting: kept in the shown text, zero-width for the reveal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Platform {

struct TextMarker {
    std::string name;
    int position = 0;  // visible characters shown before it
};

struct MarkedText {
    std::string shown;  // the text without its markers; rich-text tags kept
    // Byte offset in `shown` of each visible character (a code point; tags are not characters), in order.
    std::vector<std::size_t> visibleStarts;
    std::vector<TextMarker> markers;  // in text order; several may share a position

    int VisibleCount() const { return static_cast<int>(visibleStarts.size()); }
    // The shown text through the first `count` visible characters and the tags right after them.
    std::string_view Revealed(int count) const;
};

// Splits `text`. Rich-text tags are recognised only when `richText` is set; an opening "<?" or "<" that never
// closes before the next "<" or the end is plain text, character by character.
MarkedText ParseMarkedText(std::string_view text, bool richText = true);

}  // namespace Korvane::Platform
