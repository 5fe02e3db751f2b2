// Input streams between frames of a fixed widget set with a menu open:
// presses, releases, moves, keys with any modifiers, wheel and a clock that
// may go back. Nothing may crash; after every frame the focus is empty or in
// the focus order, and the menu answers Open, Dismissed or Chosen of an
// enabled item.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fonts.h"
#include "tavrinel-ui/widgets.h"

namespace {

namespace key = tavrinel_platform::key;
using namespace tavrinel_ui;
using menu::MenuItem;
using menu::MenuOutcome;
using menu::MenuState;

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // About six in seven values are 0 to 382.5, which covers the 320 by 200 canvas and some ground
    // past it. The rest take four bytes as raw float bits, first byte highest on any host: 7F C0
    // 00 00 is a NaN.
    float coord() {
        const std::uint8_t kind = byte();
        if (kind < 220) return static_cast<float>(byte()) * 1.5f;
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_, pos_ = 0;
};

using ui_fuzz::fonts;

const std::vector<MenuItem> items = {
    {"Вырезать", "Ctrl+X", true}, {"Копировать", "Ctrl+C", false}, MenuItem::line(), {"Вставить", "Ctrl+V", true}};

constexpr std::uint32_t keys[] = {key::Tab,  key::Enter, ' ',         key::Up, key::Down,  key::Left,   key::Right,
                                  key::Home, key::End,   key::Escape, 'a',     key::Other, key::AltTap, key::F1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static paint::Icons icons;
    static paint::MaskCache masks;
    static auto canvas = *tavrinel_raster::pixmap::Pixmap::create(320, 200);
    Input in(data, size);
    ui::Interaction ia;
    ia.keep_tab = (in.byte() & 1) != 0;
    MenuState state = MenuState::open(in.coord(), in.coord(), (in.byte() & 1) != 0, items);
    const ui::Id menu_id = ui::Id::of("menu");
    float zoom = 1;

    // One full frame plus its checks. The state lives outside it, so events that arrive between
    // two calls act together in the next one.
    const auto frame = [&] {
        ia.begin();
        widgets::Ui u{{{}, canvas, fonts(), icons, masks, 1}, ia, widgets::THEMES[0], widgets::Look::Light};
        u.button(ui::Id::of("save"), {4, 4, 90, 24}, "Сохранить", "save", 16, widgets::ButtonStyle::Outlined, false);
        u.small_button_enabled(ui::Id::of("cut"), 100, 4, "Вырезать", "cut", false, false, false);
        u.large_button(ui::Id::of("paste"), 200, 4, 72, "Вставить", "paste", true, false, false);
        u.combo(ui::Id::of("font"), {4, 40, 120, 24}, "Обычный", text::Family::Ui, false);
        // The control's answer is fed back as the next frame's zoom, after the range check below
        // has passed it.
        zoom = u.zoom_control(ui::Id::of("zoom"), 316, 180, zoom).zoom;
        // The clip ends at x = 100 and the area starts at 120, so this widget lies wholly outside
        // what the clip lets through.
        u.push_clip({0, 80, 100, 40});
        u.click_area(ui::Id::of("clipped"), {120, 90, 40, 20});
        u.pop_clip();
        ia.layer = 1;
        const MenuOutcome out = u.menu(menu_id, state, items);
        // The bounds test comes first, so a bad index aborts here rather than reading past items.
        if (out.kind == MenuOutcome::Kind::Chosen && !(out.index < items.size() && items[out.index].selectable()))
            std::abort();
        u.focus_ring();
        ia.end();
        // A closed menu is opened again at the middle of the canvas, so the next frame has one to
        // draw too.
        if (out.kind != MenuOutcome::Kind::Open) state = MenuState::open(160, 100, true, items);
        if (ia.focus) {
            bool found = false;
            for (const auto& e : ia.previous_focus_order()) found = found || e.id == *ia.focus;
            if (!found) std::abort();
        }
        // Written as a negated range so that a NaN zoom, which fails both comparisons, aborts as
        // well.
        if (!(zoom >= widgets::min_zoom && zoom <= widgets::max_zoom)) std::abort();
        (void)ia.access_nodes();
    };

    std::uint64_t clock = 0;
    int steps = 0;
    while (!in.done() && ++steps < 400) {
        // Only a remainder of 8 draws a frame; the others just change the input, so one frame may
        // meet several presses, keys and moves at once.
        switch (in.byte() % 9) {
            case 0:
                ia.on_press(in.coord(), in.coord());
                break;
            case 1:
                ia.on_release(in.coord(), in.coord(), clock);
                break;
            case 2:
                ia.pointer = ui::Point{in.coord(), in.coord()};
                break;
            case 3:
                ia.pointer.reset();
                break;
            case 4: {
                const std::uint8_t m = in.byte();
                ia.on_key(keys[in.byte() % std::size(keys)], {(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0});
                break;
            }
            case 5:
                ia.wheel_dx += in.coord();
                ia.wheel_dy -= in.coord();
                break;
            case 6: {
                // Forwards mostly; sometimes back.
                const std::uint8_t d = in.byte();
                // Forward steps reach 995; backward ones start at 10000 and stop at 0, because the
                // unsigned clock would otherwise wrap to a huge time. From 3000, d = 200 gives 0.
                clock = d < 200 ? clock + d * 5 : clock - std::min<std::uint64_t>(clock, d * 50);
                ia.now = clock;
                break;
            }
            case 7:
                ia.on_context_menu((in.byte() & 1) ? std::optional<ui::Point>{} : ui::Point{in.coord(), in.coord()});
                break;
            default:
                frame();
        }
    }
    // Events after the last drawn frame still get handled and checked, and an empty input still
    // draws once.
    frame();
    return 0;
}
