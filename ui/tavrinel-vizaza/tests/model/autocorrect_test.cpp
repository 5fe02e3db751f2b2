// Typed texts tidied before they are entered, and the links typed addresses stand for.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tavrinel-vizaza/model/autocorrect.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_vizaza::autocorrect::auto_link;
using tavrinel_vizaza::autocorrect::autocorrect;

// The two-capitals rule lowers the second letter when a lowercase letter follows: "THe" becomes
// "The", but "THE" and "TH" stay. "IDs" has the same shape and stays too, as do "IOs" and "PCs".
// Texts that begin with "=", "'" or "+" come back untouched. Dots are taken from the left, so four
// give "…" and one dot.
TEST(Autocorrect, ReplacementsAndTheTwoCapitalsRule) {
    struct Case {
        const char* typed;
        const char* entered;
    } cases[] = {
        {"(c) 2024...", "© 2024…"},
        {"(C)(r)(R)(tm)(TM)(e)", "©®®™™€"},
        // "<=>" no longer matches once "==>" became "⇒".
        {"<==>", "<⇒"},
        {"<=> --> <-- ==> <==", "⇔ → ← ⇒ ⇐"},
        {"ДВа", "Два"},
        {"THe", "The"},
        {"THE", "THE"},
        {"TH", "TH"},
        {"IDs", "IDs"},
        {"IOs PCs Quobrix", "IOs PCs Quobrix"},
        {"QUobrix", "Quobrix"},
        // The digit ends one word and starts another.
        {"ABc1DEf", "Abc1Def"},
        {"ТЕст и ПРоверка", "Тест и Проверка"},
        {"aBc", "aBc"},
        {"=A1+B1", "=A1+B1"},
        {"'(c)", "'(c)"},
        {"+(c)", "+(c)"},
        {"", ""},
        {"....", "…."},
    };
    for (const auto& c : cases) EXPECT_EQ(autocorrect(c.typed), c.entered) << c.typed;
}

TEST(Autocorrect, LinksForWebFtpAndMailAddresses) {
    struct Case {
        std::string typed;
        // No value means the text stays plain; otherwise this is the full target, with any added
        // prefix and the typed letter case kept.
        std::optional<std::string> target;
    } cases[] = {
        {"https://abc", "https://abc"},  // 11 bytes
        {"https://ab", std::nullopt},    // 10 bytes
        {"http://abc", "http://abc"},    // 10 bytes
        {"http://ab", std::nullopt},
        {"ftp://abc", "ftp://abc"},  // 9 bytes
        {"ftp://ab", std::nullopt},
        {"HTTP://EXAMPLE.ORG", "HTTP://EXAMPLE.ORG"},
        {"  https://example.org \t", "https://example.org"},
        {"www.example.org", "http://www.example.org"},
        {"WWW.Example.org", "http://WWW.Example.org"},
        {"www.example", std::nullopt},
        {"ivan@example.ru", "mailto:ivan@example.ru"},
        {"@example.ru", std::nullopt},
        {"ivan@ex@ample.ru", std::nullopt},
        {"ivan@example", std::nullopt},
        {"ivan@.example.ru", std::nullopt},
        {"ivan@example.ru.", std::nullopt},
        {"https://example.org/a b", std::nullopt},
        {"https://example.org/a\u00a0b", std::nullopt},
        {"ivan\u3000@example.ru", std::nullopt},
        {"'https://example.org", std::nullopt},
        {"=www.example.org", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"просто текст", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(auto_link(c.typed), c.target) << c.typed;
}

}  // namespace TAVRINEL_FILE_LOCAL
