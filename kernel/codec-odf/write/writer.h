// The state of one ODF body writer: the content writer of an export writes
// the body, the styles writer the header and footer stories of the master
// pages. Element writers append XML text to an output their caller gives;
// automatic styles, changed regions and common styles collect here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec-odf/write/changes.h"
#include "codec-odf/write/names.h"
#include "codec-odf/write/text.h"
#include "tavrinel-text-model/document.h"

namespace codec_odf::write {

// Media name to its package path under "Pictures/".
using MediaPaths = std::map<std::string, std::string, std::less<>>;

// The automatic styles of one writer, named and shared by their text.
struct Autos {
    std::string xml;     // "style:style" elements in the order first asked for
    std::string prefix;  // "" for the content writer, "M" for the styles writer
    std::map<std::string, std::string, std::less<>> by_key;
    std::map<std::string, std::uint64_t, std::less<>> counters;  // per style prefix

    // The name of the style of `family` with these attributes (each with a
    // leading blank) and children, both finished XML: prefix, style prefix and
    // that prefix's count; asked again with the same texts, the same name.
    std::string get(std::string_view family, std::string_view style_prefix, std::string_view attrs,
                    std::string_view children);
};

// The lists open while paragraphs are written in turn.
struct ListState {
    bool open = false;
    std::uint32_t num = 0;
    // Per open level, outermost first: whether it holds a header, not an item.
    std::vector<bool> headers;

    std::size_t depth() const { return headers.size(); }
    void close_level(std::string& out);
    void open_level(std::string& out, bool header);
    // The innermost level's item ends and a new one begins.
    void next_item(std::string& out);
    void close(std::string& out);
};

class Writer {
  public:
    using Block = tavrinel_text_model::Block;
    using Paragraph = tavrinel_text_model::Paragraph;
    using Table = tavrinel_text_model::Table;

    // The names table is the export's one; the second form builds it.
    Writer(const tavrinel_text_model::Document& doc, std::string prefix, const MediaPaths& media_paths, Names names);
    Writer(const tavrinel_text_model::Document& doc, std::string prefix, const MediaPaths& media_paths);

    const tavrinel_text_model::Document& doc;
    const MediaPaths& media_paths;
    const Names names;
    Autos autos;
    std::string common_styles;                             // outline heading styles, for office:styles
    std::string pending_frames;                            // frames of framed paragraphs for the next paragraph
    std::vector<std::optional<std::string>> table_styles;  // effective style per open table
    std::vector<std::string> revisions;                    // "text:changed-region" elements
    std::optional<std::string> default_para_style;
    std::uint64_t list_counter = 0;
    std::map<std::uint32_t, std::string> continued_lists;  // list instance to its last xml:id
    std::set<std::pair<std::uint32_t, std::uint8_t>> restarted_levels;
    std::map<std::pair<std::optional<std::string>, std::uint8_t>, std::string> outline_heading_styles;
    std::uint64_t frame_counter = 0;
    std::uint64_t revision_counter = 0;
    std::uint64_t note_counter = 0;
    std::map<std::uint32_t, std::string> bookmark_names;
    std::set<std::string, std::less<>> written_comments;
    // Comments and notes being written, innermost last: one whose own text
    // refers to it again is not written inside itself.
    std::vector<std::string> open_comments;
    std::vector<std::pair<bool, std::string>> open_notes;  // (endnote, id)
    std::uint64_t data_style_counter = 0;
    std::map<std::string, StyleNames, std::less<>> data_style_cache;
    FieldValidity field_validity;
    std::optional<tavrinel_core::units::Length> span_context;
    // Changes still open after the story's previous paragraph, outermost
    // first: their text in the next paragraphs becomes regions of their own.
    std::vector<tavrinel_text_model::Revision> open_revisions;
    // The paragraph written next in the same block list, if any, and the
    // insertions the previous paragraph left open for it (revision, region
    // id): an insertion that runs on into the next paragraph is one region.
    const Paragraph* next_paragraph = nullptr;
    std::vector<std::pair<tavrinel_text_model::Revision, std::string>> continued_insertions;
    // Paragraphs a deletion joins are written as one, its region holding
    // each deleted part as a paragraph of its own: where in the joined
    // paragraph's inlines each later paragraph's part starts, and that
    // paragraph. Taken by the next paragraph written.
    std::vector<std::pair<std::size_t, const Paragraph*>> deleted_joins;

