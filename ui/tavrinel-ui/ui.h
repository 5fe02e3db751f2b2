#pragma once
// Identities and the interaction state of one window. Widgets have no
// objects: each frame registers its elements by identity, and every answer
// (hover, press, click, focus) is read from the regions of the previous
// frame. What is registered later lies on top.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tavrinel-platform/cursor.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-platform/role.h"
#include "tavrinel-ui/anim.h"
#include "tavrinel-ui/geom.h"

namespace tavrinel_ui::ui {

using geom::Rect;
using tavrinel_platform::Cursor;
using tavrinel_platform::Mods;

// The 64-bit FNV-1a hash of a key text. `with` continues the hash, so an
// extension equals the hash of the joined texts: "row" with 1 and then 12 is
// "row" with 11 and then 2. The toolkit never extends by two numbers in a row.
struct Id {
    std::uint64_t value = 0;

    static constexpr std::uint64_t offset_basis = 0xcbf29ce484222325ull;
    static constexpr std::uint64_t prime = 0x100000001b3ull;

    static constexpr Id of(std::string_view key) { return Id{offset_basis}.with(key); }

    constexpr Id with(std::string_view text) const {
        std::uint64_t h = value;
        for (char c : text) h = (h ^ static_cast<std::uint8_t>(c)) * prime;
        return Id{h};
    }
    template <typename Int>
    requires std::is_integral_v<Int>
    constexpr Id with(Int n) const {
        char digits[24];
        std::size_t len = 0;
        const bool negative = n < 0;
        // Through the unsigned form, so the lowest value has digits too.
        auto u = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
        do {
            digits[sizeof digits - 1 - len++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (negative) digits[sizeof digits - 1 - len++] = '-';
        return with(std::string_view(digits + sizeof digits - len, len));
    }

    std::string debug() const { return "Id(" + std::to_string(value) + ")"; }
    friend constexpr bool operator==(Id, Id) = default;
};

struct KeyPress {
    std::uint32_t key = 0;
    bool shift = false, ctrl = false, alt = false, logo = false;

    bool no_mods() const { return !shift && !ctrl && !alt && !logo; }
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

struct Hit {
    bool hovered = false;
    bool pressed = false;
    bool clicked = false;
    bool double_clicked = false;
    bool focused = false;
    bool context_menu = false;
    friend bool operator==(const Hit&, const Hit&) = default;
};

// The codes are shared with the window's accessibility tree.
using tavrinel_platform::Role;

struct Cell {
    std::uint32_t row = 0, column = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct AccessNode {
    std::string name;
    std::string value;
    Id id;
    Rect rect;
    std::optional<Cell> cell;
    bool focused = false;
    bool disabled = false;
    Role role = Role::Button;
};

struct Point {
    float x = 0, y = 0;
};

struct Region {
    Id id;
    Rect rect;  // clipped
    Cursor cursor = Cursor::Arrow;
};

// In a scrolled column `rect` is the whole control, which may lie outside
// the column's room, and `shown` the part of it in view (none when hidden);
// elsewhere the two are the clipped rectangle.
struct FocusEntry {
    Id id;
    Rect rect;
    Rect shown;
};

struct AccessRegion {
    Id id;
    std::uint8_t layer = 0;
    Rect rect;
};

// How the context menu of this frame was asked for.
struct ContextRequest {
    bool keyboard = false;
    Point at;  // when not from the keyboard
};

struct TimedId {
    Id id;
    std::uint64_t ms = 0;
    Point at;  // where a click was let go
};

// Double clicks: the second click on one element within this many
// milliseconds of the first, and within this many pixels of it each way: a
// quick click on another cell of one grid is a click of its own.
inline constexpr std::uint64_t double_click_ms = 400;
inline constexpr float double_click_px = 4;

}  // namespace tavrinel_ui::ui

namespace tavrinel_ui::textfield {
struct LineEdit;
struct LineEditOutput;
}  // namespace tavrinel_ui::textfield

namespace tavrinel_ui::ui {

class Interaction {
  public:
    // Input, written by the shell between frames.
    std::optional<Point> pointer;
    bool button_down = false;
    bool just_pressed = false;
    // Where the button last went down: the pointer may have moved on before
    // the frame that handles the press.
    Point press_at;
    std::vector<KeyPress> keys;  // oldest first
    std::string text;
    Mods mods;
    std::string preedit;
    std::optional<std::string> clipboard;
    float wheel_dx = 0, wheel_dy = 0;
    std::uint64_t now = 0;
    bool keep_tab = false;
    std::uint8_t layer = 0;
    bool reduced_motion = false;
    bool animating = false;
    // One tween per animated identity, in first-use order, kept for the life
    // of the state.
    std::vector<std::pair<Id, anim::Tween>> animations;

    // State kept between frames.
    std::optional<Id> pressed;
    std::optional<Id> clicked;
    std::optional<Id> double_clicked;
    std::optional<TimedId> last_click;
    std::optional<Id> focus;
    bool focus_visible = false;
    bool activated = false;
    std::optional<TimedId> hover;
    std::optional<Id> hover_blocked;
    std::optional<Id> context_menu;
    std::optional<ContextRequest> context_menu_at;

    void on_press(float x, float y);
    void on_release(float x, float y, std::uint64_t ms);
    void on_key(std::uint32_t key, Mods mods);
    void on_context_menu(std::optional<Point> at);

    void begin();
    void end();
    // Forgets the previous frame's regions, focus order and accessibility,
    // and the hover they gave: the next frame is laid out anew (a new scale),
    // so nothing may land on where the old one drew.
    void forget_frame();

    Hit hit(Id id, Rect rect, Cursor cursor);
    Hit hit_focusable(Id id, Rect rect, Cursor cursor);
    Hit block(Id id, Rect rect);
    void passive(Id id, Rect rect, Role role, std::string_view name);
    void label(Id id, Rect rect, std::string_view name) { passive(id, rect, Role::Text, name); }
    void text_field(Id id, Rect rect, std::string_view name, std::string_view value);
    // An editable field: its accessibility, and while `active` the frame's
    // keys, typed text and clipboard text applied to `edit` (what it does not
    // take stays queued).
    textfield::LineEditOutput text_field(Id id, Rect rect, std::string_view name, textfield::LineEdit& edit,
                                         bool active);
    void name(Id id, std::string_view text);
    void set_role(Id id, Role role) { frame_.roles.emplace_back(id, role); }
    void set_value(Id id, std::string_view text) { frame_.values.emplace_back(id, std::string(text)); }
    void set_cell(Id id, std::uint32_t row, std::uint32_t column) { frame_.cells.emplace_back(id, Cell{row, column}); }
    void disable_accessibility(Id id) { frame_.disabled.push_back(id); }

    void push_clip(Rect rect);
    // A clip over content that scrolls inside it: focusable elements it hides
    // stay in the focus order with their whole rectangles, so Tab and the
    // arrows reach them and the column brings them into view.
    void push_scroll_clip(Rect rect);
    void pop_clip();

    // The value to draw this frame for an identity easing toward `target`
    // over `duration` ms along the curve (x1, y1, x2, y2). Shown at its target
    // the first time; a new target continues from where the value was.
    float animate(Id id, float target, std::uint64_t duration, const std::array<float, 4>& curve);

    // The topmost region under the point in the previous frame.
    std::optional<Id> top_at(float x, float y) const { return topmost(x, y); }
    // The hover while its element is still on top under the pointer in this
    // frame so far: what a rest shows (a tooltip) goes in the frame that
    // covers its element or no longer draws it.
    std::optional<TimedId> resting() const;

    Cursor cursor() const;
    std::optional<Rect> rect_of(Id id) const;
    std::optional<std::string> name_of(Id id) const;
    std::optional<Role> role_of(Id id) const;
    std::optional<Id> focused_id() const { return focus_visible ? focus : std::nullopt; }

    template <typename Pred>
    std::optional<KeyPress> take_key(Pred&& matches) {
        for (auto it = keys.begin(); it != keys.end(); ++it)
            if (matches(std::as_const(*it))) {
                const KeyPress k = *it;
                keys.erase(it);
                return k;
            }
        return std::nullopt;
    }

    std::vector<AccessNode> access_nodes() const;

    // This frame's focus order and regions so far, and the previous frame's lists.
    std::span<const FocusEntry> focus_order() const { return frame_.focus; }
    std::span<const Region> regions() const { return frame_.regions; }
    std::span<const Region> previous_regions() const { return prev_.regions; }
    std::span<const FocusEntry> previous_focus_order() const { return prev_.focus; }

  private:
    struct Lists {
        std::vector<Region> regions;
        std::vector<FocusEntry> focus;
        std::vector<std::uint8_t> focus_layers;
        std::vector<AccessRegion> access;
        std::vector<std::pair<Id, std::string>> names;
        std::vector<std::pair<Id, Role>> roles;
        std::vector<Id> disabled;
        std::vector<std::pair<Id, std::string>> values;
        std::vector<std::pair<Id, Cell>> cells;
        void clear();
    };

    std::optional<Id> topmost(float x, float y) const;
    Rect clipped(Rect rect) const;
    void traverse_tab();
    void move_by_arrows(std::size_t at);
    void activate();

    struct Clip {
        Rect rect;
        bool scrolled = false;
    };

    Lists frame_, prev_;
    std::vector<Clip> clips_;
    std::optional<Id> under_pointer_;  // topmost previous-frame region, found by `begin`
};

}  // namespace tavrinel_ui::ui
