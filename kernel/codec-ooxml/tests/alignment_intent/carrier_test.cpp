/*
 * Checks the pieces of the alignment carrier one by one, without writing a whole document. Names
 * and escaping come first, then the token table and the observations built on a catalogue, then
 * parsing, editing and stripping the custom-properties part, and last the walk over a document's
 * stories and the rows written into a catalogue. Most tests run a table of cases and print the
 * case on failure. Inputs come from the string helpers of carrier_package, so a change to the
 * stored format has to be made there too.
 */
#include "codec-ooxml/alignment_intent/alignment_intent.h"

#include "alignment_intent/carrier_package.h"
#include "codec-ooxml/alignment_intent/inheritance.h"
#include "codec-ooxml/xml/xml.h"
#include "tavrinel-xml/parser.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_ooxml::alignment_intent;
using namespace carrier_package;
using tavrinel_text_model::Block;
using tavrinel_text_model::Document;
using tavrinel_text_model::Inline;
using tavrinel_text_model::Paragraph;

// Both conversions go by iterators and not by C string, so the zero bytes of UTF-16 text survive.
std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string text(const std::vector<uint8_t>& b) {
    return {b.begin(), b.end()};
}

TEST(AlignmentCarrier, TokensByKindCodeLengthAndDigits) {
    struct Case {
        std::string name;
        std::optional<std::pair<char, char>> expected;
    };
    // The name with the byte FF is split into two literals because a hex escape swallows every hex
    // digit that follows it, here the zeros.
    const Case cases[] = {
        {"_zqalign1_IC_00aAbBcCdDeEfF0000000001", std::pair{'I', 'C'}},
        {"_zqalign1_LS_000000000000000000000001", std::pair{'L', 'S'}},
        {"_zqalign1_RE_000000000000000000000001", std::pair{'R', 'E'}},
        {"_zqalign1_ID_000000000000000000000001", std::pair{'I', 'D'}},
        {"_zqalign1_IB_000000000000000000000001", std::pair{'I', 'B'}},
        {"_zqalign1_LC_000000000000000000000001", std::nullopt},  // C, B and D only go with I
        {"_zqalign1_RB_000000000000000000000001", std::nullopt},
        {"_zqalign1_XS_000000000000000000000001", std::nullopt},
        {"_zqalign1_IS_00000000000000000000001", std::nullopt},    // 36 bytes
        {"_zqalign1_IS_0000000000000000000000001", std::nullopt},  // 38 bytes
        {"_zqalign1_IS_00000000000000000000000G", std::nullopt},
        {"_zqalign1_IS-000000000000000000000001", std::nullopt},
        {"_zqalign2_IS_000000000000000000000001", std::nullopt},
        // The characters on either side of each digit range.
        {"_zqalign1_IS_/00000000000000000000000", std::nullopt},
        {"_zqalign1_IS_00000000000:000000000000", std::nullopt},
        {"_zqalign1_IS_@00000000000000000000000", std::nullopt},
        {"_zqalign1_IS_`00000000000000000000000", std::nullopt},
        {"_zqalign1_IS_0000000000g0000000000000", std::nullopt},
        {"_zqalign1_IS_000000000000\xFF"
         "00000000000",
         std::nullopt},
        {"_zqalign1_IS_9FfA00000000000000000000", std::pair{'I', 'S'}},
    };
    for (const auto& c : cases) EXPECT_EQ(carrier(c.name), c.expected) << c.name;
}

