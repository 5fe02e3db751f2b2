// A whole document as lines, for comparing a model with what a write and a
// read make of it: every story (body, headers, footers, notes, comments,
// text boxes) with the formatting each paragraph and run gets from the
// cascade rather than the style records it came from, the labels the
// numberer gives, tables with their borders resolved through the table
// style chain, and the changes and links each piece of text is in (so a
// range closed and reopened around a split reads as the single range it
// stands for). Ids a format renumbers (notes, comments, changes, bookmarks)
// are replaced by what they point at.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-text-model/document.h"

namespace model_view {

// The left and right margin a cell of none is drawn with (108 twips).
inline constexpr tavrinel_text_model::Length UNSET_SIDE_MARGIN{68580};

using namespace tavrinel_text_model;

// What the view leaves out, for the losses a comparison names.
struct Options {
    // With this off, a field that carries preserved ODF data still shows its markers, without the
    // instruction text. The result text between the markers of a hidden field stays in the view.
    bool field_codes = true;      // complex fields' markers and instruction texts
    bool comment_extras = true;   // comment initials, parent and resolved flag, and the
                                  // reference of a comment that has a range
    bool foreign = true;          // foreign content but object previews
    // When off, a covered cell still leaves a short line with its span, so the cells of two views
    // stay lined up.
    bool covered_cells = true;    // the content of cells a vertical merge covers
    bool paragraph_marks = true;  // the formatting of paragraph marks
    bool char_styles = true;      // the character style a run names (its formatting stays)
    bool kerning = true;          // the kerning threshold
    bool raised_by = true;        // how far a raised or lowered run moves (its kind stays)
    bool border_spacing = true;   // the spacing between a paragraph and its border
    bool page_number_start = true;
    bool column_break_before = true;  // a column break that starts a paragraph
    // When off, an anchor shrinks to its two offsets, and the offset of an axis that has an
    // alignment reads as 0.
    bool placement = true;            // a floating object's relations, alignments, wrap,
                                      // behind-text flag and distances (its offsets stay)
    bool cell_widths = true;          // a cell's own width (the grid's stay)
    // Unlike the other switches this one starts off, because it regroups the paragraphs instead of
    // leaving something out.
    bool boxed_frames = false;        // framed paragraphs as the text boxes that hold them
    bool run_direction = true;        // a run's right-to-left flag
    bool footnote_separator = true;
    // When off, both kinds of start read as a plain next-page start.
    bool page_starts = true;          // a section starting on an even or odd page
    // When off, such a section gives no section line and its blocks run on in the body above. The
    // first section keeps its line whatever its start is.
    bool continuous_sections = true;  // a continuous section's own page setup and stories
    bool skipped_cells = true;        // grid columns a row skips, rather than empty cells there
    bool theme_faces = true;          // a theme typeface under a named one set above it
    bool empty_extents = true;        // an object's width or height below one EMU as it is, not as one EMU
};

// Declared first so the optional form finds every one.
inline std::string show(const styles::FrameHeight& h);
// The types shown here live in other namespaces, so argument-dependent lookup does not reach
// model_view when the optional template is instantiated. An overload that serves an optional
// therefore has to be declared above that template.
inline std::string show(const styles::Frame& f);
inline std::string show(const Anchor& a);
inline std::string show(const styles::Border& b);

inline std::string num(std::int64_t v) {
    return std::to_string(v);
}
inline std::string show(Length l) {
    return num(l.emu);
}
// A string literal passed to show would land here, since a pointer converts to bool before it
// converts to std::string. Literals are therefore appended directly and not shown.
inline std::string show(bool b) {
    return b ? "1" : "0";
}
// An enumerator prints as its number, so the texts of two views compare only while both come from
// the same enum definitions.
template <class T>
requires std::is_enum_v<T>
inline std::string show(T e) {
    return num(static_cast<std::int64_t>(e));
}
inline std::string show(std::size_t v) {
    return std::to_string(v);
}
inline std::string show(std::uint32_t v) {
    return num(v);
}
inline std::string show(std::uint16_t v) {
    return num(v);
}
// The value widens to 64 bits and prints as a number, not as a character. An integer type without
// an overload of its own, such as int, is ambiguous among these and does not compile.
inline std::string show(std::uint8_t v) {
    return num(v);
}
// The quotes tell an empty string from an unset one, which prints as a bare dash. Nothing inside
// the string is escaped.
inline std::string show(const std::string& s) {
    return "\"" + s + "\"";
}
inline std::string show(const styles::Border& b) {
    return "border(" + show(b.width) + "," + num(b.color) + "," + show(b.space) + ")";
}
// For an optional inside an optional, an unset outer value and a set outer value that holds
// nothing both print as a dash. Code that must tell the two apart has to do so before showing.
template <class T>
inline std::string show(const std::optional<T>& v) {
    return v ? show(*v) : "-";
}
inline std::string show(const styles::ParaBorders& b) {
    return "[" + show(b.top) + " " + show(b.bottom) + " " + show(b.left) + " " + show(b.right) + "]";
}
// An automatic rule prints its multiple and leaves the height out; the other kinds print the
// height and leave the multiple out. A stale value in the unused member thus makes no difference
// between two views.
inline std::string show(const styles::LineRule& l) {
    return l.kind == styles::LineRule::Kind::Auto ? "auto" + num(l.multiple) : show(l.kind) + ":" + show(l.height);
}
inline std::string show(const styles::FrameHeight& h) {
    return show(h.kind) + ":" + show(h.value);
}
inline std::string show(const styles::Frame& f) {
    return "frame(" + show(f.width) + "," + show(f.height) + "," + show(f.rel_x) + "," + show(f.rel_y) + "," +
           show(f.x) + "," + show(f.y) + "," + show(f.align_x) + "," + show(f.align_y) + "," + show(f.wrap) + "," +
           show(f.h_space) + "," + show(f.v_space) + "," + show(f.drop_cap) + ")";
}
inline std::string show(const std::vector<styles::TabStop>& tabs) {
    std::string out = "[";
    for (const auto& t : tabs) out += show(t.pos) + ":" + show(t.align) + ":" + show(t.leader) + " ";
    return out + "]";
}
inline std::string show(const Anchor& a) {
    return "anchor(" + show(a.rel_x) + "," + show(a.x) + "," + show(a.align_x) + "," + show(a.rel_y) + "," + show(a.y) +
           "," + show(a.align_y) + "," + show(a.behind) + "," + show(a.wrap) + "," + show(a.dist_top) + "," +
           show(a.dist_bottom) + ")";
}
inline std::string show(const styles::CellMargins& m) {
    return "margins(" + show(m.top) + "," + show(m.left) + "," + show(m.bottom) + "," + show(m.right) + ")";
}
inline std::string show(const styles::TableBorders& b) {
    return "[" + show(b.top) + " " + show(b.left) + " " + show(b.bottom) + " " + show(b.right) + " " +
           show(b.inside_h) + " " + show(b.inside_v) + "]";
}
inline std::string show(const CellBorders& b) {
    return "[" + show(b.top) + " " + show(b.left) + " " + show(b.bottom) + " " + show(b.right) + "]";
}

// Viewer::text joins neighbouring runs when this string is equal for both. A property left out
// here would not only go uncompared, it would also let runs that differ in it merge.
inline std::string show(const styles::ResolvedChar& c) {
    return "font=" + show(c.font) + " lang=" + show(c.lang) + " color=" + show(c.color) +
           " highlight=" + show(c.highlight) + " size=" + show(c.size) + " pos=" + show(c.position) +
           " size_cs=" + show(c.size_cs) + " kern=" + show(c.kern) + " b=" + show(c.bold) + " i=" + show(c.italic) +
           " strike=" + show(c.strike) + " caps=" + show(c.caps) + " hidden=" + show(c.hidden) +
           " b_cs=" + show(c.bold_cs) + " i_cs=" + show(c.italic_cs) + " u=" + show(c.underline) +
           " rtl=" + show(c.rtl) + " va=" + show(c.vert_align);
}

// The numbering reference is not printed, because its ids mean nothing across formats;
// Viewer::label turns it into the label text instead.
inline std::string show(const styles::ResolvedPara& p) {
    return "borders=" + show(p.borders) + " frame=" + show(p.frame) + " tabs=" + show(p.tabs) +
           " shading=" + show(p.shading) + " line=" + show(p.line) + " left=" + show(p.indent_left) +
           " right=" + show(p.indent_right) + " first=" + show(p.indent_first) + " before=" + show(p.space_before) +
           " after=" + show(p.space_after) + " outline=" + show(p.outline_level) +
           " before_auto=" + show(p.space_before_auto) + " after_auto=" + show(p.space_after_auto) +
           " keep_next=" + show(p.keep_next) + " break_before=" + show(p.page_break_before) + " bidi=" + show(p.bidi) +
           " contextual=" + show(p.contextual_spacing) + " keep_lines=" + show(p.keep_lines) +
           " widow=" + show(p.widow_control) + " align=" + show(p.align);
}

inline std::string show(const numbering::Level& l) {
    return "level(" + num(l.start) + "," + show(l.format) + "," + show(l.text) + "," + show(l.align) + "," +
           show(l.suffix) + "," + show(l.legal) + ")";
}

// Walks the document once, in reading order, and appends one string per item to lines. The
// numberer, the bookmark names and the comment order run through the whole document, while open
// links, changes, fields, waiting frames and the table style belong to one story and are set aside
// by story(). The document is held by reference and must outlive the viewer. A second call of
// document() would append to the same lines and carry on the same counters, so a viewer serves one
// pass.
class Viewer {
  public:
    Viewer(const Document& doc, Options options) : doc_(doc), options_(options) {}

