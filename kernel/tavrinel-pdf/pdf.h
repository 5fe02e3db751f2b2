#pragma once
// A PDF document being written: its object store, finished pages, fonts and
// images, turned by `finish` into one PDF 1.7 file that declares PDF/A-2B
// through XMP and carries an sRGB output intent. The same calls always give
// the same bytes: no clock or random value enters the file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-font/face.h"
#include "tavrinel-pdf/font_entry.h"
#include "tavrinel-pdf/object.h"

namespace tavrinel_pdf {

// Indices into the document's font and image lists.
using FontRef = std::size_t;
using ImageRef = std::size_t;

struct ImageEntry {
    std::uint64_t object = 0;
    bool alpha = false;  // drawn through a soft mask
};

struct Meta {
    std::optional<std::string> title;
    std::optional<std::string> language;
    std::uint16_t year = 2026;
    std::uint8_t month = 1, day = 1;
};

// XML character data: the four markup characters as entities, control
// characters other than tab, line feed and carriage return dropped.
std::string xml(std::string_view text);

class Pdf {
  public:
    // Object 1 is reserved for the page tree.
    Pdf();

    // Two calls with one face give two independent fonts.
    FontRef add_font(tavrinel_font::Face face);
    // Nothing, and no object written, when the bytes are no usable picture.
    std::optional<ImageRef> add_image(std::span<const std::uint8_t> file);

    // Once, after every page was finished.
    std::vector<std::uint8_t> finish(const Meta& meta) &&;

    object::Objects objects;
    std::vector<std::uint64_t> pages;  // page dictionaries in order
    std::vector<font::FontEntry> fonts;
    std::vector<ImageEntry> images;
    std::uint64_t page_tree = 0;
};

}  // namespace tavrinel_pdf
