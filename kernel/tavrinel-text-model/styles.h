// Formatting records of runs and paragraphs, the style sheet and the cascade
// that turns the sparse layers into effective formatting.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tavrinel-core/units.h"
#include "tavrinel-text-model/opt_box.h"

namespace tavrinel_text_model {

// How surrounding text flows around a text frame or a floating object.
enum class Wrap : std::uint8_t { None, TopBottom, Square, Tight };

}  // namespace tavrinel_text_model

namespace tavrinel_text_model::styles {

using tavrinel_text_model::OptBox;
using Length = tavrinel_core::units::Length;

// The EMU count of a length and back; the model's geometry works on counts.
inline std::int64_t emu_of(Length l) {
    return l.emu;
}
inline Length emu(std::int64_t v) {
    return Length{v};
}

enum class Alignment : std::uint8_t { Left, Center, Right, Justify, Distribute, Start, End };
enum class VertAlign : std::uint8_t { Baseline, Superscript, Subscript };
enum class AnchorRel : std::uint8_t { Page, Margin, Column, Paragraph, Character, Line };
enum class TabAlign : std::uint8_t { Left, Center, Right, Decimal, Bar, Clear };
enum class TabLeader : std::uint8_t { None, Dot, Hyphen, Underscore, MiddleDot };

// A font name and a theme reference per script slot. `theme` is the Latin
// slot's (asciiTheme, else hAnsiTheme); the other slots keep their own.
struct FontSet {
    std::optional<std::string> ascii;
    std::optional<std::string> high_ansi;
    std::optional<std::string> east_asian;
    std::optional<std::string> complex;
    std::optional<std::string> theme;
    std::optional<std::string> theme_high_ansi;
    std::optional<std::string> theme_east_asian;
    std::optional<std::string> theme_complex;
    bool operator==(const FontSet&) const = default;
};

// A single solid line; exists only inside an option, where absent means none.
struct Border {
    Length width{};
    std::uint32_t color = 0;
    Length space{};
    bool operator==(const Border&) const = default;
};

struct ParaBorders {
    std::optional<Border> top;
    std::optional<Border> bottom;
    std::optional<Border> left;
    std::optional<Border> right;
    bool operator==(const ParaBorders&) const = default;
};

// Each side: absent inherits, present-but-none is explicitly no line.
struct TableBorders {
    std::optional<std::optional<Border>> top;
    std::optional<std::optional<Border>> left;
    std::optional<std::optional<Border>> bottom;
    std::optional<std::optional<Border>> right;
    std::optional<std::optional<Border>> inside_h;
    std::optional<std::optional<Border>> inside_v;
    bool operator==(const TableBorders&) const = default;
};

struct CellMargins {
    std::optional<Length> top;
    std::optional<Length> left;
    std::optional<Length> bottom;
    std::optional<Length> right;
    void overlay(const CellMargins& other);
    bool operator==(const CellMargins&) const = default;
};

struct TabStop {
    Length pos{};
    TabAlign align = TabAlign::Left;
    TabLeader leader = TabLeader::None;
    bool operator==(const TabStop&) const = default;
};

// Line spacing: Auto carries a multiple in 240ths of a single line, Exact and
// AtLeast a height; only the member of the rule's kind takes part in equality.
struct LineRule {
    enum class Kind : std::uint8_t { Auto, Exact, AtLeast };
    Kind kind = Kind::Auto;
    std::uint32_t multiple = 240;
    Length height{};

    static LineRule automatic(std::uint32_t multiple) { return {Kind::Auto, multiple, Length{}}; }
    static LineRule exact(Length h) { return {Kind::Exact, 0, h}; }
    static LineRule at_least(Length h) { return {Kind::AtLeast, 0, h}; }
    bool operator==(const LineRule& o) const {
        if (kind != o.kind) return false;
        return kind == Kind::Auto ? multiple == o.multiple : height == o.height;
    }
};

struct FrameHeight {
    enum class Kind : std::uint8_t { Exact, AtLeast };
    Kind kind = Kind::Exact;
    Length value{};
    bool operator==(const FrameHeight&) const = default;
};

struct Frame {
    std::optional<Length> width;
    std::optional<FrameHeight> height;
    AnchorRel rel_x = AnchorRel::Page;
    AnchorRel rel_y = AnchorRel::Page;
    Length x{};
    Length y{};
    std::optional<Alignment> align_x;
    std::optional<Alignment> align_y;
    Wrap wrap = Wrap::None;
    Length h_space{};
    Length v_space{};
    bool drop_cap = false;
    bool operator==(const Frame&) const = default;
};

struct NumRef {
    std::uint32_t num_id = 0;
    std::uint8_t level = 0;
    // In the list at its level, with the level's indent, but showing no label
    // and not counted: a list's header, an item's later paragraphs.
    bool unnumbered = false;
    bool operator==(const NumRef&) const = default;
};

struct CharProps {
    OptBox<FontSet> fonts;
    std::optional<Length> size;
    std::optional<std::uint16_t> kern;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strike;
    std::optional<bool> caps;
    std::optional<bool> hidden;
    std::optional<std::uint32_t> color;
    std::optional<std::optional<std::uint32_t>> highlight;
    OptBox<std::string> lang;
    OptBox<std::string> lang_east_asia;
    OptBox<std::string> lang_bidi;
    OptBox<std::string> style;
    std::optional<Length> position;
    std::optional<Length> size_cs;
    // The two-byte options sit together at the end, so the record packs
    // without holes; the snapshot keeps its own field order.
    std::optional<VertAlign> vert_align;
    std::optional<bool> rtl;
    std::optional<bool> bold_cs;
    std::optional<bool> italic_cs;

