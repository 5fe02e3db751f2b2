#pragma once
// The faces text layout, rendering and export draw from: the bundle's
// faces (one for each script a page may need), the proprietary families mapped to their metric-compatible
// substitutes, alias faces that give two substitutes the line height of the
// family they replace, and the face to fall back on for a character.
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
#include <vector>

#include "tavrinel-font/face.h"
#include "tavrinel-shape/plan_cache.h"
#include "tavrinel-shape/shape_face.h"

namespace tavrinel_layout::font {

// Below SYSTEM_BIT: a position in `faces`; with ALIAS_BIT: a position in
// `aliases`; with SYSTEM_BIT alone: an installed face of `system`.
using FontId = std::uint32_t;
inline constexpr FontId ALIAS_BIT = 0x80000000;
inline constexpr FontId SYSTEM_BIT = 0x40000000;

class SystemFaces;

struct StoreError {
    enum class Kind : std::uint8_t { Bundle, Font, TooManyFonts };
    Kind kind = Kind::Font;
    std::string text;

    const std::string& display() const { return text; }
};

struct FontFace {
    tavrinel_font::Face face;
    std::string family;
    tavrinel_font::SharedBytes data;
    std::shared_ptr<const tavrinel_shape::ShapeFace> shaper;
    // Shared with the alias faces made from this one.
    std::shared_ptr<tavrinel_shape::PlanCache> plans;
    std::int32_t ascent = 0, descent = 0, hhea_line_gap = 0, line_gap = 0;
    std::uint16_t units_per_em = 0;
    bool bold = false, italic = false, monospaced = false;

    static std::expected<FontFace, StoreError> from_bytes(std::vector<std::uint8_t> bytes);
    static std::expected<FontFace, StoreError> from_shared(tavrinel_font::SharedBytes bytes);
    // A face already parsed from `bytes`, such as one member of a collection.
    static FontFace from_parsed(tavrinel_font::Face face, tavrinel_font::SharedBytes bytes);

    // The glyph for a character (symbol maps retried at U+F000 + c); 0 for none.
    std::uint16_t glyph(std::uint32_t c) const { return face.glyph_index_u32(c); }
};

struct Alias {
    std::string_view name;  // one of the substitution table's families
    FontFace face;
};

// Where the embedded store reads a bundle file: tavrinel_fontpack::get, or a
// test's own bundle.
using BundleGet = std::function<std::expected<std::span<const std::uint8_t>, std::string>(std::string_view)>;

class FontStore {
  public:
    // The top two bits of a FontId stay free.
    static constexpr std::size_t MAX_FACES = std::size_t{1} << 30;
    static constexpr std::size_t MAX_ALIASES = (std::size_t{1} << 31) - 1;

    std::vector<FontFace> faces;
    std::vector<Alias> aliases;
    // Bundle faces read on first need: their rows of `faces` stay empty, and
    // `face`, `find` and `fallback` answer from here once read.
    struct Deferred;
    std::shared_ptr<Deferred> deferred;
    // The installed fonts, asked for a family the bundle lacks before its
    // stand-in; none unless `use_system_fonts` was called.
    std::shared_ptr<SystemFaces> system;

    // With `kept`, their index is read from and kept in that file.
    void use_system_fonts(std::vector<std::filesystem::path> dirs,
                          std::optional<std::filesystem::path> kept = std::nullopt);

    std::expected<FontId, StoreError> add(std::vector<std::uint8_t> bytes);
    std::expected<FontId, StoreError> add_shared(tavrinel_font::SharedBytes bytes);

    // The bundle faces in their fixed order (new ones only ever appended); the first file that cannot
    // be had or parsed fails the whole store (a partial one would renumber ids). With `defer`, the CJK
    // pair (two thirds of the bundle's bytes) is read when a run first needs it, by its family, a
    // character only it has or its id; one that cannot be read then is a face the store lacks.
    // `embedded` defers.
    static std::expected<FontStore, StoreError> embedded();
    static std::expected<FontStore, StoreError> from_bundle(const BundleGet& get, bool defer = false);

    std::optional<FontId> find(std::string_view family, bool bold, bool italic) const;
    std::optional<FontId> fallback(FontId font, std::uint32_t c) const;
    // Nothing for an id this store did not issue.
    const FontFace* face(FontId id) const;
};

// The process's one store, built on first use with the installed fonts
// (unless "TAVRINEL_NO_SYSTEM_FONTS" is set), their index kept in the user's
// cache; threads that ask meanwhile
// wait, and a failure is kept, not retried.
const std::expected<FontStore, StoreError>& shared_store();

std::string_view generic_family(std::string_view family);

// The bundle files the embedded store registers, in id order.
extern const std::array<std::string_view, 38> BUNDLE_FONTS;

}  // namespace tavrinel_layout::font