    // A block list; the first paragraph or table takes the master page, the
    // first paragraph the page number.
    void blocks(std::string& out, const std::vector<Block>& list, std::optional<std::string> master_page,
                std::optional<std::uint32_t> page_number);
    // A nested story (header, footer, note, comment, text box): list history,
    // frames, table context and open changes of its own.
    void story_blocks(std::string& out, const std::vector<Block>& list);
    // One "style:{kind}{suffix}" element of a master page, its changed
    // regions first.
    void header_footer(std::string& out, std::string_view kind, std::string_view suffix,
                       const std::vector<Block>& story);

    // The list instance and level a paragraph is numbered by, in the current
    // table context; whether that numbering is the outline's.
    std::optional<std::pair<std::uint32_t, std::uint8_t>> numbering_of(const Paragraph& p) const;
    std::optional<std::pair<std::uint32_t, std::uint8_t>> outline_of(const Paragraph& p) const;

    // The style name of a paragraph element: its common style, or an
    // automatic style over it; empty for none.
    std::string para_style(const Paragraph& p, std::string_view extra_attrs,
                           const std::optional<std::string>& master_page);
    // One "text:p" or "text:h" element (more at page and column breaks).
    void paragraph(std::string& out, const Paragraph& p, std::optional<std::string> master_page,
                   std::optional<std::uint32_t> page_number);

    std::string text_style(const tavrinel_text_model::CharProps& props);
    // The text style of a run in the current paragraph: `text_style` of its
    // formatting less a size the paragraph already gives.
    std::string span_style(const tavrinel_text_model::CharProps& props);
    void span(std::string& out, const tavrinel_text_model::CharProps& props, std::string_view inline_xml);

    struct Placement {
        std::string style_attrs;
        std::string element_attrs;
    };
    Placement anchor_attrs(const std::optional<tavrinel_text_model::Anchor>& anchor) const;
    void frame(std::string& out, tavrinel_core::units::Length width, tavrinel_core::units::Length height,
               const std::optional<tavrinel_text_model::Anchor>& anchor, std::optional<std::uint32_t> fill,
               const std::optional<tavrinel_text_model::styles::Border>& outline,
               const std::optional<std::array<tavrinel_core::units::Length, 4>>& insets,
               const std::optional<std::string>& clip, std::string_view content);
    void shape(std::string& out, const tavrinel_text_model::Shape& s);

    void annotation(std::string& out, std::string_view comment_id, bool ranged);

    // The sheet's cascade and resolution, with each (table style, paragraph
    // style) pair's layers merged once per writer: a long document asks for
    // the same few pairs at every paragraph.
    tavrinel_text_model::styles::ParaCascade cascade(tavrinel_text_model::styles::StyleId table_style,
                                                     tavrinel_text_model::styles::StyleId para_style,
                                                     const tavrinel_text_model::ParaProps* level,
                                                     const tavrinel_text_model::ParaProps& direct) const;
    tavrinel_text_model::styles::ResolvedPara resolve(tavrinel_text_model::styles::StyleId table_style,
                                                      tavrinel_text_model::styles::StyleId para_style,
                                                      const tavrinel_text_model::ParaProps& direct) const;
    tavrinel_text_model::styles::ResolvedChar resolve_char(tavrinel_text_model::styles::StyleId table_style,
                                                           tavrinel_text_model::styles::StyleId para_style,
                                                           const tavrinel_text_model::CharProps& direct) const;

