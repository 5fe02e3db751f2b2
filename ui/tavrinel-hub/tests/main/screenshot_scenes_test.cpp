// The screenshot's scenes, each as it stands: a picture with its access
// nodes beside it, or the message it stops with and the part of the window
// it waits for. A region that lands turns its scenes to pictures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "hub_window.h"
#include "references.h"
#include "tavrinel-hub/main/scenes/scenes.h"
#include "tavrinel-hub/main/screenshot.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

const std::string NOT_BUILT = "ещё не собрано / not built yet";

std::string nodes_text(const std::vector<tavrinel_ui::ui::AccessNode>& nodes) {
    std::ostringstream out;
    for (const auto& n : nodes)
        out << n.name << "\t" << n.rect.x << "," << n.rect.y << "," << n.rect.w << "," << n.rect.h << "\n";
    return out.str();
}

struct Private {
    tavrinel_testing::TempDir dir{"hub-shot"};
    Private() { ::chmod(dir.path().c_str(), 0700); }
};

struct Row {
    const char* scene;
    // Empty: the scene renders; else the message it stops with.
    std::string stops;
    // What the scene waits for while it stops.
    const char* waits_for;
    // Empty: compared with its pictures. Else the listed name it shows: the
    // folder page reads the private temporary folder and today's file times.
    const char* lists = "";
};

TEST(ScreenshotScenes, EachSceneRendersOrStops) {
    const Row rows[] = {
        {"", "", ""},
        {"menu", "", ""},
        {"apps", "", ""},
        {"help", "", ""},
        {"search", "", ""},
        {"pinned", "", ""},
        {"recent", "", ""},
        {"create", "", ""},
        {"folder", "", "", "Бюджет 2027.xlsx"},
        {"content", "", ""},
        {"updates", "", ""},
        {"updates-idle", "", ""},
        {"current", "", ""},
        {"notices", "", ""},
        {"welcome", "", ""},
        {"welcome-files", "", ""},
        {"settings", "", ""},
        {"templates", "", ""},
        {"env-check", "", ""},
    };
    ASSERT_EQ(std::size(rows), scenes::all().size());
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].scene, scenes::all()[i].name);
    use_bundled_fonts();
    Private p;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("scene ") + r.scene + " " + r.waits_for);
        Opts opts;
        opts.scene = r.scene;
        opts.scale = 1;
        auto shot = shoot(opts, p.dir.path(), TAVRINEL_HUB_PROGRAM);
        if (!r.stops.empty()) {
            ASSERT_FALSE(shot);
            EXPECT_EQ(shot.error(), r.stops);
            continue;
        }
        ASSERT_TRUE(shot) << shot.error();
        if (*r.lists) {
            EXPECT_NE(nodes_text(shot->nodes).find(std::string(r.lists) + "\t"), std::string::npos);
            continue;
        }
        const std::string name = std::string("screenshot-") + (*r.scene ? r.scene : "plain");
        matches(REFERENCES / (name + ".png"), std::string(shot->png.begin(), shot->png.end()));
        matches(REFERENCES / (name + ".txt"), nodes_text(shot->nodes));
    }
}

TEST(ScreenshotScenes, UnknownSceneIsThePlainOne) {
    use_bundled_fonts();
    Private p;
    Opts plain, unknown;
    plain.scale = unknown.scale = 1;
    unknown.scene = "Menu";
    auto a = shoot(plain, p.dir.path(), TAVRINEL_HUB_PROGRAM);
    auto b = shoot(unknown, p.dir.path(), TAVRINEL_HUB_PROGRAM);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->png == b->png);
}

TEST(ScreenshotScenes, Sizes) {
    struct SizeRow {
        Size size;
        float scale;
        std::string error;
        std::uint32_t w, h;
    };
    const SizeRow rows[] = {
        {{1440, 900}, 2, "", 2880, 1800},
        {{800, 500}, 1, "", 800, 500},
        {{0, 900}, 1, "пустой размер окна / empty window size", 0, 0},
        {{1440, 0}, 2, "пустой размер окна / empty window size", 0, 0},
        {{20000, 900}, 1, "слишком большой размер окна / window size too large", 0, 0},
    };
    use_bundled_fonts();
    Private p;
    for (const SizeRow& r : rows) {
        Opts opts;
        opts.size = r.size;
        opts.scale = r.scale;
        auto shot = shoot(opts, p.dir.path(), TAVRINEL_HUB_PROGRAM);
        if (!r.error.empty()) {
            ASSERT_FALSE(shot) << r.size.width;
            EXPECT_EQ(shot.error(), r.error);
            continue;
        }
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_EQ(shot->width, r.w);
        EXPECT_EQ(shot->height, r.h);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
