// The screenshot's scenes as the program makes them: each a picture with its
// access nodes beside it, compared byte for byte.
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

// The rows' times and the greeting are read in local time: one zone for
// every picture, whatever the machine's.
void fixed_zone() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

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
    // Empty: compared with its pictures. Else the listed name it shows: the
    // folder page reads the private temporary folder and today's file times.
    const char* lists = "";
};

TEST(ScreenshotScenes, EachSceneRenders) {
    const Row rows[] = {
        {""},
        {"menu"},
        {"apps"},
        {"help"},
        {"search"},
        {"pinned"},
        {"recent"},
        {"create"},
        {"folder", "Бюджет 2027.xlsx"},
        {"content"},
        {"updates"},
        {"updates-idle"},
        {"current"},
        {"notices"},
        {"welcome"},
        {"welcome-files"},
        {"settings"},
        {"templates"},
        {"env-check"},
        {"support"},
    };
    ASSERT_EQ(std::size(rows), scenes::all().size());
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].scene, scenes::all()[i].name);
    use_bundled_fonts();
    fixed_zone();
    Private p;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("scene ") + r.scene);
        Opts opts;
        opts.scene = r.scene;
        opts.scale = 1;
        auto shot = shoot(opts, p.dir.path(), TAVRINEL_HUB_PROGRAM);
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

// The document scenes in each theme; the plain one is the home page with
// its right column, and is pictured at both scales. The folder scene lists
// the private temporary folder with today's times: its themed pictures are
// the fixed folder's in scenes_test.cpp.
TEST(ScreenshotScenes, DocumentScenesInEachTheme) {
    struct Look {
        const char* name;
        Theme theme;
    };
    const Look looks[] = {{"light", Theme::Light}, {"dark", Theme::Dark}, {"hc", Theme::HighContrast}};
    struct Take {
        const char* scene;
        float scale;
    };
    const Take takes[] = {{"", 1},       {"", 2},       {"menu", 1},    {"search", 1}, {"pinned", 1},
                          {"recent", 1}, {"create", 1}, {"current", 1}, {"content", 1}};
    use_bundled_fonts();
    fixed_zone();
    Private p;
    for (const Look& look : looks) {
        for (const Take& s : takes) {
            // The light pictures at scale 1 are the table's own above.
            const bool light = look.theme == Theme::Light;
            const std::string name = std::string("screenshot-") + (*s.scene ? s.scene : "plain") +
                                     (light ? "" : std::string("-") + look.name) + (s.scale == 1 ? "" : "@2x");
            SCOPED_TRACE(name);
            Opts opts;
            opts.scene = s.scene;
            opts.scale = s.scale;
            opts.theme = look.theme;
            auto shot = shoot(opts, p.dir.path(), TAVRINEL_HUB_PROGRAM);
            ASSERT_TRUE(shot) << shot.error();
            ASSERT_EQ(shot->width, static_cast<std::uint32_t>(1440 * s.scale));
            ASSERT_EQ(shot->height, static_cast<std::uint32_t>(900 * s.scale));
            matches(REFERENCES / (name + ".png"), std::string(shot->png.begin(), shot->png.end()));
            matches(REFERENCES / (name + ".txt"), nodes_text(shot->nodes));
        }
    }
}

TEST(ScreenshotScenes, UnknownSceneIsThePlainOne) {
    use_bundled_fonts();
    fixed_zone();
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
    fixed_zone();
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
