#pragma once
// The mutable inside of a Fonts, shared by its modules.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-shape/plan_cache.h"
#include "tavrinel-shape/shape_face.h"
#include "tavrinel-ui/text/fonts.h"
#include "tavrinel-ui/text/fonts_probe.h"

namespace tavrinel_ui::text {

// The shaping cache empties itself at this many entries.
inline constexpr std::size_t shape_cache_capacity = 8192;
// ... and at this many bytes of cached text, so 8,192 long texts cannot hold
// gigabytes; interface strings of 8,192 entries take a few hundred KiB.
inline constexpr std::size_t shape_cache_text_bytes = 4u << 20;

// The style's part of a shaping key: underline and strike do not change glyphs.
struct StyleKey {
    std::uint32_t size_key = 0;
    Weight weight = Weight::Regular;
    Family family = Family::Ui;
    bool italic = false;
    friend bool operator==(const StyleKey&, const StyleKey&) = default;
};

struct ShapeKey {
    std::string text;
    StyleKey style;
};

// A key to look up without copying the text.
struct ShapeKeyView {
    std::string_view text;
    StyleKey style;
};

struct ShapeKeyHash {
    using is_transparent = void;
    std::size_t operator()(const ShapeKeyView& k) const {
        const std::size_t h = std::hash<std::string_view>{}(k.text);
        const StyleKey& s = k.style;
        const std::uint64_t rest = std::uint64_t{s.size_key} << 24 |
                                   std::uint64_t{static_cast<std::uint8_t>(s.weight)} << 16 |
                                   std::uint64_t{static_cast<std::uint8_t>(s.family)} << 8 | std::uint64_t{s.italic};
        return h ^ (rest * 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
    }
    std::size_t operator()(const ShapeKey& k) const { return (*this)(ShapeKeyView{k.text, k.style}); }
};

struct ShapeKeyEq {
    using is_transparent = void;
    static ShapeKeyView view(const ShapeKey& k) { return {k.text, k.style}; }
    static ShapeKeyView view(const ShapeKeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        const ShapeKeyView x = view(a), y = view(b);
        return x.text == y.text && x.style == y.style;
    }
};

// Per face, what shaping asks again and again: the glyphs of the first 2,048
// characters (Latin, Greek, Cyrillic and the rest of the two-byte range) and
// the pair kerning values seen, so neither the character map nor the
// kerning tables are searched twice for the same question.
struct FaceLookups {
    static constexpr char32_t direct = 2048;
    // Pairs kept before the table is emptied, so hostile text cannot grow it.
    static constexpr std::size_t max_pairs = 1u << 16;
    std::array<std::uint32_t, direct> glyphs{};  // glyph + 1; 0 not asked yet
    std::unordered_map<std::uint32_t, std::int32_t> kerns;
};

struct CoverageKey {
    FaceId face = 0;
    std::uint16_t glyph = 0;
    std::array<std::uint32_t, 6> transform{};  // the floats' bits: equal means the same fill
    std::array<std::int64_t, 4> box{};
    friend bool operator==(const CoverageKey&, const CoverageKey&) = default;
};

struct CoverageKeyHash {
    std::size_t operator()(const CoverageKey& k) const {
        std::uint64_t h = 0xCBF29CE484222325ull ^ (std::uint64_t{k.face} << 16 | k.glyph);
        for (std::uint32_t v : k.transform) h = (h ^ v) * 0x100000001B3ull;
        for (std::int64_t v : k.box) h = (h ^ static_cast<std::uint64_t>(v)) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

// A shaped text at one place: the Shaped is kept alive by the entry, so its
// address names it.
struct RunKey {
    const Shaped* shaped = nullptr;
    std::array<std::uint32_t, 3> place{};  // x, baseline and scale, as bits
    std::array<std::int64_t, 4> box{};
    friend bool operator==(const RunKey&, const RunKey&) = default;
};

struct RunKeyHash {
    std::size_t operator()(const RunKey& k) const {
        std::uint64_t h = 0xCBF29CE484222325ull ^ reinterpret_cast<std::uintptr_t>(k.shaped);
        for (std::uint32_t v : k.place) h = (h ^ v) * 0x100000001B3ull;
        for (std::int64_t v : k.box) h = (h ^ static_cast<std::uint64_t>(v)) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

struct RunEntry {
    std::shared_ptr<const Shaped> shaped;
    std::shared_ptr<const GlyphCoverage> rows;
    std::array<std::int64_t, 4> ink{};  // moved rows: their box, kept for each frame's record
};

// Coverage kept before the cache is emptied whole: a few screens of text.
inline constexpr std::size_t coverage_cache_bytes = 32u << 20;

// A shaped text's rows from the shared glyph images, relative to the whole
// pixel of its origin, by the origin's fraction of a pixel and the scale: a
// text moved by whole pixels (a scrolled line) is the same rows moved.
struct MovedKey {
    const Shaped* shaped = nullptr;
    std::uint32_t step = 0;   // the origin's fraction in 64ths of a pixel
    std::uint32_t scale = 0;  // as bits
    friend bool operator==(const MovedKey&, const MovedKey&) = default;
};

struct MovedKeyHash {
    std::size_t operator()(const MovedKey& k) const {
        std::uint64_t h = 0xCBF29CE484222325ull ^ reinterpret_cast<std::uintptr_t>(k.shaped);
        h = (h ^ (std::uint64_t{k.scale} << 6 | k.step)) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

// Half the absolute cache: every text on a few screens, once per fraction
// of a pixel it was met at (texts in a column share theirs).
inline constexpr std::size_t moved_cache_bytes = 16u << 20;

// A face beyond the bundle's rows, in the order the search met it: loaded,
// or known by its character map alone until a character needs it.
struct MetFace {
    static constexpr std::size_t none = SIZE_MAX;
    std::optional<FaceId> face;
    std::size_t file = none;         // into SystemFonts::files, while it may still load
    std::optional<FontProbe> probe;  // kept within max_probe_bytes, else judged again
};

// A face as the script shapers read it, with its plans; made on first need.
struct FaceShaper {
    std::unique_ptr<const tavrinel_shape::ShapeFace> face;
    std::unique_ptr<tavrinel_shape::PlanCache> plans;
};

struct Fonts::State {
    Fonts::Source source;
    std::optional<SystemFonts> system;
    std::vector<std::shared_ptr<const Face>> faces;
    std::array<bool, FONT_FILES.size() - eager_rows> lazy_tried{};
    std::array<bool, SCRIPT_FILES.size()> script_tried{};
    std::array<std::optional<FaceId>, SCRIPT_FILES.size()> script_ids{};
    std::unordered_map<char32_t, std::optional<FaceId>> fallback;
    std::unordered_map<ShapeKey, std::shared_ptr<const Shaped>, ShapeKeyHash, ShapeKeyEq> shaped;
    std::size_t shaped_bytes = 0;  // the texts in `shaped`
    std::map<std::pair<FaceId, std::uint16_t>, GlyphPath> glyph_paths;

    std::vector<std::unique_ptr<FaceLookups>> lookups;
    std::unordered_map<CoverageKey, std::shared_ptr<const GlyphCoverage>, CoverageKeyHash> coverage;
    std::unordered_map<RunKey, RunEntry, RunKeyHash> runs;
    std::size_t coverage_bytes = 0;  // of `coverage` and `runs`
    std::unordered_map<MovedKey, RunEntry, MovedKeyHash> moved;
    std::size_t moved_bytes = 0;
    std::shared_ptr<tavrinel_raster::glyph_images::Store> glyph_images;
    std::uint64_t glyph_namespace = 0;

    const Face& loaded(FaceId id) const { return *faces[id]; }
    FaceLookups& lookups_of(FaceId id);
    std::uint16_t glyph(FaceId id, char32_t c);
    std::int32_t kern(FaceId id, std::uint16_t left, std::uint16_t right);
    bool covers(FaceId id, char32_t c);
    std::vector<MetFace> met;
    bool may_load() const;
    std::optional<FaceId> load_system(std::size_t file, std::uint32_t index, char32_t c);
    // The met face when it covers c, loaded first if need be.
    std::optional<FaceId> take(MetFace& met_face, char32_t c);
    std::optional<FaceId> search_system(char32_t c);
    std::optional<FaceId> script_face(char32_t c);
    std::vector<std::unique_ptr<FaceShaper>> shapers;
    const FaceShaper& shaper(FaceId id);
};

}  // namespace tavrinel_ui::text