// The token table grows past what was reserved, keeps names probed past an
// erased one and takes an erased name again; lengths under the hash's
// sixteen bytes go through the table as well.
TEST(AlignmentCarrier, TokenTableFindsWhatItHolds) {
    // 300 tokens, 20 short names and the empty one make 321 entries. The tokens differ only in
    // their last digits, so a table comparing less than the whole name would mix them up.
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back(token('L', 'S', i));
    for (int i = 0; i < 20; ++i) names.push_back("t" + std::to_string(i));
    names.push_back("");
    TokenTable<int> table;
    // Far below the 321 names inserted, so the table has to grow while it holds entries.
    table.reserve(4);
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(table.insert(names[i], static_cast<int>(i)));
    // A second insert is refused and must leave the first value alone. Index 7 is odd and so not
    // erased below, where the loop still expects 7 and not -1.
    EXPECT_FALSE(table.insert(names[7], -1));
    EXPECT_EQ(table.size(), names.size());
    // Takes out the 161 names at even indexes and leaves 160. Erasing a name that is not there
    // must change nothing, which the final size confirms.
    for (std::size_t i = 0; i < names.size(); i += 2) table.erase(names[i]);
    table.erase("absent");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int* found = table.find(names[i]);
        if (i % 2 == 0) {
            EXPECT_EQ(found, nullptr) << names[i];
        } else {
            ASSERT_NE(found, nullptr) << names[i];
            EXPECT_EQ(*found, static_cast<int>(i));
        }
    }
    // One past the last token inserted, so it shares nearly all its bytes with names that are
    // present.
    EXPECT_EQ(table.find(token('L', 'S', 300)), nullptr);
    EXPECT_TRUE(table.insert(names[0], 42));
    ASSERT_NE(table.find(names[0]), nullptr);
    EXPECT_EQ(*table.find(names[0]), 42);
    // 321 / 2 is 160 names left after erasing, plus the one put back, gives 161.
    EXPECT_EQ(table.size(), names.size() / 2 + 1);
}

// The observations of one paragraph that starts `started` (each once, in a
// paragraph whose "w:jc" is right), against a catalogue listing `listed`.
TEST(AlignmentCarrier, ObservationsFindTokensByTheirWholeName) {
    // The first three differ only in their last two digits, and the next two only in the case of
    // one hex digit, which must keep them apart.
    const std::string t1 = token('L', 'S', 1), t2 = token('L', 'S', 2), t10 = token('L', 'S', 10);
    const std::string upper = "_zqalign1_LS_00000000000000000000000A", lower = "_zqalign1_LS_00000000000000000000000a";
    struct Seen {
        std::string name;
        std::optional<std::pair<uint32_t, std::vector<int32_t>>> seen;  // none: not expected
    };
    using Record = std::pair<uint32_t, std::vector<int32_t>>;
    // A listed token that never starts still has a record, with zero starts and no codes. One
    // start in a right-aligned paragraph gives the code E.
    const Record none{0, {}}, once{1, {'E'}};
    struct Case {
        std::string what;
        std::vector<std::string> listed, started;
        std::vector<Seen> expected;
    };
    // A name has no record at all if it is not in the catalogue, if it is listed more than once,
    // or if it is not a valid token. In the last group the 36 and 38 byte names are both listed
    // and started and are still ignored.
    const Case cases[] = {
        {"equal prefixes", {t1, t2, t10}, {t2}, {{t1, none}, {t2, once}, {t10, none}}},
        {"same digits, other kind or code",
         {t1, token('R', 'E', 1), token('I', 'S', 1)},
         {token('R', 'E', 1)},
         {{t1, none}, {token('R', 'E', 1), once}, {token('I', 'S', 1), none}, {token('I', 'E', 1), std::nullopt}}},
        {"hex digits differ in case only", {upper, lower}, {lower}, {{upper, none}, {lower, once}}},
        {"not listed", {t1}, {t2, "Other"}, {{t1, none}, {t2, std::nullopt}, {"Other", std::nullopt}}},
        {"listed twice", {t1, t2, t1}, {t1, t2}, {{t1, std::nullopt}, {t2, once}}},
        {"listed three times", {t1, t1, t1}, {t1}, {{t1, std::nullopt}}},
        {"a prefix or an extension of a listed token",
         {t1, t1.substr(0, 36), t1 + "0"},
         {t1.substr(0, 36), t1 + "0"},
         {{t1, none}, {t1.substr(0, 36), std::nullopt}, {t1 + "0", std::nullopt}}},
        {"nothing listed", {}, {t1}, {{t1, std::nullopt}}},
    };
    for (const Case& c : cases) {
        std::string rows, marks;
        for (const std::string& name : c.listed) rows += bookmark_row(name);
        int id = 1;
        for (const std::string& name : c.started) marks += token_mark(name, id++);
        // The canonical mapper gives elements fixed prefixes, which is why children can be asked
        // for as "w:bookmarkStart" below.
        const auto parsed =
            tavrinel_xml::parse_complete(catalogue(rows, "1", "1"), codec_ooxml::xml::canonical_mapper());
        ASSERT_TRUE(parsed) << c.what;
        // The catalogue is the only field filled in, and Observations::make takes the names to
        // watch from it.
        Import import;
        import.catalogue = std::make_shared<const tavrinel_xml::Element>(*parsed);
        Observations o = Observations::make(import);
        const auto paragraph = tavrinel_xml::parse_complete(
            "<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:pPr><w:jc "
            "w:val=\"right\"/></w:pPr>" +
                marks + "</w:p>",
            codec_ooxml::xml::canonical_mapper());
        ASSERT_TRUE(paragraph) << c.what;
        // Each start is reported first, then record_paragraph adds the paragraph's alignment code
        // to the tokens started in it.
        for (const auto& marker : paragraph->children_named("w:bookmarkStart")) o.start(marker);
        o.record_paragraph(*paragraph);
        for (const Seen& e : c.expected) {
            const Observations::Seen* found = o.seen(e.name);
            // Asserted before the pointer is used; a name expected to have no record ends its turn
            // at the continue.
            ASSERT_EQ(found != nullptr, e.seen.has_value()) << c.what << ": " << e.name;
            if (!found) continue;
            EXPECT_EQ(found->starts, e.seen->first) << c.what << ": " << e.name;
            EXPECT_EQ(found->codes, e.seen->second) << c.what << ": " << e.name;
        }
    }
}

