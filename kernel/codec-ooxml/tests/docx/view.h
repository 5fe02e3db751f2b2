#pragma once
// Our reading of a DOCX file in the line form python_docx_view.py prints for
// python-docx's, so the two can be compared line by line.

#include "codec-ooxml/docx/run_props.h"
#include "tavrinel-text-model/document.h"

#include <string>
#include <vector>

namespace docx_view {

using namespace tavrinel_text_model;

inline std::string q(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

template <typename T>
std::string opt(const std::optional<T>& v) {
    if (!v) return "-";
    if constexpr (std::is_same_v<T, bool>)
        return *v ? "1" : "0";
    else if constexpr (std::is_same_v<T, styles::Length>)
        return std::to_string(v->emu);
    else
        return std::to_string(*v);
}

inline std::string hex(uint32_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", v);
    return buf;
}

// Below compatibility mode 13 "left" and "right" read as start and end.
inline std::string align_word(const std::optional<styles::Alignment>& a, bool logical) {
    if (!a) return "-";
    switch (*a) {
        case styles::Alignment::Left:
            return "left";
        case styles::Alignment::Center:
            return "center";
        case styles::Alignment::Right:
            return "right";
        case styles::Alignment::Justify:
            return "both";
        case styles::Alignment::Distribute:
            return "distribute";
        case styles::Alignment::Start:
            return logical ? "left" : "start";
        case styles::Alignment::End:
            return logical ? "right" : "end";
    }
    return "?";
}

inline std::string run_props(const CharProps& p) {
    std::string hl = "-";
    if (p.highlight && *p.highlight)
        for (const auto& h : codec_ooxml::docx::HIGHLIGHT_PALETTE)
            if (h.rgb == **p.highlight) hl = std::string(h.name);
    std::string font = p.fonts && p.fonts->ascii ? *p.fonts->ascii : "-";
    return "b=" + opt(p.bold) + " i=" + opt(p.italic) + " u=" + opt(p.underline) + " s=" + opt(p.strike) +
           " caps=" + opt(p.caps) + " sz=" + opt(p.size) + " col=" + (p.color ? hex(*p.color) : "-") + " hl=" + hl +
           " font=" + font;
}

inline std::string line_rule(const std::optional<styles::LineRule>& l) {
    if (!l) return "-";
    switch (l->kind) {
        case styles::LineRule::Kind::Auto:
            return "auto:" + std::to_string(l->multiple);
        case styles::LineRule::Kind::Exact:
            return "exact:" + std::to_string(l->height.emu);
        case styles::LineRule::Kind::AtLeast:
            return "atleast:" + std::to_string(l->height.emu);
    }
    return "?";
}

inline void paragraph(const Document& d, const Paragraph& p, bool logical, std::vector<std::string>& out) {
    const styles::Style* def = d.styles.default_para_style();
    const std::string style = p.style ? *p.style : def ? def->id : "-";
    const auto& f = p.props;
    std::vector<std::pair<std::string, std::string>> runs;
    std::string text;
    auto add = [&](const CharProps& props, const std::string& t) {
        text += t;
        if (t.empty()) return;
        const std::string shown = run_props(props);
        if (!runs.empty() && runs.back().first == shown)
            runs.back().second += t;
        else
            runs.emplace_back(shown, t);
    };
    int deleted = 0;  // python-docx reads no deleted text
    for (const Inline& i : p.inlines) {
        if (const auto* start = i.as<Inline::RevisionStart>())
            deleted += start->revision.kind == RevisionKind::Delete || start->revision.kind == RevisionKind::MoveFrom;
        else if (const auto* end = i.as<Inline::RevisionEnd>())
            deleted -= deleted > 0 && (end->kind == RevisionKind::Delete || end->kind == RevisionKind::MoveFrom);
        else if (deleted)
            continue;
        else if (const auto* t = i.as<Inline::Text>())
            add(t->props, t->text);
        else if (const auto* tab = i.as<Inline::Tab>())
            add(tab->props, "\t");
        else if (const auto* br = i.as<Inline::Break>())
            add(br->props, "\n");
    }
    const std::string num =
        f.numbering ? std::to_string(f.numbering->num_id) + ":" + std::to_string(f.numbering->level) : "-";
    out.push_back("p style=" + style + " align=" + align_word(f.align, logical) + " ind=" + opt(f.indent_left) + "," +
                  opt(f.indent_right) + "," + opt(f.indent_first) + " space=" + opt(f.space_before) + "," +
                  opt(f.space_after) + " line=" + line_rule(f.line) + " num=" + num + " text=" + q(text));
    for (const auto& [props, t] : runs) out.push_back("  r " + props + " text=" + q(t));
}

inline void table(const Table& t, int depth, std::vector<std::string>& out) {
    const std::string pad(2 * depth, ' ');
    std::string grid;
    for (const auto& w : t.grid) grid += (grid.empty() ? "" : ",") + std::to_string(w.emu);
    out.push_back(pad + "table grid=" + grid);
    for (size_t r = 0; r < t.rows.size(); ++r)
        for (size_t c = 0; c < t.rows[r].cells.size(); ++c) {
            const TableCell& cell = t.rows[r].cells[c];
            std::string text;
            bool first = true;
            for (const Block& b : cell.blocks)
                if (const Paragraph* p = b.paragraph()) {
                    if (!first) text += "\n";
                    first = false;
                    text += p->text();
                }
            const char* vm = cell.vmerge == VMerge::Restart    ? "restart"
                             : cell.vmerge == VMerge::Continue ? "continue"
                                                               : "-";
            out.push_back(pad + "  cell " + std::to_string(r) + "." + std::to_string(c) +
                          " span=" + std::to_string(cell.span) + " vmerge=" + vm + " text=" + q(text));
            for (const Block& b : cell.blocks)
                if (const Table* inner = b.table()) table(*inner, depth + 2, out);
        }
}

inline std::string format_word(numbering::NumFormat f) {
    using enum numbering::NumFormat;
    switch (f) {
        case Decimal:
            return "decimal";
        case DecimalZero:
            return "decimalZero";
        case LowerLetter:
            return "lowerLetter";
        case UpperLetter:
            return "upperLetter";
        case LowerRoman:
            return "lowerRoman";
        case UpperRoman:
            return "upperRoman";
        case RussianLower:
            return "russianLower";
        case RussianUpper:
            return "russianUpper";
        case Bullet:
            return "bullet";
        case None:
            return "none";
    }
    return "?";
}

inline std::string level(uint8_t key, const numbering::Level& l) {
    const char* suffix = l.suffix == numbering::Suffix::Space     ? "space"
                         : l.suffix == numbering::Suffix::Nothing ? "nothing"
                                                                  : "tab";
    return "  level " + std::to_string(key) + " start=" + std::to_string(l.start) + " fmt=" + format_word(l.format) +
           " text=" + q(l.text) + " suff=" + suffix + " jc=" + align_word(l.align, false) +
           " ind=" + opt(l.para_props.indent_left) + "," + opt(l.para_props.indent_first);
}

inline void numbering_lines(const numbering::NumberingDefs& defs, std::vector<std::string>& out) {
    for (const auto& [id, num] : defs.nums) {
        std::string starts;
        for (const auto& [key, start] : num.start_overrides)
            starts += (starts.empty() ? "" : ",") + std::to_string(key) + ":" + std::to_string(start);
        out.push_back("num " + std::to_string(id) + " abstract=" + std::to_string(num.abstract_id) +
                      " starts=" + (starts.empty() ? "-" : starts));
    }
    for (const auto& [id, abstract] : defs.abstracts) {
        out.push_back("abstract " + std::to_string(id));
        for (const auto& [key, l] : abstract.levels) out.push_back(level(key, l));
    }
}

inline std::string settings_line(const DocSettings& s) {
    return "settings tab=" + std::to_string(s.default_tab.emu) + " compat=" + opt(s.compat_mode) +
           " flags=" + opt(s.do_not_use_html_auto_spacing) + "," + opt(s.suppress_spacing_before_after_page_break) +
           "," + opt(s.split_page_break_and_paragraph_mark) + " hyphenation=" + opt(s.auto_hyphenation);
}

inline std::vector<std::string> view(const std::string& name, const Document& d) {
    const bool logical = d.settings.compat_mode && *d.settings.compat_mode < 13;
    std::vector<std::string> out{"file " + name};
    for (const Section& s : d.sections)
        for (const Block& b : s.blocks)
            if (const Paragraph* p = b.paragraph()) paragraph(d, *p, logical, out);
    for (const Section& s : d.sections)
        for (const Block& b : s.blocks)
            if (const Table* t = b.table()) table(*t, 0, out);
    for (const Section& s : d.sections) {
        const SectionProps& p = s.props;
        auto n = [](styles::Length l) { return std::to_string(l.emu); };
        out.push_back("section page=" + n(p.page_width) + "x" + n(p.page_height) +
                      (p.landscape ? " landscape" : " portrait") + " margins=" + n(p.margin_top) + "," +
                      n(p.margin_right) + "," + n(p.margin_bottom) + "," + n(p.margin_left) +
                      " header=" + n(p.header_distance) + " footer=" + n(p.footer_distance) + " gutter=" + n(p.gutter));
    }
    for (const auto& [id, st] : d.styles.styles) {
        if (st.kind != styles::StyleKind::Paragraph && st.kind != styles::StyleKind::Character) continue;
        const std::string based = st.based_on && d.styles.styles.contains(*st.based_on) ? *st.based_on : "-";
        const CharProps& f = st.char_props;
        out.push_back("style " + id + " based=" + based + " b=" + opt(f.bold) + " i=" + opt(f.italic) +
                      " u=" + opt(f.underline) + " sz=" + opt(f.size) + " col=" + (f.color ? hex(*f.color) : "-"));
    }
    numbering_lines(d.numbering, out);
    out.push_back(settings_line(d.settings));
    return out;
}

}  // namespace docx_view
