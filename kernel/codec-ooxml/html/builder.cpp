#include "codec-ooxml/html/builder.h"

namespace codec_ooxml::html {

using namespace tavrinel_text_model;

void Builder::open(uint8_t alignment, bool compact) {
    flush();
    Paragraph p;
    if (!list_stack.empty()) p.props.indent_left = Length{static_cast<int64_t>(list_stack.size() + 1) * LIST_INDENT};
    const Length space{compact ? 0 : PARAGRAPH_SPACE};
    p.props.space_before = space;
    p.props.space_after = space;
    if (alignment <= static_cast<uint8_t>(styles::Alignment::End))
        p.props.align = static_cast<styles::Alignment>(alignment);
    current = std::move(p);
}

void Builder::flush() {
    if (!current) return;
    Paragraph p = std::move(*current);
    current.reset();
    if (!p.inlines.empty())
        if (auto* t = p.inlines.back().as<Inline::Text>())
            while (t->text.ends_with(' ')) t->text.pop_back();
    p.mark = char_props();
    lists.back().emplace_back(std::move(p));
}

Paragraph& Builder::para_mut() {
    if (!current) open(NO_ALIGNMENT, !tables.empty());
    return *current;
}

CharProps Builder::char_props() const {
    CharProps c;
    styles::FontSet fonts;
    fonts.ascii = fonts.high_ansi = fonts.complex = "Times New Roman";
    c.fonts = std::move(fonts);
    c.size = Length{heading_size ? static_cast<int64_t>(*heading_size) * HALF_POINT : DEFAULT_SIZE};
    c.bold = bold > 0 || heading_size.has_value();
    c.italic = italic > 0;
    c.underline = underline > 0;
    return c;
}

}  // namespace codec_ooxml::html
