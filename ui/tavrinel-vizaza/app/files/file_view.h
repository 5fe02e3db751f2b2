#pragma once
// The file view: the full-window panel under the title bar with its sidebar
// of ten commands and one page, print, information, create (the template
// gallery) or the open page.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tavrinel-ui/geom.h"
#include "tavrinel-vizaza/app/cmd.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

namespace file_view {

inline constexpr float TITLE_BAR_HEIGHT = 36;
inline constexpr float SIDEBAR_WIDTH = 240;
inline constexpr float ENTRY_TOP = 106;
inline constexpr float ENTRY_PITCH = 40;
inline constexpr float ENTRY_HEIGHT = 36;
inline constexpr float TILE_WIDTH = 200;
inline constexpr float TILE_HEIGHT = 196;
inline constexpr float TILE_PITCH_X = 216;
inline constexpr float TILE_PITCH_Y = 212;
inline constexpr float GALLERY_TOP = 112;

struct Entry {
    std::string_view label;
    Cmd command;
};

// The sidebar, top to bottom.
std::span<const Entry> entries();

struct Template {
    std::optional<std::string_view> id;  // none: the blank book
    std::string_view title;
    std::string_view category;
    std::string_view description;
};

// The gallery's 31 tiles: the blank book, then the built-in templates.
std::span<const Template> templates();

// The sidebar's width in a window this wide.
float sidebar_width(float window_width);

// The page area right of the sidebar.
tavrinel_ui::geom::Rect page_area(const tavrinel_ui::geom::Rect& window);

struct GalleryLayout {
    std::size_t columns = 1;
    std::size_t rows = 0;
    float band_height = 0;
    float max_offset = 0;
};

GalleryLayout gallery_layout(const tavrinel_ui::geom::Rect& page);

// Region 21's file view, and the deferred close after it.
void frame(App& app, Pass& pass);

// True while the view draws the topmost modal record (the view itself, or
// its information page's counts).
bool claims(const App& app);

}  // namespace file_view
}  // namespace tavrinel_vizaza::app