    void overlay(const CharProps& other);
    bool operator==(const CharProps&) const = default;
};

// Ordered to pack without holes (the snapshot keeps its own field order).
struct ParaProps {
    std::optional<Alignment> align;
    std::optional<bool> bidi;
    std::optional<bool> keep_next;
    std::optional<bool> page_break_before;
    std::optional<Length> indent_left;
    std::optional<Length> indent_right;
    std::optional<Length> indent_first;
    std::optional<Length> space_before;
    std::optional<Length> space_after;
    std::optional<bool> space_before_auto;
    std::optional<bool> space_after_auto;
    std::optional<NumRef> numbering;
    std::optional<LineRule> line;
    OptBox<std::vector<TabStop>> tabs;
    OptBox<ParaBorders> borders;
    OptBox<Frame> frame;
    std::optional<std::uint32_t> shading;
    std::optional<bool> contextual_spacing;
    std::optional<std::uint8_t> outline_level;
    std::optional<bool> keep_lines;
    std::optional<bool> widow_control;

    void overlay(const ParaProps& other);
    bool operator==(const ParaProps&) const = default;
};

enum class StyleKind : std::uint8_t { Paragraph, Character, Table, Numbering };

struct Style {
    std::string id;
    std::string name;
    StyleKind kind = StyleKind::Paragraph;
    std::optional<std::string> based_on;
    std::optional<std::string> next;
    ParaProps para_props;
    CharProps char_props;
    bool is_default = false;
    std::optional<TableBorders> table_borders;
    std::optional<CellMargins> cell_margins;
    std::optional<bool> cant_split;
    bool operator==(const Style&) const = default;
};

// (script code, typeface) pairs such as ("Arab", "Times New Roman").
using ScriptFonts = std::vector<std::pair<std::string, std::string>>;

struct ThemeFonts {
    std::optional<std::string> major_latin;
    std::optional<std::string> minor_latin;
    std::optional<std::string> major_east_asia;
    std::optional<std::string> minor_east_asia;
    std::optional<std::string> major_cs;
    std::optional<std::string> minor_cs;
    ScriptFonts major_scripts;
    ScriptFonts minor_scripts;
    bool operator==(const ThemeFonts&) const = default;
};

struct ResolvedChar {
    // The Latin slot's face (the font box shows it); the others serve text of
    // their scripts, each empty when it is the Latin face (as mostly: no copy).
    std::string font;
    std::string font_high_ansi;
    std::string font_east_asia;
    std::string font_cs;
    std::optional<std::string> lang;
    std::optional<std::uint32_t> color;
    std::optional<std::uint32_t> highlight;
    Length size{};
    Length position{};
    Length size_cs{};
    std::optional<std::uint16_t> kern;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool caps = false;
    bool hidden = false;
    bool bold_cs = false;
    bool italic_cs = false;
    bool underline = false;
    bool rtl = false;
    VertAlign vert_align = VertAlign::Baseline;

    const std::string& high_ansi_face() const { return font_high_ansi.empty() ? font : font_high_ansi; }
    const std::string& east_asia_face() const { return font_east_asia.empty() ? font : font_east_asia; }
    const std::string& cs_face() const { return font_cs.empty() ? font : font_cs; }

