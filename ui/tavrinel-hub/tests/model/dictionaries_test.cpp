/*
 * Checks that language_name puts a Russian name before the whole tag when the tag starts with a
 * known two-letter lower-case code that ends there or at "_" or "-". Other tags, the empty one
 * included, come back unchanged.
 */
#include "tavrinel-hub/model/dictionaries.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

TEST(LanguageName, KnownCodesNamedOthersKept) {
    struct Row {
        const char* tag;
        const char* shown;
    };
    const Row rows[] = {
        {"ru_RU", "русский (ru_RU)"},
        {"en-GB", "английский (en-GB)"},
        {"nl", "нидерландский (nl)"},
        {"de_AT-x", "немецкий (de_AT-x)"},
        // Three letters, unknown, or not lower case: the tag itself.
        {"eng_US", "eng_US"},
        {"xx", "xx"},
        {"RU", "RU"},
        {"_ru", "_ru"},
        {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(tavrinel_hub::dictionaries::language_name(r.tag), r.shown) << r.tag;
}

}  // namespace TAVRINEL_FILE_LOCAL
