#pragma once
// Key tips for a program's visible ribbon targets: one or two characters of a
// Cyrillic alphabet, and the typed key turned into the character tips use, so
// the Russian and the Latin keyboard layout both reach them.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-ui/ui.h"

namespace tavrinel_ui::keytips {

using tavrinel_ui::ui::Id;

// Letters that are easy to tell apart on a key cap, then the digits; no Ё, З,
// Й, Щ, Ъ, Ы, Ь and no 0.
inline constexpr std::u32string_view ALPHABET = U"АБВГДЕЖИКЛМНОПРСТУФХЦЧШЭЮЯ123456789";
// Lead of a two-character tip whose label offers none.
inline constexpr char32_t FALLBACK_LEAD = U'Я';

struct Target {
    Id id;
    std::string label;  // UTF-8
};

struct Tip {
    Id id;
    std::string tip;  // UTF-8
    friend bool operator==(const Tip& a, const Tip& b) { return a.id.value == b.id.value && a.tip == b.tip; }
};

// Unique tips in target order; a target left without one is omitted. One
// character each up to ALPHABET.size() targets, two from there on.
std::vector<Tip> assign(const std::vector<Target>& targets);

// The character a typed key stands for among the tips.
char32_t normalize(char32_t typed);

}  // namespace tavrinel_ui::keytips
