// Keys, typed and pasted text, clicks and time as a window delivers them, run
// through the App's frames over two tabs. Each input byte opens one event:
// 0 a key (a code from the table or a raw scalar, then modifier bits), 1 typed
// text and 2 pasted text (a length byte, then bytes as they come, broken
// UTF-8 included), 3 a click (x, y in 8-px steps), 4 time passing, 5 a frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "tavrinel-platform/keys.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-write/app/app.h"

namespace {

namespace key = tavrinel_platform::key;
namespace app = tavrinel_write::app;

constexpr std::uint32_t KEYS[] = {
    key::Enter,
    key::Escape,
    key::Backspace,
    key::Delete,
    key::Tab,
    key::Up,
    key::Down,
    key::Left,
    key::Right,
    key::F1,
    key::function_key(7),
    key::PageUp,
    key::PageDown,
    key::Home,
    key::End,
    key::AltTap,
    'a',
    'b',
    'c',
    'x',
    'z',
    'y',
    's',
    'n',
    'w',
    'p',
    '=',
    '-',
    '0',
    '8',
    U'ы',
    U'я',
    U'ч',
    0xFFFFFFFF,
};

struct Reader {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
};

struct Screen {
    tavrinel_raster::pixmap::Pixmap canvas = *tavrinel_raster::pixmap::Pixmap::create(960, 300);
    tavrinel_ui::ui::Interaction ia;
    tavrinel_ui::paint::Icons icons;
    tavrinel_ui::paint::MaskCache masks;
    std::uint64_t clock = 1000;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    static const auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) std::abort();
    static tavrinel_write::kernel::Renderer renderer(0);
    app::App a("fuzz");
    // No dictionaries: loading the system's for every input would cost
    // seconds each under the sanitizers, on a thread racing the frames.
    a.speller.dicts = std::make_shared<const tavrinel_write::app::spell::Dicts>();
    a.new_doc();
    a.new_doc();
    Screen s;
    const auto frame = [&] {
        s.ia.now = s.clock;
        s.ia.begin();
        tavrinel_ui::widgets::Ui ui{{{}, s.canvas, *fonts, s.icons, s.masks, 1}, s.ia, tavrinel_ui::widgets::THEMES[0]};
        (void)a.frame(ui, renderer, s.clock);
        s.ia.end();
        if (a.active && *a.active >= a.docs.size()) std::abort();
        if (!a.docs.empty() && !a.active) std::abort();
        if (!(a.zoom >= app::MIN_ZOOM && a.zoom <= app::MAX_ZOOM)) std::abort();
    };
    Reader in{data, size};
    int frames = 0;
    while (in.more() && frames < 64) {
        switch (in.byte() % 6) {
            case 0: {
                const std::uint8_t pick = in.byte();
                const std::uint32_t code = pick < 200 ? KEYS[pick % std::size(KEYS)] : 0x20 + in.byte() * 37u;
                const std::uint8_t m = in.byte();
                s.ia.on_key(code, {(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0});
                break;
            }
            case 1:
            case 2: {
                const bool paste = data[in.at - 1] % 6 == 2;
                std::string text;
                for (std::uint8_t n = in.byte(); n > 0 && in.more(); --n) text += static_cast<char>(in.byte());
                if (paste)
                    s.ia.clipboard = text;
                else
                    s.ia.text += text;
                break;
            }
            case 3: {
                const float x = static_cast<float>(in.byte()) * 8, y = static_cast<float>(in.byte() % 40) * 8;
                s.ia.pointer = tavrinel_ui::ui::Point{x, y};
                s.ia.on_press(x, y);
                s.ia.on_release(x, y, s.clock);
                break;
            }
            case 4:
                s.clock += static_cast<std::uint64_t>(in.byte()) * 50;
                break;
            default:
                frame();
                ++frames;
                break;
        }
    }
    frame();
    return 0;
}
