// The notices view: the built-in notices text line by line in a modal box
// over the whole window, only the visible lines drawn.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-platform/keys.h"

namespace tavrinel_hub::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;
namespace slot = tavrinel_ui::widgets::slot;

// The fixed line pitch gives both the number of lines that fit and their positions, so scrolling
// does not depend on font metrics.
constexpr float LINE_STEP = 17;
// A drawn line is cut at the text area's right edge; no area holds more
// than this, so a 64 KiB line is never shaped whole each frame.
constexpr std::size_t MAX_DRAWN_BYTES = 1024;

// Steps back over UTF-8 continuation bytes so that no character is split. If a two-byte letter
// occupies bytes 1023 and 1024, the cut moves from 1024 to 1023 and drops the whole letter.
std::string_view cut(std::string_view line) {
    if (line.size() <= MAX_DRAWN_BYTES) return line;
    std::size_t at = MAX_DRAWN_BYTES;
    while (at > 0 && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) --at;
    return line.substr(0, at);
}

}  // namespace

// Wheel and keys are applied before the text is drawn, so a scroll shows in the same frame.
void App::notices_step(Ui& ui, const Rect& window) {
    if (!notices_open) return;
    auto& in = ui.interaction;
    auto& p = ui.painter;
    in.block(Id::of("notice-scrim"), window);
    p.fill_rect(window, tavrinel_ui::color::Color{0x10, 0x18, 0x28, 0x40});

    const float w = std::min(window.w - 48, 820.0f), h = std::max(window.h - 80, 200.0f);
    const float x = std::round(window.w / 2 - w / 2), y = std::round(window.h / 2 - h / 2);
    const Rect box{x, y, w, h};
    in.block(Id::of("notice-box"), box);
    p.fill_rrect(box, 10, ui.color(slot::surface));
    p.stroke_rrect(box, 10, 1, ui.color(slot::border));
    p.text(x + 20, y + 30, "Сторонние компоненты и лицензии", TextStyle{13, tavrinel_ui::text::Weight::SemiBold},
           ui.color(slot::text));

    // The lines are views, so the notices text must stay unchanged while they are in use.
    const std::vector<std::string_view> lines = about::split_lines(notices);
    const std::size_t total = lines.size();
    const Rect area{x + 20, y + 50, w - 40, h - 110};
    // With a box height of 640, 530 / 17 gives 31 whole lines, and for 100 lines the last start is
    // 69. Text that fits entirely has a last start of 0.
    const std::size_t n = std::max<std::size_t>(static_cast<std::size_t>(std::floor((h - 110) / LINE_STEP)), 1);
    const std::size_t last = total > n ? total - n : 0;
    // The window may have grown since the previous frame, so the old position is limited before
    // the wheel and keys work from it.
    notices_first = std::min(notices_first, last);

    const float d = in.wheel_dy;
    if (std::abs(d) > 0.5f) {
        // Three lines for every started 20 units of delta: 20 moves 3 and 30 moves 6. Going up,
        // the step is limited to the current position, because the unsigned subtraction would
        // otherwise wrap.
        const auto step = 3 * static_cast<std::size_t>(std::ceil(std::abs(d) / 20));
        // Towards the user (a positive dy) goes down the text.
        notices_first = d > 0 ? std::min(notices_first + step, last) : notices_first - std::min(step, notices_first);
    }
    bool close = false;
    std::vector<tavrinel_ui::ui::KeyPress> keys;
    // The swap empties the shared queue, so keys not handled below are dropped too and do not
    // reach code that runs later in the frame.
    keys.swap(in.keys);
    for (const auto& k : keys) {
        switch (k.key) {
            case key::Escape:
                close = true;
                break;
            case key::Up:
                notices_first -= std::min<std::size_t>(1, notices_first);
                break;
            case key::Down:
                notices_first = std::min(notices_first + 1, last);
                break;
            // A page is the n lines that fit, with no line carried over from the previous page.
            case key::PageUp:
                notices_first -= std::min(n, notices_first);
                break;
            case key::PageDown:
                notices_first = std::min(notices_first + n, last);
                break;
            case key::Home:
                notices_first = 0;
                break;
            case key::End:
                notices_first = last;
                break;
            default:
                break;
        }
    }

    const TextStyle mono{11, tavrinel_ui::text::Weight::Regular, tavrinel_ui::text::Family::Mono};
    const float line_h = p.fonts.line_height(mono);
    ui.push_clip(area);
    // Only lines from notices_first that fit are drawn, each centred in its 17 pitch. The second
    // test ends the loop early when the text is shorter than the area.
    for (std::size_t i = 0; i < n && notices_first + i < total; ++i)
        p.text(x + 20, y + 50 + LINE_STEP * static_cast<float>(i) + (LINE_STEP - line_h) / 2,
               cut(lines[notices_first + i]), mono, ui.color(slot::text));
    ui.pop_clip();
    // Tells accessibility tools the visible range counted from 1: a first index of 0 with 31 lines
    // reads as 1–31.
    in.passive(Id::of("notice-text"), area, tavrinel_platform::Role::Text,
               "Уведомления о стороннем ПО, строки " + std::to_string(notices_first + 1) + "–" +
                   std::to_string(std::min(notices_first + n, total)) + " из " + std::to_string(total));
    if (ui.button(Id::of("notice-close"), {x + w - 130, y + h - 48, 110, 32}, "Закрыть", "", 0, ButtonStyle::Primary,
                  false)
            .clicked)
        close = true;
    // Escape and the button both end here, after the box has been drawn once more, so a redraw is
    // requested to remove it.
    if (close) {
        notices_open = false;
        redraw = true;
    }
}

}  // namespace tavrinel_hub::app
