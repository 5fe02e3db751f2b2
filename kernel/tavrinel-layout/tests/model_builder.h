/*
 * Builders that nest: runs and breaks go into para, blocks into the single section of doc_with,
 * and Laid turns the finished document into a layout context. Fonts fall back to 12 pt Liberation
 * Sans, so line heights agree between tests.
 */
#pragma once
// Small text-model documents for the document-layout tests.
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-layout/context/layout_context.h"
#include "tavrinel-text-model/document.h"
#include "testing/font_bundle.h"

namespace layout_test {

namespace tm = tavrinel_text_model;
using tavrinel_core::units::Length;

// EMU per unit; multiply by these to give lengths in points, inches or centimetres.
inline constexpr std::int64_t PT = 12700, INCH = 914400, CM = 360000;

inline tm::CharProps font_props(std::string family = "Liberation Sans", std::int64_t size = 12 * PT) {
    tm::CharProps p;
    p.fonts = tm::styles::FontSet{family, family, family, family, {}};
    p.size = Length{size};
    return p;
}

inline tm::Inline text(std::string s, tm::CharProps props = font_props()) {
    return tm::Inline::Text{std::move(s), std::move(props)};
}

inline tm::Inline page_break(tm::BreakType kind = tm::BreakType::Page) {
    return tm::Inline::Break{kind, font_props()};
}

inline tm::Paragraph para(std::vector<tm::Inline> inlines, tm::ParaProps props = {}) {
    tm::Paragraph p;
    p.props = std::move(props);
    p.mark = font_props();
    p.inlines = std::move(inlines);
    return p;
}

inline tm::Document doc_with(std::vector<tm::Block> body = {}) {
    tm::Document d;
    d.styles.char_defaults = font_props();
    tm::Section s;
    s.blocks = std::move(body);
    d.sections.push_back(std::move(s));
    return d;
}

// A context over the bundle; the document must outlive it.
struct Laid {
    // Has to stay declared before ctx: members are initialised in declaration order, and ctx is
    // built from this member.
    tm::Document doc;
    tavrinel_layout::document::Ctx ctx;
    explicit Laid(tm::Document d)
        : doc(std::move(d)), ctx(doc, store(), tavrinel_layout::toc_style_context::TocStyleContext::build(doc)) {}
};

}  // namespace layout_test
