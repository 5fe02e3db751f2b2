// Every scene drawn off screen as the screenshot mode draws it, compared
// pixel for pixel with the committed picture made by the program itself,
// and its accessibility text with the committed snapshot beside it: a scene
// also pins the names the other tests click by. TAVRINEL_WRITE_REFERENCES=1
// rewrites both; a mismatch leaves the picture and a difference image in
// the build folder's reference-failures/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "support.h"
#include "tavrinel-ui/host/headless.h"
#include "tavrinel-write/main/scenes/scenes.h"
#include "tavrinel-write/main/screenshot.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using tavrinel_write::Opts;
namespace shot = tavrinel_write::screenshot_mode;

const fs::path& controls_docx() {
    static const fs::path path = fs::path(TAVRINEL_WRITE_TESTS_DIR) / "data" / "files" / "controls.docx";
    return path;
}

struct Row {
    std::string scene;
    std::optional<std::uint8_t> theme;  // absent: light
    float scale = 1;
    std::optional<std::size_t> tab;
    bool docx = false;  // the compatibility scenes open the small DOCX
};

std::string reference_name(const Row& r) {
    std::string name = "scene-" + (r.scene.empty() ? std::string("plain") : r.scene);
    if (r.tab) name += "-tab" + std::to_string(*r.tab);
    if (r.theme == 1) name += "-dark";
    if (r.theme == 2) name += "-hc";
    if (r.scale == 1.5f) name += "-x1.5";
    if (r.scale == 2.0f) name += "-x2";
    return name;
}

void PrintTo(const Row& r, std::ostream* os) {
    *os << reference_name(r);
}

// The DOCX is copied first: the save scene would write where it lies.
Opts options(const Row& r, const fs::path& scratch) {
    Opts o;
    o.width = 1280;
    o.height = 800;
    o.scale = r.scale;
    o.scene = r.scene;
    o.theme = r.theme.value_or(0);
    o.tab = r.tab;
    if (r.docx) {
        const fs::path copy = scratch / "Заявка.docx";
        fs::copy_file(controls_docx(), copy, fs::copy_options::overwrite_existing);
        o.paths.push_back(copy);
    }
    return o;
}

