#pragma once
// What a Ctrl+click on a link does with its address, and how presses count
// as single, double and triple clicks.
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrinel-ui/ui.h"

namespace tavrinel_write::app::canvas {

struct LinkAction {
    enum class Kind : std::uint8_t { Bookmark, Open, Refuse };
    Kind kind = Kind::Refuse;
    std::string text;  // the bookmark's name, the address to open, or the notice
};
LinkAction link_action(std::string_view address);

// Addresses longer than this are cut in the notice.
inline constexpr std::size_t NOTICE_ADDRESS_MAX = 200;

// A press at time now and (x, y) after the last click.
struct LastClick {
    bool present = false;
    std::uint64_t time = 0;
    float x = 0, y = 0;
    std::uint32_t count = 0;
};
std::uint32_t click_count(const LastClick& last, std::uint64_t now, float x, float y);

inline constexpr std::uint64_t MULTI_CLICK_MS = 451;
inline constexpr float MULTI_CLICK_PX = 4;

// The region that shows the hand over a link while Ctrl is held.
inline constexpr tavrinel_ui::ui::Id LINK_HAND_ID = tavrinel_ui::ui::Id::of("link-hand");

}  // namespace tavrinel_write::app::canvas
