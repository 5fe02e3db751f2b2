// The scenes of features the App answers "not built" for: each calls the
// App's entry point, which says so in a notice, and stages what it can.
// Whoever builds the feature fills in the rest here.
#include "tavrinel-write/program/scenes/samples.h"
#include "tavrinel-write/program/scenes/scenes.h"

namespace tavrinel_write::scenes {

void link(app::App& app) {
    app.open_link_form();
}

void find_bar(app::App& app) {
    app.open_find(true);
}

void stats(app::App& app) {
    app.open_stats();
}

void para(Headless& h) {
    app::App& app = h.app();
    edit_document(app, [](kernel::KernelDoc& d) {
        (void)d.paste_text(samples::PARA_TEXT);
        (void)d.select_all();
        const kernel::TabInfo stop{.position = samples::PARA_STOP_EMU, .alignment = 2, .leader = 1};
        (void)d.set_tabs(std::span<const kernel::TabInfo>(&stop, 1));
    });
    app.edit.doc_focus = true;
    h.frame();
    edit_document(app, [](kernel::KernelDoc& d) { (void)d.select_para(0, 3, 3); });
    app.open_para_form();
}

void hf(Headless& h) {
    headed_sample(h.app());
    h.frame();
    h.app().enter_hf(false);
    h.frame();
}

void layout(Headless& h) {
    headed_sample(h.app());
    edit_document(h.app(), [](kernel::KernelDoc& d) {
        if (auto setup = d.section_props()) {
            setup->columns = samples::COLUMNS;
            (void)d.set_section_props(*setup);
        }
    });
    h.frame();
    h.app().ribbon_tab = samples::LAYOUT_TAB;
    h.frame();
    h.frame();
    click_named(h, samples::COLUMNS_TARGET);
    h.frame();
}

void review(Headless& h) {
    app::App& app = h.app();
    edit_document(app, [](kernel::KernelDoc& d) {
        (void)d.paste_text(samples::WAREHOUSE_REPORT);
        (void)d.set_tracking(std::string(samples::REVIEW_AUTHOR));
        (void)d.insert_text(samples::REVIEW_SENTENCE);
        // The old figure by its place in the second paragraph's text.
        const std::string second = d.para_text(1);
        const std::size_t at = second.find(samples::REVIEW_OLD);
        if (at == std::string::npos) return;
        const auto chars = [&](std::size_t bytes) {
            std::uint32_t n = 0;
            for (std::size_t i = 0; i < bytes; ++i) n += (static_cast<unsigned char>(second[i]) & 0xC0) != 0x80;
            return n;
        };
        const std::uint32_t start = chars(at), end = chars(at + std::string_view(samples::REVIEW_OLD).size());
        (void)d.select_para(1, start, end);
        (void)d.key(1, 0);
        (void)d.insert_text(samples::REVIEW_NEW);
    });
    app.ribbon_tab = samples::REVIEW_TAB;
    h.frame();
    h.frame();
}

}  // namespace tavrinel_write::scenes
