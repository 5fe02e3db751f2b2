// Seeded documents saved by write_odt and opened by read_odt come back as
// they were, seen through what a user sees of them: sections with their page
// set-up and header and footer stories, blocks, nested tables, list labels,
// inline kinds in order, run formatting, style display names, properties and
// picture bytes.
//
// What comes back differently on purpose, and is therefore not compared:
//
// | difference                                        | why                                              |
// |---------------------------------------------------|--------------------------------------------------|
// | page breaks next to a continuous section folded,  | the writer's normalisation: ODF starts a page    |
// | with a paragraph they alone filled                | with a master page, not with a break             |
// | a continuous section reads as part of the page's  | the reader keeps text sections' content only,    |
// | section                                           | and says so                                      |
// | start kinds other than continuous read as a page  | ODF has master pages, not odd, even or column    |
// |                                                   | starts                                           |
// | first-page stories without the title-page flag    | not written                                      |
// | with the flag, a missing first-page story reads   | a title page's first page always has its header  |
// | as one empty paragraph                            | and footer                                       |
// | style ids are the reader's own; runs formatted    | ODF names styles and stores run formatting as    |
// | alike next to each other are one run              | automatic styles; display names are kept         |
// | change, bookmark, note and comment ids renumbered | ODF names them per export                        |
// | picture media keys are package paths; pictures no | the package names its pictures; the reader reads |
// | frame shows are not read                          | what a frame shows                               |
// | the reader's notes on frames and column widths    | what it takes only in part (READER_NOTES)        |
// | a floating shape or picture keeps its offsets     | the reader reads an anchor's offsets from column |
// | only                                              | and paragraph, and says so                       |
// | an ODF field's instruction text and data style    | ODF names a field by its element; the save names |
// | name are not kept                                 | data styles afresh                               |
// | bar stops are left out, a style's stop at their   | ODF tab stops have no bar kind; a middle-dot     |
// | place shows again; middle-dot leaders read as     | leader has no ODF text                           |
// | none                                              |                                                  |
//
// Losses export_warnings names, for exactly the documents that have them
// (the test checks its messages): an instruction-only field keeps its text;
// charts, diagrams, formulas and other foreign content go; an embedded
// object leaves its preview picture, if it has one.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>
#include <set>

#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/odt_writer.h"
#include "codec-odf/report/export_warnings.h"
#include "picture_bytes.h"
#include "read_support.h"
#include "write_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;

// Generates random documents from a seed, saves and reopens them, and compares both sides as lists
// of text lines. Generator builds the document and counts the losses it plants; View turns a
// document into lines, applying the planned losses when told it shows the source of a save. The
// seeded test joins the two and also checks the warnings, the unchanged input and the template
// form, while the last test covers single losses by hand. Lengths are in EMU, and PT is one point:
// 72 * PT is 914400, an inch.
constexpr std::int64_t PT = 12700;

// Call document() once and then warnings(), since the loss counters are filled while paragraphs
// are drawn. All randomness comes from rng_, so adding, removing or reordering a pick changes
// everything drawn after it for the same seed.
class Generator {
  public:
    explicit Generator(std::uint32_t seed) : rng_(seed) {}

    // Lists, styles and pictures are set up before the sections, because paragraphs refer to them
    // by fixed ids and by picture number. doc_ points at the local document so that paragraph()
    // can file notes and comments in it while the sections are being drawn.
    Document document() {
        Document doc;
        doc_ = &doc;
        // Two lists are needed: paragraphs name number 2 directly, while number 3 is reached
        // through the style Listed.
        add_list(doc, 2);
        numbering::Num bullets;
        bullets.abstract_id = 1;
        // Level 0 of list 3 gets its own start value, 4, on top of what abstract list 1 says.
        bullets.start_overrides[0] = 4;
        doc.numbering.nums[3] = bullets;
        // The ids mix Latin and Cyrillic, and the display name differs from the id. Ids do not
        // come back from a save, so View has to recognise a style by its name.
        for (const char* id : {"Body", "Quote", "Заметка"}) {
            auto s = style(id);
            s.name = std::string("Стиль ") + id;
            if (pick(2)) s.char_props.italic = true;
            s.para_props.space_after = Length{(1 + pick(8)) * PT};
            if (pick(3) == 0) s.para_props.tabs = tab_stops();
            doc.styles.styles[id] = s;
        }
        // Carries its numbering in the style, so a paragraph can be numbered without any numbering
        // of its own; the label then depends on resolving the style.
        auto listed = style("Listed");
        listed.name = "Стиль Listed";
        listed.para_props.numbering = styles::NumRef{3, 0};
        doc.styles.styles["Listed"] = listed;
        // Zero to two pictures. With none, media_ stays 0 and the cases that need a picture must
        // not call pick(media_).
        int pictures = pick(3);
        for (int i = 0; i < pictures; ++i) {
            // The key is rebuilt from a picture number in paragraph(), so both places have to
            // spell it the same way. Width and height are 10 to 59 pixels.
            doc.media["media/p" + std::to_string(i) + ".png"] = {
                "image/png", picture_bytes::png_signature_and_ihdr(10 + pick(50), 10 + pick(50))};
        }
        // Has to be set before the first section is drawn, or no paragraph would ever show a
        // picture.
        media_ = pictures;
        auto props = properties::DocumentProperties::from_xml(
            properties::PropertySource::Docx,
            R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
            R"( xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Заголовок )" +
                std::to_string(pick(100)) + "</dc:title><dc:creator>Автор</dc:creator></cp:coreProperties>");
        // About half of the documents go without properties, so their absence is exercised too.
        if (props && pick(2)) doc.properties = *props;
        int sections = 1 + pick(3);
        for (int i = 0; i < sections; ++i) doc.sections.push_back(section(i));
        return doc;
    }

