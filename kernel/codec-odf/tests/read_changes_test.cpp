// The change history, notes, comments and change marks: region ids and
// kinds, revisions across paragraph ends, deleted text put back, note and
// comment stories kept apart from the body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_support.h"
#include "tavrinel-edit/editor.h"
#include "write_package_support.h"
#include "write_support.h"

namespace TAVRINEL_FILE_LOCAL {

using read_support::read;
using tavrinel_text_model::Inline;
using tavrinel_text_model::Paragraph;

// The attributes are pasted in as raw XML, so a caller can give a region no id, or both `xml:id`
// and `text:id`, equal or not. The views are turned into strings first because a string literal
// cannot be added to a `std::string_view`.
std::string region(std::string_view id_attrs, std::string_view inner) {
    return "<text:changed-region " + std::string(id_attrs) + ">" + std::string(inner) + "</text:changed-region>";
}
// `more` lands after the date but still inside the change-info element, which is where a change's
// own comment paragraphs sit. Nothing is escaped, so the creator must be valid XML text.
std::string info(std::string_view creator, std::string_view more = "") {
    return "<office:change-info><dc:creator>" + std::string(creator) +
           "</dc:creator><dc:date>2024-01-02T03:04:05</dc:date>" + std::string(more) + "</office:change-info>";
}
// An insertion's region holds only who and when. The inserted text itself stays in the body,
// between the start and end marks that name this id.
std::string insertion(std::string_view id, std::string_view author = "Ann") {
    return region(R"(text:id=")" + std::string(id) + R"(")", "<text:insertion>" + info(author) + "</text:insertion>");
}
// Unlike an insertion, a deletion keeps the removed content here, after its change-info, so a
// single mark in the body is enough to place it. `removed` is raw XML: whole paragraphs, lists or
// tables, or nothing at all.
std::string deletion(std::string_view id, std::string_view removed) {
    return region(R"(text:id=")" + std::string(id) + R"(")",
                  "<text:deletion>" + info("Bob") + std::string(removed) + "</text:deletion>");
}
// A format change is loaded without a revision, so its marks leave no trace in the paragraph, but
// it still uses up a number in the history.
std::string format_change(std::string_view id) {
    return region(R"(text:id=")" + std::string(id) + R"(")",
                  "<text:format-change>" + info("Cy") + "</text:format-change>");
}
// No `text:track-changes` attribute is written, so a body given this history counts as tracking
// its edits.
std::string tracked(std::string_view regions) {
    return "<text:tracked-changes>" + std::string(regions) + "</text:tracked-changes>";
}

// The text opens with a space so that it can be spliced straight after a tag name or after the
// last attribute of a start tag.
const std::string NS_DC = R"( xmlns:dc="http://purl.org/dc/elements/1.1/")"
                          R"( xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0")";

// One element with the ODF and Dublin Core prefixes.
tavrinel_xml::Element parsed(std::string xml) {
    // The first space, `>` or `/` ends the root's tag name. In `<office:text>` that is index 12,
    // giving `<office:text xmlns:dc=...>`. The string must therefore begin with the root element
    // itself, with no XML declaration or other text before it.
    xml.insert(xml.find_first_of(" >/"), NS_DC);
    return read_support::element(std::move(xml));
}

// The content part with the Dublin Core prefix as well.
std::expected<read_support::Read, codec_odf::OdtError> read_doc(std::string_view body,
                                                                std::optional<std::string> styles = std::nullopt) {
    std::string content = read_support::content(body);
    // The declarations go in just before the first `>`, which therefore has to be the one that
    // closes the root's start tag. A self-closing root would not work, as they would land after
    // its slash.
    content.insert(content.find('>'), NS_DC);
    // The styles part needs the prefix too, since it can carry a change history with creators and
    // dates of its own. The optional is taken by value, so this edit does not reach the caller's
    // string.
    if (styles) styles->insert(styles->find('>'), NS_DC);
    read_support::Package p(content, std::move(styles));
    return read_support::drive(p.data());
}

