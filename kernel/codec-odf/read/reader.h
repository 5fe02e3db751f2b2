// The state of one ODF text read and the walk over the body: the package
// reader creates one per package, fills the style registry, then reads the
// body into the document. Every failure ends the whole read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "codec-odf/error.h"
#include "codec-odf/read/content.h"
#include "codec-odf/read/styles.h"
#include "codec-odf/read/values.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-xml/element.h"

namespace codec_odf::read {

using tavrinel_text_model::Block;
using tavrinel_text_model::CharProps;
using tavrinel_text_model::Paragraph;
using tavrinel_text_model::ParaProps;
using tavrinel_text_model::styles::Length;
using tavrinel_text_model::styles::NumRef;

// The numbering a list item hands to its first paragraph.
using Membership = std::optional<NumRef>;

// What a list is nested in: nothing at top level; a level only inside the
// header of a list that made no instance; a level and the instance otherwise.
struct Enclosing {
    std::optional<std::uint8_t> level;
    std::optional<std::uint32_t> instance;
};

// The smallest element budget; a larger input earns one unit per this many
// unpacked bytes, so that a long book opens while work stays proportional.
inline constexpr std::uint64_t ELEMENT_BUDGET = 200'000;
inline constexpr std::uint64_t BYTES_PER_UNIT = 8;
inline constexpr std::uint64_t TEXT_BUDGET = std::uint64_t{32} << 20;
// Block and inline nesting beyond this is an attack on the stack.
inline constexpr std::size_t MAX_DEPTH = 64;

// The element budget for content and styles parts of this many unpacked bytes.
std::uint64_t element_budget(std::uint64_t unpacked_bytes);

// One region of the change history: the revision of an insertion or
// deletion (none for a format change), and a deletion's removed content.
struct Change {
    std::optional<tavrinel_text_model::Revision> revision;
    std::optional<tavrinel_xml::Element> deletion;
};

// Where a frame or shape sits and how large it is; no anchor keeps it in the
// line like a character.
struct Bounds {
    Length width;
    Length height;
    std::optional<tavrinel_text_model::Anchor> anchor;
};

struct Reader {
    explicit Reader(const tavrinel_archive::zip::ZipArchive& package, std::uint64_t budget = ELEMENT_BUDGET);

    tavrinel_text_model::Document doc;
    styles::Styles styles;
    std::optional<std::uint32_t> outline_num;
    const tavrinel_archive::zip::ZipArchive* package;
    std::set<std::string, std::less<>> warnings;
    std::uint64_t budget;
    std::uint64_t text_budget = TEXT_BUDGET;
    std::map<std::string, std::string, std::less<>> manifest;
    std::map<std::string, std::string, std::less<>> images;
    std::map<std::string, std::uint32_t, std::less<>> bookmarks;
    std::set<std::string, std::less<>> annotation_ends;
    std::map<std::string, std::uint32_t, std::less<>> list_ids;
    std::map<std::string, std::uint32_t, std::less<>> list_history;
    std::set<std::uint32_t> style_lists;
    std::map<std::pair<styles::Origin, std::string>, std::uint32_t, std::less<>> heading_lists;
    // (list instance, origin:list style) -> the instance of items overriding it.
    std::map<std::pair<std::uint32_t, std::string>, std::uint32_t, std::less<>> override_lists;
    std::set<std::string, std::less<>> note_ids;
    std::uint32_t next_num = 1;
    std::uint32_t next_note = 1;
    std::map<std::string, Change, std::less<>> changes;
    // Change marks still open at the end of the last paragraph of the story
    // being read: the next paragraph opens them again.
    std::vector<content::OpenMark> carried_marks;
    // Deletions a start mark stood for: their end marks, if any, mark nothing.
    std::set<std::string, std::less<>> deletions_at_start;
    // A deletion whose content is whole paragraphs, met at the top level of
    // the body paragraph being read: the paragraph ends after each deleted
    // paragraph but the last, and the next takes that deleted paragraph's
    // style. `split_target` is the paragraph's inline list, `splits` where
    // in it each new paragraph starts.
    struct Split {
        std::size_t at = 0;
        Paragraph shell;
    };
    const std::vector<tavrinel_text_model::Inline>* split_target = nullptr;
    std::vector<Split> splits;
    // Set by the package reader, which owns the content tree and reads each
    // element of the body once: a table of the content part frees each
    // row's cells once the row is read, so the model's records take that
    // memory again rather than fresh pages. Header and footer stories (the
    // styles part) are read for every section of their page, and a
    // deletion's content is a copy a second point mark may read again: both
    // keep their rows.
    bool free_body_rows = false;
    // Set while a deletion's paragraphs are read: white space at their edges
    // is text the deletion holds, which goes back beside the text around the
    // mark, so it is kept (collapsed) instead of trimmed.
    bool keep_edge_space = false;
    // Inside a field: its text is taken as written, spaces and tabs alike, as
    // the field's own program keeps it.
    bool verbatim_text = false;
    // Inside a text box: the width its content has, for tables that give none.
    std::optional<std::int64_t> box_width;

