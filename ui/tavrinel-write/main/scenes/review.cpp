// The tracked changes of the review scene.
#include "tavrinel-write/main/scenes/samples.h"
#include "tavrinel-write/main/scenes/scenes.h"

namespace tavrinel_write::scenes {

void review(Headless& h) {
    app::App& app = h.app();
    // Tracking starts after the paste, so the report itself is plain text and only what follows
    // counts as a change.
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
            // `find` gives bytes while `select_para` takes characters, so UTF-8 continuation bytes
            // (10xxxxxx) are not counted. The 35 bytes before "4 860" are 19 characters, which
            // makes the selection 19 to 24.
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
