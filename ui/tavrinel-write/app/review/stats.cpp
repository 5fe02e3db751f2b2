/*
 * Counts words, characters and paragraphs one page at a time and adds the page shares up. Two
 * caches save work: `App::stats` returns the whole result while its key is unchanged, and on a
 * miss `count` recounts only the pages whose share no longer fits. `open_stats` turns the figures
 * into text rows and shows them in a read-only form.
 */
#include "tavrinel-write/app/review/stats.h"

#include <unordered_set>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::stats {

namespace {

bool counted(const kernel::PageParagraph& p) {
    return p.story == kernel::Story::Body && !p.repeated;
}

// A word starts at the first non-space after a space or the start of a piece. Tabs and line breaks
// end a word but enter neither character count: "ab", a tab, then "c d" gives 3 words, 4
// characters without spaces and 5 with.
PageShare share_of(const std::vector<kernel::PageParagraph>& page) {
    PageShare s;
    s.print = page_print(page);
    s.has_text.reserve(page.size());
    for (const kernel::PageParagraph& p : page) {
        bool in_word = false, has_text = false;
        if (counted(p)) {
            // The list label is drawn on the page, but it is no text of the document.
            const std::string_view t = std::string_view(p.text).substr(std::min<std::size_t>(p.label, p.text.size()));
            for (std::size_t pos = 0; pos < t.size();) {
                const char32_t c = tavrinel_unicode::utf::next_utf8(t, pos);
                if (c == U'\u00AD') continue;  // a soft hyphen joins, it is never a character of its own
                const bool space = tavrinel_unicode::props::is_white_space(c);
                if (c != U'\t' && c != U'\n' && c != U'\r') ++s.chars_with_spaces;
                if (space) {
                    in_word = false;
                    continue;
                }
                ++s.chars_without_spaces;
                has_text = true;
                if (!in_word) ++s.words;
                in_word = true;
            }
        }
        // Pushed for uncounted pieces too, as false, so `has_text` lines up index by index with
        // the page's pieces.
        s.has_text.push_back(has_text);
    }
    return s;
}

}  // namespace

// Starts from an empty share list that is dropped afterwards, so nothing is reused between calls.
Figures count(std::span<const std::vector<kernel::PageParagraph>> pages, std::uint32_t page_count) {
    std::vector<PageShare> shares;
    return count(pages, page_count, shares);
}

Figures count(std::span<const std::vector<kernel::PageParagraph>> pages, std::uint32_t page_count,
              std::vector<PageShare>& shares) {
    return count(pages, {}, page_count, shares);
}

Figures count(std::span<const std::vector<kernel::PageParagraph>> pages, std::span<const std::uint64_t> prints,
              std::uint32_t page_count, std::vector<PageShare>& shares) {
    // Prints are trusted only when there is one for each page; otherwise their indexes couldn't be
    // matched and each print is computed here.
    const bool kept = prints.size() == pages.size();
    shares.resize(pages.size());
    Figures f;
    // A set of paragraph numbers, so a paragraph split over two pages counts once. Paragraphs with
    // nothing but white space are not entered.
    std::unordered_set<std::uint32_t> paragraphs;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& page = pages[i];
        PageShare& s = shares[i];
        // The size test comes first: it avoids computing a print when the share can't fit, and it
        // keeps the `has_text[j]` reads below in range.
        if (s.has_text.size() != page.size() || s.print != (kept ? prints[i] : page_print(page))) s = share_of(page);
        f.words += s.words;
        f.chars_with_spaces += s.chars_with_spaces;
        f.chars_without_spaces += s.chars_without_spaces;
        for (std::size_t j = 0; j < page.size(); ++j)
            if (s.has_text[j]) paragraphs.insert(page[j].paragraph);
    }
    f.paragraphs = paragraphs.size();
    // The page total is the caller's figure, not the number of page lists, so the two may differ.
    f.pages = page_count;
    return f;
}

std::vector<std::pair<std::string, std::string>> rows(const Figures& f) {
    return {{"Страниц", std::to_string(f.pages)},
            {"Слов", std::to_string(f.words)},
            {"Знаков (без пробелов)", std::to_string(f.chars_without_spaces)},
            {"Знаков (с пробелами)", std::to_string(f.chars_with_spaces)},
            {"Абзацев", std::to_string(f.paragraphs)}};
}

}  // namespace tavrinel_write::app::stats

namespace tavrinel_write::app {

// The key includes the number of page lists, so pages that arrive without a new revision still
// cause a recount. On a miss the old page shares are kept and passed to `count`, even after a
// switch of document; each share is checked by size and print before reuse.
std::optional<stats::Figures> App::stats() {
    if (!active || *active >= docs.size()) return std::nullopt;
    const Doc& d = docs[*active];
    const stats::Key key{d.serial, d.revision, d.page_paragraphs.size()};
    if (stats_memo.valid && stats_memo.key == key) return stats_memo.figures;
    stats_memo.figures = stats::count(d.page_paragraphs, d.page_prints, d.page_count, stats_memo.pages);
    // Set only after the count, so key and figures in the memo belong together.
    stats_memo.key = key;
    stats_memo.valid = true;
    return stats_memo.figures;
}

void App::open_stats() {
    const auto figures = stats();
    if (!figures) return;
    open_stats_form(stats::rows(*figures));
}

// Takes finished rows rather than figures, so it needs neither the active document nor the memo.
void App::open_stats_form(const std::vector<std::pair<std::string, std::string>>& rows) {
    form::Form f;
    f.title = "Статистика";
    f.hint = "Основной текст, без колонтитулов и сносок.";
    f.buttons = {"Закрыть"};
    f.rows = rows;
    f.information_only = true;
    open_form(review::FormKind::of(review::FormKind::Tag::Stats), std::move(f));
}

}  // namespace tavrinel_write::app
