#include "tavrinel-write/app/review/stats.h"

#include <unordered_set>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::stats {

Figures count(std::span<const std::vector<kernel::PageParagraph>> pages, std::uint32_t page_count) {
    Figures f;
    std::unordered_set<std::uint32_t> paragraphs;
    for (const auto& page : pages)
        for (const kernel::PageParagraph& p : page) {
            if (p.story != kernel::Story::Body || p.repeated) continue;
            bool in_word = false, has_text = false;
            // The list label is drawn on the page, but it is no text of the document.
            const std::string_view t = std::string_view(p.text).substr(std::min<std::size_t>(p.label, p.text.size()));
            for (std::size_t pos = 0; pos < t.size();) {
                const char32_t c = tavrinel_unicode::utf::next_utf8(t, pos);
                if (c == U'\u00AD') continue;  // a soft hyphen joins, it is never a character of its own
                const bool space = tavrinel_unicode::props::is_white_space(c);
                if (c != U'\t' && c != U'\n' && c != U'\r') ++f.chars_with_spaces;
                if (space) {
                    in_word = false;
                    continue;
                }
                ++f.chars_without_spaces;
                has_text = true;
                if (!in_word) ++f.words;
                in_word = true;
            }
            if (has_text) paragraphs.insert(p.paragraph);
        }
    f.paragraphs = paragraphs.size();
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

std::optional<stats::Figures> App::stats() {
    if (!active || *active >= docs.size()) return std::nullopt;
    const Doc& d = docs[*active];
    const stats::Key key{d.serial, d.revision, d.page_paragraphs.size()};
    if (stats_memo.valid && stats_memo.key == key) return stats_memo.figures;
    stats_memo.figures = stats::count(d.page_paragraphs, d.page_count);
    stats_memo.key = key;
    stats_memo.valid = true;
    return stats_memo.figures;
}

void App::open_stats() {
    const auto figures = stats();
    if (!figures) return;
    open_stats_form(stats::rows(*figures));
}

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
