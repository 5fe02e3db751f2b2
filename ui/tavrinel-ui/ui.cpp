/*
 * Turns raw pointer and key events into answers for elements that exist only as identities. Events
 * arrive between frames and are judged against `prev_`, the last complete frame; `begin` then
 * settles hover, focus and activation before any element is registered. While the frame is built,
 * elements add themselves to `frame_` and get their state back at once. `end` swaps the two lists,
 * orders focus and accessibility by layer and drops the input that lasts one frame. The calls must
 * therefore run in the order events, `begin`, registration, `end`.
 */
#include "tavrinel-ui/ui.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "tavrinel-ui/textfield.h"

namespace tavrinel_ui::ui {

namespace key = tavrinel_platform::key;

namespace {

// Searches from the back, since the later of two overlapping regions is on top. The pointer
// returned leads into the list and dies with the next change to it.
const Region* topmost_region(std::span<const Region> regions, float x, float y) {
    for (auto it = regions.rbegin(); it != regions.rend(); ++it)
        if (it->rect.contains(x, y)) return &*it;
    return nullptr;
}

bool finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

std::optional<std::size_t> index_of(std::span<const FocusEntry> order, Id id) {
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i].id == id) return i;
    return std::nullopt;
}

bool is_arrow(std::uint32_t k) {
    return k == key::Up || k == key::Down || k == key::Left || k == key::Right;
}

}  // namespace

// Each list must be emptied here: after the swap in `end`, `frame_` holds the lists of an older
// frame, and one left out would bring its entries back.
void Interaction::Lists::clear() {
    regions.clear();
    focus.clear();
    focus_layers.clear();
    access.clear();
    names.clear();
    roles.clear();
    disabled.clear();
    values.clear();
    cells.clear();
}

std::optional<Id> Interaction::topmost(float x, float y) const {
    if (const Region* r = topmost_region(prev_.regions, x, y)) return r->id;
    return std::nullopt;
}

// Looks at `frame_`, so the answer depends on when it is asked: before the hovered element is
// registered in this frame there is none.
std::optional<TimedId> Interaction::resting() const {
    if (!hover || !pointer) return std::nullopt;
    const Region* r = topmost_region(frame_.regions, pointer->x, pointer->y);
    if (!r || r->id != hover->id) return std::nullopt;
    return hover;
}

// The tween for an identity is made on first use with no duration, so nothing moves until the
// target changes. `animating` is only ever raised here and lowered in `begin`, which lets one
// running tween keep it set for the whole frame.
float Interaction::animate(Id id, float target, std::uint64_t duration, const std::array<float, 4>& curve) {
    auto it = std::find_if(animations.begin(), animations.end(), [&](const auto& entry) { return entry.first == id; });
    const auto [x1, y1, x2, y2] = curve;
    if (it == animations.end()) {
        animations.emplace_back(id, anim::Tween{x1, y1, x2, y2, now, 0, target, target});
        return target;
    }
    anim::Tween& tween = it->second;
    // Unequal when either is NaN, so a NaN target restarts every frame.
    if (!(target == tween.to)) {
        // Sampled before the tween is replaced: a value at 0.4 on its way to 1 that is sent back
        // to 0 starts from 0.4 and does not jump.
        const float current = tween.at(now).value;
        tween = anim::Tween{x1, y1, x2, y2, now, reduced_motion ? 0 : duration, current, target};
    }
    const anim::Tween::Sample sample = tween.at(now);
    if (sample.running) animating = true;
    return sample.value;
}

void Interaction::on_press(float x, float y) {
    pointer = Point{x, y};
    button_down = true;
    just_pressed = true;
    press_at = Point{x, y};
    const std::optional<Id> under = topmost(x, y);
    // Keeps the pressed element from counting as hovered until the pointer has left it; `begin`
    // lifts the block.
    hover_blocked = under;
    hover.reset();
    // A press anywhere drops the focus, also on the element that had it.
    focus.reset();
    focus_visible = false;
    pressed = under;
}

void Interaction::on_release(float x, float y, std::uint64_t ms) {
    pointer = Point{x, y};
    button_down = false;
    const std::optional<Id> under = topmost(x, y);
    const std::optional<Id> was = std::exchange(pressed, std::nullopt);
    // A click needs press and release on one identity; letting go elsewhere leaves `last_click` as
    // it was.
    if (!under || was != under) return;
    const Id id = *under;
    clicked = id;
    // A clock that went back counts as no time at all.
    const bool near = last_click && std::abs(x - last_click->at.x) <= double_click_px &&
                      std::abs(y - last_click->at.y) <= double_click_px;
    // With clicks at 1000 and 1350 ms the gap is 350, within 400, so the second is a double click.
    // Forgetting the first click then makes a quick third one start a new pair.
    if (near && last_click->id == id && (ms > last_click->ms ? ms - last_click->ms : 0) <= double_click_ms) {
        double_clicked = id;
        last_click.reset();
    } else {
        last_click = TimedId{id, ms, Point{x, y}};
    }
}

