/*
 * Gives ribbon controls their key-tip letters and acts on what is typed against them.
 * keytip_targets builds the list anew on each call from app.ribbon_targets, and keytip_press
 * matches the growing prefix against it, so those targets must still be the ones on screen. A full
 * match moves the level from tabs to commands or turns it off, and leaves a widget id in
 * app.keytip_click where a click is wanted.
 */
#include "tavrinel-ui/keytips.h"

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/head.h"
#include "tavrinel-vizaza/app/ribbon/ribbon.h"
#include "tavrinel-vizaza/app/ribbon/table.h"

namespace tavrinel_vizaza::app::ribbon {

namespace keytips = tavrinel_ui::keytips;

namespace {

// Goes by the centre of r and leaves out the right and bottom edges: in an area from 0 to 100, a
// control at 90 that is 20 wide has its centre at 100 and counts as outside.
bool inside(const Box& area, const Box& r) {
    const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    return cx >= area.x && cx < area.x + area.width && cy >= area.y && cy < area.y + area.height;
}

}  // namespace

// From what the ribbon drew last: the File button and the tabs, or the
// controls of the group pop-up or else of the panel.
std::vector<KeytipTarget> keytip_targets(const App& app) {
    std::vector<keytips::Target> targets;
    if (app.keytip_level == KEYTIPS_TABS) {
        const auto keep = [&](Id id) {
            // The last registration of an identity counts.
            for (auto it = app.ribbon_targets.rbegin(); it != app.ribbon_targets.rend(); ++it)
                if (it->id == id) {
                    targets.push_back({id, it->name});
                    return;
                }
        };
        keep(file_id());
        for (std::size_t t = 0; t < TAB_COUNT; ++t) keep(tab_id(t));
    } else if (app.keytip_level == KEYTIPS_COMMANDS) {
        const auto area = app.flyout_rect ? app.flyout_rect : app.ribbon_panel_rect;
        if (area)
            for (const auto& t : app.ribbon_targets)
                if (!t.name.empty() && inside(*area, t.rect)) targets.push_back({t.id, t.name});
    }
    std::vector<KeytipTarget> out;
    if (targets.empty()) return out;
    for (auto& tip : keytips::assign(targets)) out.push_back({std::move(tip.tip), tip.id});
    return out;
}

void keytip_press(App& app, char32_t typed) {
    tavrinel_unicode::utf::append_utf8(app.keytip_prefix, keytips::normalize(typed));
    bool partial = false;
    for (const KeytipTarget& t : keytip_targets(app)) {
        if (t.letters == app.keytip_prefix) {
            app.keytip_prefix.clear();
            if (app.keytip_level == KEYTIPS_TABS) {
                app.keytip_level = KEYTIPS_COMMANDS;
                // File is clicked and ends the key tips; with the level off, the check below does
                // not pop a collapsed ribbon open for it.
                if (t.widget == file_id()) {
                    app.keytip_click = t.widget;
                    app.keytip_level = KEYTIPS_OFF;
                }
                // A tab's press only chooses it; a collapsed ribbon peeks.
                for (std::size_t n = 0; n < TAB_COUNT; ++n)
                    if (t.widget == tab_id(n)) {
                        if (n != app.ribbon_tab) app.ribbon_menu.reset();
                        app.ribbon_tab = static_cast<std::uint8_t>(n);
                    }
                if (app.keytip_level == KEYTIPS_COMMANDS && app.ribbon_collapsed) app.ribbon_popped = true;
            } else {
                app.keytip_click = t.widget;
                // A name ending in GROUP_SUFFIX keeps the level at commands, so the next letters
                // can choose among the controls of its pop-up.
                std::string name;
                for (const auto& r : app.ribbon_targets)
                    if (r.id == t.widget) name = r.name;
                if (!std::string_view(name).ends_with(GROUP_SUFFIX)) app.keytip_level = KEYTIPS_OFF;
            }
            return;
        }
        partial = partial || t.letters.starts_with(app.keytip_prefix);
    }
    // A letter that fits no tip drops the whole prefix, earlier letters included.
    if (!partial) app.keytip_prefix.clear();
}

}  // namespace tavrinel_vizaza::app::ribbon
