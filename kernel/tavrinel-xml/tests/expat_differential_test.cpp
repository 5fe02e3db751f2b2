// Complete mode against expat: whatever expat accepts (without a document
// type declaration) complete mode accepts and builds the same tree. Our
// parser accepts more than expat in prescribed places (no first-character
// rule for names, Unicode whitespace between attributes, no space needed
// between attributes, "]]>" in text), so only that direction is checked for
// damaged input.
#include "tavrinel-xml/parser.h"

#include "expat_tree.h"
#include "show.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace tx = tavrinel_xml;
using tx::reference::ExpatTree;
using tx::testing_support::show;

namespace TAVRINEL_FILE_LOCAL {

// Binary mode keeps carriage returns as stored, so both parsers see the file's real bytes. A file
// that can't be opened yields an empty string, which expat rejects, and the corpus test then
// fails.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Expat must accept each corpus file before its tree can serve as the reference. Complete mode is
// compared with that tree, and plain mode with complete mode.
TEST(ExpatCorpus, RealDocumentPartsGiveTheSameTree) {
    auto dir = std::filesystem::path(TAVRINEL_TEST_DATA) / "corpus";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string bytes = read_file(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        auto expected = ExpatTree::parse(bytes);
        ASSERT_TRUE(expected) << "expat rejects the corpus file";
        auto ours = tx::parse_complete(bytes);
        ASSERT_TRUE(ours) << show(ours);
        EXPECT_TRUE(*ours == *expected) << show(*ours).substr(0, 300) << "\n" << show(*expected).substr(0, 300);
        auto plain = tx::parse(bytes);
        ASSERT_TRUE(plain);
        EXPECT_TRUE(*plain == *ours);
        ++files;
    }
    // The loop alone would pass on an empty directory, so a minimum count is required.
    EXPECT_GE(files, 20);
}

// ---------------------------------------------------------------------------
// Generated documents.

class Generator {
  public:
    explicit Generator(std::uint32_t seed) : rng_(seed) {}

    // Writes an optional prolog, exactly one root and optional trailing markup, so the result is
    // never empty.
    std::string document() {
        std::string s;
        if (chance(50)) s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        s += pick({"", "\n", "\r\n", "<!-- before -->\n", "<?pi before?>"});
        element(s, 0, {});
        s += pick({"", "\n", " <!-- after --> ", "<?pi after?>\r\n"});
        return s;
    }

    // The bound n must be at least 1, since n - 1 wraps round for zero. The standard leaves the
    // distribution's algorithm to the library, so one seed can give other documents elsewhere; the
    // tests therefore check minimum counts, not exact ones.
    std::uint32_t below(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng_); }
    // chance(30) holds for draws 0 to 29 out of 0 to 99.
    bool chance(int percent) { return static_cast<int>(below(100)) < percent; }
    std::string pick(std::initializer_list<const char*> options) { return *(options.begin() + below(options.size())); }

  private:
    // The prefix list is passed by value: a declaration made here reaches this element and its
    // descendants but not its siblings, which matches namespace scope.
    void element(std::string& s, int depth, std::vector<std::string> prefixes) {
        std::string decls;
        if (chance(25)) decls += std::string(" xmlns=\"") + pick({"urn:a", "urn:b", "http://x/y?z&amp;1", ""}) + "\"";
        if (chance(30)) {
            std::string p = pick({"p", "q", "w"});
            decls += " xmlns:" + p + "=\"" + pick({"urn:a", "urn:b", "urn:c"}) + "\"";
            prefixes.push_back(p);
        }
        std::string name = pick({"r", "a", "b", "c-d", "e.f", "_g", "данные", "é1", "x_y.z-1"});
        // Only prefixes already in scope are picked, so an unbound prefix never arises before
        // damage.
        if (!prefixes.empty() && chance(40)) name = prefixes[below(prefixes.size())] + ":" + name;
        s += "<" + name;
        std::vector<std::string> written;
        bool decls_first = chance(50);  // declarations apply wherever they stand
        if (decls_first) s += decls;
        for (int i = below(4); i > 0; --i) {
            std::string an = pick({"a", "b", "c", "xml:lang", "val"});
            if (!prefixes.empty() && chance(30)) an = prefixes[below(prefixes.size())] + ":" + pick({"x", "y"});
            // Compares names as written. With p and q bound to the same URI, p:x and q:x both get
            // through and form one name twice, which makes the document invalid.
            if (std::find(written.begin(), written.end(), an) != written.end()) continue;
            written.push_back(an);
            char quote = chance(50) ? '"' : '\'';
            s += pick({" ", "\n  ", "\t", "\r\n "}) + an + pick({"=", " = "}) + quote + value(quote) + quote;
        }
        if (!decls_first) s += decls;
        // Elements at depth 5 are always empty, which bounds the recursion at six levels.
        if (depth >= 5 || chance(20)) {
            s += pick({"/>", " />"});
            return;
        }
        s += ">";
        for (int i = below(5); i > 0; --i) {
            switch (below(6)) {
                case 0:
                case 1:
                    element(s, depth + 1, prefixes);
                    break;
                case 2:
                    s += text();
                    break;
                case 3:
                    // In the last choice the content is a line end and one "]", because the
                    // section ends at the first "]]>".
                    s += pick({"<![CDATA[x<&amp;]]>", "<![CDATA[]]>", "<![CDATA[\r\n]]]>"});
                    break;
                case 4:
                    s += pick({"<!-- c -->", "<!---->", "<?pi x?>", "<?q?>"});
                    break;
                default:
                    s += pick({" ", "\n", "\r\n\t"});
                    break;
            }
        }
        s += "</" + name + pick({">", " >", "\n>"});
    }

