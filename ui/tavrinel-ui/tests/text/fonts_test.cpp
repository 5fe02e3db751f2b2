/*
 * Checks how a style and a character lead to a font face, where that face is loaded from, and how
 * its glyphs become cached coverage rows. Face ids 0 to 7 are bundled rows loaded at once, 8 to 11
 * are bundled rows read on first need, and faces added later, from the bundle's script files or
 * from installed fonts, take ids from 12 up in the order they load. Ids therefore depend on what
 * was asked before, and tests that load faces or change settings take a Fonts of their own. The
 * installed-font tests run on folders generated by a script.
 */
#include "tavrinel-ui/text/fonts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support.h"
#include "tavrinel-font/read.h"
#include "tavrinel-fontpack/fontpack.h"
#include "tavrinel-fontpack/manifest.h"
#include "tavrinel-raster/glyph_images.h"
#include "tavrinel-ui/text/marks.h"
#include "tavrinel-ui/text/system_fonts.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace tavrinel_ui::text;

// The one true italic here is face 3, for the interface family at regular weight. The other italic
// styles keep their upright face and ask for a slant through oblique(), so exactly one of the two
// carries the italic. Document text at medium weight shares the regular face 4, and monospaced
// text uses face 7 for both weights tried.
TEST(FontsPrimary, FaceAndObliqueByStyle) {
    struct Case {
        Family family;
        Weight weight;
        bool italic;
        FaceId face;
        bool oblique;
    } cases[] = {
        {Family::Ui, Weight::Regular, false, 0, false},      {Family::Ui, Weight::Regular, true, 3, false},
        {Family::Ui, Weight::Medium, false, 1, false},       {Family::Ui, Weight::Medium, true, 1, true},
        {Family::Ui, Weight::SemiBold, false, 2, false},     {Family::Ui, Weight::SemiBold, true, 2, true},
        {Family::Document, Weight::Regular, true, 4, true},  {Family::Document, Weight::Medium, false, 4, false},
        {Family::Document, Weight::SemiBold, true, 5, true}, {Family::Mono, Weight::SemiBold, false, 7, false},
        {Family::Mono, Weight::Regular, true, 7, true},
    };
    for (const auto& c : cases) {
        TextStyle style{13, c.weight, c.family, c.italic};
        EXPECT_EQ(primary_face(style), c.face) << int(c.family) << int(c.weight) << c.italic;
        EXPECT_EQ(oblique(style), c.oblique) << int(c.family) << int(c.weight) << c.italic;
    }
}

TEST(FontsBundled, LoadsTheEightEagerRows) {
    const Fonts& fonts = ui_test::fonts();
    for (FaceId id = 0; id < 8; ++id) {
        ASSERT_NE(fonts.face(id), nullptr) << int(id);
        EXPECT_EQ(fonts.face(id)->name, FONT_FILES[id].display);
        EXPECT_GT(fonts.face(id)->ascent, 0);
        EXPECT_GT(fonts.face(id)->descent, 0);
    }
    // The count takes in the four rows read on first need, whose slots exist while their faces are
    // still null.
    EXPECT_EQ(fonts.face_count(), 12u);
    EXPECT_EQ(fonts.system(), nullptr);
}

// Spaces and control characters stay with the style's primary face, whether or not it has a glyph
// for them: U+3000 in the monospaced style gives 7 and does not start a search. U+1F600 goes to
// row 9 at regular and row 8 at semibold weight. Those rows are loaded by the question, so this
// test may not use the shared Fonts.
TEST(FontsFaceFor, ChoosesByCoverage) {
    Fonts fonts = ui_test::fresh_fonts();
    const TextStyle ui{13}, mono{13, Weight::Regular, Family::Mono}, semibold{13, Weight::SemiBold};
    const TextStyle doc_italic{13, Weight::Regular, Family::Document, true};
    struct Case {
        char32_t c;
        TextStyle style;
        FaceId face;
    } cases[] = {
        {U'A', ui, 0},     {U'Ж', ui, 0},         {U'Ω', ui, 0},    {U'7', ui, 0},          {U' ', mono, 7},
        {0x00A0, mono, 7}, {0x3000, mono, 7},     {U'\t', ui, 0},   {0x0001, semibold, 2},  {0x0085, mono, 7},
        {U'A', mono, 7},   {U'Ж', doc_italic, 4}, {0x1F600, ui, 9}, {0x1F600, semibold, 8},
    };
    for (const auto& c : cases) EXPECT_EQ(fonts.face_for(c.c, c.style), c.face) << std::hex << uint32_t(c.c);
}

TEST(FontsFaceFor, HanLoadsTheCjkRowOnFirstUse) {
    Fonts fonts = ui_test::fresh_fonts();
    const fs::path empty = fs::path(testing::TempDir()) / "no-fonts-here";
    fs::create_directories(empty);
    // The fallback is switched on over an empty folder, so the answers below cannot come from
    // fonts installed on the machine.
    fonts.enable_system_fallback({empty});
    EXPECT_EQ(fonts.face(11), nullptr);
    EXPECT_EQ(fonts.face_for(U'中', TextStyle{13}), 11);
    ASSERT_NE(fonts.face(11), nullptr);
    // The two weights load separately: asking for regular Han fills row 11 and leaves row 10 empty
    // until a semibold character needs it.
    EXPECT_EQ(fonts.face(10), nullptr);
    EXPECT_EQ(fonts.face_for(U'中', TextStyle{13, Weight::SemiBold}), 10);
    EXPECT_NE(fonts.face(10), nullptr);
    EXPECT_EQ(fonts.face_count(), 12u);  // no system face searched for
}

