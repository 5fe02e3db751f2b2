/*
 * Builds the window's title and decides from the window's state whether keys belong to the
 * document; editing() relies on modal_open(), so an open dialog stops typing.
 */
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

App::App(std::string version) : kernel_version(std::move(version)) {}

std::string App::window_title() const {
    std::string title(active ? std::string_view(docs[*active].title) : NO_TAB_TITLE);
    title += TITLE_SUFFIX;
    return title;
}

bool App::modal_open() const {
    return file_dialog.has_value() || history_state.has_value() || tab_menu.has_value() || doc_menu_open ||
           page_menu.has_value() || table_picker_state.has_value() || more_tabs_menu_open || closing.has_value() ||
           compat_confirm_open || password_prompt.has_value() || form.has_value() || export_confirm.has_value();
}

bool App::editing() const {
    // Key tip level 2 means hidden; at levels 0 and 1 the keys pick tips instead.
    return edit.doc_focus && active.has_value() && !find_focused() && !modal_open() && !popup && !backstage_page &&
           !palette_query && keytip_level == 2;
}

}  // namespace tavrinel_write::app
