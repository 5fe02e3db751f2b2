#pragma once
// Applying parsed GSUB and GPOS lookups to the glyph buffer: which glyphs a
// lookup may look at (lookup flags, GDEF classes and mark sets, ignorable
// characters and joiners), matching of input, backtrack and lookahead, the
// ligature bookkeeping that keeps marks on the right component, and nested
// lookups.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/digest.h"
#include "tavrinel-shape/ot.h"
#include "tavrinel-shape/shape_face.h"

namespace tavrinel_shape::apply {

// The most glyphs one input sequence (and a context after nesting) holds.
inline constexpr std::size_t MAX_CONTEXT_LENGTH = 64;
// Nested lookups may call nested lookups this deep.
inline constexpr int MAX_NESTING = 64;

inline constexpr std::uint32_t IGNORE_FLAGS = 0x000E;
inline constexpr std::uint32_t RIGHT_TO_LEFT = 0x0001;
inline constexpr std::uint32_t USE_MARK_FILTERING_SET = 0x0010;
inline constexpr std::uint32_t MARK_ATTACHMENT_TYPE = 0xFF00;

class Ctx;

// Answers whether a glyph matches item `item` of a sequence.
struct Matcher {
    bool (*fn)(const Ctx&, const buffer::Info&, std::size_t item, const void* data) = nullptr;
    const void* data = nullptr;
};

enum class Skip : std::uint8_t { No = 0, Yes = 1, Maybe = 2 };

// A search position that moves one glyph per step, passing over what the
// lookup ignores.
struct Skipper {
    std::size_t idx = 0;
    std::size_t end = 0;
    std::size_t matched = 0;
    std::uint32_t props = 0;
    std::uint8_t syllable = 0;
    bool context = false;
};

class Ctx {
  public:
    Ctx(const ShapeFace& face, int table_index, buffer::Buffer& buffer);
    // Lookups that are not the face's own (synthesised by a shaper).
    Ctx(const ShapeFace& face, const LayoutTableRef& layout, read::Data table, int table_index, buffer::Buffer& buffer);

    const ShapeFace& face;
    const LayoutTableRef& layout;
    read::Data table;
    buffer::Buffer& buffer;
    int table_index;
    int depth_left = MAX_NESTING;
    std::uint32_t lookup_mask = 0;
    std::uint32_t lookup_props = 0;
    std::uint32_t rng_state = 1;
    std::int32_t cached_base = -1;
    std::uint32_t cached_base_end = 0;
    bool auto_zwnj = true, auto_zwj = true, random = false, per_syllable = false;
    std::vector<std::size_t> positions;
    // Every glyph the buffer held since the pass began; lookups that can
    // start at none of them are not run.
    Digest digest;

    bool is_gsub() const { return table_index == 0; }
    bool glyph_filter(const buffer::Info& info, std::uint32_t props) const;
    Skip may_skip(const buffer::Info& info, std::uint32_t props, bool context) const;

    Skipper skipper(std::size_t start, bool context) const;
    bool next(Skipper& s, const Matcher* m) const;
    bool prev(Skipper& s, const Matcher* m) const;

    void set_glyph_class(std::uint32_t glyph, std::uint16_t class_guess = 0, bool ligature = false,
                         bool component = false);
    void replace_glyph(std::uint32_t glyph);
    void replace_glyph_inplace(std::uint32_t glyph);

    void refresh_digest();
};

// Runs the lookup over the whole buffer, forwards or (GSUB type 8) backwards.
void apply_string(Ctx& c, const ot::Lookup& lookup, std::size_t lookup_index);
// Tries the lookup's subtables at the cursor; true when one applied.
bool apply_lookup_here(Ctx& c, const ot::Lookup& lookup);

// Matches `count` further items after the cursor; fills c.positions (0 to
// count), the end (one past the last matched glyph) and the number of
// ligature components involved.
bool match_input(Ctx& c, std::size_t count, const Matcher& m, std::size_t& end, unsigned& total_components);
bool match_backtrack(Ctx& c, std::size_t count, const Matcher& m, std::size_t& start);
bool match_lookahead(Ctx& c, std::size_t count, const Matcher& m, std::size_t start, std::size_t& end);
void ligate_input(Ctx& c, std::size_t count, std::size_t match_end, unsigned total_components, std::uint32_t lig_glyph);

struct LookupRecord {
    std::uint16_t sequence_index = 0, lookup_index = 0;
};
// Applies nested lookups at the matched positions 0 to last.
void apply_records(Ctx& c, std::size_t last, std::size_t match_end, std::span<const LookupRecord> records);

}  // namespace tavrinel_shape::apply