// Many tokens share the hashed table's buckets: each still keeps its own
// record, and a single code comes back only for the token started once.
TEST(AlignmentCarrier, ObservationsKeepThousandsOfTokensApart) {
    // All 5000 tokens are listed but only the even ones start, so half the records must stay empty
    // among neighbours that fill up.
    constexpr int TOKENS = 5000;
    std::string rows, marks;
    for (int n = 0; n < TOKENS; ++n) rows += bookmark_row(token('L', 'S', n));
    // Even n gives the odd ids 1 to 4999, so 5001 for the repeated first token does not clash.
    for (int n = 0; n < TOKENS; n += 2) marks += token_mark(token('L', 'S', n), n + 1);
    marks += token_mark(token('L', 'S', 0), TOKENS + 1);  // the first twice
    const auto parsed = tavrinel_xml::parse_complete(catalogue(rows, "1", "1"), codec_ooxml::xml::canonical_mapper());
    ASSERT_TRUE(parsed);
    Import import;
    import.catalogue = std::make_shared<const tavrinel_xml::Element>(*parsed);
    Observations o = Observations::make(import);
    const auto paragraph = tavrinel_xml::parse_complete(
        "<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + marks + "</w:p>",
        codec_ooxml::xml::canonical_mapper());
    ASSERT_TRUE(paragraph);
    for (const auto& marker : paragraph->children_named("w:bookmarkStart")) o.start(marker);
    o.record_paragraph(*paragraph);
    for (int n = 0; n < TOKENS; ++n) {
        const std::string name = token('L', 'S', n);
        const Observations::Seen* found = o.seen(name);
        ASSERT_NE(found, nullptr) << name;
        // Token 0 starts twice, token 2 once and token 3 not at all.
        const uint32_t starts = n == 0 ? 2 : n % 2 == 0 ? 1 : 0;
        EXPECT_EQ(found->starts, starts) << name;
        // One code is kept per start, even when both starts fall in the same paragraph, as for
        // token 0.
        EXPECT_EQ(found->codes.size(), starts) << name;
        // The paragraph has no w:jc, and that is recorded as the code NO_ALIGNMENT rather than as
        // nothing. With zero or two starts there is no single code, so the result is empty.
        EXPECT_EQ(o.single_code(name), starts == 1 ? std::optional<int32_t>(NO_ALIGNMENT) : std::nullopt) << name;
    }
}

