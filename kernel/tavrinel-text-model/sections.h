// Sections: the body blocks under one page set-up, with their headers and
// footers, and the column geometry of the page.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tavrinel-text-model/content.h"
#include "tavrinel-text-model/numbering.h"

namespace tavrinel_text_model {

enum class SectionStart : std::uint8_t { NextPage, Continuous, NextColumn, EvenPage, OddPage };

// Absent lists and empty lists differ: absent means no header of that kind.
struct HeaderFooterSet {
    std::optional<std::vector<Block>> default_page;
    std::optional<std::vector<Block>> first_page;
    std::optional<std::vector<Block>> even_page;

    // The list that serves a page: `first` is the section's first page.
    const std::vector<Block>* for_page(bool first, bool even, bool title_page) const;
    bool operator==(const HeaderFooterSet&) const = default;
};

struct SectionProps {
    Length page_width{7772400};    // 8.5 in
    Length page_height{10058400};  // 11 in
    Length margin_top{914400};
    Length margin_right{914400};
    Length margin_bottom{914400};
    Length margin_left{914400};
    Length header_distance{457200};
    Length footer_distance{457200};
    Length gutter{0};
    std::uint16_t columns = 1;
    Length column_spacing{457200};
    bool column_separator = false;
    SectionStart start = SectionStart::NextPage;
    bool landscape = false;
    std::optional<numbering::NumFormat> page_number_format;
    std::optional<std::uint32_t> page_number_start;

    // A column is never narrower than this (0.1 in), whatever the margins say.
    static constexpr std::int64_t MIN_COLUMN_WIDTH = 91440;

    Length column_width() const;
    Length column_left(std::uint16_t index) const;
    bool operator==(const SectionProps&) const = default;
};

struct Section {
    SectionProps props;
    std::vector<Block> blocks;
    HeaderFooterSet headers;
    HeaderFooterSet footers;
    bool title_page = false;
    bool operator==(const Section&) const = default;
};

}  // namespace tavrinel_text_model
