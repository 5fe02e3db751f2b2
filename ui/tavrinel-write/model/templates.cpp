#include "tavrinel-write/model/templates.h"

#include <array>

namespace tavrinel_write::templates {

// The packages, in the catalogue's order (made by tools/templates/make.py).
extern const std::span<const std::uint8_t> PACKAGES[TEMPLATE_COUNT];

namespace {

constexpr const auto& rows = tavrinel_broker::builtin_templates::WRITE;

struct Accepted {
    std::string_view id;
    std::size_t row;
};

constexpr std::size_t row_of(std::string_view id) {
    for (std::size_t i = 0; i < TEMPLATE_COUNT; ++i)
        if (rows[i].id == id) return i;
    return TEMPLATE_COUNT;
}

// The 30 ids and the older names callers still give, each with its catalogue row.
constexpr std::array<Accepted, TEMPLATE_COUNT + 2> accepted = [] {
    std::array<Accepted, TEMPLATE_COUNT + 2> out{};
    for (std::size_t i = 0; i < TEMPLATE_COUNT; ++i) out[i] = {rows[i].id, i};
    out[TEMPLATE_COUNT] = {"meeting-notes", row_of("meeting-minutes")};
    out[TEMPLATE_COUNT + 1] = {"technical-spec-a4", row_of("terms-of-reference-a4")};
    return out;
}();

static_assert(row_of("meeting-minutes") < TEMPLATE_COUNT && row_of("terms-of-reference-a4") < TEMPLATE_COUNT);

}  // namespace

std::span<const CatalogueRow> catalogue() {
    return rows;
}

std::optional<CatalogueRow> row(std::string_view id) {
    // Lengths first: most texts are refused without a byte compared.
    for (const Accepted& a : accepted)
        if (a.id.size() == id.size() && a.id == id) return rows[a.row];
    return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> bytes(std::string_view id) {
    for (const Accepted& a : accepted)
        if (a.id.size() == id.size() && a.id == id) return PACKAGES[a.row];
    return std::nullopt;
}

}  // namespace tavrinel_write::templates