    // With empty_extents off, 0 and negative sizes print as 1, while 914400 stays 914400.
    std::string extent(std::int64_t emu) const {
        return num(options_.empty_extents ? emu : std::max<std::int64_t>(emu, 1));
    }
    std::string extents(Length width, Length height) const { return extent(width.emu) + "x" + extent(height.emu); }

    std::vector<std::string> lines;

    void document() {
        lines.push_back("settings tab=" + show(doc_.settings.default_tab));
        for (std::size_t i = 0; i < doc_.sections.size(); ++i) {
            const Section& s = doc_.sections[i];
            // The index test keeps the first section out of this branch, since there is no body
            // before it to go on in.
            if (i > 0 && s.props.start == SectionStart::Continuous && !options_.continuous_sections) {
                // Its blocks go on in the body before it.
                indent_ = "  ";
                // Two spaces is the depth story() gives the blocks of a body at the top level, so
                // these lines match the ones they continue.
                blocks(s.blocks);
                // Frames still waiting have no later paragraph here to stand at, so they are
                // written now, while the indent is still that of the body. The list is emptied
                // before the loop because writing a box goes through paragraph(), which empties
                // boxes_ itself.
                for (const auto& box : std::exchange(boxes_, {})) frame_box(box);
                indent_.clear();
                continue;
            }
            section(s);
        }
        if (doc_.footnote_separator && options_.footnote_separator)
            story("footnote-separator", *doc_.footnote_separator);
    }

