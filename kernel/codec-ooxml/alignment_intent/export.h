// The writer's side of the alignment intent: one export per package write.
// Preparation chooses the custom-properties part, takes a census of the
// bookmarks in use and writes the physical and inheritance rows; the
// paragraph writer then appends a row per carrier bookmark; the splice puts
// the two properties into the part once every story is written.
#pragma once

#include "codec-ooxml/alignment_intent/alignment_intent.h"
#include "tavrinel-text-model/document.h"

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace codec_ooxml::alignment_intent {

using PropertyParts = std::map<std::string, tavrinel_text_model::RawPart, std::less<>>;

inline constexpr std::string_view MEDIA_CLASH = "RTL property carrier conflicts with document media";
inline constexpr std::string_view PROPERTIES_CONTENT_TYPE =
    "application/vnd.openxmlformats-officedocument.custom-properties+xml";
inline constexpr std::string_view PROPERTIES_RELATIONSHIP =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
// The carried part plus the escaped catalogue may not pass this before any
// paragraph row is added; the rest of 2 MiB is the paragraph rows' budget.
inline constexpr std::size_t PRECHECK_BYTES = MAX_PROPERTIES_BYTES - 2'048;

struct Export {
    struct Chosen {
        std::string name;
        Properties properties;
        bool carried = false;
    };

    std::string catalogue;
    // Present when the package carries the intent.
    std::optional<Chosen> chosen;
    const tavrinel_text_model::Document* working = nullptr;
    // The paragraph rows as the part stores them: escaped once more for the
    // property value, so the splice copies them as they stand and their size
    // is what the budget counts.
    std::string rows;
    // The census: the bookmark ids and names the document itself uses. New
    // ids rise from `next_id` and new names from `name_counter`, so neither
    // can meet one given before, and only these are looked up.
    std::set<uint32_t> bookmark_ids;
    uint64_t next_id = 0;
    std::set<std::string, std::less<>> bookmark_names;
    uint64_t name_counter = 0;
    uint64_t row_budget = 0;
    bool holding_rows = false;

    bool active() const { return chosen.has_value(); }

    // Never fails: every obstacle leaves the export inactive. Without
    // `census` the caller fills `bookmark_ids` and `bookmark_names` from a
    // walk of its own over every story.
    static Export prepare(const tavrinel_text_model::Document& working, const PropertyParts& parts, bool census = true);
    // Puts the carrier into `parts`; fails only when the part's name is also
    // a media name. A carrier that cannot be written is left out silently.
    std::expected<void, std::string> splice(
        PropertyParts& parts, const std::map<std::string, tavrinel_text_model::Media, std::less<>>& media) const;
};

}  // namespace codec_ooxml::alignment_intent