// A paragraph's inlines in a short form: text as is, "[I1" / "I1]" for the
// start and end of insertion 1 ("D" deletions), "|" a line break, "^n" a note
// reference, "<c" "c>" "@c" comment start, end and reference.
std::string marks(const std::vector<Inline>& inlines) {
    // Neighbouring text runs come out as one string, so this form cannot show where a run was
    // split; a test that cares has to look at the inlines. Kinds without a branch below add
    // nothing, so they do not show in a result either.
    std::string out;
    for (const Inline& i : inlines) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, Inline::Text>) {
                    out += v.text;
                } else if constexpr (std::is_same_v<T, Inline::RevisionStart>) {
                    // The leading `std::string` is needed because two string literals cannot be
                    // added. A start carries the whole revision, an end only its kind and id,
                    // hence the different member paths in these two branches.
                    out += std::string("[") +
                           (v.revision.kind == tavrinel_text_model::RevisionKind::Insert ? "I" : "D") + v.revision.id;
                } else if constexpr (std::is_same_v<T, Inline::RevisionEnd>) {
                    out += std::string(v.kind == tavrinel_text_model::RevisionKind::Insert ? "I" : "D") + v.id + "]";
                } else if constexpr (std::is_same_v<T, Inline::Break>) {
                    out += "|";
                } else if constexpr (std::is_same_v<T, Inline::NoteRef>) {
                    out += "^" + *v.id;
                } else if constexpr (std::is_same_v<T, Inline::CommentStart>) {
                    // The three comment marks are separate inlines. A comment `c1` over the text
                    // `b` reads `<c1bc1>@c1`: start, text, end, then the reference.
                    out += "<" + v.id;
                } else if constexpr (std::is_same_v<T, Inline::CommentEnd>) {
                    out += v.id + ">";
                } else if constexpr (std::is_same_v<T, Inline::CommentRef>) {
                    out += "@" + v.id;
                }
            },
            i.value);
    }
    return out;
}

// Every body paragraph, in reading order (lists and table cells included).
std::vector<std::string> body_marks(const read_support::Read& r) {
    std::vector<std::string> out;
    for (const Paragraph* p : r.doc.paragraphs()) out.push_back(marks(p->inlines));
    return out;
}

TEST(ChangeHistoryTest, Regions) {
    read_support::Bare bare;
    // An empty `error` means the history must load; otherwise the message must match word for
    // word.
    struct Case {
        std::string xml;
        std::string error;
    };
    // Either id attribute will do, and both may be given if they agree. With `a` in one and `b` in
    // the other the region is refused, because a mark could then name it in two ways. A history is
    // optional, and it is found both as the root and inside `office:text`. An unknown kind is
    // refused, while a missing or doubled kind is let through.
    const std::vector<Case> cases = {
        {"<office:text><text:p>no history</text:p></office:text>", ""},
        {"<office:text>" + tracked(region(R"(xml:id="a" text:id="a")", "<text:insertion/>")) + "</office:text>", ""},
        {tracked(region(R"(xml:id="a" text:id="b")", "<text:insertion/>")),
         "противоречивые идентификаторы исправления"},
        {tracked(region(R"(xml:id="" text:id="b")", "<text:insertion/>")), "исправление без идентификатора"},
        {tracked(region(R"(text:id="")", "<text:insertion/>")), "исправление без идентификатора"},
        {tracked(region("", "<text:insertion/>")), "исправление без идентификатора"},
        // Regions of no kind or of several are read (AmbiguousRegions): they
        // occur in files LibreOffice writes and opens.
        {tracked(region(R"(text:id="a")", "only text")), ""},
        {tracked(region(R"(text:id="a")", "<text:insertion/><text:deletion/>")), ""},
        {tracked(region(R"(text:id="a")", "<text:move/>")), "неподдержанный тип исправления"},
        {tracked("<text:p/>"), "неверный элемент истории исправлений"},
        {tracked(insertion("a") + insertion("a")), "повторный идентификатор исправления"},
    };
    for (const Case& c : cases) {
        // Loaded regions stay in the reader, so each case gets its own. A shared one would meet
        // the id `a` again and report a repeated id instead of the error under test.
        read_support::Bare fresh;
        auto got = fresh.reader.load_changes(parsed(c.xml));
        if (c.error.empty()) {
            // The message after `<<` is evaluated only when the check fails, so `error()` is not
            // called on a result that holds a value.
            EXPECT_TRUE(got.has_value()) << c.xml << ": " << got.error();
        } else {
            // This has to be an ASSERT, since the next line reads `error()`, which is not allowed
            // on a result that holds a value. It also ends the whole test, not just this case.
            ASSERT_FALSE(got.has_value()) << c.xml;
            EXPECT_EQ(got.error().message, c.error) << c.xml;
        }
    }
}

