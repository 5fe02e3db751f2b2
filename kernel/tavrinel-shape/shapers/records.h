#pragma once
// The hook records of the shapers. The default shaper has no hooks; the
// complex shapers plug theirs in here as they are built.
#include "tavrinel-shape/plan.h"

namespace tavrinel_shape::shapers {

extern const plan::Shaper DEFAULT_SHAPER;
extern const plan::Shaper ARABIC_SHAPER;
extern const plan::Shaper HANGUL_SHAPER;
extern const plan::Shaper HEBREW_SHAPER;
extern const plan::Shaper INDIC_SHAPER;
extern const plan::Shaper KHMER_SHAPER;
extern const plan::Shaper MYANMAR_SHAPER;
extern const plan::Shaper ZAWGYI_SHAPER;
extern const plan::Shaper THAI_SHAPER;
extern const plan::Shaper UNIVERSAL_SHAPER;

// The shaper for a script, given the script tag GSUB chose (if any).
const plan::Shaper& choose(std::optional<Tag> script, std::optional<Tag> gsub_script);

}  // namespace tavrinel_shape::shapers