  private:
    const Document& doc_;
    Options options_;
    numbering::Numberer numberer_;
    std::string indent_;
    // The style of the innermost table being walked, through which paragraphs and runs in its
    // cells are resolved. It is empty outside tables, and inside one that names no style when the
    // document has no default table style.
    std::optional<std::string> table_style_;
    // The open links and changes of the story being viewed.
    std::vector<std::string> links_;
    // Runs parallel to change_labels_: the entry at one index here describes the label at the same
    // index there, so both must be pushed and erased together. The id serves to find the matching
    // end and is not printed.
    std::vector<std::pair<RevisionKind, std::string>> changes_;
    std::vector<std::string> change_labels_;
    // Maps an id to the bookmark's name, because the end marker carries the id alone. It is not
    // set aside per story, so an end finds its name wherever the start was.
    std::map<std::uint32_t, std::string> bookmarks_;
    std::vector<bool> fields_;  // per open field: its markers are shown

    void line(const std::string& text) { lines.push_back(indent_ + text); }

    // The name of the style or, for one of our ODF reader's automatic
    // styles, of the nearest named style it is based on.
    std::string style_name(const std::optional<std::string>& id) const {
        // A working copy that climbs the based-on chain, leaving the caller's id alone.
        std::optional<std::string> at = id;
        if (!at) {
            // A paragraph without a style has the default one.
            if (const auto* d = doc_.styles.default_para_style()) at = d->id;
        }
        // The depth limit ends the climb when styles are based on each other in a circle; the
        // result is then a dash.
        for (std::size_t depth = 0; at && depth < styles::StyleSheet::MAX_CHAIN; ++depth) {
            auto found = doc_.styles.styles.find(*at);
            // A reference to a style the sheet does not hold shows its raw id after a question
            // mark, so it cannot pass for a style of that name.
            if (found == doc_.styles.styles.end()) return "?" + *at;
            // The heading styles the writer puts between an outline-numbered
            // heading and its own style.
            const bool heading = at->starts_with("odt:paragraph:TavrinelOutlineHeading") ||
                                 at->starts_with("odt:paragraph:MTavrinelOutlineHeading");
            // The id decides, not the name. An id "odt:0:P1" based on a style with the id "Body"
            // is passed over, and the name of "Body" is returned. An automatic style based on
            // nothing ends as a dash.
            if (!at->starts_with("odt:0:") && !at->starts_with("odt:1:") && !heading) return found->second.name;
            at = found->second.based_on;
        }
        return "-";
    }

    static bool has_any(const HeaderFooterSet& h) { return h.default_page || h.first_page || h.even_page; }

    void section(const Section& s) {
        const SectionProps& p = s.props;
        line("section page=" + show(p.page_width) + "x" + show(p.page_height) + " margins=" + show(p.margin_top) + "," +
             show(p.margin_right) + "," + show(p.margin_bottom) + "," + show(p.margin_left) +
             // Without a header or footer its distance means nothing.
             " header=" + (has_any(s.headers) ? show(p.header_distance) : "") +
             " footer=" + (has_any(s.footers) ? show(p.footer_distance) : "") + " gutter=" + show(p.gutter) +
             " columns=" + show(p.columns) + "," + show(p.column_spacing) + "," + show(p.column_separator) + " start=" +
             show(!options_.page_starts && (p.start == SectionStart::EvenPage || p.start == SectionStart::OddPage)
                      ? SectionStart::NextPage
                      : p.start) +
             " landscape=" + show(p.landscape) +
             " numbers=" + show(p.page_number_format.value_or(numbering::NumFormat::Decimal)) + "," +
             (options_.page_number_start ? show(p.page_number_start) : "") + " title_page=" + show(s.title_page));
        // A header or footer always holds a paragraph, an empty one at least.
        static const std::vector<Block> EMPTY{Paragraph{}};
        // A header that exists but has no blocks thus reads the same as one holding a single empty
        // paragraph. The substitute is static because a reference to it is returned.
        auto held = [&](const std::vector<Block>& b) -> const std::vector<Block>& { return b.empty() ? EMPTY : b; };
        // A page kind that is not set writes nothing at all, so an absent first-page header stays
        // distinct from an empty one.
        auto set = [&](const char* what, const HeaderFooterSet& h) {
            if (h.default_page) story(std::string(what) + " default", held(*h.default_page));
            if (h.first_page) story(std::string(what) + " first", held(*h.first_page));
            if (h.even_page) story(std::string(what) + " even", held(*h.even_page));
        };
        set("header", s.headers);
        set("footer", s.footers);
        // Headers and footers come first and share the numberer with the body, so numbered
        // paragraphs in them advance its counters before the body does. Changing this order would
        // change labels.
        story("body", s.blocks);
    }

    // A story of its own: links and changes do not run into it or out of it.
    void story(const std::string& what, const std::vector<Block>& blocks) {
        line(what);
        // From here on the state of the surrounding story is parked in locals and the members
        // start empty. A note inside a link, for example, does not have its text marked with that
        // link, and the link is open again after the note.
        auto links = std::exchange(links_, {});
        auto changes = std::exchange(changes_, {});
        auto labels = std::exchange(change_labels_, {});
        auto table_style = std::exchange(table_style_, std::nullopt);
        auto boxes = std::exchange(boxes_, {});
        auto fields = std::exchange(fields_, {});
        indent_ += "  ";
        this->blocks(blocks);
        // Frames left at the end of the story have no paragraph to wait for, so they are written
        // here. This has to happen before the outer list comes back and before the indent shrinks,
        // or they would appear in the wrong story.
        for (const auto& box : std::exchange(boxes_, {})) frame_box(box);
        boxes_ = std::move(boxes);
        indent_.resize(indent_.size() - 2);
        links_ = std::move(links);
        changes_ = std::move(changes);
        change_labels_ = std::move(labels);
        table_style_ = std::move(table_style);
        fields_ = std::move(fields);
    }