    // Only the other kind of quote is added raw, so the value can't end early.
    std::string value(char quote) {
        std::string v;
        for (int i = below(5); i > 0; --i) {
            v += pick({"plain", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#65;", "&#x42;", "&#9;", "&#10;", "\t",
                       "\n", "\r\n", "\r", " ", "é", "💡", ">"});
            if (chance(10)) v += quote == '"' ? "'" : "\"";
        }
        return v;
    }

    // No raw ">" is offered: after "]]" it would form "]]>", which expat refuses in text.
    std::string text() {
        std::string t;
        for (int i = 1 + below(4); i > 0; --i)
            t += pick({"text", "&amp;", "&lt;", "&gt;", "&#x10FFFF;", "&#13;", " ", "\n", "\r\n", "\r", "\t", "ü", "]]",
                       "'\"", "中文"});
        return t;
    }

    // Every draw advances this state, so adding or removing one changes all later documents of the
    // same seed.
    std::mt19937 rng_;
};

// Both parsers must agree on refusal too, as when two prefixes form the same attribute name. The
// final count ensures that most documents really had their trees compared.
TEST(ExpatGenerated, WellFormedDocumentsAgreeBothWays) {
    Generator g(20261217);
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string doc = g.document();
        auto expected = ExpatTree::parse(doc);
        auto ours = tx::parse_complete(doc);
        ASSERT_EQ(expected.has_value(), ours.has_value()) << doc << "\n" << show(ours);
        if (!expected) continue;
        ++accepted;
        ASSERT_TRUE(*ours == *expected) << doc << "\n" << show(*ours) << "\n" << show(*expected);
    }
    EXPECT_GT(accepted, 2500);
}

TEST(ExpatGenerated, DamagedDocumentsExpatAcceptsWeAcceptAlike) {
    Generator g(7);
    const std::string alphabet = "<>/=\"'&;#x:\n \r]![-?ab";
    int compared = 0;
    for (int i = 0; i < 6000; ++i) {
        std::string doc = g.document();
        // Overwrites one to three bytes in place, so the length stays the same. A hit inside a
        // multi-byte character also leaves ill-formed UTF-8.
        for (int k = 1 + g.below(3); k > 0; --k) doc[g.below(doc.size())] = alphabet[g.below(alphabet.size())];
        // Prescribed differences: no document type declarations; "<!-->"
        // and "<?>" are whole markup, closed by the first "-->" or "?>"
        // counted from the "<".
        if (doc.find("<!D") != std::string::npos || doc.find("<!-->") != std::string::npos ||
            doc.find("<!--->") != std::string::npos || doc.find("<?>") != std::string::npos)
            continue;
        auto expected = ExpatTree::parse(doc);
        if (!expected) continue;
        ++compared;
        auto ours = tx::parse_complete(doc);
        ASSERT_TRUE(ours) << doc << "\n" << show(ours);
        ASSERT_TRUE(*ours == *expected) << doc << "\n" << show(*ours) << "\n" << show(*expected);
    }
    // Many damaged documents are skipped or rejected by expat, so this minimum keeps the test from
    // passing with hardly anything compared.
    EXPECT_GT(compared, 300);
}

}  // namespace TAVRINEL_FILE_LOCAL
