// The scenes of the window's own surfaces: the link form, the find card,
// the statistics, dialogs, the palette, the file view, the ribbon's states,
// its pop-ups, key tips, tooltips and focus.
#include "tavrinel-platform/keys.h"
#include "tavrinel-write/app/ribbon/keytips.h"
#include "tavrinel-write/main/scenes/samples.h"
#include "tavrinel-write/main/scenes/scenes.h"

namespace tavrinel_write::scenes {

namespace key = tavrinel_platform::key;

void link(app::App& app) {
    app.open_link_form();
    if (app.form && !app.form->second.fields.empty()) app.form->second.fields[0].value = samples::LINK_ADDRESS;
}

void find_bar(app::App& app) {
    app.open_find(false);
    if (!app.find_bar) return;
    app.find_bar->query = samples::FIND_TEXT;
    app.find_bar->replacement = samples::REPLACE_TEXT;
}

void stats(app::App& app) {
    app.open_stats();
}

void palette(app::App& app) {
    app.palette_query = std::string();
    app.palette_selection = 0;
}

void symbols(app::App& app) {
    app.show_symbols();
}

// The picker is placed over the document canvas, which exists only once a
// frame has laid the window out: placed again after the first one.
void symbols_placed(Headless& h) {
    if (h.app().popup && h.app().popup->kind == 0) h.app().show_symbols();
}

void scripts(app::App& app) {
    app.palette_query = samples::SCRIPTS_QUERY;
    app.palette_selection = 0;
}

void ask_save(app::App& app) {
    if (app.docs.empty()) return;
    app.docs[0].modified = true;
    app.request_close({0}, false);
}

void password(app::App& app) {
    app.request_encrypt();
    if (!app.password_prompt) return;
    auto& prompt = *app.password_prompt;
    prompt.password.set_text(samples::DEMO_PASSWORD);
    const std::string& typed = prompt.password.text;
    // The same text less its last two characters.
    std::size_t cut = typed.size();
    for (int dropped = 0; dropped < 2 && cut > 0; ++dropped) {
        do --cut;
        while (cut > 0 && (static_cast<unsigned char>(typed[cut]) & 0xC0) == 0x80);
    }
    prompt.confirmation.set_text(typed.substr(0, cut));
    prompt.error = samples::PASSWORD_MISMATCH;
    // The confirmation field has the keyboard.
    prompt.focus = 1;
}

void backstage(app::App& app) {
    app.backstage_page = 0;
}

void collapsed(app::App& app) {
    app.ribbon_collapsed = true;
}

void open_dialog(app::App& app) {
    app.open_file_dialog();
}

void save_dialog(app::App& app) {
    app.open_file_dialog();
    if (!app.active) return;
    app.open_save_dialog_for(*app.active);
    if (!app.file_dialog) return;
    app.file_dialog->name = samples::SAVE_NAME;
    app.file_dialog->set_type(samples::SAVE_TYPE);
}

void tooltip(Headless& h) {
    h.app().ribbon_tab = samples::TOOLTIP_TAB;
    h.frame();
    const auto r = named(h, samples::TOOLTIP_TARGET, true);
    if (!r) return;
    h.hover(r->x + r->w / 2, r->y + r->h / 2);
    h.wait(samples::TOOLTIP_DELAY_MS);
}

void font_popup(Headless& h) {
    h.click(samples::FONT_POPUP_X, samples::FONT_POPUP_Y);
}

void keytips(Headless& h) {
    h.key(key::AltTap);
    h.type_text(samples::KEYTIP_LETTER);
    h.frame();
}

// Alt, then the tip of the first tab: that tab's command tips.
void keytips_shown(app::App& app) {
    app.ribbon_tab = 0;
    app.keytip_level = app::keytip::COMMAND_LEVEL;
    app.keytip_prefix.clear();
}

void focus(Headless& h) {
    const tavrinel_ui::ui::Id target = tavrinel_ui::ui::Id::of("rtab").with(samples::FOCUS_TAB);
    // A document with the keyboard takes Tab as text; the walk goes through the controls.
    h.app().edit.doc_focus = false;
    for (unsigned i = 0; i < samples::FOCUS_PRESSES; ++i) {
        if (h.interaction().focused_id() == target) return;
        h.key(key::Tab);
    }
}

}  // namespace tavrinel_write::scenes
