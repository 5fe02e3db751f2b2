#pragma once
// The counts of the main text the layout placed on the pages, for the
// status bar every frame and the statistics dialog. The memo keeps the last
// result so an unchanged document costs nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-write/bridge/queries.h"

namespace tavrinel_write::app::stats {

struct Figures {
    std::uint64_t words = 0;
    std::uint64_t chars_with_spaces = 0;
    std::uint64_t chars_without_spaces = 0;
    std::uint64_t paragraphs = 0;
    std::uint32_t pages = 0;

    friend bool operator==(const Figures&, const Figures&) = default;
};

struct Key {
    std::uint64_t serial = 0, revision = 0, page_lists = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

struct Memo {
    bool valid = false;
    Key key;
    Figures figures;
};

inline constexpr std::string_view TITLE = "Статистика";
inline constexpr std::string_view DESCRIPTION = "Основной текст, без колонтитулов и сносок.";
inline constexpr std::string_view CLOSE = "Закрыть";

// Body text only; repeated table header rows and other stories are left out.
Figures count(std::span<const std::vector<kernel::PageParagraph>> pages, std::uint32_t page_count);

// The dialog's read-only rows, label and value, in their order.
std::vector<std::pair<std::string, std::string>> rows(const Figures& f);

}  // namespace tavrinel_write::app::stats
