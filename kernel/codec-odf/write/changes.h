// Tracked changes and fields of a paragraph, which the model keeps as paired
// marker inlines, matched up for ODF's change regions and field elements.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-text-model/content.h"

namespace codec_odf::write {

// One change region inside a paragraph.
struct RevisionSpan {
    tavrinel_text_model::Revision revision;
    // The start marker, or the page or column break, the region follows;
    // nothing when it carries on from an earlier paragraph.
    std::optional<std::size_t> from;
    // The end marker, or the break, the region stops before; nothing when it
    // stays open past the paragraph's end.
    std::optional<std::size_t> to;
    bool operator==(const RevisionSpan&) const = default;
};

struct RevisionPairs {
    std::vector<RevisionSpan> spans;                  // in the order they open
    std::vector<tavrinel_text_model::Revision> open;  // still open at the end, outermost first
    std::vector<std::size_t> dropped;                 // end markers matching no open change
    bool operator==(const RevisionPairs&) const = default;
};

// Pairs each end marker with the latest open start of the same kind and id,
// whether innermost or not, so that every change that balances keeps its
// marks. `carried` are the changes still open after the story's previous
// paragraph (its `open`), outermost first. A page or column break, where the
// paragraph is split, ends every open region before it and opens it again
// after it.
RevisionPairs revision_pairs(std::span<const tavrinel_text_model::Inline> inlines,
                             std::span<const tavrinel_text_model::Revision> carried = {});

// `OdfField::valid` of the last fields asked, found again by their content:
// a long document repeats the same few fields, and the check walks the
// whole field.
class FieldValidity {
  public:
    bool operator()(const tavrinel_text_model::fields::OdfField& field);

  private:
    std::array<std::optional<std::pair<tavrinel_text_model::fields::OdfField, bool>>, 4> memo_;
    std::size_t next_ = 0;
};

// Field begin index to (separator index, end index) for each field that can
// be written as a native ODF field: a preserved field that passes its
// validity check, one separator, and a result of text runs all formatted
// alike, with no page or column break inside. The check is asked of
// `validity` when one is given.
std::map<std::size_t, std::pair<std::size_t, std::size_t>> odf_field_regions(
    std::span<const tavrinel_text_model::Inline> inlines, FieldValidity* validity = nullptr);

// The rendered "text:changed-region" elements of a story in one
// "text:tracked-changes" element; empty for none, unless `tracking` is on:
// the body's element then says so even before any change.
std::string tracked_changes(std::span<const std::string> regions, bool tracking = false);

}  // namespace codec_odf::write
