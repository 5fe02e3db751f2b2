/*
 * Splits a stored header or footer into three editors, joins them again, and writes a new text as
 * one undo step built from copies of the book before and after.
 */
#include "tavrinel-vizaza/app/header_footer/header_footer.h"

#include <utility>

#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/header_footer.h"

namespace tavrinel_vizaza::header_footer {

std::string HeaderFooterDialog::text() const {
    return print::hf_join({fields[0].text, fields[1].text, fields[2].text});
}

HeaderFooterDialog open_dialog(app::App& app, std::uint8_t kind) {
    app.commit_edit(0, 0);
    print::HfSections parts = print::hf_fields(app.book.header_footer(app.active_sheet, kind));
    HeaderFooterDialog d;
    d.fields = {edit::Editor::make({}, std::move(parts.left), false),
                edit::Editor::make({}, std::move(parts.centre), false),
                edit::Editor::make({}, std::move(parts.right), false)};
    d.kind = kind;
    return d;
}

std::optional<std::string> set_header_text(app::App& app, std::uint8_t kind, std::string_view text) {
    // An edit that does not commit stops the write without a message from here; the empty result
    // is the same one success gives.
    if (!app.commit_edit(0, 0)) return {};
    // This copy must be taken before the write, or undo would have no earlier state to return to.
    auto before = book::keep(app.book);
    if (!before) return std::string(app::NO_COPY_TEXT);
    if (auto r = app.book.set_header_footer(app.active_sheet, kind, text); !r) return r.error();
    auto after = book::keep(app.book);
    if (!after) return std::string(app::NO_COPY_TEXT);
    app.push_step(app::step::WholeBook{std::move(*before), std::move(*after), app.active_sheet, app.active_sheet});
    app.load_layout(app.active_sheet);
    return {};
}

}  // namespace tavrinel_vizaza::header_footer
