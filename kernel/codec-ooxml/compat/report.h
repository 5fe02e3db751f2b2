// What a save as DOCX keeps, shows simplified or loses of one DOCX file: the
// file's scan against the scan of its rewrite, kind by kind.
#pragma once

#include "codec-ooxml/compat/kinds.h"
#include "codec-ooxml/compat/scan.h"
#include "codec-ooxml/docx/docx.h"
#include "tavrinel-text-model/document.h"

#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codec_ooxml::compat {

enum class Outcome : uint8_t { Unchanged = 0, Simplified = 1, Lost = 2 };

std::string_view group_title(Outcome outcome);

// The Russian word for n of the unit: one, few or many.
std::string_view unit_word(Unit unit, uint64_t n);

struct Item {
    std::string_view key;
    std::string_view label;
    std::string_view markup;
    std::string note;
    std::optional<std::string> sample;
    uint64_t found = 0;
    uint64_t kept = 0;
    Outcome outcome = Outcome::Unchanged;
    Unit unit = Unit::Places;

    // "12 абзацев"; empty for a kind told without an amount.
    std::string amount() const;
    // Lost, and content rather than formatting or settings.
    bool is_content_loss() const;

    bool operator==(const Item&) const = default;
};

struct Report {
    std::vector<Item> items;
    std::optional<std::string> source_app;

    uint64_t lost_count() const;
    uint64_t simplified_count() const;
    bool is_clean() const { return lost_count() == 0 && simplified_count() == 0; }

    auto group(Outcome outcome) const {
        return items | std::views::filter([outcome](const Item& i) { return i.outcome == outcome; });
    }

    std::string to_text(std::string_view title) const;

    bool operator==(const Report&) const = default;
};

// Pictures kept on save but not drawn as they are: metafiles shown by the
// bitmap they carry, and pictures of a format no decoder reads, shown as a
// frame with their name. One item each, counted by media part.
inline constexpr std::string_view PICTURE_COPY_KEY = "pictures-bitmap-copy";
inline constexpr std::string_view PICTURE_FRAME_KEY = "pictures-frame";
void add_picture_items(Report& report, const tavrinel_text_model::Document& document);

// The comparison of two scans; what `report_for` does once both are made.
Report compare(const Scan& source, const Scan& copy);

// `source` is the plain package the document was read from.
Report report_for(std::span<const uint8_t> source, const tavrinel_text_model::Document& document);

docx::Result<Report> report(std::span<const uint8_t> source);

}  // namespace codec_ooxml::compat