std::string node_text(const std::vector<tavrinel_ui::ui::AccessNode>& nodes) {
    std::string out;
    for (const auto& n : nodes) out += ui_test::node_line(n) + "\n";
    return out;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spill(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool rewriting() {
    const char* v = std::getenv("TAVRINEL_WRITE_REFERENCES");
    return v != nullptr && std::string(v) == "1";
}

void check_against_reference(const shot::Picture& picture, const std::string& name) {
    const fs::path dir = fs::path(TAVRINEL_WRITE_TESTS_DIR) / "reference";
    const std::string png(picture.png.begin(), picture.png.end()), text = node_text(picture.nodes);
    if (rewriting()) {
        spill(dir / (name + ".png"), png);
        spill(dir / (name + ".txt"), text);
        return;
    }
    const std::string want = slurp(dir / (name + ".png"));
    ASSERT_FALSE(want.empty()) << name << ": no reference; run with TAVRINEL_WRITE_REFERENCES=1 and look at it";
    if (want != png) {
        const fs::path failures = fs::path(TAVRINEL_WRITE_BUILD_DIR) / "reference-failures";
        fs::create_directories(failures);
        spill(failures / (name + ".png"), png);
        const std::string diff = "compare -metric AE '" + (dir / (name + ".png")).string() + "' '" +
                                 (failures / (name + ".png")).string() + "' '" +
                                 (failures / (name + "-diff.png")).string() + "' 2>/dev/null";
        (void)std::system(diff.c_str());
        ADD_FAILURE() << name << ": the picture differs; see " << failures.string();
    }
    EXPECT_EQ(text, slurp(dir / (name + ".txt"))) << name;
}

// The small committed ru_RU and en_US pair as the installed dictionaries,
// for as long as the object lives.
class CommittedDictionaries {
  public:
    CommittedDictionaries() {
        if (const char* v = std::getenv(VARIABLE)) saved_ = v;
        const fs::path dir = fs::path(TAVRINEL_WRITE_TESTS_DIR) / "data" / "spell";
        ::setenv(VARIABLE, dir.c_str(), 1);
    }
    CommittedDictionaries(const CommittedDictionaries&) = delete;
    CommittedDictionaries& operator=(const CommittedDictionaries&) = delete;
    ~CommittedDictionaries() {
        if (saved_)
            ::setenv(VARIABLE, saved_->c_str(), 1);
        else
            ::unsetenv(VARIABLE);
    }

  private:
    static constexpr const char* VARIABLE = "TAVRINEL_DICTIONARIES";
    std::optional<std::string> saved_;
};

bool checks_spelling(const std::string& scene) {
    const auto* s = tavrinel_write::scenes::find(scene);
    return s != nullptr && s->checks_spelling;
}

class Scene : public testing::TestWithParam<Row> {};

TEST_P(Scene, DrawsItsCommittedPictureAndNames) {
    ui_test::use_build_fonts();
    const tavrinel_testing::TempDir scratch;
    std::optional<CommittedDictionaries> dictionaries;
    if (checks_spelling(GetParam().scene)) dictionaries.emplace();
    auto picture = shot::render(options(GetParam(), scratch.path()));
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture->kernel_errors, std::vector<std::string>{});
    check_against_reference(*picture, reference_name(GetParam()));
}

// Every frame of the scene's way, painted by damaged bands, equals the
// same frame painted whole.
TEST_P(Scene, EveryFrameIsTheFullRepaint) {
    ui_test::use_build_fonts();
    const tavrinel_testing::TempDir scratch;
    std::optional<CommittedDictionaries> dictionaries;
    if (checks_spelling(GetParam().scene)) dictionaries.emplace();
    const tavrinel_ui::host::CheckedFrames checked;
    auto picture = shot::render(options(GetParam(), scratch.path()));
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(checked.mismatches(), 0u);
}

std::vector<Row> rows() {
    std::vector<Row> out = {Row{""}, Row{"", std::nullopt, 1, 12}};
    for (const char* s :
         {"link",     "find",       "stats",     "palette",     "symbols",     "scripts",  "ask-save",
          "password", "backstage",  "collapsed", "open-dialog", "save-dialog", "spelling", "spelling-menu",
          "tooltip",  "font-popup", "keytips",   "focus",       "lists",       "para",     "colors",
          "hf",       "marks",      "layout",    "review",      "picture"})
        out.push_back(Row{s});
    for (const char* s : {"compat", "compat-save", "compat-panel"}) out.push_back(Row{s, std::nullopt, 1, {}, true});
    // The plain window and ten scenes in the other themes and scales.
    for (const char* s : {"", "palette", "backstage", "password", "save-dialog", "keytips", "font-popup", "lists",
                          "colors", "picture", "compat-panel"}) {
        const bool docx = std::string_view(s) == "compat-panel";
        out.push_back(Row{s, 1, 1, {}, docx});
        out.push_back(Row{s, 2, 1, {}, docx});
        out.push_back(Row{s, std::nullopt, 1.5f, {}, docx});
        out.push_back(Row{s, std::nullopt, 2.0f, {}, docx});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(All, Scene, testing::ValuesIn(rows()), [](const testing::TestParamInfo<Row>& info) {
    std::string name = reference_name(info.param);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Without a DOCX on the command line no scan ever finishes: the scene waits
// all its passes (10 ms of real time each, so at least 20 s; a small window
// keeps the frames between them cheap) and still writes its picture.
// The report's scenes without their DOCX file say so at once instead of
// waiting out every pass of a scan that never starts.
TEST(Scenes, TheReportsScenesWithoutADocxStopAtOnce) {
    ui_test::use_build_fonts();
    for (const char* scene : {"compat", "compat-save", "compat-panel"}) {
        Opts o;
        o.width = 160;
        o.height = 100;
        o.scale = 1;
        o.scene = scene;
        const auto picture = shot::render(o);
        ASSERT_FALSE(picture) << scene;
        EXPECT_EQ(picture.error(), std::string(tavrinel_write::scenes::NEEDS_DOCX_TEXT) + scene);
    }
}

// Only the spelling scenes wait for the dictionaries; another scene with
// text draws no marks even when a pair is at hand, rather than marking
// words only in the runs where the load beat its last frame.
TEST(Scenes, AnotherSceneDrawsNoMarksWithDictionariesAtHand) {
    ui_test::use_build_fonts();
    const CommittedDictionaries dictionaries;
    for (const char* scene : {"colors", "marks"}) {
        const auto picture = shot::render(options(Row{scene}, fs::temp_directory_path()));
        ASSERT_TRUE(picture) << picture.error();
        const std::string want =
            slurp(fs::path(TAVRINEL_WRITE_TESTS_DIR) / "reference" / ("scene-" + std::string(scene) + ".png"));
        EXPECT_TRUE(want == std::string(picture->png.begin(), picture->png.end())) << scene;
    }
}

// A tab named with "--tab" shows even where the row does not offer it (the
// scripts tab, 10 and above, header and footer, picture); the window's own
// fallback to the first tab stays for a tab it was not told to show, and
// for a named one once another tab has been chosen.
TEST(Scenes, ANamedTabShowsWhereTheRowDoesNotOfferIt) {
    ui_test::use_build_fonts();
    struct Case {
        std::optional<std::size_t> named;  // through the options
        std::uint64_t set;                 // else set directly, as an action would
        std::uint64_t want;
    };
    const Case cases[] = {
        {12, 0, 12},
        {7, 0, 7},
        {2, 0, 2},
        {8, 0, 8},
        {9, 0, 9},
        {5, 0, 5},
        {std::nullopt, 12, 0},
        {std::nullopt, 8, 0},
        {std::nullopt, 9, 0},
        {std::nullopt, 5, 5},
    };
    for (const auto& c : cases) {
        auto made = tavrinel_write::headless::Headless::create(640, 400, 1);
        ASSERT_TRUE(made) << made.error();
        auto& h = **made;
        h.app().new_doc();
        Opts o;
        o.tab = c.named;
        tavrinel_write::apply_scene(h.app(), o);
        if (!c.named) h.app().ribbon_tab = c.set;
        h.frame();
        h.frame();
        EXPECT_EQ(h.app().ribbon_tab, c.want) << c.named.value_or(c.set);
        // Another tab chosen, then the unoffered one again: no longer named.
        h.app().ribbon_tab = 1;
        h.frame();
        h.app().ribbon_tab = 12;
        h.frame();
        EXPECT_EQ(h.app().ribbon_tab, 0u) << c.named.value_or(c.set);
    }
}

// A name no scene has draws the two untitled tabs with nothing staged.
TEST(Scenes, AnUnknownNameIsThePlainWindow) {
    ui_test::use_build_fonts();
    Opts plain;
    plain.width = 640;
    plain.height = 400;
    plain.scale = 1;
    Opts unknown = plain;
    unknown.scene = "no-such-scene";
    const auto a = shot::render(plain), b = shot::render(unknown);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->png == b->png);
}

// Every scene is in the list once, and each is found by its exact name only.
TEST(Scenes, EachNameIsFoundExactly) {
    std::vector<std::string> names;
    for (const auto& s : tavrinel_write::scenes::all()) {
        EXPECT_EQ(tavrinel_write::scenes::find(s.name), &s) << s.name;
        names.emplace_back(s.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (const char* near : {"Palette", "palette ", " palette", "palett", "compat-"})
        EXPECT_EQ(tavrinel_write::scenes::find(near), nullptr) << near;
}

struct NameCase {
    std::string name;
    bool valid;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name.size() << " bytes";
}

class SceneName : public testing::TestWithParam<NameCase> {};

TEST_P(SceneName, IsAShortWordOrRefused) {
    EXPECT_EQ(shot::scene_name_valid(GetParam().name), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Table, SceneName,
                         testing::Values(NameCase{"", true}, NameCase{"palette", true}, NameCase{"не-сцена", true},
                                         NameCase{std::string(64, 'a'), true}, NameCase{std::string(65, 'a'), false},
                                         NameCase{std::string(1 << 20, 'a'), false},
                                         NameCase{"pal\xFF"
                                                  "ette",
                                                  false},
                                         NameCase{"\xD0", false}, NameCase{"/etc/passwd", false},
                                         NameCase{"..\\scene", false}, NameCase{"a\nb", false},
                                         NameCase{"tab\tname", false}));

}  // namespace TAVRINEL_FILE_LOCAL
