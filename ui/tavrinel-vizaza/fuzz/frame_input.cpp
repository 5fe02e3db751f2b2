// Frames of a window fed with random input: keys with modifiers, typed and
// pasted text, presses, wheel turns, window sizes and the states that
// change where the keys go. No frame may crash or leave the state unusable.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "../../tavrinel-ui/fuzz/fonts.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/frame.h"

namespace {

using tavrinel_raster::pixmap::Pixmap;
using tavrinel_vizaza::app::App;

using ui_fuzz::fonts;

// Past the end of the input byte() keeps returning 0, so an operation cut short still completes: a
// final byte of 0 becomes a key with k = 0 and no modifiers.
struct Reader {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
};

// The loop ends only because next_utf8 moves pos forward. Decoding and encoding again matters
// because the random bytes, or the length limit, can split a multi-byte character.
std::string valid(std::string_view s) {
    std::string out;
    std::size_t pos = 0;
    while (pos < s.size()) tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(s, pos));
    return out;
}

constexpr std::uint32_t SIZES[][2] = {{1, 1}, {64, 40}, {800, 600}, {2000, 240}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once and kept for the whole process, so whatever one input changes here is seen by the
    // next unless it is reset.
    static App* app = [] {
        auto made = App::make();
        if (!made) std::abort();
        return new App(std::move(*made));
    }();
    static tavrinel_ui::paint::Icons icons;
    static tavrinel_ui::paint::MaskCache masks;
    // Each input starts from a fresh window state over the same workbook.
    app->cell_editor.reset();
    app->name_box_editor.reset();
    app->find.reset();
    app->cursor = app->anchor = {};
    app->extra_areas.clear();
    app->page_layout_view = false;
    app->keytip_level = 2;
    tavrinel_ui::ui::Interaction ia;
    std::optional<Pixmap> canvas = Pixmap::create(800, 600);
    Reader in{data, size};
    std::uint64_t clock = 1000;
    // Only drawn frames count towards the 64. Every pass takes at least one byte, so the loop ends
    // even if no frame is drawn.
    for (int frames = 0; in.more() && frames < 64;) {
        const std::uint8_t op = in.byte();
        // Cases 0 to 6 only queue input or change state; remainder 7 draws. Several events can
        // therefore pile up before one frame handles them.
        switch (op % 8) {
            case 0: {
                const std::uint8_t k = in.byte();
                const std::uint8_t m = in.byte();
                // Codes from 0x110000 lie just past the last Unicode code point, so these 27 keys
                // can't collide with characters. Other values give 0x3B (k = 27) to 0x11F (k =
                // 255).
                const std::uint32_t code = k < 27 ? 0x110000u + k : 0x20u + k;
                const tavrinel_platform::Mods mods{(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0};
                ia.mods = mods;
                ia.on_key(code, mods);
                break;
            }
            case 1:
            case 2: {
                const std::size_t n = in.byte() % 24;
                std::string text;
                for (std::size_t i = 0; i < n && in.more(); ++i) text += static_cast<char>(in.byte());
                if (op % 8 == 1)
                    ia.text += valid(text);
                else
                    ia.clipboard = valid(text);
                break;
            }
            case 3: {
                // Coordinates reach 1020 by 765, so a press can land outside the canvas.
                const float x = in.byte() * 4.0f, y = in.byte() * 3.0f;
                ia.pointer = tavrinel_ui::ui::Point{x, y};
                ia.on_press(x, y);
                // Without the release, the button stays down into later frames, as in a drag.
                if (in.byte() & 1) ia.on_release(x, y, clock);
                break;
            }
            case 4:
                ia.wheel_dy += static_cast<float>(static_cast<std::int8_t>(in.byte()));
                break;
            case 5: {
                const auto& s = SIZES[in.byte() % 4];
                canvas = Pixmap::create(s[0], s[1]);
                break;
            }
            case 6: {
                // Each bit is independent: 48 opens the find bar and sets zoom to 0 while the
                // formula bar stays shown. A clear bit 16 leaves an open find bar alone.
                const std::uint8_t flags = in.byte();
                app->page_layout_view = flags & 1;
                app->ribbon_collapsed = flags & 2;
                app->show_formula_bar = !(flags & 4);
                app->close_warning = flags & 8;
                if (flags & 16) app->find = App::FindBar{};
                app->zoom = flags & 32 ? 0.0f : 1.0f;
                app->row_axes[0].default_size = flags & 64 ? 0.0f : 22.0f;
                break;
            }
            default: {
                // Time never runs backwards within an input; one step is at most 255 * 37 = 9435.
                clock += in.byte() * 37u;
                ia.now = clock;
                ia.begin();
                tavrinel_ui::widgets::Ui ui{{{}, *canvas, fonts(), icons, masks, 1},
                                            ia,
                                            tavrinel_ui::widgets::THEMES[0],
                                            tavrinel_ui::widgets::Look::Light};
                const auto requests = app->frame(ui);
                ia.end();
                // No repaint request is fine, but a delay of zero counts as a failure.
                if (requests.repaint_after && *requests.repaint_after == 0) std::abort();
                ++frames;
                break;
            }
        }
    }
    app->close_warning = false;
    // Edits the input made stay out of the next input's undo budget.
    app->undo.clear();
    app->undo_weights.clear();
    app->undo_names.clear();
    return 0;
}