TEST(ChangeHistoryTest, AmbiguousRegions) {
    struct Case {
        std::string inner;
        std::optional<tavrinel_text_model::RevisionKind> kind;
        std::string warning;
    };
    using tavrinel_text_model::RevisionKind;
    const std::string several =
        "Запись истории исправлений ODT с несколькими видами прочитана по первому изменению текста.";
    // The first text change decides the kind, and a format change does not count as one. Insertion
    // then deletion gives Insert; format change then deletion gives Delete, although the deletion
    // comes second. With no kind at all there is no revision to expect.
    const std::vector<Case> cases = {
        {"<text:insertion/><text:deletion/>", RevisionKind::Insert, several},
        {"<text:format-change/><text:deletion><text:p>gone</text:p></text:deletion>", RevisionKind::Delete, several},
        {"only text", std::nullopt, "Пустая запись истории исправлений ODT пропущена; текст оставлен как есть."},
    };
    for (const Case& c : cases) {
        read_support::Bare fresh;
        auto& r = fresh.reader;
        ASSERT_TRUE(r.load_changes(parsed(tracked(region(R"(text:id="a")", c.inner)))).has_value()) << c.inner;
        // The entry must exist even when the region has no kind, because marks in the body look it
        // up by id and a mark naming an absent region is an error.
        ASSERT_TRUE(r.changes.contains("a")) << c.inner;
        const auto& revision = r.changes.at("a").revision;
        // The missing revision is turned into an empty optional, so cases with and without a kind
        // go through one comparison.
        EXPECT_EQ(revision ? std::optional(revision->kind) : std::nullopt, c.kind) << c.inner;
        EXPECT_TRUE(r.warnings.contains(c.warning)) << c.inner;
    }
    // The marks of an empty region leave their text as it stands.
    auto got = read_support::read(tracked(region(R"(text:id="e")", "")) +
                                  R"(<text:p>a<text:change-start text:change-id="e"/>b)"
                                  R"(<text:change-end text:change-id="e"/></text:p>)");
    ASSERT_TRUE(got.has_value()) << got.error();
    // One inline shows more than the text does: the ignored marks leave no revision inlines
    // behind, and `a` and `b` end up in the same run instead of two.
    EXPECT_EQ(got->doc.paragraphs().at(0)->inlines.size(), 1u);
    EXPECT_EQ(got->doc.paragraphs().at(0)->text(), "ab");
}

TEST(ChangeHistoryTest, RevisionsAndWarnings) {
    read_support::Bare bare;
    auto& r = bare.reader;
    std::string xml = "<office:text>" +
                      tracked(insertion("i", " Ann ") + "\n  " + format_change("f") + format_change("g") +
                              deletion("d", "<text:p>old</text:p>") +
                              region(R"(text:id="blank")",
                                     "<text:insertion><office:change-info><text:p> </text:p>"
                                     "<text:p/></office:change-info></text:insertion>") +
                              region(R"(text:id="bare")", "<text:insertion/>")) +
                      "</office:text>";
    // The regions are `i`, `f`, `g`, `d`, `blank` and `bare`, so 6 is just enough. If the white
    // space, the deleted paragraph or the blank comment paragraphs were charged as well, this load
    // would fail.
    r.budget = 6;  // one unit per region; the white space between them is free
    auto got = r.load_changes(parsed(xml));
    ASSERT_TRUE(got.has_value()) << got.error();
    ASSERT_EQ(r.changes.size(), 6u);
    EXPECT_EQ(r.changes.at("i").revision->id, "1");
    // The author is kept exactly as written, surrounding spaces included.
    EXPECT_EQ(r.changes.at("i").revision->author, " Ann ");
    EXPECT_EQ(r.changes.at("i").revision->date, "2024-01-02T03:04:05");
    // A format change keeps its entry, so marks can still find it, but has neither a revision nor
    // stored content.
    EXPECT_FALSE(r.changes.at("f").revision);
    EXPECT_FALSE(r.changes.at("f").deletion);
    // Numbers follow a region's place in the history, not the count of usable revisions: `i` is 1,
    // the format changes `f` and `g` take 2 and 3, so `d` is 4.
    EXPECT_EQ(r.changes.at("d").revision->id, "4");
    EXPECT_EQ(r.changes.at("d").revision->kind, tavrinel_text_model::RevisionKind::Delete);
    ASSERT_TRUE(r.changes.at("d").deletion);
    // The stored element is the whole deletion, with its change-info still inside. Code that puts
    // the deleted text back has to step over that child, or the author and date would be taken for
    // content.
    EXPECT_TRUE(r.changes.at("d").deletion->child("office:change-info"));
    // A change without any change-info is still a revision. Its author is empty and its date is
    // absent, not an empty string.
    EXPECT_EQ(r.changes.at("bare").revision->author, "");
    EXPECT_EQ(r.changes.at("bare").revision->date, std::nullopt);
    // The whole set is compared. Two format changes give one warning, as a set holds each message
    // once, and the comment paragraphs of `blank`, one with a space and one with nothing, give
    // none.
    EXPECT_EQ(r.warnings, (std::set<std::string, std::less<>>{
                              "История изменения оформления ODT не перенесена; текущее оформление сохранено."}));

    read_support::Bare commented;
    // A budget of 1 covers the region alone, so the paragraph in its change-info costs nothing.
    // That paragraph has real text, which is what brings the warning that `blank` did not.
    commented.reader.budget = 1;
    ASSERT_TRUE(commented.reader
                    .load_changes(
                        parsed("<office:text>" +
                               tracked(region(R"(text:id="c")", "<text:insertion>" + info("A", "<text:p>why</text:p>") +
                                                                    "</text:insertion>")) +
                               "</office:text>"))
                    .has_value());
    EXPECT_TRUE(commented.reader.warnings.contains("Комментарий к исправлению ODT пока не перенесён."));

    read_support::Bare poor;
    // The first region uses the only unit and the second one fails the load.
    poor.reader.budget = 1;
    auto out = poor.reader.load_changes(parsed(tracked(insertion("a") + insertion("b"))));
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message, "превышен предел элементов импортируемого документа");
}

