#include "tavrinel-layout/font.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "reference_pipe.h"
#include "tavrinel-layout/paragraph.h"
#include "tavrinel-unicode/utf.h"
#include "testing/font_bundle.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout::font;
using layout_test::store;

std::vector<std::uint8_t> read_file(const std::string& path) {
    // A file that cannot be opened gives an empty vector rather than an error, so the failure
    // surfaces where the bytes are parsed.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FontStoreFind, BundleFamiliesSubstitutesAndAliases) {
    REQUIRE_BUNDLE();
    // Names match whole and without regard to case: "ARIAL" is found, while "Calibri Light" and
    // "Arial " with its trailing space are not cut down to a known name. Cambria and Georgia give
    // alias ids, so 0x80000003 is entry 3 of `aliases`, the regular style; Arial leads straight to
    // a bundled face, 19.
    struct Case {
        const char* family;
        bool bold, italic;
        std::optional<FontId> want;
    } cases[] = {
        {"ARIAL", false, false, 19},
        {"Liberation Sans", true, true, 17},
        {"liberation serif", false, false, 23},
        {"Cambria", false, false, 0x80000003},
        {"Cambria", true, false, 0x80000000},
        {"Georgia", false, true, 0x80000006},
        {"Caladea", false, false, 3},
        {"Calibri", true, false, 4},
        {"Times New Roman", false, true, 22},
        {"Courier", false, false, 15},
        {"Calibri Light", false, false, std::nullopt},
        {"Arial ", false, false, std::nullopt},
        {"", false, false, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(store().find(c.family, c.bold, c.italic), c.want) << c.family;
}

TEST(FontStoreFind, StyleDecidesOnlyAmongOneFamily) {
    REQUIRE_BUNDLE();
    FontStore s;
    auto make = [&](bool bold, bool italic) {
        FontFace f = store().faces[19];
        f.family = "Only";
        f.bold = bold;
        f.italic = italic;
        return f;
    };
    s.faces = {make(true, false), make(false, true)};
    EXPECT_EQ(s.find("Only", true, true), 0u);  // bold mismatch outweighs italic
    EXPECT_EQ(s.find("only", false, true), 1u);
    s.faces = {make(true, false)};
    EXPECT_EQ(s.find("Only", false, false), 0u);  // a wrong style beats nothing
}

TEST(FontStoreAliases, CarryTheReplacedFamilysLineHeight) {
    REQUIRE_BUNDLE();
    ASSERT_EQ(store().faces.size(), BUNDLE_FONTS.size());
    ASSERT_EQ(store().aliases.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const Alias& a = store().aliases[i];
        // The aliases come in two groups of four styles. The first four are based on faces 0 to 3
        // and the next four on faces 8 to 11, hence `i + 4`.
        const FontFace& base = store().faces[i < 4 ? i : i + 4];
        EXPECT_EQ(a.name, i < 4 ? "Cambria" : "Georgia");
        EXPECT_EQ(a.face.family, base.family);
        const std::int64_t u = base.units_per_em;
        const std::int64_t asc = i < 4 ? 1946 : 1878, desc = i < 4 ? 455 : 449;
        // The replaced family's metrics are in 2048ths of an em and are scaled to the base face's
        // units, rounded to nearest. Doubling, adding 2048 and dividing by 4096 does this in
        // integers: 1878 at 1000 units per em is 916.99 and gives 3758048 / 4096 = 917, where
        // plain 1878000 / 2048 would give 916.
        EXPECT_EQ(a.face.ascent, (2 * asc * u + 2048) / 4096) << i;
        EXPECT_EQ(a.face.descent, (2 * desc * u + 2048) / 4096) << i;
        EXPECT_EQ(a.face.line_gap, 0);
        EXPECT_EQ(a.face.hhea_line_gap, 0);
        EXPECT_NE(std::make_pair(a.face.ascent, a.face.descent), std::make_pair(base.ascent, base.descent));
        EXPECT_EQ(a.face.plans, base.plans);
        EXPECT_EQ(a.face.shaper, base.shaper);
        EXPECT_EQ(a.face.data.span().data(), base.data.span().data());
    }
    const FontFace* cambria = store().face(0x80000003);
    ASSERT_NE(cambria, nullptr);
    EXPECT_EQ(cambria->ascent, 1946 * cambria->units_per_em / 2048);
}

TEST(FontStoreFallback, PrefersTheStyleThenTheRankedFamilies) {
    REQUIRE_BUNDLE();
    // The asking face's style decides first: CJK from the regular face 19 gives 29 and from the
    // bold 16 gives 28. Latin from Caladea gives 7, a face of another family, and from the bold
    // Cambria alias it gives 4, the bold face of that same family. Id 38 names no face, so there
    // is no answer even for 'A'.
    struct Case {
        const char* what;
        FontId from;
        std::uint32_t c;
        std::optional<FontId> want;
    } cases[] = {
        {"CJK, regular", 19, 0x4E2D, 29},
        {"CJK, bold", 16, 0x4E2D, 28},
        {"Arabic, regular", 19, 0x0628, 25},
        {"Arabic, bold", 16, 0x0628, 24},
        {"Latin from Caladea goes to Carlito", 3, 'A', 7},
        {"Latin from an alias keeps its style", 0x80000000, 'A', 4},
        {"Emoji, regular", 23, 0x1F600, 27},
        {"Hebrew from Carlito goes to a proportional face", 7, 0x05D0, 19},
        {"Hebrew, bold, from Caladea", 0, 0x05D0, 16},
        {"CJK from a monospaced run", 15, 0x4E2D, 29},
        {"Armenian, regular", 23, 0x0531, 31},
        {"Armenian, bold", 20, 0x0531, 30},
        {"Devanagari, regular", 19, 0x0915, 33},
        {"Georgian, regular", 7, 0x10D0, 35},
        {"Georgian capitals", 19, 0x1C90, 35},
        {"Thai, bold", 4, 0x0E01, 36},
        {"nothing covers it", 19, 0x10FFFD, std::nullopt},
        {"unknown id", 38, 'A', std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(store().fallback(c.from, c.c), c.want) << c.what;
}

TEST(FontStoreFallback, SymbolMapsServeTheirPrivateUseRange) {
    FontStore s;
    auto added = s.add(read_file(TAVRINEL_TEST_DATA "/symbol.ttf"));
    ASSERT_TRUE(added.has_value()) << added.error().text;
    // The letter at 0x0041 is served both there and at 0xF041. 0x0141 shares its low byte with
    // them and must still not be covered, so the lookup cannot simply mask the code.
    const std::pair<std::uint32_t, bool> cases[] = {{0x0041, true},  {0xF041, true},  {0x0020, true},
                                                    {0x0141, false}, {0x001F, false}, {0xF100, false}};
    for (auto [c, covered] : cases) EXPECT_EQ(s.fallback(0, c).has_value(), covered) << std::hex << c;
    // An alias id asked of a store without aliases must give nothing instead of reading past the
    // list.
    FontStore empty;
    EXPECT_EQ(empty.fallback(ALIAS_BIT, 'A'), std::nullopt);
}

TEST(GenericFamily, KeywordsMonospacedFirst) {
    // A name may hold several keywords, and the order of trying them matters: "Noto Sans Mono"
    // holds a sans word too and still gives the monospaced face. An empty name, which holds none,
    // gives the serif face.
    const std::pair<const char*, const char*> cases[] = {
        {"Consolas", "Liberation Mono"},
        {"Lucida Console", "Liberation Mono"},
        {"Noto Sans Mono", "Liberation Mono"},
        {"Garamond", "Liberation Serif"},
        {"", "Liberation Serif"},
        {"Calibri Light", "Liberation Sans"},
        {"Winter", "Liberation Sans"},
        {"HELVETICA Neue", "Liberation Sans"},
        {"Source Code Pro", "Liberation Mono"},
        {"Cambria Math", "Liberation Serif"},
    };
    for (auto [name, want] : cases) EXPECT_EQ(generic_family(name), want) << name;
}

TEST(FontStoreErrors, BundleAndParserMessages) {
    // This bundle looks in a folder that does not exist, so the first read already fails. The
    // error names the font asked for first and the folder searched.
    tavrinel_fontpack::Bundle nowhere(tavrinel_fontpack::manifest(),
                                      [] { return std::vector<std::filesystem::path>{"/nonexistent/fonts"}; });
    auto missing = FontStore::from_bundle([&](std::string_view n) { return nowhere.get(n); });
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, StoreError::Kind::Bundle);
    EXPECT_EQ(missing.error().text, "Caladea-Bold.ttf: font bundle folder not found (looked in /nonexistent/fonts)");

    // Static because the span handed out points at it and must stay valid after the lambda
    // returns.
    static const std::uint8_t junk[] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The first font can be read but not parsed, so the store must stop there with an error of
    // kind `Font`. Had it gone on, the next read would have failed as "unreached" and the kind
    // would be `Bundle`.
    auto damaged =
        FontStore::from_bundle([](std::string_view n) -> std::expected<std::span<const std::uint8_t>, std::string> {
            if (n == "Caladea-Bold.ttf") return std::span<const std::uint8_t>(junk);
            return std::unexpected(std::string("unreached"));
        });
    ASSERT_FALSE(damaged.has_value());
    EXPECT_EQ(damaged.error().kind, StoreError::Kind::Font);
    EXPECT_TRUE(damaged.error().text.starts_with("Caladea-Bold.ttf: шрифт / font: ")) << damaged.error().text;

    auto face = FontFace::from_bytes({'n', 'o', 'p', 'e'});
    ASSERT_FALSE(face.has_value());
    EXPECT_TRUE(face.error().text.starts_with("шрифт / font: ")) << face.error().text;
    FontStore s;
    // A failed `add` must leave the store without a half-made face.
    EXPECT_FALSE(s.add({}).has_value());
    EXPECT_TRUE(s.faces.empty());
}

// Metrics and style flags as fontTools reads the tables, by the same rule.
TEST(FontStoreMetrics, EveryFaceAgreesWithFontTools) {
    REQUIRE_BUNDLE();
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") == 0,
                               "python3-fonttools");
    std::string command = "/usr/bin/python3 " TAVRINEL_SOURCE_DIR "/kernel/tavrinel-layout/tests/font_metrics.py";
    // The script gets the fonts in the order of `BUNDLE_FONTS` with the symbol font last. Its
    // output is read in that same order, which is how the loop below pairs line number `seen` with
    // `faces[seen]`.
    for (std::string_view name : BUNDLE_FONTS) command += " " TAVRINEL_FONTS_BUILD_DIR "/" + std::string(name);
    command += " " TAVRINEL_TEST_DATA "/symbol.ttf";
    const auto read = layout_test::read_command(command);
    ASSERT_TRUE(read.has_value()) << command;
    const std::string& out = *read;

    FontStore symbol;
    ASSERT_TRUE(symbol.add(read_file(TAVRINEL_TEST_DATA "/symbol.ttf")).has_value());
    std::istringstream lines(out);
    std::string name;
    std::size_t seen = 0;
    // The loop ends at the first line that does not parse, so broken output would quietly check
    // fewer faces; the count after the loop catches that.
    for (std::int32_t asc, desc, gap, hgap, upem, bold, italic, mono;
         lines >> name >> asc >> desc >> gap >> hgap >> upem >> bold >> italic >> mono;) {
        const FontFace& f = seen < BUNDLE_FONTS.size() ? store().faces[seen] : symbol.faces[0];
        EXPECT_EQ(f.ascent, asc) << name;
        EXPECT_EQ(f.descent, desc) << name;
        EXPECT_EQ(f.line_gap, gap) << name;
        EXPECT_EQ(f.hhea_line_gap, hgap) << name;
        EXPECT_EQ(f.units_per_em, upem) << name;
        EXPECT_EQ(f.bold, bold != 0) << name;
        EXPECT_EQ(f.italic, italic != 0) << name;
        EXPECT_EQ(f.monospaced, mono != 0) << name;
        ++seen;
    }
    EXPECT_EQ(seen, BUNDLE_FONTS.size() + 1);
}

// A family the bundle lacks is drawn in the installed face of that family:
// found by name in the folders given, read once, before any stand-in.
TEST(FontStoreSystem, InstalledFaceOfTheFamilyNamed) {
    REQUIRE_BUNDLE();
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    TAVRINEL_REQUIRE_REFERENCE(std::filesystem::exists(dejavu / "DejaVuSans-Bold.ttf"), "fonts-dejavu-core");
    tavrinel_testing::TempDir dir("system-faces");
    std::filesystem::create_directories(dir / "deeper");
    std::filesystem::copy_file(dejavu / "DejaVuSans.ttf", dir / "DejaVuSans.ttf");
    std::filesystem::copy_file(dejavu / "DejaVuSans-Bold.ttf", dir / "deeper" / "DejaVuSans-Bold.ttf");
    // Neither a file that is no font nor a folder that does not exist may spoil the search, and
    // the bold face shows that subfolders are searched as well.
    std::ofstream(dir / "not-a-font.ttf") << "no font here";
    // The folders are given to a copy, so the shared store stays without installed fonts, as a
    // check further down relies on.
    FontStore s = store();
    s.use_system_fonts({dir.path(), dir / "no such folder"});

    const auto regular = s.find("DejaVu Sans", false, false), bold = s.find("dejavu sans", true, false);
    ASSERT_TRUE(regular && bold);
    // Of the two marking bits only `SYSTEM_BIT` may be set, which keeps installed faces apart from
    // bundled ones and from aliases.
    EXPECT_EQ(*regular & (ALIAS_BIT | SYSTEM_BIT), SYSTEM_BIT);
    ASSERT_TRUE(s.face(*regular) && s.face(*bold));
    EXPECT_EQ(s.face(*regular)->family, "DejaVu Sans");
    EXPECT_FALSE(s.face(*regular)->bold);
    EXPECT_TRUE(s.face(*bold)->bold);
    // Asked again, the same face: read once, where it was.
    EXPECT_EQ(s.find("DejaVu Sans", false, false), regular);
    EXPECT_EQ(s.face(*regular), s.face(*s.find("DejaVu Sans", false, false)));
    // Italic asked of a family without it: the nearest style.
    EXPECT_EQ(s.find("DejaVu Sans", true, true), bold);

    // The bundle's own families and the stand-ins stay as they were.
    EXPECT_EQ(s.find("Arial", false, false), store().find("Arial", false, false));
    EXPECT_EQ(s.find("Liberation Serif", false, false), store().find("Liberation Serif", false, false));
    EXPECT_EQ(s.find("Nonesuch", false, false), std::nullopt);
    // An index beyond the installed faces gives null, not a read past the end.
    EXPECT_EQ(s.face(SYSTEM_BIT | 200), nullptr);
    EXPECT_EQ(store().face(*regular), nullptr) << "a store without the installed fonts";

    // The face draws: its glyphs, and a character it lacks from the bundle.
    EXPECT_NE(s.face(*regular)->glyph('A'), 0);
    EXPECT_TRUE(s.fallback(*regular, 0x4E2D).has_value());
}

TEST(FontStoreSystem, ThreadsFindOneFace) {
    REQUIRE_BUNDLE();
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    TAVRINEL_REQUIRE_REFERENCE(std::filesystem::exists(dejavu / "DejaVuSans.ttf"), "fonts-dejavu-core");
    FontStore s = store();
    s.use_system_fonts({dejavu});
    std::optional<FontId> seen[8];
    std::vector<std::thread> pool;
    // Even threads ask for bold and odd ones for regular, and each writes only its own slot. The
    // answers must agree within each half, so slot t is compared with slot 0 or 1.
    for (int t = 0; t < 8; ++t) pool.emplace_back([&, t] { seen[t] = s.find("DejaVu Sans", t % 2 == 0, false); });
    for (auto& th : pool) th.join();
    for (int t = 0; t < 8; ++t) {
        ASSERT_TRUE(seen[t]) << t;
        EXPECT_EQ(seen[t], seen[t % 2]) << t;
        EXPECT_NE(s.face(*seen[t]), nullptr) << t;
    }
}

TEST(FontStoreEmbedded, SharesTheBundlesBytes) {
    REQUIRE_BUNDLE();
    for (std::size_t i = 0; i < BUNDLE_FONTS.size(); ++i) {
        auto bytes = layout_test::bundle().get(BUNDLE_FONTS[i]);
        ASSERT_TRUE(bytes.has_value());
        // The same address, not just equal bytes: the store refers to the bundle's memory, so that
        // memory has to outlive it.
        EXPECT_EQ(store().faces[i].data.span().data(), bytes->data()) << BUNDLE_FONTS[i];
    }
}

// The CJK pair deferred: nothing of it is read until a run needs it, and
// then every answer is the store's that read it at once.
TEST(FontStoreDeferred, AnswersAsTheWholeStoreReadingTheCjkPairOnlyWhenNeeded) {
    REQUIRE_BUNDLE();
    const std::set<std::string_view> cjk = {"Unicode-NotoSansCJKsc-Bold.otf", "Unicode-NotoSansCJKsc-Regular.otf"};
    // The answers are turned into text so that the deferred store and the whole one can be
    // compared alike; 99 stands for no answer and is the id of no bundled face. A character no
    // face has also reads the pair, since it can be ruled out only by looking there too.
    struct Case {
        const char* what;
        std::function<std::string(const FontStore&)> ask;
        bool reads_cjk;
    } cases[] = {
        {"a bundle family",
         [](const FontStore& s) { return std::to_string(s.find("Calibri", true, false).value_or(99)); }, false},
        {"a family nobody has",
         [](const FontStore& s) { return std::to_string(s.find("Nonesuch", false, false).value_or(99)); }, false},
        {"a Latin face by id", [](const FontStore& s) { return s.face(19)->family; }, false},
        {"the CJK family",
         [](const FontStore& s) { return std::to_string(s.find("noto sans cjk sc", true, false).value_or(99)); }, true},
        {"a CJK face by id",
         [](const FontStore& s) { return s.face(29)->family + std::to_string(s.face(29)->glyph(U'中')); }, true},
        {"Han in a Latin run", [](const FontStore& s) { return std::to_string(s.fallback(7, U'中').value_or(99)); },
         true},
        {"Han in a bold run", [](const FontStore& s) { return std::to_string(s.fallback(4, U'文').value_or(99)); },
         true},
        {"kana in a serif run", [](const FontStore& s) { return std::to_string(s.fallback(23, U'あ').value_or(99)); },
         true},
        {"a character no face has",
         [](const FontStore& s) { return std::to_string(s.fallback(7, 0x10FFFD).value_or(99)); }, true},
    };
    for (const Case& c : cases) {
        // The lambda counts through a reference, so the counter has to live as long as the store,
        // which goes on asking the bundle after it was built.
        std::size_t cjk_reads = 0;
        auto deferred = FontStore::from_bundle(
            [&](std::string_view n) {
                cjk_reads += cjk.contains(n);
                return layout_test::bundle().get(n);
            },
            true);
        ASSERT_TRUE(deferred.has_value()) << deferred.error().text;
        // Checked before the question is asked: building the store must not have touched the pair.
        EXPECT_EQ(cjk_reads, 0u) << c.what;
        EXPECT_EQ(c.ask(*deferred), c.ask(store())) << c.what;
        EXPECT_EQ(cjk_reads > 0, c.reads_cjk) << c.what;
        EXPECT_LE(cjk_reads, 2u) << c.what;
    }
}

// A deferred face the bundle cannot give when it is needed is one the store
// lacks: its characters come from no face, the others as before.
TEST(FontStoreDeferred, AFaceThatCannotBeReadIsLacking) {
    REQUIRE_BUNDLE();
    // The store is built all the same, because the names that fail are not asked for until one of
    // their faces is needed.
    auto deferred = FontStore::from_bundle(
        [](std::string_view n) -> std::expected<std::span<const std::uint8_t>, std::string> {
            if (n.starts_with("Unicode-NotoSansCJK")) return std::unexpected(std::string("gone"));
            return layout_test::bundle().get(n);
        },
        true);
    ASSERT_TRUE(deferred.has_value()) << deferred.error().text;
    EXPECT_EQ(deferred->face(29), nullptr);
    EXPECT_EQ(deferred->find("Noto Sans CJK SC", false, false), std::nullopt);
    EXPECT_EQ(deferred->fallback(7, U'中'), std::nullopt);
    EXPECT_EQ(deferred->fallback(7, U'Ж'), store().fallback(7, U'Ж'));
    EXPECT_EQ(deferred->find("Arial", false, false), store().find("Arial", false, false));
}

// Threads asking for a deferred face at once get the one face, read once.
TEST(FontStoreDeferred, ThreadsReadItOnce) {
    REQUIRE_BUNDLE();
    // Atomic because the reader may run on any of the eight threads. Equal addresses show that
    // they share one face, and the count shows that none of them read the file a second time.
    std::atomic<int> reads{0};
    auto deferred = FontStore::from_bundle(
        [&](std::string_view n) {
            if (n == "Unicode-NotoSansCJKsc-Regular.otf") ++reads;
            return layout_test::bundle().get(n);
        },
        true);
    ASSERT_TRUE(deferred.has_value());
    const FontFace* seen[8] = {};
    std::vector<std::thread> pool;
    for (int t = 0; t < 8; ++t) pool.emplace_back([&, t] { seen[t] = deferred->face(29); });
    for (auto& th : pool) th.join();
    ASSERT_NE(seen[0], nullptr);
    for (const FontFace* f : seen) EXPECT_EQ(f, seen[0]);
    EXPECT_EQ(reads.load(), 1);
}

TEST(FontStoreEmbedded, BuiltOnceWhenEightThreadsAsk) {
    REQUIRE_BUNDLE();
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 1);
    // The environment variable above is set before any thread starts, as changing the environment
    // while another thread reads it is a data race. Comparing addresses then shows that the eight
    // threads share one store.
    const std::expected<FontStore, StoreError>* seen[8] = {};
    std::vector<std::thread> pool;
    for (int t = 0; t < 8; ++t) pool.emplace_back([&seen, t] { seen[t] = &shared_store(); });
    for (auto& th : pool) th.join();
    for (auto* s : seen) EXPECT_EQ(s, seen[0]);
    ASSERT_TRUE(seen[0]->has_value()) << seen[0]->error().text;
    EXPECT_EQ((*seen[0])->faces.size(), BUNDLE_FONTS.size());
}

// In a laid-out line, the characters another face serves are exactly those
// fontTools finds missing from the run's face, and that face has them.
TEST(FontStoreFallback, ServesWhatTheRunsFaceLacksAsFontToolsSees) {
    REQUIRE_BUNDLE();
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") == 0,
                               "python3-fonttools");
    const char32_t pool[] = {U'a',      U'Z',      U'ß',      U'ẞ',      U'ǅ',          U'Ж',          U'ї',  U'Ω',
                             U'ש',      U'ب',      U'ی',      U'中',     U'文',         U'あ',         U'한', U'∑',
                             U'≠',      U'₽',    U'€',      U'→',      U'♥',          U'✓',          U'ﬁ',  U'ŉ',
                             U'\u0E01', U'\u0915', U'\u10D0', U'\u2603', U'\U0001F600', U'\U0001F680', U'7',  U'%'};
    std::string hexes;
    for (char32_t c : pool) {
        char code[16];
        std::snprintf(code, sizeof code, "%x ", static_cast<unsigned>(c));
        hexes += code;
    }
    std::string command =
        "echo '" + hexes + "' | /usr/bin/python3 " TAVRINEL_SOURCE_DIR "/kernel/tavrinel-layout/tests/font_coverage.py";
    for (std::string_view name : BUNDLE_FONTS) command += " " TAVRINEL_FONTS_BUILD_DIR "/" + std::string(name);
    const auto read = layout_test::read_command(command);
    ASSERT_TRUE(read.has_value()) << command;
    // One line comes back per font, its name followed by the codes it covers, so `covered[i]`
    // belongs to font id i.
    std::vector<std::set<char32_t>> covered;
    std::istringstream lines(*read);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name, code;
        fields >> name;
        covered.emplace_back();
        while (fields >> code) covered.back().insert(char32_t(std::stoul(code, nullptr, 16)));
    }
    ASSERT_EQ(covered.size(), BUNDLE_FONTS.size());

    // A fixed seed gives the same samples on every run, so a failure can be repeated.
    std::mt19937 rng(2026);
    std::size_t served = 0;
    for (FontId run_face : {FontId{0}, FontId{7}, FontId{19}, FontId{26}}) {
        for (int sample = 0; sample < 40; ++sample) {
            std::u32string chars;
            for (int k = 0; k < 12; ++k) chars += pool[rng() % std::size(pool)];
            std::string text;
            // Glyph clusters are byte offsets into the UTF-8 text. After each character the table
            // grows to the text's length, filled with that character: for "aЖ" it becomes {a, Ж,
            // Ж}, so offset 1 finds Ж.
            std::vector<char32_t> at_byte;
            for (char32_t c : chars) {
                tavrinel_unicode::utf::append_utf8(text, c);
                at_byte.resize(text.size(), c);
            }
            const tavrinel_layout::paragraph::TextRun run{
                std::nullopt, tavrinel_core::units::Length{152400}, {}, run_face, false, 0, text.size()};
            tavrinel_layout::paragraph::ParagraphStyle style;
            style.width = tavrinel_core::units::Length{100 * 914400};
            const auto layout = tavrinel_layout::paragraph::layout_paragraph(store(), text, {&run, 1}, style);
            for (const auto& line : layout.lines)
                for (const auto& g : line.glyphs) {
                    const char32_t c = at_byte[g.cluster];
                    const bool in_run_face = covered[run_face].contains(c);
                    // A character the run's face has must stay there, and one served elsewhere
                    // must be covered by the serving face. One left in the run's face although
                    // that lacks it is right only if no font covers it.
                    if (in_run_face) {
                        EXPECT_EQ(g.font, run_face) << std::hex << std::uint32_t(c) << " in face " << run_face;
                    } else if (g.font != run_face) {
                        ++served;
                        // Also guards the index into `covered`: an alias id, with its high bit
                        // set, would be far outside it.
                        ASSERT_LT(g.font, covered.size());
                        EXPECT_TRUE(covered[g.font].contains(c))
                            << std::hex << std::uint32_t(c) << " served by " << BUNDLE_FONTS[g.font];
                    } else {
                        // Kept in the run's face only when no face has it.
                        for (const auto& f : covered)
                            EXPECT_FALSE(f.contains(c)) << std::hex << std::uint32_t(c) << " left in face " << run_face;
                    }
                }
        }
    }
    // If no sample had needed another face, the checks on the serving face would have proved
    // nothing.
    EXPECT_GT(served, 0u);
}

