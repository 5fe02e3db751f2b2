// Every character of every text the window programs' own code writes (the
// string literals under ui/, tests and fuzz targets aside) is drawn from a
// real glyph of the bundle, or as a mark's icon, or belongs to a script the
// toolkit leaves to installed fonts. Programs are scanned as they land; the
// window platform and the broker draw no text and are left out.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"
#include "tavrinel-ui/text/system_fonts.h"
#include "tavrinel-unicode/utf.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace text = tavrinel_ui::text;

// The string literals of C++ source, escapes decoded; comments, character
// literals and raw strings (the icons' SVG) are passed over.
std::vector<std::string> literals(const std::string& src) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < src.size();) {
        if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
            if (i == std::string::npos) break;
        } else if (src.compare(i, 2, "/*") == 0) {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (src[i] == 'R' && i + 1 < src.size() && src[i + 1] == '"') {
            const std::size_t open = src.find('(', i);
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            i = src.find(close, open);
            if (i == std::string::npos) break;
            i += close.size();
        } else if (src[i] == '\'') {
            for (++i; i < src.size() && src[i] != '\''; ++i)
                if (src[i] == '\\') ++i;
            ++i;
        } else if (src[i] == '"') {
            std::string s;
            for (++i; i < src.size() && src[i] != '"'; ++i) {
                if (src[i] != '\\') {
                    s += src[i];
                    continue;
                }
                const char e = src[++i];
                if (e == 'u' || e == 'U') {
                    const int n = e == 'u' ? 4 : 8;
                    tavrinel_unicode::utf::append_utf8(
                        s, static_cast<char32_t>(std::stoul(src.substr(i + 1, n), nullptr, 16)));
                    i += n;
                } else if (e == 'x') {
                    std::size_t end = i + 1;
                    while (end < src.size() && std::isxdigit(static_cast<unsigned char>(src[end]))) ++end;
                    s += static_cast<char>(std::stoul(src.substr(i + 1, end - i - 1), nullptr, 16));
                    i = end - 1;
                } else {
                    s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
            }
            ++i;
            out.push_back(std::move(s));
        } else {
            ++i;
        }
    }
    return out;
}

std::vector<fs::path> program_sources() {
    std::vector<fs::path> out;
    const fs::path ui = fs::path(TAVRINEL_SOURCE_DIR) / "ui";
    for (auto it = fs::recursive_directory_iterator(ui); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() &&
            (name == "tests" || name == "fuzz" || name == "tavrinel-platform" || name == "tavrinel-broker")) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".cpp" || ext == ".h")) out.push_back(it->path());
    }
    return out;
}

TEST(CoverageScan, LiteralsDecodeAsWritten) {
    const auto got = literals(R"src(f("a\"b", 'x', "\u2304"); // "not this"
/* "nor this" */ g(R"(<svg "raw">)", "\xD0\xB0\n");)src");
    EXPECT_EQ(got, (std::vector<std::string>{"a\"b", "\u2304", "\u0430\n"}));
}

TEST(CoverageScan, EveryCharacterOfTheProgramsTextsHasAGlyph) {
    const auto sources = program_sources();
    ASSERT_FALSE(sources.empty());
    std::map<char32_t, std::string> uncovered;  // the character, and where it is used first
    std::size_t scanned = 0;
    for (const fs::path& path : sources) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        for (const std::string& literal : literals(s.str())) {
            if (!tavrinel_unicode::utf::valid_utf8(literal)) continue;  // bytes, not text
            for (std::size_t pos = 0; pos < literal.size();) {
                const char32_t c = tavrinel_unicode::utf::next_utf8(literal, pos);
                if (c < 0x20 || (c >= 0x7f && c < 0xa0) || uncovered.contains(c)) continue;
                ++scanned;
                if (!text::script_keywords(c).empty()) continue;
                for (const text::Weight weight : {text::Weight::Regular, text::Weight::SemiBold}) {
                    std::string one;
                    tavrinel_unicode::utf::append_utf8(one, c);
                    if (ui_test::fonts().shape(one, text::TextStyle{13, weight})->missing != 0)
                        uncovered.emplace(c, path.filename().string() + ": \"" + literal + "\"");
                }
            }
        }
    }
    EXPECT_GT(scanned, 0u);
    for (const auto& [c, where] : uncovered)
        ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " has no glyph: " << where;
}

}  // namespace TAVRINEL_FILE_LOCAL
