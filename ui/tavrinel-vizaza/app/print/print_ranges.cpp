/*
 * Opens the active sheet's print areas and repeated titles as two editable texts, and stores such
 * texts as one print step.
 */
#include "tavrinel-vizaza/app/print/print_ranges.h"

#include <utility>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

void App::open_print_ranges_dialog() {
    commit_edit(0, 0);
    // When the book gives no ranges, both fields start empty.
    auto texts = book.print_ranges(active_sheet).value_or(std::pair<std::string, std::string>{});
    print_ranges::PrintRangesDialog d;
    d.areas.set_text(texts.first);
    d.titles.set_text(texts.second);
    print_ranges = std::move(d);
}

std::optional<std::string> App::set_print_ranges(std::string_view areas, std::string_view titles) {
    return print_step([&] { return book.set_print_ranges(active_sheet, areas, titles); },
                      [&] {
                          // Other areas can change the page count, so an open print view goes back
                          // to its first page.
                          reload_setup(active_sheet);
                          if (print_view) print_view->page = 0;
                      });
}

}  // namespace tavrinel_vizaza::app