    // Body walk and block dispatch.
    std::expected<void, OdtError> read_body(const std::vector<tavrinel_xml::Node>& children);
    // The master page a body block starts, if any.
    std::expected<std::optional<std::string_view>, OdtError> master_page_of(const tavrinel_xml::Element& element,
                                                                            std::size_t depth);
    std::expected<std::vector<Block>, OdtError> blocks(const tavrinel_xml::Element& element, styles::Origin origin,
                                                       std::size_t depth, Membership membership);
    std::expected<std::vector<Block>, OdtError> child_blocks(const tavrinel_xml::Element& element,
                                                             styles::Origin origin, std::size_t depth,
                                                             Membership membership);
    // The same, appended to `out`.
    std::expected<void, OdtError> add_blocks(const tavrinel_xml::Element& element, styles::Origin origin,
                                             std::size_t depth, Membership membership, std::vector<Block>& out);
    std::expected<void, OdtError> add_child_blocks(const tavrinel_xml::Element& element, styles::Origin origin,
                                                   std::size_t depth, Membership membership, std::vector<Block>& out);
    std::expected<void, OdtError> spend(std::uint64_t units = 1);

    // The section a master page sets up, without blocks; the defaults
    // without a name. Header and footer stories are read here. The page
    // colour of its layout goes to `section_color`: the model has one page
    // colour, the first section's.
    std::expected<tavrinel_text_model::Section, OdtError> section(std::optional<std::string_view> master);
    std::optional<std::uint32_t> section_color;
    // Its tiled picture, as the colour.
    std::optional<tavrinel_text_model::PagePicture> section_picture;
    std::expected<std::optional<tavrinel_text_model::PagePicture>, OdtError> page_picture(
        const tavrinel_xml::Element& props);
    void warn(std::string text);

    // Style loading and finishing.
    std::expected<void, OdtError> load_styles(const std::vector<tavrinel_xml::Node>& children, styles::Origin origin);
    std::expected<void, OdtError> finish_styles();
    std::expected<ParaProps, OdtError> para_props(const tavrinel_xml::Element& element);
    std::expected<CharProps, OdtError> chars(Attributes attrs, std::optional<Length> base);

    // Lists and their numbering.
    std::expected<std::vector<Block>, OdtError> list(const tavrinel_xml::Element& element, styles::Origin origin,
                                                     std::size_t depth, Enclosing enclosing);
    std::expected<std::vector<Block>, OdtError> list_header(const tavrinel_xml::Element& element, styles::Origin origin,
                                                            std::size_t depth, Enclosing enclosing);
    std::expected<std::uint32_t, OdtError> new_list(std::string_view name, styles::Origin origin);
    std::expected<std::uint32_t, OdtError> item_override(std::uint32_t instance, const tavrinel_xml::Element& item,
                                                         styles::Origin origin);
    std::uint32_t new_default_list();
    std::expected<std::uint32_t, OdtError> new_numbering_style(const tavrinel_xml::Element& style, bool outline);
    std::expected<void, OdtError> init_outline();

