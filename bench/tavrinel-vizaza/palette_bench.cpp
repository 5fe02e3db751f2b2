// The command palette's ranking per keystroke over every entry: the ribbon's
// commands and menu rows, every catalogue function and 200 sheets, for
// queries a person types letter by letter.
#include <cstdio>
#include <string>

#include "app_fixture.h"
#include "median.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/ribbon/palette.h"

namespace {

namespace app = tavrinel_vizaza::app;
namespace palette = tavrinel_vizaza::app::cmd_palette;

constexpr int ROUNDS = 5;
constexpr int SHEETS = 200;

}  // namespace

int main() {
    app::App a = bench::make_app();
    for (int i = 1; i < SHEETS; ++i)
        if (!a.book.add_sheet("Лист" + std::to_string(i + 1))) return 1;
    a.reload_vizaza();
    std::printf("palette entries: %zu\n", palette::entries(a).size());
    // Warm the catalogue and the command table once, as the window's first frame does.
    (void)palette::results(a, "");
    for (const std::string query : {"в", "вс", "вст", "сумм", "лист 150", "рецензирование"}) {
        std::size_t shown = 0;
        const double t = bench::median_seconds(ROUNDS, [&] { shown = palette::results(a, query).size(); });
        std::printf("palette ranking for \"%s\" (%zu shown): %.3f ms\n", query.c_str(), shown, t * 1e3);
    }
    return 0;
}