  private:
    using StyleKey = std::optional<std::string>;
    static StyleKey key_of(tavrinel_text_model::styles::StyleId id) {
        return id ? StyleKey(std::string(*id)) : StyleKey();
    }
    static bool same_key(const StyleKey& kept, tavrinel_text_model::styles::StyleId id) {
        return kept.has_value() == id.has_value() && (!id || *kept == *id);
    }
    // The style of the innermost open table, if it has one.
    tavrinel_text_model::styles::StyleId table_context() const {
        if (table_styles.empty() || !table_styles.back()) return std::nullopt;
        return *table_styles.back();
    }
    // Looks up by the ids asked for, without copying them into a key.
    struct StylePairLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return view(a) < view(b);
        }
        template <class P>
        static std::pair<std::optional<std::string_view>, std::optional<std::string_view>> view(const P& p) {
            return {p.first ? std::optional<std::string_view>(*p.first) : std::nullopt,
                    p.second ? std::optional<std::string_view>(*p.second) : std::nullopt};
        }
    };
    mutable std::map<std::pair<StyleKey, StyleKey>, tavrinel_text_model::styles::StyleSheet::ParaBase, StylePairLess>
        para_bases_;
    mutable tavrinel_text_model::styles::CascadeCache chars_;
    // The last cascades without a list level: one paragraph asks for the same
    // one or two (with and without its table style) several times over.
    struct CascadeMemo {
        StyleKey table;
        StyleKey para;
        tavrinel_text_model::ParaProps direct;
        tavrinel_text_model::styles::ParaCascade result;
    };
    mutable std::array<std::optional<CascadeMemo>, 2> cascade_memo_;
    mutable std::size_t cascade_memo_next_ = 0;
    // The character size a paragraph's style (in its table style) gives, for
    // the last pairs asked: `resolve_char` over no direct formatting.
    struct SizeMemo {
        StyleKey table;
        StyleKey para;
        tavrinel_core::units::Length size;
    };
    std::array<std::optional<SizeMemo>, 2> size_memo_;
    std::size_t size_memo_next_ = 0;
    tavrinel_core::units::Length paragraph_size(tavrinel_text_model::styles::StyleId table_style,
                                                tavrinel_text_model::styles::StyleId para_style);
    // What numbering_of and outline_of find, and the outline level, for the
    // last paragraphs: a paragraph asks twice, neighbours alike, and list
    // items alternate between their levels and the body around them.
    using NumberingAt = std::optional<std::pair<std::uint32_t, std::uint8_t>>;
    struct ParaFacts {
        StyleKey table;
        StyleKey para;
        tavrinel_text_model::ParaProps direct;
        NumberingAt numbered;
        NumberingAt outline;
        std::optional<std::uint8_t> outline_level;  // as the paragraph's style and formatting resolve
        bool unnumbered = false;                    // in its list without a label
    };
    mutable std::array<std::optional<ParaFacts>, 4> facts_memo_;
    mutable std::size_t facts_memo_next_ = 0;
    mutable std::size_t facts_memo_last_ = 0;
    const ParaFacts& facts(const Paragraph& p) const;
    // The last paragraph style names with everything they were made from.
    struct ParaStyleMemo {
        StyleKey table;
        StyleKey para;
        tavrinel_text_model::ParaProps direct;
        std::optional<tavrinel_text_model::CharProps> mark;  // for paragraphs without content
        std::string extra_attrs;
        std::optional<std::string> master_page;
        std::string name;
    };
    std::array<std::optional<ParaStyleMemo>, 4> para_style_memo_;
    std::size_t para_style_memo_next_ = 0;
    std::string para_style_uncached(const Paragraph& p, std::string_view extra_attrs,
                                    const std::optional<std::string>& master_page);
    // The last run formattings and their text style names: runs alternate
    // between a few.
    std::array<std::optional<std::pair<tavrinel_text_model::CharProps, std::string>>, 4> text_style_memo_;
    std::size_t text_style_memo_next_ = 0;
    // The last runs' formattings as given, whether the paragraph's size was
    // taken out of them, and their span style names.
    struct SpanStyleMemo {
        tavrinel_text_model::CharProps props;
        bool reduced = false;
        std::string name;
    };
    std::array<std::optional<SpanStyleMemo>, 4> span_style_memo_;
    std::size_t span_style_memo_next_ = 0;
    std::size_t span_style_memo_last_ = 0;

    void table(std::string& out, const Table& t, std::optional<std::string>& master_page);
    void frame_group(const std::vector<const Paragraph*>& group);
    void paragraph_in(std::string& out, const Paragraph& p, std::optional<std::string> master_page,
                      std::optional<std::uint32_t> page_number, bool deleted_copy);
    // Opens, continues or closes the lists around `p` before it is written;
    // a deletion's copy neither continues the body's lists nor is continued.
    void list_step(std::string& out, ListState& state, const Paragraph& p, bool deleted_copy);
};

}  // namespace codec_odf::write
