/*
 * Turns sparse layers of formatting into the effective formatting of a run or paragraph. Based-on
 * chains are listed root first and laid over the defaults, so a later layer wins, and direct
 * formatting comes last. The work has two halves: char_layers and para_base merge what depends on
 * style ids alone, then resolve_char_from, or cascade_from and resolve_from, add what belongs to
 * the single run or paragraph and fill in defaults. CascadeCache stores the first half per style
 * key and must be synced with a sheet before it answers for that sheet.
 */
#include "tavrinel-text-model/styles.h"
#include "tavrinel-base/ascii.h"

#include <algorithm>

namespace tavrinel_text_model::styles {

namespace {

// Both lengths are in EMU, 12700 to the point: 10 × 12700 = 127000 and 14 × 12700 = 177800.
constexpr std::int64_t DEFAULT_FONT_SIZE = 127000;  // 10 pt
constexpr std::int64_t AUTO_SPACING = 177800;       // 14 pt
constexpr std::uint32_t SINGLE_LINE = 240;
constexpr std::string_view FALLBACK_FONT = "Times New Roman";

// Only presence is tested, so an explicit false or zero replaces an inherited value, while an
// absent one leaves it alone. A layer can therefore override a setting but never return it to
// unset.
template <class Option>
void take_if(Option& mine, const Option& theirs) {
    if (theirs) mine = theirs;
}

// A slot's name and theme reference go together: a layer that sets either
// replaces both, so a run's own font is drawn where the defaults name a
// theme font, and a style's theme font where the defaults name a face.
void take_slot(std::optional<std::string>& name, std::optional<std::string>& theme,
               const std::optional<std::string>& their_name, const std::optional<std::string>& their_theme) {
    // With both empty the layer says nothing about this slot. Otherwise both are assigned, the
    // empty one too: an inherited reference left beside a new name would win in slot_font.
    if (!their_name && !their_theme) return;
    name = their_name;
    theme = their_theme;
}

void overlay_fonts(OptBox<FontSet>& mine, const OptBox<FontSet>& theirs) {
    if (!theirs) return;
    // Nothing of mine to keep: the copy shares their set.
    if (!mine) {
        mine = theirs;
        return;
    }
    // The Latin slot's reference is the plain theme field. Each name must stay paired with its own
    // reference, or a layer would clear that of another slot.
    take_slot(mine->ascii, mine->theme, theirs->ascii, theirs->theme);
    take_slot(mine->high_ansi, mine->theme_high_ansi, theirs->high_ansi, theirs->theme_high_ansi);
    take_slot(mine->east_asian, mine->theme_east_asian, theirs->east_asian, theirs->theme_east_asian);
    take_slot(mine->complex, mine->theme_complex, theirs->complex, theirs->theme_complex);
}

void merge_tabs(OptBox<std::vector<TabStop>>& mine, const std::vector<TabStop>& theirs) {
    std::vector<TabStop> list = mine ? std::move(*mine) : std::vector<TabStop>{};
    for (const TabStop& stop : theirs) {
        // Removing the old stop first lets the later layer win at that position. Left stops at 720
        // and 1440, merged with a Clear at 720, give Clear at 720 and Left at 1440. The Clear
        // stays in the list until resolve_from, so it can still be replaced by a later layer.
        std::erase_if(list, [&](const TabStop& t) { return t.pos == stop.pos; });
        list.push_back(stop);
    }
    // New stops were appended at the end, so order by position has to be restored.
    std::stable_sort(list.begin(), list.end(),
                     [](const TabStop& a, const TabStop& b) { return emu_of(a.pos) < emu_of(b.pos); });
    mine = std::move(list);
}

}  // namespace

// Sides are inherited one by one: a layer that sets only left keeps the other three.
void CellMargins::overlay(const CellMargins& other) {
    take_if(top, other.top);
    take_if(left, other.left);
    take_if(bottom, other.bottom);
    take_if(right, other.right);
}

void CharProps::overlay(const CharProps& o) {
    // Font slots merge separately; take_if would replace the whole set and lose the slots this
    // layer leaves open.
    overlay_fonts(fonts, o.fonts);
    take_if(size, o.size);
    take_if(kern, o.kern);
    take_if(bold, o.bold);
    take_if(italic, o.italic);
    take_if(underline, o.underline);
    take_if(strike, o.strike);
    take_if(caps, o.caps);
    take_if(hidden, o.hidden);
    take_if(color, o.color);
    take_if(highlight, o.highlight);  // present-but-none switches an inherited highlight off
    take_if(lang, o.lang);
    take_if(lang_east_asia, o.lang_east_asia);
    take_if(lang_bidi, o.lang_bidi);
    // The id merges like other properties, but the character chain is looked up from the direct
    // formatting's style alone.
    take_if(style, o.style);
    take_if(vert_align, o.vert_align);
    take_if(position, o.position);
    take_if(rtl, o.rtl);
    // The complex-script size, bold and italic are inherited on their own: a layer that sets bold
    // leaves bold_cs untouched.
    take_if(size_cs, o.size_cs);
    take_if(bold_cs, o.bold_cs);
    take_if(italic_cs, o.italic_cs);
}

void ParaProps::overlay(const ParaProps& o) {
    take_if(align, o.align);
    take_if(indent_left, o.indent_left);
    take_if(indent_right, o.indent_right);
    take_if(indent_first, o.indent_first);
    // Value and auto flag merge independently here, which loses track of which layer spoke last.
    // ParaBase::apply follows that in its trackers, and the resolved spacing comes from them.
    take_if(space_before, o.space_before);
    take_if(space_after, o.space_after);
    take_if(space_before_auto, o.space_before_auto);
    take_if(space_after_auto, o.space_after_auto);
    take_if(line, o.line);
    take_if(keep_next, o.keep_next);
    take_if(page_break_before, o.page_break_before);
    take_if(bidi, o.bidi);
    // Tab lists combine by position instead of replacing each other. The test keeps a layer
    // without tabs from turning an absent list into an empty one.
    if (o.tabs) merge_tabs(tabs, *o.tabs);
    take_if(numbering, o.numbering);
    take_if(contextual_spacing, o.contextual_spacing);
    // Borders are replaced as a set: a layer with only a top border drops the inherited other
    // three.
    take_if(borders, o.borders);
    take_if(shading, o.shading);
    take_if(outline_level, o.outline_level);
    take_if(keep_lines, o.keep_lines);
    take_if(widow_control, o.widow_control);
    take_if(frame, o.frame);
}

// Fonts are not switched; the complex-script face is still read through cs_face.
ResolvedChar ResolvedChar::complex() const {
    ResolvedChar r = *this;
    r.size = size_cs;
    r.bold = bold_cs;
    r.italic = italic_cs;
    return r;
}

// Climbs from the named style to its ancestors, then reverses the list, so overlaying in order
// ends with the named style. An unknown id gives an empty list, and an unknown parent ends the
// climb. The pointers lead into styles and last only as long as those entries do.
std::vector<const Style*> StyleSheet::chain(std::string_view id) const {
    std::vector<const Style*> list;
    auto it = styles.find(id);
    if (it == styles.end()) return list;
    const Style* style = &it->second;
    for (;;) {
        // Stops circular inheritance: if A is based on B and B on A, the list holds A and B when A
        // comes up again, and the result is B, A.
        bool seen = std::any_of(list.begin(), list.end(), [&](const Style* s) { return s->id == style->id; });
        if (seen) break;
        list.push_back(style);
        if (!style->based_on) break;
        auto parent = styles.find(*style->based_on);
        if (parent == styles.end()) break;
        if (list.size() >= MAX_CHAIN) break;
        style = &parent->second;
    }
    std::reverse(list.begin(), list.end());
    return list;
}

namespace {

// The map is walked in key order, so among several defaults of one kind the one with the smallest
// key is taken.
const Style* first_default(const StyleSheet& sheet, StyleKind kind) {
    for (const auto& [id, style] : sheet.styles)
        if (style.kind == kind && style.is_default) return &style;
    return nullptr;
}

}  // namespace

const Style* StyleSheet::default_para_style() const {
    return first_default(*this, StyleKind::Paragraph);
}
const Style* StyleSheet::default_table_style() const {
    return first_default(*this, StyleKind::Table);
}

// An absent or unknown id falls back to the default paragraph style. Table and character styles
// get no such fallback in char_layers.
std::vector<const Style*> StyleSheet::para_style_chain(StyleId id) const {
    if (id && styles.contains(*id)) return chain(*id);
    const Style* def = default_para_style();
    // The default is looked up again by its id, so a style's id must equal its key in the map.
    return def ? chain(def->id) : std::vector<const Style*>{};
}

StyleSheet::CharLayers StyleSheet::char_layers(StyleId table_style, StyleId para_style, StyleId char_style) const {
    CharLayers layers;
    // Only base starts from the defaults. The para and chr layers start empty, so that toggle can
    // tell whether a style of that kind set a property.
    layers.base = char_defaults;
    if (table_style)
        for (const Style* s : chain(*table_style)) layers.base.overlay(s->char_props);
    for (const Style* s : para_style_chain(para_style)) layers.para.overlay(s->char_props);
    if (char_style)
        for (const Style* s : chain(*char_style)) layers.chr.overlay(s->char_props);
    // The merge serves properties where the last layer simply wins; on/off properties handled by
    // toggle are read from the separate layers.
    layers.merged = layers.base;
    layers.merged.overlay(layers.para);
    layers.merged.overlay(layers.chr);
    return layers;
}

namespace {

// Direct formatting wins; otherwise the paragraph and character style layers
// cancel each other (exclusive or); the base never takes part in that.
bool toggle(const std::optional<bool>& direct, const std::optional<bool>& para, const std::optional<bool>& chr,
            const std::optional<bool>& base) {
    if (direct) return *direct;
    // Bold in both styles gives true != true, so the run is not bold. A false in the character
    // style against a true in the paragraph style gives true, so it stays bold.
    if (para && chr) return *para != *chr;
    // When just one of the two styles speaks, its value stands, even a false over a true in the
    // base.
    if (para) return *para;
    if (chr) return *chr;
    return base.value_or(false);
}

struct ThemeSlot {
    bool major;
    enum { Latin, EastAsia, Complex } slot;
};

// "majorBidi" gives the major Complex slot and "minorEastAsia" the minor EastAsia slot. A
// reference with neither suffix counts as Latin, and one without the "major" prefix as minor.
ThemeSlot classify_theme(std::string_view ref) {
    ThemeSlot t{ref.starts_with("major"), ThemeSlot::Latin};
    if (ref.ends_with("Bidi"))
        t.slot = ThemeSlot::Complex;
    else if (ref.ends_with("EastAsia"))
        t.slot = ThemeSlot::EastAsia;
    return t;
}

const std::string* script_face(std::optional<std::string_view> lang, const ScriptFonts& scripts);

// The theme's face for a reference, within the theme: resolving a run copies
// no name it does not keep.
const std::string* font_from_theme(const ThemeFonts& theme, std::string_view ref, const CharProps& merged) {
    ThemeSlot t = classify_theme(ref);
    const ScriptFonts& scripts = t.major ? theme.major_scripts : theme.minor_scripts;
    const auto held = [](const std::optional<std::string>& f) { return f ? &*f : nullptr; };
    switch (t.slot) {
        case ThemeSlot::Complex: {
            const auto& f = t.major ? theme.major_cs : theme.minor_cs;
            if (f) return &*f;
            // Without a complex-script face of its own, the theme is searched by the run's
            // language: "ar-SA" looks for the "Arab" entry.
            return script_face(merged.lang_bidi, scripts);
        }
        case ThemeSlot::EastAsia: {
            const auto& f = t.major ? theme.major_east_asia : theme.minor_east_asia;
            if (f) return &*f;
            return script_face(merged.lang_east_asia, scripts);
        }
        case ThemeSlot::Latin:
            return held(t.major ? theme.major_latin : theme.minor_latin);
    }
    return nullptr;
}

// A slot's face: its theme font when the theme has one, else its name.
const std::string* slot_font(const ThemeFonts& theme, const CharProps& merged, const std::optional<std::string>& name,
                             const std::optional<std::string>& ref) {
    if (ref)
        if (const std::string* f = font_from_theme(theme, *ref, merged)) return f;
    return name ? &*name : nullptr;
}

void resolve_fonts(const ThemeFonts& theme, const CharProps& merged, ResolvedChar& r) {
    if (!merged.fonts) {
        r.font = std::string(FALLBACK_FONT);
        return;
    }
    const FontSet& set = *merged.fonts;
    const std::string* high_ansi = slot_font(theme, merged, set.high_ansi, set.theme_high_ansi);
    const std::string* latin = slot_font(theme, merged, set.ascii, set.theme);
    // If only the high_ansi slot yields a face, it becomes the Latin face, and font_high_ansi then
    // stays empty as a duplicate.
    r.font = latin ? *latin : high_ansi ? *high_ansi : std::string(FALLBACK_FONT);
    // A slot the document leaves open, or names the Latin face for, stays
    // empty: it is the Latin face.
    const auto other = [&](const std::string* face) { return face && *face != r.font ? *face : std::string(); };
    // r.font must be settled before these lines, since other compares each face with it.
    r.font_high_ansi = other(high_ansi);
    r.font_east_asia = other(slot_font(theme, merged, set.east_asian, set.theme_east_asian));
    r.font_cs = other(slot_font(theme, merged, set.complex, set.theme_complex));
}

std::optional<std::string_view> script_of(std::string_view tag) {
    std::string lower = tavrinel_base::ascii::to_lower(tag);
    // Without a separator find_first_of returns npos and substr keeps the whole tag, so "ja" works
    // as well as "ja-JP".
    std::string_view primary = std::string_view(lower).substr(0, lower.find_first_of("-_"));
    static constexpr std::pair<std::string_view, std::string_view> SCRIPTS[] = {
        {"ar", "Arab"}, {"fa", "Arab"}, {"ur", "Arab"},  {"ps", "Arab"},  {"ug", "Arab"},
        {"sd", "Arab"}, {"ku", "Arab"}, {"he", "Hebr"},  {"yi", "Hebr"},  {"dv", "Thaa"},
        {"ja", "Jpan"}, {"ko", "Hang"}, {"ckb", "Arab"}, {"syr", "Syrc"},
    };
    // For Chinese the language code does not settle the script: "zh-TW" and "zh-Hant" give "Hant",
    // plain "zh" and "zh-CN" give "Hans".
    if (primary == "zh") {
        bool traditional = lower.find("tw") != std::string::npos || lower.find("hk") != std::string::npos ||
                           lower.find("mo") != std::string::npos || lower.find("hant") != std::string::npos;
        return traditional ? "Hant" : "Hans";
    }
    for (const auto& [code, script] : SCRIPTS)
        if (primary == code) return script;
    return std::nullopt;
}

}  // namespace

namespace {

const std::string* script_face(std::optional<std::string_view> lang, const ScriptFonts& scripts) {
    if (!lang) return nullptr;
    auto script = script_of(*lang);
    if (!script) return nullptr;
    // The first entry for the script wins; the pointer leads into the caller's list.
    for (const auto& [code, face] : scripts)
        if (code == *script) return &face;
    return nullptr;
}

}  // namespace

std::optional<std::string> theme_font(std::optional<std::string_view> lang, const ScriptFonts& scripts) {
    if (const std::string* face = script_face(lang, scripts)) return *face;
    return std::nullopt;
}

ResolvedChar StyleSheet::resolve_char_from(const CharLayers& layers, const CharProps& direct) const {
    // The layers may belong to the cache, so direct formatting goes onto a copy.
    CharProps merged = layers.merged;
    merged.overlay(direct);

    ResolvedChar r;
    resolve_fonts(theme_fonts, merged, r);
    r.lang = merged.lang;
    r.color = merged.color;
    r.kern = merged.kern;
    // The outer option says that some layer spoke, the inner one holds the colour.
    // Present-but-none thus ends up the same as never set.
    if (merged.highlight && *merged.highlight) r.highlight = **merged.highlight;
    r.size = merged.size.value_or(emu(DEFAULT_FONT_SIZE));
    r.size_cs = merged.size_cs.value_or(emu(DEFAULT_FONT_SIZE));
    r.position = merged.position.value_or(emu(0));
    r.vert_align = merged.vert_align.value_or(VertAlign::Baseline);
    r.underline = merged.underline.value_or(false);
    r.rtl = merged.rtl.value_or(false);
    const CharProps& b = layers.base;
    const CharProps& p = layers.para;
    const CharProps& c = layers.chr;
    // toggle is given direct, not merged, because merged.bold holds just the last layer's value
    // and would hide the exclusive or.
    r.bold = toggle(direct.bold, p.bold, c.bold, b.bold);
    r.italic = toggle(direct.italic, p.italic, c.italic, b.italic);
    r.strike = toggle(direct.strike, p.strike, c.strike, b.strike);
    r.caps = toggle(direct.caps, p.caps, c.caps, b.caps);
    r.hidden = toggle(direct.hidden, p.hidden, c.hidden, b.hidden);
    r.bold_cs = toggle(direct.bold_cs, p.bold_cs, c.bold_cs, b.bold_cs);
    r.italic_cs = toggle(direct.italic_cs, p.italic_cs, c.italic_cs, b.italic_cs);
    return r;
}

ResolvedChar StyleSheet::resolve_char_in(StyleId table_style, StyleId para_style, const CharProps& direct) const {
    StyleId char_style;
    if (direct.style) char_style = *direct.style;
    return resolve_char_from(char_layers(table_style, para_style, char_style), direct);
}

void StyleSheet::SpacingTracker::update(const std::optional<bool>& layer_auto,
                                        const std::optional<Length>& layer_value) {
    if (layer_auto) {
        automatic = *layer_auto;
        // A value beside an auto flag that is on is ignored, and the earlier one is kept. If a
        // later layer turns auto off without giving a value, that earlier one applies.
        if (!*layer_auto && layer_value) value = emu_of(*layer_value);
    } else if (layer_value) {
        // A bare value switches inherited auto spacing off: auto from a style, then 76200 set
        // directly, gives 76200.
        automatic = false;
        value = emu_of(*layer_value);
    }
}

// Call once per layer, weakest first; the trackers read the layer itself, since props already
// mixes in earlier ones.
void StyleSheet::ParaBase::apply(const ParaProps& layer) {
    props.overlay(layer);
    before.update(layer.space_before_auto, layer.space_before);
    after.update(layer.space_after_auto, layer.space_after);
}

StyleSheet::ParaBase StyleSheet::para_base(StyleId table_style, StyleId para_style) const {
    ParaBase base;
    base.apply(para_defaults);
    if (table_style)
        for (const Style* s : chain(*table_style)) base.apply(s->para_props);
    for (const Style* s : para_style_chain(para_style)) base.apply(s->para_props);
    return base;
}

// The base is taken by value, so a cached one stays unchanged. A numbering level ranks above the
// styles and below direct formatting.
ParaCascade StyleSheet::cascade_from(ParaBase base, const ParaProps* level, const ParaProps& direct) {
    if (level) base.apply(*level);
    base.apply(direct);
    ParaCascade out;
    out.props = std::move(base.props);
    out.space_before = emu(base.before.value);
    out.space_after = emu(base.after.value);
    out.space_before_auto = base.before.automatic;
    out.space_after_auto = base.after.automatic;
    return out;
}

ParaCascade StyleSheet::cascade_para_in_with_spacing(StyleId table_style, StyleId para_style, const ParaProps* level,
                                                     const ParaProps& direct) const {
    return cascade_from(para_base(table_style, para_style), level, direct);
}

namespace {

Alignment physical(std::optional<Alignment> align, bool bidi) {
    // Unset alignment counts as Start, so a right-to-left paragraph without one is aligned right.
    Alignment a = align.value_or(Alignment::Start);
    if (a == Alignment::Start) return bidi ? Alignment::Right : Alignment::Left;
    if (a == Alignment::End) return bidi ? Alignment::Left : Alignment::Right;
    return a;
}

}  // namespace

ResolvedPara StyleSheet::resolve_para_in(StyleId table_style, StyleId para_style, const ParaProps* level,
                                         const ParaProps& direct) const {
    return resolve_from(cascade_para_in_with_spacing(table_style, para_style, level, direct));
}

ResolvedPara StyleSheet::resolve_from(const ParaCascade& c) {
    const ParaProps& m = c.props;
    ResolvedPara r;
    r.space_before = c.space_before_auto ? emu(AUTO_SPACING) : c.space_before;
    r.space_after = c.space_after_auto ? emu(AUTO_SPACING) : c.space_after;
    r.space_before_auto = c.space_before_auto;
    r.space_after_auto = c.space_after_auto;
    r.indent_left = m.indent_left.value_or(emu(0));
    r.indent_right = m.indent_right.value_or(emu(0));
    r.indent_first = m.indent_first.value_or(emu(0));
    r.line = m.line.value_or(LineRule::automatic(SINGLE_LINE));
    r.shading = m.shading;
    r.keep_next = m.keep_next.value_or(false);
    r.page_break_before = m.page_break_before.value_or(false);
    r.contextual_spacing = m.contextual_spacing.value_or(false);
    r.keep_lines = m.keep_lines.value_or(false);
    // Unlike the other flags here, this one is on when no layer sets it.
    r.widow_control = m.widow_control.value_or(true);
    r.bidi = m.bidi.value_or(false);
    // Needs r.bidi from the line above to turn Start and End into sides.
    r.align = physical(m.align, r.bidi);
    if (m.tabs)
        for (const TabStop& t : *m.tabs)
            if (t.align != TabAlign::Clear) r.tabs.push_back(t);
    // A num_id of 0 lets a layer cancel inherited numbering; the result then has none.
    if (m.numbering && m.numbering->num_id != 0) r.numbering = m.numbering;
    // Levels 0 to 8 are kept; 9 and above resolve to no outline level.
    if (m.outline_level && *m.outline_level < 9) r.outline_level = m.outline_level;
    if (m.borders) r.borders = *m.borders;
    if (m.frame && !m.frame->drop_cap) r.frame = m.frame;
    return r;
}

bool StyleSheet::row_cant_split(StyleId table_style, std::optional<bool> row_value) const {
    if (row_value) return *row_value;
    std::vector<const Style*> list;
    if (table_style) {
        list = chain(*table_style);
    } else if (const Style* def = default_table_style()) {
        // The default table style is used only when no id is given; an unknown id leaves the list
        // empty and the answer false.
        list = chain(def->id);
    }
    // The chain runs root first, so it is read backwards to let the style nearest the named one
    // decide.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->cant_split) return *(*it)->cant_split;
    return false;
}

}  // namespace tavrinel_text_model::styles

