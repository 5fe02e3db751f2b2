// Heading outline numbering through DOCX. The model's outline (a base
// instance that carries the heading numbers, and variants linked to it that
// restart or override a level) has no WordprocessingML form: the writer's
// preparation turns it into abstract definitions whose levels link heading
// styles, and reading finds the bases again from those links and re-points
// headings that use restarted or overridden copies of a base to variants.
#pragma once

#include "tavrinel-text-model/document.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace codec_ooxml::outline {

// A free id in a map keyed by 32-bit ids: 1 for an empty map, else one past
// the largest, else the smallest free one from 1; none when all are taken.
template <class Map>
std::optional<uint32_t> unused_id(const Map& map) {
    if (map.empty()) return 1;
    const uint32_t largest = map.rbegin()->first;
    if (largest < std::numeric_limits<uint32_t>::max()) return largest + 1;
    uint32_t candidate = 1;
    for (const auto& [id, value] : map) {
        if (id < candidate) continue;
        if (id > candidate) return candidate;
        if (candidate == std::numeric_limits<uint32_t>::max()) return std::nullopt;
        ++candidate;
    }
    return candidate;
}

// (instance id, level index) pairs whose start override a story has used.
using Seen = std::set<std::pair<uint32_t, uint8_t>>;

struct OutlineRead {
    const tavrinel_text_model::styles::StyleSheet& styles;
    tavrinel_text_model::numbering::NumberingDefs& numbering;
    const std::set<uint32_t>& bases;
    // (base, instance used, level, restart) -> the variant made for it.
    std::map<std::tuple<uint32_t, uint32_t, uint8_t, bool>, uint32_t> variants;
    // The style layers merged once per style: every paragraph is resolved twice.
    tavrinel_text_model::styles::CascadeCache cascade;
    // What a paragraph style alone gives the two properties the walk reads,
    // by style: a paragraph's own settings, when it has them, replace these.
    struct StyleOutline {
        std::optional<tavrinel_text_model::styles::NumRef> numbering;
        std::optional<uint8_t> outline_level;
    };
    std::map<std::optional<std::string>, StyleOutline> style_outlines = {};

    void blocks(std::vector<tavrinel_text_model::Block>& list, Seen& seen);
    void paragraph(tavrinel_text_model::Paragraph& paragraph, Seen& seen);
    const StyleOutline& style_outline(const std::optional<std::string>& style);
};

// Rebuilds the outline links of a document just read. Cannot fail.
void read(tavrinel_text_model::Document& document);

// The paragraph style a level of a base links: the file's own, or one made
// when a heading with no style first needs it (`ready` false until then).
struct LevelStyle {
    std::string id;
    bool ready = false;
    uint32_t abstract = 0;  // the base's own definition
};

struct OutlineWrite {
    tavrinel_text_model::styles::StyleSheet& styles;
    tavrinel_text_model::numbering::NumberingDefs& numbering;
    std::map<std::pair<uint32_t, uint8_t>, LevelStyle>& level_styles;
    // (base, level, the paragraph's outline level) -> derived style.
    std::map<std::tuple<uint32_t, uint8_t, uint8_t>, std::string> derived;

    void blocks(std::vector<tavrinel_text_model::Block>& list);
    void paragraph(tavrinel_text_model::Paragraph& paragraph);
    // The level's style, made and linked on first use.
    const std::string& level_style(uint32_t base, uint8_t level, LevelStyle& style);
};

// What the DOCX writer writes: the caller's document itself when it has no
// outline, else a prepared copy.
class Prepared {
  public:
    explicit Prepared(const tavrinel_text_model::Document& same) : document_(&same) {}
    explicit Prepared(std::unique_ptr<tavrinel_text_model::Document> copy)
        : document_(copy.get()), owned_(std::move(copy)) {}

    const tavrinel_text_model::Document& document() const { return *document_; }
    bool copied() const { return owned_ != nullptr; }

  private:
    const tavrinel_text_model::Document* document_;
    std::unique_ptr<tavrinel_text_model::Document> owned_;
};

Prepared for_docx(const tavrinel_text_model::Document& document);

}  // namespace codec_ooxml::outline
