#include "tavrinel-xml/name_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tx = tavrinel_xml;

namespace TAVRINEL_FILE_LOCAL {

// Short keys are compared as a packed word plus the length, so keys that pack
// alike ("ab" and "abb", or "abcd" and "abcdcd" overlap in their loads) must
// still be told apart; long keys share their last sixteen bytes.
TEST(NameTable, KeysThatPackOrHashAlikeStayApart) {
    std::vector<std::string> keys = {"",  "a", "ab", "abb",   "aab",      "abcd",      "abcdcd",   "abcdbcd",
                                     "r", "t", "s",  "spans", "abcdefgh", "abcdefghi", "xbcdefghi"};
    const std::string tail = "}local-part-name";  // sixteen bytes
    for (int i = 0; i < 40; ++i) keys.push_back("{urn:" + std::string(static_cast<std::size_t>(i), 'u') + tail);
    for (int i = 0; i < 300; ++i) keys.push_back("n" + std::to_string(i));  // several growths

    tx::NameTable table;
    std::vector<tx::Name> names;
    names.reserve(keys.size());
    for (const std::string& k : keys) {
        ASSERT_EQ(table.find(k), nullptr) << k;
        names.emplace_back(k);
        table.insert(names.back(), names.back());
    }
    EXPECT_EQ(table.size(), keys.size());
    for (const std::string& k : keys) {
        const tx::Name* found = table.find(k);
        ASSERT_NE(found, nullptr) << k;
        EXPECT_EQ(*found, k);
    }
    for (std::string_view absent : {"b", "ba", "abc", "abcdc", "abcdefgi", "{urn:}local-part-namf", "n300"})
        EXPECT_EQ(table.find(absent), nullptr) << absent;
}

}  // namespace TAVRINEL_FILE_LOCAL