void Interaction::on_key(std::uint32_t code, Mods m) {
    keys.push_back({code, m.shift, m.ctrl, m.alt, m.logo});
}

void Interaction::on_context_menu(std::optional<Point> at) {
    if (at) {
        pointer = *at;
        context_menu = topmost(at->x, at->y);
        context_menu_at = ContextRequest{false, *at};
    } else {
        // Empty when no focus is shown; the request itself is still recorded.
        context_menu = focused_id();
        context_menu_at = ContextRequest{true, {}};
    }
}

void Interaction::begin() {
    frame_.clear();
    clips_.clear();
    layer = 0;
    animating = false;

    // Found once, so that every `hit` of the frame agrees on the element under the pointer.
    under_pointer_ = pointer ? topmost(pointer->x, pointer->y) : std::nullopt;
    if (under_pointer_) {
        if (hover_blocked == under_pointer_) {
            hover.reset();
        } else {
            hover_blocked.reset();
            // The start time is kept while the pointer stays on one element, so `now` less
            // `hover->ms` is how long it has been there.
            if (!hover || hover->id != *under_pointer_) hover = TimedId{*under_pointer_, now};
        }
    } else {
        hover_blocked.reset();
        hover.reset();
    }

    // Tab comes first because it works without a focus. Arrows and activation need a visible one
    // that the previous frame drew, and they see the result of Tab: Tab and Enter in one frame
    // activate the element just reached.
    if (!keep_tab) traverse_tab();
    if (!focus) return;
    const std::optional<std::size_t> at = index_of(prev_.focus, *focus);
    if (!at || !focus_visible) return;
    move_by_arrows(*at);
    activate();
}

void Interaction::traverse_tab() {
    const auto is_tab = [](const KeyPress& k) { return k.key == key::Tab && !k.ctrl && !k.alt && !k.logo; };
    std::vector<KeyPress> tabs;
    auto kept = std::stable_partition(keys.begin(), keys.end(), [&](const KeyPress& k) { return !is_tab(k); });
    tabs.assign(kept, keys.end());
    keys.erase(kept, keys.end());
    const std::size_t n = prev_.focus.size();
    // By now the Tabs have left the queue, even with nothing to focus.
    if (n == 0) return;
    for (const KeyPress& tab : tabs) {
        // Adding n before subtracting keeps the unsigned index from wrapping: of three elements,
        // Shift+Tab on 0 gives (0 + 3 - 1) % 3 = 2.
        const std::optional<std::size_t> k = focus ? index_of(prev_.focus, *focus) : std::nullopt;
        std::size_t next;
        if (k)
            next = tab.shift ? (*k + n - 1) % n : (*k + 1) % n;
        else
            next = tab.shift ? n - 1 : 0;
        focus = prev_.focus[next].id;
        focus_visible = true;
    }
}

// The neighbour in the arrow's direction: overlapping candidates first, then
// the only candidate, then the lowest score; earlier entries win ties.
static std::optional<std::size_t> arrow_target(std::span<const FocusEntry> order, std::size_t at, std::uint32_t dir) {
    const Rect& f = order[at].rect;
    const float cx = f.cx(), cy = f.cy();
    const bool vertical = dir == key::Up || dir == key::Down;
    std::optional<std::size_t> best_overlap, best_any;
    float overlap_score = 0, any_score = 0;
    std::size_t candidates = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == at) continue;
        const Rect& e = order[i].rect;
        const float ex = e.cx(), ey = e.cy();
        const float d = dir == key::Up ? cy - ey : dir == key::Down ? ey - cy : dir == key::Left ? cx - ex : ex - cx;
        // Drops candidates behind, level with or within one pixel of the start, and any whose
        // distance is NaN.
        if (!(d > 1)) continue;
        ++candidates;
        // Sideways distance counts double: for Down, 30 below and 20 aside scores 30 + 40 = 70. An
        // overlapping candidate 200 straight below still wins over it.
        const float score = d + 2 * (vertical ? std::abs(ex - cx) : std::abs(ey - cy));
        const bool overlaps = vertical ? f.x < e.x + e.w && e.x < f.x + f.w : f.y < e.y + e.h && e.y < f.y + f.h;
        if (overlaps && (!best_overlap || score < overlap_score)) {
            best_overlap = i;
            overlap_score = score;
        }
        if (!best_any || score < any_score) {
            best_any = i;
            any_score = score;
        }
    }
    if (best_overlap) return best_overlap;
    return best_any;  // also the single candidate, when there is one
}