// Words are matched exactly, so "Left" has no code, and neither has an empty or absent word. The
// older and newer names of a side share one code.
TEST(AlignmentCarrier, JcWordCodes) {
    const std::pair<std::optional<std::string_view>, std::optional<char>> cases[] = {
        {"left", 'S'},   {"start", 'S'},        {"right", 'E'},         {"end", 'E'},
        {"center", 'C'}, {"both", 'B'},         {"distribute", 'D'},    {"Left", {}},
        {"", {}},        {"mediumKashida", {}}, {"thaiDistribute", {}}, {std::nullopt, {}},
    };
    for (const auto& [word, code] : cases) EXPECT_EQ(carrier_token(word), code) << word.value_or("(absent)");
}

// An entity already in the text is escaped again, so unescaping once gives back the exact input.
// In the third case "<" becomes "&lt;" and not "&amp;lt;", which shows the ampersands just added
// are not escaped a second time. The apostrophe and white space pass unchanged.
TEST(AlignmentCarrier, EscapesOnlyTheFourCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"a&b", "a&amp;b"},
        {"&amp;", "&amp;amp;"},
        {"<x y=\"1\">", "&lt;x y=&quot;1&quot;&gt;"},
        {"it's\t\r\n", "it's\t\r\n"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(esc(in), out);
}

// The spaces lie between the root's tags, so the part stays well formed at any size. The total
// must be at least the length of both tags, or the unsigned subtraction wraps around.
std::string padded_part(std::size_t total) {
    const std::string head = "<Properties xmlns=\"" + CUSTOM_NS + "\">";
    const std::string tail = "</Properties>";
    return head + std::string(total - head.size() - tail.size(), ' ') + tail;
}

// The two parts differ by a single space, so only the limit can explain the different result:
// exactly the maximum is still read.
TEST(AlignmentCarrier, PartsAboveTwoMebibytesAreNotParsed) {
    EXPECT_TRUE(Properties::parse(bytes(padded_part(MAX_PROPERTIES_BYTES))));
    EXPECT_FALSE(Properties::parse(bytes(padded_part(MAX_PROPERTIES_BYTES + 1))));
}

TEST(AlignmentCarrier, MalformedOrForeignPartsAreNotParsed) {
    // In turn: a root that is never closed, a wrong root name, a root without the namespace, and
    // no bytes at all.
    const std::string cases[] = {
        "<Properties xmlns=\"" + CUSTOM_NS + "\">",
        "<Other xmlns=\"" + CUSTOM_NS + "\"/>",
        "<Properties/>",
        "",
    };
    for (const auto& c : cases) EXPECT_FALSE(Properties::parse(bytes(c))) << c;
}

TEST(AlignmentCarrier, SelfClosingRootsExpandAndCollapseBack) {
    // The optional space before "/>" must survive both ways, since the stripped part is compared
    // byte for byte with the stored one.
    for (const std::string space : {"", " "}) {
        const std::string stored = "<?xml version=\"1.0\"?>\n<Properties xmlns=\"" + CUSTOM_NS + "\"" + space + "/>";
        const auto p = Properties::parse(bytes(stored));
        ASSERT_TRUE(p) << space.size();
        const std::string expanded =
            "<?xml version=\"1.0\"?>\n<Properties xmlns=\"" + CUSTOM_NS + "\"" + space + "></Properties>";
        EXPECT_EQ(p->text, expanded);
        // The insertion point is an offset into the expanded text, just before the end tag, so new
        // properties land after any existing ones.
        EXPECT_EQ(p->insertion, expanded.rfind("</Properties>"));
        EXPECT_TRUE(p->expanded);
        EXPECT_TRUE(p->child_ranges.empty());

        std::string with = p->text;
        with.insert(p->insertion, carrier_property(2, MARKER_PROPERTY, std::string(NAMESPACE)) +
                                      carrier_property(3, CATALOGUE_PROPERTY, catalogue("")));
        // Turns the edited text back into the bytes of a part, in the form parse accepts again.
        const auto written = p->encoded(with);
        ASSERT_TRUE(written);
        const auto again = Properties::parse(*written);
        ASSERT_TRUE(again);
        // The part read again has an ordinary pair of tags, so nothing in its root tells that it
        // was once self-closing. The caller has to say so: true collapses the empty root to "/>",
        // false leaves the two tags.
        EXPECT_EQ(text(*again->stripped(true)), stored);
        EXPECT_EQ(text(*again->stripped(false)), expanded);
    }
}

