// What an ODT save loses, per document: the messages, their counts and
// their order, wherever in the document the content sits.
#include "codec-odf/report/export_warnings.h"
#include "codec-odf/ruby_marks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "picture_bytes.h"

namespace TAVRINEL_FILE_LOCAL {

namespace tm = tavrinel_text_model;
using codec_odf::report::export_warnings;
using tm::Block;
using tm::Inline;

// The expected messages are spelled out in full here, so a change of wording in the report has to
// be repeated in this block. This one and COMMENTS carry no count: they appear once however many
// places cause them.
const std::string KERNING =
    "Порог кегля парного кернинга Word не переносится в ODT; расстояние между отдельными парами знаков может "
    "измениться. DOCX и родной KZX сохраняют это свойство.";
std::string crops(int n) {
    return "Обрезка изображений неподдержанного типа или с повреждённым заголовком — " + std::to_string(n) +
           ": в ODT останутся исходные байты без обрезки. Для стандартной обрезки поддерживаются PNG и JPEG.";
}
std::string objects(int n) {
    return "Не попадут в ODT: диаграммы, SmartArt, формулы OMML и прочие неподдержанные объекты — " +
           std::to_string(n) + ".";
}
std::string ole(int n) {
    return "Встроенные объекты OLE — " + std::to_string(n) + ": останется только изображение-превью, если оно есть.";
}
std::string fields(int n) {
    return "Неподдержанные или повреждённые поля — " + std::to_string(n) +
           ": останется текущий текст, без дальнейшего обновления поля.";
}
std::string moves(int n) {
    return "Перемещения текста — " + std::to_string(n) + ": сохранятся как вставка/удаление без связи перемещения.";
}
// The number is of paragraphs, not of changes: two stray ends in one paragraph give 1.
std::string changes(int n) {
    return "Непарные, пересекающиеся или разрывающие абзац исправления в " + std::to_string(n) +
           " абзацах: останется текст без истории.";
}
std::string raw(int n) {
    return "Необработанные части исходного пакета не переносятся: " + std::to_string(n) + ".";
}
const std::string COMMENTS = "Ответы и статусы обсуждений не сохраняют исходную структуру Word.";

Inline text(std::string t) {
    return Inline::Text{std::move(t), {}};
}
// A run whose only special property is the kerning threshold, so it causes the kerning message and
// nothing else.
Inline kerned_text() {
    tm::CharProps c;
    c.kern = 24;
    return Inline::Text{"k", c};
}
// The key need not exist in the document's media; a cropped picture with a missing key is itself
// one of the counted losses. With crop false the crop keeps its default.
Inline picture(std::string key, bool crop = true) {
    Inline::Picture p;
    p.media = std::move(key);
    if (crop) p.crop = {1000, 0, 0, 0};
    return p;
}
// Sets the kind alone and leaves the size and XML at their defaults.
Inline foreign(tm::ForeignKind kind) {
    tm::Foreign f;
    f.kind = kind;
    return Inline::Foreign{tm::Box<tm::Foreign>(f)};
}
// The code is DATE either way; what differs is whether a preserved ODF field is attached. An empty
// OdfField is enough, as the native field case shows.
Inline field_begin(bool preserved) {
    Inline::FieldStart s;
    s.code = "DATE";
    if (preserved) s.odf = tm::Box<tm::fields::OdfField>(tm::fields::OdfField{});
    return s;
}
// Pairs with end() through the id and the kind, so both calls must be given the same two values to
// form a balanced change.
Inline start(std::string id, tm::RevisionKind kind = tm::RevisionKind::Insert) {
    tm::Revision r;
    r.id = std::move(id);
    r.kind = kind;
    return Inline::RevisionStart{r};
}
Inline end(std::string id, tm::RevisionKind kind = tm::RevisionKind::Insert) {
    return Inline::RevisionEnd{kind, std::move(id)};
}
Block para(std::vector<Inline> inlines) {
    tm::Paragraph p;
    p.inlines = std::move(inlines);
    return p;
}
// A table of one row with one cell, the least that can hold nested blocks.
Block table_of(std::vector<Block> cell) {
    tm::Table t;
    tm::TableRow row;
    tm::TableCell c;
    c.blocks = std::move(cell);
    row.cells.push_back(std::move(c));
    t.rows.push_back(std::move(row));
    return t;
}
// An inline that itself holds blocks, so paragraphs and tables can be placed below the level of a
// paragraph.
Inline box_of(std::vector<Block> blocks) {
    tm::Shape s;
    s.blocks = std::move(blocks);
    return Inline::Shape{tm::Box<tm::Shape>(s)};
}

// Adds one section, so callers can index sections[0] even when given no blocks.
tm::Document body(std::vector<Block> blocks) {
    tm::Document d;
    d.sections.emplace_back();
    d.sections[0].blocks = std::move(blocks);
    return d;
}

std::vector<std::uint8_t> png() {
    return picture_bytes::png_signature_and_ihdr(10, 10);
}

TEST(ExportWarningsTest, Table) {
    using Make = std::function<tm::Document()>;
    // The document is built by a function, so each case can fill in styles, media or comments in
    // several statements and gets a fresh document when it runs. The messages are the complete
    // list in order: an extra, missing or misplaced one fails the case.
    struct Case {
        std::string name;
        Make make;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"empty", [] { return tm::Document{}; }, {}},
        {"plain text", [] { return body({para({text("a")})}); }, {}},
        {"kerning in defaults",
         [] {
             tm::Document d;
             d.styles.char_defaults.kern = 20;
             return d;
         },
         {KERNING}},
        {"kerning only in a level override",
         [] {
             // The document has no text and no abstract definition, so the override is the only
             // place the kerning can be found.
             tm::Document d;
             tm::numbering::Num num;
             num.level_overrides[0].char_props.kern = 16;
             d.numbering.nums[1] = num;
             return d;
         },
         {KERNING}},
        {"kerning in a style",
         [] {
             tm::Document d;
             d.styles.styles["S"].char_props.kern = 16;
             return d;
         },
         {KERNING}},
        {"kerning in an abstract level",
         [] {
             tm::Document d;
             d.numbering.abstracts[1].levels[2].char_props.kern = 16;
             return d;
         },
         {KERNING}},
        {"kerning on a paragraph mark",
         [] {
             // The paragraph is empty, so the threshold on its mark must count without any run.
             auto d = body({para({})});
             d.sections[0].blocks[0].paragraph()->mark.kern = 12;
             return d;
         },
         {KERNING}},
        {"kerning on a run", [] { return body({para({kerned_text()})}); }, {KERNING}},
        {"cropped PNG measures",
         [] {
             // The bytes come from a helper for a signature and header of 10 by 10, and that is
             // enough for the crop to cause no message.
             auto d = body({para({picture("m/a.png")})});
             d.media["m/a.png"] = tm::Media{"image/png", png()};
             return d;
         },
         {}},
        {"uncropped damaged picture",
         [] {
             // The three bytes are no readable PNG, but without a crop there is nothing to lose,
             // so no message is due.
             auto d = body({para({picture("m/a.png", false)})});
             d.media["m/a.png"] = tm::Media{"image/png", {1, 2, 3}};
             return d;
         },
         {}},
        {"cropped pictures missing or damaged",
         [] {
             // The first key has no media entry and the second has bytes that cannot be measured;
             // each counts as one, giving 2.
             auto d = body({para({picture("m/gone.png"), picture("m/bad.emf")})});
             d.media["m/bad.emf"] = tm::Media{"image/x-emf", {1, 2, 3}};
             return d;
         },
         {crops(2)}},
        {"foreign objects by kind",
         [] {
             // Chart, Math and Diagram share one message with a count of 3, while Object has the
             // OLE message to itself.
             return body({para({foreign(tm::ForeignKind::Chart), foreign(tm::ForeignKind::Object),
                                foreign(tm::ForeignKind::Math), foreign(tm::ForeignKind::Diagram)})});
         },
         {objects(3), ole(1)}},
        {"marks of no size: a ruby's guide and end, a kept group's end; the group itself",
         [] {
             // Of the four kept inlines only this one has a size, 12700 EMU or one point wide, so
             // the count is 1. The ruby guide, the ruby end and the group end have none and lose
             // nothing worth reporting.
             tm::Foreign group;
             group.xml = "<w:pict><v:group/></w:pict>";
             group.width = tm::Length{12700};
             tm::Foreign group_end;
             group_end.xml = "<v:group xmlns:v=\"urn:schemas-microsoft-com:vml\"/>";
             return body({para({Inline::Foreign{codec_odf::ruby::guide_mark("g", std::nullopt, {})}, text("b"),
                                Inline::Foreign{codec_odf::ruby::end_mark()}, Inline::Foreign{group},
                                Inline::Foreign{group_end}})});
         },
         {objects(1)}},
        {"field begin without a preserved field",
         [] {
             // The sequence is complete, with separator, result and end; the missing preserved
             // field alone makes it count.
             return body({para({field_begin(false), Inline::FieldSeparator{}, text("12"), Inline::FieldEnd{}})});
         },
         {fields(1)}},
        {"field without a separator",
         [] {
             // The reverse case: the field is preserved, but without a separator its result cannot
             // be told apart, so it counts too.
             return body({para({field_begin(true), text("12"), Inline::FieldEnd{}})});
         },
         {fields(1)}},
        {"native field",
         [] {
             return body({para({field_begin(true), Inline::FieldSeparator{}, text("12"), Inline::FieldEnd{}})});
         },
         {}},
        {"moves and OLE keep the message order",
         [] {
             // Each half of a move counts by itself, so the MoveFrom and the MoveTo give 2. The
             // OLE object stands last in the paragraph, yet its message comes first: order follows
             // the kind of message, not the position in the text.
             return body({para({start("m", tm::RevisionKind::MoveFrom), text("a"), end("m", tm::RevisionKind::MoveFrom),
                                start("n", tm::RevisionKind::MoveTo), text("a"), end("n", tm::RevisionKind::MoveTo),
                                foreign(tm::ForeignKind::Object)})});
         },
         {ole(1), moves(2)}},
        {"balanced changes",
         [] {
             return body({para({start("1"), text("a"), end("1"), start("2", tm::RevisionKind::Delete),
                                end("2", tm::RevisionKind::Delete)})});
         },
         {}},
        {"a change open across paragraphs",
         [] {
             // The change opens in one paragraph and closes in the next, so pairing has to carry
             // over from paragraph to paragraph; checked one at a time, both would look unpaired.
             return body({para({start("1"), text("a")}), para({text("b"), end("1")})});
         },
         {}},
        {"ends matching nothing count once per paragraph",
         [] {
             // The first paragraph has two unmatched ends but counts once, the second has one, and
             // the third has none, which makes 2.
             return body({para({end("x"), text("a"), end("y")}), para({end("z")}), para({text("c")})});
         },
         {changes(2)}},
        {"raw parts",
         [] {
             // The parts hold no bytes; it is the entries that are counted.
             tm::Document d;
             d.raw_parts["word/a.bin"] = {};
             d.raw_parts["word/b.bin"] = {};
             return d;
         },
         {raw(2)}},
        {"a reply",
         [] {
             // The parent "0" is not among the comments, so having a parent id is enough to make
             // this a reply.
             tm::Document d;
             d.comments["1"].parent = "0";
             return d;
         },
         {COMMENTS}},
        {"a done comment",
         [] {
             tm::Document d;
             d.comments["1"].resolved = true;
             return d;
         },
         {COMMENTS}},
        {"plain comment",
         [] {
             tm::Document d;
             d.comments["1"].blocks.push_back(para({text("c")}));
             return d;
         },
         {}},
        {"all at once",
         [] {
             // One cause for each of the nine messages, so this case fixes their full order. The
             // field has neither a preserved field nor a separator, yet counts once. The foreign
             // of kind Other is given no size and no XML and still counts as an object, unlike the
             // ruby marks above.
             auto d =
                 body({para({kerned_text(), picture("gone"), foreign(tm::ForeignKind::Other),
                             foreign(tm::ForeignKind::Object), field_begin(false), start("m", tm::RevisionKind::MoveTo),
                             end("m", tm::RevisionKind::MoveTo), end("q")})});
             d.raw_parts["x"] = {};
             d.comments["1"].resolved = true;
             return d;
         },
         {KERNING, crops(1), objects(1), ole(1), fields(1), moves(1), changes(1), raw(1), COMMENTS}},
    };
    for (const Case& c : cases) {
        tm::Document d = c.make();
        // A copy taken before the call, so the comparison below catches any change the report
        // makes to the document.
        const tm::Document before = d;
        EXPECT_EQ(export_warnings(d), c.messages) << c.name;
        EXPECT_EQ(d, before) << c.name;
    }
}

