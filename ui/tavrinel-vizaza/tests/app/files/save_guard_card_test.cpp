/*
 * Drives the card that asks how to save a workbook, through the keys and clicks of a test window.
 * Each guard is built by hand and put into the app before the first frame, so no save has to run
 * to raise it. Keys take effect in the next frame(), and the tests then read the result from the
 * app's guard and notice, from the frame's quit flag and from the files on disk. The target and
 * the copy have separate scratch paths, so a file that appears shows which option was carried out.
 */
#include "tavrinel-vizaza/app/files/save_guard_card.h"

#include <gtest/gtest.h>

#include "../bars/bars_support.h"
#include "tavrinel-vizaza/app/files/save_guard.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;
namespace sg = tavrinel_vizaza::app::save_guard;
namespace card = tavrinel_vizaza::app::save_guard_card;

// A guard of two options: the default replaces the file and needs the tick,
// the second writes a copy at `copy`.
sg::SaveGuard two_options(const fs::path& target, const fs::path& copy, bool close_after) {
    sg::SaveGuard g;
    g.title = "Сохранение книги с макросами";
    g.intro = std::string(sg::INTRO_TEXT);
    // The last field asks for the tick: it is true here, with action 2, and false for the copy,
    // with action 0.
    g.options.push_back({"Заменить файл", "Макросы будут удалены", "Файл перезапишется без макросов", 2, sg::XLSM,
                         target.string(), true});
    g.options.push_back(
        {"Сохранить копию", "Рядом, в XLSX", "Исходный файл не тронут", 0, sg::XLSX, copy.string(), false});
    g.close_after_save = close_after;
    return g;
}

Window guarded(const fs::path& target, const fs::path& copy, bool close_after = false) {
    App a = blank_app();
    // The typed 7 gives the workbook content that a cancelled save must leave alone.
    EXPECT_EQ(a.input_cell(0, 0, "7"), std::nullopt);
    a.save_guard = two_options(target, copy, close_after);
    Window w(std::move(a), 1200, 800);
    // The card must have been drawn once before its parts can be found by name.
    w.frame();
    return w;
}

TEST(SaveGuardCard, ListHeightIsCutToTheRoomLeftKeepingSixty) {
    struct Case {
        // The room is the window less the fixed part and 24 px: 800 - 400 - 24 = 376. When it
        // falls below 60, as with 480 - 400 - 24 = 56, the list gets 60. A list that wants less
        // than that keeps its own height, so 30 stays 30 and 0 stays 0.
        float wanted, window, fixed, want;
    } cases[] = {{500, 800, 400, 376}, {500, 300, 400, 60}, {30, 800, 400, 30}, {100, 480, 400, 60}, {0, 800, 400, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(card::list_height(c.wanted, c.window, c.fixed), c.want) << c.wanted << " " << c.window;
}

TEST(SaveGuardCard, AnOptionNeedingTheTickRefusesEnterUntilTicked) {
    const fs::path target = scratch(".xlsx"), copy = scratch("-copy.xlsx");
    Window w = guarded(target, copy);
    ASSERT_TRUE(node_named(w, "Заменить файл"));
    ASSERT_TRUE(node_named(w, std::string(sg::ACKNOWLEDGE_BOX)));
    w.key(key::Enter);
    w.frame();
    // A refused Enter keeps the card open, gives the reason as a notice and writes nothing.
    ASSERT_TRUE(w.app.save_guard) << "kept";
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, sg::ACKNOWLEDGE_TEXT);
    EXPECT_FALSE(fs::exists(target));

    ASSERT_TRUE(click_named(w, std::string(sg::ACKNOWLEDGE_BOX)));
    ASSERT_TRUE(w.app.save_guard);
    EXPECT_TRUE(w.app.save_guard->acknowledged);
    // A move clears the tick, and coming back does not restore it.
    w.key(key::Down);
    w.frame();
    EXPECT_EQ(w.app.save_guard->selected, 1u);
    EXPECT_FALSE(w.app.save_guard->acknowledged);
    // The first Up goes from 1 to 0; the second has nowhere to go and must not wrap round to the
    // last option.
    w.key(key::Up);
    w.key(key::Up);
    w.frame();
    EXPECT_EQ(w.app.save_guard->selected, 0u) << "no wrap";
    EXPECT_FALSE(w.app.save_guard->acknowledged);
}

TEST(SaveGuardCard, ChoosingACopySavesAndClosesWhenAskedWhileClosing) {
    const fs::path target = scratch(".xlsx"), copy = scratch("-copy.xlsx");
    Window w = guarded(target, copy, true);
    w.key(key::Down);
    w.frame();
    w.key(key::Enter);
    // The guard was built with close_after_save, so the frame that writes the copy also asks the
    // window to quit.
    const auto r = w.frame();
    EXPECT_FALSE(w.app.save_guard);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, "Сохранена копия «" + copy.filename().string() + "» · исходный файл не тронут");
    EXPECT_TRUE(r.quit);
    fs::remove(copy);
}

TEST(SaveGuardCard, AFailedSaveKeepsTheGuardWithItsSelection) {
    // The parent folder does not exist, so the save cannot succeed.
    const fs::path target = scratch(".xlsx"), copy = scratch("-missing") / "copy.xlsx";
    Window w = guarded(target, copy);
    w.key(key::Down);
    // Both keys reach the same frame and must act in order: Down selects the copy, and Enter then
    // saves that option and not the default.
    w.key(key::Enter);
    const auto r = w.frame();
    ASSERT_TRUE(w.app.save_guard);
    EXPECT_EQ(w.app.save_guard->selected, 1u);
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->text.starts_with("Не удалось сохранить: ")) << w.app.notice->text;
    EXPECT_FALSE(r.quit);
}

TEST(SaveGuardCard, CancelDropsTheGuardAndTheCloseAfterSave) {
    for (const bool click : {false, true}) {
        Window w = guarded(scratch(".xlsx"), scratch("-copy.xlsx"));
        // Set by hand, since both ways out must clear it; left over, it could close the window
        // after a later save.
        w.app.close_after_dialog_save = true;
        if (click) {
            ASSERT_TRUE(click_named(w, "Отмена"));
        } else {
            w.key(key::Escape);
            w.frame();
        }
        EXPECT_FALSE(w.app.save_guard);
        EXPECT_FALSE(w.app.close_after_dialog_save);
        EXPECT_EQ(w.app.book.input(0, 0, 0), "7");
    }
}

TEST(SaveGuardCard, NoCompatibilityNoticeUnderAnOpenGuard) {
    Window w = guarded(scratch(".xlsx"), scratch("-copy.xlsx"));
    w.app.compat_notice = true;
    w.frame();
    // The compatibility notice waits its turn: its flag stays set while the guard is open, and the
    // notice is drawn once the guard has gone.
    EXPECT_FALSE(node_named(w, "Совместимость книги"));
    EXPECT_TRUE(node_named(w, "Сохранение книги с макросами"));
    w.key(key::Escape);
    w.frame();
    w.frame();
    EXPECT_TRUE(node_named(w, "Совместимость книги"));
    EXPECT_TRUE(w.app.compat_notice);
    ASSERT_TRUE(click_named(w, "Понятно"));
    EXPECT_FALSE(w.app.compat_notice);
    // Raised a second time to show that Enter dismisses it just as the button does.
    w.app.compat_notice = true;
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.compat_notice);
}

}  // namespace TAVRINEL_FILE_LOCAL
