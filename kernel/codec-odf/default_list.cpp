/*
 * Builds the default list and recognises it again by comparing a definition with a freshly built
 * one. Both sides use default_list, so a change to any property there also changes which lists
 * is_default_list accepts.
 */
#include "codec-odf/default_list.h"

#include <string>

namespace codec_odf {

using tavrinel_text_model::numbering::AbstractNum;
using tavrinel_text_model::numbering::Level;
using tavrinel_text_model::numbering::NumFormat;
using tavrinel_text_model::numbering::Suffix;

namespace {

// ODF's ten; the tenth's placeholder is "%0".
constexpr std::uint8_t LEVELS = 10;
constexpr std::int64_t QUARTER_INCH = 228600;  // EMU

}  // namespace

AbstractNum default_list() {
    AbstractNum abstract;
    for (std::uint8_t i = 0; i < LEVELS; ++i) {
        Level level;
        level.format = NumFormat::Decimal;
        level.start = 1;
        // Placeholders count from one while levels count from zero: level 0 gives "%1.", level 8
        // "%9.", and level 9 wraps to "%0.".
        level.text = "%" + std::to_string((i + 1) % 10) + ".";
        level.suffix = Suffix::Tab;
        // From 228600 EMU at level 0 to 2286000, two and a half inches, at level 9.
        level.para_props.indent_left = tavrinel_core::units::Length{(i + 1) * QUARTER_INCH};
        level.para_props.indent_first = tavrinel_core::units::Length{0};
        abstract.levels.emplace(i, std::move(level));
    }
    return abstract;
}

// An unknown number or a missing definition gives false.
bool is_default_list(const tavrinel_text_model::numbering::NumberingDefs& defs, std::uint32_t num) {
    auto instance = defs.nums.find(num);
    if (instance == defs.nums.end() || instance->second.outline || !instance->second.start_overrides.empty() ||
        !instance->second.level_overrides.empty())
        return false;
    auto abstract = defs.abstracts.find(instance->second.abstract_id);
    // Built once: a save asks for each list it opens.
    static const AbstractNum DEFAULT = default_list();
    return abstract != defs.abstracts.end() && abstract->second == DEFAULT;
}

}  // namespace codec_odf
