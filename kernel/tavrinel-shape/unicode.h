#pragma once
// The Unicode property word of each glyph, grapheme continuations, and the
// native direction of a run's script.
#include <cstdint>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/tag.h"

namespace tavrinel_shape::unicode {

// General category numbers as the Unicode library gives them.
enum Category : std::uint8_t {
    Cc,
    Cf,
    Cn,
    Co,
    Cs,
    Ll,
    Lm,
    Lo,
    Lt,
    Lu,
    Mc,
    Me,
    Mn,
    Nd,
    Nl,
    No,
    Pc,
    Pd,
    Pe,
    Pf,
    Pi,
    Po,
    Ps,
    Sc,
    Sk,
    Sm,
    So,
    Zl,
    Zp,
    Zs,
};

// Cn for anything that is not a scalar value.
std::uint8_t general_category(std::uint32_t u);
// The canonical combining class with the shaper's reordering changes.
std::uint8_t modified_class(std::uint32_t u);
bool is_default_ignorable(std::uint32_t u);
// False when u has no canonical decomposition; true may still find none.
bool may_decompose(std::uint32_t u);
// False when no canonical composition has u as its second character.
bool may_compose_after(std::uint32_t u);

inline bool is_mark_category(std::uint8_t gc) {
    return gc >= Mc && gc <= Mn;
}
inline bool is_letter_category(std::uint8_t gc) {
    return gc >= Ll && gc <= Lu;
}

void init_props(buffer::Info& info, std::uint32_t& scratch_flags);

enum class Direction : std::uint8_t { LeftToRight = 0, RightToLeft = 1, Either = 2 };
Direction script_rtl(Tag script);

// Sets the properties of every glyph, marks grapheme continuations and
// gives each grapheme one cluster.
void set_properties(buffer::Buffer& b);

// Turns the run into its script's own direction, keeping graphemes intact.
void ensure_native_direction(buffer::Buffer& b, bool has_script, Tag script);

}  // namespace tavrinel_shape::unicode
