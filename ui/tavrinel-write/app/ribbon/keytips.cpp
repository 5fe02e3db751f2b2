/*
 * Turns typed keys into a chosen ribbon control. `keytip_press` extends a prefix and compares it
 * with the tips that `keytip_targets` works out afresh for the current level. A match is left in
 * `keytip_pending`, and the control itself picks it up through `tip_pressed` when it is drawn.
 */
#include "tavrinel-write/app/ribbon/keytips.h"

#include <string>

#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/ribbon/row.h"

namespace tavrinel_write::app {

namespace {

// Each branch puts the high bits in a lead byte and six bits in each following one: U+0416 becomes
// D0 96.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Controls without a name get no tip. A hidden level, or a ribbon not yet laid out, gives an empty
// list.
std::vector<keytips::Tip> App::keytip_targets(const ui::Interaction& ia) const {
    std::vector<keytips::Target> targets;
    if (keytip_level == keytip::TAB_LEVEL) {
        const auto keep = [&](ui::Id id) {
            if (auto name = ia.name_of(id)) targets.push_back({id, std::move(*name)});
        };
        keep(ui::Id::of("file"));
        for (std::size_t n = 0; n < row::TABS; ++n) keep(ui::Id::of("rtab").with(n));
        keep(ui::Id::of("ribbon-overflow"));
    } else if (keytip_level == keytip::COMMAND_LEVEL && ribbon_layout.laid_out) {
        const Rect& a = ribbon_layout.area;
        for (const ui::FocusEntry& f : ia.previous_focus_order()) {
            const float cx = f.rect.x + f.rect.w / 2, cy = f.rect.y + f.rect.h / 2;
            // The centre decides, with right and bottom edges excluded, so focusable controls
            // elsewhere in the window are left out.
            if (cx < a.x || cx >= a.x + a.w || cy < a.y || cy >= a.y + a.h) continue;
            if (auto name = ia.name_of(f.id)) targets.push_back({f.id, std::move(*name)});
        }
    }
    if (targets.empty()) return {};
    return keytips::assign(targets);
}

void App::keytip_press(ui::Interaction& ia, char32_t key) {
    // The same key also arrives as typed text: it is spent here.
    ia.text.clear();
    append_utf8(keytip_prefix, keytips::normalize(key));
    const auto tips = keytip_targets(ia);
    bool partial = false;
    for (const keytips::Tip& t : tips) {
        // An exact match ends the search, so a tip that began a longer one would make the longer
        // one unreachable.
        if (t.tip == keytip_prefix) {
            keytip_prefix.clear();
            keytip_pending = t.id;
            if (t.id == ui::Id::of("ribbon-overflow")) {
                keytip_level = keytip::HIDDEN;
            } else if (keytip_level == keytip::TAB_LEVEL && t.id != ui::Id::of("file")) {
                // Choosing a tab moves on to its commands, and a collapsed ribbon is set to peek.
                // The file button, the overflow and commands end the tips instead.
                if (ribbon_collapsed) ribbon_peek = true;
                keytip_level = keytip::COMMAND_LEVEL;
            } else {
                keytip_level = keytip::HIDDEN;
            }
            return;
        }
        partial = partial || t.tip.starts_with(keytip_prefix);
    }
    // A key that starts no tip drops the whole prefix but keeps the level, so typing can begin
    // again.
    if (!partial) keytip_prefix.clear();
}

}  // namespace tavrinel_write::app