namespace tavrinel_text_model::styles {

void CascadeCache::sync(const StyleSheet& sheet) {
    // Compares with the cache's own copy of the sheet. Until the next sync, lookups answer from
    // that copy, even if the caller's sheet has changed.
    if (sheet == sheet_) return;
    sheet_ = sheet;
    chars_.clear();
    paras_.clear();
}

ResolvedChar CascadeCache::resolve_char_in(StyleId table_style, StyleId para_style, const CharProps& direct) {
    StyleId char_style;
    if (direct.style) char_style = *direct.style;
    // The key holds its own strings, because a StyleId is a view whose text may not outlive the
    // call. Direct formatting is left out of the key and applied to the stored layers on every
    // call.
    auto k = std::make_tuple(key(table_style), key(para_style), key(char_style));
    auto it = chars_.find(k);
    if (it == chars_.end())
        it = chars_.emplace(std::move(k), sheet_.char_layers(table_style, para_style, char_style)).first;
    return sheet_.resolve_char_from(it->second, direct);
}

ResolvedPara CascadeCache::resolve_para_in(StyleId table_style, StyleId para_style, const ParaProps* level,
                                           const ParaProps& direct) {
    auto k = std::make_pair(key(table_style), key(para_style));
    auto it = paras_.find(k);
    if (it == paras_.end()) it = paras_.emplace(std::move(k), sheet_.para_base(table_style, para_style)).first;
    // Level and direct formatting vary by paragraph, so they go onto a copy of the stored base.
    return StyleSheet::resolve_from(StyleSheet::cascade_from(it->second, level, direct));
}

}  // namespace tavrinel_text_model::styles
