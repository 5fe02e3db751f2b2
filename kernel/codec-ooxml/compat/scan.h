// Counting the features of a DOCX package that the compatibility report
// compares between a file and its rewrite. The scan never fails: whatever
// cannot be read simply counts nothing.
#pragma once

#include "codec-ooxml/compat/kinds.h"
#include "tavrinel-xml/element.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace codec_ooxml::compat {

struct Scan {
    std::array<uint64_t, KIND_COUNT> counts{};
    std::bitset<KIND_COUNT> in_runs{};
    std::array<std::optional<std::string>, KIND_COUNT> samples{};
    std::optional<std::string> application{};

    bool operator==(const Scan&) const = default;
};

// Element name to the rows it may count for, in row order.
using KindIndex = std::unordered_map<std::string_view, std::vector<uint8_t>>;

KindIndex build_index();

struct Walk {
    std::vector<const tavrinel_xml::Element*> stack;
    const KindIndex& index;
    Scan& scan;
    const std::set<std::string, std::less<>>& used_styles;
    PartRole role;

    void visit(const tavrinel_xml::Element& element);

  private:
    void count(const tavrinel_xml::Element& element);
    void take_sample(std::size_t kind, const tavrinel_xml::Element& element);
};

Scan scan(std::span<const uint8_t> package);

// The text a paragraph shows: its runs' text, a space per tab; deleted text,
// field codes and fallback content left out.
std::string paragraph_text(const tavrinel_xml::Element& paragraph);

// White space runs folded to one space, cut to 48 characters; nothing when
// no text is left.
std::optional<std::string> sample_of(std::string_view text);

}  // namespace codec_ooxml::compat
