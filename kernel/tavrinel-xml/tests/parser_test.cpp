/*
 * Checks of the parser in its plain and complete modes, largely as tables of small inputs with the
 * result each mode must give. show() turns a tree or an error into one line of text, so a single
 * string comparison covers both outcomes, and expected() first puts the input's length in place of
 * "@END". The instantiated tables run through the two ParserCase tests; the later tests call the
 * parser and its helpers directly for limits, value caps, decoding, character checks and partial
 * parsing. Many share mapper_w, under which urn:w is written as w and other URIs stay in braces.
 */
#include "tavrinel-xml/parser.h"

#include "tavrinel-xml/detail/scan.h"
#include "tavrinel-xml/forbidden.h"
#include "tavrinel-xml/head.h"

#include "show.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tx = tavrinel_xml;
using tx::testing_support::show;

namespace TAVRINEL_FILE_LOCAL {

// The returned view points at a literal, so it stays valid for the whole run. An empty result
// makes the name keep its URI in braces, as in {urn:u}a.
std::optional<std::string_view> mapper_w(std::string_view uri) {
    if (uri == "urn:w") return "w";
    return std::nullopt;
}

// One input, the result of each mode: a tree in the form of show.h, or
// "english message@offset"; "@END" stands for the length of the input.
struct Case {
    // Becomes part of the test's name, so it may hold only ASCII letters, digits and underscores
    // and must be unique within its suite.
    std::string label;
    std::string input;
    std::string plain;
    std::string complete;
    // googletest finds this by argument-dependent lookup and shows the label as the parameter's
    // value.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }
};

// A check's outcome in the form of show(): "ok" or the error.
std::string checked(const std::expected<void, tx::XmlError>& r) {
    if (r) return "ok";
    return tx::testing_support::english(r.error().message) + "@" + std::to_string(r.error().at);
}

// Drops the tree and keeps only success or the error, so that a parse can be compared with
// check_complete, which returns no tree.
std::string checked(const tx::ParseResult& r) {
    return r ? "ok" : show(r);
}

// For the 14 bytes of <p:a p:b="1"/> the marker becomes "@14". Errors count bytes of the decoded
// text while this takes the raw length, so the marker fits only inputs whose length decoding
// leaves alone: no byte order mark, UTF-16 or CRLF.
std::string expected(std::string e, const std::string& input) {
    if (auto at = e.find("@END"); at != std::string::npos) e.replace(at, 4, "@" + std::to_string(input.size()));
    return e;
}

// Adds no state; it only names the fixture that the tables below are instantiated on.
class ParserCase : public testing::TestWithParam<Case> {};

// parse() and parse_inner() with its last argument false must give the same result, value for
// value and offset for offset.
TEST_P(ParserCase, PlainMode) {
    const Case& c = GetParam();
    EXPECT_EQ(show(tx::parse(c.input, mapper_w)), expected(c.plain, c.input));
    EXPECT_EQ(show(tx::parse_inner(c.input, mapper_w, false)), expected(c.plain, c.input));
}

TEST_P(ParserCase, CompleteMode) {
    const Case& c = GetParam();
    EXPECT_EQ(show(tx::parse_complete(c.input, mapper_w)), expected(c.complete, c.input));
    EXPECT_EQ(show(tx::parse_complete(c.input, mapper_w)), expected(c.complete, c.input));
    // The check builds no tree for the caller but must report the same message at the same offset
    // as a full parse.
    EXPECT_EQ(checked(tx::check_complete(c.input)), checked(tx::parse_complete(c.input)));
}

using namespace std::string_literals;

// For inputs on which the modes agree, whether on a tree or on an error.
Case both(std::string label, std::string input, std::string result) {
    return {label, input, result, result};
}

// Offsets count the decoded text. The three bytes of the mark are not counted, so the end tag in
// the first case is at 3 and not 6; in the last case two CRLF pairs shrink to two newlines and it
// moves from 7 to 5. Bad encoding or characters make complete mode refuse the whole input at
// offset 0, while plain mode reads U+FFFD or ignores the odd last byte. Literals with zero bytes
// need the s suffix, or they would end at the first one.
INSTANTIATE_TEST_SUITE_P(
    Encoding, ParserCase,
    testing::Values(both("utf8_bom_shifts_offsets", "\xEF\xBB\xBF<a></b>", "mismatched end tag@3"),
                    Case{"odd_utf16", "\xFF\xFE<\0a\0/\0>\0x"s, "a", "invalid encoding@0"},
                    Case{"utf16_lone_high_surrogate", "\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0"s, "a{\"\xEF\xBF\xBD\"}",
                         "invalid encoding@0"},
                    Case{"utf16_lone_low_surrogate", "\xFE\xFF\0<\0a\0>\xDC\x00\0<\0/\0a\0>"s, "a{\"\xEF\xBF\xBD\"}",
                         "invalid encoding@0"},
                    both("utf16_be_pair", "\xFE\xFF\0<\0a\0>\xD8\x3D\xDE\x00\0<\0/\0a\0>"s, "a{\"\xF0\x9F\x98\x80\"}"),
                    Case{"ill_formed_utf8", "<a>\xFF</a>", "a{\"\xEF\xBF\xBD\"}", "invalid encoding@0"},
                    Case{"control_character", "<a>\x01</a>", "a{\"\xEF\xBF\xBD\"}", "invalid XML character@0"},
                    Case{"noncharacter_fffe", "<a>\xEF\xBF\xBE</a>", "a{\"\xEF\xBF\xBD\"}", "invalid XML character@0"},
                    both("xml_declaration_encoding_ignored",
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>", "a{\"\xC3\xA9\"}"),
                    both("line_ends_normalised", "<a>x\r\ny\rz</a>", "a{\"x\ny\nz\"}"),
                    both("removed_carriage_returns_shift_offsets", "<a>\r\n\r\n</b>", "mismatched end tag@5")),
    [](const auto& info) { return info.param.label; });

// A tag's declarations apply to the entire tag, even to names written before them, so prefixes can
// be judged only once the tag is read. That is why these faults are reported at the tag's end,
// which is "@END" when the tag is the whole input. Where complete mode refuses an unbound prefix,
// plain mode drops it from an element name but keeps it on an attribute: <p:a p:b="1"/> reads as
// a[p:b=1]. A name with two colons is split at the first, so p:a:b becomes w:a:b.
INSTANTIATE_TEST_SUITE_P(
    Names, ParserCase,
    testing::Values(
        both("default_namespace_mapped", "<p xmlns=\"urn:w\"/>", "w:p"),
        both("other_prefix_same_uri", "<q:p xmlns:q=\"urn:w\"/>", "w:p"),
        both("unknown_uri_in_braces", "<a xmlns=\"urn:u\" b=\"1\"><c/></a>", "{urn:u}a[b=1]{{urn:u}c}"),
        both("no_namespace", "<a/>", "a"),
        both("default_undeclared_again", "<a xmlns=\"urn:u\"><b xmlns=\"\"/></a>", "{urn:u}a{b}"),
        both("declaration_after_use", "<q:a q:x=\"1\" xmlns:q=\"urn:w\"/>", "w:a[w:x=1]"),
        both("prefix_bound_to_empty_uri", "<q:a xmlns:q=\"\" q:x=\"1\"/>", "a[x=1]"),
        Case{"undeclared_prefixes", "<p:a p:b=\"1\"/>", "a[p:b=1]", "unbound namespace prefix@END"},
        Case{"undeclared_attribute_prefix", "<a p:b=\"1\"/>", "a[p:b=1]", "unbound attribute prefix@END"},
        Case{"undeclared_prefix_in_end_tag", "<p:a></p:a>", "a", "unbound namespace prefix@5"},
        both("xml_attributes_keep_names", "<a xml:space=\"preserve\" xml:lang=\"en\"/>",
             "a[xml:space=preserve xml:lang=en]"),
        both("declarations_not_kept", "<a xmlns=\"urn:u\" xmlns:p=\"urn:p\" p:c=\"2\"/>", "{urn:u}a[{urn:p}c=2]"),
        both("scope_ends_with_element", "<r><a xmlns=\"urn:w\"/><a/></r>", "r{w:a,a}"),
        both("first_character_free", "<1a -b=\"1\"/>", "1a[-b=1]"),
        both("unicode_letters_and_marks", "<\xC3\xA9\xC2\xB7\xCC\x81/>", "\xC3\xA9\xC2\xB7\xCC\x81"),
        both("unicode_space_between_attributes", "<a\xC2\xA0x=\"1\"\xE3\x80\x80y=\"2\"/>", "a[x=1 y=2]"),
        both("attributes_without_space", "<a x=\"1\"y='2'/>", "a[x=1 y=2]"),
        both("end_tag_with_spaces", "<a></ a >", "a"),
        Case{"prefix_starting_with_digit", "<1x:a xmlns:1x=\"urn:w\"/>", "w:a", "invalid namespace prefix@END"},
        Case{"declared_prefix_with_colon", "<a xmlns::x=\"urn:w\"/>", "a", "invalid namespace prefix@END"},
        Case{"declared_prefix_starting_with_digit", "<a xmlns:1x=\"urn:w\"/>", "a", "invalid namespace prefix@END"},
        Case{"empty_declared_prefix", "<a xmlns:=\"urn:w\"/>", "w:a", "invalid namespace prefix@END"},
        Case{"empty_prefix", "<:a/>", "a", "invalid namespace prefix@END"},
        Case{"two_colons", "<p:a:b xmlns:p=\"urn:w\"/>", "w:a:b", "invalid namespace prefix@END"},
        Case{"attribute_prefix_starting_with_digit", "<a 1x:b=\"1\" xmlns:1x=\"urn:w\"/>", "a[w:b=1]",
             "invalid namespace prefix@END"},
        both("prefix_starting_with_underscore", "<_p:a xmlns:_p=\"urn:w\"/>", "w:a"),
        both("prefix_starting_with_letter_of_any_script", "<\xD0\xB6:a xmlns:\xD0\xB6=\"urn:w\"/>", "w:a")),
    [](const auto& info) { return info.param.label; });

// End tags that match the open element as written and those that only
// nearly do: space inside, a longer or shorter name, the text ending early.
INSTANTIATE_TEST_SUITE_P(
    EndTagsNearlyMatching, ParserCase,
    testing::Values(both("exact", "<p:a xmlns:p=\"urn:w\"><b>x</b></p:a>", "w:a{b{\"x\"}}"),
                    both("space_before_close", "<ab><c></c ></ab>", "ab{c}"),
                    both("tab_after_slash", "<ab></\tab>", "ab"),
                    both("longer_name", "<ab></abc>", "mismatched end tag@4"),
                    both("shorter_name", "<abc></ab>", "mismatched end tag@5"),
                    both("name_then_other_bytes", "<ab></ab x>", "mismatched end tag@4"),
                    both("same_length_other_name", "<ab></ac>", "mismatched end tag@4"),
                    Case{"name_at_text_end", "<r><ab></ab", "r{ab}", "truncated end tag@7"},
                    Case{"close_bracket_at_text_end", "<r><ab></ab>", "r{ab}", "unclosed element@12"},
                    both("non_ascii_name", "<\xC3\xA9t\xC3\xA9></\xC3\xA9t\xC3\xA9>", "\xC3\xA9t\xC3\xA9"),
                    both("stray_after_root", "<a></a></a>", "stray end tag@7"),
                    both("text_right_after", "<r><a></a>tail</r>", "r{a,\"tail\"}")),
    [](const auto& info) { return info.param.label; });

// A tag's prefixes are remembered until the bindings change: each case
// mixes more prefixes than are remembered, rebinds one in use, or uses
// prefixes and names that agree in all but a middle byte.
INSTANTIATE_TEST_SUITE_P(
    PrefixSwitches, ParserCase,
    testing::Values(
        both("five_prefixes_in_turn",
             "<a:r xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" xmlns:c=\"urn:c\" xmlns:d=\"urn:d\" xmlns:e=\"urn:e\">"
             "<b:x c:y=\"1\"/><d:x e:y=\"2\"/><a:x b:y=\"3\"/><e:x a:y=\"4\"/><c:x d:y=\"5\"/></a:r>",
             "{urn:a}r{{urn:b}x[{urn:c}y=1],{urn:d}x[{urn:e}y=2],{urn:a}x[{urn:b}y=3],{urn:e}x[{urn:a}y=4],"
             "{urn:c}x[{urn:d}y=5]}"),
        both("rebound_inside_then_restored",
             "<p:r xmlns:p=\"urn:a\"><p:x/><p:x xmlns:p=\"urn:w\"><p:y p:z=\"1\"/></p:x><p:x p:z=\"2\"/></p:r>",
             "{urn:a}r{{urn:a}x,w:x{w:y[w:z=1]},{urn:a}x[{urn:a}z=2]}"),
        both("rebound_on_the_tag_itself", "<p:r xmlns:p=\"urn:a\"><p:x p:z=\"1\" xmlns:p=\"urn:w\"/><p:x/></p:r>",
             "{urn:a}r{w:x[w:z=1],{urn:a}x}"),
        Case{"unbound_after_scope_ends", "<r><p:x xmlns:p=\"urn:w\"/><p:x/></r>", "r{w:x,x}",
             "unbound namespace prefix@31"},
        both("short_prefixes_differing_in_the_middle",
             "<aba:r xmlns:aba=\"urn:a\" xmlns:aca=\"urn:c\"><aca:x aba:y=\"1\"/><aba:x aca:y=\"2\"/></aba:r>",
             "{urn:a}r{{urn:c}x[{urn:a}y=1],{urn:a}x[{urn:c}y=2]}"),
        both(
            "prefixes_of_eight_differing_in_the_middle",
            "<abcdefgh:r xmlns:abcdefgh=\"urn:a\" xmlns:abcXefgh=\"urn:c\"><abcXefgh:x abcdefgh:y=\"1\"/></abcdefgh:r>",
            "{urn:a}r{{urn:c}x[{urn:a}y=1]}"),
        both("long_prefixes_differing_in_the_middle",
             "<abcdefghXabcdefgh:r xmlns:abcdefghXabcdefgh=\"urn:a\" xmlns:abcdefghYabcdefgh=\"urn:c\">"
             "<abcdefghYabcdefgh:x abcdefghXabcdefgh:y=\"1\"/></abcdefghXabcdefgh:r>",
             "{urn:a}r{{urn:c}x[{urn:a}y=1]}"),
        both("prefixes_sharing_a_beginning", "<p:r xmlns:p=\"urn:a\" xmlns:pp=\"urn:c\"><pp:x p:y=\"1\"/></p:r>",
             "{urn:a}r{{urn:c}x[{urn:a}y=1]}"),
        both("names_of_twelve_differing_in_the_middle",
             "<w:r xmlns:w=\"urn:w\" w:abcdefghijkl=\"1\" w:abcdeXghijkl=\"2\" abcdefghijkl=\"3\" abcdeXghijkl=\"4\">"
             "<w:abcdefghijkl/><w:abcdeXghijkl/><abcdefghijkl/><abcdeXghijkl/></w:r>",
             "w:r[w:abcdefghijkl=1 w:abcdeXghijkl=2 abcdefghijkl=3 abcdeXghijkl=4]"
             "{w:abcdefghijkl,w:abcdeXghijkl,abcdefghijkl,abcdeXghijkl}"),
        both("names_of_sixteen_and_seventeen_differing_in_the_middle",
             "<r abcdefghijklmnop=\"1\" abcdefgXijklmnop=\"2\" abcdefghijklmnopq=\"3\" abcdefghXjklmnopq=\"4\"/>",
             "r[abcdefghijklmnop=1 abcdefgXijklmnop=2 abcdefghijklmnopq=3 abcdefghXjklmnopq=4]"),
        Case{"duplicate_long_names", "<r abcdefghijkl=\"1\" abcdefghijkl=\"2\"/>", "r[abcdefghijkl=1 abcdefghijkl=2]",
             "duplicate attribute@0"}),
    [](const auto& info) { return info.param.label; });

// Name runs of every length around the four-byte steps, ended by the text's
// end, an ASCII stop, a letter past ASCII (which goes on) or a space past
// ASCII (which stops), from several starting places; the run is the one
// name_char gives character by character.
TEST(NameEnd, RunsAroundTheAsciiSteps) {
    // The slow reference: name_char gives the byte length of the name character at a position, or
    // 0 where none stands, and the loop adds these up until the run stops.
    auto by_characters = [](std::string_view text, std::size_t pos) {
        while (pos < text.size()) {
            std::size_t n = tx::chars::name_char(text, pos);
            if (n == 0) break;
            pos += n;
        }
        return pos;
    };
    // The leading "<" characters only move the start away from offset 0. Lengths 0 to 10 cover
    // runs shorter than one four-byte step, exact multiples, and up to two steps with a remainder.
    for (std::size_t lead = 0; lead < 3; ++lead)
        for (std::size_t length = 0; length < 11; ++length)
            for (std::string_view end : {"", "=", " x", ">", "\xC3\xA9ab", "\xC2\xA0ab", "a\xC3\xA9-1:2.3_4 "}) {
                std::string text = std::string(lead, '<') + std::string(length, 'n') + std::string(end);
                EXPECT_EQ(tx::chars::name_end(text, lead), by_characters(text, lead))
                    << "lead " << lead << " length " << length << " end " << end;
            }
    // Eight ASCII letters, two bytes of é and three more letters make 13, where ">" stops the run.
    // In the next check the no-break space is no name character, so the run ends at 3.
    EXPECT_EQ(tx::chars::name_end("abcdefgh\xC3\xA9ijk>", 0), 13u);
    EXPECT_EQ(tx::chars::name_end("abc\xC2\xA0", 0), 3u);
}

// An element's name repeated after its binding's table has grown with many
// attribute names in between, and bindings added meanwhile.
TEST(RepeatedElementNames, SurviveGrowthInBetween) {
    // The element p:same is written three times: before the many attributes, right after them, and
    // after twenty more bindings. Each must still read as w:same.
    std::string input = "<p:r xmlns:p=\"urn:w\"><p:same/><x";
    std::string attrs;
    // The expected list is built beside the input. All but the first entry get a leading space,
    // giving "w:a0=1 w:a1=1" and so on.
    for (int i = 0; i < 40; ++i) {
        input += " p:a" + std::to_string(i) + "=\"1\"";
        attrs += (i ? " w:a" : "w:a") + std::to_string(i) + "=1";
    }
    input += "/><p:same/>";
    // Twenty different prefixes are bound to the same URI, so each of these elements must come out
    // as plain w:y.
    for (int i = 0; i < 20; ++i) input += "<q" + std::to_string(i) + ":y xmlns:q" + std::to_string(i) + "=\"urn:w\"/>";
    input += "<p:same/></p:r>";
    std::string tree = "w:r{w:same,x[" + attrs + "],w:same";
    for (int i = 0; i < 20; ++i) tree += ",w:y";
    tree += ",w:same}";
    for (bool complete : {false, true}) EXPECT_EQ(show(tx::parse_inner(input, mapper_w, complete)), tree);
}

// The default namespace's binding has the empty prefix, which is never a
// valid written one: ":a" stays refused under it.
INSTANTIATE_TEST_SUITE_P(
    EmptyPrefixUnderDefaultNamespace, ParserCase,
    testing::Values(Case{"element", "<:a xmlns=\"urn:w\"/>", "w:a", "invalid namespace prefix@END"},
                    Case{"attribute", "<a xmlns=\"urn:w\" :b=\"1\"/>", "w:a[w:b=1]", "invalid namespace prefix@END"},
                    Case{"attribute_under_outer_declaration", "<r xmlns=\"urn:w\"><a :b=\"1\"/></r>", "w:r{w:a[w:b=1]}",
                         "invalid namespace prefix@28"}),
    [](const auto& info) { return info.param.label; });

// Complete mode reports the start of the text run, not the ampersand: in "<a>ok<b/>x&bad;</a>" the
// run begins at 9. Plain mode removes a reference it can't resolve if a semicolon closes it after
// at most 32 bytes, and otherwise keeps the ampersand as text. The number 4294967361 is 2^32 + 65,
// so arithmetic that wrapped at 32 bits would turn it into "A"; it has to be refused instead. A
// plus sign before the digits is accepted and a minus sign is not.
INSTANTIATE_TEST_SUITE_P(
    References, ParserCase,
    testing::Values(
        both("known_references", "<a>&amp;&lt;&gt;&quot;&apos;&#65;&#x41;&#+65;&#x+41;</a>", "a{\"&<>\"'AAAA\"}"),
        Case{"upper_case_x", "<a>&#X41;</a>", "a{\"A\"}", "invalid character reference@3"},
        Case{"unknown_entity_removed", "<a>x&nbsp;y</a>", "a{\"xy\"}", "invalid character reference@3"},
        Case{"empty_reference_removed", "<a>x&;y</a>", "a{\"xy\"}", "invalid character reference@3"},
        Case{"minus_sign", "<a>&#-65;</a>", "a", "invalid character reference@3"},
        Case{"no_digits", "<a>&#x;</a>", "a", "invalid character reference@3"},
        Case{"ampersand_alone", "<a>Tom & Jerry</a>", "a{\"Tom & Jerry\"}", "invalid character reference@3"},
        Case{"name_over_32_bytes", "<a>&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;</a>",
             "a{\"&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;\"}", "invalid character reference@3"},
        Case{"name_of_32_bytes_removed", "<a>&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;</a>", "a",
             "invalid character reference@3"},
        Case{"reference_to_control", "<a>&#1;</a>", "a{\"\xEF\xBF\xBD\"}", "invalid character reference@3"},
        Case{"reference_to_surrogate", "<a>&#xD800;</a>", "a", "invalid character reference@3"},
        Case{"reference_over_32_bits", "<a>&#4294967361;</a>", "a", "invalid character reference@3"},
        Case{"reference_above_unicode", "<a>&#x110000;</a>", "a", "invalid character reference@3"},
        Case{"second_run_reported", "<a>ok<b/>x&bad;</a>", "a{\"ok\",b,\"x\"}", "invalid character reference@9"},
        // The commonest references are matched as one word: near misses and
        // ones cut off by the run's end are still refused.
        Case{"quot_without_semicolon", "<a>x&quot</a>", "a{\"x&quot\"}", "invalid character reference@3"},
        Case{"quo_at_run_end", "<a>x&quo</a>", "a{\"x&quo\"}", "invalid character reference@3"},
        Case{"lt_at_run_end", "<a>x&lt</a>", "a{\"x&lt\"}", "invalid character reference@3"},
        Case{"quot_lengthened", "<a>x&quoty;</a>", "a{\"x\"}", "invalid character reference@3"},
        Case{"bad_after_word_matches", "<a>&quot;&lt;&gt;&bad;</a>", "a{\"\"<>\"}", "invalid character reference@3"},
        both("attribute_tab_and_newline_become_spaces", "<a x=\"1\t2\n3\" y=\"&#9;&#10;\"/>", "a[x=1 2 3 y=\t\n]"),
        both("attribute_crlf_becomes_one_space", "<a x=\"1\r\n2\"/>", "a[x=1 2]"),
        both("text_keeps_tabs", "<a>\t&#9;</a>", "a{\"\t\t\"}")),
    [](const auto& info) { return info.param.label; });

// Plain mode recovers from input that ends early by closing whatever is open, and keeps only the
// first root; a mismatched or stray end tag and a missing root stop both modes. Offsets depend on
// the fault: cut-off markup is reported where it begins, an unclosed element at the end of the
// input, as with 6 for "<a><b>", but at the start of the final text when there is some, as with 3
// for "<a>text". Comments and CDATA sections don't split text, so "x<!--c-->y" is the one string
// "xy".
INSTANTIATE_TEST_SUITE_P(
    Markup, ParserCase,
    testing::Values(both("comment_joins_text", "<a>x<!--c-->y</a>", "a{\"xy\"}"),
                    both("cdata_joins_text_verbatim", "<a>x<![CDATA[<&amp;>]]>y</a>", "a{\"x<&amp;>y\"}"),
                    both("whitespace_text_kept", "<a> <b/>\n</a>", "a{\" \",b,\"\n\"}"),
                    both("shortest_instruction", "<?><a/>", "a"), both("shortest_comment", "<!--><a/>", "a"),
                    both("misc_around_root", "<?xml version=\"1.0\"?>\n<!-- c -->\n<a/>\n<?pi?>\n", "a"),
                    both("only_misc", "  <!-- c --> <?pi x?>\n", "no root element@0"),
                    both("empty_input", "", "no root element@0"),
                    Case{"doctype_with_internal_subset", "<!DOCTYPE r [<!ENTITY e \"x>y\">]><r/>", "r",
                         "DTD not supported@0"},
                    Case{"doctype_unterminated", "<a/><!DOCTYPE r [", "a", "DTD not supported@4"},
                    Case{"two_roots", "<r/><r/>", "r", "multiple roots@4"},
                    Case{"first_root_wins", "<a/><b><c/></b>", "a", "multiple roots@4"},
                    both("mismatched_end_tag", "<a></b>", "mismatched end tag@3"),
                    both("prefix_must_match_as_written", "<p:a xmlns:p=\"urn:w\"></q:a>", "mismatched end tag@21"),
                    both("stray_end_tag", "<a/></b>", "stray end tag@4"),
                    Case{"truncated_instruction", "<a/><?pi", "a", "truncated processing instruction@4"},
                    Case{"truncated_comment", "<a/><!-- x", "a", "truncated comment@4"},
                    Case{"cdata_outside_root", "<![CDATA[x]]><a/>", "a", "invalid CDATA@0"},
                    Case{"cdata_unterminated", "<a><![CDATA[x", "a{\"x\"}", "invalid CDATA@3"},
                    Case{"truncated_end_tag", "<a></a", "a", "truncated end tag@3"},
                    Case{"text_before_root", "x<a/>", "a", "text outside root@0"},
                    Case{"text_after_root", "<a/>y", "a", "text outside root@4"},
                    both("unicode_space_outside_root", "\xC2\xA0<a/>\xE2\x80\xA8", "a"),
                    Case{"unclosed_elements", "<a><b>", "a{b}", "unclosed element@6"},
                    Case{"unclosed_with_final_text", "<a>text", "a{\"text\"}", "unclosed element@3"},
                    Case{"truncated_start_tag_after_attribute", "<a x=\"1\"", "a[x=1]", "truncated start tag@0"},
                    Case{"truncated_start_tag_after_name", "<r><a", "r{a}", "truncated start tag@3"}),
    [](const auto& info) { return info.param.label; });

// Broken syntax stops both modes, with the offset of the attribute or character at fault. A bad
// value or a name repeated as written is refused in complete mode only, at the tag's "<". Names
// that become equal only after their prefixes are resolved are found later, so they are reported
// at the tag's end: with p bound to the empty URI, p:x and x are the same name. Plain mode keeps
// both duplicates in their written order.
INSTANTIATE_TEST_SUITE_P(
    Attributes, ParserCase,
    testing::Values(both("bare_less_than", "<a>x<", "invalid element name@4"),
                    both("space_after_less_than", "<a>< b/></a>", "invalid element name@3"),
                    both("attribute_without_name", "<a =\"1\"/>", "invalid attribute@3"),
                    both("slash_not_closing", "<a x=\"1\"/ >", "invalid attribute@8"),
                    both("missing_equals", "<a x/>", "missing '='@3"),
                    both("missing_equals_before_next", "<a b=\"\" x y=\"1\"/>", "missing '='@8"),
                    both("unquoted_value", "<a x=1/>", "unquoted attribute@3"),
                    both("value_at_end_of_text", "<a x=", "unquoted attribute@3"),
                    both("unterminated_value", "<a x=\"1/>", "unterminated attribute@3"),
                    both("quote_kinds", "<a x='\"' y=\"'\"/>", "a[x=\" y=']"),
                    Case{"less_than_in_value", "<r><a x=\"<\"/></r>", "r{a[x=<]}", "invalid attribute value@3"},
                    Case{"bad_reference_in_value", "<a x=\"&bogus;\"/>", "a[x=]", "invalid attribute value@0"},
                    Case{"repeated_written_name", "<a x=\"1\" x=\"2\"/>", "a[x=1 x=2]", "duplicate attribute@0"},
                    Case{"repeated_formed_name", "<a xmlns:p=\"u\" xmlns:q=\"u\" p:x=\"1\" q:x=\"2\"/>",
                         "a[{u}x=1 {u}x=2]", "duplicate attribute@END"},
                    Case{"formed_equals_unprefixed", "<a p:x=\"1\" x=\"2\" xmlns:p=\"\"/>", "a[x=1 x=2]",
                         "duplicate attribute@END"},
                    Case{"repeated_declaration", "<a xmlns:p=\"u\" xmlns:p=\"v\"/>", "a", "duplicate attribute@0"}),
    [](const auto& info) { return info.param.label; });

// ---------------------------------------------------------------------------

std::string nested(int depth, bool leaf) {
    // The optional leaf sits one level below the deepest <e> but is an empty-element tag, so it
    // needs no end tag.
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<e>";
    if (leaf) s += "<leaf/>";
    for (int i = 0; i < depth; ++i) s += "</e>";
    return s;
}

// The limit counts elements that are open at once. 256 nested ones pass, and an empty leaf inside
// the deepest also passes because it never stays open. The 257th start tag is refused, and the
// offset is the end of that tag: 257 tags of three bytes, 771.
TEST(Limits, OpenElements) {
    for (bool complete : {false, true}) {
        EXPECT_TRUE(tx::parse_inner(nested(256, false), {}, complete));
        EXPECT_TRUE(tx::parse_inner(nested(256, true), {}, complete));  // a level-257 leaf
        auto deep = tx::parse_inner(nested(257, false), {}, complete);
        ASSERT_FALSE(deep);
        EXPECT_EQ(deep.error(), (tx::XmlError{tx::messages::LIMITS_EXCEEDED, 257 * 3}));
    }
}

TEST(Limits, StartTagsCountedInPlainModeEvenWhenDropped) {
    // Later roots are dropped in plain mode, which keeps this test small.
    std::string doc = "<r>";
    // Counting starts at 1 because the root is itself a start tag, which brings the document to
    // exactly the maximum.
    for (std::uint64_t i = 1; i < tx::MAX_START_TAGS; ++i) doc += "<b/>";
    doc += "</r>";
    EXPECT_TRUE(tx::parse(doc));
    // One tag more goes over the limit, and the error points just past it, at the document's end.
    doc += "<c/>";
    auto over = tx::parse(doc);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), (tx::XmlError{tx::messages::LIMITS_EXCEEDED, doc.size()}));
}

