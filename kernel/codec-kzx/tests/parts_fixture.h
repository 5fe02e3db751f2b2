// Small helpers shared by the XML part tests: snippets parsed with the
// package's namespaces, elements written back as one line.
#pragma once

#include "codec-kzx/parts/vocabulary.h"

#include <gtest/gtest.h>

// Tests build model values with designated initializers naming only what matters.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <string>
#include <string_view>

namespace parts_fixture {

// The first element of a snippet written with the canonical prefixes.
inline codec_kzx::xml::Element el(std::string_view snippet) {
    std::string text = "<w:wrap";
    for (const auto& ns : codec_kzx::xml::NAMESPACES)
        text += " xmlns:" + std::string(ns.prefix) + "=\"" + std::string(ns.uri) + "\"";
    text += ">";
    text += snippet;
    text += "</w:wrap>";
    auto parsed = tavrinel_xml::parse_complete(text, codec_kzx::xml::prefix_mapper());
    EXPECT_TRUE(parsed.has_value()) << snippet;
    if (!parsed) return {};
    for (const auto& e : parsed->elements()) return e;
    return {};
}

inline std::string line(const codec_kzx::xml::Element& e) {
    std::string out;
    codec_kzx::xml::ser(e, out, false, 0);
    return out;
}

}  // namespace parts_fixture
