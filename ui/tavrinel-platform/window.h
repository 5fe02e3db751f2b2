#pragma once
// The program's one top-level window: the handle its handler draws and acts
// through, the waker other threads reach it with, and `run`, which opens the
// window and turns the display's messages into `Event`s until it closes.
// Nothing here names the display system; x11/ holds that.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-platform/cursor.h"
#include "tavrinel-platform/event.h"
#include "tavrinel-platform/pixel_rect.h"
#include "tavrinel-platform/role.h"
#include "tavrinel-platform/wake.h"

namespace tavrinel_platform {

namespace x11 {
class WindowImpl;
}

// What a start without a display prints, before the display's name.
inline constexpr std::string_view NO_DISPLAY_TEXT = "нет дисплея / cannot open the display: ";
inline constexpr std::string_view NO_DISPLAY_NAMED_TEXT = "DISPLAY не задан / DISPLAY is not set";

struct Error {
    enum class Kind : std::uint8_t {
        Display,         // the display could not be opened
        Window,          // the window could not be created
        ConnectionLost,  // the display went away while running
    };
    Kind kind;
    // What the programs print: the display's line, or the name of the call that failed.
    std::string text;
};

// The programs' menu model; the window builds nothing native from it.
struct MenuItem {
    enum class Kind : std::uint8_t {
        Item,  // the program's own entry: label, shortcut and command id
        Separator,
        Standard,  // label and action supplied by a platform with a native menu
    };
    static constexpr char32_t NO_KEY = 0xFFFFFFFF;

    std::uint32_t id = 0;
    std::string label;
    Kind kind = Kind::Item;
    std::uint8_t role = 0;  // of a Standard entry, 0 to 12
    // With the command modifier, and Shift when `shift` is set.
    char32_t key = NO_KEY;
    bool shift = false;

    static MenuItem standard(std::uint8_t role) { return {0, {}, Kind::Standard, role, NO_KEY, false}; }
    static MenuItem separator() { return {0, {}, Kind::Separator, 0, NO_KEY, false}; }
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};
struct MenuModel {
    std::string title;
    std::vector<MenuItem> items;
    friend bool operator==(const MenuModel&, const MenuModel&) = default;
};

struct Config {
    std::string title;
    std::vector<MenuModel> menus;
    // Initial outer size in logical pixels; multiplied by the scale.
    double width = 800;
    double height = 600;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct AccessCell {
    std::uint32_t row = 0, column = 0;
    friend bool operator==(const AccessCell&, const AccessCell&) = default;
};

// One accessible element of a frame, as the toolkit describes it.
struct AccessNode {
    std::string name;
    std::string value;  // what the frame registered: a password field registers its mask
    std::uint64_t id = 0;
    Rect rect;  // logical client pixels
    std::optional<AccessCell> cell;
    bool focused = false;
    bool disabled = false;
    Role role = Role::Button;
};

// One line of the accessibility dump: role name, name, logical rectangle.
struct AccessEntry {
    std::string role;
    std::string name;
    Rect rect;
    friend bool operator==(const AccessEntry&, const AccessEntry&) = default;
};

class Window {
  public:
    explicit Window(x11::WindowImpl& impl) : impl_(&impl) {}

    // A frame in red, green, blue, alpha bytes; copied on the `Paint` it is
    // presented in, and again on later ones until the next `present`.
    void present(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);
    // The same frame, of which only these device rectangles changed since the
    // last present: only they are copied, unless the window was exposed,
    // resized or restored since, which copies it whole.
    void present_rects(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                       std::span<const PixelRect> rects);
    std::pair<std::uint32_t, std::uint32_t> size_px() const;
    double scale() const;
    void request_redraw();
    // The X window's number: what the programs print as "window id: N" and
    // what xdotool, xprop and `import -window` take.
    std::uint64_t id() const;
    void minimize();
    // Iconic by the window manager's WM_STATE; false where none manages it.
    bool is_minimized() const;
    bool is_maximized() const;
    void toggle_maximize();
    // Restores an iconified window, asks for activation and attention.
    void raise();
    void set_max_button(std::optional<Rect> rect);
    // True where the window asked the desktop for no frame: the program's
    // title row then draws minimise, maximise and close, and moves it.
    bool draws_own_chrome() const;
    void begin_drag();
    void close();
    void set_cursor(Cursor cursor);
    Waker waker() const;

    // The clipboard's text; an empty text is a text, nothing is no text.
    std::optional<std::string> clipboard_text();
    void set_clipboard_text(std::string text);
    // The caret or field the input method's windows keep near, in logical pixels.
    void set_ime_area(double x, double y, double width, double height);
    void set_title(std::string title);
    // The desktop's preferences: the portal's, else XSETTINGS', else light
    // and animated. `ThemeChanged` follows their changes.
    bool is_dark() const;
    bool prefers_reduced_motion() const;

    // The frame's accessible nodes, in layer order, after every frame that
    // changed them. The window copies them into the last frame's storage,
    // so the caller keeps its list to compare the next frame with.
    void update_accessibility(const std::vector<AccessNode>& nodes);
    // The tree as an accessibility client walks it ("--ax-dump").
    std::vector<AccessEntry> accessibility_snapshot() const;
    // Presses the first node of that name as a client would ("--ax-press");
    // the press arrives as `AccessibilityPress` before the next `Wake`.
    bool perform_accessibility_press(std::string_view name);
    // Hands the link to the desktop: http, https and mailto only.
    std::expected<void, std::string> open_url(std::string_view text);
    std::expected<void, std::string> print_pdf(std::string_view path);

    // Test input: replayed in-process as an input method's composition, its
    // commit and typed characters would arrive. Nothing outside reaches it.
    void test_text_input(std::string composition, std::string committed, std::string typed);

    x11::WindowImpl& impl() { return *impl_; }

  private:
    x11::WindowImpl* impl_;
};

class Handler {
  public:
    virtual ~Handler() = default;
    virtual void event(Window& window, Event event) = 0;
};

using Builder = std::function<std::unique_ptr<Handler>(Window&)>;

std::expected<void, Error> run_window(const Config& config, Builder builder);

// Opens the window, builds the handler once the window exists and before it
// is shown, and runs until the handler calls `close`.
template <class Build>
std::expected<void, Error> run(const Config& config, Build build) {
    return run_window(config, [&build](Window& window) -> std::unique_ptr<Handler> { return build(window); });
}

}  // namespace tavrinel_platform
