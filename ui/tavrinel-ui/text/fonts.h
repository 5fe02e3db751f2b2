#pragma once
// The faces every window draws its own interface text with: the bundled
// faces (four of them loaded on first need), the face chosen for each
// character, the search of installed fonts for characters no bundled face
// covers, glyph outlines for the painter, and vertical metrics. Shaping,
// wrapping and eliding are in shape.cpp.
//
// A Fonts belongs to the window thread. Its operations take it as const and
// update its caches in place; nothing is locked.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-font/face.h"
#include "tavrinel-font/glyf.h"
#include "tavrinel-raster/geom.h"
#include "tavrinel-raster/glyph_images.h"
#include "tavrinel-raster/glyph_pen.h"
#include "tavrinel-raster/path.h"
#include "tavrinel-raster/scan.h"
#include "tavrinel-ui/text/style.h"

namespace tavrinel_ui::text {

struct FontFile {
    std::string_view display;
    std::string_view file;  // a row of the font bundle's manifest
};

inline constexpr std::array<FontFile, 12> FONT_FILES = {{
    {"Inter Regular", "Inter-Regular.ttf"},
    {"Inter Medium", "Inter-Medium.ttf"},
    {"Inter SemiBold", "Inter-SemiBold.ttf"},
    {"Inter Italic", "Inter-Italic.ttf"},
    {"Carlito Regular", "Carlito-Regular.ttf"},
    {"Carlito Bold", "Carlito-Bold.ttf"},
    {"Liberation Sans", "LiberationSans-Regular.ttf"},
    {"Liberation Mono", "LiberationMono-Regular.ttf"},
    {"Tavrinel Emoji Bold", "Unicode-TavrinelEmoji-Bold.ttf"},
    {"Tavrinel Emoji Regular", "Unicode-TavrinelEmoji-Regular.ttf"},
    {"Noto Sans CJK SC Bold", "Unicode-NotoSansCJKsc-Bold.otf"},
    {"Noto Sans CJK SC Regular", "Unicode-NotoSansCJKsc-Regular.otf"},
}};

// Rows 0..7 load with the Fonts; the emoji and CJK rows on first need.
inline constexpr std::size_t eager_rows = 8;

// The bundle's faces of the scripts no row covers, tried after the system's
// fonts (or without them), each loaded on first need as a face of its own:
// text in these scripts never shows the missing-glyph box.
inline constexpr std::array<FontFile, 5> SCRIPT_FILES = {{
    {"Noto Naskh Arabic", "NotoNaskhArabic-Regular.ttf"},
    {"Noto Sans Armenian", "NotoSansArmenian-Regular.ttf"},
    {"Noto Sans Devanagari", "NotoSansDevanagari-Regular.ttf"},
    {"Noto Sans Georgian", "NotoSansGeorgian-Regular.ttf"},
    {"Noto Sans Thai", "NotoSansThai-Regular.ttf"},
}};

// System faces never make the list longer than this, so a FaceId is a byte.
inline constexpr std::size_t max_faces = 250;
// The system fonts loaded for one window stay within this many bytes.
inline constexpr std::uint64_t max_system_bytes = 512ull << 20;
// The character maps kept of installed files searched but not loaded, so a
// later character they cover needs no second read of every folder: a few
// MiB with every script installed; past this a file is judged again.
inline constexpr std::uint64_t max_probe_bytes = 16ull << 20;
// A larger file is no interface font (and could stall a frame while read).
inline constexpr std::uint64_t max_font_file_bytes = 64ull << 20;
// Members of a collection looked at for the most regular face.
inline constexpr std::uint32_t max_collection_faces = 32;

struct Face {
    tavrinel_font::Face font;
    std::string name;
    float units_per_em = 0;
    float ascent = 0;
    float descent = 0;  // positive below the baseline

    // Face 0 of the bytes; a parse failure is "name: " and the parser's error.
    static std::expected<Face, std::string> load(std::string name, std::vector<std::uint8_t> bytes);
    // The same over bytes already shared (the bundle keeps its for the process).
    static std::expected<Face, std::string> load_shared(std::string name, tavrinel_font::SharedBytes bytes);
    static Face from_parsed(std::string name, tavrinel_font::Face font);
};

using PathPen = tavrinel_raster::path::GlyphPen;

struct SystemFonts {
    std::vector<std::filesystem::path> files;  // in preference order
    std::vector<bool> tried;
    std::uint64_t loaded_bytes = 0;  // of the files loaded whole
    std::uint64_t probe_bytes = 0;   // of the character maps kept instead
};

using GlyphPath = std::shared_ptr<const tavrinel_raster::path::Path>;

// The coverage rows of one glyph outline filled with one transform into one
// clip box, exactly as the raster layer produces them for a fill; drawing
// them again gives the pixels of filling the outline again.
struct GlyphCoverage {
    struct Row {
        std::int32_t y = 0, x = 0;
        std::uint32_t offset = 0, length = 0;  // into `bytes`
    };
    std::vector<Row> rows;
    std::vector<std::uint8_t> bytes;
    // Rows from this offset on are all 255 (coverage kept compactly).
    std::uint32_t full_from = UINT32_MAX;

