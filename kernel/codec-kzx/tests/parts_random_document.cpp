/*
 * Builds document models full of awkward values, plus a regular long one. document draws the
 * styles first, then numbering, settings, sections, notes and comments; styles leaves its ids in
 * style_ids_, which style_ref reads when a later part needs a style. Content is recursive: blocks
 * makes paragraphs and tables, paragraphs hold inlines, and table cells and shapes call blocks
 * again with a greater depth until a limit stops them. References between parts are mostly drawn
 * without checking that a target exists. long_document goes its own way, with a fixed structure in
 * which only the words are drawn.
 */
#include "parts_random_document.h"

#include "tavrinel-unicode/utf.h"

namespace parts_random {

namespace {

// Characters that reach every escape: markup, quotes, white space, control
// characters XML cannot carry, two- to four-byte UTF-8, the characters next
// to the surrogates, and the two non-characters.
constexpr char32_t ALPHABET[] = {
    'a',   'b',    'Z',    '0',    ' ',    ' ',    '<',    '>',    '&',     '"',      '\'',
    ';',   '=',    '%',    '#',    '\t',   '\n',   '\r',   0x01,   0x1F,    0xA0,     0x416,
    0x44F, 0x2011, 0x3000, 0xD7FF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF, 0x1F600, 0x10FFFF,
};

}  // namespace

// max counts characters, not bytes, and is inclusive: text(6) gives zero to six characters of one
// to four UTF-8 bytes each. The result may be empty, which matters where it serves as an id or a
// map key.
std::string Generator::text(int max) {
    std::string out;
    int n = below(max + 1);
    for (int i = 0; i < n; ++i) tavrinel_unicode::utf::append_utf8(out, ALPHABET[below(std::size(ALPHABET))]);
    return out;
}

// The narrow ranges make repeats likely, so separate calls can hit the same id: the x form has
// fifty values and the u- form nine. The bare text form can be empty.
std::string Generator::id() {
    switch (below(4)) {
        case 0:
            return "x" + std::to_string(below(50));
        case 1:
            return text(6);
        case 2:
            return "u-" + std::to_string(below(9));
        default:
            return "h-" + text(3);
    }
}

// Picks from the ids that styles has collected. While there are none it returns Normal, whether or
// not the sheet will hold such a style.
std::string Generator::style_ref() {
    return style_ids_.empty() ? "Normal" : style_ids_[below(style_ids_.size())];
}

// An empty result is a value in its own right: a caller that emplaces it records a side set to no
// border, not a side left unset.
std::optional<Border> Generator::border() {
    if (chance(30)) return std::nullopt;
    return Border{len(), static_cast<std::uint32_t>(below(0x1000000)), len()};
}

CharProps Generator::char_props() {
    CharProps p;
    if (chance(50)) return p;
    if (chance(20)) {
        FontSet f;
        if (chance(50)) f.ascii = text(5);
        if (chance(40)) f.high_ansi = text(5);
        if (chance(40)) f.east_asian = text(5);
        if (chance(40)) f.complex = text(5);
        if (chance(40)) f.theme = text(5);
        if (chance(30)) f.theme_high_ansi = text(5);
        if (chance(30)) f.theme_east_asian = text(5);
        if (chance(30)) f.theme_complex = text(5);
        // Assigned even if no name was drawn above, which gives a set but empty FontSet, distinct
        // from unset fonts.
        p.fonts = f;
    }
    // The argument is evaluated before maybe is called, so its draws are used up even when the
    // value is dropped. Adding or reordering fields shifts the draws that follow.
    p.size = maybe(len());
    p.kern = maybe(static_cast<std::uint16_t>(below(65536)));
    p.bold = flag();
    p.italic = flag();
    p.underline = flag();
    p.strike = flag();
    p.caps = flag();
    p.hidden = flag();
    p.color = maybe(static_cast<std::uint32_t>(below(0x1000000)));
    // Three outcomes: unset, set to no colour, and set to a colour. The outer chance decides the
    // first, and maybe chooses between the other two.
    if (chance(20)) p.highlight.emplace(maybe(static_cast<std::uint32_t>(below(0x1000000)), 50));
    p.lang = maybe(chance(50) ? std::string("ru-RU") : text(4));
    p.lang_east_asia = maybe(text(4), 10);
    p.lang_bidi = maybe(std::string("ar"), 10);
    if (chance(20)) p.style = style_ref();
    // The cast has no range check, so bounds of this kind have to match their enums. A new
    // enumerator is not drawn until its bound grows, and a bound that is too large yields values
    // without a name.
    if (chance(20)) p.vert_align = static_cast<VertAlign>(below(3));
    p.position = maybe(len(), 10);
    p.rtl = flag();
    p.size_cs = maybe(len(), 10);
    p.bold_cs = flag();
    p.italic_cs = flag();
    return p;
}

ParaProps Generator::para_props() {
    ParaProps p;
    if (chance(40)) return p;
    if (chance(40)) p.align = alignment();
    p.indent_left = maybe(len());
    p.indent_right = maybe(len(), 10);
    p.indent_first = maybe(len(), 10);
    p.space_before = maybe(len());
    p.space_after = maybe(len());
    p.space_before_auto = flag();
    p.space_after_auto = flag();
    if (chance(30)) {
        switch (below(3)) {
            case 0:
                // Reaches the top of the 32-bit field, so a factor counted in 240ths can be as
                // large as 4294967295 / 240, about 17.9 million.
                p.line = LineRule::automatic(static_cast<std::uint32_t>(number(0, 4294967295)));
                break;
            case 1:
                p.line = LineRule::exact(len());
                break;
            default:
                p.line = LineRule::at_least(len());
        }
    }
    p.keep_next = flag();
    p.page_break_before = flag();
    p.bidi = flag();
    if (chance(20)) {
        // Zero to two stops. An empty list is still assigned, so it differs from a paragraph with
        // no tab list.
        std::vector<TabStop> tabs(below(3));
        for (auto& t : tabs) t = {len(), static_cast<TabAlign>(below(6)), static_cast<TabLeader>(below(5))};
        p.tabs = tabs;
    }
    // Ids run from 0 to 4, and the level takes a whole byte, far beyond the levels 0 to 8 that
    // document fills in.
    if (chance(20)) p.numbering = NumRef{static_cast<std::uint32_t>(below(5)), static_cast<std::uint8_t>(below(256))};
    p.contextual_spacing = flag();
    if (chance(15)) p.borders = ParaBorders{border(), border(), border(), border()};
    p.shading = maybe(static_cast<std::uint32_t>(below(0x1000000)), 10);
    p.outline_level = maybe(static_cast<std::uint8_t>(below(256)), 15);
    p.keep_lines = flag();
    p.widow_control = flag();
    if (chance(10)) {
        Frame f;
        f.width = maybe(len());
        if (chance(50))
            f.height = FrameHeight{chance(50) ? FrameHeight::Kind::Exact : FrameHeight::Kind::AtLeast, len()};
        f.rel_x = rel();
        f.rel_y = rel();
        f.x = len();
        f.y = len();
        // Drawn apart from x and y, so an offset and an alignment can be present on the same axis.
        f.align_x = maybe(alignment(), 50);
        f.align_y = maybe(alignment(), 50);
        f.wrap = static_cast<Wrap>(below(4));
        f.h_space = len();
        f.v_space = len();
        f.drop_cap = chance(50);
        p.frame = f;
    }
    return p;
}

Anchor Generator::anchor() {
    Anchor a;
    a.rel_x = rel();
    a.x = len();
    a.align_x = maybe(alignment(), 50);
    a.rel_y = rel();
    a.y = len();
    a.align_y = maybe(alignment(), 50);
    a.behind = chance(50);
    a.wrap = static_cast<Wrap>(below(4));
    a.dist_top = len();
    a.dist_bottom = len();
    return a;
}

// The properties come from the same methods that paragraphs use, so a level can itself carry a
// numbering reference, tabs or a frame.
numbering::Level Generator::level() {
    numbering::Level l;
    l.start = static_cast<std::uint32_t>(number(0, 4294967295));
    l.format = static_cast<numbering::NumFormat>(below(10));
    l.paragraph_style = maybe(text(6));
    l.text = text(4);
    l.align = alignment();
    l.para_props = para_props();
    l.char_props = char_props();
    l.suffix = static_cast<numbering::Suffix>(below(3));
    l.legal = chance(20);
    return l;
}

// depth is that of the enclosing paragraph. It matters only for shapes, the one kind here that
// holds blocks.
Inline Generator::graphic(int depth) {
    switch (below(3)) {
        case 0: {
            Inline::Picture p;
            p.media = "media/" + text(4);
            p.width = len();
            p.height = len();
            if (chance(50))
                for (auto& c : p.crop) c = static_cast<std::int32_t>(number(-2147483648LL, 2147483647LL));
            p.alt = text(5);
            p.props = char_props();
            if (chance(50)) p.anchor = anchor();
            return p;
        }
        case 1: {
            Shape s;
            s.kind = static_cast<ShapeKind>(below(3));
            s.width = len();
            s.height = len();
            if (chance(50)) s.anchor = anchor();
            s.fill = maybe(static_cast<std::uint32_t>(below(0x1000000)));
            if (chance(50)) s.line = Border{len(), static_cast<std::uint32_t>(below(0x1000000)), len()};
            for (auto& i : s.insets) i = len();
            // Ends the recursion through shapes: at depth 0 or 1 a shape gets up to two blocks one
            // level down, and from depth 2 on it gets none.
            if (depth < 2) s.blocks = blocks(depth + 1, 2);
            s.props = char_props();
            return Inline::Shape{s};
        }
        default: {
            Foreign f;
            f.kind = static_cast<ForeignKind>(below(5));
            // Kept XML: characters an XML part can hold, markup and white space.
            f.xml =
                chance(20) ? "" : "<c:chart xmlns:c=\"urn:c\">\r\n\t&amp; " + std::to_string(below(100)) + "</c:chart>";
            int rels = below(3);
            for (int i = 0; i < rels; ++i) f.rels.push_back({text(3), text(4), text(5), chance(50)});
            f.width = len();
            f.height = len();
            if (chance(50)) f.anchor = anchor();
            f.props = char_props();
            return Inline::Foreign{f};
        }
    }
}

// Gives zero to eleven items, each drawn on its own. Starts and ends of fields, links, bookmarks
// and comments are not paired, so an end may lack its start and a start may stay open.
std::vector<Inline> Generator::inlines(int depth) {
    std::vector<Inline> out;
    int n = below(12);
    // Ids of the changes started in this list. They are not removed when a change ends, so one id
    // can be ended twice, and an end draws its own kind, which may differ from that of its start.
    std::vector<std::string> revisions;
    for (int i = 0; i < n; ++i) {
        switch (below(20)) {
            case 0:
                out.push_back(Inline::Tab{char_props()});
                break;
            case 1:
                out.push_back(Inline::Break{static_cast<BreakType>(below(3)), char_props()});
                break;
            case 2:
                out.push_back(graphic(depth));
                break;
            case 3:
                out.push_back(Inline::Field{static_cast<FieldKind>(below(2)), char_props()});
                break;
            case 4:
                out.push_back(Inline::NoteRef{maybe(text(3), 60), char_props(), chance(30), chance(50)});
                break;
            case 5: {
                Inline::FieldStart f{text(8), std::nullopt, char_props(), chance(30), chance(30)};
                if (chance(30)) {
                    fields::OdfField odf;
                    odf.kind = static_cast<fields::OdfFieldKind>(below(9));
                    // Only kind is drawn and the rest keeps its defaults. A combination that
                    // valid() refuses is dropped, and the field goes out without odf.
                    if (odf.valid()) f.odf = odf;
                }
                out.push_back(f);
                break;
            }
            case 6:
                out.push_back(Inline::FieldSeparator{});
                break;
            case 7:
                out.push_back(Inline::FieldEnd{});
                break;
            case 8: {
                LinkTarget t{chance(50) ? LinkTarget::Kind::Url : LinkTarget::Kind::Bookmark,
                             chance(30) ? "#" + text(3) : text(6)};
                out.push_back(Inline::LinkStart{t, text(3)});
                break;
            }
            case 9:
                out.push_back(Inline::LinkEnd{});
                break;
            case 10:
                out.push_back(Inline::BookmarkStart{static_cast<std::uint32_t>(number(0, 4294967295)), text(5)});
                break;
            case 11:
                out.push_back(Inline::BookmarkEnd{static_cast<std::uint32_t>(below(5))});
                break;
            case 12:
                out.push_back(Inline::CommentStart{id()});
                break;
            case 13:
                out.push_back(Inline::CommentEnd{id()});
                break;
            case 14: {
                Revision r{static_cast<RevisionKind>(below(4)), id(), text(4), maybe(text(5)), maybe(id())};
                revisions.push_back(r.id);
                out.push_back(Inline::RevisionStart{r});
                break;
            }
            case 15: {
                // Mostly ends of open changes, in any order, so that some do not nest.
                std::string rid = !revisions.empty() && chance(80) ? revisions[below(revisions.size())] : id();
                out.push_back(Inline::RevisionEnd{static_cast<RevisionKind>(below(4)), rid});
                break;
            }
            case 16:
                out.push_back(Inline::CommentRef{id(), char_props()});
                break;
            // Covers 17, 18 and 19, which makes text three times as likely as each other item.
            default:
                out.push_back(Inline::Text{text(10), char_props()});
        }
    }
    return out;
}

// Passes depth on unchanged, because a paragraph adds no level of its own; cells and shapes do.
Paragraph Generator::paragraph(int depth) {
    Paragraph p;
    if (chance(30)) p.style = style_ref();
    p.props = para_props();
    if (chance(20)) p.mark = char_props();
    p.inlines = inlines(depth);
    return p;
}

// The grid gets zero to three columns and each row zero to three cells, drawn apart, so rows need
// not fit the grid. Tables without rows and rows without cells both occur.
Table Generator::table(int depth) {
    Table t;
    if (chance(30)) t.style = style_ref();
    t.bidi_visual = flag();
    if (chance(30)) {
        for (auto* side : {&t.borders->top, &t.borders->left, &t.borders->bottom, &t.borders->right,
                           &t.borders->inside_h, &t.borders->inside_v})
            if (chance(50)) side->emplace(border());
    }
    t.grid.resize(below(4));
    for (auto& g : t.grid) g = len();
    if (chance(30)) t.cell_margins = CellMargins{maybe(len()), maybe(len()), maybe(len()), maybe(len())};
    t.indent = maybe(len());
    t.align = static_cast<TableAlign>(below(3));
    int rows = below(4);
    for (int r = 0; r < rows; ++r) {
        TableRow row;
        row.cant_split = flag();
        row.header = flag();
        if (chance(30)) row.height = RowHeight{len(), chance(50)};
        // One draw in three picks a value from 0 to 99; the others give 0.
        row.grid_before = static_cast<std::uint16_t>(below(3) == 0 ? below(100) : 0);
        row.grid_after = static_cast<std::uint16_t>(below(3) == 0 ? below(100) : 0);
        int cells = below(4);
        for (int c = 0; c < cells; ++c) {
            TableCell cell;
            cell.span = static_cast<std::uint16_t>(below(4));
            cell.vmerge = static_cast<VMerge>(below(3));
            cell.width = maybe(len());
            // Cells go one level deeper: a table made by blocks(0) fills its cells through
            // blocks(1), and so on down to blocks(3), which makes only paragraphs.
            if (depth < 3) cell.blocks = blocks(depth + 1, 2);
            // An emplaced side is set either to a border or explicitly to none, since border() may
            // return nothing. Skipped sides stay unset.
            for (auto* side : {&cell.borders.top, &cell.borders.left, &cell.borders.bottom, &cell.borders.right})
                if (chance(15)) side->emplace(border());
            cell.fill = maybe(static_cast<std::uint32_t>(below(0x1000000)));
            if (chance(20)) cell.margins = CellMargins{maybe(len()), maybe(len()), maybe(len()), maybe(len())};
            cell.valign = static_cast<CellVAlign>(below(3));
            row.cells.push_back(std::move(cell));
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

// max is inclusive and an empty result is possible. The depth test comes before chance, so from
// depth 3 on no draw is spent on tables.
std::vector<Block> Generator::blocks(int depth, int max) {
    std::vector<Block> out;
    int n = below(max + 1);
    for (int i = 0; i < n; ++i) {
        if (depth < 3 && chance(20))
            out.emplace_back(table(depth));
        else
            out.emplace_back(paragraph(depth));
    }
    return out;
}

// Works in two passes, ids first and styles second, so that based_on and next can name a later
// style or the style itself; loops of inheritance can arise. Nothing here clears style_ids_, so a
// second call on the same generator emits the earlier ids too.
StyleSheet Generator::styles() {
    StyleSheet s;
    s.para_defaults = para_props();
    s.char_defaults = char_props();
    ThemeFonts& t = s.theme_fonts;
    t.major_latin = maybe(text(5));
    t.minor_latin = maybe(text(5));
    t.major_east_asia = maybe(text(5));
    t.minor_east_asia = maybe(text(5));
    t.major_cs = maybe(text(5));
    t.minor_cs = maybe(text(5));
    // below runs once, in the loop's initialiser, so the count of zero to two is fixed before the
    // first pair is drawn.
    for (int i = below(3); i > 0; --i) t.major_scripts.emplace_back(text(4), text(5));
    for (int i = below(3); i > 0; --i) t.minor_scripts.emplace_back(text(4), text(5));
    int n = below(8);
    for (int i = 0; i < n; ++i) {
        std::string sid;
        switch (below(4)) {
            case 0:
                sid = "Style" + std::to_string(i);
                break;
            case 1:
                sid = text(8);
                break;
            default:  // long and non-ASCII: hashed in the file
                sid = "Заголовок очень длинного стиля " + std::to_string(i) + text(4);
        }
        style_ids_.push_back(sid);
    }
    for (const std::string& sid : style_ids_) {
        Style st;
        st.id = sid;
        st.name = text(6);
        st.kind = static_cast<StyleKind>(below(4));
        if (chance(50)) st.based_on = style_ref();
        if (chance(30)) st.next = style_ref();
        st.para_props = para_props();
        st.char_props = char_props();
        // Drawn for each style separately, so a sheet may have several defaults or none.
        st.is_default = chance(20);
        if (chance(30)) {
            TableBorders b;
            if (chance(50)) b.inside_h.emplace(border());
            st.table_borders = b;
        }
        if (chance(30)) st.cell_margins = CellMargins{maybe(len()), std::nullopt, maybe(len()), std::nullopt};
        st.cant_split = flag();
        // Equal ids collapse here and the last style wins, so the map can be smaller than the id
        // list.
        s.styles[sid] = st;
    }
    return s;
}

// The measurements are not checked against one another, so the margins may not fit the page.
Section Generator::section() {
    Section s;
    SectionProps& p = s.props;
    p.page_width = len();
    p.page_height = len();
    p.margin_top = len();
    p.margin_bottom = len();
    p.header_distance = len();
    p.gutter = len();
    p.columns = static_cast<std::uint16_t>(number(1, 65535));
    p.column_spacing = len();
    p.column_separator = chance(50);
    p.start = static_cast<SectionStart>(below(5));
    p.landscape = chance(50);
    p.page_number_format = maybe(static_cast<numbering::NumFormat>(below(10)));
    p.page_number_start = maybe(static_cast<std::uint32_t>(number(0, 4294967295)));
    // Each of the six stories may be missing, present but empty, or filled. Starting at depth 1
    // leaves them one nesting level less than the body below.
    for (auto* set : {&s.headers, &s.footers})
        for (auto* story : {&set->default_page, &set->first_page, &set->even_page})
            if (chance(30)) *story = blocks(1, 2);
    s.blocks = blocks(0, 6);
    s.title_page = chance(30);
    return s;
}

Document Generator::document() {
    Document d;
    // Has to come first: the parts drawn later call style_ref, which can only answer Normal until
    // the ids exist.
    d.styles = styles();
    for (int i = below(3); i > 0; --i) {
        numbering::AbstractNum a;
        // A repeated key overwrites, so three draws can leave fewer than three levels. The right
        // side of the assignment is evaluated first, so level() draws before the key does.
        for (int l = below(4); l > 0; --l) a.levels[static_cast<std::uint8_t>(below(9))] = level();
        d.numbering.abstracts[static_cast<std::uint32_t>(number(0, 4294967295))] = a;
    }
    for (int i = below(4); i > 0; --i) {
        numbering::Num n;
        // Only 0 to 4, while the abstracts above are keyed over the whole 32-bit range, so this
        // reference will rarely find its target.
        n.abstract_id = static_cast<std::uint32_t>(below(5));
        if (chance(30)) n.outline = numbering::OutlineLink{static_cast<std::uint32_t>(below(9)), chance(50)};
        for (int o = below(3); o > 0; --o) n.start_overrides[static_cast<std::uint8_t>(below(9))] = below(100);
        for (int o = below(3); o > 0; --o) n.level_overrides[static_cast<std::uint8_t>(below(9))] = level();
        d.numbering.nums[static_cast<std::uint32_t>(number(1, 4294967295))] = n;
    }
    d.settings.default_tab = len();
    if (chance(50)) d.settings.compat_mode = static_cast<std::uint8_t>(below(256));
    d.settings.do_not_use_html_auto_spacing = flag();
    d.settings.suppress_spacing_before_after_page_break = flag();
    d.settings.split_page_break_and_paragraph_mark = flag();
    d.settings.endnote_format = maybe(static_cast<numbering::NumFormat>(below(10)));
    d.settings.auto_hyphenation = flag();
    if (chance(30)) d.settings.page_color = static_cast<std::uint32_t>(below(0x1000000));
    // One to three sections, never zero, unlike the other collections here, which may be empty.
    for (int i = 1 + below(3); i > 0; --i) d.sections.push_back(section());
    // Keys may be empty or repeat, and they are not tied to the ids drawn for note references in
    // the text.
    for (int i = below(3); i > 0; --i) d.footnotes[text(3)] = blocks(1, 2);
    for (int i = below(3); i > 0; --i) d.endnotes[text(3)] = blocks(1, 2);
    if (chance(30)) d.footnote_separator = blocks(1, 1);
    for (int i = below(4); i > 0; --i) {
        Comment c;
        c.author = text(4);
        c.initials = text(2);
        c.date = maybe(text(6));
        c.blocks = blocks(1, 2);
        // Any id will do, so the parent may be a comment that does not exist.
        c.parent = maybe(id());
        c.resolved = chance(30);
        d.comments[id()] = c;
    }
    return d;
}

// pages counts units of content; nothing here forces a page break. A unit is a heading and five
// paragraphs, with a table after every tenth unit, so 25 pages give 25 * 6 + 2 = 152 blocks. Zero
// or less gives one empty section.
Document Generator::long_document(int pages) {
    static constexpr std::string_view words[] = {"документ", "text", "страница", "layout",         "абзац",
                                                 "the",      "и",    "of",       "форматирование", "numbering"};
    Document d;
    d.styles.styles["Normal"] = Style{.id = "Normal", .name = "Normal", .is_default = true};
    d.styles.styles["Heading1"] = Style{.id = "Heading1",
                                        .name = "heading 1",
                                        .para_props = ParaProps{.keep_next = true, .outline_level = 0},
                                        .char_props = CharProps{.size = Length{203200}, .bold = true}};
    Section s;
    for (int page = 0; page < pages; ++page) {
        Paragraph h;
        h.style = "Heading1";
        h.inlines.push_back(Inline::Text{"Глава " + std::to_string(page + 1), {}});
        s.blocks.emplace_back(h);
        for (int para = 0; para < 5; ++para) {
            Paragraph p;
            p.style = "Normal";
            std::string run;
            for (int w = 0; w < 50; ++w) {
                run += words[below(std::size(words))];
                run += ' ';
                // True at w = 16 and w = 33, so a paragraph holds five texts: 17 words, a bold
                // word, 17 words, another bold word and the last 16 words.
                if (w % 17 == 16) {
                    p.inlines.push_back(Inline::Text{run, {}});
                    // Using data() as a C string needs a terminating null, which holds because the
                    // words are views of whole string literals.
                    p.inlines.push_back(Inline::Text{words[below(std::size(words))].data(), CharProps{.bold = true}});
                    run.clear();
                }
            }
            p.inlines.push_back(Inline::Text{run, {}});
            s.blocks.emplace_back(p);
        }
        // page counts from 0, so this picks the tenth, the twentieth and so on.
        if (page % 10 == 9) {
            Table t;
            t.grid = {Length{1828800}, Length{1828800}, Length{1828800}};
            for (int r = 0; r < 4; ++r) {
                TableRow row;
                for (int c = 0; c < 3; ++c) {
                    Paragraph cp;
                    cp.inlines.push_back(Inline::Text{std::string(words[below(std::size(words))]), {}});
                    row.cells.push_back(TableCell{.blocks = {Block{cp}}});
                }
                t.rows.push_back(row);
            }
            s.blocks.emplace_back(t);
        }
    }
    d.sections.push_back(std::move(s));
    return d;
}

}  // namespace parts_random
