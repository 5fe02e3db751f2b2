// Screenshots through the real program, and every scene through the same
// renderer in-process: the picture of each scene that renders is compared
// pixel for pixel with the committed one (made by the program and looked
// at), its access nodes as text; a scene that stops keeps its message.
// TAVRINEL_UPDATE_SCENES=1 writes the references anew after a change to
// the window's painting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "main/program_run.h"
#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "tavrinel-ui/host/headless.h"
#include "tavrinel-vizaza/main/open_initial.h"
#include "tavrinel-vizaza/main/scenes.h"
#include "tavrinel-vizaza/main/screenshot.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace program_test;
using tavrinel_vizaza::Opts;

const fs::path REFERENCES = fs::path(TAVRINEL_TEST_DATA) / "scenes";

bool updating() {
    const char* v = std::getenv("TAVRINEL_UPDATE_SCENES");
    return v != nullptr && std::string_view(v) == "1";
}

void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Compared against the committed reference, or written when updating.
void matches(const fs::path& reference, const std::string& got) {
    if (updating()) {
        write(reference, got);
        return;
    }
    ASSERT_TRUE(fs::exists(reference)) << reference << " (TAVRINEL_UPDATE_SCENES=1 writes it)";
    EXPECT_TRUE(slurp(reference) == got) << reference << " differs";
}