    // The rows of filling the edges (non-zero) into the box: left, top,
    // right, bottom.
    static GlyphCoverage of(const tavrinel_raster::scan::Edges& edges, const std::array<std::int64_t, 4>& box);
    // What keeping it costs, for the caches' limits.
    std::size_t cost() const { return bytes.size() + rows.size() * sizeof(Row) + 64; }
};

FaceId primary_face(const TextStyle& style);
// Italic asked of an upright primary face.
bool oblique(const TextStyle& style);
// size · 64 rounded, saturated to 0..2^32−1 (NaN gives 0).
std::uint32_t size_key(float size);

class Fonts {
  public:
    // Where bundle files come from: the font pack, or a test's own bundle.
    using Source = std::function<std::expected<std::span<const std::uint8_t>, std::string>(std::string_view)>;

    static std::expected<Fonts, std::string> bundled();
    static std::expected<Fonts, std::string> bundled(Source source);

    Fonts(Fonts&&) noexcept;
    Fonts& operator=(Fonts&&) noexcept;
    ~Fonts();

    // Collects and orders the font files of the folders; empties the
    // character decisions and the shaping cache. Loaded faces stay.
    void enable_system_fallback(const std::vector<std::filesystem::path>& dirs) const;

    FaceId face_for(char32_t c, const TextStyle& style) const;
    // The outline in font units (none without contours) and units per em.
    std::pair<GlyphPath, float> glyph_path(FaceId face, std::uint16_t glyph) const;
    float ascent(const TextStyle& style) const;
    float line_height(const TextStyle& style) const;

    // The glyph's coverage for that transform and box (left, top, right,
    // bottom), cached: text redrawn in place costs no rasterising. None
    // without an outline.
    std::shared_ptr<const GlyphCoverage> glyph_coverage(FaceId face, std::uint16_t glyph,
                                                        const tavrinel_raster::geom::Transform& transform,
                                                        const std::array<std::int64_t, 4>& box) const;
    // The rows of every glyph of `shaped` drawn with its origin at x and the
    // baseline (logical pixels) at this scale, cut to the box, cached: a text
    // drawn again in place is one look-up instead of one per glyph. With a
    // glyph-image store, each glyph is its image placed by whole pixels
    // (positions to a quarter pixel across, whole pixels down), and a text
    // moved by whole pixels is its rows moved; without one, each outline is
    // filled at its exact position as `glyph_coverage` gives it.
    std::shared_ptr<const GlyphCoverage> run_coverage(const std::shared_ptr<const Shaped>& shaped, float x,
                                                      float baseline, float scale,
                                                      const std::array<std::int64_t, 4>& box) const;
    // A text's rows relative to a whole pixel, and that pixel: these rows
    // moved by (dx, dy) and cut to a box are `run_coverage`'s for the box.
    // None without a glyph-image store, or where a glyph has no image.
    struct MovedRun {
        std::shared_ptr<const GlyphCoverage> rows;
        std::int64_t dx = 0, dy = 0;
        // The box of the rows before the move (left, top, right, bottom).
        std::array<std::int64_t, 4> ink{};
    };
    std::optional<MovedRun> moved_run(const std::shared_ptr<const Shaped>& shaped, float x, float baseline,
                                      float scale) const;
    // Forgets every cached coverage (for measuring a first frame); the
    // store's images stay.
    void drop_coverage() const;
    // The store runs are made from: the process's (`shared_store`) from the
    // start, another, or null to fill every outline at its exact position.
    void share_glyph_images(std::shared_ptr<tavrinel_raster::glyph_images::Store> store) const;
    const std::shared_ptr<tavrinel_raster::glyph_images::Store>& glyph_images() const;

    std::shared_ptr<const Shaped> shape(std::string_view text, const TextStyle& style) const;
    float width(std::string_view text, const TextStyle& style) const;
    // The width of each prefix that ends after a character (entry k: the
    // first k + 1 characters), from one pass over the text; none when the
    // text goes through the script shapers, where a prefix can shape
    // differently from the whole.
    std::optional<std::vector<float>> prefix_widths(std::string_view text, const TextStyle& style) const;
    std::vector<std::string> wrap(std::string_view text, const TextStyle& style, float max_width,
                                  unsigned max_lines) const;
    std::string elide(std::string_view text, const TextStyle& style, float max_width, bool middle) const;

    // Null while the row is empty.
    const Face* face(FaceId id) const;
    // The name of the style's primary face; empty while that row is empty.
    std::string face_name(const TextStyle& style) const;
    std::size_t face_count() const;
    const SystemFonts* system() const;
    std::size_t shape_cache_size() const;

    struct State;

  private:
    explicit Fonts(std::unique_ptr<State> state);
    // The caches by absolute place, emptied when over their budget; the
    // moved rows keep their own.
    void drop_placed() const;
    std::optional<MovedRun> moved_rows(const std::shared_ptr<const Shaped>& shaped, std::uint32_t step,
                                       float scale) const;
    std::unique_ptr<State> state_;
};

// What a window does after creating its Fonts: enables the system folders
// unless "TAVRINEL_NO_SYSTEM_FONTS" is set; true when it did.
bool enable_system_fonts(const Fonts& fonts);

}  // namespace tavrinel_ui::text
