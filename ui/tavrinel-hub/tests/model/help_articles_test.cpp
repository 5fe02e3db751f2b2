// The help articles' line rules and the shape every article keeps.
#include <gtest/gtest.h>

#include "tavrinel-hub/model/help_articles.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::help;

// Flattens the lines into one string so that a row can state kind, text and order together: "_"
// for a gap, "H:" for a heading, "P:" for the rest. The closing "|" keeps neighbours apart, so
// "a\n\nb" reads "P:a|_|P:b|". A gap's text is written as well, so a gap that kept its blanks
// would fail.
std::string shown(const std::vector<Line>& lines) {
    std::string out;
    for (const Line& l : lines) {
        out += l.kind == LineKind::Gap ? "_" : l.kind == LineKind::Heading ? "H:" : "P:";
        out += l.text + "|";
    }
    return out;
}

TEST(HelpLines, EachLineByItsStart) {
    struct Row {
        std::string body;
        std::string lines;
    };
    // Two outcomes look alike but differ: a hidden line leaves nothing, while a blank one leaves a
    // gap. A body that ends in a newline has an empty last line, hence the gap closing
    // "Проверено\n". A bare fence vanishes, but "```cpp" only loses its backticks and stays as the
    // paragraph "cpp".
    const Row rows[] = {
        {"## Задача", "H:Задача|"},
        {"### Итог", "H:Итог|"},
        {"# Заголовок статьи", ""},
        {"```", ""},
        {"```cpp", "P:cpp|"},
        {"<!-- заметка -->", ""},
        {"Проверено по окну Vav", ""},
        // Hidden whole; the next line follows the ordinary rules.
        {"Проверено по окну\n- пункт", "P:• пункт|"},
        {"Проверено\n", "P:Проверено|_|"},
        {"- пункт", "P:• пункт|"},
        {"-пункт", "P:-пункт|"},
        {"1. Шаг", "P:1. Шаг|"},
        {"   отступ", "P:   отступ|"},
        {"**Открыть…** и `Ctrl+O`", "P:Открыть… и Ctrl+O|"},
        {"## **Жирный** `код`", "H:Жирный код|"},
        {"[ссылка](README.txt)", "P:[ссылка](README.txt)|"},
        {"", "_|"},
        {"   ", "_|"},
        {"\t \u00a0", "_|"},
        {"a\n\nb", "P:a|_|P:b|"},
        {"a\r\nb\r\n", "P:a|P:b|_|"},
        {"текст   \u3000", "P:текст|"},
        {"## Задача  ", "H:Задача|"},
        {"#Без пробела", "P:#Без пробела|"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.body);
        EXPECT_EQ(shown(render_lines(r.body)), r.lines);
    }
}

TEST(HelpArticles, TableInOrderWithItsShape) {
    // Must list at least ARTICLE_COUNT ids, because the loop below indexes it up to that count.
    const char* ids[] = {"hub-open",           "write-save-copy",       "write-template",  "write-edit-find",
                         "write-pdf-password", "vizaza-save",           "vizaza-formulas", "vizaza-sort-undo",
                         "recovery-conflicts", "keyboard-accessibility"};
    for (std::size_t i = 0; i < ARTICLE_COUNT; ++i) {
        const Article& a = ARTICLES[i];
        SCOPED_TRACE(a.id);
        EXPECT_EQ(a.id, ids[i]);
        EXPECT_TRUE(a.body.starts_with("# ")) << "the body's own heading first";
        // The newlines on both sides demand a whole line, so "### Задача" or a heading with more
        // words would not do.
        for (const char* section : {"\n## Задача\n", "\n## Действия\n", "\n## Ограничения\n"})
            EXPECT_NE(a.body.find(section), std::string_view::npos) << section;
        // Every article but the template one names what it was checked against.
        EXPECT_EQ(a.body.find("\nПроверено по ") != std::string_view::npos, a.id != "write-template");
        EXPECT_NE(a.body.find("\n1. "), std::string_view::npos);
        // The source may use emphasis and code marks, but none may survive rendering, nor may the
        // "Проверено по " line.
        for (const Line& l : render_lines(a.body)) {
            EXPECT_EQ(l.text.find('*'), std::string::npos) << l.text;
            EXPECT_EQ(l.text.find('`'), std::string::npos) << l.text;
            EXPECT_FALSE(l.text.starts_with("Проверено по ")) << l.text;
        }
    }
    EXPECT_TRUE(ARTICLES[7].body.starts_with("# Фильтр, сортировка и отмена в Vizaza\n"));
    // The title is stored apart from the body's own heading, and here the two differ on purpose:
    // the heading also names the filter.
    EXPECT_EQ(ARTICLES[7].title, "Сортировка и отмена в Vizaza");
    EXPECT_NE(ARTICLES[6].body.find("\n### Итог по видимым строкам\n"), std::string_view::npos);
    EXPECT_EQ(&article(9), &ARTICLES[9]);
    // An index past the end yields the last of the ten articles, even for the largest std::size_t.
    // Comparing addresses shows that article returns the table entry itself, not a copy.
    EXPECT_EQ(&article(10), &ARTICLES[9]);
    EXPECT_EQ(&article(std::size_t(-1)), &ARTICLES[9]);
}

}  // namespace TAVRINEL_FILE_LOCAL