    // What the save loses with a message of export_warnings.
    struct Losses {
        // Object losses go to ole_objects and the other foreign kinds to objects, because the two
        // have separate messages; fields counts the instruction-only ones.
        int objects = 0;
        int ole_objects = 0;
        int fields = 0;
    } losses;

    // Rebuilds the expected messages from the counters. The test compares whole vectors, so the
    // order here, objects, then OLE, then fields, matters as much as the wording, and a zero
    // counter must add no message.
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        if (losses.objects) {
            out.push_back("Не попадут в ODT: диаграммы, SmartArt, формулы OMML и прочие неподдержанные объекты — " +
                          std::to_string(losses.objects) + ".");
        }
        if (losses.ole_objects) {
            out.push_back("Встроенные объекты OLE — " + std::to_string(losses.ole_objects) +
                          ": останется только изображение-превью, если оно есть.");
        }
        if (losses.fields) {
            out.push_back("Неподдержанные или повреждённые поля — " + std::to_string(losses.fields) +
                          ": останется текущий текст, без дальнейшего обновления поля.");
        }
        return out;
    }

  private:
    // Gives 0 to n - 1, so pick(1) is 0 and n must be at least 1. The remainder is taken by hand
    // because the standard fixes the output of mt19937 but not that of its distributions, which
    // may differ between libraries.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    // Makes one to three stops at strictly rising positions, since each step adds at least 18
    // points. With picks of 0 and 50 the stops stand at 18 and then 18 + 18 + 50 = 86 points. Bar
    // stops and middle-dot leaders are drawn as well, and View accounts for their loss.
    std::vector<styles::TabStop> tab_stops() {
        using styles::TabAlign, styles::TabLeader;
        static const TabAlign ALIGNS[] = {TabAlign::Left, TabAlign::Center, TabAlign::Right, TabAlign::Decimal,
                                          TabAlign::Bar};
        static const TabLeader LEADERS[] = {TabLeader::None, TabLeader::Dot, TabLeader::Hyphen, TabLeader::Underscore,
                                            TabLeader::MiddleDot};
        std::vector<styles::TabStop> out;
        int at = 0;
        for (int k = 1 + pick(3); k > 0; --k) {
            at += 18 + pick(100);
            out.push_back({Length{at * PT}, ALIGNS[pick(5)], LEADERS[pick(5)]});
        }
        return out;
    }

    std::optional<Anchor> anchor() {
        // Two shapes in three get no anchor; the rest use the column and paragraph origins, the
        // pair whose offsets survive the reader.
        if (pick(3) != 0) return std::nullopt;
        return Anchor{.rel_x = styles::AnchorRel::Column,
                      .x = Length{pick(200) * PT},
                      .rel_y = styles::AnchorRel::Paragraph,
                      .y = Length{pick(100) * PT}};
    }

    // A text box is filled with story paragraphs. Those never draw a shape, and this is what ends
    // the recursion between shape() and paragraph().
    Inline shape(bool text_box) {
        static const ShapeKind KINDS[] = {ShapeKind::Rect, ShapeKind::RoundRect, ShapeKind::Ellipse};
        Shape s;
        s.kind = KINDS[pick(3)];
        s.width = Length{(20 + pick(200)) * PT};
        s.height = Length{(20 + pick(200)) * PT};
        // The mask keeps the low 24 bits, one byte per colour channel.
        if (pick(2)) s.fill = rng_() & 0xFFFFFF;
        if (pick(2)) s.line = styles::Border{.width = Length{(1 + pick(4)) * PT}, .color = rng_() & 0xFFFFFF};
        // Zero is among the values, so an inset of nothing has to be kept apart from a default
        // one.
        for (Length& inset : s.insets) inset = Length{pick(10) * PT};
        s.anchor = anchor();
        if (text_box) {
            for (int k = 1 + pick(2); k > 0; --k) s.blocks.push_back(paragraph(true));
        }
        return Inline::Shape{s};
    }

    // A field of ODF's own, with its data style where it has one, and the
    // text it shows.
    void odf_field(Paragraph& p, const CharProps& props) {
        fields::OdfField f;
        std::string shown;
        switch (pick(4)) {
            case 0:
                f.kind = fields::OdfFieldKind::Date;
                f.attrs = {{"style:data-style-name", "D" + std::to_string(pick(3))},
                           {"text:date-value", "2024-01-02"},
                           {"text:fixed", "true"}};
                // The data style takes its name from attrs[0], so the style name must stay the
                // first attribute and be set before this line. Otherwise the field would point at
                // a style it does not carry.
                f.children = {read_support::element(
                    "<number:date-style style:name=\"" + f.attrs[0].second + "\"><number:day/>" +
                    "<number:text>.</number:text><number:month number:style=\"long\"/></number:date-style>")};
                shown = "02.01";
                break;
            case 1:
                f.kind = fields::OdfFieldKind::Title;
                shown = "Заголовок";
                break;
            case 2:
                f.kind = fields::OdfFieldKind::Chapter;
                f.attrs = {{"text:display", "name"}, {"text:outline-level", std::to_string(1 + pick(3))}};
                shown = "Глава";
                break;
            default:
                f.kind = fields::OdfFieldKind::TextInput;
                // The ampersand and angle brackets have to be escaped on saving and come back as
                // plain characters in an attribute value.
                f.attrs = {{"text:description", "подсказка & <ввод>"}};
                shown = word();
        }
        // Follows the attribute instead of being drawn, so the flag and text:fixed cannot
        // disagree. Of the four kinds only the date sets it.
        const bool locked = f.attr("text:fixed") == "true";
        // The instruction stays empty and odf is set, which is how View tells this field from an
        // instruction-only one. Start, separator, shown text and end have to stay in this order.
        p.inlines.push_back(Inline::FieldStart{.code = {}, .odf = f, .props = props, .locked = locked});
        p.inlines.push_back(Inline::FieldSeparator{});
        p.inlines.push_back(text(shown, props));
        p.inlines.push_back(Inline::FieldEnd{});
    }

    std::string word() {
        // Covers several scripts and the characters XML must escape. No word is empty or has a
        // space, so spacing comes solely from the default case of paragraph().
        static const char* WORDS[] = {"alpha", "бета", "gamma", "δέλτα", "a&b", "<x>", "\"q\"", "x"};
        return WORDS[pick(8)];
    }

    // Builds one to four pieces of content, each with its own formatting. With story set, for
    // headers, footers and text boxes, the choice is narrowed to plain text, tabs, line breaks and
    // insertions.
    Paragraph paragraph(bool story) {
        Paragraph p;
        static const char* STYLES[] = {"Body", "Quote", "Заметка", "Listed"};
        if (pick(2)) p.style = STYLES[pick(4)];
        int runs = 1 + pick(4);
        for (int r = 0; r < runs; ++r) {
            CharProps props;
            if (pick(3) == 0) props.bold = true;
            if (pick(4) == 0) props.italic = true;
            // A story draws 0 to 4 and so never reaches the cases from 5 on. Numbers without a
            // case, which are 3, 4, 18 and 19, fall to the default and make plain text the
            // commonest content.
            switch (pick(story ? 5 : 20)) {
                case 0:
                    p.inlines.push_back(Inline::Tab{});
                    break;
                case 1:
                    p.inlines.push_back(Inline::Break{BreakType::Line, {}});
                    break;
                case 2: {
                    // Insertions and deletions share this counter, so no id is used twice, and the
                    // end marker repeats the id of its start.
                    auto id = std::to_string(++revision_);
                    Revision rev;
                    rev.id = id;
                    rev.author = "Ред";
                    rev.date = "2024-05-01T10:00:00Z";
                    p.inlines.push_back(Inline::RevisionStart{rev});
                    p.inlines.push_back(text(word(), props));
                    p.inlines.push_back(Inline::RevisionEnd{RevisionKind::Insert, id});
                    break;
                }
                case 5: {
                    LinkTarget target;
                    target.kind = LinkTarget::Kind::Url;
                    target.text = "https://example.org/" + std::to_string(pick(9));
                    p.inlines.push_back(Inline::LinkStart{target, {}});
                    p.inlines.push_back(text(word(), props));
                    p.inlines.push_back(Inline::LinkEnd{});
                    break;
                }
                case 6: {
                    // The name is made from the id and is therefore unique in the document. The
                    // comparison relies on the name, as the id is renumbered.
                    auto id = ++bookmark_;
                    p.inlines.push_back(Inline::BookmarkStart{id, "mark" + std::to_string(id)});
                    p.inlines.push_back(text(word(), props));
                    p.inlines.push_back(Inline::BookmarkEnd{id});
                    break;
                }
                case 7:
                    // Without pictures nothing is added, so a paragraph may end up with fewer
                    // pieces than drawn or with none at all.
                    if (media_ > 0) {
                        Inline::Picture pic;
                        pic.media = "media/p" + std::to_string(pick(media_)) + ".png";
                        pic.width = Length{(10 + pick(90)) * PT};
                        pic.height = Length{(10 + pick(90)) * PT};
                        p.inlines.push_back(pic);
                    }
                    break;
                case 8:
                    p.inlines.push_back(Inline::Field{FieldKind::Page, {}});
                    break;
                case 9: {
                    auto id = std::to_string(++revision_);
                    Revision rev;
                    rev.kind = RevisionKind::Delete;
                    rev.id = id;
                    // No date is given here, unlike for insertions, so a change without a date is
                    // exercised as well.
                    rev.author = "Корректор";
                    p.inlines.push_back(Inline::RevisionStart{rev});
                    p.inlines.push_back(text(word(), props));
                    p.inlines.push_back(Inline::RevisionEnd{RevisionKind::Delete, id});
                    break;
                }
                case 10:
                    p.inlines.push_back(Inline::Field{FieldKind::NumPages, {}});
                    break;
                case 11: {
                    const bool end = pick(2);
                    // Footnotes and endnotes draw from one counter, so an id lives in just one of
                    // the two maps, and a reference looked up in the wrong one is found missing.
                    auto id = std::to_string(++note_);
                    (end ? doc_->endnotes : doc_->footnotes)[id] = {para({text("note " + word())})};
                    p.inlines.push_back(Inline::NoteRef{.id = id, .endnote = end});
                    break;
                }
                case 12: {
                    auto id = std::to_string(++comment_);
                    // The comment's text is filed in the document while the paragraph holds its id
                    // in three marks: start and end around the text, then the reference.
                    doc_->comments[id] = Comment{.author = "Рецензент", .blocks = {para({text("remark " + word())})}};
                    p.inlines.push_back(Inline::CommentStart{id});
                    p.inlines.push_back(text(word(), props));
                    p.inlines.push_back(Inline::CommentEnd{id});
                    p.inlines.push_back(Inline::CommentRef{id, {}});
                    break;
                }
                case 13:
                    p.inlines.push_back(shape(false));
                    break;
                case 14:
                    p.inlines.push_back(shape(true));
                    break;
                case 15:
                    odf_field(p, props);
                    break;
                case 16:
                    // A field the model keeps only as an instruction.
                    p.inlines.push_back(Inline::FieldStart{.code = " AUTHOR ", .props = props});
                    p.inlines.push_back(Inline::FieldSeparator{});
                    p.inlines.push_back(text("Автор", props));
                    p.inlines.push_back(Inline::FieldEnd{});
                    // Counted here, where the field is made, so that warnings() can name the exact
                    // number.
                    ++losses.fields;
                    break;
                case 17: {
                    static const ForeignKind KINDS[] = {ForeignKind::Chart, ForeignKind::Diagram, ForeignKind::Math,
                                                        ForeignKind::Other, ForeignKind::Object};
                    Foreign f;
                    f.kind = KINDS[pick(5)];
                    f.xml = "<c:chart/>";
                    f.width = Length{(10 + pick(90)) * PT};
                    f.height = Length{(10 + pick(90)) * PT};
                    f.anchor = anchor();
                    // A preview needs a picture to point at and is then given two times in three.
                    // The relationship type ends in "image" and is not external, the two things
                    // View::preview() asks for.
                    if (f.kind == ForeignKind::Object && media_ > 0 && pick(3)) {
                        f.rels.push_back({"rId1",
                                          "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                                          "media/p" + std::to_string(pick(media_)) + ".png", false});
                    }
                    // Both branches are int members, so the conditional yields the counter itself
                    // and the increment lands on the chosen one. An object counts whether or not
                    // it has a preview.
                    ++(f.kind == ForeignKind::Object ? losses.ole_objects : losses.objects);
                    p.inlines.push_back(Inline::Foreign{f});
                    break;
                }
                default: {
                    std::string t = word();
                    // Adds up to two more words, each after one to three spaces. XML readers of
                    // ODF collapse runs of spaces, so a gap of two or three survives only if the
                    // writer marks it specially.
                    for (int k = pick(3); k > 0; --k) t += std::string(1 + pick(3), ' ') + word();
                    p.inlines.push_back(text(t, props));
                }
            }
        }
        // Direct numbering is given to unstyled paragraphs alone, on levels 0 to 2 of list 2, so
        // it never competes with the numbering of Listed.
        if (!p.style && pick(4) == 0) p.props.numbering = styles::NumRef{2, static_cast<std::uint8_t>(pick(3))};
        if (pick(5) == 0) p.props.tabs = tab_stops();
        return p;
    }

    // Called with depth 0 from a section, it can nest down to depth 2, three tables in all. Each
    // has one to three rows and columns.
    Table table(int depth) {
        Table t;
        int rows = 1 + pick(3), cols = 1 + pick(3);
        for (int r = 0; r < rows; ++r) {
            TableRow row;
            for (int c = 0; c < cols; ++c) {
                TableCell cell;
                cell.blocks.push_back(paragraph(false));
                // The depth test comes first and bounds the recursion; without it the nesting
                // would be limited by chance alone.
                if (depth < 2 && pick(5) == 0) {
                    cell.blocks.push_back(table(depth + 1));
                    // Keeps a paragraph after the nested table, so that a cell both begins and
                    // ends on text.
                    cell.blocks.push_back(paragraph(false));
                }
                row.cells.push_back(std::move(cell));
            }
            t.rows.push_back(std::move(row));
        }
        return t;
    }

    // Half the time there is no story at all, which differs from a story with an empty paragraph:
    // View prints a heading line for the second and nothing for the first.
    std::optional<std::vector<Block>> story() {
        if (pick(2)) return std::nullopt;
        std::vector<Block> out;
        for (int k = 1 + pick(2); k > 0; --k) out.push_back(paragraph(true));
        return out;
    }

    Section section(int index) {
        Section s;
        // The first section has no page to continue, so index 0 is kept from being continuous.
        s.props.start = index > 0 && pick(3) == 0 ? SectionStart::Continuous : SectionStart::NextPage;
        static const std::pair<int, int> SIZES[] = {{595, 842}, {612, 792}, {420, 595}, {842, 595}};
        auto [w, h] = SIZES[pick(4)];
        s.props.page_width = Length{w * PT};
        s.props.page_height = Length{h * PT};
        // Derived from the size so that the two cannot contradict each other; of the four sizes
        // just 842 by 595 is landscape.
        s.props.landscape = w > h;
        // Margins run from 36 to 85 points, so even the narrowest page, 420 points, keeps at least
        // 420 - 170 = 250 points for text and its columns.
        s.props.margin_left = Length{(36 + pick(50)) * PT};
        s.props.margin_right = Length{(36 + pick(50)) * PT};
        s.props.margin_top = Length{(50 + pick(30)) * PT};
        s.props.margin_bottom = Length{(50 + pick(30)) * PT};
        // At most 39 points, below the smallest top margin of 50, so a header always starts inside
        // the margin.
        s.props.header_distance = Length{(20 + pick(20)) * PT};
        s.props.footer_distance = Length{(20 + pick(20)) * PT};
        if (pick(3) == 0) {
            s.props.columns = 2;
            s.props.column_spacing = Length{(12 + pick(24)) * PT};
        }
        s.title_page = pick(2);
        // The middle story is drawn only under the title-page flag, since without the flag it
        // would not be saved.
        s.headers = {story(), s.title_page ? story() : std::nullopt, story()};
        s.footers = {story(), s.title_page ? story() : std::nullopt, story()};
        int blocks = 2 + pick(8);
        for (int b = 0; b < blocks; ++b) {
            if (pick(6) == 0) {
                s.blocks.push_back(table(0));
            } else {
                s.blocks.push_back(paragraph(false));
            }
        }
        // Ends on text, so that nothing is left for the normalisation to fold.
        s.blocks.push_back(para({text("end " + std::to_string(index))}));
        return s;
    }

    std::mt19937 rng_;
    int media_ = 0;
    // These counters run through the whole document and are raised before use, so ids start at 1
    // and are not repeated in later sections.
    std::uint32_t revision_ = 0;
    std::uint32_t bookmark_ = 0;
    std::uint32_t note_ = 0;
    std::uint32_t comment_ = 0;
    // Not owned. It is set at the start of document() and used while that call draws its
    // paragraphs.
    Document* doc_ = nullptr;
};

// What a user sees of a document, one line per thing. Seen as saved, the
// losses export_warnings names are applied first: an instruction-only field
// keeps its text alone, foreign content goes except an object's preview
// picture, and tab stops keep the kinds ODF has.
class View {
  public:
    // Does the whole conversion, leaving the result in lines. Walking in document order matters
    // because the numberer counts list items as they are met. Pass saved for the document that was
    // written and leave it off for the one read back: the losses then apply to one side, and
    // anything unexpected on the other still shows.
    explicit View(const Document& doc, bool saved = false) : doc_(doc), saved_(saved) {
        if (doc.properties.values) {
            add("title " + doc.properties.values->title.value_or(""));
            add("creator " + doc.properties.values->creator.value_or(""));
        }
        for (std::size_t i = 0; i < doc.sections.size(); ++i) {
            const Section& s = doc.sections[i];
            // The reader keeps a section inside a page as part of the page's.
            const bool page = i == 0 || s.props.start != SectionStart::Continuous;
            // A continuous section after the first adds no set-up lines, and its blocks follow on
            // from the page before. Sections that are NextPage and then Continuous give one "page
            // section" line and the blocks of both.
            if (page) {
                add("page section");
                const auto& p = s.props;
                add("size " + std::to_string(p.page_width.emu) + "x" + std::to_string(p.page_height.emu) +
                    (p.landscape ? " landscape" : ""));
                add("margins " + std::to_string(p.margin_left.emu) + " " + std::to_string(p.margin_right.emu) + " " +
                    std::to_string(p.margin_top.emu) + " " + std::to_string(p.margin_bottom.emu));
                add("title page " + std::to_string(s.title_page));
                stories("header", s.headers, s.title_page);
                stories("footer", s.footers, s.title_page);
                // One column gets no line, so a column count of 0 and of 1 look the same.
                if (s.props.columns >= 2) {
                    add("columns " + std::to_string(s.props.columns) + " " +
                        std::to_string(s.props.column_spacing.emu));
                }
            }
            // Runs on the shared numberer, so a list goes on counting from one section to the
            // next.
            blocks(s.blocks, "");
        }
    }
    std::vector<std::string> lines;

  private:
    void add(std::string line) { lines.push_back(std::move(line)); }

    void stories(const std::string& kind, const HeaderFooterSet& set, bool title_page) {
        // A story's lists are its own.
        auto one = [&](const std::string& which, const std::optional<std::vector<Block>>& story) {
            if (!story) return;
            add(kind + " " + which);
            // Swaps in a fresh numberer while the body's waits in a local and is put back below.
            // Otherwise a numbered paragraph in a header would move the labels of the body text
            // after it.
            auto body = std::exchange(numberer_, {});
            blocks(*story, "  ");
            numberer_ = std::move(body);
        };
        one("default", set.default_page);
        // Under the title-page flag a first page always has its stories.
        if (title_page) one("first", set.first_page ? set.first_page : std::vector<Block>{Paragraph{}});
        one("even", set.even_page);
    }

    // Prints paragraphs as single lines and goes into table cells by calling itself with a deeper
    // indent, so a block that moved to another nesting level shows up as a difference.
    void blocks(const std::vector<Block>& list, const std::string& indent) {
        for (const Block& b : list) {
            if (const Paragraph* p = b.paragraph()) {
                add(indent + paragraph(*p));
                continue;
            }
            // A block without a paragraph is taken to be a table, with no further check.
            const Table* t = b.table();
            add(indent + "table " + std::to_string(t->rows.size()));
            for (const auto& row : t->rows) {
                // The cell count gets its own line, so a lost or added cell shows even if the
                // texts happen to agree.
                add(indent + " row " + std::to_string(row.cells.size()));
                for (const auto& cell : row.cells) blocks(cell.blocks, indent + "  ");
            }
        }
    }

    // The display name of the paragraph's common style, past the automatic
    // style the writer may have put over it.
    std::string style_name(const std::optional<std::string>& id) const {
        // Matches whole names such as P1 or MP12. The generated names all begin with "Стиль" and
        // so are never mistaken for automatic ones.
        static const std::regex AUTOMATIC("M?P[0-9]+");
        if (!id) return "";
        // Follows the chain of parents until a name is not automatic. A P3 based on "Стиль Quote"
        // gives "Стиль Quote"; a paragraph with no such style gives an empty name, like one with
        // no style at all.
        for (const auto* style : doc_.styles.chain(*id)) {
            if (!std::regex_match(style->name, AUTOMATIC)) return style->name;
        }
        return "";
    }

    std::string tabs(const Paragraph& p) const {
        using styles::TabAlign, styles::TabLeader;
        // A bar stop is not written, so a style's stop at its place shows again.
        ParaProps direct = p.props;
        // Has to happen on the copy before resolving. Take a style with a left stop at 50 points
        // and a paragraph with a bar stop at 50: dropping the bar after the two are merged would
        // lose both, while dropping it first lets the left stop through.
        if (saved_ && direct.tabs) std::erase_if(*direct.tabs, [](const auto& t) { return t.align == TabAlign::Bar; });
        auto resolved = doc_.styles.resolve_para(p.style ? styles::StyleId(*p.style) : std::nullopt, direct);
        std::string out;
        for (const auto& t : resolved.tabs) {
            // Catches the bar stops that came from the style, which the step above does not touch.
            if (saved_ && t.align == TabAlign::Bar) continue;
            auto leader = saved_ && t.leader == TabLeader::MiddleDot ? TabLeader::None : t.leader;
            out += " " + std::to_string(t.pos.emu) + "/" + std::to_string(static_cast<int>(t.align)) + "/" +
                   std::to_string(static_cast<int>(leader));
        }
        return out.empty() ? "" : " tabs" + out;
    }

    // The preview picture an object leaves behind, if it has one.
    const Media* preview(const Foreign& f) const {
        // Other foreign kinds leave nothing, whatever their relationships hold.
        if (f.kind != ForeignKind::Object) return nullptr;
        for (const auto& rel : f.rels) {
            if (rel.external || !rel.rel_type.ends_with("image")) continue;
            // The first internal image relationship decides: if its target is not in the media,
            // the answer is null and later ones are not tried. The pointer returned leads into the
            // document's own map.
            auto media = doc_.media.find(rel.target);
            return media == doc_.media.end() ? nullptr : &media->second;
        }
        return nullptr;
    }

    // A data style's content without its name, which the writer chooses.
    static std::string data_style(const tavrinel_xml::Element& e) {
        // Writes the element as text with its attributes in stored order and its children by
        // recursion, so a changed order, value or nesting gives a different string.
        std::string out = "<" + std::string(std::string_view(e.name));
        for (const auto& [name, value] : e.attrs)
            if (std::string_view(name) != "style:name") out += " " + std::string(std::string_view(name)) + "=" + value;
        out += ">";
        for (const auto& node : e.children) {
            if (const auto* child = node.element()) {
                out += data_style(*child);
            } else if (const std::string* t = node.text()) {
                out += *t;
            }
        }
        return out + "</>";
    }

    static std::string odf_field(const fields::OdfField& f) {
        std::string out = "field " + std::to_string(static_cast<int>(f.kind));
        // The data style's name is left out here just as data_style() leaves it out of the style
        // itself, since the save picks a new one for both ends of the link.
        for (const auto& [name, value] : f.attrs)
            if (name != "style:data-style-name") out += " " + name + "=" + value;
        for (const auto& child : f.children) out += " " + data_style(child);
        return out;
    }

    std::string shape(const Shape& s) {
        std::string out = "shape " + std::to_string(static_cast<int>(s.kind)) + " " + std::to_string(s.width.emu) +
                          "x" + std::to_string(s.height.emu);
        // Fill, line and anchor are printed only if present, so a shape that gained a default one
        // on the way would differ.
        if (s.fill) out += " fill " + std::to_string(*s.fill);
        if (s.line) out += " line " + std::to_string(s.line->width.emu) + "/" + std::to_string(s.line->color);
        out += " insets";
        for (Length inset : s.insets) out += " " + std::to_string(inset.emu);
        if (s.anchor) out += " at " + std::to_string(s.anchor->x.emu) + "," + std::to_string(s.anchor->y.emu);
        if (!s.blocks.empty()) {
            // A text box's lists are its own.
            auto around = std::exchange(numberer_, {});
            out += " [";
            for (const Block& b : s.blocks) {
                // Text boxes are generated with paragraphs only, and other blocks are passed over.
                // The semicolon keeps one paragraph of two words apart from two paragraphs.
                if (const Paragraph* p = b.paragraph()) out += " " + paragraph(*p) + ";";
            }
            out += " ]";
            numberer_ = std::move(around);
        }
        return out;
    }

    // Builds the single line of a paragraph: style name, list label, tabs, then the content in
    // order. Text is gathered in run until the formatting changes or a visible mark comes.
    std::string paragraph(const Paragraph& p) {
        std::string out = "p[" + style_name(p.style) + "]";
        // Asking for the label advances the numberer, so it must be done once for each paragraph
        // and before its text boxes are visited.
        if (auto label = numberer_label(p)) out += " " + *label;
        out += tabs(p);
        bool in_field = false;
        // Neighbouring runs formatted alike are one run.
        std::string run, run_format;
        auto flush = [&] {
            // An empty run prints nothing, so a flush between two neighbouring marks leaves no
            // trace.
            if (!run.empty()) out += " \"" + run + "\"" + run_format;
            run.clear();
        };
        for (const Inline& in : p.inlines) {
            if (const auto* t = in.as<Inline::Text>()) {
                // Resolved through the style, so italic from the style and italic set on the run
                // look alike. Bold and italic are the properties compared.
                auto c = doc_.styles.resolve_char(p.style ? styles::StyleId(*p.style) : std::nullopt, t->props);
                std::string format = std::string(c.bold ? "B" : "") + (c.italic ? "I" : "");
                // Flushes while run_format still describes the gathered text, and only then takes
                // the new one. Bold "a", bold "b" and plain "c" come out as "ab"B and "c".
                if (format != run_format) flush();
                run_format = format;
                run += t->text;
                continue;
            }
            const auto* start = in.as<Inline::FieldStart>();
            const auto* foreign = in.as<Inline::Foreign>();
            // Field markers around text that stays text, and what leaves no mark.
            if (in.as<Inline::FieldSeparator>() || (in.as<Inline::FieldEnd>() && !in_field) ||
                (start && !start->odf && saved_) || (foreign && saved_ && !preview(*foreign->foreign))) {
                // Leaves without flushing, so the text on both sides of a dropped mark can join
                // into one run, as it does in the document read back.
                continue;
            }
            // Every mark from here on is visible, so the text before it must be written first to
            // keep its place.
            flush();
            if (start) {
                out += start->odf ? " " + odf_field(**start->odf) + (start->locked ? " locked" : "")
                                  : " code " + start->code;
                // Set for ODF fields alone, which makes the end marker of an instruction-only
                // field silent, like its start in a saved view.
                in_field = start->odf.has_value();
            } else if (in.as<Inline::FieldEnd>()) {
                out += " /field";
                in_field = false;
            } else if (foreign) {
                const auto& f = *foreign->foreign;
                // Printed in the same form as an ordinary picture below, because the reader
                // returns the preview as one.
                if (const Media* picture = saved_ ? preview(f) : nullptr) {
                    out += " picture " + std::to_string(f.width.emu) + "x" + std::to_string(f.height.emu) + " " +
                           std::to_string(picture->data.size());
                } else {
                    out += " foreign " + std::to_string(static_cast<int>(f.kind));
                }
            } else if (const auto* sh = in.as<Inline::Shape>()) {
                out += " " + shape(*sh->shape);
            } else if (in.as<Inline::Tab>()) {
                out += " tab";
            } else if (const auto* br = in.as<Inline::Break>()) {
                out += br->kind == BreakType::Line ? " line" : " break";
            } else if (const auto* pic = in.as<Inline::Picture>()) {
                // The media key is used for the lookup but not printed, as it changes on saving;
                // the size of the data stands in for the bytes.
                auto media = doc_.media.find(pic->media);
                out += " picture " + std::to_string(pic->width.emu) + "x" + std::to_string(pic->height.emu) + " " +
                       (media == doc_.media.end() ? "missing" : std::to_string(media->second.data.size()));
            } else if (const auto* f = in.as<Inline::Field>()) {
                out += " field " + std::to_string(static_cast<int>(f->kind));
            } else if (const auto* l = in.as<Inline::LinkStart>()) {
                out += " link " + l->target.text;
            } else if (in.as<Inline::LinkEnd>()) {
                out += " /link";
            } else if (const auto* b = in.as<Inline::BookmarkStart>()) {
                out += " bookmark " + b->name;
            } else if (in.as<Inline::BookmarkEnd>()) {
                out += " /bookmark";
            } else if (const auto* r = in.as<Inline::RevisionStart>()) {
                // Kind, author and date are compared, while the id is left out because it is
                // renumbered. A missing date prints as empty.
                out += " change " + std::to_string(static_cast<int>(r->revision.kind)) + " " + r->revision.author +
                       " " + r->revision.date.value_or("");
            } else if (in.as<Inline::RevisionEnd>()) {
                out += " /change";
            } else if (const auto* n = in.as<Inline::NoteRef>()) {
                const auto& notes = n->endnote ? doc_.endnotes : doc_.footnotes;
                // A reference without an id is treated like one whose note cannot be found, and
                // both print as missing.
                auto found = n->id ? notes.find(*n->id) : notes.end();
                out += std::string(n->endnote ? " endnote" : " footnote") +
                       (found == notes.end() ? " missing" : " " + story_words(found->second));
            } else if (const auto* c = in.as<Inline::CommentStart>()) {
                auto found = doc_.comments.find(c->id);
                out += found == doc_.comments.end()
                           ? " comment missing"
                           : " comment " + found->second.author + " " + story_words(found->second.blocks);
            } else if (in.as<Inline::CommentEnd>() || in.as<Inline::CommentRef>()) {
                // Where a comment ends and where its mark stands follow from its start here.
            } else {
                // An inline kind not handled above still prints its number, so it cannot vanish
                // from the comparison unnoticed.
                out += " kind " + std::to_string(in.tag());
            }
        }
        // Without this last flush, text at the end of a paragraph would never be printed.
        flush();
        return out;
    }

    // Numbering may come from the style or from the paragraph, so it is read from the resolved
    // properties. Where there is none, the numberer is left untouched and later items keep their
    // count.
    std::optional<std::string> numberer_label(const Paragraph& p) {
        auto resolved = doc_.styles.resolve_para(p.style ? styles::StyleId(*p.style) : std::nullopt, p.props);
        if (!resolved.numbering) return std::nullopt;
        auto n = numberer_.next(doc_.numbering, resolved.numbering->num_id, resolved.numbering->level);
        if (!n) return std::nullopt;
        return n->label;
    }

    // Joins the texts of the paragraphs with nothing between them and skips tables, which is
    // enough for the one-paragraph notes and comments generated here.
    static std::string story_words(const std::vector<Block>& story) {
        std::string out;
        for (const Block& b : story) {
            if (const Paragraph* p = b.paragraph()) out += p->text();
        }
        return out;
    }

    // Held by reference, so the document has to outlive the View; the tests copy or move lines out
    // and keep nothing else.
    const Document& doc_;
    const bool saved_;
    numbering::Numberer numberer_;
};

// What the content reader says of what it takes only in part.
const std::set<std::string> READER_NOTES = {
    "Оформление непрерывного раздела ODT пока не перенесено.",
    "Оформление рамок требует сверки с оригиналом.",
    "Ширина колонок без абсолютного размера рассчитана приблизительно.",
    "Плавающие объекты ODT требуют визуальной сверки положения и обтекания.",
};

TEST(PackageRoundTripTest, SeededDocumentsComeBack) {
    // The seed goes into every message, and a single document can be rebuilt from it alone.
    for (std::uint32_t seed = 1; seed <= 80; ++seed) {
        Generator generator(seed);
        const Document doc = generator.document();
        EXPECT_EQ(codec_odf::report::export_warnings(doc), generator.warnings()) << "seed " << seed;
        // Taken before saving, for the check that write_odt leaves its argument as it was; const
        // by itself does not stop a change made through a pointer held inside.
        const Document copy = doc;
        auto package = codec_odf::write::write_odt(doc);
        EXPECT_EQ(doc, copy) << "seed " << seed;
        auto read = codec_odf::read::read_odt(package);
        // An assertion that stops the test, since the lines below dereference the result.
        ASSERT_TRUE(read.has_value()) << "seed " << seed << ": " << read.error().display();
        for (const std::string& w : read->warnings)
            EXPECT_TRUE(READER_NOTES.contains(w)) << "seed " << seed << ": " << w;
        // The source is viewed with its losses applied and the result as it is, so a loss that did
        // not happen is reported just like one nobody announced.
        const auto want = View(doc, true).lines;
        const auto got = View(read->document).lines;
        if (got != want) {
            std::string diff;
            // Runs to the end of the longer list and treats missing lines as empty, so lines cut
            // off or added at the end are shown too.
            for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
                std::string g = i < got.size() ? got[i] : "", w = i < want.size() ? want[i] : "";
                if (g != w) diff += "line " + std::to_string(i) + "\n  want " + w + "\n  got  " + g + "\n";
            }
            // Records the failure and goes on to the next seed, with the report cut to 3000 bytes.
            ADD_FAILURE() << "seed " << seed << "\n" << diff.substr(0, 3000);
        }
        // The template is the same package under the other mimetype.
        auto as_template = codec_odf::read::read_odt(codec_odf::write::write_ott(doc));
        ASSERT_TRUE(as_template.has_value());
        EXPECT_TRUE(as_template->template_);
        // Measured against what the plain package gave, not against the source, so this line
        // speaks only of differences between the two forms.
        EXPECT_EQ(View(as_template->document).lines, got) << "seed " << seed;
    }
}

