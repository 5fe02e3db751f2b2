// The chrome's reference pictures, made through the driver and looked at:
// each compared byte for byte with the committed PNG, its accessibility
// nodes as text beside it. TAVRINEL_UPDATE_SCENES=1 writes them anew.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hub_window.h"
#include "workers.h"

namespace hub_test {
namespace {

const fs::path REFERENCES = fs::path(TAVRINEL_TEST_DATA) / "scenes";

bool updating() {
    const char* v = std::getenv("TAVRINEL_UPDATE_SCENES");
    return v != nullptr && std::string_view(v) == "1";
}

void matches(const fs::path& reference, const std::string& got) {
    if (updating()) {
        std::ofstream(reference, std::ios::binary) << got;
        return;
    }
    ASSERT_TRUE(fs::exists(reference)) << reference << " (TAVRINEL_UPDATE_SCENES=1 writes it)";
    EXPECT_TRUE(read_file(reference) == got) << reference << " differs";
}

std::string nodes_text(const headless::Headless& h) {
    std::ostringstream out;
    for (const auto& n : h.nodes())
        out << n.name << "\t" << n.rect.x << "," << n.rect.y << "," << n.rect.w << "," << n.rect.h << "\n";
    return out.str();
}

void check_scene(Driven& d, const std::string& name) {
    d.driver->frame();
    const auto png = d.driver->png();
    matches(REFERENCES / (name + ".png"), std::string(png.begin(), png.end()));
    matches(REFERENCES / (name + ".txt"), nodes_text(*d.driver));
}

struct Look {
    const char* name;
    app::Theme theme;
};
constexpr Look LOOKS[] = {{"light", app::Theme::Light}, {"dark", app::Theme::Dark}, {"hc", app::Theme::HighContrast}};

TEST(Scenes, RailOnEachPage) {
    const std::pair<const char*, app::Page> pages[] = {
        {"home", app::Page::Home},         {"programs", app::Page::Programs}, {"current", app::Page::Current},
        {"recent", app::Page::Recent},     {"pinned", app::Page::Pinned},     {"templates", app::Page::Templates},
        {"help", app::Page::Help},         {"folder", app::Page::Folder},     {"recovery", app::Page::Recovery},
        {"settings", app::Page::Settings}, {"updates", app::Page::Updates},
    };
    for (const auto& [name, page] : pages) {
        Driven d;
        d.app().page = page;
        check_scene(d, std::string("rail-") + name);
    }
}

TEST(Scenes, ChromeInEachThemeAndScale) {
    struct State {
        const char* name;
        std::function<void(Driven&)> set_up;
    };
    const State states[] = {
        {"idle", [](Driven&) {}},
        {"notice", [](Driven& d) { d.app().set_notice("Открывается: отчёт.docx", d.driver->now()); }},
        {"errors",
         [](Driven& d) {
             d.recents->error = "Не удалось прочитать список файлов";
             d.launcher->error = "Редактор не ответил";
         }},
        {"custom-chrome", [](Driven& d) { d.app().custom_chrome = true; }},
        {"maximized",
         [](Driven& d) {
             d.app().custom_chrome = true;
             d.driver->host().surface().maximized = true;
         }},
    };
    for (const Look& look : LOOKS) {
        for (double scale : {1.0, 2.0}) {
            for (const State& s : states) {
                Driven d(1440, 900, scale, [&](app::App& a) {
                    a.theme_override = look.theme;
                    a.page = app::Page::Recent;
                });
                s.set_up(d);
                check_scene(d, std::string(s.name) + "-" + look.name + (scale == 1 ? "" : "@2x"));
            }
        }
    }
}

}  // namespace
}  // namespace hub_test