// The message is the given name followed by the parser's error. The last row gets past the format
// check and fails on the first required table it lacks, which is why its text differs from the
// other two.
TEST(FontsFaceLoad, ErrorNamesTheFaceAndTheParserError) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* want;
    } cases[] = {
        {{}, "Broken: Format"},
        {{'w', 'O', 'F', 'F', 0, 0, 0, 0}, "Broken: Format"},
        {{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Broken: Missing(\"head\")"},
    };
    for (const auto& c : cases) {
        auto face = Face::load("Broken", c.bytes);
        ASSERT_FALSE(face);
        EXPECT_EQ(face.error(), c.want);
    }
}

// A bundle over a folder of its own: every row but one linked to the real one.
class BundleFolder : public testing::Test {
  protected:
    // Both arguments are manifest names, and one that matches no row has no effect. The process id
    // keeps parallel test processes apart, and the counter keeps apart the folders made within one
    // test.
    fs::path make(std::string_view missing, std::string_view altered) {
        ui_test::use_build_fonts();
        const fs::path dir =
            fs::path(testing::TempDir()) / ("bundle-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& row : tavrinel_fontpack::manifest()) {
            const fs::path source = fs::path(TAVRINEL_FONTS_BUILD_DIR) / std::string(row.name);
            if (row.name == missing) continue;
            if (row.name == altered) {
                // This row is copied and not linked, because writing through a link would change
                // the real font in the build folder.
                fs::copy_file(source, dir / std::string(row.name));
                // Opening for both reading and writing keeps the contents; opening for output
                // alone would cut the file to nothing.
                std::fstream f(dir / std::string(row.name), std::ios::in | std::ios::out | std::ios::binary);
                // One byte is overwritten in place and the size stays the same, so the change has
                // to be noticed by the checksum.
                f.seekp(1000);
                f.put('\x5A');
            } else {
                fs::create_symlink(source, dir / std::string(row.name));
            }
        }
        return dir;
    }
    // The returned function holds the shared pointer, so the bundle lives as long as something can
    // still ask it for a file.
    static Fonts::Source source_for(std::shared_ptr<tavrinel_fontpack::Bundle> bundle) {
        return [bundle](std::string_view name) { return bundle->get(name); };
    }
    int count_ = 0;
};

TEST_F(BundleFolder, MissingOrAlteredFileGivesTheFontPackText) {
    struct Case {
        std::string_view missing, altered;
        std::string want_end;
    } cases[] = {
        {"Carlito-Bold.ttf", "", ": font bundle folder not found (looked in "},
        {"", "Inter-Medium.ttf", "Inter-Medium.ttf: file differs from the font bundle (size or SHA-256)"},
    };
    for (const auto& c : cases) {
        const fs::path dir = make(c.missing, c.altered);
        auto bundle = std::make_shared<tavrinel_fontpack::Bundle>(tavrinel_fontpack::manifest(),
                                                                  [dir] { return std::vector<fs::path>{dir}; });
        auto fonts = Fonts::bundled(source_for(bundle));
        ASSERT_FALSE(fonts);
        EXPECT_NE(fonts.error().find(c.want_end), std::string::npos) << fonts.error();
        // The bundle is asked for the same file directly, to show that Fonts passes its error on
        // word for word instead of wrapping it.
        auto direct = bundle->get(c.missing.empty() ? c.altered : c.missing);
        ASSERT_FALSE(direct);
        EXPECT_EQ(fonts.error(), direct.error());
    }
    // A lazy row that fails stays empty and is not reported.
    const fs::path dir = make("Unicode-NotoSansCJKsc-Regular.otf", "");
    auto bundle = std::make_shared<tavrinel_fontpack::Bundle>(tavrinel_fontpack::manifest(),
                                                              [dir] { return std::vector<fs::path>{dir}; });
    auto fonts = Fonts::bundled(source_for(bundle));
    ASSERT_TRUE(fonts) << fonts.error();
    // The regular style does not borrow row 10, although that file is present and covers the
    // character. It falls back to the primary face 0, while the semibold style below still gets
    // its own row.
    EXPECT_EQ(fonts->face_for(U'中', TextStyle{13}), 0);
    EXPECT_EQ(fonts->face(11), nullptr);
    EXPECT_EQ(fonts->face_for(U'中', TextStyle{13, Weight::SemiBold}), 10);
}

// The folders come from a script run once per test process (CTest runs the
// cases in parallel), and go when the process ends.
struct FontFolders {
    // Stays empty when the script fails, which REQUIRE_FOLDERS turns into a test failure.
    fs::path dir;
    FontFolders() {
        const fs::path out = fs::path(testing::TempDir()) / ("ui-font-folders-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier run that was killed may still be
        // here.
        fs::remove_all(out);
        const std::string cmd = std::string("/usr/bin/python3 ") + TAVRINEL_SOURCE_DIR +
                                "/ui/tavrinel-ui/tests/make_font_folders.py " + out.string();
        if (std::system(cmd.c_str()) == 0) dir = out;
    }
    ~FontFolders() {
        // With an error code the removal does not throw, which a destructor must not do; a folder
        // that cannot be deleted is left behind.
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

// The static is built on the first call, so a process whose tests need no folders does not run the
// script. It is destroyed at normal process exit, so the returned path is valid in any test body.
const fs::path& font_folders() {
    static const FontFolders folders;
    return folders.dir;
}

bool have_font_tools() {
    return std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") == 0 &&
           fs::exists("/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf");
}

// A macro and not a function, because ASSERT_FALSE returns from the function it stands in, and
// that has to be the test body. The tools are checked first, before font_folders() runs the script
// that needs them.
#define REQUIRE_FOLDERS()                                                                   \
    TAVRINEL_REQUIRE_REFERENCE(have_font_tools(), "python3-fonttools and fonts-noto-core"); \
    ASSERT_FALSE(font_folders().empty())

// Paths are made relative to the root, so that expected lists do not depend on where the folders
// were created.
std::vector<std::string> names_below(const fs::path& root, const std::vector<fs::path>& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(fs::relative(f, root).string());
    return out;
}

TEST(SystemFonts, CollectKeepsFontFilesToFourLevels) {
    REQUIRE_FOLDERS();
    const fs::path root = font_folders() / "collect";
    std::vector<fs::path> files;
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    collect_font_files(root, 0, files, seen);
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(lower_file_name(f));
    // The order in which a folder lists its entries differs between file systems, so the names are
    // sorted before they are compared.
    std::ranges::sort(names);
    // Once each although the loop and the second link lead back in.
    EXPECT_EQ(names, (std::vector<std::string>{"caps.ttf", "face.otf", "four.ttf", "pair.ttc", "x.ttf"}));
}

// Preferred families come first, whatever their place in the alphabet, and the rest follow by name
// without regard to case, so alpha comes before Zeta. Equal names are ordered by path, /f before
// /g. Plain name order does not settle the families themselves: a hyphen sorts before a dot, yet
// DejaVuSans.ttf precedes DejaVuSans-Bold.ttf.
TEST(SystemFonts, PreferenceOrder) {
    std::vector<fs::path> files = {"/f/Zeta.ttf",         "/f/DejaVuSans-Bold.ttf", "/f/DejaVuSans.ttf",
                                   "/f/NotoSansThai.ttf", "/f/arial unicode.ttf",   "/f/NotoSans-Mono.ttf",
                                   "/f/alpha.ttf",        "/g/alpha.ttf",           "/f/SFNS.ttf"};
    sort_by_preference(files);
    EXPECT_EQ(names_below("/", files),
              (std::vector<std::string>{"f/NotoSansThai.ttf", "f/NotoSans-Mono.ttf", "f/arial unicode.ttf",
                                        "f/DejaVuSans.ttf", "f/DejaVuSans-Bold.ttf", "f/SFNS.ttf", "f/alpha.ttf",
                                        "g/alpha.ttf", "f/Zeta.ttf"}));
}

// An XDG_DATA_DIRS that is unset or empty gives the two standard folders. Entries that are empty
// or relative are dropped, so /opt/a:rel/b::/opt/c leaves two. A relative XDG_DATA_HOME is ignored
// too, and without HOME there is no personal folder at all.
TEST(SystemFonts, FolderList) {
    struct Case {
        const char *data_dirs, *data_home, *home;
        std::vector<std::string> want;
    } cases[] = {
        {nullptr,
         nullptr,
         "/home/u",
         {"/usr/local/share/fonts", "/usr/share/fonts", "/home/u/.local/share/fonts", "/home/u/.fonts"}},
        {"/opt/a:rel/b::/opt/c",
         "/x/data",
         "/home/u",
         {"/opt/a/fonts", "/opt/c/fonts", "/x/data/fonts", "/home/u/.fonts"}},
        {"", "relative", nullptr, {"/usr/local/share/fonts", "/usr/share/fonts"}},
    };
    // A null value removes the variable, so that unset and empty can be tested as separate cases.
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    const char* saved_home = std::getenv("HOME");
    // The text is copied because the setenv calls below may invalidate the pointer getenv
    // returned. The old value has to be put back for tests that run later in this process.
    const std::string home_copy = saved_home ? saved_home : "";
    for (const auto& c : cases) {
        set("XDG_DATA_DIRS", c.data_dirs);
        set("XDG_DATA_HOME", c.data_home);
        set("HOME", c.home);
        std::vector<std::string> got;
        for (const auto& p : system_font_dirs()) got.push_back(p.string());
        EXPECT_EQ(got, c.want);
    }
    set("XDG_DATA_DIRS", nullptr);
    set("XDG_DATA_HOME", nullptr);
    set("HOME", saved_home ? home_copy.c_str() : nullptr);
}

// The flags in tried run parallel to files, one for each collected file, and are set once a file
// has been judged, whether or not it was then loaded.
std::size_t tried_count(const Fonts& fonts) {
    const auto& tried = fonts.system()->tried;
    return static_cast<std::size_t>(std::ranges::count(tried, true));
}

bool was_tried(const Fonts& fonts, std::string_view name) {
    const SystemFonts& sys = *fonts.system();
    for (std::size_t i = 0; i < sys.files.size(); ++i)
        if (sys.files[i].filename() == name) return sys.tried[i];
    // An uncollected name is reported as a failure; a bare false would let
    // EXPECT_FALSE(was_tried(...)) pass on a misspelt name.
    ADD_FAILURE() << name << " not collected";
    return false;
}

TEST(SystemFonts, ThaiFollowsTheKeywordOrderAndIsSearchedOnce) {
    REQUIRE_FOLDERS();
    Fonts fonts = ui_test::fresh_fonts();
    fonts.enable_system_fallback({font_folders() / "thai"});
    const TextStyle style{13};
    const FaceId face = fonts.face_for(U'ก', style);
    EXPECT_EQ(face, 12);  // c-thai.ttf judged first but covers no Thai
    EXPECT_TRUE(was_tried(fonts, "c-thai.ttf"));
    EXPECT_TRUE(was_tried(fonts, "b-thonburi.ttf"));
    // The search ended at the first file that covers the character, so these two were not opened.
    // The order comes from the script's keywords and not from the alphabet, which would have put
    // both of them first.
    EXPECT_FALSE(was_tried(fonts, "a-ayuthaya.ttf"));
    EXPECT_FALSE(was_tried(fonts, "0-first.ttf"));
    EXPECT_EQ(fonts.face(12)->name, "Noto Sans Thai");
    // Another Thai character is answered by the face already loaded, and the count below stays at
    // 2 because no further file is judged.
    EXPECT_EQ(fonts.face_for(U'ข', style), 12);
    EXPECT_EQ(fonts.face_for(U'ก', style), 12);
    EXPECT_EQ(tried_count(fonts), 2u);
    EXPECT_EQ(fonts.shape("กข", style)->glyphs[0].face, 12);
}

// Installed files are judged by their character maps: only a file covering
// a character asked for is read whole and kept, and one judged earlier
// answers later characters in the order the search met it, unread again.
TEST(SystemFonts, AFaceCoveringNothingAskedIsNotKept) {
    REQUIRE_FOLDERS();
    struct Ask {
        char32_t c;
        FaceId face;
        const char* name;  // of the face, when it is not the primary
    };
    struct Case {
        const char* folder;
        std::vector<Ask> asks;
        std::size_t faces, tried;
        std::vector<const char*> loaded;  // the files read whole
    };
    // The face counts start from the bundle's 12 rows. One Thai character adds one face, 13, after
    // judging two files. In the second row U+E801 is covered by c-thai.ttf, which was judged and
    // passed over before, so it is now loaded as 14 while the tried count stays at 2. In the
    // fourth row 12 rows and 5 script faces make 17, so the next two files loaded get ids 17 and
    // 18.
    const Case cases[] = {
        {"thai", {{U'ก', 12, "Noto Sans Thai"}}, 13, 2, {"b-thonburi.ttf"}},
        {"thai", {{U'ก', 12, "Noto Sans Thai"}, {0xE801, 13, "Tiny"}}, 14, 2, {"b-thonburi.ttf", "c-thai.ttf"}},
        // A character no file covers: the bundle's five script faces come next, as always.
        {"many", {{0x10FFFD, 0, nullptr}}, 17, 260, {}},
        {"many",
         {{0x10FFFD, 0, nullptr}, {0xF0005, 17, "Tiny 005"}, {0xE801, 18, "Tiny 000"}},
         19,
         260,
         {"f005.ttf", "f000.ttf"}},
        {"many", {{0xE801, 12, "Tiny 000"}, {0xF0001, 13, "Tiny 001"}}, 14, 2, {"f000.ttf", "f001.ttf"}},
    };
    for (const Case& c : cases) {
        // A new Fonts for each row, as ids and counts depend on everything asked before.
        Fonts fonts = ui_test::fresh_fonts();
        const fs::path dir = font_folders() / c.folder;
        fonts.enable_system_fallback({dir});
        // The trace collects the questions so far, because an answer can be understood only
        // together with those before it.
        std::string trace = std::string(c.folder);
        for (const Ask& ask : c.asks) {
            trace += " U+" + std::to_string(static_cast<std::uint32_t>(ask.c));
            EXPECT_EQ(fonts.face_for(ask.c, TextStyle{13}), ask.face) << trace;
            if (ask.name) EXPECT_EQ(fonts.face(ask.face)->name, ask.name) << trace;
        }
        EXPECT_EQ(fonts.face_count(), c.faces) << trace;
        EXPECT_EQ(tried_count(fonts), c.tried) << trace;
        // The byte total counts just the files read whole, so judging 260 files that cover nothing
        // asked leaves it at 0.
        std::uint64_t loaded = 0;
        for (const char* name : c.loaded) loaded += fs::file_size(dir / name);
        EXPECT_EQ(fonts.system()->loaded_bytes, loaded) << trace;
    }
}

TEST(SystemFonts, CollectionTakesItsMostRegularFace) {
    REQUIRE_FOLDERS();
    Fonts fonts = ui_test::fresh_fonts();
    fonts.enable_system_fallback({font_folders() / "collection"});
    ASSERT_EQ(fonts.face_for(U'ก', TextStyle{13}), 12);
    EXPECT_EQ(fonts.face(12)->font.weight_class, 400);
    // Bit 0 of fsSelection in the OS/2 table marks an italic face, so it must be clear in the face
    // chosen from the collection.
    EXPECT_EQ(fonts.face(12)->font.fs_selection & 1, 0);
}

TEST(SystemFonts, BrokenHugeAndSpecialFilesAreSkipped) {
    REQUIRE_FOLDERS();
    Fonts fonts = ui_test::fresh_fonts();
    const fs::path dir = font_folders() / "hostile";
    fonts.enable_system_fallback({dir});
    // Opening the FIFO without O_NONBLOCK would wait here for a writer.
    EXPECT_EQ(fonts.face_for(U'ก', TextStyle{13}), 12);
    // A file that is turned down still counts as tried: four were judged, and one of them,
    // zz-thai.ttf, became a face and added its size to the total.
    EXPECT_EQ(tried_count(fonts), 4u);
    EXPECT_EQ(fonts.face_count(), 13u);
    EXPECT_EQ(fonts.system()->loaded_bytes, fs::file_size(dir / "zz-thai.ttf"));
}

// Each file covers a character of its own, asked one after another; either
// searched for then, or judged all at once by a character none covers (which
// loads the bundle's five script faces first).
TEST(SystemFonts, StopsAt250Faces) {
    REQUIRE_FOLDERS();
    for (const bool judged_first : {false, true}) {
        Fonts fonts = ui_test::fresh_fonts();
        fonts.enable_system_fallback({font_folders() / "many"});
        const TextStyle style{13};
        if (judged_first) EXPECT_EQ(fonts.face_for(0x10FFFD, style), 0);
        // Starting from 12 there is room for 238 more faces, so characters 0 to 237 get ids 12 to
        // 249 and the remaining ones get the primary face 0. When the five script faces came
        // first, the start is 17 and there is room for 233.
        const char32_t first = judged_first ? 17 : 12;
        for (char32_t i = 0; i < 260; ++i)
            EXPECT_EQ(fonts.face_for(0xF0000 + i, style), first + i < 250 ? first + i : 0)
                << std::uint32_t{i} << " " << judged_first;
        EXPECT_EQ(fonts.face_count(), 250u);
        // With the limit reached, the search judges no further files, so 238 stays 238. In the
        // other order all 260 had been judged before the first was loaded.
        EXPECT_EQ(tried_count(fonts), judged_first ? 260u : 238u);
        // Every loaded face answers for its own character; nothing more is read.
        EXPECT_EQ(fonts.face_for(0xE801, style), first);
        EXPECT_EQ(fonts.face_for(0x10FFFD, style), 0);
        EXPECT_EQ(fonts.face_for(0x10FFFC, style), 0);
        EXPECT_EQ(tried_count(fonts), judged_first ? 260u : 238u);
    }
}

TEST(SystemFonts, StopsAt512MiB) {
    REQUIRE_FOLDERS();
    Fonts fonts = ui_test::fresh_fonts();
    fonts.enable_system_fallback({font_folders() / "padded"});
    // Each file is 60 MiB. After eight of them 480 MiB are loaded, still below the limit, so the
    // ninth is read and brings the total to 540. The limit is checked before a file is read and
    // not against the sum it would give, so the total may pass 512, and the tenth file is not even
    // judged.
    for (char32_t i = 0; i < 10; ++i)
        EXPECT_EQ(fonts.face_for(0xF1000 + i, TextStyle{13}), i < 9 ? 12 + i : 0) << std::uint32_t{i};
    EXPECT_EQ(tried_count(fonts), 9u);
    EXPECT_EQ(fonts.system()->loaded_bytes, 9ull * 60 * 1024 * 1024);
    EXPECT_EQ(fonts.face_for(0x10FFFC, TextStyle{13}), 0);
    EXPECT_EQ(tried_count(fonts), 9u);
}

// The dropdown and edit marks are drawn as the interface's icons, as on a
// machine without such fonts: an installed face covering them is not read.
TEST(SystemFonts, TheInterfaceMarksAreNotSearchedFor) {
    REQUIRE_FOLDERS();
    Fonts fonts = ui_test::fresh_fonts();
    fonts.enable_system_fallback({font_folders() / "symbols"});
    // Makes sure the folder really offers candidates, since the zero tried files below would prove
    // nothing over an empty one.
    ASSERT_EQ(fonts.system()->files.size(), 2u);
    for (const char* mark : {"\u2304", "\u270E"}) {
        const auto shaped = fonts.shape(mark, TextStyle{13});
        ASSERT_EQ(shaped->glyphs.size(), 1u) << mark;
        // The mark is placed as a glyph of the primary face with an entry in marks beside it, and
        // it does not count as missing although the font has no such glyph.
        EXPECT_EQ(shaped->glyphs[0].face, 0) << mark;
        EXPECT_EQ(shaped->marks.size(), 1u) << mark;
        EXPECT_EQ(shaped->missing, 0u) << mark;
    }
    EXPECT_EQ(tried_count(fonts), 0u);
    EXPECT_EQ(fonts.face_count(), 12u);
    // Nor are the bundle's rows read on first need.
    for (FaceId lazy = eager_rows; lazy < FONT_FILES.size(); ++lazy) EXPECT_EQ(fonts.face(lazy), nullptr) << int(lazy);
}

// What lets a mark skip the rows read on first need: no bundled face,
// eager, lazy or of a script, has a glyph for one.
TEST(FontsFaceFor, NoBundledFaceDrawsAnInterfaceMark) {
    // The files are loaded straight from the pack, without a Fonts. A Fonts would give a mark its
    // icon and so hide a font that gained a glyph for it.
    ui_test::use_build_fonts();
    std::vector<std::string_view> files;
    for (const FontFile& f : FONT_FILES) files.push_back(f.file);
    for (const FontFile& f : SCRIPT_FILES) files.push_back(f.file);
    for (std::string_view file : files) {
        auto bytes = tavrinel_fontpack::get(file);
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        auto face = Face::load_shared(std::string(file), tavrinel_font::SharedBytes::unowned(*bytes));
        ASSERT_TRUE(face.has_value()) << face.error();
        // Glyph index 0 is the missing glyph, so 0 means that the face does not cover the
        // character.
        for (const Mark& mark : MARKS)
            EXPECT_EQ(face->font.glyph_index(mark.code), 0) << file << " U+" << std::hex << uint32_t(mark.code);
    }
}

TEST(SystemFonts, WithoutSystemFontsTheMissingGlyphIsDrawn) {
    Fonts fonts = ui_test::fresh_fonts();
    ::setenv("TAVRINEL_NO_SYSTEM_FONTS", "1", 1);
    // The variable is read during this call, so it can be removed straight afterwards, before it
    // reaches other tests.
    EXPECT_FALSE(enable_system_fonts(fonts));
    ::unsetenv("TAVRINEL_NO_SYSTEM_FONTS");
    EXPECT_EQ(fonts.system(), nullptr);
    auto shaped = fonts.shape("ሀ", TextStyle{13});  // Ethiopic: in no bundled face
    ASSERT_EQ(shaped->glyphs.size(), 1u);
    EXPECT_EQ(shaped->glyphs[0].face, 0);
    // Glyph 0 of the primary face stands in for the character, and it has a width, so the text
    // after it does not move onto it.
    EXPECT_EQ(shaped->glyphs[0].glyph, 0);
    EXPECT_GT(shaped->width, 0);
    auto [path, upem] = fonts.glyph_path(0, 0);
    EXPECT_NE(path, nullptr);  // the missing-glyph box has an outline
}

// One line per script a document or a dialog may show, with the bundle alone
// and with the installed fonts: every character gets a real glyph, and none
// is drawn in a monospaced face.
TEST(FontsFaceFor, EveryScriptGetsAProportionalFaceWithItsGlyphs) {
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
    for (const bool system : {false, true}) {
        Fonts fonts = ui_test::fresh_fonts();
        // The second pass uses the machine's real font folders, so the result has to hold for
        // whatever happens to be installed there.
        if (system) fonts.enable_system_fallback(system_font_dirs());
        for (auto [script, text] : scripts)
            for (const Weight weight : {Weight::Regular, Weight::SemiBold}) {
                const auto shaped = fonts.shape(text, TextStyle{13, weight});
                EXPECT_EQ(shaped->missing, 0u) << script << (system ? " with system fonts" : "");
                for (const PlacedGlyph& g : shaped->glyphs) {
                    const Face* face = fonts.face(g.face);
                    ASSERT_NE(face, nullptr) << script;
                    // The 32-bit field at offset 12 of the post table is isFixedPitch, and a value
                    // other than 0 means a monospaced face. A face without the table, or with one
                    // too short to hold the field, is taken as proportional.
                    const auto post = face->font.table(tavrinel_font::read::tag("post"));
                    EXPECT_FALSE(post && post->u32(12).value_or(0) != 0)
                        << script << " drawn in " << face->name << (system ? " with system fonts" : "");
                }
            }
    }
}

TEST(FontsGlyphPath, CachesOutlinesAndTheirAbsence) {
    const Fonts& fonts = ui_test::fonts();
    const Face& inter = *fonts.face(0);
    const auto a = inter.font.glyph_index(U'a'), space = inter.font.glyph_index(U' ');
    auto [first, upem] = fonts.glyph_path(0, a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(upem, inter.units_per_em);
    // The same pointer, not merely an equal outline, shows that the second request was answered
    // from the cache.
    EXPECT_EQ(fonts.glyph_path(0, a).first, first);
    // The space has a glyph but no outline, and null is the answer for that. Callers have to
    // expect it for a valid glyph index.
    EXPECT_EQ(fonts.glyph_path(0, space).first, nullptr);
}

TEST(FontsMetrics, AscentAndLineHeightScaleWithSize) {
    const Fonts& fonts = ui_test::fonts();
    const Face& carlito = *fonts.face(4);
    const TextStyle doc{20, Weight::Regular, Family::Document};
    // Font units become pixels through size / units_per_em: an ascent of 1536 in a face of 2048
    // units is 15 pixels at size 20. The line height is ascent plus descent with no gap added, and
    // descent is a positive number here.
    EXPECT_FLOAT_EQ(fonts.ascent(doc), carlito.ascent / carlito.units_per_em * 20);
    EXPECT_FLOAT_EQ(fonts.line_height(doc), (carlito.ascent + carlito.descent) / carlito.units_per_em * 20);
}

namespace gi = tavrinel_raster::glyph_images;

// Left, top, right and bottom in device pixels, with right and bottom exclusive; wide enough that
// no row in these tests is cut.
constexpr std::array<std::int64_t, 4> open_box{-100000, -100000, 100000, 100000};

// Each row as (y, x, its coverage), moved by (dx, dy).
std::vector<std::tuple<std::int64_t, std::int64_t, std::vector<std::uint8_t>>> rows_of(const GlyphCoverage& c,
                                                                                       std::int64_t dx = 0,
                                                                                       std::int64_t dy = 0) {
    std::vector<std::tuple<std::int64_t, std::int64_t, std::vector<std::uint8_t>>> out;
    // Rows point into one shared byte array by offset and length. Copying the slices out lets two
    // coverages compare equal even when their bytes are laid out differently.
    for (const auto& row : c.rows)
        out.emplace_back(
            row.y + dy, row.x + dx,
            std::vector<std::uint8_t>(c.bytes.begin() + row.offset, c.bytes.begin() + row.offset + row.length));
    return out;
}

TEST(FontsGlyphImages, AGlyphIsRasterisedOncePerQuarterPixel) {
    Fonts fonts = ui_test::fresh_fonts();
    // A store of its own starts empty. In the process-wide one, images left by other tests would
    // change the miss counts.
    auto store = std::make_shared<gi::Store>();
    fonts.share_glyph_images(store);
    const auto a = fonts.shape("a", TextStyle{13});
    struct Case {
        float x, baseline, scale;
        std::uint64_t rasterised;  // by the store, so far
    } cases[] = {
        {10.0f, 20, 1, 1},  {10.1f, 20, 1, 1},      {11.0f, 20, 1, 1},     {10.0f, 33, 1, 1},  {10.0f, 20.4f, 1, 1},
        {10.25f, 20, 1, 2}, {10.5f, 7, 1, 3},       {10.75f, 7, 1, 4},     {11.875f, 9, 1, 4}, {-3.25f, 9.6f, 1, 4},
        {10.0f, 20, 2, 5},  {10.125f, 20.1f, 2, 6}, {10.0f, 20.25f, 2, 6},
    };
    // The horizontal place in device pixels keeps its fraction in quarters, while the baseline is
    // taken to whole pixels. So 10.1 reuses the image of 10.0, 10.25 needs a new one, and -3.25 is
    // -4 + 0.75 and reuses the image of 10.75. The scale is applied first: 10.125 at scale 2 is
    // 20.25, a new image for that scale.
    for (const auto& c : cases) {
        ASSERT_NE(fonts.run_coverage(a, c.x, c.baseline, c.scale, open_box), nullptr);
        EXPECT_EQ(store->stats().misses, c.rasterised) << c.x << " " << c.baseline << " ×" << c.scale;
    }
}

TEST(FontsGlyphImages, AMovedTextIsTheSameRowsMoved) {
    const Fonts& fonts = ui_test::fonts();
    const auto text = fonts.shape("Сумма 12,5 Wy", TextStyle{13});
    const auto bold = fonts.shape("Итог", TextStyle{11, Weight::SemiBold, Family::Ui, true});
    struct Case {
        std::shared_ptr<const Shaped> shaped;
        float x, baseline, scale;
        float dx, dy;  // logical pixels: whole device pixels
    } cases[] = {
        {text, 3.3f, 14, 1, 1, 0},       {text, 3.3f, 14, 1, 0, 17},    {text, 40.6f, 30, 1, -25, -13},
        {text, 3.3f, 14, 2, 0.5f, 9.5f}, {text, 7.2f, 14, 1.5f, 2, -4}, {bold, 0.9f, 11, 1, 300, 1200},
    };
    for (const auto& c : cases) {
        const auto at = fonts.run_coverage(c.shaped, c.x, c.baseline, c.scale, open_box);
        const auto moved = fonts.run_coverage(c.shaped, c.x + c.dx, c.baseline + c.dy, c.scale, open_box);
        ASSERT_TRUE(at && moved);
        // Two empty coverages would compare equal, so there must be something to compare.
        ASSERT_FALSE(at->rows.empty());
        // Shifts are given in logical pixels and rows are in device pixels: 9.5 at scale 2 is 19
        // rows, and 2 at scale 1.5 is 3 columns. Being whole, they leave the fraction of x as it
        // was, which is what makes equal bytes possible.
        EXPECT_EQ(rows_of(*moved), rows_of(*at, std::lround(c.dx * c.scale), std::lround(c.dy * c.scale)))
            << c.x << " by " << c.dx << ", " << c.dy << " ×" << c.scale;
    }
}

TEST(FontsGlyphImages, AMovedRunMovedAndCutIsThePlacedRun) {
    const Fonts& fonts = ui_test::fonts();
    const auto text = fonts.shape("Сумма 12,5 Wy", TextStyle{13});
    const auto italic = fonts.shape("Итог", TextStyle{11, Weight::SemiBold, Family::Ui, true});
    struct Case {
        const char* name;
        std::shared_ptr<const Shaped> shaped;
        float x, baseline, scale;
        std::array<std::int64_t, 4> box;
    } cases[] = {
        {"whole pixels", text, 3, 14, 1, open_box},
        {"a fraction of a pixel", text, 3.3f, 14, 1, open_box},
        {"left of and above the origin", text, -7.6f, -2, 1, open_box},
        {"at scale 1.5", italic, 7.2f, 14, 1.5f, open_box},
        {"cut across its glyphs", text, 3.3f, 14, 2, {20, 18, 61, 25}},
        {"cut to a box it misses", text, 3.3f, 14, 1, {500, 500, 600, 600}},
        {"cut by the box's left and top edges only", italic, 10.4f, 20, 2, {30, 30, 100000, 100000}},
    };
    for (const Case& c : cases) {
        const auto placed = fonts.run_coverage(c.shaped, c.x, c.baseline, c.scale, c.box);
        // moved_run() takes no box. It gives uncut rows and a whole-pixel offset, and the caller
        // has to apply both the move and the cut, as the loop below does.
        const auto moved = fonts.moved_run(c.shaped, c.x, c.baseline, c.scale);
        ASSERT_TRUE(placed && moved) << c.name;
        // The kept rows moved, then each cut to the box, empty ones left out.
        std::vector<std::tuple<std::int64_t, std::int64_t, std::vector<std::uint8_t>>> cut;
        for (auto [y, x, bytes] : rows_of(*moved->rows, moved->dx, moved->dy)) {
            if (y < c.box[1] || y >= c.box[3]) continue;
            // With a box from 20 to 61, a row of 10 bytes at x = 15 is kept from 20 to 25, which
            // are its bytes 5 to 9. A row that lies wholly beside the box ends up with from >= to
            // and is dropped.
            const std::int64_t from = std::max(x, c.box[0]);
            const std::int64_t to = std::min<std::int64_t>(x + std::ssize(bytes), c.box[2]);
            if (from >= to) continue;
            cut.emplace_back(y, from, std::vector<std::uint8_t>(bytes.begin() + (from - x), bytes.begin() + (to - x)));
        }
        EXPECT_EQ(cut, rows_of(*placed)) << c.name;
    }
}

TEST(FontsGlyphImages, BundledFontsShareTheProcessStore) {
    const auto process = gi::shared_store();
    Fonts one = ui_test::fresh_fonts(), two = ui_test::fresh_fonts();
    // Both were given the same store without a call to share_glyph_images(), so glyphs drawn
    // through one are ready for the other.
    EXPECT_EQ(one.glyph_images(), process);
    EXPECT_EQ(two.glyph_images(), process);
    const auto before = process->stats().misses;
    ASSERT_NE(one.run_coverage(one.shape("жёлтый", TextStyle{17}), 2, 30, 1, open_box), nullptr);
    // This holds while some of these glyph images are still new to the process store. A test that
    // draws the same text at size 17 through that store earlier in the process would break it.
    EXPECT_GT(process->stats().misses, before);
}

TEST(FontsGlyphImages, TheStoreKeepsItsBudget) {
    constexpr std::size_t budget = 64u << 10;
    Fonts small = ui_test::fresh_fonts(), large = ui_test::fresh_fonts();
    auto store = std::make_shared<gi::Store>(budget);
    small.share_glyph_images(store);
    large.share_glyph_images(std::make_shared<gi::Store>());
    const std::string text = "Съешь же ещё этих мягких французских булок, да выпей чаю. The quick brown fox 0123456789";
    // Five sizes at four quarter-pixel places make twenty runs, each with glyph images of its own,
    // which together are far too many for 64 KiB.
    for (float size : {11.0f, 13.0f, 17.0f, 24.0f, 31.0f}) {
        for (float x : {0.0f, 0.25f, 0.5f, 0.75f}) {
            const auto a = small.run_coverage(small.shape(text, TextStyle{size}), x, 40, 1, open_box);
            const auto b = large.run_coverage(large.shape(text, TextStyle{size}), x, 40, 1, open_box);
            ASSERT_TRUE(a && b);
            // Images dropped from the small store have to be rasterised again to the same bytes,
            // so the budget may cost time but must not change what is drawn.
            EXPECT_EQ(rows_of(*a), rows_of(*b)) << size << " at " << x;
            EXPECT_LE(store->stats().bytes, budget) << size << " at " << x;
        }
    }
    // Shows that the budget was really reached; without evictions the comparisons above would say
    // nothing about them.
    EXPECT_GT(store->stats().evictions, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