TEST(AlignmentCarrier, StrippedKeepsOtherPropertiesAndTheTransport) {
    const std::string user = user_property(2, "Client", "A &amp; B") + user_property(3, "Ref", "7");
    for (const auto t : {Transport::Utf8, Transport::Utf8Bom, Transport::Utf16Le, Transport::Utf16Be}) {
        // The carrier properties come after the two user ones, and stripping must give back the
        // part's earlier bytes, mark and encoding included.
        const Custom part = custom_part(catalogue(""), user, false, t);
        const auto p = Properties::parse(bytes(part.stored));
        ASSERT_TRUE(p) << static_cast<int>(t);
        EXPECT_EQ(text(*p->stripped(false)), part.without) << static_cast<int>(t);
        // Asking for a collapse has no effect here, because the root still holds the user
        // properties.
        EXPECT_EQ(text(*p->stripped(true)), part.without) << static_cast<int>(t);
    }
}

// Anything doubtful gives no value rather than a guess. In the character data case, a carriage
// return and line feed are read as one line feed, while the reference &#13; stays a carriage
// return.
TEST(AlignmentCarrier, ValueTrustsOnlyOneWellFormedProperty) {
    const std::string ns = " xmlns=\"" + CUSTOM_NS + "\" xmlns:vt=\"" + VT_NS + "\"";
    const auto value_in = [&](const std::string& inner) -> std::optional<std::string> {
        // The lambda returns a value, so it uses EXPECT with an early return where a test body
        // would use ASSERT.
        const auto p = Properties::parse(bytes("<Properties" + ns + ">" + inner + "</Properties>"));
        EXPECT_TRUE(p) << inner;
        if (!p) return std::nullopt;
        return p->value("Q");
    };
    EXPECT_EQ(value_in(user_property(2, "Q", "a&amp;b")), "a&b");
    EXPECT_EQ(value_in(user_property(2, "Other", "x") + user_property(3, "Q", "y")), "y");
    // Two properties of the same name give nothing, even though their values agree.
    EXPECT_EQ(value_in(user_property(2, "Q", "x") + user_property(3, "Q", "x")), std::nullopt);
    // A second child beside the string rules the property out, and so does a child of another type
    // or no child at all.
    EXPECT_EQ(value_in("<property name=\"Q\"><vt:lpwstr>x</vt:lpwstr><vt:i4>1</vt:i4></property>"), std::nullopt);
    EXPECT_EQ(value_in("<property name=\"Q\"><vt:i4>1</vt:i4></property>"), std::nullopt);
    EXPECT_EQ(value_in("<property name=\"Q\"/>"), std::nullopt);
    EXPECT_EQ(value_in(""), std::nullopt);
    // Character data as a parser joins it: comments left out, sections and
    // line ends as read, text inside a nested element not the value's.
    EXPECT_EQ(value_in("<property name=\"Q\"><vt:lpwstr>a<!--c--><![CDATA[<b>]]>\r\nc&#13;</vt:lpwstr></property>"),
              "a<b>\nc\r");
    // An element nested inside the string does not spoil it: its own text "1" is dropped and the
    // pieces around it are joined.
    EXPECT_EQ(value_in("<property name=\"Q\"><vt:lpwstr>x<vt:i4>1</vt:i4>y</vt:lpwstr></property>"), "xy");
    // The strict form of the format has its own namespace for value types, and it is accepted
    // under whatever prefix the part uses.
    EXPECT_EQ(value_in("<property name=\"Q\"><s:lpwstr xmlns:s=\"http://purl.oclc.org/ooxml/officeDocument/"
                       "docPropsVTypes\">strict</s:lpwstr></property>"),
              "strict");
    // Only the unprefixed name of a property element in the part's own
    // namespace counts.
    EXPECT_EQ(value_in("<x:property xmlns:x=\"urn:other\" name=\"Q\"><vt:lpwstr>z</vt:lpwstr></x:property>"),
              std::nullopt);
    // A property element of a foreign namespace is not counted as a duplicate either, so the real
    // one after it still gives its value.
    EXPECT_EQ(value_in("<x:property xmlns:x=\"urn:other\" name=\"Q\"><vt:lpwstr>z</vt:lpwstr></x:property>" +
                       user_property(3, "Q", "y")),
              "y");
    // An attribute with a prefix belongs to that namespace, while a plain one belongs to none, so
    // p:name is not the property's name even though the prefix stands for the part's own
    // namespace.
    EXPECT_EQ(value_in("<property xmlns:p=\"" + CUSTOM_NS + "\" p:name=\"Q\"><vt:lpwstr>z</vt:lpwstr></property>"),
              std::nullopt);
    EXPECT_EQ(value_in("<vt:lpwstr name=\"Q\">z</vt:lpwstr>"), std::nullopt);
}

