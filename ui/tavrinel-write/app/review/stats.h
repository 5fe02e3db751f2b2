#pragma once
// The counts of the main text the layout placed on the pages, for the
// status bar every frame and the statistics dialog. The memo keeps the last
// result so an unchanged document costs nothing, and each page's part so an
// edit costs its pages.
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

// One page's part of the counts and the `page_print` of what it was counted
// from: typing recounts the pages it changed, not the document.
struct PageShare {
    std::uint64_t print = 0;
    std::uint64_t words = 0, chars_with_spaces = 0, chars_without_spaces = 0;
    std::vector<bool> has_text;  // for each of the page's paragraph pieces
};

struct Memo {
    bool valid = false;
    Key key;
    Figures figures;
    std::vector<PageShare> pages;
};

inline constexpr std::string_view TITLE = "Статистика";
inline constexpr std::string_view DESCRIPTION = "Основной текст, без колонтитулов и сносок.";
inline constexpr std::string_view CLOSE = "Закрыть";

// Body text only; repeated table header rows and other stories are left out.
Figures count(std::span<const std::vector<kernel::PageParagraph>> pages, std::uint32_t page_count);
// The same, each page counted again only where its share in `shares` (kept
// from the last call, by page) no longer fits it.
Figures count(std::span<const std::vector<kernel::PageParagraph>> pages, std::uint32_t page_count,
              std::vector<PageShare>& shares);
// The same with each page's `page_print` as taken when it was read (none
// given, or not one a page: each is taken here).
Figures count(std::span<const std::vector<kernel::PageParagraph>> pages, std::span<const std::uint64_t> prints,
              std::uint32_t page_count, std::vector<PageShare>& shares);

// The dialog's read-only rows, label and value, in their order.
std::vector<std::pair<std::string, std::string>> rows(const Figures& f);

}  // namespace tavrinel_write::app::stats
