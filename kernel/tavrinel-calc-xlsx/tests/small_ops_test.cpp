// The side model's small operations: list sources, kept extension entries,
// the break attribute lookup, period names and the styles part's dxfs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"
#include "tavrinel-calc-xlsx/sheet/validation.h"

namespace raw = tavrinel_calc_xlsx::raw;
namespace cond = tavrinel_calc_xlsx::cond;
using tavrinel_calc_xlsx::validation::Validation;

// As the cases show, literal_items gives items when formula1 is one double-quoted string, with
// white space around it allowed. "a, b" becomes a and b, so the space after the comma goes, while
// "x,,y" keeps its empty middle item. A pair of quotes with nothing inside is one empty item, not
// an empty list. A lone quote, a range, a name and bare text give no value at all.
TEST(SmallOps, LiteralListItems) {
    using Items = std::optional<std::vector<std::string>>;
    struct Case {
        std::string source;
        Items items;
    } cases[] = {
        {"\"a, b\"", std::vector<std::string>{"a", "b"}},
        {"\"say \"\"hi\"\"\"", std::vector<std::string>{"say \"hi\""}},
        {"\"\"", std::vector<std::string>{""}},
        {"\"", std::nullopt},
        {"$A$1:$A$4", std::nullopt},
        {"Items", std::nullopt},
        {"a,b", std::nullopt},
        {"  \"x,,y\"\t", std::vector<std::string>{"x", "", "y"}},
    };
    for (const auto& c : cases) {
        Validation v;
        v.formula1 = c.source;
        EXPECT_EQ(v.literal_items(), c.items) << c.source;
    }
}

// A fresh Validation has no areas, so even the first cell is outside it and there is no origin to
// report.
TEST(SmallOps, ValidationWithoutAreasCoversNothing) {
    Validation v;
    EXPECT_FALSE(v.covers(0, 0));
    EXPECT_EQ(v.origin(), std::nullopt);
}

// The entry to drop is picked by the local name of its first child. The uri and the prefix play no
// part: q:conditionalFormattings goes as well, while conditionalFormattingsX stays because the
// whole name has to match.
TEST(SmallOps, DropExtByFirstChildLocalName) {
    const std::string x14 =
        "<ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" xmlns:x14=\"urn:x14\">"
        "<x14:conditionalFormattings><x14:conditionalFormatting/></x14:conditionalFormattings></ext>";
    const std::string other_prefix = "<ext uri=\"{any}\" xmlns:q=\"urn:x14\"><q:conditionalFormattings/></ext>";
    const std::string keep = "<ext uri=\"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}\"><x14:dataValidations/></ext>";
    struct Case {
        std::string list;
        // No value means that the last entry went and took the list element with it, so no empty
        // extLst is left behind.
        std::optional<std::string> after;
    } cases[] = {
        {"<extLst>" + x14 + "\n" + keep + "</extLst>", "<extLst>\n" + keep + "</extLst>"},
        {"<extLst>" + keep + other_prefix + "</extLst>", "<extLst>" + keep + "</extLst>"},
        {"<extLst>" + x14 + other_prefix + "</extLst>", std::nullopt},
        {"<x:extLst xmlns:x=\"m\"><x:ext uri=\"u\"><conditionalFormattingsX/></x:ext></x:extLst>",
         "<x:extLst xmlns:x=\"m\"><x:ext uri=\"u\"><conditionalFormattingsX/></x:ext></x:extLst>"},
    };
    for (const auto& c : cases) {
        // drop_ext changes ext_list in place, so each case starts from a new sheet.
        raw::RawSheet sheet;
        sheet.ext_list = c.list;
        sheet.drop_ext("conditionalFormattings");
        EXPECT_EQ(sheet.ext_list, c.after) << c.list;
    }
    raw::RawSheet none;
    none.drop_ext("conditionalFormattings");
    EXPECT_EQ(none.ext_list, std::nullopt);
}

// The attribute name must match in full, so id is not found inside xid. A value cut off before its
// closing quote is read up to the end of the text, and entities come back as written.
TEST(SmallOps, BreakAttributeLookup) {
    struct Case {
        std::string element, name;
        std::optional<std::string> value;
    } cases[] = {
        {"<brk id=\"5\" max=\"16383\" man=\"1\"/>", "id", "5"},
        {"<brk id=\"5\" max=\"16383\" man=\"1\"/>", "man", "1"},
        {"<brk max=\"16383\"/>", "id", std::nullopt},
        {"<brk xid=\"5\"/>", "id", std::nullopt},
        {"<brk id=\"7", "id", "7"},
        {"<brk id=\"&amp;\"/>", "id", "&amp;"},
    };
    for (const auto& c : cases) {
        auto v = raw::brk_attr(c.element, c.name);
        EXPECT_EQ(v ? std::optional<std::string>(*v) : std::nullopt, c.value) << c.element << " " << c.name;
    }
}

TEST(SmallOps, TimePeriodNames) {
    for (std::string_view name : {"today", "yesterday", "tomorrow", "last7Days", "thisWeek", "lastWeek", "nextWeek",
                                  "thisMonth", "lastMonth", "nextMonth"})
        EXPECT_TRUE(cond::is_time_period(name)) << name;
    // Near misses: the match is exact in case and length, so a capital letter or a trailing space
    // is enough to fail.
    for (std::string_view name : {"Today", "last7days", "thisYear", "", "today "})
        EXPECT_FALSE(cond::is_time_period(name)) << name;
}

TEST(SmallOps, DxfsSpanOfTheStylesPart) {
    // The second, empty dxfs is there to show that the first one is taken.
    const std::string styles = "<styleSheet><fonts/><dxfs count=\"1\"><dxf/></dxfs><dxfs/></styleSheet>";
    auto spans = raw::children(styles);
    auto dxfs = raw::dxfs_span(spans);
    ASSERT_TRUE(dxfs);
    EXPECT_EQ(styles.substr(dxfs->start, dxfs->end - dxfs->start), "<dxfs count=\"1\"><dxf/></dxfs>");
    // A dxfs under the prefix x, which nothing declares, is not found.
    EXPECT_FALSE(raw::dxfs_span(raw::children("<styleSheet><x:dxfs/></styleSheet>")));
}
