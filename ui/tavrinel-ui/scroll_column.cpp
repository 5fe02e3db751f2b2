/*
 * Scrolls a column of controls by what the previous frame measured. `begin` changes the offset
 * from the wheel, the bar, the keys and a newly focused control, then clips to the room and gives
 * the content's top. The program lays out its controls, and `end` measures them, draws the bar
 * over them and notes their ids. The next `begin` tests its input against that height and those
 * ids, so a `begin` needs its `end`, and a new column scrolls from its second frame on.
 */
#include "tavrinel-ui/scroll_column.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-platform/keys.h"
#include "tavrinel-ui/widgets.h"

namespace tavrinel_ui::scroll_column {

namespace key = tavrinel_platform::key;
using geom::Rect;
using ui::Id;
using ui::KeyPress;
namespace slot = widgets::slot;

namespace {

bool holds(const std::vector<Id>& ids, Id id) {
    return std::ranges::find(ids, id) != ids.end();
}

Id thumb_of(Id id) {
    return id.with(".thumb");
}

Id track_of(Id id) {
    return id.with(".track");
}

}  // namespace

float ScrollColumn::largest_offset() const {
    return std::max(content_ - room_.h, 0.0f);
}

ScrollColumn::Bar ScrollColumn::bar() const {
    const Rect track{room_.x + room_.w - BAR_WIDTH, room_.y + 2, BAR_WIDTH, std::max(room_.h - 4, 0.0f)};
    const float shown = content_ > 0 ? room_.h / content_ : 1;
    // The thumb has the share of the track that the room has of the content, but at least
    // MIN_THUMB, or the whole track where that is shorter. With a room 200 high and content of 800
    // the track is 196 and the thumb 49, leaving 147 to travel; offset 300 of 600 puts it 73.5
    // down.
    const float h = std::clamp(track.h * shown, std::min(MIN_THUMB, track.h), track.h);
    const float most = largest_offset();
    const float y = track.y + (most > 0 ? (track.h - h) * std::clamp(offset / most, 0.0f, 1.0f) : 0);
    return {track, {track.x, y, BAR_WIDTH, h}};
}

void ScrollColumn::step(float by) {
    offset = std::clamp(offset + by, 0.0f, largest_offset());
}

float ScrollColumn::begin(widgets::Ui& ui, Id id, Rect room) {
    auto& ia = ui.interaction;
    if (!std::isfinite(offset)) offset = 0;
    const float top_before = top_;
    id_ = id;
    room_ = room;
    offset = std::clamp(offset, 0.0f, largest_offset());

    const std::optional<Id> focused = ia.focused_id();
    const bool focus_inside = focused && holds(items_, *focused);
    const std::optional<Id> under = ia.pointer ? ia.top_at(ia.pointer->x, ia.pointer->y) : std::nullopt;
    // The topmost region under the pointer must be one the column had last frame, so something
    // lying over the column keeps the wheel from it.
    const bool over = ia.pointer && room.contains(ia.pointer->x, ia.pointer->y) && under && holds(inside_, *under);
    if (scrollable()) {
        if (over && std::isfinite(ia.wheel_dy) && ia.wheel_dy != 0) {
            step(ia.wheel_dy);
            ia.wheel_dy = 0;
        }
        const float page = std::max(room.h - PAGE_KEEP, room.h / 2);
        if (ia.pressed == thumb_of(id) && ia.pointer) {
            // The offset at the press is kept and the whole pointer movement since then is added
            // to it, scaled from thumb travel to content: with 147 of travel for 600 of offset, 10
            // pixels move the content by about 41.
            if (ia.just_pressed) drag_from_ = offset;
            const Bar b = bar();
            const float travel = b.track.h - b.thumb.h;
            if (ia.button_down && travel > 0)
                offset = std::clamp(drag_from_ + (ia.pointer->y - ia.press_at.y) * largest_offset() / travel, 0.0f,
                                    largest_offset());
        }
        if (ia.clicked == track_of(id)) step(ia.press_at.y < bar().thumb.y ? -page : page);
        // Page keys while the keyboard is in the column or, with it nowhere,
        // the pointer is over it; Home and End not from a field, which
        // moves its caret with them.
        const bool field = focused && ia.role_of(*focused) == ui::Role::Edit;
        const auto plain = [](std::uint32_t k) { return [k](const KeyPress& p) { return p.key == k && p.no_mods(); }; };
        if (focus_inside || (over && !focused)) {
            while (ia.take_key(plain(key::PageDown))) step(page);
            while (ia.take_key(plain(key::PageUp))) step(-page);
        }
        if (focus_inside && !field) {
            if (ia.take_key(plain(key::Home))) offset = 0;
            if (ia.take_key(plain(key::End))) offset = largest_offset();
        }
    }
    // A control the keyboard has just moved to comes into view whole, or
    // with its top in view when it is taller than the room.
    if (focused && focused != seen_focus_ && focus_inside) {
        for (const ui::FocusEntry& e : ia.previous_focus_order()) {
            if (e.id != *focused) continue;
            // Last frame's rectangle less last frame's top is a place in the content, whatever the
            // offset was. For y 500 and height 30, a room of 200 at offset 100 ends at 300, so the
            // offset becomes 530 - 200 + 8 = 338.
            const float y = e.rect.y - top_before, h = e.rect.h;
            if (y < offset || h > room.h)
                offset = y - REVEAL_MARGIN;
            else if (y + h > offset + room.h)
                offset = y + h - room.h + REVEAL_MARGIN;
            offset = std::clamp(offset, 0.0f, largest_offset());
            break;
        }
    }
    // Remembered so that only a change of focus brings a control into view; the user can then
    // scroll away from it.
    seen_focus_ = focused;

    // Under the controls, so that the wheel over a gap between them is the column's.
    ia.hit(id, room, ui::Cursor::Arrow);
    first_region_ = ia.regions().size() - 1;
    first_entry_ = ia.focus_order().size();
    ui.painter.push_clip(room);
    ia.push_scroll_clip(room);
    top_ = room.y - offset;
    return top_;
}

void ScrollColumn::end(widgets::Ui& ui, float bottom) {
    auto& ia = ui.interaction;
    ui.pop_clip();
    content_ = std::isfinite(bottom) ? std::max(bottom - top_, 0.0f) : 0;
    if (scrollable()) {
        const Bar b = bar();
        const ui::Hit track = ia.hit(track_of(id_), b.track, ui::Cursor::Arrow);
        const ui::Hit thumb = ia.hit(thumb_of(id_), b.thumb, ui::Cursor::Arrow);
        const bool lit = thumb.hovered || thumb.pressed || track.hovered;
        const float w = lit ? 8 : 6;
        ui.painter.fill_rrect({b.thumb.x + (BAR_WIDTH - w) / 2, b.thumb.y, w, b.thumb.h}, w / 2,
                              ui.color(lit ? slot::muted_text : slot::strong_border));
    }
    // Gathered after the bar's own hits, so the track and thumb count as inside and the wheel
    // works over them too.
    items_.clear();
    const auto entries = ia.focus_order();
    for (std::size_t i = std::min(first_entry_, entries.size()); i < entries.size(); ++i)
        items_.push_back(entries[i].id);
    inside_.clear();
    const auto regions = ia.regions();
    for (std::size_t i = std::min(first_region_, regions.size()); i < regions.size(); ++i)
        inside_.push_back(regions[i].id);
}

}  // namespace tavrinel_ui::scroll_column
