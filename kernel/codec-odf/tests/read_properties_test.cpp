// Paragraph and character properties of ODF styles as the model's property
// sets: the vocabulary, the value rules and the refusals.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "read_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model::styles;
using read_support::Bare;
using read_support::element;

// Starts from default properties and lets the callback set just what a case expects. The tables
// compare whole objects, so a property the reader sets beyond those fails the case too.
ParaProps para(std::function<void(ParaProps&)> set) {
    ParaProps p;
    set(p);
    return p;
}

// Character counterpart of para: fields the callback leaves alone stay at their defaults and are
// compared as such.
CharProps chr(std::function<void(CharProps&)> set) {
    CharProps c;
    set(c);
    return c;
}

// Slots left out stay empty, so a case naming just a western font also demands that no East Asian
// or complex font was set.
FontSet fonts(std::optional<std::string> western, std::optional<std::string> east_asian = std::nullopt,
              std::optional<std::string> complex = std::nullopt) {
    FontSet f;
    f.ascii = std::move(western);
    f.east_asian = std::move(east_asian);
    f.complex = std::move(complex);
    return f;
}

// One row of the paragraph table. A row with an empty error must succeed and equal want; otherwise
// the read must fail and want is ignored.
struct ParaCase {
    // Pasted unescaped into the opening tag, while inner becomes the element's content, so both
    // must be valid XML. Attribute order is kept as written, and several rows depend on it.
    std::string attrs;
    std::string inner;
    ParaProps want;
    // A lone question mark accepts a failure with whatever text; other non-empty values must equal
    // the message exactly.
    std::string error;  // the failure text instead, when not empty
    // When empty, a successful read must leave no warnings at all; when set, this text must be
    // among them.
    std::string warning = "";
};

