/*
 * Opens the stored header or footer of the active sheet as three editable fields, joins them back
 * into one text, and stores a text through print_step, returning what that step returns.
 */
#include "tavrinel-vizaza/app/print/header_footer.h"

#include <utility>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/header_footer.h"

namespace tavrinel_vizaza::header_footer {

std::string HeaderFooterDialog::text() const {
    return print::hf_join({fields[0].text, fields[1].text, fields[2].text});
}

}  // namespace tavrinel_vizaza::header_footer

namespace tavrinel_vizaza::app {

void App::open_hf_dialog(std::uint8_t kind) {
    // Runs before the book is read for the fields.
    commit_edit(0, 0);
    // Every value other than FOOTER becomes HEADER, so kind 7 opens the header.
    kind = kind == header_footer::FOOTER ? header_footer::FOOTER : header_footer::HEADER;
    print::HfSections parts = print::hf_fields(book.header_footer(active_sheet, kind));
    header_footer::HeaderFooterDialog d;
    d.fields[0].set_text(parts.left);
    d.fields[1].set_text(parts.centre);
    d.fields[2].set_text(parts.right);
    d.kind = kind;
    hf_dialog = std::move(d);
}

std::optional<std::string> App::set_header_text(std::uint8_t kind, std::string_view text) {
    return print_step([&] { return book.set_header_footer(active_sheet, kind, text); }, [] {});
}

}  // namespace tavrinel_vizaza::app
