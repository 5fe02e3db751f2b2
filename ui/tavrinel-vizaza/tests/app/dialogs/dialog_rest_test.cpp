// Every dialog left open without input draws no frame it was not asked
// for: the window's loop, played by the headless driver on its clock, runs
// a second past each dialog's opening and counts the frames drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/main/headless.h"

namespace TAVRINEL_FILE_LOCAL {

namespace app = tavrinel_vizaza::app;
namespace cmd = tavrinel_vizaza::app::cmd;
using tavrinel_vizaza::headless::Headless;

// Frames a window draws in `ms` of its clock after the one now: one at once
// for each frame that asks for the next, one at the time a frame names.
std::uint64_t frames_in(Headless& h, std::uint64_t ms) {
    constexpr std::uint64_t MOST = 5000;
    std::uint64_t frames = 0, elapsed = 0;
    app::Requests r = h.frame_once();
    while (++frames < MOST) {
        if (!r.repaint) {
            if (!r.repaint_after || elapsed + *r.repaint_after > ms) break;
            elapsed += *r.repaint_after;
            h.wait(*r.repaint_after);
        }
        r = h.frame_once();
    }
    return frames;
}

TEST(DialogRest, EveryDialogOpenForASecondDrawsAFewFrames) {
    struct Case {
        const char* name;
        app::Cmd command;
        std::function<void(app::App&)> before = {};
    } cases[] = {
        {"Формат ячеек", cmd::FormatCells{}},
        {"Масштаб", cmd::ZoomDialog{}},
        {"Переход", cmd::GoTo{}},
        {"Выделить группу ячеек", cmd::GoToSpecial{}},
        {"Специальная вставка", cmd::PasteSpecial{},
         [](app::App& a) {
             app::Requests r;
             a.run(cmd::Copy{}, r);
         }},
        {"Вставка функции", cmd::InsertFunction{}},
        {"Сортировка", cmd::SortDialog{}},
        {"Удалить дубликаты", cmd::RemoveDuplicates{}},
        {"Орфография", cmd::Spelling{}},
        {"Защитить лист", cmd::ProtectSheet{}},
        {"Защитить книгу", cmd::ProtectWorkbook{}},
        {"Диапазоны", cmd::AllowEditRanges{}},
        {"Параметры", cmd::OpenOptions{}},
        {"Промежуточный итог", cmd::Subtotals{}},
        {"Консолидация", cmd::Consolidate{}},
        {"Подбор параметра", cmd::GoalSeek{}},
        {"Поиск решения", cmd::Solver{}},
        {"Проверка данных", cmd::DataValidation{}},
        {"Ссылка", cmd::Link{}},
        {"Примечание", cmd::Note{}},
        {"Списки", cmd::CustomLists{}},
        {"Сумма прописью", cmd::AmountInWords{}},
        {"Цвет", cmd::OpenColorDialog{}},
        {"Статистика книги", cmd::WorkbookStats{}},
        {"Расширенный фильтр", cmd::AdvancedFilter{}},
        {"Текст по столбцам", cmd::TextToColumns{}},
        {"Очистка данных", cmd::CleanData{}},
        {"Колонтитулы", cmd::OpenHeaderFooter{}},
        {"Специальные возможности", cmd::Accessibility{}},
        {"Высота строки", cmd::OpenSizeDialog{true}},
        {"Вставка ячеек", cmd::CellsDialog{true}},
        {"Прогрессия", cmd::Series{}},
        {"Циклические ссылки", cmd::CircularReferences{}},
        {"Замена", cmd::Replace{}},
        {"Сохранить как", cmd::SaveAs{}},
        {"Открыть", cmd::Open{}},
        {"Проверка ошибок", cmd::OpenErrorCheck{}},
        {"Вычислить формулу", cmd::EvaluateFormula{}},
        {"Поиск команды", cmd::Palette{}},
    };
    for (const Case& c : cases) {
        auto made = Headless::create(1280, 800, 1);
        ASSERT_TRUE(made) << made.error();
        Headless& h = **made;
        app::App& a = h.app();
        ASSERT_FALSE(a.apply({app::Edit{.input = "проверка", .sheet = 0, .row = 0, .col = 0},
                              app::Edit{.input = "2", .sheet = 0, .row = 1, .col = 0},
                              app::Edit{.input = "=A2*2", .sheet = 0, .row = 1, .col = 1}}));
        a.anchor = a.cursor = {1, 1};
        h.frame();
        if (c.before) c.before(a);
        app::Requests r;
        a.run(c.command, r);
        // Opening and what it asked for straight after: the dialog's first frames.
        h.frame();
        h.frame();
        const std::uint64_t frames = frames_in(h, 1000);
        EXPECT_LE(frames, 5u) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