    // A block that is not a paragraph is taken to be a table and dereferenced without a test, so a
    // third kind of block would need a branch of its own.
    void block(const Block& b) {
        if (const auto* p = b.paragraph()) return paragraph(*p);
        table(*b.table());
    }

    styles::TableBorders table_borders(const Table& t) const {
        styles::TableBorders out;
        // Sides are merged one by one, and whatever is overlaid later wins.
        auto overlay = [&](const styles::TableBorders& b) {
            for (auto [to, from] : {std::pair{&out.top, &b.top},
                                    {&out.left, &b.left},
                                    {&out.bottom, &b.bottom},
                                    {&out.right, &b.right},
                                    {&out.inside_h, &b.inside_h},
                                    {&out.inside_v, &b.inside_v}}) {
                // The test is on the outer optional. A side set to "no border" replaces an
                // inherited one, while a side that is not set leaves it: over a base top of width
                // 12700, the first gives none and the second keeps 12700.
                if (*from) *to = *from;
            }
        };
        const styles::Style* style = nullptr;
        if (t.style) {
            auto found = doc_.styles.styles.find(*t.style);
            // A named style that is not in the sheet leaves the table without style borders; the
            // default table style steps in just for tables that name none.
            if (found != doc_.styles.styles.end()) style = &found->second;
        } else {
            style = doc_.styles.default_table_style();
        }
        if (style) {
            auto chain = doc_.styles.chain(style->id);
            // The chain is walked from its last entry to its first, so the first entry is laid on
            // top, and the table's own borders go over the whole chain afterwards.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                if ((*it)->table_borders) overlay(*(*it)->table_borders);
        }
        overlay(*t.borders);
        return out;
    }

    // The table-level border a cell stands under, replaced by its own.
    static std::optional<styles::Border> side(const std::optional<std::optional<styles::Border>>& own,
                                              const std::optional<std::optional<styles::Border>>& table) {
        // A cell that sets its side to "no border" counts as having one of its own, so the table's
        // border does not show through.
        const auto& b = own ? own : table;
        // A border of no width draws nothing and is reported as absent. With a table border of
        // width 6350, a cell side that is unset gives 6350, one set to none gives none, and one
        // set to width 0 gives none as well.
        return b && *b && (*b)->width.emu > 0 ? **b : std::optional<styles::Border>();
    }

    void table(const Table& t) {
        std::string grid;
        for (Length g : t.grid) grid += show(g) + " ";
        line("table grid=[" + grid + "] indent=" + show(t.indent) + " align=" + show(t.align) +
             " bidi=" + show(t.bidi_visual));
        // The outer style is kept for the end of this function, because a nested table replaces
        // the member while the rest of the outer cell still has to be resolved.
        auto outer = std::exchange(table_style_, t.style);
        if (!table_style_) {
            if (const auto* d = doc_.styles.default_table_style()) table_style_ = d->id;
        }
        // Borders and margins as each cell gets them through the table
        // style chain, the table and the cell.
        const styles::TableBorders borders = table_borders(t);
        styles::CellMargins margins;
        if (table_style_) {
            auto chain = doc_.styles.chain(*table_style_);
            // The order is the same as for the borders: last entry of the chain first, then the
            // table's margins, and later the cell's.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                if ((*it)->cell_margins) margins.overlay(*(*it)->cell_margins);
        }
        margins.overlay(t.cell_margins);
        indent_ += "  ";
        for (std::size_t ri = 0; ri < t.rows.size(); ++ri) {
            const TableRow& r = t.rows[ri];
            std::optional<std::string_view> style = t.style;
            line("row cant_split=" + show(doc_.styles.row_cant_split(style, r.cant_split)) +
                 " header=" + show(r.header.value_or(false)) +
                 " height=" + (r.height ? show(r.height->value) + (r.height->exact ? "exact" : "") : "-") +
                 (options_.skipped_cells ? " grid=" + show(r.grid_before) + "," + show(r.grid_after) : ""));
            // Writes the placeholder cells for n skipped grid columns, with the defaults an
            // unformatted cell would show. The line has no width part, so it equals that of a real
            // cell only when cell_widths is off too.
            auto skipped = [&](std::size_t n) {
                if (!options_.skipped_cells)
                    for (std::size_t k = 0; k < n; ++k)
                        line("cell span=1 vmerge=0 borders=[- - - -] fill=- margins=0," + show(UNSET_SIDE_MARGIN) +
                             ",0," + show(UNSET_SIDE_MARGIN) + " valign=0");
            };
            skipped(r.grid_before);
            // The number of grid columns of the widest row, which decides whether a cell touches
            // the right edge. With a grid of 3 and a row that skips 1 column and has spans 2 and
            // 1, the result is 4. A span of 0 counts as 1 here and below.
            std::size_t columns = std::max<std::size_t>(t.grid.size(), 1);
            for (const TableRow& any : t.rows) {
                std::size_t n = any.grid_before + any.grid_after;
                for (const TableCell& c : any.cells) n += std::max<std::uint16_t>(c.span, 1);
                columns = std::max(columns, n);
            }
            // Counts grid columns, not cells, so after one skipped column the first cell is at 1
            // and its left side takes the inner border.
            std::size_t column = r.grid_before;
            for (const TableCell& c : r.cells) {
                // How many rows the cell covers, needed to pick its bottom border. It stays 1
                // unless the cell starts a vertical merge.
                std::size_t rows = 1;
                if (c.vmerge == VMerge::Restart) {
                    for (std::size_t below = ri + 1; below < t.rows.size(); ++below) {
                        bool continues = false;
                        std::size_t at = t.rows[below].grid_before;
                        for (const TableCell& d : t.rows[below].cells) {
                            // A cell below belongs to the merge only if it starts at exactly the
                            // same grid column and is marked as continuing. The first row without
                            // such a cell ends the count.
                            if (at == column) continues = d.vmerge == VMerge::Continue;
                            at += std::max<std::uint16_t>(d.span, 1);
                        }
                        if (!continues) break;
                        ++rows;
                    }
                }
                const std::size_t span = std::max<std::uint16_t>(c.span, 1);
                CellBorders b;
                b.top = side(c.borders.top, ri == 0 ? borders.top : borders.inside_h);
                // A merge that starts in the second of four rows (ri = 1) and covers 2 gives 1 + 2
                // = 3, short of 4, so the inner border applies. Covering 3 rows gives 4, and the
                // table's bottom border applies.
                b.bottom = side(c.borders.bottom, ri + rows >= t.rows.size() ? borders.bottom : borders.inside_h);
                b.left = side(c.borders.left, column == 0 ? borders.left : borders.inside_v);
                b.right = side(c.borders.right, column + span >= columns ? borders.right : borders.inside_v);
                styles::CellMargins m = margins;
                m.overlay(c.margins);
                // Unset margins are written as the values they are drawn with, 0 above and below
                // and 68580 at the sides, so a cell that spells these out equals one that leaves
                // them unset.
                line("cell span=" + show(span) + " vmerge=" + show(c.vmerge) +
                     (options_.cell_widths ? " width=" + show(c.width) : "") + " borders=" + show(b) +
                     " fill=" + show(c.fill) + " margins=" + show(m.top.value_or(Length{})) + "," +
                     show(m.left.value_or(UNSET_SIDE_MARGIN)) + "," + show(m.bottom.value_or(Length{})) + "," +
                     show(m.right.value_or(UNSET_SIDE_MARGIN)) + " valign=" + show(c.valign));
                // This has to come before the branch for covered cells, which skips the rest of
                // the loop body; otherwise the cells after a covered one would be placed too far
                // left.
                column += span;
                if (c.vmerge == VMerge::Continue && !options_.covered_cells) {
                    // The full line has just been written and is swapped for the short one, so
                    // borders, fill and margins of a covered cell are not compared either.
                    lines.pop_back();
                    line("cell span=" + show(span) + " covered");
                    continue;
                }
                indent_ += "  ";
                blocks(c.blocks);
                indent_.resize(indent_.size() - 2);
            }
            skipped(r.grid_after);
        }
        indent_.resize(indent_.size() - 2);
        table_style_ = outer;
    }

