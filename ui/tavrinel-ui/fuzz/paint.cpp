// Painter operations from arbitrary bytes over a small canvas: raw floats
// reach NaN, infinities and huge values; clips are pushed and popped at
// random and texts are any bytes. Nothing may crash or write outside the
// canvas (the sanitizers watch), and the clip stack must stay balanced.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fonts.h"
#include "tavrinel-ui/paint/painter.h"

namespace {

namespace paint = tavrinel_ui::paint;
namespace text = tavrinel_ui::text;

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    float number() {
        // Mostly small values, sometimes raw bits (NaN, infinities, huge).
        const std::uint8_t kind = byte();
        // Gives -96 to 95.25 in steps of 0.75 (byte 0xFC is -3), so shapes often reach over the
        // edges of a canvas that is at most 48 by 32.
        if (kind < 200) return static_cast<float>(static_cast<std::int8_t>(byte())) * 0.75f;
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // Braces evaluate from left to right, so the bytes fill the four values in a fixed order.
    // Sizes may come out negative or NaN.
    paint::Rect rect() { return {number(), number(), number(), number()}; }
    paint::Color color() { return {byte(), byte(), byte(), byte()}; }
    std::string_view text() {
        const std::size_t n = std::min<std::size_t>(byte(), size_ - pos_);
        std::string_view s(reinterpret_cast<const char*>(data_) + pos_, n);
        pos_ += n;
        return s;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_, pos_ = 0;
};

using ui_fuzz::fonts;

}  // namespace

// Replays the input as painter calls and keeps its own count of open clips, which is compared with
// the painter's stack after each call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static paint::Icons icons;
    static paint::MaskCache masks;
    Input in(data, size);
    // The 1 + keeps both sides at one pixel or more, giving widths 1 to 48 and heights 1 to 32.
    const std::uint32_t width = 1 + in.byte() % 48, height = 1 + in.byte() % 32;
    auto canvas = *paint::Pixmap::create(width, height);
    // masks is static and outlives the canvas, so entries from the input before would still be in
    // it.
    masks.clear();  // the owner's rule when the canvas changes size
    paint::Painter p{{}, canvas, fonts(), icons, masks, 1 + (in.byte() % 4) * 0.5f};
    std::size_t depth = 0;
    text::TextStyle style{in.number(), static_cast<text::Weight>(in.byte() % 3),
                          static_cast<text::Family>(in.byte() % 3), (in.byte() & 1) != 0};
    // Both flags stay on for the whole run, so each text call carries them along with whatever
    // size the style has then.
    style.underline = style.strike = true;
    int steps = 0;
    while (!in.done() && ++steps < 200) {
        switch (in.byte() % 17) {
            case 0:
                p.clear(in.color());
                break;
            case 1:
                p.fill_rect(in.rect(), in.color());
                break;
            case 2:
                p.fill_rrect(in.rect(), in.number(), in.color());
                break;
            case 3:
                p.stroke_rrect(in.rect(), in.number(), in.number(), in.color());
                break;
            case 4:
                p.fill_circle(in.number(), in.number(), in.number(), in.color());
                break;
            case 5:
                p.stroke_circle(in.number(), in.number(), in.number(), in.number(), in.color());
                break;
            case 6: {
                paint::Point pts[6];
                // 0 to 6 points, never more than pts holds; counts below 3 give a polygon with no
                // area.
                const std::size_t n = in.byte() % 7;
                for (std::size_t i = 0; i < n; ++i) pts[i] = {in.number(), in.number()};
                p.fill_polygon({pts, n}, in.color());
                break;
            }
            case 7:
                p.line(in.number(), in.number(), in.number(), in.number(), in.number(), in.color());
                break;
            case 8:
                p.text(in.number(), in.number(), in.text(), style, in.color());
                break;
            case 9:
                p.text_center(in.rect(), in.text(), style, in.color());
                break;
            case 10: {
                // Names come from the table itself, so each lookup is for an icon that exists.
                const auto table = paint::icon_table();
                p.icon(table[in.byte() % table.size()].name, in.number(), in.number(), in.number(), in.color());
                break;
            }
            case 11: {
                auto source = *paint::Pixmap::create(1 + in.byte() % 16, 1 + in.byte() % 16);
                // Once the input runs out byte() gives 0, so the rest of the source is filled with
                // zeros.
                for (auto& b : source.data_mut()) b = in.byte();
                p.image(source, in.rect(), (in.byte() & 1) != 0);
                break;
            }
            case 12:
                p.shadow(in.rect(), in.number(), in.number(), in.number(), in.color());
                break;
            case 13:
            case 14:
                p.push_clip(in.rect());
                // Counts the push even for an empty or NaN rectangle: push_clip must add one entry
                // whatever it is given, or pushes and pops would no longer pair.
                ++depth;
                break;
            case 15:
                // pop_clip is called even at depth 0, so a pop on an empty stack must leave it
                // empty.
                if (depth) --depth;
                p.pop_clip();
                break;
            case 16:
                style.size = in.number();
                break;
        }
        if (p.clips.size() != depth) std::abort();
    }
    while (depth--) p.pop_clip();
    // The loop above popped what was left, so the stack must be empty here; the mask cache must
    // also have stayed within its limit.
    if (!p.clips.empty() || masks.size() > paint::max_cached_masks) std::abort();
    return 0;
}