TEST(AlignmentCarrier, OnlyACustomPropertiesRootIsAPart) {
    const std::string vt = " xmlns:vt=\"" + VT_NS + "\"";
    const std::string property = "<property name=\"Q\"><vt:lpwstr>x</vt:lpwstr></property>";
    // The root is recognised by namespace and local name together, so the prefix op is fine, while
    // a missing or foreign namespace or the name "Props" is not.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"<Properties xmlns=\"" + CUSTOM_NS + "\"" + vt + ">" + property + "</Properties>", true},
        {"<op:Properties xmlns:op=\"" + CUSTOM_NS + "\"" + vt + "/>", true},
        {"<Properties" + vt + ">" + property + "</Properties>", false},
        {"<Properties xmlns=\"urn:other\"" + vt + ">" + property + "</Properties>", false},
        {"<Props xmlns=\"" + CUSTOM_NS + "\"/>", false},
    };
    for (const auto& [part, reads] : cases) EXPECT_EQ(Properties::parse(bytes(part)).has_value(), reads) << part;
}

// The text is the first inline, where the walk test looks for it.
Paragraph named(const std::string& text) {
    Paragraph p;
    p.inlines.push_back(Inline::Text{text, {}});
    return p;
}

std::vector<Block> story(const std::string& text) {
    return {Block(named(text))};
}

TEST(AlignmentCarrier, VisitWalksEveryStoryInOrder) {
    Document d;
    tavrinel_text_model::Section s;
    Paragraph body = named("body");
    tavrinel_text_model::Shape box;
    box.blocks = story("box");
    // The box is appended after the text, so the paragraph itself is seen before the one inside
    // its shape.
    body.inlines.push_back(Inline::Shape{std::move(box)});
    s.blocks.push_back(Block(std::move(body)));
    tavrinel_text_model::Table table;
    table.rows.resize(1);
    table.rows[0].cells.resize(2);
    table.rows[0].cells[0].blocks = story("cell1");
    table.rows[0].cells[1].blocks = story("cell2");
    s.blocks.push_back(Block(std::move(table)));
    // The even header is filled before the default one, yet default is expected first: the order
    // comes from visit and not from how the document was built.
    s.headers.even_page = story("header-even");
    s.headers.default_page = story("header-default");
    s.footers.first_page = story("footer-first");
    d.sections.push_back(std::move(s));
    // The second section shows that a section's headers and footers are visited before the next
    // section's body.
    d.sections.push_back({});
    d.sections.back().blocks = story("body2");
    // Notes are keyed by strings, so "10" sorts before "2" and note10 is expected first, although
    // it was added later.
    d.footnotes["2"] = story("note2");
    d.footnotes["10"] = story("note10");
    d.endnotes["1"] = story("endnote");
    d.footnote_separator = story("separator");
    d.comments["c"].blocks = story("comment");

    std::vector<std::string> seen;
    // Relies on every paragraph of this document beginning with a text inline; for another kind
    // the pointer would be null.
    visit(d, [&](const Paragraph& p) { seen.push_back(p.inlines[0].as<Inline::Text>()->text); });
    const std::vector<std::string> expected = {"body",        "box",          "cell1",  "cell2",  "header-default",
                                               "header-even", "footer-first", "body2",  "note10", "note2",
                                               "endnote",     "separator",    "comment"};
    EXPECT_EQ(seen, expected);
}