// An empty part read into an empty vector has no address at all.
TEST(Limits, EmptyInputWithoutAnAddress) {
    // data() of an empty vector may be null. Both modes must then return an error, as a document
    // needs a root, and must not read through the pointer.
    std::vector<char> none;
    std::string_view empty(none.data(), 0);
    EXPECT_FALSE(tx::parse_complete(empty).has_value());
    EXPECT_FALSE(tx::parse(empty).has_value());
}

// The document is broken on purpose, ending in </w:x> where w:p is open, so that there is an error
// offset to compare. ASCII characters take two bytes in UTF-16 and one in UTF-8, so an offset
// counted in raw input bytes would differ from the expected one.
TEST(Encoding, Utf16ParsesLikeUtf8AndReportsUtf8Offsets) {
    std::u16string doc = u"<w:p xmlns:w=\"urn:w\" a=\"\u00E9\">\U0001F600</w:x>";
    for (bool little : {true, false}) {
        // The byte order mark tells the decoder which order follows. The loop then writes each
        // 16-bit unit low or high byte first, surrogates included, as they are ordinary units
        // here.
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t u : doc) {
            char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
            bytes += little ? std::string{lo, hi} : std::string{hi, lo};
        }
        std::string utf8 = tavrinel_unicode::utf::from_utf16(doc);
        for (bool complete : {false, true}) {
            auto r16 = tx::parse_inner(bytes, mapper_w, complete);
            auto r8 = tx::parse_inner(utf8, mapper_w, complete);
            ASSERT_FALSE(r16);
            EXPECT_EQ(r16.error(), r8.error());
            // Ties the offset to a place in the UTF-8 text itself, beyond the two results merely
            // agreeing.
            EXPECT_EQ(r16.error().at, utf8.find("</w:x>"));
        }
    }
}

