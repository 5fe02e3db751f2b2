/*
 * Reads section properties and document settings by looking up each known child by name, so the
 * order of the children does not matter. section_props starts from the model's defaults and
 * replaces what it can read, while read_settings writes into settings the caller owns. The
 * compatibility mode found there decides, through logical_alignment, how "left" and "right" are
 * understood, so the settings must be read before that question is asked.
 */
#include "codec-ooxml/docx/sections.h"

#include "codec-ooxml/docx/numbering.h"
#include "codec-ooxml/docx/para_props.h"
#include "codec-ooxml/xml/numbers.h"

#include <algorithm>

namespace codec_ooxml::docx {

using namespace tavrinel_text_model;
using styles::Length;

namespace {

// The format allows at most 45 text columns.
constexpr uint16_t MAX_COLUMNS = 45;

// INT64_MIN cannot be negated, so it becomes INT64_MAX.
Length magnitude(Length l) {
    return Length{l.emu < 0 ? (l.emu == INT64_MIN ? INT64_MAX : -l.emu) : l.emu};
}

}  // namespace

SectionProps section_props(Nodes children) {
    SectionProps p;
    // An untouched set of defaults, used for each margin that is missing or unreadable.
    const SectionProps start;
    if (const auto* sz = first_child(children, "w:pgSz")) {
        // A page needs a positive size, so zero and negative values leave the default.
        if (const auto w = attr_twips(sz->attrs, "w:w"); w && w->emu > 0) p.page_width = *w;
        if (const auto h = attr_twips(sz->attrs, "w:h"); h && h->emu > 0) p.page_height = *h;
        // Only the flag is set; width and height stay as written and are not swapped.
        p.landscape = sz->attr("w:orient") == "landscape";
    }
    if (const auto* mar = first_child(children, "w:pgMar")) {
        const Attributes a = mar->attrs;
        // Top and bottom margins lose their sign, so "-1440" gives 914400 EMU, while the left and
        // right ones keep it.
        p.margin_top = attr_twips(a, "w:top").transform(magnitude).value_or(start.margin_top);
        p.margin_bottom = attr_twips(a, "w:bottom").transform(magnitude).value_or(start.margin_bottom);
        p.margin_left = attr_twips(a, "w:left").value_or(start.margin_left);
        p.margin_right = attr_twips(a, "w:right").value_or(start.margin_right);
        p.header_distance = attr_twips(a, "w:header").value_or(start.header_distance);
        p.footer_distance = attr_twips(a, "w:footer").value_or(start.footer_distance);
        p.gutter = attr_twips(a, "w:gutter").value_or(start.gutter);
    }
    if (const auto* cols = first_child(children, "w:cols")) {
        const auto num = cols->attr("w:num");
        // A readable "w:num" wins and is held to 1 to 45, so "0" gives 1 and "60" gives 45. The
        // "w:col" children are counted only when it does not read, and with neither the default
        // stays.
        if (const auto n = num ? numbers::unsigned_decimal<uint16_t>(*num) : std::nullopt)
            p.columns = std::clamp<uint16_t>(*n, 1, MAX_COLUMNS);
        else if (const auto count = std::ranges::distance(cols->children_named("w:col")); count > 0)
            p.columns = static_cast<uint16_t>(std::min<std::ptrdiff_t>(count, MAX_COLUMNS));
        // Zero is accepted here, since columns may touch.
        if (const auto space = attr_twips(cols->attrs, "w:space"); space && space->emu >= 0) p.column_spacing = *space;
        const auto sep = cols->attr("w:sep");
        p.column_separator = sep == "true" || sep == "on" || sep == "1";
    }
    if (const auto* num = first_child(children, "w:pgNumType")) {
        if (const auto fmt = num->attr("w:fmt")) p.page_number_format = num_format(*fmt);
        if (const auto s = num->attr("w:start")) p.page_number_start = numbers::unsigned_decimal<uint32_t>(*s);
    }
    if (const auto* type = first_child(children, "w:type")) {
        const auto v = type->attr("w:val");
        // A "w:type" with a missing or unknown value means the next page; without the element the
        // default stays.
        p.start = v == "continuous"   ? SectionStart::Continuous
                  : v == "nextColumn" ? SectionStart::NextColumn
                  : v == "evenPage"   ? SectionStart::EvenPage
                  : v == "oddPage"    ? SectionStart::OddPage
                                      : SectionStart::NextPage;
    }
    return p;
}

void read_settings(Nodes children, DocSettings& s) {
    if (const auto* tab = first_child(children, "w:defaultTabStop"))
        if (const auto v = attr_twips(tab->attrs, "w:val"); v && v->emu > 0) s.default_tab = *v;
    const auto* track = first_child(children, "w:trackRevisions");
    // No element means tracking is off, so this field is always overwritten.
    s.track_changes = track && on_off(track->attrs);
    const auto* hyphen = first_child(children, "w:autoHyphenation");
    // Here a missing element stays distinct from one that says off.
    s.auto_hyphenation = hyphen ? std::optional(on_off(hyphen->attrs)) : std::nullopt;
    if (const auto* pr = first_child(children, "w:endnotePr"))
        if (const auto* fmt = pr->child("w:numFmt"))
            if (const auto v = fmt->attr("w:val")) s.endnote_format = num_format(*v);
    const auto* compat = first_child(children, "w:compat");
    // Without "w:compat" the fields below keep whatever the caller had in them.
    if (!compat) return;
    auto flag = [&](std::string_view name) -> std::optional<bool> {
        const auto* e = compat->child(name);
        return e ? std::optional(on_off(e->attrs)) : std::nullopt;
    };
    s.do_not_use_html_auto_spacing = flag("w:doNotUseHTMLParagraphAutoSpacing");
    s.suppress_spacing_before_after_page_break = flag("w:suppressSpBfAfterPgBrk");
    s.split_page_break_and_paragraph_mark = flag("w:splitPgBreakAndParaMark");
    for (const auto& setting : compat->children_named("w:compatSetting")) {
        // Other settings share this element name and are passed over; if the mode is repeated, the
        // last one counts.
        if (setting.attr("w:name") != "compatibilityMode") continue;
        const auto v = setting.attr("w:val");
        s.compat_mode = v ? numbers::unsigned_decimal<uint8_t>(*v) : std::nullopt;
    }
}

std::optional<uint32_t> page_color(Attributes attrs) {
    const auto text = attr_of(attrs, "w:color");
    const auto v = text && *text != "auto" ? numbers::hex32(*text) : std::nullopt;
    // Only values that fit six hex digits are colours; "auto" and unreadable text give none.
    return v && *v <= 0xFFFFFF ? v : std::nullopt;
}

bool logical_alignment(const DocSettings& s) {
    // An unknown mode counts as not logical: 12 gives true, while 13 and unset give false.
    return s.compat_mode && *s.compat_mode < 13;
}

}  // namespace codec_ooxml::docx
