// Byte spans of every element of a stored part, proven to match the parsed
// tree one for one, so that a repair finds an element through the tree and
// edits it through its span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::repair {

namespace spans {

// Offsets into the part's text. A self-closing element has
// inner_start == inner_end == end.
struct Span {
    std::optional<std::size_t> parent;
    std::string name;  // as written, prefix included
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t inner_start = 0;
    std::size_t inner_end = 0;

    friend bool operator==(const Span&, const Span&) = default;
};

// Nesting the scan follows (256 levels) and the elements it records.
inline constexpr std::size_t MAX_DEPTH = 256;
inline constexpr std::size_t MAX_SPANS = 4'000'000;

namespace msg {
inline constexpr std::string_view NOT_UTF8 = "Восстановление UTF-16 пока не поддерживается";
inline constexpr std::string_view UNFINISHED = "Незавершённый XML";
inline constexpr std::string_view DTD = "DTD не поддержан восстановлением";
inline constexpr std::string_view UNFINISHED_TAG = "Незавершённый тег";
inline constexpr std::string_view STRAY_END = "Лишний закрывающий тег";
inline constexpr std::string_view MISMATCH = "Несогласованные теги";
inline constexpr std::string_view TWO_ROOTS = "Несколько корневых элементов";
inline constexpr std::string_view LIMIT = "Предел XML";
inline constexpr std::string_view EMPTY_NAME = "Пустой тег";
inline constexpr std::string_view AMBIGUOUS = "Неоднозначная структура XML: восстановление отменено";
}  // namespace msg

}  // namespace spans

// A part's text, its parsed tree (canonical prefixes) and one span per
// element of the tree, in the order `nodes` lists them.
struct Indexed {
    std::string text;
    tavrinel_xml::Element root;
    std::vector<spans::Span> spans;
};

// A Russian message on failure.
std::expected<Indexed, std::string> xml(std::string_view bytes);

// Every element of the tree in pre-order, the root first.
std::vector<const tavrinel_xml::Element*> nodes(const tavrinel_xml::Element& root);

}  // namespace tavrinel_calc_xlsx::repair
