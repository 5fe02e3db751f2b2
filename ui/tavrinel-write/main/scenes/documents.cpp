// The scenes that make a sample document through the kernel first: lists,
// the paragraph form over tab stops, highlight colours, the header, formatting
// marks and the columns menu under a header, a picture.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-raster/pixmap.h"
#include "tavrinel-write/main/scenes/samples.h"
#include "tavrinel-write/main/scenes/scenes.h"

namespace tavrinel_write::scenes {

namespace {

// The break goes in before each line once there is text, so nothing trails the last one. The five
// list items give four breaks, hence the paragraphs 0 to 4 that `lists` addresses.
std::string joined(std::span<const char* const> lines) {
    std::string out;
    for (const char* line : lines) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

// A solid picture in the sample colour; a single pixel when the large one
// cannot be made.
std::vector<std::uint8_t> sample_png() {
    // The size in the loop is tried first, 320 by 160, which takes 204800 bytes at four per pixel.
    // The buffer is moved into the pixmap, so the second pass has to build its own.
    for (const auto [w, h] : {std::pair{samples::PICTURE_W, samples::PICTURE_H}, std::pair{1u, 1u}}) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = samples::PICTURE_RGBA[k];
        if (auto pixmap = tavrinel_raster::pixmap::Pixmap::from_vec(std::move(bytes), w, h))
            return pixmap->encode_png();
    }
    // Reached when neither size gives a pixmap; `picture` passes the empty bytes on without a
    // check.
    return {};
}

}  // namespace

// The body is pasted before the header is opened, and the header text is typed only if opening it
// succeeded. Going back to story 0 lets the callers' later steps start from the body.
void headed_sample(app::App& app) {
    edit_document(app, [](kernel::KernelDoc& d) {
        (void)d.paste_text(samples::HEADED_SAMPLE);
        if (d.edit_header_footer(0, 0)) {
            (void)d.insert_text(samples::HEADER_TEXT);
            (void)d.set_page_number(0, 0);
        }
        (void)d.set_story(0);
    });
}

void lists(Headless& h) {
    app::App& app = h.app();
    edit_document(app, [](kernel::KernelDoc& d) {
        (void)d.paste_text(joined(samples::LIST_ITEMS));
        (void)d.select_all();
        (void)d.set_list(2);
        // Paragraphs count from 0, so these are the second and third items. Lowered a level, they
        // leave 0, 3 and 4 on the outer one, which is why the last item is labelled "3.".
        for (const std::uint32_t para : {1u, 2u}) {
            (void)d.select_para(para, 0, 0);
            (void)d.list_level(1);
        }
        (void)d.select_para(4, 0, 0);
    });
    app.edit.doc_focus = true;
    // `named` reads the nodes of the last frame, so the pasted list has to be drawn before it is
    // looked up.
    h.frame();
    // A list paragraph is named with its label first ("3. Завершение").
    std::optional<tavrinel_ui::geom::Rect> r = named(h, samples::LIST_TARGET);
    // The leading space ties the match to a whole name after the label: "3. Завершение" ends with
    // " Завершение".
    const std::string labelled = std::string(" ") + samples::LIST_TARGET;
    for (const auto& n : h.interaction().access_nodes())
        if (!r && n.name.ends_with(labelled)) r = n.rect;
    if (!r) return;
    const tavrinel_ui::ui::Point at{r->x + samples::LIST_POINTER_INSET, r->y + r->h / 2};
    h.hover(at.x, at.y);
    h.context_menu(at);
}

// The offsets are characters of the sample texts: 0 to 13 covers "Срок поставки", and 0 to 4 in
// the next paragraph covers "Цена". The second selection is the one left standing when the button
// is clicked, so a change of the texts needs new offsets here.
void colors(Headless& h) {
    app::App& app = h.app();
    edit_document(app, [](kernel::KernelDoc& d) {
        (void)d.paste_text(std::string(samples::COLORS_FIRST) + "\n" + samples::COLORS_SECOND);
        (void)d.select_all();
        (void)d.select_para(0, 0, 13);
        (void)d.set_highlight(samples::YELLOW);
        (void)d.select_para(1, 0, 4);
    });
    app.edit.doc_focus = true;
    h.frame();
    click_named(h, samples::COLORS_TARGET);
}

void marks(Headless& h) {
    headed_sample(h.app());
    h.frame();
    h.app().marks_shown = true;
    h.frame();
}

void para(Headless& h) {
    app::App& app = h.app();
    edit_document(app, [](kernel::KernelDoc& d) {
        (void)d.paste_text(samples::PARA_TEXT);
        (void)d.select_all();
        // Set while both paragraphs are selected, so the stop is not limited to the first.
        const kernel::TabInfo stop{.position = samples::PARA_STOP_EMU, .alignment = 2, .leader = 1};
        (void)d.set_tabs(std::span<const kernel::TabInfo>(&stop, 1));
    });
    app.edit.doc_focus = true;
    h.frame();
    // Equal start and end make a bare caret in the first paragraph, replacing the full selection
    // before the form opens.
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
        // The section's own properties are read, changed in one field and written back, so the
        // rest of the page setup stays. Without them the scene goes on with the columns it has.
        if (auto setup = d.section_props()) {
            setup->columns = samples::COLUMNS;
            (void)d.set_section_props(*setup);
        }
    });
    h.frame();
    h.app().ribbon_tab = samples::LAYOUT_TAB;
    // The ribbon has to be drawn with the new tab before its button can be found by name.
    h.frame();
    h.frame();
    click_named(h, samples::COLUMNS_TARGET);
    h.frame();
}

void picture(Headless& h) {
    app::App& app = h.app();
    // Encoded before the edit, so the document's lock is not held meanwhile.
    const std::vector<std::uint8_t> png = sample_png();
    edit_document(app, [&](kernel::KernelDoc& d) {
        (void)d.paste_text(samples::WAREHOUSE_REPORT);
        (void)d.insert_picture(png, "image/png", samples::PICTURE_W_EMU, samples::PICTURE_H_EMU, samples::PICTURE_NAME);
        // The picture just inserted is the current one: its tab is offered.
        (void)d.move(1, true);
    });
    app.ribbon_tab = samples::PICTURE_TAB;
    h.frame();
    h.frame();
}

}  // namespace tavrinel_write::scenes