void Interaction::move_by_arrows(std::size_t at) {
    // Shift does not matter here, but arrows with Ctrl, Alt or logo stay queued for others.
    const auto is_move = [](const KeyPress& k) { return is_arrow(k.key) && !k.ctrl && !k.alt && !k.logo; };
    std::vector<KeyPress> moves;
    auto kept = std::stable_partition(keys.begin(), keys.end(), [&](const KeyPress& k) { return !is_move(k); });
    moves.assign(kept, keys.end());
    keys.erase(kept, keys.end());
    for (const KeyPress& m : moves)
        if (const auto next = arrow_target(prev_.focus, at, m.key)) {
            // Each press starts from where the one before it landed, so two Rights in a frame go
            // two elements on.
            at = *next;
            focus = prev_.focus[at].id;
        }
}

void Interaction::activate() {
    // Takes one press only. `hit_focusable` later reports it as a click on the focused element.
    const auto press = take_key([](const KeyPress& k) { return (k.key == ' ' || k.key == key::Enter) && k.no_mods(); });
    if (!press) return;
    activated = true;
    // The space also arrived as typed text and would otherwise be inserted by a field that reads
    // it this frame.
    if (press->key == ' ' && text == " ") text.clear();
}

void Interaction::end() {
    std::swap(prev_, frame_);
    // Focus entries and their layers are parallel lists, so both are rebuilt from one sorted
    // index: layers 0, 1, 0 give the order 0, 2, 1. Regions are not sorted; for the pointer the
    // order of registration decides.
    if (!std::is_sorted(prev_.focus_layers.begin(), prev_.focus_layers.end())) {
        std::vector<std::size_t> order(prev_.focus.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return prev_.focus_layers[a] < prev_.focus_layers[b]; });
        std::vector<FocusEntry> focus;
        std::vector<std::uint8_t> layers;
        focus.reserve(order.size());
        layers.reserve(order.size());
        for (std::size_t i : order) {
            focus.push_back(prev_.focus[i]);
            layers.push_back(prev_.focus_layers[i]);
        }
        prev_.focus = std::move(focus);
        prev_.focus_layers = std::move(layers);
    }
    const auto by_layer = [](const AccessRegion& a, const AccessRegion& b) { return a.layer < b.layer; };
    if (!std::is_sorted(prev_.access.begin(), prev_.access.end(), by_layer))
        std::stable_sort(prev_.access.begin(), prev_.access.end(), by_layer);
    // An element not registered in this frame loses the focus.
    if (focus && !index_of(prev_.focus, *focus)) focus.reset();

    // `pressed` and `last_click` are not cleared, as a press and its release may be frames apart.
    activated = false;
    just_pressed = false;
    clicked.reset();
    double_clicked.reset();
    context_menu.reset();
    context_menu_at.reset();
    wheel_dx = wheel_dy = 0;
    keys.clear();
    text.clear();
    clipboard.reset();
}

// The focus survives, as it is checked only in `end`, against the frame drawn anew.
void Interaction::forget_frame() {
    prev_.clear();
    under_pointer_.reset();
    hover.reset();
    hover_blocked.reset();
}

Rect Interaction::clipped(Rect rect) const {
    if (!finite(rect)) return {};
    if (clips_.empty()) return rect;
    // The top clip is enough, as `push_clip` has already cut it by those around it.
    return geom::intersect(rect, clips_.back().rect);
}

Hit Interaction::hit(Id id, Rect rect, Cursor shape) {
    // Added even when clipped to nothing: `hit_focusable` reads the clipped rectangle back from
    // the end of this list.
    frame_.regions.push_back({id, clipped(rect), shape});
    Hit h;
    h.hovered = under_pointer_ == id;
    h.pressed = pressed == id;
    h.clicked = clicked == id;
    h.double_clicked = double_clicked == id;
    h.context_menu = context_menu == id;
    return h;
}

Hit Interaction::hit_focusable(Id id, Rect rect, Cursor shape) {
    Hit h = hit(id, rect, shape);
    const Rect r = frame_.regions.back().rect;
    // Scrolled out of its column, an element keeps its place in the order.
    const bool scrolled = !clips_.empty() && clips_.back().scrolled && finite(rect) && rect.has_area();
    if (r.has_area() || scrolled) {
        // A button wholly below its scrolled column keeps its full rectangle here with an empty
        // `shown`, and gets no accessibility entry.
        frame_.focus.push_back({id, scrolled ? rect : r, r});
        frame_.focus_layers.push_back(layer);
    }
    if (r.has_area()) frame_.access.push_back({id, layer, r});
    if (focus_visible && focus == id) {
        h.focused = true;
        h.clicked = h.clicked || activated;
    }
    return h;
}

