#pragma once
// Seeded random DOCX packages as other programs might write them: page set-ups
// whose margins leave no room, styles based on each other in circles, notes
// and comments referred to more than once, headers holding notes and comments.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace random_docx {

// Page size and margins in twips, as "w:pgSz" and "w:pgMar" give them.
struct Page {
    std::int64_t width = 12240, height = 15840;
    std::int64_t top = 1440, bottom = 1440, left = 1440, right = 1440;
    std::int64_t header = 720, footer = 720, gutter = 0;
};

// A paragraph style: its id and the style it is based on.
struct Style {
    std::string id;
    std::optional<std::string> based_on{};
};

// The parts of one package, as XML texts.
struct Parts {
    std::string document_body;  // the children of w:body
    std::vector<Style> styles;
    std::string footnotes;  // w:footnote elements, ids 1 and on
    std::string endnotes;
    std::string comments;  // w:comment elements
    std::string header;    // the children of w:hdr; empty for no header
};

std::string paragraph(const std::string& text, const std::optional<std::string>& style = std::nullopt);
std::string sect_pr(const Page& page, bool with_header);
// The package of these parts.
std::vector<std::uint8_t> package(const Parts& parts);
// The package `seed` names; the same seed gives the same bytes.
std::vector<std::uint8_t> make(std::uint64_t seed);

}  // namespace random_docx