TEST(ChangeHistoryTest, ContainersAndParts) {
    // The last container in document order is met first.
    read_support::Bare bare;
    // The order matters for the numbers alone, since marks find a region by its own id. `y` lies
    // in the later history and becomes 1, `x` becomes 2. Inside one history the count runs
    // forward.
    auto got = bare.reader.load_changes(parsed("<office:text>" + tracked(insertion("x")) + "<text:section>" +
                                               tracked(insertion("y")) + "</text:section></office:text>"));
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(bare.reader.changes.at("y").revision->id, "1");
    EXPECT_EQ(bare.reader.changes.at("x").revision->id, "2");

    // The numbers go on from the styles part into the content part; an id
    // repeated across the parts is refused.
    std::string styles = read_support::styles_part(tracked(insertion("s")));
    auto both = read_doc(
        tracked(insertion("c")) +
            R"(<text:p><text:change-start text:change-id="c"/>x<text:change-end text:change-id="c"/></text:p>)",
        styles);
    ASSERT_TRUE(both.has_value()) << both.error();
    // The styles part is read first and its region `s` takes 1, which leaves 2 for `c`.
    EXPECT_EQ(body_marks(*both), std::vector<std::string>{"[I2xI2]"});
    auto twice = read_doc(tracked(insertion("s")), read_support::styles_part(tracked(insertion("s"))));
    ASSERT_FALSE(twice.has_value());
    EXPECT_EQ(twice.error().message, "повторный идентификатор исправления");
}

// A mark names its region by the id from the history, such as `i`, not by the number the reader
// gives it, which is what the expected strings show.
std::string start(std::string_view id) {
    return R"(<text:change-start text:change-id=")" + std::string(id) + R"("/>)";
}
std::string end(std::string_view id) {
    return R"(<text:change-end text:change-id=")" + std::string(id) + R"("/>)";
}
// A point mark has no end. It is accepted for deletions only, whose text comes from the region.
std::string point(std::string_view id) {
    return R"(<text:change text:change-id=")" + std::string(id) + R"("/>)";
}

// The position of each region sets the number seen in the expected strings: `i` 1, `j` 2, `f` 3,
// `d` 4, `d2` 5, `dl` 6, `dt` 7, `dn` 8, `dx` 9. A new region belongs at the end, as one put in
// earlier would shift the numbers after it. Regions that a body does not mention do no harm.
const std::string HISTORY =
    tracked(insertion("i") + insertion("j") + format_change("f") + deletion("d", "<text:p>old</text:p>") +
            deletion("d2", "<text:p>one</text:p><text:h text:outline-level=\"1\">two</text:h>") +
            deletion("dl",
                     "<text:list><text:list-item><text:p>a</text:p></text:list-item><text:list-item><text:p>b</text:p>"
                     "</text:list-item></text:list>") +
            deletion("dt",
                     "<table:table><table:table-row><table:table-cell><text:p>c1</text:p></table:table-cell>"
                     "<table:table-cell><text:p>c2</text:p></table:table-cell></table:table-row></table:table>") +
            deletion("dn", "") + deletion("dx", "<text:p>x</text:p><text:soft-page-break/>"));

const std::string JOINED = "Удалённые абзацы исправления перенесены одним фрагментом с разрывами строк.";