// Call it before registering what belongs on top, because focus and accessibility entries made so
// far are dropped. Regions beneath stay, but this later one covers them for the pointer.
Hit Interaction::block(Id id, Rect rect) {
    frame_.focus.clear();
    frame_.focus_layers.clear();
    frame_.access.clear();
    return hit(id, rect, Cursor::Arrow);
}

void Interaction::passive(Id id, Rect rect, Role role, std::string_view label) {
    const Rect r = clipped(rect);
    // Without a name `access_nodes` would skip the entry anyway.
    if (label.empty() || !r.has_area()) return;
    frame_.names.emplace_back(id, std::string(label));
    frame_.roles.emplace_back(id, role);
    frame_.access.push_back({id, layer, r});
}

void Interaction::text_field(Id id, Rect rect, std::string_view label, std::string_view value) {
    passive(id, rect, Role::Edit, label);
    frame_.values.emplace_back(id, std::string(value));
}

textfield::LineEditOutput Interaction::text_field(Id id, Rect rect, std::string_view label, textfield::LineEdit& edit,
                                                  bool active) {
    // Input is applied first, so the value registered below is the text after this frame's keys.
    const textfield::LineEditOutput out = active ? edit.input(*this) : textfield::LineEditOutput{};
    text_field(id, rect, label, edit.text);
    return out;
}

void Interaction::name(Id id, std::string_view text_) {
    if (!text_.empty()) frame_.names.emplace_back(id, std::string(text_));
}

void Interaction::push_clip(Rect rect) {
    // A rectangle that is not finite becomes an empty clip and hides its content.
    if (!finite(rect)) rect = {};
    clips_.push_back({clips_.empty() ? rect : geom::intersect(rect, clips_.back().rect), false});
}

void Interaction::push_scroll_clip(Rect rect) {
    push_clip(rect);
    // Counts only while this clip is on top: inside a further plain clip, hidden elements leave
    // the focus order again.
    clips_.back().scrolled = true;
}

void Interaction::pop_clip() {
    if (!clips_.empty()) clips_.pop_back();
}

Cursor Interaction::cursor() const {
    if (!pointer) return Cursor::Arrow;
    const Region* r = topmost_region(prev_.regions, pointer->x, pointer->y);
    return r ? r->cursor : Cursor::Arrow;
}

std::optional<Rect> Interaction::rect_of(Id id) const {
    for (auto it = prev_.regions.rbegin(); it != prev_.regions.rend(); ++it)
        if (it->id == id) return it->rect;
    return std::nullopt;
}

std::optional<std::string> Interaction::name_of(Id id) const {
    for (auto it = prev_.names.rbegin(); it != prev_.names.rend(); ++it)
        if (it->first == id) return it->second;
    return std::nullopt;
}

std::optional<Role> Interaction::role_of(Id id) const {
    for (auto it = prev_.roles.rbegin(); it != prev_.roles.rend(); ++it)
        if (it->first == id) return it->second;
    return std::nullopt;
}

std::vector<AccessNode> Interaction::access_nodes() const {
    // The last entry given to each identity wins: later writes overwrite.
    const auto last_of = [](const auto& list) {
        std::unordered_map<std::uint64_t, std::size_t> at;
        at.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) at[list[i].first.value] = i;
        return at;
    };
    const auto names = last_of(prev_.names), values = last_of(prev_.values), roles = last_of(prev_.roles),
               cells = last_of(prev_.cells);
    std::unordered_map<std::uint64_t, bool> disabled;
    for (Id id : prev_.disabled) disabled[id.value] = true;
    const std::optional<Id> shown = focused_id();

    // A focusable field also given as an edit is one node, not two of one
    // identity that the system's walk of the tree would go round in.
    std::unordered_map<std::uint64_t, Rect> placed;
    std::vector<AccessNode> out;
    for (const AccessRegion& region : prev_.access) {
        const auto n = names.find(region.id.value);
        if (n == names.end()) continue;
        // The same identity with a different rectangle still gives a second node; only an equal
        // one is skipped. Names, values and roles come from the last entry, so the node that stays
        // has the role Edit even if `hit_focusable` placed it first.
        if (const auto [at, fresh] = placed.emplace(region.id.value, region.rect); !fresh && at->second == region.rect)
            continue;
        AccessNode node;
        node.name = prev_.names[n->second].second;
        if (auto v = values.find(region.id.value); v != values.end()) node.value = prev_.values[v->second].second;
        node.id = region.id;
        node.rect = region.rect;
        if (auto c = cells.find(region.id.value); c != cells.end()) node.cell = prev_.cells[c->second].second;
        node.focused = shown == region.id;
        node.disabled = disabled.contains(region.id.value);
        if (auto r = roles.find(region.id.value); r != roles.end()) node.role = prev_.roles[r->second].second;
        out.push_back(std::move(node));
    }
    return out;
}

}  // namespace tavrinel_ui::ui