// Each row is built into a paragraph-properties element, read by para_props, and checked for its
// result, its failure text and the warnings left on the reader.
TEST(ParagraphPropertiesTest, Table) {
    // Lengths count 12700 to the point, which makes 914400 to the inch and 360000 to the
    // centimetre. The border's members are width, colour and the space to the text, here zero.
    const Border hairline{Length{12700}, 0x000000, Length{0}};
    // Proportional line height counts 240 as 100%, so 120% gives 288, while 0.5cm gives an exact
    // 180000. Of orphans and widows the later attribute decides: "2" then "0" turns widow control
    // off, "0" then "2" turns it on.
    const std::vector<ParaCase> cases = {
        {R"(fo:line-height="normal")", "", para([](auto& p) { p.line = LineRule::automatic(240); }), ""},
        {R"(fo:line-height="120%")", "", para([](auto& p) { p.line = LineRule::automatic(288); }), ""},
        {R"(fo:line-height="0%")", "", para([](auto& p) { p.line = LineRule::automatic(0); }), ""},
        {R"(fo:line-height="0.5cm")", "", para([](auto& p) { p.line = LineRule::exact(Length{180000}); }), ""},
        {R"(fo:line-height="10001%")", "", {}, "интервал вне диапазона"},
        {R"(fo:line-height="-5%")", "", {}, "интервал вне диапазона"},
        {R"(fo:line-height="ab%")", "", {}, "неверный интервал"},
        {R"(style:line-height-at-least="1pt")", "", para([](auto& p) { p.line = LineRule::at_least(Length{12700}); }),
         ""},
        {R"(fo:widows="2" fo:orphans="0")", "", para([](auto& p) { p.widow_control = false; }), ""},
        {R"(fo:orphans="0" fo:widows="2")", "", para([](auto& p) { p.widow_control = true; }), ""},
        {R"(fo:text-align="left")", "", para([](auto& p) { p.align = Alignment::Left; }), ""},
        {R"(fo:text-align="inherit")", "", para([](auto& p) { p.align = Alignment::Left; }), ""},
        {R"(fo:text-align="")", "", para([](auto& p) { p.align = Alignment::Left; }), ""},
        {R"(fo:text-align="end")", "", para([](auto& p) { p.align = Alignment::End; }), ""},
        {R"(fo:text-align="justify")", "", para([](auto& p) { p.align = Alignment::Justify; }), ""},
        {R"(fo:break-before="column")", "", para([](auto& p) { p.page_break_before = false; }), ""},
        {R"(fo:break-before="page")", "", para([](auto& p) { p.page_break_before = true; }), ""},
        {R"(fo:keep-with-next="always" fo:keep-together="auto")", "", para([](auto& p) {
             // Both values are set explicitly: "auto" gives false, which is not the same as
             // leaving the property out.
             p.keep_next = true;
             p.keep_lines = false;
         }),
         ""},
        {R"(style:writing-mode="rl-tb")", "", para([](auto& p) { p.bidi = true; }), ""},
        {R"(style:writing-mode="r")", "", para([](auto& p) { p.bidi = false; }), ""},
        {R"(style:contextual-spacing="true")", "", para([](auto& p) { p.contextual_spacing = true; }), ""},
        {R"(fo:background-color="transparent")", "", {}, ""},
        {R"(fo:background-color="#12ab34")", "", para([](auto& p) { p.shading = 0x12ab34; }), ""},
        {R"(fo:margin-left="1in" fo:margin-right="2.54cm" fo:text-indent="-10mm" fo:margin-top="1pc" fo:margin-bottom="4px")",
         "", para([](auto& p) {
             // Five units in one row: 1in is 914400, 2.54cm is 2.54 * 360000 = 914400, -10mm is
             // -360000, 1pc is 12 points or 152400, and 4px at 96 to the inch is 4 * 9525 = 38100.
             // A negative first-line indent is accepted.
             p.indent_left = Length{914400};
             p.indent_right = Length{914400};
             p.indent_first = Length{-360000};
             p.space_before = Length{152400};
             p.space_after = Length{38100};
         }),
         ""},
        {R"(fo:border-top="1pt solid #000000")", "", para([&](auto& p) {
             // The sides stand in the order top, bottom, left, right, so a border on one side must
             // leave the other three empty.
             p.borders = ParaBorders{hairline, std::nullopt, std::nullopt, std::nullopt};
         }),
         ""},
        {R"(fo:border="1pt solid #000000" fo:border-left="none")", "", para([&](auto& p) {
             // The shorthand fills all four sides, then "none" clears the left one, the third
             // slot.
             p.borders = ParaBorders{hairline, hairline, std::nullopt, hairline};
         }),
         ""},
        {"", "<style:tab-stops/>", para([](auto& p) { p.tabs = std::vector<TabStop>{}; }), ""},
        {"",
         R"(<style:tab-stops><style:tab-stop style:position="2cm" style:type="char" style:leader-text=".."/>)"
         R"(<style:tab-stop style:position="1cm" style:type="center" style:leader-text="_"/><style:tab-stop/></style:tab-stops>)",
         para([](auto& p) {
             // Stops keep document order and are not sorted: 2cm stays ahead of 1cm. Type "char"
             // becomes a decimal stop, the two-character leader ".." gives no leader, and a stop
             // without attributes is a left one at position 0.
             p.tabs = std::vector<TabStop>{{Length{720000}, TabAlign::Decimal, TabLeader::None},
                                           {Length{360000}, TabAlign::Center, TabLeader::Underscore},
                                           {Length{0}, TabAlign::Left, TabLeader::None}};
         }),
         ""},
        {"", R"(<style:tab-stops><style:tab-stop style:position="wide"/></style:tab-stops>)", {}, "?"},
        {R"(fo:padding="1mm")", "", {}, "", "Свойство абзаца не перенесено: fo:padding"},
        {R"(fo:padding="0pt")", "", {}, ""},
        // A border's space is the padding on its side, given before or after it.
        {R"(fo:padding-bottom="4pt" fo:border-bottom="1pt solid #000000")", "", para([&](auto& p) {
             // The padding comes before its border in the attributes, yet 4pt still arrives as the
             // border's space, 4 * 12700 = 50800.
             p.borders = ParaBorders{std::nullopt, Border{Length{12700}, 0, Length{50800}}, std::nullopt, std::nullopt};
         }),
         ""},
        {R"(fo:border="1pt solid #000000" fo:padding="1pt" fo:padding-top="2pt")", "", para([&](auto& p) {
             // The padding shorthand gives every side 12700; padding-top then replaces it on the
             // top side alone with 2 * 12700 = 25400.
             const Border one{Length{12700}, 0, Length{12700}};
             p.borders = ParaBorders{Border{Length{12700}, 0, Length{25400}}, one, one, one};
         }),
         ""},
        {R"(fo:border-top="1pt solid #000000" fo:padding-left="2pt")", "", para([&](auto& p) {
             // The left side has no border to hold its padding, so the 2pt is dropped with a
             // warning and the top border keeps zero space.
             p.borders = ParaBorders{hairline, std::nullopt, std::nullopt, std::nullopt};
         }),
         "", "Свойство абзаца не перенесено: fo:padding"},
        {R"(fo:border-top="1pt solid #000000" fo:padding-top="wide")", "", {}, "?"},
        {R"(fo:text-align="justify" fo:text-align-last="justify")", "",
         para([](auto& p) { p.align = Alignment::Distribute; }), ""},
        {R"(fo:text-align-last="justify" fo:text-align="justify")", "",
         para([](auto& p) { p.align = Alignment::Distribute; }), ""},
        {R"(fo:text-align="center" fo:text-align-last="start")", "", para([](auto& p) { p.align = Alignment::Center; }),
         ""},
        {R"(fo:text-align="center" fo:text-align-last="justify")", "",
         para([](auto& p) { p.align = Alignment::Center; }), "", "Свойство абзаца не перенесено: fo:text-align-last"},
        {R"(fo:text-align-last="center")", "", {}, "", "Свойство абзаца не перенесено: fo:text-align-last"},
        {R"(style:line-spacing="1mm")", "", {}, "", "Свойство абзаца не перенесено: style:line-spacing"},
        {R"(fo:margin-left="1furlong")", "", {}, "?"},
    };
    for (const ParaCase& c : cases) {
        // A fresh reader per row keeps the warnings of one row from showing up in the next.
        Bare bare;
        auto e = element("<style:paragraph-properties " + c.attrs + ">" + c.inner + "</style:paragraph-properties>");
        auto got = bare.reader.para_props(e);
        if (c.error.empty()) {
            // Fatal, as the result is dereferenced next; a failure here ends the whole table,
            // while a wrong value lets the remaining rows run.
            ASSERT_TRUE(got.has_value()) << c.attrs << c.inner << ": " << got.error();
            EXPECT_EQ(*got, c.want) << c.attrs << c.inner;
        } else {
            ASSERT_FALSE(got.has_value()) << c.attrs << c.inner;
            if (c.error != "?") {
                EXPECT_EQ(got.error().message, c.error) << c.attrs;
            }
        }
        if (!c.warning.empty()) {
            EXPECT_TRUE(bare.reader.warnings.contains(c.warning)) << c.attrs;
        } else if (c.error.empty()) {
            // Reached for successful rows without an expected warning; refused rows skip the
            // warning check.
            EXPECT_TRUE(bare.reader.warnings.empty()) << c.attrs;
        }
    }
}

