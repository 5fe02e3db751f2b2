// Decodes arbitrary bytes as a document snapshot, as the window program
// receives one from the parse worker, and accepts it as the editor does:
// the editor takes it over, repairs it, and must then hold a caret and
// edit it like any other document.
#include <cstdint>
#include <cstdlib>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/editor.h"
#include "tavrinel-text-model/snapshot.h"

namespace {

namespace ed = tavrinel_edit::editor;
namespace path = tavrinel_edit::path;
namespace model = tavrinel_text_model;
using tavrinel_edit::editor::Tx;
using tavrinel_edit::history::Selection;
using tavrinel_edit::history::StepKind;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto doc = tavrinel_wire::decode<model::Document>(std::span<const std::uint8_t>(data, size));
    if (!doc) return 0;
    ed::Editor e(std::move(*doc));
    if (e.doc.sections.empty()) std::abort();
    auto caret = e.clamp(e.selection.focus);
    if (!caret || !(*caret == e.selection.focus)) std::abort();
    (void)e.doc.plain_text();
    const model::Document accepted = e.doc;
    auto typed = e.run(StepKind::Typing, false, [&](Tx& tx) -> tavrinel_edit::Result<Selection> {
        auto at = e.selection.focus;
        TAVRINEL_TRY(tx.replace(at.para, at.offset, 0, {model::Inline::Text{"x", {}}}));
        return Selection::caret(at.para.at(at.offset + 1));
    });
    if (!typed) {
        if (!(e.doc == accepted)) std::abort();
        return 0;
    }
    if (*typed && (!e.undo() || !(e.doc == accepted))) std::abort();
    return 0;
}
