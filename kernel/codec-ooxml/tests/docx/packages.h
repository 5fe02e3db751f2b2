#pragma once
// Small packages for the story and kept-part tests: relationships parts and
// stored archives opened as packages.

#include "codec-ooxml/package/opc.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace packages {

using Parts = std::vector<std::pair<std::string, std::string>>;

// (id, type, target) each; `prefix` goes before every type, and a target
// starting "http" is external.
inline std::string rels(const std::vector<std::array<std::string, 3>>& items, const std::string& prefix = "") {
    std::string s = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto& [id, type, target] : items)
        s += "<Relationship Id=\"" + id + "\" Type=\"" + prefix + type + "\" Target=\"" + target + "\"" +
             (target.starts_with("http") ? " TargetMode=\"External\"" : "") + "/>";
    return s + "</Relationships>";
}

inline codec_ooxml::opc::Package open(const Parts& parts) {
    auto p = codec_ooxml::opc::Package::open(zip_builder::stored(parts));
    EXPECT_TRUE(p);
    return std::move(*p);
}

}  // namespace packages