// The distance belongs to the document, not the paragraph: the returned properties stay empty and
// the reader's document settings receive 1.25 * 360000 = 450000.
TEST(ParagraphPropertiesTest, TabStopDistanceSetsTheDocumentDefault) {
    Bare bare;
    auto got = bare.reader.para_props(element(R"(<style:paragraph-properties style:tab-stop-distance="1.25cm"/>)"));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, ParaProps{});
    EXPECT_EQ(bare.reader.doc.settings.default_tab, Length{450000});
}

// One row of the character table, with the same error convention as ParaCase, the question mark
// included.
struct CharCase {
    std::string attrs;
    // The size a percentage is taken of: 150% of 127000 (10pt) is 190500. Without a base, 50%
    // yields 76200, so the fallback is 152400, or 12pt.
    std::optional<Length> base;
    CharProps want;
    std::string error;
    // The full list expected, not a sample: an empty one means the reader must have warned about
    // nothing.
    std::vector<std::string> warnings = {};
};

// Reads each row's attributes through chars, with an optional base size, and compares properties,
// failure text and the full warning list.
TEST(CharacterPropertiesTest, Table) {
    const std::string relative = "Относительный кегль преобразован в абсолютный размер.";
    // Western and Asian values share one field, and the western one wins in either order: 10pt
    // beside an Asian 14pt gives 127000, but the Asian 14pt alone gives 177800. Weight turns bold
    // between 500 and 600. An Asian weight counts when it stands alone; when it contradicts the
    // western one, it is dropped with a warning.
    const std::vector<CharCase> cases = {
        {R"(fo:font-size="150%")", Length{127000}, chr([](auto& c) { c.size = Length{190500}; }), "", {relative}},
        {R"(fo:font-size="50%")", std::nullopt, chr([](auto& c) { c.size = Length{76200}; }), "", {relative}},
        {R"(fo:font-size="0pt")", std::nullopt, {}, "неположительный кегль"},
        {R"(fo:font-size="-2pt")", std::nullopt, {}, "неположительный кегль"},
        {R"(fo:font-size="0%")", std::nullopt, {}, "кегль вне диапазона"},
        {R"(fo:font-size="20000%")", std::nullopt, {}, "кегль вне диапазона"},
        {R"(fo:font-size="x5%")", std::nullopt, {}, "неверный относительный кегль"},
        {R"(style:font-size-asian="14pt")", std::nullopt, chr([](auto& c) { c.size = Length{177800}; }), ""},
        {R"(style:font-size-asian="14pt" fo:font-size="10pt")", std::nullopt,
         chr([](auto& c) { c.size = Length{127000}; }), ""},
        {R"(fo:font-size="10pt" style:font-size-asian="14pt")", std::nullopt,
         chr([](auto& c) { c.size = Length{127000}; }), ""},
        {R"(style:font-size-complex="200%")",
         Length{127000},
         chr([](auto& c) { c.size_cs = Length{254000}; }),
         "",
         {relative}},
        {R"(fo:font-weight="600")", std::nullopt, chr([](auto& c) { c.bold = true; }), ""},
        {R"(fo:font-weight="+700")", std::nullopt, chr([](auto& c) { c.bold = true; }), ""},
        {R"(fo:font-weight="500")", std::nullopt, chr([](auto& c) { c.bold = false; }), ""},
        {R"(fo:font-weight="normal")", std::nullopt, chr([](auto& c) { c.bold = false; }), ""},
        {R"(fo:font-weight="+")", std::nullopt, chr([](auto& c) { c.bold = false; }), ""},
        {R"(fo:font-weight="bold" style:font-weight-asian="bold")", std::nullopt, chr([](auto& c) { c.bold = true; }),
         ""},
        {R"(fo:font-weight="normal" style:font-weight-asian="bold")",
         std::nullopt,
         chr([](auto& c) { c.bold = false; }),
         "",
         {"Различающийся вес азиатского шрифта не перенесён."}},
        {R"(style:font-weight-asian="bold")", std::nullopt, chr([](auto& c) { c.bold = true; }), ""},
        {R"(style:font-weight-complex="700" style:font-style-complex="oblique")", std::nullopt, chr([](auto& c) {
             // Complex-script weight and slant have fields of their own and leave bold and italic
             // untouched; "oblique" counts as italic.
             c.bold_cs = true;
             c.italic_cs = true;
         }),
         ""},
        {R"(fo:font-style="italic" style:font-style-asian="normal")",
         std::nullopt,
         chr([](auto& c) { c.italic = true; }),
         "",
         {"Отдельное начертание азиатского шрифта не перенесено."}},
        {R"(fo:language="ru" fo:country="RU")", std::nullopt, chr([](auto& c) { c.lang = "ru-RU"; }), ""},
        {R"(fo:language="ru" fo:country="none")", std::nullopt, chr([](auto& c) { c.lang = "ru"; }), ""},
        {R"(fo:language="none" fo:country="RU")", std::nullopt, {}, ""},
        {R"(style:language-asian="zh" style:country-asian="CN" style:language-complex="ar")", std::nullopt,
         chr([](auto& c) {
             // Language and country are joined with a hyphen, and a language without a country
             // stands alone. A language of "none" drops its country as well, as an earlier row
             // shows.
             c.lang_east_asia = "zh-CN";
             c.lang_bidi = "ar";
         }),
         ""},
        {R"(style:text-position="super 58%")", std::nullopt,
         chr([](auto& c) { c.vert_align = VertAlign::Superscript; }), ""},
        {R"(style:text-position="sub")", std::nullopt, chr([](auto& c) { c.vert_align = VertAlign::Subscript; }), ""},
        {R"(style:text-position="0% 100%")", std::nullopt, chr([](auto& c) { c.vert_align = VertAlign::Baseline; }),
         ""},
        {R"(style:text-position="33% 80%")",
         std::nullopt,
         chr([](auto& c) { c.vert_align = VertAlign::Baseline; }),
         "",
         {"Произвольное смещение текста относительно базовой линии не перенесено."}},
        {R"(fo:font-family="'Times New Roman'")", std::nullopt,
         chr([](auto& c) { c.fonts = fonts("Times New Roman"); }), ""},
        {R"(style:font-name="Body")", std::nullopt, chr([](auto& c) { c.fonts = fonts("Liberation Serif"); }), ""},
        {R"(style:font-name="'Undeclared'")", std::nullopt, chr([](auto& c) { c.fonts = fonts("'Undeclared'"); }), ""},
        {R"(style:font-name-asian="Body" style:font-family-complex="&quot;Noto&quot;")", std::nullopt,
         chr([](auto& c) { c.fonts = fonts(std::nullopt, "Liberation Serif", "Noto"); }), ""},
        {R"(fo:hyphenate="true" fo:language="none")", std::nullopt, {}, ""},
        {R"(fo:color="auto" fo:background-color="transparent")", std::nullopt,
         chr([](auto& c) { c.highlight = std::optional<std::uint32_t>(); }), ""},
        {R"(fo:color="#ff0000" fo:background-color="#00ff00")", std::nullopt, chr([](auto& c) {
             // Six hex digits are read as one number with red in the high byte. Colour names such
             // as "red" are refused, as the next row shows, but "auto" is accepted and sets no
             // colour.
             c.color = 0xff0000;
             c.highlight = std::optional<std::uint32_t>(0x00ff00);
         }),
         ""},
        {R"(fo:color="red")", std::nullopt, {}, "?"},
        {R"(style:text-underline-style="none" style:text-line-through-style="solid" fo:text-transform="lowercase" text:display="none")",
         std::nullopt, chr([](auto& c) {
             // Values that switch an effect off are stored as false instead of being left unset:
             // no underline, and "lowercase" for capitals. A display of "none" is the reverse case
             // and sets hidden to true.
             c.underline = false;
             c.strike = true;
             c.caps = false;
             c.hidden = true;
         }),
         ""},
        {R"(fo:font-variant="small-caps" fo:letter-spacing="1pt")",
         std::nullopt,
         {},
         "",
         {"Свойство символов не перенесено: fo:font-variant", "Свойство символов не перенесено: fo:letter-spacing"}},
    };
    for (const CharCase& c : cases) {
        Bare bare;
        // Declares the one face the font-name rows rely on: "Body" resolves to Liberation Serif.
        // An undeclared name is kept as written, quotes included, whereas a font-family value
        // loses its quotes.
        bare.reader.styles.font_faces["Body"] = "Liberation Serif";
        auto e = element("<style:text-properties " + c.attrs + "/>");
        // Takes the attributes rather than the element, plus the base size that percentages need.
        auto got = bare.reader.chars(e.attrs, c.base);
        if (c.error.empty()) {
            ASSERT_TRUE(got.has_value()) << c.attrs << ": " << got.error();
            EXPECT_EQ(*got, c.want) << c.attrs;
        } else {
            ASSERT_FALSE(got.has_value()) << c.attrs;
            if (c.error != "?") {
                EXPECT_EQ(got.error().message, c.error) << c.attrs;
            }
            // A refused row ends here, so warnings gathered before the failure are not compared.
            continue;
        }
        // Compared in the container's iteration order, so a row with two warnings must list them
        // in that order; an extra warning fails the row too.
        EXPECT_EQ(std::vector<std::string>(bare.reader.warnings.begin(), bare.reader.warnings.end()), c.warnings)
            << c.attrs;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
