#pragma once
// The navigation pane at the left edge: the headings, small pictures of
// the pages, and where searching is done. It changes nothing in the
// document; its jumps go through the canvas.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-write/bridge/queries.h"

namespace tavrinel_write::app::navigation {

inline constexpr std::string_view TITLE = "Навигация";
inline constexpr std::string_view TABS[] = {"Заголовки", "Страницы", "Поиск"};
inline constexpr std::string_view SEARCH_HINT = "Введите запрос в поле поиска (Ctrl+F) — совпадения появятся здесь.";
inline constexpr std::string_view PAGE_PREFIX = "Страница ";
inline constexpr float ROW_PITCH = 28, ROW_HEIGHT = 26;
inline constexpr float INDENT = 12;  // per heading level
inline constexpr float TEXT_INSET = 8;
// A heading is drawn on one 216 px row; more than this many bytes never
// reach it, so a huge heading costs no more than a short one.
inline constexpr std::size_t TEXT_CAP = 512;

struct Entry {
    std::string_view text;
    std::uint32_t level = 0;
    std::uint32_t page = 0;
    std::string owned;  // a page entry's own text
};

// The heading list of a tab without copying its texts: the title, then the
// outline, or with no outline one entry per further page.
class Headings {
  public:
    Headings(std::string_view title, std::span<const kernel::OutlineItem> outline, std::uint32_t page_count)
        : title_(title), outline_(outline), page_count_(page_count) {}
    std::size_t size() const;
    Entry at(std::size_t i) const;
    std::uint32_t page_of(std::size_t i) const;
    // The last entry whose page is at or before the page.
    std::size_t current(std::uint32_t page) const;

  private:
    std::string_view title_;
    std::span<const kernel::OutlineItem> outline_;
    std::uint32_t page_count_;
};

// The largest scroll of a list of `entries` rows in a body this high.
float max_scroll(std::size_t entries, float body_height);

// A text cut to at most TEXT_CAP bytes on a character boundary.
std::string_view capped(std::string_view text);

}  // namespace tavrinel_write::app::navigation