TEST(AlignmentCarrier, CensusCollectsBookmarkIdsAndNames) {
    Paragraph p;
    // Id 5 appears on a start and an end but is held once in the set. The end mark 9 has no start
    // and still counts as taken, while the comment's id 7 is not a bookmark id and stays out.
    p.inlines = {Inline::BookmarkStart{5, "a"}, Inline::BookmarkEnd{5}, Inline::BookmarkEnd{9},
                 Inline::CommentStart{"7"}};
    BookmarkCensus census;
    census(p);
    EXPECT_EQ(census.ids, (std::set<uint32_t>{5, 9}));
    EXPECT_EQ(census.names, (std::set<std::string, std::less<>>{"a"}));
}

TEST(AlignmentCarrier, PhysicalRowsOnlyForLeftAndRight) {
    using tavrinel_text_model::styles::Alignment;
    // Left and right name a physical side, and the row keeps that as L or R beside the token code
    // S or E. Start, center and no alignment write nothing.
    const std::pair<std::optional<Alignment>, std::string> cases[] = {
        {Alignment::Left, "<zq:style id=\"a&amp;&quot;b\" level=\"\" value=\"L\" token=\"S\"/>"},
        {Alignment::Right, "<zq:style id=\"a&amp;&quot;b\" level=\"\" value=\"R\" token=\"E\"/>"},
        {Alignment::Start, ""},
        {Alignment::Center, ""},
        {std::nullopt, ""},
    };
    for (const auto& [alignment, row] : cases) {
        // Starting with "x" shows that the row is appended and that text already there is kept,
        // also when no row is written.
        std::string out = "x";
        physical_row(out, "style", "a&\"b", "", alignment);
        EXPECT_EQ(out, "x" + row);
    }
}

TEST(AlignmentCarrier, InheritanceRowsCarryStateWireAndExtra) {
    using tavrinel_text_model::styles::Alignment;
    namespace inh = codec_ooxml::alignment_intent::inheritance;
    // The id is escaped, but the last argument is put in as it is, so it must be finished
    // attributes with a space in front. The two alignments are independent: the first gives state,
    // the second wire.
    EXPECT_EQ(inh::row("inheritStyle", "H&1", "", Alignment::Start, Alignment::Right,
                       " parent=\"\" kind=\"Paragraph\" default=\"1\""),
              "<zq:inheritStyle id=\"H&amp;1\" level=\"\" state=\"start\" wire=\"E\" parent=\"\" kind=\"Paragraph\" "
              "default=\"1\"/>");
    // The wire word folds cases together, with none, left and start all as "S" and right and end
    // as "E". The state word keeps all eight apart, so only it can restore the exact alignment.
    const std::tuple<std::optional<Alignment>, std::string_view, std::string_view> words[] = {
        {std::nullopt, "none", "S"},          {Alignment::Left, "left", "S"},
        {Alignment::Start, "start", "S"},     {Alignment::Right, "right", "E"},
        {Alignment::End, "end", "E"},         {Alignment::Center, "center", "center"},
        {Alignment::Justify, "both", "both"}, {Alignment::Distribute, "distribute", "distribute"},
    };
    for (const auto& [alignment, state, wire] : words) {
        EXPECT_EQ(inh::state_word(alignment), state);
        EXPECT_EQ(inh::wire_word(alignment), wire);
        // Two levels of optional: the outer one says whether the word is known, the inner one
        // holds the alignment. So "none" gives a known word without an alignment, which is
        // different from the unknown words below.
        EXPECT_EQ(inh::value(state), std::optional<std::optional<Alignment>>(alignment));
    }
    // A wire word is not accepted as a state, and the match is case-sensitive.
    EXPECT_EQ(inh::value("S"), std::nullopt);
    EXPECT_EQ(inh::value("Left"), std::nullopt);
}

}  // namespace TAVRINEL_FILE_LOCAL