    // The suffix that ties an item to the link and the changes open around it. It holds no ids, so
    // a range that was closed and reopened yields the same suffix on both sides of the gap.
    std::string where() const {
        std::string out = links_.empty() ? "" : " link=" + links_.back();
        for (const auto& l : change_labels_) out += " " + l;
        return out;
    }

    // Runs of equal formatting in equal ranges join.
    void text(const std::string& t, const std::string& format) {
        // The control character divides the text from its format. It cannot occur in the text
        // itself, because item() drops control characters before calling here.
        const std::string tail = "\x02" + format + where();
        if (!lines.empty() && lines.back().starts_with(indent_ + "t ") && lines.back().ends_with(tail)) {
            // The new text goes in just before the tail: "t ab" followed by a tail, joined with
            // "c", becomes "t abc" with the same tail. A line in between, such as a bookmark,
            // keeps the runs apart.
            lines.back().insert(lines.back().size() - tail.size(), t);
            return;
        }
        line("t " + t + tail);
    }

    std::string chars(const CharProps& props, const std::optional<std::string>& para_style) const {
        std::optional<std::string_view> table = table_style_;
        std::optional<std::string_view> para = para_style ? std::optional<std::string_view>(*para_style) : std::nullopt;
        auto c = doc_.styles.resolve_char_in(table, para, props);
        // Properties switched off are set to a neutral value before the string is built, so runs
        // that differ in nothing else also join.
        if (!options_.kerning) c.kern.reset();
        if (!options_.raised_by) c.position = Length{};
        if (!options_.run_direction) c.rtl = false;
        if (!options_.theme_faces) {
            std::optional<std::string_view> chr =
                props.style ? std::optional<std::string_view>(*props.style) : std::nullopt;
            // The typeface is read from the merged layers, where a named face can still be seen
            // apart from a theme face. The ascii face goes first, then the high-ansi one; if
            // neither is set, the resolved font stays.
            CharProps merged = doc_.styles.char_layers(table, para, chr).merged;
            merged.overlay(props);
            if (merged.fonts && (merged.fonts->ascii || merged.fonts->high_ansi))
                c.font = merged.fonts->ascii ? *merged.fonts->ascii : *merged.fonts->high_ansi;
        }
        return show(c) + (options_.char_styles ? " style=" + style_name(props.style) : "");
    }

    // Asking the numberer for a label advances its counters, so this must run once for each
    // paragraph line written. It also clears the numbering of the argument. A num_id of 0 counts
    // as no numbering and advances nothing.
    std::string label(styles::ResolvedPara& resolved) {
        std::string out = "-";
        if (resolved.numbering && resolved.numbering->num_id != 0) {
            if (auto n = numberer_.next(doc_.numbering, resolved.numbering->num_id, resolved.numbering->level))
                out = show(n->label) + " " + show(n->level);
        }
        resolved.numbering.reset();
        return out;
    }

