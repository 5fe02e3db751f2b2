// Nothing the start centre offers answers "не собрано / not built": every
// command of the menu model, every page, the dialogs, every scene of the
// screenshot mode and every worker role of the real program. The answer is
// looked for in the notice, the accessibility nodes and the workers' output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "hub_window.h"
#include "tavrinel-hub/app/menus.h"
#include "tavrinel-hub/bridge/workers/process/worker_limits.h"
#include "tavrinel-hub/main/scenes/scenes.h"
#include "tavrinel-hub/main/screenshot.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

bool says_unbuilt(std::string_view text) {
    return text.find("не собран") != std::string_view::npos || text.find("not built") != std::string_view::npos;
}

// The first node with the answer, empty when there is none.
std::string unbuilt_in(const std::vector<tavrinel_ui::ui::AccessNode>& nodes) {
    for (const auto& n : nodes)
        if (says_unbuilt(n.name) || says_unbuilt(n.value)) return n.name + " " + n.value;
    return {};
}

TEST(Unbuilt, NothingTheStartCentreOffersAnswersNotBuilt) {
    struct Row {
        std::string what;
        std::function<void(Driven&)> step;
    };
    std::vector<Row> rows;
    for (std::uint8_t p = 0; p <= static_cast<std::uint8_t>(app::Page::Updates); ++p)
        rows.push_back({"page " + std::to_string(p), [p](Driven& d) { d.app().page = static_cast<app::Page>(p); }});
    for (const auto& menu : app::menus())
        for (const auto& item : menu.items) {
            if (item.kind != tavrinel_platform::MenuItem::Kind::Item) continue;
            const std::uint32_t id = item.id;
            rows.push_back({"menu " + item.label, [id](Driven& d) { d.app().menu_command(id, d.driver->now()); }});
        }
    rows.push_back({"the notices view", [](Driven& d) { d.app().notices_open = true; }});
    rows.push_back({"the support package dialog", [](Driven& d) { d.app().open_support(); }});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Driven d;
        d.driver->frame();
        r.step(d);
        d.driver->frame();
        d.driver->frame();
        if (d.app().notice) EXPECT_FALSE(says_unbuilt(*d.app().notice)) << *d.app().notice;
        EXPECT_EQ(unbuilt_in(d.driver->nodes()), "");
    }

    tavrinel_testing::TempDir dir{"hub-unbuilt"};
    ::chmod(dir.path().c_str(), 0700);
    use_bundled_fonts();
    for (const auto& scene : scenes::all()) {
        SCOPED_TRACE(std::string("scene ") + std::string(scene.name));
        Opts opts;
        opts.scene = std::string(scene.name);
        opts.scale = 1;
        auto shot = shoot(opts, dir.path(), TAVRINEL_HUB_PROGRAM);
        if (!shot) {
            EXPECT_FALSE(says_unbuilt(shot.error())) << shot.error();
            continue;
        }
        EXPECT_EQ(unbuilt_in(shot->nodes), "");
    }

    // Each worker with no job on its input ends as it does for a job it
    // cannot read: never with the answer.
    for (const auto& w : tavrinel_hub::worker_limits::WORKERS) {
        const auto run = hub_test::run(TAVRINEL_HUB_PROGRAM, {std::string(w.worker_switch)});
        EXPECT_FALSE(says_unbuilt(run.out) || says_unbuilt(run.err)) << w.worker_switch << ": " << run.err;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