    // The change regions under `root`, before any body content is read.
    std::expected<void, OdtError> load_changes(const tavrinel_xml::Element& root);

    // Reads a story apart from the main text: its lists neither continue nor
    // are continued by the lists around it, and it neither sees nor closes
    // the change marks open around it. Both are put back whatever the result.
    template <class Step>
    auto isolated_list_history(Step step) -> decltype(step()) {
        auto history = std::exchange(list_history, {});
        auto marks = std::exchange(carried_marks, {});
        auto result = step();
        list_history = std::move(history);
        carried_marks = std::move(marks);
        return result;
    }

    // Tables and their cells.
    std::expected<tavrinel_text_model::Table, OdtError> table(const tavrinel_xml::Element& element,
                                                              styles::Origin origin, std::size_t depth);
    // A cell read into one still empty; `style` is its table:style-name.
    std::expected<void, OdtError> table_cell(const tavrinel_xml::Element& element,
                                             std::optional<std::string_view> style, styles::Origin origin,
                                             std::size_t depth, tavrinel_text_model::TableCell& cell);
    // One property element of a table, column, row, cell or graphic style,
    // merged along its chain once per name; a style defined nowhere is
    // warned about and reads as none.
    std::expected<const tavrinel_xml::Element*, OdtError> merged(styles::Origin origin, std::string_view family,
                                                                 std::optional<std::string_view> name,
                                                                 std::string_view property);

    // Frames, pictures and drawing shapes.
    // The media key of the package's picture at `href`, read in once; none
    // when the package lacks it.
    std::expected<std::optional<std::string>, OdtError> picture(std::string_view href);
    std::expected<std::optional<tavrinel_text_model::Inline>, OdtError> frame(const tavrinel_xml::Element& element,
                                                                              styles::Origin origin, std::size_t depth,
                                                                              const CharProps& props);
    std::expected<Bounds, OdtError> object_bounds(Attributes attrs);
    std::expected<tavrinel_text_model::Shape, OdtError> shape_properties(Attributes attrs, styles::Origin origin);

    // Paragraphs, headings and their content.
    std::expected<Paragraph, OdtError> paragraph(const tavrinel_xml::Element& element, styles::Origin origin,
                                                 std::size_t depth, Membership membership);
    // The same, read into a paragraph still empty.
    std::expected<void, OdtError> read_paragraph(const tavrinel_xml::Element& element, styles::Origin origin,
                                                 std::size_t depth, Membership membership, Paragraph& p);
    std::expected<void, OdtError> inlines(const tavrinel_xml::Element& element, styles::Origin origin,
                                          std::size_t depth, const CharProps& props, content::TextState& state,
                                          std::vector<tavrinel_text_model::Inline>& out);

    // The chain of a style a paragraph, heading, span or list names, root
    // first. A style defined nowhere is warned about and gives nothing: the
    // element then reads as if it named none. A cycle still fails.
    std::expected<std::optional<std::vector<const tavrinel_xml::Element*>>, OdtError> named_chain(
        styles::Origin origin, std::string_view family, std::string_view name);

