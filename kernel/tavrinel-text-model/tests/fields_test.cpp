// Validity of preserved ODF fields.
#include <gtest/gtest.h>

#include <cstdio>

#include "tavrinel-text-model/fields.h"

namespace tavrinel_text_model::fields {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_xml::Element;

Element data_style(std::string name, std::string kind = "number:number-style") {
    Element e(std::move(kind));
    e.attrs = {{"style:name", std::move(name)}};
    return e;
}

Element map_to(std::string target) {
    Element m("style:map");
    m.attrs = {{"style:condition", "value()>0"}, {"style:apply-style-name", std::move(target)}};
    return m;
}

std::string two_digits(int i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "s%02d", i);
    return buf;
}

OdfField chain(int styles) {
    OdfField f;
    for (int i = 0; i < styles; ++i) {
        Element s = data_style(two_digits(i));
        if (i + 1 < styles) s.children.emplace_back(map_to(two_digits(i + 1)));
        f.children.push_back(std::move(s));
    }
    return f;
}

struct ValidCase {
    const char* name;
    std::function<OdfField()> make;
    bool valid;
};

class ValidTest : public testing::TestWithParam<ValidCase> {};

TEST_P(ValidTest, Valid) {
    EXPECT_EQ(GetParam().make().valid(), GetParam().valid);
}

OdfField with_attr(std::string name, std::string value) {
    OdfField f;
    f.attrs = {{std::move(name), std::move(value)}};
    return f;
}

OdfField many_attrs(int n) {
    OdfField f;
    for (int i = 0; i < n; ++i) f.attrs.emplace_back("text:a" + std::to_string(i), "v");
    return f;
}

OdfField many_children(int n) {
    OdfField f;
    for (int i = 0; i < n; ++i) f.children.push_back(data_style("n" + std::to_string(i)));
    return f;
}

OdfField many_elements(int total) {
    OdfField f;
    Element s = data_style("N");
    for (int i = 1; i < total; ++i) s.children.emplace_back(Element("number:text"));
    f.children.push_back(std::move(s));
    return f;
}

OdfField deep(int depth) {
    Element e("number:text");
    for (int d = depth; d > 1; --d) {
        Element outer("number:text");
        outer.children.emplace_back(std::move(e));
        e = std::move(outer);
    }
    Element s = data_style("N");
    s.children.emplace_back(std::move(e));
    OdfField f;
    f.children.push_back(std::move(s));
    return f;
}

OdfField sized(std::size_t bytes) {
    return with_attr("text:v", std::string(bytes - 6, 'x'));  // name counts too
}