TEST(Screenshot, DefaultSizeAndScale) {
    Home home;
    const Outcome r = home.run({"--screenshot", "out.png", "--demo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "screenshot saved: out.png (2880x1800)\n");
    EXPECT_EQ(r.err, "");
    const Outcome again = home.run({"--screenshot", "again.png", "--demo"});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(slurp(home.work() / "out.png") == slurp(home.work() / "again.png"));
    // An upper-case name is no scene: the plain picture.
    const Outcome upper = home.run({"--screenshot", "upper.png", "--demo", "--scene", "SELECT"});
    EXPECT_EQ(upper.status, 0);
    EXPECT_TRUE(slurp(home.work() / "out.png") == slurp(home.work() / "upper.png"));
}

TEST(Screenshot, SizeScaleAndThemeChangeThePicture) {
    Home home;
    const Outcome r = home.run({"--screenshot", "s.png", "--size", "800x500", "--scale", "1.5", "--theme", "dark",
                                "--export-pdf", "never.pdf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "screenshot saved: s.png (1200x750)\n");
    EXPECT_FALSE(fs::exists(home.work() / "never.pdf"));
    const Outcome light = home.run({"--screenshot", "l.png", "--size", "800x500", "--scale", "1.5"});
    EXPECT_EQ(light.status, 0);
    EXPECT_FALSE(slurp(home.work() / "s.png") == slurp(home.work() / "l.png"));
}

struct Refused {
    std::vector<std::string> args;
    std::string err;
};

TEST(Screenshot, RefusalsEndWithTheirMessageAndStatusOne) {
    Home home;
    const Refused rows[] = {
        {{"--screenshot", "x.png", "--size", "100000x100000"}, "слишком большой размер окна / window size too large"},
        {{"--screenshot", "x.png", "--scale", "1e30"}, "слишком большой размер окна / window size too large"},
        {{"--screenshot", "x.png", "--size", "0x900"}, "пустой размер окна / empty window size"},
        {{"--screenshot", "missing/x.png"}, "missing/x.png: No such file or directory"},
        {{"--screenshot", "/dev/full"}, "/dev/full: No space left on device"},
    };
    for (const Refused& row : rows) {
        const Outcome r = home.run(row.args);
        EXPECT_EQ(r.status, 1) << row.args[1];
        EXPECT_EQ(r.err, row.err + "\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(fs::exists("/dev/full"));
    EXPECT_FALSE(fs::exists(home.work() / "x.png"));
}

// The program looks beside itself last, so a copy with no bundle there
// sees only the one it is given.
TEST(Screenshot, AMissingOrAlteredFontBundleIsAMessage) {
    Home home;
    const fs::path alone = home.dir / "bin" / "tavrinel-vizaza";
    fs::create_directories(alone.parent_path());
    std::error_code ec;
    fs::create_hard_link(TAVRINEL_VIZAZA_PROGRAM, alone, ec);
    if (ec) fs::copy_file(TAVRINEL_VIZAZA_PROGRAM, alone);
    const fs::path altered = home.dir / "fonts";
    fs::copy(TAVRINEL_FONTS_BUILD_DIR, altered);
    std::ofstream(altered / "Inter-Regular.ttf", std::ios::binary | std::ios::trunc) << "not a font";
    for (const fs::path& folder : {home.dir / "none", altered}) {
        const Outcome r =
            home.run({"--screenshot", "x.png"}, "QUOBRIX_FONTS_DIR=" + quoted(folder.string()), alone.string());
        EXPECT_EQ(r.status, 1) << folder;
        EXPECT_TRUE(r.err.starts_with("шрифты вшиты / fonts are bundled: Inter-Regular.ttf")) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(home.work() / "x.png"));
    }
}

class PlainDemo : public testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(PlainDemo, IsThePictureCommitted) {
    Home home;
    const auto [theme, scale] = GetParam();
    const std::string name = std::string("demo-") + theme + "-" + scale + ".png";
    const Outcome r = home.run({"--screenshot", name, "--demo", "--theme", theme, "--scale", scale});
    ASSERT_EQ(r.status, 0) << r.err;
    matches(REFERENCES / name, slurp(home.work() / name));
}

INSTANTIATE_TEST_SUITE_P(ThemesAndScales, PlainDemo,
                         testing::Combine(testing::Values("light", "dark", "hc"), testing::Values("1", "2")));

// XDG_RUNTIME_DIR at a fixture folder: the demo folder lives there; HOME at
// an empty one, so the file view's open page lists no file of the machine.
class Runtime {
  public:
    Runtime() {
        char t[] = "/tmp/vizaza-scenes-XXXXXX";
        dir_ = ::mkdtemp(t);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        if (const char* old = std::getenv("HOME")) old_home_ = old;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        fs::create_directories(dir_ / "home");
        ::setenv("HOME", (dir_ / "home").c_str(), 1);
        ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
        ::setenv("TZ", "UTC", 1);
    }
    ~Runtime() {
        if (old_)
            ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        if (old_home_)
            ::setenv("HOME", old_home_->c_str(), 1);
        else
            ::unsetenv("HOME");
        fs::remove_all(dir_);
    }
    fs::path documents() const { return dir_ / "quobrix" / "quobrix-demo" / "Документы"; }

  private:
    fs::path dir_;
    std::optional<std::string> old_;
    std::optional<std::string> old_home_;
};

// name \t "renders" or "stops" \t the message \t what the scene waits for
std::map<std::string, std::vector<std::string>> outcomes() {
    std::map<std::string, std::vector<std::string>> rows;
    std::ifstream in(REFERENCES / "outcomes.tsv");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string f;
        while (std::getline(ss, f, '\t')) fields.push_back(f);
        if (!fields.empty()) rows[fields[0]] = fields;
    }
    return rows;
}

std::string nodes_text(const std::vector<tavrinel_ui::ui::AccessNode>& nodes) {
    std::ostringstream out;
    for (const auto& n : nodes)
        out << static_cast<int>(n.role) << " «" << n.name << "» «" << n.value << "» [" << n.rect.x << ", " << n.rect.y
            << ", " << n.rect.w << "x" << n.rect.h << "]" << (n.focused ? " focused" : "") << "\n";
    return out.str();
}

constexpr std::string_view DEMO_PASSWORD = "Бюджет-2027";

// Text that says something is not built, in either language.
bool says_not_built(std::string_view text) {
    return text.find("не собран") != std::string_view::npos || text.find("not built") != std::string_view::npos;
}

// The window's own default size (1440 x 900): every ribbon group a scene
// clicks is whole there, as a user first sees it.
constexpr tavrinel_vizaza::Size SCENE_SIZE{};

class Scene : public testing::TestWithParam<std::string_view> {};

TEST_P(Scene, RendersOrStopsAsRecorded) {
    Runtime rt;
    const std::string name(GetParam());
    Opts opts;
    opts.size = SCENE_SIZE;
    opts.scale = 1;
    opts.scene = name;
    opts.demo = true;
    std::vector<tavrinel_ui::ui::AccessNode> nodes;
    auto picture = tavrinel_vizaza::render_scene(opts, &nodes);
    // Nothing the scene reaches says it is not built: not its stop, nor
    // any text of its last frame.
    EXPECT_FALSE(!picture && says_not_built(picture.error())) << name << ": " << picture.error();
    for (const auto& n : nodes)
        EXPECT_FALSE(says_not_built(n.name) || says_not_built(n.value)) << name << ": " << n.name;
    // The demonstration password a scene types shows as bullets only: no
    // name or value of its last frame, and so no recorded text, holds it.
    for (const auto& n : nodes)
        EXPECT_TRUE(n.name.find(DEMO_PASSWORD) == std::string::npos && n.value.find(DEMO_PASSWORD) == std::string::npos)
            << name << ": " << n.name;
    static std::map<std::string, std::vector<std::string>> table = outcomes();
    if (updating()) {
        std::ofstream row(REFERENCES / ("outcome-" + name + ".tsv"), std::ios::binary);
        row << name << '\t' << (picture ? "renders" : "stops") << '\t' << (picture ? "" : picture.error()) << '\n';
    } else {
        ASSERT_TRUE(table.count(name)) << name << " has no row in outcomes.tsv";
        const auto& row = table[name];
        ASSERT_GE(row.size(), 2u);
        if (row[1] == "renders") {
            ASSERT_TRUE(picture) << picture.error();
        } else {
            ASSERT_FALSE(picture) << name << " renders now: record its picture";
            ASSERT_GE(row.size(), 3u);
            EXPECT_EQ(picture.error(), row[2]);
            return;
        }
    }
    if (!picture) return;
    matches(REFERENCES / (name + ".png"), as_text(*picture));
    matches(REFERENCES / (name + ".txt"), nodes_text(nodes));
}

// Every frame of the scene's way, painted by damaged bands, equals the
// same frame painted whole.
TEST_P(Scene, EveryFrameIsTheFullRepaint) {
    Runtime rt;
    Opts opts;
    opts.size = SCENE_SIZE;
    opts.scale = 1;
    opts.scene = std::string(GetParam());
    opts.demo = true;
    const tavrinel_ui::host::CheckedFrames checked;
    (void)tavrinel_vizaza::render_scene(opts, nullptr);
    EXPECT_EQ(checked.mismatches(), 0u) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(All, Scene,
                         testing::ValuesIn(tavrinel_vizaza::scenes::names().begin(),
                                           tavrinel_vizaza::scenes::names().end()),
                         [](const testing::TestParamInfo<std::string_view>& info) {
                             std::string n(info.param);
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST(SceneFiles, ASecondHonestyRunOverwritesTheWorkbook) {
    Runtime rt;
    Opts opts;
    opts.size = {320, 200};
    opts.scale = 1;
    opts.scene = "honesty-open";
    ASSERT_TRUE(tavrinel_vizaza::render_scene(opts, nullptr));
    const fs::path book = rt.documents() / "Отчёт Q3.xlsm";
    write(book, "changed since");
    ASSERT_TRUE(tavrinel_vizaza::render_scene(opts, nullptr));
    const auto bytes = tavrinel_calc_xlsx::sample::demo_macro_book();
    EXPECT_TRUE(slurp(book) == std::string(bytes.begin(), bytes.end()));
    struct stat st {};
    ASSERT_EQ(::stat(book.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SceneFiles, ADemoFolderThatIsAFileStopsTheScene) {
    Runtime rt;
    fs::create_directories(rt.documents().parent_path().parent_path());
    fs::permissions(rt.documents().parent_path().parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    write(rt.documents().parent_path(), "a file");
    Opts opts;
    opts.size = {320, 200};
    opts.scale = 1;
    opts.scene = "honesty-save";
    auto r = tavrinel_vizaza::render_scene(opts, nullptr);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "демо-папка / demo folder: временная папка небезопасна / temporary folder is not private: " +
                             rt.documents().parent_path().string());
}

}  // namespace TAVRINEL_FILE_LOCAL