TEST(ChangeMarkTest, Marks) {
    struct Case {
        std::string body;
        // One string for each paragraph of the result, which can be more than the body's own
        // `text:p` elements: the single paragraph around `d2` gives two.
        std::vector<std::string> paragraphs;
        std::string error;
        // Whether the JOINED warning is expected. It comes up for the deleted table, whose cells
        // are joined as `c1|c2`, and for `dx`, where a page break beside the paragraph is enough
        // even though no line break results.
        bool joined = false;
    };
    // Open marks are closed at a paragraph's end, innermost first, and opened again in the next,
    // outermost first. With `j` inside `i` the first paragraph ends `I2]I1]` and the second begins
    // `[I1[I2`. An end mark must match the mark opened last: with `j` open, the end of `i` is a
    // crossing, while an end with nothing open has no start.
    const std::vector<Case> cases = {
        {"<text:p>a" + start("i") + "b" + end("i") + "c</text:p>", {"a[I1bI1]c"}},
        {"<text:p>" + start("i") + "a" + start("j") + "b" + end("j") + end("i") + "</text:p>", {"[I1a[I2bI2]I1]"}},
        {"<text:p>a" + start("f") + "b" + end("f") + "</text:p>", {"ab"}},
        {"<text:p>a" + point("d") + "b</text:p>", {"a[D4oldD4]b"}},
        // Across paragraph ends, into list items and table cells, and out.
        {"<text:p>a" + start("i") +
             "b</text:p><text:list><text:list-item><text:p>c</text:p></text:list-item>"
             "</text:list><table:table><table:table-row><table:table-cell><text:p>d" +
             end("i") + "e</text:p></table:table-cell></table:table-row></table:table><text:p>f</text:p>",
         {"a[I1bI1]", "[I1cI1]", "[I1dI1]e", "f"}},
        {"<text:p>" + start("i") + "a" + start("j") + "b</text:p><text:p>c" + end("j") + "d</text:p><text:p>e" +
             end("i") + "</text:p>",
         {"[I1a[I2bI2]I1]", "[I1[I2cI2]dI1]", "[I1eI1]"}},
        // A note neither sees nor closes the body's open mark; its own open
        // mark ends with its story.
        {"<text:p>" + start("i") + "a</text:p><text:p>b<text:note><text:note-body><text:p>n" + start("j") +
             "m</text:p><text:p>o</text:p></text:note-body></text:note>c" + end("i") + "</text:p><text:p>z</text:p>",
         {"[I1aI1]", "[I1b^1cI1]", "z"}},
        // Whole paragraphs deleted at one point give the paragraphs back, the
        // deletion running over each paragraph end (they used to be joined
        // into one with line breaks), a list's items in their list; a table
        // stays one fragment.
        {"<text:p>a" + point("d2") + "b</text:p>", {"a[D5oneD5]", "[D5twoD5]b"}},
        {"<text:p>" + start("i") + "a" + point("d2") + "b" + end("i") + "</text:p>",
         {"[I1a[D5oneD5]I1]", "[I1[D5twoD5]bI1]"}},
        {"<text:p>a<text:span>" + point("d2") + "</text:span>b</text:p>", {"a[D5oneD5]", "[D5twoD5]b"}},
        {"<text:p>" + point("dl") + "</text:p>", {"[D6aD6]", "[D6bD6]"}},
        {"<text:p>" + point("dt") + "</text:p>", {"[D7c1|c2D7]"}, "", true},
        {"<text:p>" + point("dx") + "</text:p>", {"[D9xD9]"}, "", true},
        {"<text:p>" + point("dn") + "</text:p>", {}, "удаление нескольких абзацев или блоков пока не поддерживается"},
        {"<text:p>" + start("i") + start("j") + end("i") + "</text:p>",
         {},
         "перекрещивающиеся исправления пока не поддерживаются"},
        {"<text:p>" + end("i") + "</text:p>", {}, "конец исправления без начала"},
        {"<text:p>a</text:p><text:p>" + start("i") + "</text:p><text:p>" + end("j") + "</text:p>",
         {},
         "перекрещивающиеся исправления пока не поддерживаются"},
        // Changed: a deletion's start mark stands for it as a point mark
        // does, and its end mark, if any, marks nothing (the file used to be
        // refused).
        {"<text:p>" + start("d") + "</text:p>", {"[D4oldD4]"}},
        {"<text:p>a" + start("d") + "b" + end("d") + "c</text:p>", {"a[D4oldD4]bc"}},
        {"<text:p>a" + start("d") + "b</text:p><text:p>c</text:p>", {"a[D4oldD4]b", "c"}},
        {"<text:p>" + point("i") + "</text:p>", {}, "точечная метка не относится к удалению"},
        {"<text:p>" + point("f") + "</text:p>", {}, "точечная метка не относится к удалению"},
        {"<text:p><text:change/></text:p>", {}, "метка исправления без идентификатора"},
        {"<text:p>" + start("nowhere") + "</text:p>", {}, "метка ссылается на отсутствующее исправление"},
    };
    for (const Case& c : cases) {
        // The history has to stand before the paragraphs, as the first thing in the body.
        auto got = read_doc(HISTORY + c.body);
        if (!c.error.empty()) {
            ASSERT_FALSE(got.has_value()) << c.body;
            EXPECT_EQ(got.error().message, c.error) << c.body;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.body << ": " << got.error();
        EXPECT_EQ(body_marks(*got), c.paragraphs) << c.body;
        // This runs for every case that reads, so it also catches the warning turning up where the
        // paragraphs were restored whole.
        EXPECT_EQ(got->warned(JOINED), c.joined) << c.body;
    }
}

// Paragraphs a deletion runs over are saved as one paragraph with one region
// holding them, and read back as the same paragraphs.
TEST(ChangeMarkTest, DeletedParagraphsSurviveASave) {
    auto got = read_doc(HISTORY + "<text:p>a" + point("d2") + "b</text:p><text:p>c</text:p>");
    ASSERT_TRUE(got.has_value()) << got.error();
    auto parts = write_package::write(got->doc);
    // The model holds this deletion as two pieces, one in each paragraph, and the writer has to
    // gather them into one region. The regions of HISTORY that the body does not use are not
    // written.
    EXPECT_EQ(write_support::count(parts.content, "<text:changed-region"), 1u) << parts.content;
    // The trailing space keeps `<text:change-start` and `<text:changed-region` out of the count.
    EXPECT_EQ(write_support::count(parts.content, "<text:change "), 1u) << parts.content;
    auto again = codec_odf::read::read_odt(parts.package);
    ASSERT_TRUE(again.has_value()) << again.error();
    std::vector<std::string> texts;
    for (const Paragraph* p : again->document.paragraphs()) texts.push_back(marks(p->inlines));
    // The deletion was number 5 when first read. It is the only region in the saved file, so it
    // comes back as 1.
    EXPECT_EQ(texts, (std::vector<std::string>{"a[D1oneD1]", "[D1twoD1]b", "c"}));
}

// The body's history says whether edits are tracked; its attribute's
// default is on. A header's history does not set the mode.
TEST(ChangeHistoryTest, TrackingModeOfTheBody) {
    // In the last case the mode is off while the history still holds a change: the setting says
    // how new edits are treated and does not stop recorded ones from being read.
    const std::pair<std::string, bool> cases[] = {
        {"<text:p>a</text:p>", false},
        {"<text:tracked-changes/><text:p>a</text:p>", true},
        {R"(<text:tracked-changes text:track-changes="true"/><text:p>a</text:p>)", true},
        {R"(<text:tracked-changes text:track-changes="false"/><text:p>a</text:p>)", false},
        {R"(<text:tracked-changes text:track-changes="false">)" + insertion("c1") + "</text:tracked-changes><text:p>" +
             start("c1") + "a" + end("c1") + "</text:p>",
         false},
    };
    for (const auto& [body, on] : cases) {
        auto got = read_doc(body);
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(got->doc.settings.track_changes, on) << body;
    }
}

// Saved tracking, the file says so even with no change yet, and reopens
// tracking; saved not tracking, it has no history at all.
TEST(ChangeHistoryTest, TrackingModeSurvivesASave) {
    for (const bool on : {true, false}) {
        auto got = read_doc("<text:p>a</text:p>");
        ASSERT_TRUE(got.has_value()) << got.error();
        got->doc.settings.track_changes = on;
        auto parts = write_package::write(got->doc);
        EXPECT_EQ(write_support::count(parts.content, R"(<text:tracked-changes text:track-changes="true"/>)"),
                  on ? 1u : 0u)
            << parts.content;
        // The count above looks for one exact spelling, this one for a history in any form.
        // Together they show that the saved file has that single element when tracking is on and
        // none when it is off.
        EXPECT_EQ(write_support::count(parts.content, "<text:tracked-changes"), on ? 1u : 0u) << parts.content;
        auto again = codec_odf::read::read_odt(parts.package);
        ASSERT_TRUE(again.has_value()) << again.error();
        EXPECT_EQ(again->document.settings.track_changes, on);
    }
}

TEST(ChangeMarkTest, NoteStoryKeepsItsOwnMarks) {
    auto got = read_doc(HISTORY + "<text:p>" + start("i") + "a<text:note><text:note-body><text:p>n" + start("j") +
                        "m</text:p><text:p>o</text:p></text:note-body></text:note>b" + end("i") + "</text:p>");
    ASSERT_TRUE(got.has_value()) << got.error();
    // The note has no id in the file and is the first one, so the model files it under `1`.
    const auto& note = got->doc.footnotes.at("1");
    ASSERT_EQ(note.size(), 2u);
    EXPECT_EQ(marks(note[0].paragraph()->inlines), "n[I2mI2]");
    // `j` has no end mark anywhere, yet it is carried into the note's second paragraph just as a
    // body mark would be, and closed there with the story.
    EXPECT_EQ(marks(note[1].paragraph()->inlines), "[I2oI2]");
    EXPECT_EQ(body_marks(*got), std::vector<std::string>{"[I1a^1bI1]"});
}

// Accepting removes exactly the deleted text and keeps the inserted text;
// rejecting does the opposite, the deleted paragraphs coming back as
// paragraphs.
TEST(ChangeMarkTest, AcceptAndReject) {
    // Read with HISTORY this gives four paragraphs: `x[I1newI1]`, `[I1moreI1]!`, `y[D5oneD5]` and
    // `[D5twoD5]z`. Both changes cross a paragraph end, one as an insertion and one as a deletion.
    const std::string body = "<text:p>x" + start("i") + "new</text:p><text:p>more" + end("i") + "!</text:p><text:p>y" +
                             point("d2") + "z</text:p>";
    struct Case {
        bool accept;
        std::vector<std::string> texts;
    };
    // Neither choice joins paragraphs. Rejecting the insertion empties it out of both its
    // paragraphs but leaves `x` and `!` apart, so there are four texts either way.
    const Case cases[] = {
        // The model holds no deleted paragraph mark: accepting the deletion
        // over a paragraph end leaves the two paragraphs it split into.
        {true, {"xnew", "more!", "y", "z"}},
        {false, {"x", "!", "yone", "twoz"}},
    };
    for (const Case& c : cases) {
        auto got = read_doc(HISTORY + body);
        ASSERT_TRUE(got.has_value()) << got.error();
        // The document is moved out of `got`, so from here on only `ed.doc` may be used.
        tavrinel_edit::editor::Editor ed(std::move(got->doc));
        ASSERT_EQ(ed.resolve_all(c.accept), true);
        std::vector<std::string> texts;
        for (const Paragraph* p : ed.doc.paragraphs()) texts.push_back(p->text());
        EXPECT_EQ(texts, c.texts) << c.accept;
    }
}

TEST(NoteReadTest, Notes) {
    const std::string body_of = "<text:note-body><text:p>n</text:p></text:note-body>";
    struct Case {
        std::string body;
        std::vector<std::string> paragraphs;
        std::vector<std::string> footnotes, endnotes;
        std::string error;
    };
    // The citation says 9, but no expected result shows it: without a label attribute the file's
    // own number is dropped and notes are numbered as they are met.
    auto note = [&](std::string_view attrs, std::string_view citation = "<text:note-citation>9</text:note-citation>") {
        return "<text:note " + std::string(attrs) + ">" + std::string(citation) + body_of + "</text:note>";
    };
    // Footnotes and endnotes share one counter, so the endnote after two footnotes is 3. The class
    // is matched by exact case: `Endnote` is read as a footnote, as is a note with no class. A
    // `text:id` is not kept as the model's id, `x` becoming 1, but using it twice is still an
    // error. Notes without an id do not clash.
    const std::vector<Case> cases = {
        {"<text:p>a" + note(R"(text:id="x")") + " b" + note("") + note(R"(text:note-class="endnote")") + "</text:p>",
         {"a^1 b^2^3"},
         {"1", "2"},
         {"3"}},
        {"<text:p>" + note(R"(text:note-class="footnote")") + note(R"(text:note-class="Endnote")") + "</text:p>",
         {"^1^2"},
         {"1", "2"},
         {}},
        {"<text:p>" + note("") + note("") + "</text:p>", {"^1^2"}, {"1", "2"}, {}},
        {"<text:p>" + note(R"(text:id="x")") + note(R"(text:id="x")") + "</text:p>",
         {},
         {},
         {},
         "повторный идентификатор сноски / a note id used twice"},
        {R"(<text:p><text:note><text:note-citation>1</text:note-citation></text:note></text:p>)",
         {},
         {},
         {},
         "сноска без содержимого"},
    };
    for (const Case& c : cases) {
        auto got = read_doc(c.body);
        if (!c.error.empty()) {
            ASSERT_FALSE(got.has_value()) << c.body;
            EXPECT_EQ(got.error().message, c.error) << c.body;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.body << ": " << got.error();
        EXPECT_EQ(body_marks(*got), c.paragraphs) << c.body;
        std::vector<std::string> footnotes, endnotes;
        for (const auto& [id, blocks] : got->doc.footnotes) footnotes.push_back(id);
        for (const auto& [id, blocks] : got->doc.endnotes) endnotes.push_back(id);
        EXPECT_EQ(footnotes, c.footnotes) << c.body;
        EXPECT_EQ(endnotes, c.endnotes) << c.body;
        EXPECT_FALSE(got->warned("Произвольные метки сносок заменены автоматической нумерацией.")) << c.body;
    }
    auto labelled = read_doc("<text:p>" + note("", R"(<text:note-citation text:label="*">*</text:note-citation>)") +
                             note("", R"(<text:note-citation text:label="†">†</text:note-citation>)") + "</text:p>");
    ASSERT_TRUE(labelled.has_value()) << labelled.error();
    // A note's own label is kept as the model keeps one: a reference that
    // draws no number, then the label's text.
    EXPECT_EQ(body_marks(*labelled), std::vector<std::string>{"^1*^2†"});
    const auto& inlines = labelled->doc.paragraphs().at(0)->inlines;
    // Four inlines mean that each label is a text run of its own, directly after its reference.
    // The flag checked next is what marks the reference as drawing no number.
    ASSERT_EQ(inlines.size(), 4u);
    EXPECT_TRUE(inlines[0].as<tavrinel_text_model::Inline::NoteRef>()->custom_mark);
    EXPECT_EQ(inlines[1].as<tavrinel_text_model::Inline::Text>()->text, "*");
    EXPECT_TRUE(labelled->warnings.empty());
}

TEST(NoteReadTest, ListsInNotesNumberApart) {
    const std::string item = "<text:list-item><text:p>i</text:p></text:list-item>";
    std::string styles = read_support::styles_part(
        R"(<office:styles><text:list-style style:name="Num"><text:list-level-style-number text:level="1" style:num-suffix="."/></text:list-style></office:styles>)");
    // All three lists use the style `Num`, and the last two ask to continue. The one in the note
    // must not continue the body's list, nor be counted by the body list that follows it.
    auto got =
        read_doc(R"(<text:list text:style-name="Num">)" + item + "</text:list><text:p><text:note><text:note-body>" +
                     R"(<text:list text:style-name="Num" text:continue-numbering="true">)" + item +
                     "</text:list></text:note-body></text:note></text:p>" +
                     R"(<text:list text:style-name="Num" text:continue-numbering="true">)" + item + "</text:list>",
                 styles);
    ASSERT_TRUE(got.has_value()) << got.error();
    // The `-` is the paragraph that holds the note and has no number. The last label would be `3.`
    // if the item in the note had been counted.
    EXPECT_EQ(read_support::labels(*got), (std::vector<std::string>{"1.", "-", "2."}));
    const auto& in_note = *got->doc.footnotes.at("1").at(0).paragraph();
    ASSERT_TRUE(in_note.props.numbering);
    // Different ids show that the note's list is a numbering of its own, even though it names the
    // same style and asks to continue.
    EXPECT_NE(in_note.props.numbering->num_id, got->doc.paragraphs()[0]->props.numbering->num_id);
}

TEST(CommentReadTest, Comments) {
    auto annotation = [](std::string_view attrs, std::string_view author = "Ann") {
        return "<office:annotation " + std::string(attrs) + "><dc:creator>" + std::string(author) +
               "</dc:creator><dc:date>2024-05-06</dc:date><meta:creator-initials>A</meta:creator-initials>"
               "<text:p>note</text:p></office:annotation>";
    };
    struct Case {
        std::string body;
        std::vector<std::string> paragraphs;
        std::vector<std::string> ids;
        std::string error;
    };
    // The reference is placed right after the comment's end. Without an end element the comment
    // covers nothing, so start, end and reference all sit where the annotation stood. Generated
    // names count every annotation, named ones too: after one called `odt-comment-2`, the next
    // unnamed one is second, gets that same name and is refused. An end whose comment does not
    // exist still leaves its marks but adds no comment.
    const std::vector<Case> cases = {
        {"<text:p>a" + annotation(R"(office:name="c1")") + "b</text:p><text:p>c" +
             R"(<office:annotation-end office:name="c1"/>d</text:p>)",
         {"a<c1b", "cc1>@c1d"},
         {"c1"}},
        {"<text:p>a" + annotation(R"(office:name="c1")") + "b</text:p>", {"a<c1c1>@c1b"}, {"c1"}},
        {"<text:p>" + annotation("") + annotation("") + "</text:p>",
         {"<odt-comment-1odt-comment-1>@odt-comment-1<odt-comment-2odt-comment-2>@odt-comment-2"},
         {"odt-comment-1", "odt-comment-2"}},
        {"<text:p>" + annotation(R"(office:name="")") + "</text:p>", {"<>@"}, {""}},
        {"<text:p>" + annotation(R"(office:name="odt-comment-2")") + annotation("") + "</text:p>",
         {},
         {},
         "повторный идентификатор примечания / a comment id used twice"},
        {R"(<text:p><office:annotation-end/></text:p>)", {}, {}, "конец примечания без имени"},
        {R"(<text:p>a<office:annotation-end office:name="lost"/></text:p>)", {"alost>@lost"}, {}},
    };
    for (const Case& c : cases) {
        std::string body = c.body;
        auto got = read_doc(body);
        if (!c.error.empty()) {
            ASSERT_FALSE(got.has_value()) << c.body;
            EXPECT_EQ(got.error().message, c.error) << c.body;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.body << ": " << got.error();
        EXPECT_EQ(body_marks(*got), c.paragraphs) << c.body;
        std::vector<std::string> ids;
        for (const auto& [id, comment] : got->doc.comments) {
            ids.push_back(id);
            EXPECT_EQ(comment.author, "Ann");
            // The annotation does carry initials, `A`, but they are not taken over into the model.
            EXPECT_EQ(comment.initials, "");
            // The date is kept as written; a day without a time is not filled out.
            EXPECT_EQ(comment.date, "2024-05-06");
            ASSERT_EQ(comment.blocks.size(), 1u);
            // The creator, date and initials are children of the annotation just as the paragraph
            // is, so this also shows that they do not leak into the comment's text.
            EXPECT_EQ(comment.blocks[0].paragraph()->text(), "note");
        }
        EXPECT_EQ(ids, c.ids) << c.body;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