// The lambda counts through a captured reference, so calls has to outlive every parse that uses
// the mapper. The input holds two different URIs; two calls are the least that can map both, and
// asking again for a URI is allowed.
TEST(Mapper, CalledWithUriAndNotStored) {
    int calls = 0;
    tx::PrefixMapper counting = [&](std::string_view uri) -> std::optional<std::string_view> {
        ++calls;
        return uri == "urn:w" ? std::optional<std::string_view>("w") : std::nullopt;
    };
    auto r = tx::parse_complete("<a xmlns=\"urn:w\" xmlns:o=\"urn:o\"><b o:c=\"1\"/><b/></a>", counting);
    ASSERT_TRUE(r);
    EXPECT_EQ(show(*r), "w:a{w:b[{urn:o}c=1],w:b}");
    EXPECT_GE(calls, 2);
}

// One text or attribute value may hold at most the cap, counted after line
// ends and references are decoded and after adjacent text and CDATA runs are
// joined; both modes refuse a longer one where it starts. The cap is small
// here so the cases stay small; the default of 256 MiB takes the same path.
TEST(ValueCap, TextAndAttributeValues) {
    // Small enough to count by eye: "1234567&amp;" is twelve bytes as written but eight once
    // decoded, so it is accepted, while "12345678&amp;" decodes to nine.
    constexpr std::size_t cap = 8;
    struct CapCase {
        const char* label;
        std::string input;
        std::string result;  // both modes
    };
    // In the joined case the text starts at 3, but the error is at 8, where the CDATA section
    // begins that takes the total from five bytes to nine. A child element between two texts ends
    // the count, so five bytes and four bytes around <b/> both fit. Namespace URIs are held to the
    // same cap although declarations are not kept in the tree.
    const CapCase cases[] = {
        {"text at the cap", "<a>12345678</a>", "a{\"12345678\"}"},
        {"text over the cap", "<a>123456789</a>", "value too large@3"},
        {"references shorten a long run", "<a>1234567&amp;</a>", "a{\"1234567&\"}"},
        {"references still too long", "<a>12345678&amp;</a>", "value too large@3"},
        {"carriage returns shorten a run", "<a>1234567\r\n</a>", "a{\"1234567\n\"}"},
        {"text and CDATA joined", "<a>12345<![CDATA[6789]]></a>", "value too large@8"},
        {"text on both sides of a child", "<a>12345<b/>6789</a>", "a{\"12345\",b,\"6789\"}"},
        {"attribute at the cap", "<a x=\"12345678\"/>", "a[x=12345678]"},
        {"attribute over the cap", "<a x=\"123456789\"/>", "value too large@3"},
        {"attribute shortened by references", "<a x=\"1234567&lt;\"/>", "a[x=1234567<]"},
        {"attribute over the cap after references", "<a x=\"12345678&lt;\"/>", "value too large@3"},
        {"namespace URI over the cap", "<a xmlns:p=\"urn:123456789\"/>", "value too large@3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(tx::parse(c.input, mapper_w, cap)), c.result) << c.label << " (plain)";
        EXPECT_EQ(show(tx::parse_complete(c.input, mapper_w, cap)), c.result) << c.label << " (complete)";
        // The check takes the same cap and has to agree with the parse on every case, accepted or
        // refused.
        EXPECT_EQ(checked(tx::check_complete(c.input, cap)), checked(tx::parse_complete(c.input, mapper_w, cap)))
            << c.label << " (check)";
    }
    // 256 shifted left by 20 is 268,435,456 bytes, or 256 MiB.
    EXPECT_EQ(tx::MAX_VALUE_BYTES, std::size_t{256} << 20);
}

// Attributes are held to their own cap whatever the caller's value cap, and
// a value stored longer than the cap is decoded a slice at a time: a
// reference or a line end astride a slice's end decodes as it does anywhere.
TEST(ValueCap, AttributesHaveTheirOwnCapAndDecodeInSlices) {
    // These cases leave the value cap at its default, so the refusals come from the attribute
    // limit.
    const std::size_t max = tx::MAX_ATTRIBUTE_BYTES;
    const auto tag = [](const std::string& value) { return "<a x=\"" + value + "\"/>"; };
    struct Case {
        const char* label;
        std::string value;
        bool accepted;
    };
    // The limit applies to the decoded value. max - 1 letters and "&amp;" are written in max + 4
    // bytes but decode to exactly max, which passes; with one letter more the result is max + 1
    // and is refused.
    const Case cases[] = {
        {"at the cap", std::string(max, 'a'), true},
        {"one over", std::string(max + 1, 'a'), false},
        {"over, shortened to the cap", std::string(max - 1, 'a') + "&amp;", true},
        {"over, shortened to one over", std::string(max, 'a') + "&amp;", false},
    };
    for (const auto& c : cases) {
        const auto r = tx::parse(tag(c.value), mapper_w);
        EXPECT_EQ(r.has_value(), c.accepted) << c.label;
        if (!c.accepted) EXPECT_EQ(show(r), "value too large@3") << c.label;
    }
    // Slices are 64 KiB; every place of a reference and of a CRLF around the
    // first slice's end, against the same value under a cap it stays within.
    constexpr std::size_t slice = std::size_t{64} << 10;
    for (const char* piece : {"&amp;", "&#x10000;", "\r\n", "&#65;\r"}) {
        // Runs from 40 bytes before the slice's end to 2 after it, 65496 to 65538, so each piece
        // is tried wholly before the boundary, astride it at every possible split, and after it.
        for (std::size_t at = slice - 40; at <= slice + 2; ++at) {
            std::string value(slice + 100, 'b');
            value.replace(at, 0, piece);
            const std::string input = tag(value);
            const auto whole = tx::parse(input, mapper_w);
            // The cap is one byte below the written length, so the value counts as too long until
            // it is decoded. Every piece shrinks by at least one byte, as a CRLF does from two
            // bytes to one, so the decoded value fits and must equal the one read under the
            // default cap.
            const auto sliced = tx::parse(input, mapper_w, value.size() - 1);
            ASSERT_TRUE(whole && sliced) << piece << " at " << at;
            EXPECT_EQ(whole->attr("x"), sliced->attr("x")) << piece << " at " << at;
        }
    }
}

// Text is unescaped eight bytes at a time: references, bare ampersands and
// attribute tabs and line ends at every place in and across a word.
TEST(References, AtEveryPlaceInAWord) {
    // The two results differ only for a raw tab or newline, which becomes a space in an attribute.
    // Written as &#9;, the tab survives in both.
    struct Piece {
        std::string written, text, attribute;
    };
    const Piece pieces[] = {
        {"&lt;", "<", "<"},
        {"&gt;", ">", ">"},
        {"&amp;", "&", "&"},
        {"&quot;", "\"", "\""},
        {"&apos;", "'", "'"},
        {"&#65;", "A", "A"},
        {"&#x10000;", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
        {"&bad;", "", ""},
        {"& x", "& x", "& x"},
        {"&", "&", "&"},
        {"\t", "\t", " "},
        {"\n", "\n", " "},
        {"&lt", "&lt", "&lt"},
        {"&#9;", "\t", "\t"},
    };
    for (const Piece& piece : pieces)
        for (std::size_t before = 0; before <= 17; ++before)
            for (const std::size_t after : {0, 1, 7, 8, 9}) {
                // The piece stands twice in each input, with 0 to 9 letters between, so one pass
                // has to get past the first and still find the second. With six letters in front,
                // "&lt;" covers bytes 6 to 9 and so crosses the first eight-byte boundary.
                const std::string lead(before, 'x'), tail(after, 'y');
                const std::string raw = lead + piece.written + tail + piece.written;
                const std::string text = lead + piece.text + tail + piece.text;
                const std::string attribute = lead + piece.attribute + tail + piece.attribute;
                const auto quoted = [](const std::string& v) { return "\"" + v + "\""; };
                // A removed reference with no letters around it leaves no text at all, and show()
                // then prints a bare "a" without braces.
                EXPECT_EQ(show(tx::parse("<a>" + raw + "</a>")), text.empty() ? "a" : "a{" + quoted(text) + "}")
                    << piece.written << " after " << before;
                // An attribute keeps its quotes outside: a double quote inside
                // one is only ever a reference.
                EXPECT_EQ(show(tx::parse("<a v='" + raw + "'/>")), "a[v=" + attribute + "]")
                    << piece.written << " after " << before;
                // Appended to strings with and without room of their own.
                for (const std::string prefix : {"", "ab", "a prefix past the inline room"}) {
                    // unescape() appends, so what the string already holds must survive. The
                    // string is set back to the prefix before the second mode, or the first result
                    // would be counted in.
                    std::string out = prefix;
                    tx::unescape(raw, tx::UnescapeMode::Text, out);
                    EXPECT_EQ(out, prefix + text) << piece.written << " after " << before;
                    out = prefix;
                    tx::unescape(raw, tx::UnescapeMode::Attribute, out);
                    EXPECT_EQ(out, prefix + attribute) << piece.written << " after " << before;
                }
            }
}

// The two forms are compared character for character, Russian part included, so a change to the
// message text, the offset's wording or the field names shows up here.
TEST(XmlErrorText, DisplayAndDebugForms) {
    tx::XmlError e{tx::messages::STRAY_END_TAG, 42};
    EXPECT_EQ(e.display(), "XML: лишний закрывающий тег / stray end tag (байт / byte 42)");
    std::ostringstream os;
    os << e;
    EXPECT_EQ(os.str(), "XmlError { message: \"лишний закрывающий тег / stray end tag\", at: 42 }");
}

// The character check reads sixteen bytes at a time where it can: a refused
// character must be found at every offset within and across those blocks,
// and the answer must always be the portable one.
TEST(XmlCharacters, VectorPathAgreesWithPortablePath) {
    // The last two are the three-byte characters U+FFFE and U+FFFF, which can themselves lie
    // across a block's end; with 40 offsets that happens more than once.
    const std::string bad[] = {"\x01", "\x1F", "\x0B", "\xEF\xBF\xBE", "\xEF\xBF\xBF"};
    // Near misses that must pass: EF BF BD shares its first two bytes with the refused EF BF BE,
    // and EF BB BF has the same first byte as well. Tab, newline and carriage return are the
    // control characters allowed below 0x20.
    const std::string good[] = {"\t", "\n", "\r", "\xEF\xBF\xBD", "\xEF\xBB\xBF", "\xD0\xA2"};
    for (std::size_t at = 0; at < 40; ++at) {
        for (const std::string& b : bad) {
            std::string text = std::string(at, 'a') + b + std::string(20, 'z');
            EXPECT_FALSE(tx::valid_xml_chars(text)) << at;
            EXPECT_FALSE(tx::valid_xml_chars_portable(text)) << at;
            // Cuts the text right after the bad character, so it must also be found in a tail with
            // nothing behind it.
            EXPECT_FALSE(tx::valid_xml_chars(text.substr(0, at + b.size()))) << at << " at the end";
        }
        for (const std::string& g : good) {
            std::string text = std::string(at, 'a') + g + std::string(20, 'z');
            EXPECT_TRUE(tx::valid_xml_chars(text)) << at;
            EXPECT_TRUE(tx::valid_xml_chars_portable(text)) << at;
        }
    }
    // Random texts over the bytes that matter, including U+FFFE split by a
    // block boundary.
    const unsigned char alphabet[] = {'a', '\t', '\n', '\r', 0x01, 0x1F, 0x20, 0xEF, 0xBF, 0xBE, 0xBD, 0xD0};
    // The generator's sequence is fixed by the standard and is reduced with % alone, so the same
    // texts are tried on every platform.
    std::mt19937 rng(15);
    for (int round = 0; round < 20000; ++round) {
        std::string text(rng() % 70, 'a');
        // About one byte in four is replaced from the alphabet, in texts of 0 to 69 bytes. The
        // result is often ill-formed UTF-8, and the two paths must agree on that as well.
        for (char& c : text)
            if (rng() % 4 == 0) c = static_cast<char>(alphabet[rng() % std::size(alphabet)]);
        ASSERT_EQ(tx::valid_xml_chars(text), tx::valid_xml_chars_portable(text)) << testing::PrintToString(text);
    }
}

// decode_source drops the byte order mark and turns both CRLF and a lone CR into one newline,
// while decode_characters leaves line ends as they are. C0 can't begin a character, so C0 80
// becomes two replacement characters and not one.
TEST(DecodeSource, BomsAndLineEnds) {
    EXPECT_EQ(tx::decode_source("\xEF\xBB\xBF"
                                "a\r\nb\rc"),
              "a\nb\nc");
    EXPECT_EQ(tx::decode_source("\xFF\xFE"
                                "a\0\r\0\n\0b\0c"s),
              "a\nb");  // odd byte ignored
    EXPECT_EQ(tx::decode_characters("a\r\nb"), "a\r\nb");
    EXPECT_EQ(tx::decode_source("a\xC0\x80z"), "a\xEF\xBF\xBD\xEF\xBF\xBDz");
}

// Characters XML 1.0 forbids, raw and as references, in text and in
// attribute values: complete mode refuses them, plain mode reads U+FFFD for
// each, and a kept text mended the same way is one complete mode takes.
TEST(ForbiddenCharacters, RefusedOrReadAsReplacement) {
    // Raw bytes come first and references after them. References must be recognised in decimal and
    // in hexadecimal form, and for zero.
    const std::string faults[] = {"\x01",         "\x08",  "\x0B",  "\x0C", "\x1F",     "\xEF\xBF\xBE",
                                  "\xEF\xBF\xBF", "&#x1;", "&#11;", "&#0;", "&#xFFFE;", "&#xFFFF;"};
    for (const std::string& f : faults) {
        const bool reference = f.starts_with('&');
        for (const bool in_attribute : {false, true}) {
            const std::string doc = in_attribute ? "<a v=\"x" + f + "y\"/>" : "<a>x" + f + "y</a>";
            SCOPED_TRACE(doc);
            EXPECT_TRUE(tx::holds_forbidden_characters(doc));
            auto strict = tx::parse_complete(doc);
            ASSERT_FALSE(strict);
            // Only raw characters have a fixed message. A reference is refused as a bad reference
            // in text but as a bad value in an attribute, so for those it is enough that the parse
            // fails.
            if (!reference) EXPECT_EQ(strict.error().message, tx::messages::INVALID_CHARACTER);
            auto plain = tx::parse(doc);
            ASSERT_TRUE(plain);
            const std::string value = in_attribute ? std::string(*plain->attr("v")) : plain->text();
            EXPECT_EQ(value, "x\xEF\xBF\xBDy");
            // Mending works on the source text and parsing on its result, yet both ways must end
            // in the same tree: complete mode on the mended text has to give the attributes and
            // text that plain mode read from the damaged one.
            const std::string mended = tx::without_forbidden_characters(doc);
            EXPECT_FALSE(tx::holds_forbidden_characters(mended));
            auto again = tx::parse_complete(mended);
            ASSERT_TRUE(again) << again.error().message;
            EXPECT_EQ(again->attrs == plain->attrs && again->text() == plain->text(), true);
        }
    }
    // In the second text "&amp;#1;" decodes to the characters "&#1;" and is not itself a
    // reference. Decoding twice would wrongly find a forbidden character there. Text with nothing
    // to mend must come back unchanged.
    for (const std::string fine : {"<a>x&#9;&#xA;&#xD;&#xFFFD;&#x10000;\xEF\xBF\xBD</a>", "<a v=\"&amp;#1;\"/>"}) {
        EXPECT_FALSE(tx::holds_forbidden_characters(fine)) << fine;
        EXPECT_EQ(tx::without_forbidden_characters(fine), fine);
    }
}

// A part read up to a number of the root's children: what follows the last
// one taken is never parsed, broken or not.
TEST(ParseHead, StopsAtTheRootsChildAfterTheLast) {
    // children counts the elements directly under the root, not their descendants or the text
    // between them. cut tells whether parsing stopped before the root's end.
    struct Case {
        const char* doc;
        std::size_t children;
        const char* tree;
        bool cut;
    };
    // Asking for five of three children reads the root to its end, so nothing is cut. Asking for
    // one in the third row still takes that child whole, with d and e inside. In the fourth, the
    // text after the last child is kept, because parsing stops only at the next child's start tag.
    // The fifth would fail if the markup after that point were read, and the last shows that
    // asking for none of none is not a cut.
    const Case cases[] = {
        {"<r><a/><b>x</b><c/></r>", 5, "r{a,b{\"x\"},c}", false},
        {"<r><a/><b>x</b><c/></r>", 2, "r{a,b{\"x\"}}", true},
        {"<r><a><d/><e/></a><b/></r>", 1, "r{a{d,e}}", true},
        {"<r><a/>text<b attr=\"</r>\"/>", 1, "r{a,\"text\"}", true},
        {"<r><a/><b <<< broken", 1, "r{a}", true},
        {"<r/>", 0, "r", false},
    };
    for (const Case& c : cases) {
        auto head = tx::parse_head(c.doc, c.children);
        // The tree is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(head.tree) << c.doc;
        EXPECT_EQ(show(*head.tree), c.tree) << c.doc;
        EXPECT_EQ(head.cut, c.cut) << c.doc;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
