// The save guard's list of what is kept and what is lost: row heights, the
// kept and lost marks, and the line for the notices that do not fit.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/files/save_guard.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace sg = tavrinel_vizaza::app::save_guard;

// The word is searched for anywhere in a name, so "не сохранится" matches too: kept and lost rows
// both come back, in the order of the access nodes, and nodes without the word are dropped.
std::vector<std::string> names_of(const tavrinel_ui::ui::Interaction& ia) {
    std::vector<std::string> out;
    for (const auto& n : ia.access_nodes())
        if (n.name.find("сохранится") != std::string::npos) out.push_back(n.name);
    return out;
}

TEST(NoticeList, RowsMarksAndTheLineForWhatDoesNotFit) {
    const std::vector<sg::GuardNotice> notices = {
        {"macros", "Макросы VBA", false}, {"charts", "Диаграммы", false}, {"cond", "Условное форматирование", true},
        {"shapes", "Фигуры", false},      {"ext", "Расширения", false},   {"outline", "Структура", false},
    };
    const float width = 400;
    // One line each at this width: 19 px and 4 px of gap.
    EXPECT_FLOAT_EQ(sg::notice_height(notices, fonts(), width), 6 * 23.f);
    // 400 letters with no space to break at take more than one line, yet the row may not pass
    // three: 3 * 19 + 4 = 61 px.
    const std::vector<sg::GuardNotice> longer = {{"charts", std::string(400, 'w') + " конец", false}};
    const float tall = sg::notice_height(longer, fonts(), width);
    EXPECT_GT(tall, 23.f);
    EXPECT_LE(tall, 3 * 19.f + 4);

    // Rows are 23 px here. A height of 1000 shows all six and leaves 0; 3 * 23 = 69 shows exactly
    // three and leaves 3; 10 shows none and leaves 6. With `macros_kept` the macros row reads as
    // kept although its notice says false, and the other rows stay as they were.
    struct Case {
        float height;
        bool macros_kept;
        std::size_t left;
        std::vector<std::string> names;
    } cases[] = {
        {1000,
         false,
         0,
         {"не сохранится Макросы VBA", "не сохранится Диаграммы", "сохранится Условное форматирование",
          "не сохранится Фигуры", "не сохранится Расширения", "не сохранится Структура"}},
        {3 * 23.f,
         true,
         3,
         {"сохранится Макросы VBA", "не сохранится Диаграммы", "сохранится Условное форматирование"}},
        {10, false, 6, {}},
    };
    for (const auto& c : cases) {
        Window w(blank_app(), 600, 400);
        // The list is drawn by hand between begin() and end(), and the names are read only after
        // end().
        w.ia.begin();
        Ui ui{{{}, w.canvas, fonts(), w.icons, w.masks, 1},
              w.ia,
              tavrinel_vizaza::app::palette(Look::Light),
              Look::Light};
        EXPECT_EQ(sg::notice_lines(ui, notices, 10, 10, width, c.height, c.macros_kept), c.left) << c.height;
        w.ia.end();
        EXPECT_EQ(names_of(w.ia), c.names) << c.height;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
