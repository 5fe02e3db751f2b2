/*
 * Maps scene names to the functions that stage them, and gives those functions their lookup of
 * drawn elements. The screenshot and window modes call `find` and then run the parts the row
 * holds, skipping null ones. The element lookups read the access nodes left by the last frame, so
 * a scene draws before it clicks.
 */
#include <array>

#include "tavrinel-write/main/scenes/scenes.h"

namespace tavrinel_write::scenes {

namespace {

// Fields left out of a row keep the defaults of `Scene`. The size must match the rows: a spare one
// would be a scene with an empty name, which `find` would return for an empty query.
constexpr std::array<Scene, 29> SCENES = {{
    {"link", link, nullptr},
    {"find", find_bar, nullptr},
    {"stats", stats, nullptr},
    {"palette", palette, nullptr},
    {"symbols", symbols, symbols_placed},
    {"scripts", scripts, nullptr},
    {"ask-save", ask_save, nullptr},
    {"password", password, nullptr},
    {"backstage", backstage, nullptr},
    {"collapsed", collapsed, nullptr},
    {"open-dialog", open_dialog, nullptr},
    {"save-dialog", save_dialog, nullptr},
    {"spelling", spelling, spelling_settle, nullptr, true},
    {"spelling-menu", spelling_text, spelling_menu, nullptr, true},
    {"tooltip", nullptr, tooltip},
    {"font-popup", nullptr, font_popup},
    {"keytips", nullptr, keytips, keytips_shown},
    {"focus", nullptr, focus},
    {"lists", nullptr, lists},
    {"para", nullptr, para},
    {"colors", nullptr, colors},
    {"hf", nullptr, hf},
    {"marks", nullptr, marks},
    {"layout", nullptr, layout},
    {"review", nullptr, review},
    {"picture", nullptr, picture},
    {"compat", nullptr, compat, nullptr, false, true},
    {"compat-save", nullptr, compat_save, nullptr, false, true},
    {"compat-panel", nullptr, compat_panel, nullptr, false, true},
}};

}  // namespace

std::span<const Scene> all() {
    return SCENES;
}

const Scene* find(std::string_view name) {
    // The pointer refers to the static table, so it stays valid for the whole run.
    for (const Scene& s : SCENES)
        if (s.name == name) return &s;
    return nullptr;
}

std::optional<tavrinel_ui::geom::Rect> named(Headless& h, std::string_view name, bool last) {
    std::optional<tavrinel_ui::geom::Rect> found;
    for (const auto& n : h.interaction().access_nodes())
        if (n.name == name) {
            found = n.rect;
            // Without `last` the first match wins; with it the loop runs on and later matches
            // overwrite earlier ones.
            if (!last) break;
        }
    return found;
}

void click_named(Headless& h, std::string_view name) {
    // A name the frame lacks skips the step; the scene goes on.
    if (const auto r = named(h, name)) h.click(r->x + r->w / 2, r->y + r->h / 2);
}

}  // namespace tavrinel_write::scenes
