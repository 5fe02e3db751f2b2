#include "codec-ooxml/html/builder.h"

namespace codec_ooxml::html {

using namespace tavrinel_text_model;

void Builder::open(uint8_t alignment, bool compact) {
    flush();
    // A default block holds an empty paragraph: filled where it lies, it is
    // never moved.
    Paragraph& p = *lists.back().emplace_back().paragraph();
    current = &p;
    if (!list_stack.empty()) p.props.indent_left = Length{static_cast<int64_t>(list_stack.size() + 1) * LIST_INDENT};
    const Length space{compact ? 0 : PARAGRAPH_SPACE};
    p.props.space_before = space;
    p.props.space_after = space;
    if (alignment <= static_cast<uint8_t>(styles::Alignment::End))
        p.props.align = static_cast<styles::Alignment>(alignment);
}

void Builder::flush() {
    if (!current) return;
    auto& inlines = current->inlines;
    if (!inlines.empty())
        if (auto* t = inlines.back().as<Inline::Text>())
            while (t->text.ends_with(' ')) t->text.pop_back();
    current->mark = char_props();
    current = nullptr;
}

Paragraph& Builder::para_mut() {
    if (!current) open(NO_ALIGNMENT, !tables.empty());
    return *current;
}

const CharProps& Builder::char_props() {
    const PropsKey key{heading_size, bold > 0, italic > 0, underline > 0};
    if (props_key_ == key) return props_;
    props_key_ = key;
    CharProps& c = props_;
    if (!c.fonts) {
        styles::FontSet fonts;
        fonts.ascii = fonts.high_ansi = fonts.complex = "Times New Roman";
        c.fonts = std::move(fonts);
    }
    c.size = Length{heading_size ? static_cast<int64_t>(*heading_size) * HALF_POINT : DEFAULT_SIZE};
    c.bold = key.bold || heading_size.has_value();
    c.italic = key.italic;
    c.underline = key.underline;
    return c;
}

}  // namespace codec_ooxml::html