    // The same run as complex-script text: the _cs size, bold and italic apply.
    ResolvedChar complex() const;
    bool operator==(const ResolvedChar&) const = default;
};

struct ResolvedPara {
    ParaBorders borders;
    std::optional<Frame> frame;
    std::vector<TabStop> tabs;
    std::optional<std::uint32_t> shading;
    LineRule line;
    Length indent_left{};
    Length indent_right{};
    Length indent_first{};
    Length space_before{};
    Length space_after{};
    std::optional<NumRef> numbering;
    std::optional<std::uint8_t> outline_level;
    bool space_before_auto = false;
    bool space_after_auto = false;
    bool keep_next = false;
    bool page_break_before = false;
    bool bidi = false;
    bool contextual_spacing = false;
    bool keep_lines = false;
    bool widow_control = true;
    Alignment align = Alignment::Left;
    bool operator==(const ResolvedPara&) const = default;
};

struct ParaCascade {
    ParaProps props;
    Length space_before{};
    Length space_after{};
    bool space_before_auto = false;
    bool space_after_auto = false;
};

using StyleId = std::optional<std::string_view>;

struct StyleSheet {
    std::map<std::string, Style, std::less<>> styles;
    ParaProps para_defaults;
    CharProps char_defaults;
    ThemeFonts theme_fonts;

    // A chain never grows past this many styles; deeper based-on lines are cut
    // at the named style's 31st ancestor.
    static constexpr std::size_t MAX_CHAIN = 32;

    std::vector<const Style*> chain(std::string_view id) const;
    std::vector<const Style*> para_style_chain(StyleId id) const;
    const Style* default_para_style() const;
    const Style* default_table_style() const;

    ResolvedChar resolve_char_in(StyleId table_style, StyleId para_style, const CharProps& direct) const;
    ResolvedChar resolve_char(StyleId para_style, const CharProps& direct) const {
        return resolve_char_in(std::nullopt, para_style, direct);
    }
    ParaCascade cascade_para_in_with_spacing(StyleId table_style, StyleId para_style, const ParaProps* level,
                                             const ParaProps& direct) const;
    ParaProps cascade_para_in(StyleId table_style, StyleId para_style, const ParaProps* level,
                              const ParaProps& direct) const {
        return cascade_para_in_with_spacing(table_style, para_style, level, direct).props;
    }
    ResolvedPara resolve_para_in(StyleId table_style, StyleId para_style, const ParaProps* level,
                                 const ParaProps& direct) const;
    ResolvedPara resolve_para(StyleId para_style, const ParaProps& direct) const {
        return resolve_para_in(std::nullopt, para_style, nullptr, direct);
    }
    bool row_cant_split(StyleId table_style, std::optional<bool> row_value) const;

    // The three style layers a run is resolved from (defaults plus table chain,
    // paragraph chain, character chain) and their merge; CascadeCache keeps
    // these per style key.
    struct CharLayers {
        CharProps base;
        CharProps para;
        CharProps chr;
        CharProps merged;
    };
    CharLayers char_layers(StyleId table_style, StyleId para_style, StyleId char_style) const;
    ResolvedChar resolve_char_from(const CharLayers& layers, const CharProps& direct) const;

    // The paragraph cascade up to and including the paragraph style chain.
    struct SpacingTracker {
        bool automatic = false;
        std::int64_t value = 0;
        void update(const std::optional<bool>& layer_auto, const std::optional<Length>& layer_value);
    };
    struct ParaBase {
        ParaProps props;
        SpacingTracker before;
        SpacingTracker after;
        void apply(const ParaProps& layer);
    };
    ParaBase para_base(StyleId table_style, StyleId para_style) const;
    static ParaCascade cascade_from(ParaBase base, const ParaProps* level, const ParaProps& direct);
    static ResolvedPara resolve_from(const ParaCascade& cascade);

    bool operator==(const StyleSheet&) const = default;
};

// Resolution with the style layers merged once per style key. The results
// are those of the sheet's own resolution; `sync` drops every cached layer
// when the sheet differs from the one they were merged from, so the owner
// calls it once per pass (a layout) or after editing styles.
class CascadeCache {
  public:
    void sync(const StyleSheet& sheet);
    ResolvedChar resolve_char_in(StyleId table_style, StyleId para_style, const CharProps& direct);
    ResolvedPara resolve_para_in(StyleId table_style, StyleId para_style, const ParaProps* level,
                                 const ParaProps& direct);

  private:
    using Key = std::optional<std::string>;
    static Key key(StyleId id) { return id ? Key(std::string(*id)) : Key(); }

    StyleSheet sheet_;
    std::map<std::tuple<Key, Key, Key>, StyleSheet::CharLayers> chars_;
    std::map<std::pair<Key, Key>, StyleSheet::ParaBase> paras_;
};

// The typeface of a language's script in a theme script list (e.g. "zh-TW"
// finds the "Hant" entry); nothing for a tag without a known script.
std::optional<std::string> theme_font(std::optional<std::string_view> lang, const ScriptFonts& scripts);

}  // namespace tavrinel_text_model::styles