    // Changes no state, in particular not the numberer, so blocks() can call it just to look for a
    // frame before the paragraph is written.
    styles::ResolvedPara resolve(const Paragraph& p) const {
        std::optional<std::string_view> table = table_style_;
        std::optional<std::string_view> style = p.style ? std::optional<std::string_view>(*p.style) : std::nullopt;
        auto resolved = doc_.styles.resolve_para_in(table, style, nullptr, p.props);
        // Inside a box the frame is already told by the shape line, so the paragraph must not
        // repeat it.
        if (in_box_) resolved.frame.reset();
        if (!options_.border_spacing) {
            for (auto* b :
                 {&resolved.borders.top, &resolved.borders.bottom, &resolved.borders.left, &resolved.borders.right})
                if (*b) (*b)->space = Length{};
        }
        return resolved;
    }

    void paragraph(const Paragraph& p) {
        auto resolved = resolve(p);
        // Takes its formatting by value because label() clears the numbering in it. The caller's
        // copy keeps the numbering, so each part split off at a break asks for the next label.
        auto head = [&](styles::ResolvedPara r, const std::string& extra) {
            std::string l = label(r);
            line("p style=" + style_name(p.style) + " " + show(r) + " label=" + l + extra +
                 (options_.paragraph_marks ? " mark=" + chars(p.mark, p.style) : ""));
            // The paragraph's line goes first, then the boxes that waited for it. The list is
            // emptied beforehand, since the paragraphs in a box come through here as well.
            for (const auto& box : std::exchange(boxes_, {})) frame_box(box);
        };
        // A page break before everything but markers is the paragraph's
        // break before.
        std::optional<std::size_t> leading;
        for (std::size_t k = 0; k < p.inlines.size(); ++k) {
            const std::size_t tag = p.inlines[k].tag();
            // Tags in this range are the markers to look past. The bounds depend on the numbers
            // Inline::tag gives, so they must change along with those.
            if (tag >= 7 && tag <= 17) continue;
            const auto* b = p.inlines[k].as<Inline::Break>();
            // The first inline that is not a marker settles the question. A line break counts as
            // ordinary content, so it leaves leading empty.
            if (b && b->kind != BreakType::Line) leading = k;
            break;
        }
        auto starts = [&](styles::ResolvedPara r, BreakType kind) {
            r.page_break_before = kind == BreakType::Page;
            return std::pair(r, kind == BreakType::Column && options_.column_break_before ? " column_before" : "");
        };
        // A page break followed by "a" gives one paragraph line with break_before=1 and then the
        // text; the loop below passes over the break itself.
        if (leading && p.inlines[*leading].as<Inline::Break>()->kind == BreakType::Page) {
            auto [r, extra] = starts(resolved, BreakType::Page);
            head(r, extra);
        } else {
            // A leading column break ends an empty paragraph, as one inside does.
            head(resolved, "");
            // Clearing the index makes the loop handle the break like one further in. A column
            // break followed by "a" therefore gives an empty paragraph, then a second one marked
            // column_before, if that option is on, and then the text.
            leading.reset();
        }
        for (std::size_t k = 0; k < p.inlines.size(); ++k) {
            // An empty optional equals no index, so nothing is skipped when there is no leading
            // page break.
            if (k == leading) continue;
            // A page or column break inside ends the paragraph; the rest is
            // one of its own that starts at the break.
            const auto* b = p.inlines[k].as<Inline::Break>();
            const auto* start = p.inlines[k].as<Inline::CommentStart>();
            const auto* end = k + 1 < p.inlines.size() ? p.inlines[k + 1].as<Inline::CommentEnd>() : nullptr;
            if (start && end && start->id == end->id) {
                // A comment on an empty range is a comment at a point.
                point(start->id);
                // The end marker was dealt with together with the start, so it must not be seen
                // again.
                ++k;
                continue;
            }
            if (b && b->kind != BreakType::Line) {
                styles::ResolvedPara rest = resolved;
                // The break before belongs to the first part alone; a later part gets one only
                // from the page break that starts it.
                rest.page_break_before = false;
                auto [r, extra] = starts(rest, b->kind);
                head(r, extra);
                continue;
            }
            item(p.inlines[k], p.style);
        }
    }

    // Framed paragraphs, one group per frame, wait for the next paragraph
    // and stand at its start as the text box the frame becomes.
    struct Box {
        styles::Frame frame;
        // These point into the blocks of the document, which does not change during the walk.
        std::vector<const Paragraph*> paragraphs;
    };
    std::vector<Box> boxes_;

    void frame_box(const Box& box) {
        const styles::Frame& f = box.frame;
        // One inch in EMU, used where the frame fixes no size. A frame without a width and with a
        // height that is not exact reads as 914400x914400.
        const std::int64_t inch = 914400;
        line("shape 0 size=" + extent(f.width ? f.width->emu : inch) + "x" +
             extent(f.height && f.height->kind == styles::FrameHeight::Kind::Exact ? f.height->value.emu : inch) +
             " anchor=" +
             placement(Anchor{.rel_x = f.rel_x,
                              .x = f.x,
                              .align_x = f.align_x,
                              .rel_y = f.rel_y,
                              .y = f.y,
                              .align_y = f.align_y,
                              .wrap = f.wrap}) +
             " fill=- line=- insets=0,0,0,0" + where());
        line("text box");
        indent_ += "  ";
        for (const Paragraph* p : box.paragraphs) paragraph_without_frame(*p);
        indent_.resize(indent_.size() - 2);
    }
    void paragraph_without_frame(const Paragraph& p) {
        // The previous value is restored, not just cleared, so the flag survives a nested call.
        bool boxed = std::exchange(in_box_, true);
        paragraph(p);
        in_box_ = boxed;
    }
    // While set, resolve() drops frames and blocks() does not gather paragraphs into boxes.
    bool in_box_ = false;

