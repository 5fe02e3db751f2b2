#pragma once
// Pictures from files: the type and pixel size read from the header bytes
// alone, the size a picture is inserted at, which dropped files are
// pictures, and the picture form's lengths in millimetres.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-ui/geom.h"
#include "tavrinel-write/bridge/doc.h"

namespace tavrinel_write::app::pictures {

inline constexpr std::int64_t EMU_PER_PIXEL = 9525;
inline constexpr std::int64_t MIN_COLUMN = 360000;
inline constexpr std::int64_t EMU_PER_MM = 36000;
// What the kernel takes at most; a larger file is refused before it is read.
inline constexpr std::uintmax_t MAX_FILE_BYTES = 67108864;
inline constexpr std::string_view NOT_RECOGNISED = "Рисунок не распознан: нужны PNG, JPEG, GIF или BMP";
inline constexpr std::string_view NOT_SELECTED = "Рисунок больше не выделен";
inline constexpr std::string_view NEED_MM = ": введите число миллиметров";
inline constexpr std::uint8_t PICTURE_RIBBON_TAB = 9;

struct Sniffed {
    std::string_view media_type;
    std::uint32_t width = 0, height = 0;
    friend bool operator==(const Sniffed&, const Sniffed&) = default;
};
std::optional<Sniffed> sniff(std::span<const std::uint8_t> bytes);

struct Size {
    std::int64_t width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
// The inserted size in EMU of a picture of these pixels in the caret's section.
Size insert_size(std::uint32_t width_px, std::uint32_t height_px, const std::optional<kernel::SectionSetup>& section);

// The file name without its last extension, and the extension in lower case
// (none for ".." and a name whose only dot leads).
std::string stem_of(const std::filesystem::path& path);
std::string extension_of(const std::filesystem::path& path);
bool is_picture_extension(std::string_view lower);

// "12", "12,5": EMU in millimetres to one decimal with a comma.
std::string show_mm(std::int64_t emu);
// A length typed in millimetres, within [lo, hi], as EMU.
std::optional<std::int64_t> parse_mm(std::string_view text, double lo, double hi);

// A drag of the selected picture's frame (kind 0 corner, 1 edge, 2 move).
struct PictureDrag {
    std::uint8_t kind = 0;
    std::uint8_t handle = 0;
    float press_x = 0, press_y = 0;
    kernel::Picture start;
    tavrinel_ui::geom::Rect from, live;
    std::int64_t width = 0, height = 0, offset_x = 0, offset_y = 0;
    bool moved = false;
};

// The handle under the pointer for a frame, near meaning within 6 px.
struct Handle {
    std::uint8_t kind = 0, handle = 0;
    friend bool operator==(const Handle&, const Handle&) = default;
};
std::optional<Handle> handle_at(const tavrinel_ui::geom::Rect& f, float px, float py);

// The drag's live rectangle and values for a pointer moved by (dx, dy) at a zoom.
void drag_to(PictureDrag& drag, float dx, float dy, float zoom);

}  // namespace tavrinel_write::app::pictures
