#pragma once
// The glyphs of one shaping call. A pass that changes the number of glyphs
// writes an output side while it walks the input with a cursor and swaps it
// in with sync(); clusters travel with the glyphs and merge whenever glyphs
// are combined, split or reordered.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrinel_shape::buffer {

// glyph_props, low byte; the high byte is the GDEF mark attachment class.
inline constexpr std::uint16_t BASE_GLYPH = 0x02;
inline constexpr std::uint16_t LIGATURE = 0x04;
inline constexpr std::uint16_t MARK = 0x08;
inline constexpr std::uint16_t SUBSTITUTED = 0x10;
inline constexpr std::uint16_t LIGATED = 0x20;
inline constexpr std::uint16_t MULTIPLIED = 0x40;
inline constexpr std::uint16_t PRESERVE = SUBSTITUTED | LIGATED | MULTIPLIED;

// props: bits 0-4 are the general category.
inline constexpr std::uint16_t CATEGORY = 0x1F;
inline constexpr std::uint16_t IGNORABLE = 0x20;
inline constexpr std::uint16_t HIDDEN = 0x40;
inline constexpr std::uint16_t CONTINUATION = 0x80;
// High-byte flags of a format character.
inline constexpr std::uint16_t ZWJ_FLAG = 0x0100;
inline constexpr std::uint16_t ZWNJ_FLAG = 0x0200;
inline constexpr std::uint16_t SELECTOR_FLAG = 0x0400;

// scratch_flags
inline constexpr std::uint32_t HAS_FRACTION_SLASH = 0x01;
inline constexpr std::uint32_t HAS_IGNORABLES = 0x02;
inline constexpr std::uint32_t HAS_SPACE_FALLBACK = 0x04;
inline constexpr std::uint32_t HAS_ATTACHMENT = 0x08;
inline constexpr std::uint32_t HAS_CGJ = 0x10;
inline constexpr std::uint32_t HAS_BROKEN_SYLLABLE = 0x20;
inline constexpr std::uint32_t HAS_SELECTOR_FALLBACK = 0x40;
inline constexpr std::uint32_t HAS_CONTINUATIONS = 0x80;

struct Info {
    std::uint32_t codepoint = 0;  // a scalar value until glyph mapping, a glyph id after
    std::uint32_t mask = 0;
    std::uint32_t cluster = 0;  // byte offset of the source character
    std::uint32_t glyph = 0;    // nominal glyph found by normalisation
    std::uint16_t props = 0;
    std::uint16_t glyph_props = 0;
    std::uint8_t lig_props = 0;
    std::uint8_t syllable = 0;
    std::uint8_t shaper_category = 0;
    std::uint8_t shaper_position = 0;

    std::uint8_t category() const { return props & CATEGORY; }
    bool is_mark() const { return (glyph_props & MARK) != 0; }
    bool is_ignorable() const { return (props & IGNORABLE) != 0; }
    bool is_hidden() const { return (props & HIDDEN) != 0; }
    // Format characters (category Cf) carry the joiner flags.
    bool is_zwj() const { return category() == 1 && (props & ZWJ_FLAG) != 0; }
    bool is_zwnj() const { return category() == 1 && (props & ZWNJ_FLAG) != 0; }
    // Default-ignorable and not replaced by a substitution.
    bool ignorable_unsubstituted() const { return is_ignorable() && !(glyph_props & SUBSTITUTED); }
    bool is_unicode_mark() const { return category() >= 10 && category() <= 12; }
    // The modified combining class of a mark, else 0.
    std::uint8_t combining_class() const { return is_unicode_mark() ? std::uint8_t(props >> 8) : 0; }

    std::uint8_t lig_id() const { return lig_props >> 5; }
    bool is_lig_base() const { return (lig_props & 0x10) != 0; }
    // The 1-based component of the ligature this glyph belongs to; 0 for the ligature itself.
    std::uint8_t lig_comp() const { return is_lig_base() ? 0 : lig_props & 0x0F; }
    std::uint8_t lig_num_comps() const { return (glyph_props & LIGATURE) && is_lig_base() ? lig_props & 0x0F : 1; }
};

struct Position {
    std::int32_t x_advance = 0, y_advance = 0, x_offset = 0, y_offset = 0;
    std::int16_t attach_chain = 0;  // relative index of the glyph this one hangs on
    std::uint8_t attach_type = 0;   // 1 mark, 2 cursive
};

inline constexpr std::uint8_t ATTACH_MARK = 1;
inline constexpr std::uint8_t ATTACH_CURSIVE = 2;

class Buffer {
  public:
    explicit Buffer(std::size_t initial_length = 0) { set_limits(initial_length); }

    // max_len and max_ops follow from the number of characters shaped.
    void set_limits(std::size_t initial_length);

    std::vector<Info> info;
    std::vector<Position> pos;
    std::vector<Info> out_info;  // meaningful up to out_len while a pass is open
    std::uint32_t context[2][5] = {};
    std::uint8_t context_len[2] = {};
    std::size_t len = 0;
    std::size_t idx = 0;
    std::size_t out_len = 0;
    std::size_t max_len = 0;
    std::int32_t max_ops = 0;
    std::uint32_t scratch_flags = 0;
    std::uint32_t script = 0;
    bool have_output = false;
    bool successful = true;
    bool direction = false;  // right-to-left
    std::uint8_t next_lig_serial = 0;

    Info& cur() { return info[idx]; }
    const Info& cur() const { return info[idx]; }
    // The side backtracking reads: the output during a pass, else the input.
    Info& back(std::size_t i) { return have_output ? out_info[i] : info[i]; }
    const Info& back(std::size_t i) const { return have_output ? out_info[i] : info[i]; }
    std::size_t backtrack_len() const { return have_output ? out_len : idx; }
    std::size_t lookahead_len() const { return len - idx; }

    // Appends one character (set-up only).
    void add(std::uint32_t codepoint, std::uint32_t cluster, std::uint32_t mask);
    void reset_positions();

    // Empties the buffer for another run, keeping its storage.
    void clear();
    void clear_output();
    void next_glyph() {
        if (have_output) {
            if (!make_room(1)) return;
            out_info[out_len++] = info[idx];
        }
        ++idx;
    }
    void next_glyphs(std::size_t n);
    void replace_glyph(std::uint32_t glyph);
    std::size_t output_glyph(std::uint32_t glyph);
    void output_info(const Info& i);
    void replace_glyphs(std::size_t n, const std::uint32_t* glyphs, std::size_t count);
    void delete_glyph();
    void skip_glyph() { ++idx; }
    void merge_clusters(std::size_t start, std::size_t end);
    void merge_out_clusters(std::size_t start, std::size_t end);
    void reverse_range(std::size_t start, std::size_t end);
    void reverse() { reverse_range(0, len); }
    void sync();
    bool move_to(std::size_t i);

    // Charges the operation budget; false once it is spent.
    bool charge(std::int64_t n);

  private:
    // The room check of every output: false (and unsuccessful) past max_len.
    bool make_room(std::size_t produced) {
        if (out_len + produced > max_len) {
            successful = false;
            return false;
        }
        if (out_info.size() < out_len + produced) grow_output(out_len + produced);
        return true;
    }
    void grow_output(std::size_t size);
};

}  // namespace tavrinel_shape::buffer