    void blocks(const std::vector<Block>& list) {
        for (const Block& b : list) {
            const Paragraph* p = b.paragraph();
            if (options_.boxed_frames && p && !in_box_) {
                // The frame is looked up through the cascade, so one that comes from the
                // paragraph's style counts as well.
                if (auto f = resolve(*p).frame) {
                    // Neighbouring paragraphs with equal frames share a box, and a different frame
                    // opens a new one. Cells are walked without a story of their own, so a frame
                    // right before a table waits for the first unframed paragraph in it.
                    if (boxes_.empty() || boxes_.back().frame != *f) boxes_.push_back(Box{*f, {}});
                    boxes_.back().paragraphs.push_back(p);
                    continue;
                }
            }
            block(b);
        }
    }

    std::string placement(const std::optional<Anchor>& a) const {
        if (options_.placement || !a) return show(a);
        // An alignment overrides the offset on its axis. An anchor with x = 100, y = 200 and a
        // horizontal alignment gives at(0,200).
        return "at(" + show(a->align_x ? Length{} : a->x) + "," + show(a->align_y ? Length{} : a->y) + ")";
    }

    void item(const Inline& i, const std::optional<std::string>& para_style) {
        if (const auto* t = i.as<Inline::Text>()) {
            // Tabs and line feeds in a run are the tabs and breaks they stand
            // for; characters XML cannot carry are not text anyone keeps.
            const std::string format = chars(t->props, para_style);
            std::string run;
            for (std::size_t k = 0; k < t->text.size(); ++k) {
                const auto c = static_cast<unsigned char>(t->text[k]);
                const std::string_view rest = std::string_view(t->text).substr(k);
                if (c == '\t' || c == '\n' || rest.starts_with("\u2028")) {
                    // Text gathered so far has to go out before the tab or break to keep the
                    // order: "a", a tab and "b" give a text line, a tab line and another text
                    // line.
                    if (!run.empty()) text(std::exchange(run, {}), format);
                    line(c == '\t' ? "tab " + format + where() : "break 0 " + format + where());
                    // The separator takes three bytes in UTF-8. Two are skipped here and the loop
                    // steps over the third.
                    if (c != '\t' && c != '\n') k += 2;
                } else if (c >= 0x20 && !rest.starts_with("\uFFFE") && !rest.starts_with("\uFFFF")) {
                    run += t->text[k];
                } else if (c >= 0x20) {
                    // The two noncharacters are also three bytes long and are dropped whole. Other
                    // control characters match none of the branches and vanish one byte at a time.
                    k += 2;
                }
            }
            if (!run.empty()) text(run, format);
        } else if (const auto* tab = i.as<Inline::Tab>()) {
            line("tab " + chars(tab->props, para_style) + where());
        } else if (const auto* b = i.as<Inline::Break>()) {
            line("break " + show(b->kind) + " " + chars(b->props, para_style) + where());
        } else if (const auto* pic = i.as<Inline::Picture>()) {
            auto media = doc_.media.find(pic->media);
            // Pictures are compared by type and a hash of their data, not by media id. std::hash
            // promises equal results only within one run of a program, so these lines are not fit
            // for storing as expected output.
            std::string bytes =
                media == doc_.media.end()
                    ? "missing"
                    : media->second.content_type + ":" +
                          num(static_cast<std::int64_t>(std::hash<std::string_view>{}(std::string_view(
                              reinterpret_cast<const char*>(media->second.data.data()), media->second.data.size()))));
            line("picture " + bytes + " size=" + extents(pic->width, pic->height) + " crop=" + num(pic->crop[0]) + "," +
                 num(pic->crop[1]) + "," + num(pic->crop[2]) + "," + num(pic->crop[3]) + " alt=" + show(pic->alt) +
                 " anchor=" + placement(pic->anchor) + " " + chars(pic->props, para_style) + where());
        } else if (const auto* f = i.as<Inline::Field>()) {
            line("field " + show(f->kind) + " " + chars(f->props, para_style) + where());
        } else if (const auto* s = i.as<Inline::Shape>()) {
            const Shape& shape = *s->shape;
            line("shape " + show(shape.kind) + " size=" + extents(shape.width, shape.height) +
                 " anchor=" + placement(shape.anchor) + " fill=" + show(shape.fill) +
                 " line=" + show(shape.line && shape.line->width.emu > 0 ? shape.line : std::nullopt) +
                 " insets=" + show(shape.insets[0]) + "," + show(shape.insets[1]) + "," + show(shape.insets[2]) + "," +
                 show(shape.insets[3]) + where());
            story("text box", shape.blocks);
        } else if (const auto* n = i.as<Inline::NoteRef>()) {
            // A note's own mark has no id: it is the note's number, written afresh.
            if (!n->id) return;
            line(std::string(n->endnote ? "endnote" : "footnote") + " custom=" + show(n->custom_mark) + " " +
                 chars(n->props, para_style) + where());
            const auto& notes = n->endnote ? doc_.endnotes : doc_.footnotes;
            auto found = n->id ? notes.find(*n->id) : notes.end();
            // A reference to a note that is not in the document leaves its own line but no story.
            if (found != notes.end()) story("note", found->second);
        } else if (const auto* fs = i.as<Inline::FieldStart>()) {
            // Pushed even when the field is hidden, because the separator and the end look at the
            // top of this stack to know whether to show. A field nested in a hidden one is judged
            // on its own.
            fields_.push_back(fs->odf.has_value() || options_.field_codes);
            if (!fields_.back()) return;
            line("field-start" + (options_.field_codes ? " " + show(fs->code) : "") +
                 " odf=" + show(fs->odf.has_value()) + " locked=" + show(locked(*fs)) + where());
        } else if (i.as<Inline::FieldSeparator>()) {
            // Without an open field in this story the marker is shown, so a stray one does not go
            // unnoticed.
            if (fields_.empty() || fields_.back()) line("field-separator");
        } else if (i.as<Inline::FieldEnd>()) {
            // Read before the pop, which would uncover the state of the enclosing field.
            bool shown = fields_.empty() || fields_.back();
            if (!fields_.empty()) fields_.pop_back();
            if (shown) line("field-end");
        } else if (const auto* l = i.as<Inline::LinkStart>()) {
            // Replaces whatever was open, so at most one link is open at a time and the end can
            // simply clear the list.
            links_ = {(l->target.kind == LinkTarget::Kind::Url ? "url:" : "mark:") + l->target.text +
                      (l->tooltip.empty() ? "" : " tip:" + l->tooltip)};
        } else if (i.as<Inline::LinkEnd>()) {
            links_.clear();
        } else if (const auto* bs = i.as<Inline::BookmarkStart>()) {
            bookmarks_[bs->id] = bs->name;
            line("bookmark " + show(bs->name));
        } else if (const auto* be = i.as<Inline::BookmarkEnd>()) {
            auto found = bookmarks_.find(be->id);
            line("bookmark-end " + (found == bookmarks_.end() ? std::string("?") : show(found->second)));
        } else if (const auto* cs = i.as<Inline::CommentStart>()) {
            comment("comment-start", cs->id);
        } else if (const auto* ce = i.as<Inline::CommentEnd>()) {
            line("comment-end " + comment_key(ce->id));
        } else if (const auto* cr = i.as<Inline::CommentRef>()) {
            // A reference to a comment not met so far has no range before it, so it is shown as a
            // comment at a point. The test has to come before comment_key(), which would register
            // the id.
            bool fresh = !comment_order_.contains(cr->id);
            if (fresh) return point(cr->id);
            if (!options_.comment_extras) return;
            line("comment-ref " + comment_key(cr->id) + " " + chars(cr->props, para_style));
        } else if (const auto* rs = i.as<Inline::RevisionStart>()) {
            const Revision& r = rs->revision;
            changes_.emplace_back(r.kind, r.id);
            // The label is built from kind, author and date, so two changes that differ in nothing
            // but their id read alike.
            change_labels_.push_back("change" + show(r.kind) + ":" + r.author + "@" + show(r.date));
        } else if (const auto* re = i.as<Inline::RevisionEnd>()) {
            // Changes may overlap without nesting, so the end looks for its own kind and id,
            // newest first, and removes that entry from both lists. An end without a matching
            // start changes nothing.
            for (std::size_t k = changes_.size(); k-- > 0;) {
                if (changes_[k].first == re->kind && changes_[k].second == re->id) {
                    changes_.erase(changes_.begin() + static_cast<std::ptrdiff_t>(k));
                    change_labels_.erase(change_labels_.begin() + static_cast<std::ptrdiff_t>(k));
                    break;
                }
            }
        } else if (const auto* f = i.as<Inline::Foreign>()) {
            const Foreign& fo = *f->foreign;
            // With foreign content off, objects are still shown.
            if (options_.foreign || fo.kind == ForeignKind::Object)
                line("foreign " + show(fo.kind) + " size=" + extents(fo.width, fo.height) +
                     " anchor=" + placement(fo.anchor) + where());
        }
    }

