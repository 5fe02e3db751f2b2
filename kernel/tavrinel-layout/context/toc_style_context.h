#pragma once
// Which inlines lie inside the result of a table-of-contents field: there the
// runs' character style does not apply, so entries look as their paragraph
// styles and direct formatting say (a hyperlink style on an entry shows no
// colour or underline).
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-text-model/content.h"

namespace tavrinel_text_model {
struct Document;
}

namespace tavrinel_layout::toc_style_context {

using tavrinel_text_model::Block;
using tavrinel_text_model::CharProps;
using tavrinel_text_model::Paragraph;

// The given properties, or a copy without the character style.
class TocProps {
  public:
    static TocProps borrowed(const CharProps& given) {
        TocProps p;
        p.given_ = &given;
        return p;
    }
    static TocProps copied(CharProps owned) {
        TocProps p;
        p.owned_ = std::move(owned);
        return p;
    }
    const CharProps& get() const { return owned_ ? *owned_ : *given_; }
    bool owned() const { return owned_.has_value(); }

  private:
    TocProps() = default;
    const CharProps* given_ = nullptr;
    std::optional<CharProps> owned_;
};

class TocStyleContext {
  public:
    using Range = std::pair<std::size_t, std::size_t>;  // inline indices [start, end)

    // Every story of the document, in the order the driver indexes them.
    static TocStyleContext build(const tavrinel_text_model::Document& doc);

    // Appends the paragraphs of the blocks in document order, table cells
    // included; text boxes are indexed at once as stories of their own.
    void paragraphs(const std::vector<Block>& blocks, std::vector<const Paragraph*>& out);
    void index_story(const std::vector<const Paragraph*>& story);
    TocProps props(const Paragraph& paragraph, std::size_t inline_index, const CharProps& given) const;

    // Sorted, disjoint and non-adjacent; nothing for a paragraph outside any result.
    const std::vector<Range>* ranges(const Paragraph& paragraph) const;

  private:
    void story_of(const std::vector<Block>& blocks);

    std::unordered_map<const Paragraph*, std::vector<Range>> map_;
};

}  // namespace tavrinel_layout::toc_style_context
