// Addresses into a text document: story roots, table-cell steps, paragraphs
// and unit offsets. Plain values that hold no references, so they survive
// edits and live in the undo history; a stale one simply fails to resolve.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::path {

namespace tm = tavrinel_text_model;

enum class HeaderFooterSlot : std::uint8_t { Default = 0, First = 1, Even = 2 };

struct Body {
    std::uint64_t section = 0;
    bool operator==(const Body&) const = default;
};
struct Header {
    std::uint64_t section = 0;
    HeaderFooterSlot slot = HeaderFooterSlot::Default;
    bool operator==(const Header&) const = default;
};
struct Footer {
    std::uint64_t section = 0;
    HeaderFooterSlot slot = HeaderFooterSlot::Default;
    bool operator==(const Footer&) const = default;
};
struct Footnote {
    std::string id;
    bool operator==(const Footnote&) const = default;
};
struct Endnote {
    std::string id;
    bool operator==(const Endnote&) const = default;
};

// The alternative order is part of the order of positions.
using Root = std::variant<Body, Header, Footer, Footnote, Endnote>;

std::strong_ordering compare_roots(const Root& a, const Root& b);

struct CellStep {
    std::uint64_t block = 0;
    std::uint64_t row = 0;
    std::uint64_t cell = 0;
    bool operator==(const CellStep&) const = default;
};

struct ParaPath;

struct ContainerPath {
    Root root;
    std::vector<CellStep> cells;  // outermost first

    ContainerPath cell(std::uint64_t block, std::uint64_t row, std::uint64_t cell) const;
    ParaPath para(std::uint64_t index) const;
    std::optional<std::pair<ContainerPath, CellStep>> parent() const;
    bool operator==(const ContainerPath&) const = default;
};

struct Pos;

struct ParaPath {
    ContainerPath container;
    std::uint64_t index = 0;

    Pos at(std::uint64_t offset) const;
    bool operator==(const ParaPath&) const = default;
};

struct Pos {
    ParaPath para;
    std::uint64_t offset = 0;

    std::pair<Root, std::vector<std::uint64_t>> key() const;
    std::strong_ordering cmp(const Pos& other) const;
    std::strong_ordering operator<=>(const Pos& other) const { return cmp(other); }
    bool operator==(const Pos&) const = default;
};

// An address that does not resolve. A command refused for another reason
// reports an EditError (core/error.h).
struct PathError {
    enum class Kind : std::uint8_t { NoRoot, NoBlock, NotParagraph, NoCell, Offset };
    Kind kind = Kind::NoRoot;

    std::string display() const;
    std::string debug() const;
    bool operator==(const PathError&) const = default;
};

template <class T>
using Result = std::expected<T, PathError>;

Result<const std::vector<tm::Block>*> root_blocks(const tm::Document& doc, const Root& root);
Result<const std::vector<tm::Block>*> blocks(const tm::Document& doc, const ContainerPath& path);
Result<std::vector<tm::Block>*> blocks_mut(tm::Document& doc, const ContainerPath& path);
Result<const tm::Paragraph*> paragraph(const tm::Document& doc, const ParaPath& path);
Result<tm::Paragraph*> paragraph_mut(tm::Document& doc, const ParaPath& path);
std::vector<ParaPath> paragraphs_of(const tm::Document& doc, const Root& root);
std::optional<ParaPath> first_paragraph_in(const tm::Document& doc, const ContainerPath& path, std::uint64_t start);

// Removes entries equal to the one before them (consecutive duplicates only).
void dedup_consecutive(std::vector<ParaPath>& paths);

}  // namespace tavrinel_edit::path
