// The scenes of the DOCX compatibility report: the notice bar once the
// current tab's scan is done, the question before an in-place save, and
// the report pane with one entry opened.
#include <chrono>
#include <thread>
#include <variant>

#include "tavrinel-platform/keys.h"
#include "tavrinel-write/main/scenes/samples.h"
#include "tavrinel-write/main/scenes/scenes.h"

namespace tavrinel_write::scenes {

namespace {

bool scan_finished(app::App& app) {
    if (!app.active || *app.active >= app.docs.size()) return false;
    const auto* record = app.compat_record(app.docs[*app.active].serial);
    return record != nullptr && !std::holds_alternative<app::compat::Pending>(record->state);
}

// A tab that is not a DOCX file has no scan: the wait runs all its passes.
void wait_for_scan(Headless& h) {
    for (unsigned pass = 0; pass < samples::COMPAT_PASSES; ++pass) {
        h.frame();
        if (scan_finished(h.app())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(samples::COMPAT_SLEEP_MS));
    }
    h.frame();
}

}  // namespace

void compat(Headless& h) {
    wait_for_scan(h);
}

void compat_save(Headless& h) {
    wait_for_scan(h);
    h.app().edit.doc_focus = true;
    h.key('s', tavrinel_platform::Mods{.ctrl = true, .logo = true});
}

void compat_panel(Headless& h) {
    wait_for_scan(h);
    h.app().report_pane_shown = true;
    h.frame();
    click_named(h, samples::COMPAT_TARGET);
}

}  // namespace tavrinel_write::scenes