// The same content counts wherever it sits.
TEST(ExportWarningsTest, EveryStoryCounts) {
    // Three losses in one paragraph: a cropped picture without media, a field without a preserved
    // form, and an end without a start. Each must give a count of exactly 1, so a place that is
    // skipped shows as 0 and one visited twice as 2.
    auto content = [] { return std::vector<Block>{para({picture("gone"), field_begin(false), end("x")})}; };
    const std::vector<std::string> expected = {crops(1), fields(1), changes(1)};
    using Place = std::function<void(tm::Document&)>;
    // Each place is tried in a document of its own. The lambdas capture content by reference,
    // which holds because they run before the test returns.
    const std::vector<std::pair<std::string, Place>> places = {
        {"body", [&](tm::Document& d) { d.sections[0].blocks = content(); }},
        {"first header", [&](tm::Document& d) { d.sections[0].headers.first_page = content(); }},
        {"even footer", [&](tm::Document& d) { d.sections[0].footers.even_page = content(); }},
        {"default footer of a second section",
         [&](tm::Document& d) {
             // The content sits only in the second section, so a walk that stops after the first
             // would find nothing.
             d.sections.emplace_back();
             d.sections[1].footers.default_page = content();
         }},
        {"footnote", [&](tm::Document& d) { d.footnotes["1"] = content(); }},
        {"endnote", [&](tm::Document& d) { d.endnotes["1"] = content(); }},
        {"note separator", [&](tm::Document& d) { d.footnote_separator = content(); }},
        {"comment", [&](tm::Document& d) { d.comments["1"].blocks = content(); }},
        {"table cell", [&](tm::Document& d) { d.sections[0].blocks = {table_of(content())}; }},
        {"nested table", [&](tm::Document& d) { d.sections[0].blocks = {table_of({table_of(content())})}; }},
        {"text box in a header",
         [&](tm::Document& d) { d.sections[0].headers.default_page = std::vector<Block>{para({box_of(content())})}; }},
        {"table in a text box",
         [&](tm::Document& d) { d.sections[0].blocks = {para({box_of({table_of(content())})})}; }},
    };
    for (const auto& [name, place] : places) {
        // Starts from one empty section because the places index sections[0] directly; the notes
        // and comments then leave the body without blocks.
        tm::Document d = body({});
        place(d);
        EXPECT_EQ(export_warnings(d), expected) << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
