/*
 * Gathers a set of package parts, with all they lead to, into one immutable Drawing that copies of
 * a workbook can share. collect does the walk; read and read_related only choose the starting
 * parts from a part's relationships and wrap the result. Package errors pass through as ReadError,
 * while an absent part is no error.
 */
#include "tavrinel-calc-xlsx/package/groups.h"
#include "tavrinel-xml/forbidden.h"

#include <deque>
#include <memory>
#include <set>

#include "tavrinel-base/ascii.h"

namespace tavrinel_calc_xlsx::drawing {

namespace opc = codec_ooxml::opc;

// `text` looks into `bytes`, so the mended copy is made in full before assign overwrites them. The
// part may grow: U+FFFD takes three bytes in UTF-8, so one control byte adds two.
void mend_forbidden(std::vector<std::uint8_t>& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!tavrinel_xml::holds_forbidden_characters(text)) return;
    const std::string mended = tavrinel_xml::without_forbidden_characters(text);
    bytes.assign(mended.begin(), mended.end());
}

Result<std::vector<Part>> collect(const opc::Package& package, std::span<const std::string> names,
                                  const ContentTypes& types) {
    std::vector<Part> out;
    // Lower-case names of parts already tried; this is also what ends the walk when parts refer to
    // each other in a circle.
    std::set<std::string, std::less<>> seen;
    std::deque<std::string> queue(names.begin(), names.end());
    std::uint64_t total = 0;
    while (!queue.empty()) {
        std::string name = std::move(queue.front());
        queue.pop_front();
        // Marked before it is read, so a missing name is tried once.
        if (!seen.insert(tavrinel_base::ascii::to_lower(name)).second) continue;
        auto bytes = package.part(name);
        if (!bytes) return std::unexpected(ReadError::of(bytes.error()));
        if (!*bytes) continue;
        total += (*bytes)->size();
        // A group of exactly 268435456 bytes passes and one byte more fails. The sizes are those
        // before mending.
        if (total > GROUP_CAP) return std::unexpected(ReadError{ReadError::Kind::GroupLimit, std::string(GROUP_LIMIT)});
        std::string content_type = types.of(name);
        // A .vml part is mended by its name, whatever its content type. Other binary parts such as
        // images must not be touched.
        if (content_type.ends_with("xml") || name.ends_with(".vml")) mend_forbidden(**bytes);
        // The name is copied, not moved, because its relationships are looked up by it below.
        out.push_back(Part{name, std::move(**bytes), std::move(content_type)});
        std::string rels_part = opc::rels_name(name);
        auto rels_bytes = package.part(rels_part);
        if (!rels_bytes) return std::unexpected(ReadError::of(rels_bytes.error()));
        if (!*rels_bytes) continue;
        // Marked as seen so that a relationship pointing at this part cannot add it a second time.
        seen.insert(tavrinel_base::ascii::to_lower(rels_part));
        out.push_back(Part{std::move(rels_part), std::move(**rels_bytes), std::string(RELATIONSHIPS_TYPE)});
        auto rels = package.rels(name);
        if (!rels) return std::unexpected(ReadError::of(rels.error()));
        for (auto& rel : *rels)
            if (!rel.external) queue.push_back(std::move(rel.target));
    }
    return out;
}

Result<SharedDrawing> read(const opc::Package& package, std::string_view sheet_part, const ContentTypes& types) {
    auto rels = package.rels(sheet_part);
    if (!rels) return std::unexpected(ReadError::of(rels.error()));
    for (const auto& rel : *rels) {
        if (rel.external || !rel.type.ends_with("/drawing")) continue;
        const std::string start[] = {rel.target};
        auto parts = collect(package, start, types);
        if (!parts) return std::unexpected(std::move(parts).error());
        // Empty only when the start part itself is missing, since a start part that is found goes
        // in first.
        if (parts->empty()) return nullptr;
        return std::make_shared<const Drawing>(Drawing{rel.target, std::move(*parts)});
    }
    return nullptr;
}

Result<SharedDrawing> read_related(const opc::Package& package, std::string_view part, const ContentTypes& types,
                                   std::string_view suffix) {
    auto rels = package.rels(part);
    if (!rels) return std::unexpected(ReadError::of(rels.error()));
    std::vector<std::string> targets;
    for (const auto& rel : *rels)
        if (!rel.external && rel.type.ends_with(suffix)) targets.push_back(rel.target);
    if (targets.empty()) return nullptr;
    auto parts = collect(package, targets, types);
    if (!parts) return std::unexpected(std::move(parts).error());
    // The name keeps repeated targets although collect reads each once: two relationships to "a"
    // give the name "a|a" and one part.
    return std::make_shared<const Drawing>(Drawing{join_names(targets), std::move(*parts)});
}

std::string join_names(std::span<const std::string> names) {
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty()) out += '|';
        out += n;
    }
    return out;
}

}  // namespace tavrinel_calc_xlsx::drawing