// One paragraph per script a document may hold, in the faces documents ask
// for most: every glyph is a real one, and no script lands on a monospaced
// face from a proportional run.
TEST(FontStoreFallback, EveryScriptReachesAProportionalFaceWithItsGlyphs) {
    REQUIRE_BUNDLE();
    const std::pair<const char*, const char*> scripts[] = {
        {"Latin", "The quick brown fox"},
        {"Cyrillic", "Съешь же ещё этих мягких булок"},
        {"Greek", "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία"},
        {"Armenian", "Բարեւ աշխարհ"},
        {"Georgian", "გამარჯობა სამყარო"},
        {"Hebrew", "שלום עולם"},
        {"Arabic", "مرحبا بالعالم"},
        {"Thai", "สวัสดีชาวโลก"},
        {"Devanagari", "नमस्ते दुनिया"},
        {"CJK", "你好，世界"},
    };
    for (FontId run_face : {FontId{23}, FontId{19}, FontId{7}, FontId{3}, FontId{20}}) {
        for (auto [script, text] : scripts) {
            const std::string_view t(text);
            // One run covers the whole text, so a script its face lacks has to be served through
            // the fallback.
            const tavrinel_layout::paragraph::TextRun run{
                std::nullopt, tavrinel_core::units::Length{152400}, {}, run_face, false, 0, t.size()};
            tavrinel_layout::paragraph::ParagraphStyle style;
            style.width = tavrinel_core::units::Length{100 * 914400};
            const auto layout = tavrinel_layout::paragraph::layout_paragraph(store(), t, {&run, 1}, style);
            ASSERT_FALSE(layout.lines.empty()) << script;
            for (const auto& line : layout.lines)
                for (const auto& g : line.glyphs) {
                    // Glyph 0 is what a font shows for a character it lacks, so a 0 here means
                    // that the fallback found no face.
                    EXPECT_NE(g.glyph, 0) << script << " at byte " << g.cluster << " in face " << run_face;
                    const FontFace* face = store().face(g.font);
                    ASSERT_NE(face, nullptr) << script;
                    EXPECT_FALSE(face->monospaced) << script << " drawn in " << face->family;
                }
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