  private:
    std::expected<std::optional<std::uint32_t>, OdtError> heading_numbering(
        const tavrinel_xml::Element& element, styles::Origin origin, std::uint8_t outline_level, Membership membership,
        std::optional<std::string_view> style, std::uint8_t& level);
    // `props` with the text style `name` laid over it.
    std::expected<CharProps, OdtError> text_style(styles::Origin origin, std::string_view name, const CharProps& props);
    std::expected<void, OdtError> span(const tavrinel_xml::Element& element, styles::Origin origin, std::size_t depth,
                                       const CharProps& props, content::TextState& state,
                                       std::vector<tavrinel_text_model::Inline>& out);
    std::expected<void, OdtError> field(const tavrinel_xml::Element& element,
                                        tavrinel_text_model::fields::OdfFieldKind kind, styles::Origin origin,
                                        std::size_t depth, const CharProps& props, content::TextState& state,
                                        std::vector<tavrinel_text_model::Inline>& out);
    std::expected<void, OdtError> note(const tavrinel_xml::Element& element, styles::Origin origin, std::size_t depth,
                                       const CharProps& props, content::TextState& state,
                                       std::vector<tavrinel_text_model::Inline>& out);
    std::expected<void, OdtError> comment(const tavrinel_xml::Element& element, styles::Origin origin,
                                          std::size_t depth, const CharProps& props,
                                          std::vector<tavrinel_text_model::Inline>& out);
    // The body paragraph just read, out.back(), cut where `found` says.
    void split_paragraph(std::vector<Split> found, std::vector<Block>& out);
    std::expected<void, OdtError> change_mark(const tavrinel_xml::Element& element, styles::Origin origin,
                                              std::size_t depth, content::TextState& state,
                                              std::vector<tavrinel_text_model::Inline>& out);
    std::expected<void, OdtError> shape(const tavrinel_xml::Element& element, styles::Origin origin, std::size_t depth,
                                        const CharProps& props, std::vector<tavrinel_text_model::Inline>& out);
    const tavrinel_xml::Element* list_style(styles::Origin origin, std::string_view name) const;
    std::uint32_t restart(std::uint32_t instance, std::uint8_t level, std::uint32_t start);

    // The run properties a text style lays over a base size: a span reads the
    // same styles many times, and they no longer change once the body is read.
    std::map<std::tuple<styles::Origin, std::string, std::optional<std::int64_t>>, CharProps, std::less<>> span_cache_;
    // What a paragraph style named gives the paragraph: the model's id of
    // its common style (none for one defined nowhere), and for an automatic
    // style its own properties, which the paragraph holds as direct ones so
    // that the style sheet keeps only the styles a user made. LibreOffice
    // names a style on nearly every paragraph.
    struct ParagraphLook {
        std::optional<std::string> id;
        bool automatic = false;
        // The style gives headings an outline level, which a text:p of it
        // does not take.
        bool heading = false;
        ParaProps props;
        CharProps chars;
    };
    std::map<std::pair<styles::Origin, std::string>, ParagraphLook, std::less<>> paragraph_styles_;
    std::expected<ParagraphLook, OdtError> paragraph_look(styles::Origin origin, std::string_view name);
    // The size paragraphs of a style start their content with.
    std::map<std::optional<std::string>, CharProps, std::less<>> base_cache_;
    std::map<std::pair<styles::Origin, std::string>, CharProps, std::less<>> automatic_bases_;
    std::map<std::tuple<styles::Origin, std::string, std::string>, tavrinel_xml::Element, std::less<>> merged_cache_;
    // The looks a cell style gives, without content.
    std::map<std::pair<styles::Origin, std::string>, tavrinel_text_model::TableCell, std::less<>> cell_cache_;
    // The last paragraph style named and what the maps above hold for it,
    // and the same for the last cell style: neighbouring paragraphs and
    // cells mostly name the same style, found so without building a key.
    // The maps only grow, so the pointers stay good.
    struct SeenStyle {
        styles::Origin origin{};
        std::string name;
        const ParagraphLook* look = nullptr;
        const CharProps* base = nullptr;
    };
    SeenStyle last_paragraph_style_;
    struct SeenCell {
        styles::Origin origin{};
        std::string name;
        const tavrinel_text_model::TableCell* looks = nullptr;
    };
    SeenCell last_cell_style_;
};

}  // namespace codec_odf::read