OdfField text_properties_in(bool directly) {
    Element s = data_style("N");
    Element props("style:text-properties");
    props.attrs = {{"fo:color", "#FF0000"}};
    if (directly) {
        s.children.emplace_back(std::move(props));
    } else {
        Element text("number:text");
        text.children.emplace_back(std::move(props));
        s.children.emplace_back(std::move(text));
    }
    OdfField f;
    f.children.push_back(std::move(s));
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ValidTest,
    testing::Values(ValidCase{"Empty", [] { return OdfField{}; }, true},
                    ValidCase{"DataStyleNamed",
                              [] {
                                  OdfField f = with_attr("style:data-style-name", "N");
                                  f.children.push_back(data_style("N", "number:date-style"));
                                  return f;
                              },
                              true},
                    ValidCase{"DataStyleMissing",
                              [] {
                                  OdfField f = with_attr("style:data-style-name", "M");
                                  f.children.push_back(data_style("N"));
                                  return f;
                              },
                              false},
                    ValidCase{"DataStyleWithoutStyles", [] { return with_attr("style:data-style-name", "N"); }, false},
                    ValidCase{"MappingCycle",
                              [] {
                                  OdfField f = chain(2);
                                  f.children[1].children.emplace_back(map_to("s00"));
                                  return f;
                              },
                              false},
                    ValidCase{"ChainOf32", [] { return chain(32); }, true},
                    ValidCase{"ChainOf33", [] { return chain(33); }, false},
                    ValidCase{"MapToNothing",
                              [] {
                                  OdfField f = chain(1);
                                  f.children[0].children.emplace_back(map_to("zz"));
                                  return f;
                              },
                              false},
                    ValidCase{"MapWithoutTarget",
                              [] {
                                  OdfField f = chain(1);
                                  f.children[0].children.emplace_back(Element("style:map"));
                                  return f;
                              },
                              false},
                    ValidCase{"WrongChildName",
                              [] {
                                  OdfField f;
                                  f.children.push_back(data_style("N", "number:fraction-style"));
                                  return f;
                              },
                              false},
                    ValidCase{"EmptyStyleName",
                              [] {
                                  OdfField f;
                                  f.children.push_back(data_style(""));
                                  return f;
                              },
                              false},
                    ValidCase{"DuplicateStyleName",
                              [] {
                                  OdfField f;
                                  f.children.push_back(data_style("N"));
                                  f.children.push_back(data_style("N", "number:text-style"));
                                  return f;
                              },
                              false},
                    ValidCase{"AttrDrawName", [] { return with_attr("draw:name", "x"); }, false},
                    ValidCase{"AttrBarePrefix", [] { return with_attr("text:", "x"); }, false},
                    ValidCase{"AttrDigitFirst", [] { return with_attr("style:1a", "x"); }, false},
                    ValidCase{"AttrNonAscii", [] { return with_attr("text:näme", "x"); }, false},
                    ValidCase{"AttrTwoColons", [] { return with_attr("text:a:b", "x"); }, false},
                    ValidCase{"AttrFoFontSize", [] { return with_attr("fo:font-size", "12pt"); }, true},
                    ValidCase{"AttrLoext", [] { return with_attr("loext:x", "1"); }, true},
                    ValidCase{"DuplicateAttr",
                              [] {
                                  OdfField f = with_attr("text:a", "1");
                                  f.attrs.emplace_back("text:a", "2");
                                  return f;
                              },
                              false},
                    ValidCase{"ValueControlChar", [] { return with_attr("text:a", "a\x01"); }, false},
                    ValidCase{"ValueFFFE", [] { return with_attr("text:a", "a\uFFFE"); }, false},
                    ValidCase{"ValueTabLfCr", [] { return with_attr("text:a", "\t\n\r \U0001F600"); }, true},
                    ValidCase{"TextNodeControlChar",
                              [] {
                                  OdfField f = many_elements(2);
                                  f.children[0].children.emplace_back(std::string("\x02"));
                                  return f;
                              },
                              false},
                    ValidCase{"Attrs256", [] { return many_attrs(256); }, true},
                    ValidCase{"Attrs257", [] { return many_attrs(257); }, false},
                    ValidCase{"Children256", [] { return many_children(256); }, true},
                    ValidCase{"Children257", [] { return many_children(257); }, false},
                    ValidCase{"Elements4096", [] { return many_elements(4096); }, true},
                    ValidCase{"Elements4097", [] { return many_elements(4097); }, false},
                    ValidCase{"Depth32", [] { return deep(32); }, true},
                    ValidCase{"Depth33", [] { return deep(33); }, false},
                    ValidCase{"Bytes1048576", [] { return sized(1048576); }, true},
                    ValidCase{"Bytes1048577", [] { return sized(1048577); }, false},
                    ValidCase{"TextPropertiesInDataStyle", [] { return text_properties_in(true); }, true},
                    ValidCase{"TextPropertiesInNumberText", [] { return text_properties_in(false); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OdfFieldKind, Parse) {
    struct Case {
        const char* name;
        std::optional<OdfFieldKind> kind;
    } cases[] = {{"text:date", OdfFieldKind::Date},
                 {"date", OdfFieldKind::Date},
                 {"text:text-input", OdfFieldKind::TextInput},
                 {"sender-company", OdfFieldKind::SenderCompany},
                 {"text:page-number", std::nullopt},
                 {"style:date", std::nullopt},
                 {"TEXT:date", std::nullopt},
                 {"text:", std::nullopt},
                 {"text:Date", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(parse_kind(c.name), c.kind) << c.name;
}

TEST(OdfField, AttrFindsFirst) {
    OdfField f = with_attr("text:a", "1");
    f.attrs.emplace_back("text:a", "2");
    EXPECT_EQ(f.attr("text:a"), "1");
    EXPECT_EQ(f.attr("text:b"), std::nullopt);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_text_model::fields
