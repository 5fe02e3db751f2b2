/*
 * Opens a ZIP archive as an OOXML package and serves its parts by a folded name. `open` builds an
 * index from lookup key to exact entry name, and `has`, `part` and `part_again` go through it,
 * while `checked_part` scans the entries itself to notice names that fold together. `rels` reads a
 * relationships part through `part` and resolves the internal targets against the source's folder.
 * An absent part is an empty optional, and failures come back as `PackageError`. The list of
 * damaged names is the state that reading changes here, and it is kept under a lock.
 */
#include "codec-ooxml/package/opc.h"

#include "codec-ooxml/xml/xml.h"

#include <algorithm>

namespace codec_ooxml::opc {

using tavrinel_archive::zip::ZipArchive;
using tavrinel_archive::zip::ZipError;

std::string PackageError::display() const {
    switch (kind) {
        case Kind::Open:
            return "ZIP: " + zip.display();
        case Kind::Extract:
            return name + ": " + zip.display();
        case Kind::Ambiguous:
            return "Неоднозначная часть пакета / Ambiguous package part: " + name;
        case Kind::MissingEntry:
            return "Проверяемой записи ZIP нет / Missing checked ZIP entry";
        case Kind::Relationships:
            return name + ": " + xml.display();
    }
    return {};
}

// Bytes outside "A" to "Z" pass unchanged, so names with other letters match only when those bytes
// are equal. "/Word/Document.XML" gives "word/document.xml".
std::string lookup_key(std::string_view name) {
    while (name.starts_with('/')) name.remove_prefix(1);
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// From base "a/b", the target "../c.xml?x" loses "?x", ".." drops "b", and the result is
// "a/c.xml". The target "/c.xml" ignores the base and gives "c.xml".
std::string resolve(std::string_view base, std::string_view target) {
    target = target.substr(0, target.find_first_of("?#"));
    std::vector<std::string_view> segments;
    auto push = [&](std::string_view segment) {
        if (segment.empty() || segment == ".") return;
        if (segment == "..") {
            // A ".." above the top is dropped, so the result cannot climb out of the package.
            if (!segments.empty()) segments.pop_back();
            return;
        }
        segments.push_back(segment);
    };
    auto split = [](std::string_view text, auto&& each) {
        while (true) {
            const auto slash = text.find('/');
            each(text.substr(0, slash));
            if (slash == std::string_view::npos) return;
            text.remove_prefix(slash + 1);
        }
    };
    if (!target.starts_with('/'))
        split(base, [&](std::string_view s) {
            // Dots in the base are kept as they are; only the target's segments are interpreted.
            if (!s.empty()) segments.push_back(s);
        });
    split(target, push);
    std::string out;
    for (std::string_view s : segments) {
        if (!out.empty()) out += '/';
        out += s;
    }
    return out;
}

namespace {

// A name without a slash has an empty folder. Leading slashes go first, so "/a.xml" also counts as
// lying at the top.
std::pair<std::string_view, std::string_view> split_source(std::string_view source) {
    while (source.starts_with('/')) source.remove_prefix(1);
    const auto slash = source.rfind('/');
    if (slash == std::string_view::npos) return {std::string_view(), source};
    return {source.substr(0, slash), source.substr(slash + 1)};
}

PackageError extract_error(std::string_view name, ZipError zip) {
    return PackageError{.kind = PackageError::Kind::Extract, .name = std::string(name), .zip = std::move(zip)};
}

}  // namespace

// "word/document.xml" gives "word/_rels/document.xml.rels", and the empty source gives
// "_rels/.rels".
std::string rels_name(std::string_view source) {
    const auto [folder, file] = split_source(source);
    if (folder.empty()) return "_rels/" + std::string(file) + ".rels";
    return std::string(folder) + "/_rels/" + std::string(file) + ".rels";
}

Result<Package> Package::open(std::span<const uint8_t> bytes) {
    return open(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

Result<Package> Package::open(std::vector<uint8_t> bytes) {
    // The archive borrows the bytes, so they move into their final place first.
    auto owned = std::make_unique<std::vector<uint8_t>>(std::move(bytes));
    auto archive = ZipArchive::open(*owned);
    const bool recovered = !archive;
    // A failed open gets a second try that looks for the entries themselves. If that fails too,
    // the error reported is the one from the first try.
    if (!archive) {
        auto recovered = ZipArchive::recover(*owned);
        if (!recovered) return std::unexpected(PackageError{.kind = PackageError::Kind::Open, .zip = archive.error()});
        archive = std::move(recovered);
    }
    auto state = std::unique_ptr<State>(new State{.bytes = std::move(*owned),
                                                  .archive = std::move(*archive),
                                                  .index = {},
                                                  .damaged_lock = {},
                                                  .damaged = {},
                                                  .recovered = recovered});
    // The vector's buffer did not move, so the archive's view stays valid.
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(state->archive.entries().size());
    for (const auto& entry : state->archive.entries()) pairs.emplace_back(lookup_key(entry.name), entry.name);
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of several entries that fold to one key the last in archive order wins: the stable sort
    // keeps their order and each assignment replaces the one before.
    for (auto& [key, name] : pairs) state->index.insert_or_assign(std::move(key), std::move(name));
    return Package(std::move(state));
}

bool Package::has(std::string_view name) const {
    return state_->index.contains(lookup_key(name));
}

Result<std::optional<std::vector<uint8_t>>> Package::part(std::string_view name) const {
    const auto found = state_->index.find(lookup_key(name));
    if (found == state_->index.end()) return std::nullopt;
    const auto* entry = state_->archive.find(found->second);
    // The index holds names only, so the entry is looked up again by its exact name.
    if (!entry) return std::nullopt;
    auto bytes = state_->archive.read(*entry, PART_CAP);
    // Only a checksum mismatch is forgiven. Other errors, and a second read that fails, end as an
    // `Extract` error below.
    if (!bytes && bytes.error().kind == ZipError::Kind::CrcMismatch) {
        bytes = state_->archive.read_unchecked(*entry, PART_CAP);
        if (bytes) {
            // This method is const and yet changes the shared list, so the lock orders concurrent
            // callers. The search keeps a part that is read twice from being listed twice.
            std::lock_guard lock(state_->damaged_lock);
            if (std::ranges::find(state_->damaged, entry->name) == state_->damaged.end())
                state_->damaged.push_back(entry->name);
        }
    }
    if (!bytes) return std::unexpected(extract_error(entry->name, std::move(bytes).error()));
    return std::move(*bytes);
}

Result<std::optional<std::vector<uint8_t>>> Package::part_again(std::string_view name,
                                                                std::span<const uint8_t> checked) const {
    // A name checked_part took has one entry under its key and a matching
    // CRC-32, so `part` would find that entry and unpack these bytes.
    const auto found = state_->index.find(lookup_key(name));
    if (found == state_->index.end()) return std::nullopt;
    const auto* entry = state_->archive.find(found->second);
    if (!entry) return std::nullopt;
    // The charge uses the size of the bytes given, under the same cap as `part`. A refusal is
    // reported just as a failed extraction would be.
    if (auto charged = state_->archive.charge(*entry, PART_CAP, checked.size()); !charged)
        return std::unexpected(extract_error(entry->name, std::move(charged).error()));
    return std::vector<uint8_t>(checked.begin(), checked.end());
}

Result<std::optional<CheckedPart>> Package::checked_part(std::string_view name, uint64_t cap) const {
    const std::string key = lookup_key(name);
    const tavrinel_archive::zip::Entry* match = nullptr;
    // The index keeps one name per key and so cannot show a clash. The scan goes through all
    // entries and fails at the second match, even if both names are identical.
    for (const auto& entry : state_->archive.entries()) {
        if (lookup_key(entry.name) != key) continue;
        if (match)
            return std::unexpected(PackageError{.kind = PackageError::Kind::Ambiguous, .name = std::string(name)});
        match = &entry;
    }
    if (!match) return std::nullopt;
    const auto* entry = state_->archive.find(match->name);
    if (!entry) return std::unexpected(PackageError{.kind = PackageError::Kind::MissingEntry});
    // There is no unchecked second read here, so a CRC mismatch comes back as an error and the
    // name is not added to `damaged`.
    auto bytes = state_->archive.read(*entry, cap);
    if (!bytes) return std::unexpected(extract_error(entry->name, std::move(bytes).error()));
    return CheckedPart{.name = entry->name, .bytes = std::move(*bytes)};
}

Result<std::vector<Relationship>> Package::rels(std::string_view source) const {
    const std::string rels_part = rels_name(source);
    auto bytes = part(rels_part);
    if (!bytes) return std::unexpected(std::move(bytes).error());
    // A part without a relationships part has no relationships, which is an ordinary result and
    // not an error.
    if (!*bytes) return std::vector<Relationship>{};
    auto root = xml::parse(std::span<const uint8_t>(**bytes));
    if (!root)
        return std::unexpected(
            PackageError{.kind = PackageError::Kind::Relationships, .name = rels_part, .xml = root.error()});
    const std::string_view folder = split_source(source).first;
    std::vector<Relationship> out;
    for (const auto& child : root->elements()) {
        // Matching the end of the name accepts a prefixed element as well. An element without a
        // target or an id is skipped without failing the whole list.
        if (!child.name.ends_with("Relationship")) continue;
        const auto target = child.attr("Target");
        const auto id = child.attr("Id");
        if (!target || !id) continue;
        Relationship rel{
            .identifier = std::string(*id), .type = std::string(child.attr("Type").value_or("")), .target = {}};
        rel.external = child.attr("TargetMode") == "External";
        // An external target is not a part name, so it keeps its "?" and "#", which `resolve`
        // would cut off. For the source "word/document.xml", the internal target "media/a.png"
        // becomes "word/media/a.png".
        rel.target = rel.external ? std::string(*target) : resolve(folder, *target);
        out.push_back(std::move(rel));
    }
    return out;
}

std::vector<std::string> Package::damaged() const {
    // Returns a copy made under the lock, so the caller's list does not change when later reads
    // add names.
    std::lock_guard lock(state_->damaged_lock);
    return state_->damaged;
}

}  // namespace codec_ooxml::opc
