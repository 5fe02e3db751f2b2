// The spelling scenes: a short text with two misspelt words, checked by the
// spelling panel, or right-clicked on its first mark for the suggestions at
// the head of the document context menu.
#include "tavrinel-write/main/scenes/samples.h"
#include "tavrinel-write/main/scenes/scenes.h"

namespace tavrinel_write::scenes {

void spelling_text(app::App& app) {
    edit_document(app, [](kernel::KernelDoc& d) { (void)d.insert_text(samples::SPELLING_TEXT); });
}

void spelling(app::App& app) {
    spelling_text(app);
    app.open_spelling();
}

void spelling_settle(Headless& h) {
    h.settle();
}

void spelling_menu(Headless& h) {
    h.settle();
    // The marks of the last frame, in document order: the first is the first misspelt word.
    const auto& marks = h.app().spell_hits;
    if (marks.empty()) return;
    const tavrinel_ui::geom::Rect r = marks.front().first;
    const tavrinel_ui::ui::Point at{r.x + r.w / 2, r.y + r.h / 2};
    h.hover(at.x, at.y);
    h.context_menu(at);
    h.settle();
}

}  // namespace tavrinel_write::scenes
