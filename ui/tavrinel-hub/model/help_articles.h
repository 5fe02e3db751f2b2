#pragma once
// The help page's ten built-in articles and the line rules that turn their
// small Markdown-like bodies into headings, paragraphs and gaps. Nothing is
// read from disk: the texts are part of the program.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_hub::help {

struct Article {
    std::string_view id;
    // The list's title, also drawn above the text (not the body's own heading).
    std::string_view title;
    std::string_view body;
};

inline constexpr std::size_t ARTICLE_COUNT = 10;
extern const std::array<Article, ARTICLE_COUNT> ARTICLES;

// An index past the end shows the last article.
const Article& article(std::size_t index);

enum class LineKind { Gap, Heading, Paragraph };

struct Line {
    LineKind kind;
    std::string text;  // empty for a gap
};

// The body's lines as drawn: "# ", fences, comments and the "Проверено по "
// note hidden; "- " as a bullet; every "*" and back-quote removed.
std::vector<Line> render_lines(std::string_view body);

}  // namespace tavrinel_hub::help
