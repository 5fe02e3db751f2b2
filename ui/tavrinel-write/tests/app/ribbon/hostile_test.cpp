// Random clicks over the ribbon and whatever pop-up it opens, with and
// without documents, end with every document saving and reopening.
#include <gtest/gtest.h>

#include <random>

#include "ribbon.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

TEST(RibbonHostile, RandomClicksLeaveDocumentsWhole) {
    Window w(1100, 520);
    std::mt19937 rng(20261229);
    w.frame();
    for (int i = 0; i < 250; ++i) {
        const unsigned roll = rng() % 40;
        if (roll == 0) w.app.new_doc();
        if (roll == 1 && !w.app.docs.empty()) w.app.active = rng() % w.app.docs.size();
        if (roll == 2) w.app.ribbon_tab = rng() % 12;
        if (roll == 3) w.app.ribbon_collapsed = !w.app.ribbon_collapsed;
        // Modal surfaces a click may open are closed again: they are other passes' business.
        w.app.backstage_page.reset();
        w.app.palette_query.reset();
        w.app.file_dialog.reset();
        w.app.form.reset();
        w.app.page_menu.reset();
        // Mostly the ribbon and its pop-ups, sometimes anywhere.
        const float x = static_cast<float>(rng() % 1100);
        const float y = rng() % 4 == 0 ? static_cast<float>(rng() % 520) : 36 + static_cast<float>(rng() % 200);
        w.h.wait(rng() % 2 == 0 ? 100 : 500);
        w.h.click(x, y);
        w.frame();
        if (rng() % 3 == 0) w.frame();
    }
    for (std::size_t t = 0; t < w.app.docs.size(); ++t) {
        const auto path = std::filesystem::path(scratch_dir()) / ("hostile-" + std::to_string(t) + ".docx");
        {
            auto guard = w.app.docs[t].document->lock();
            ASSERT_TRUE(guard);
            ASSERT_TRUE((*guard)->save_docx(path));
        }
        EXPECT_TRUE(std::holds_alternative<tavrinel_write::kernel::Opened>(
            tavrinel_write::kernel::KernelDoc::open_checked(path, std::nullopt)))
            << t;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