    void point(const std::string& id) {
        // This call gives the comment its number and writes its text; the point line then refers
        // to it by that number.
        comment("comment", id);
        line("comment-point " + comment_key(id));
    }

    // A preserved ODF field is locked when it is fixed.
    static bool locked(const Inline::FieldStart& f) {
        if (!f.odf) return f.locked;
        // The first text:fixed attribute decides, and just the value "true" means locked. Without
        // the attribute the field is not locked.
        for (const auto& [name, value] : (*f.odf)->attrs)
            if (name == "text:fixed") return value == "true";
        return false;
    }

    // A comment is known by its order of appearance, not its id.
    std::map<std::string, int> comment_order_;
    std::string comment_key(const std::string& id) {
        // The size is read before the insertion, so the first comment becomes #1 and the next new
        // one #2. An id already known keeps its number.
        auto [it, fresh] = comment_order_.try_emplace(id, static_cast<int>(comment_order_.size()) + 1);
        return "#" + num(it->second);
    }
    void comment(const std::string& what, const std::string& id) {
        // Must be read before comment_key(), after which the id is known. It keeps the comment's
        // text from being written again when the same id comes up later.
        bool fresh = !comment_order_.contains(id);
        std::string key = comment_key(id);
        auto found = doc_.comments.find(id);
        // A comment that is not in the document still takes a number, so the numbers of those
        // after it do not shift.
        if (found == doc_.comments.end()) return line(what + " " + key + " missing");
        const Comment& c = found->second;
        line(what + " " + key + " author=" + show(c.author) + " initials=" + show(c.initials) +
             " date=" + show(c.date) + " resolved=" + show(c.resolved) +
             " parent=" + (c.parent ? comment_key(*c.parent) : "-") + where());
        if (fresh) story("comment", c.blocks);
    }
};

// With the default options nothing is left out. The lines are plain strings that do not refer to
// the document, so two views can be compared after their documents are gone.
inline std::vector<std::string> view(const Document& doc, Options options = {}) {
    Viewer v(doc, options);
    v.document();
    return v.lines;
}

}  // namespace model_view