// What a save loses is what export_warnings said it would lose, and only that.
TEST(PackageRoundTripTest, LossesAreTheWarnedOnes) {
    // One row of the table: edit changes a document that already holds the paragraph "kept",
    // warnings is the exact list expected before saving, and expect looks at the document read
    // back.
    struct Case {
        std::string name;
        std::function<void(Document&)> edit;
        std::vector<std::string> warnings;
        std::function<void(const Document&)> expect;
    };
    auto moved = [](RevisionKind kind, std::string id, std::string words) {
        Revision r;
        r.kind = kind;
        r.id = id;
        r.author = "Ред";
        // Both halves of a move carry the same move_id while their own ids differ. That link is
        // what the save gives up.
        r.move_id = "m1";
        return para({Inline::RevisionStart{r}, text(std::move(words)), Inline::RevisionEnd{kind, id}});
    };
    auto kinds = [](const Document& d) {
        std::vector<RevisionKind> out;
        // Collects the kinds of the change starts in document order, so the order of the two
        // halves is checked along with their kinds.
        for (const auto* p : d.paragraphs()) {
            for (const Inline& in : p->inlines) {
                if (const auto* r = in.as<Inline::RevisionStart>()) out.push_back(r->revision.kind);
            }
        }
        return out;
    };
    const std::vector<Case> cases = {
        {"a move keeps its text as a deletion and an insertion",
         [&](Document& d) {
             d.sections[0].blocks.push_back(moved(RevisionKind::MoveFrom, "1", "from"));
             d.sections[0].blocks.push_back(moved(RevisionKind::MoveTo, "2", "to"));
         },
         {"Перемещения текста — 2: сохранятся как вставка/удаление без связи перемещения."},
         [&](const Document& d) {
             // MoveFrom has to return as the deletion and MoveTo as the insertion, in the order in
             // which they were added.
             EXPECT_EQ(kinds(d), (std::vector<RevisionKind>{RevisionKind::Delete, RevisionKind::Insert}));
         }},
        {"raw parts of the source package are left behind",
         [](Document& d) {
             d.raw_parts["word/vbaProject.bin"] = RawPart{"application/octet-stream", {1, 2}, "", ""};
         },
         {"Необработанные части исходного пакета не переносятся: 1."},
         [](const Document& d) { EXPECT_TRUE(d.raw_parts.empty()); }},
        {"a plain document loses nothing", [](Document&) {}, {}, [](const Document&) {}},
    };
    for (const Case& c : cases) {
        Document doc;
        doc.sections.push_back(Section{});
        doc.sections[0].blocks.push_back(para({text("kept")}));
        // Runs after "kept" is in place, and the edits add behind it or elsewhere, so the first
        // paragraph can be checked in every case.
        c.edit(doc);
        EXPECT_EQ(codec_odf::report::export_warnings(doc), c.warnings) << c.name;
        auto read = codec_odf::read::read_odt(codec_odf::write::write_odt(doc));
        ASSERT_TRUE(read.has_value()) << c.name << ": " << read.error().display();
        // Shows that the ordinary text came through whatever else was lost.
        EXPECT_EQ(read->document.paragraphs().front()->text(), "kept") << c.name;
        c.expect(read->document);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
