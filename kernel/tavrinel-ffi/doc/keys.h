#pragma once
// Story roots and paragraph keys: from the identity the layout records for a
// laid-out paragraph (the address of the paragraph object) to its address in
// the editor's terms. An identity is only ever compared, never followed: a
// key is given out only after its path, resolved in the document as it is,
// leads to the paragraph of that very identity, so a key left over from an
// earlier layout never names another paragraph.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_ffi::edit {

namespace path = tavrinel_edit::path;

// The identity the layout gives a paragraph's lines.
inline std::uintptr_t identity(const tavrinel_text_model::Paragraph& para) {
    return reinterpret_cast<std::uintptr_t>(&para);
}

// Every story root in a fixed order: each section's body, then its default,
// first-page and even-page header and footer where present; then footnotes
// and endnotes in ascending order of identifier. Comments have no root the
// editor can address, so they are not among them.
std::vector<path::Root> roots_of(const tavrinel_text_model::Document& doc);

// Top-level blocks of one section's body from `from` on moved by `delta`.
struct BlockShift {
    std::size_t section = 0, from = 0;
    std::ptrdiff_t delta = 0;
};

class ParaKeys {
  public:
    // The paragraph's path, checked against `doc`.
    std::optional<path::ParaPath> find(const tavrinel_text_model::Document& doc, std::uintptr_t paragraph) const;
    bool empty() const { return paths_.empty(); }

    // Keys for every paragraph of every root, table cells entered.
    void rebuild(const tavrinel_text_model::Document& doc);
    // After a step that added, removed or moved paragraphs only inside
    // section bodies and headers and footers: body blocks after the edits
    // moved by `shifts` (in the order made); the top-level blocks
    // [first, end) over all sections and the headers and footers of
    // `chrome` sections keyed anew. A key of a paragraph that is gone stays
    // behind and never resolves.
    void refresh(const tavrinel_text_model::Document& doc, const std::vector<BlockShift>& shifts, std::size_t first,
                 std::size_t end, const std::vector<std::size_t>& chrome);

  private:
    struct Entry {
        path::ParaPath path;
        std::uint32_t epoch = 0;  // shifts of later epochs apply to it
    };
    struct Shift {
        BlockShift shift;
        std::uint32_t epoch = 0;
    };
    void walk(const std::vector<tavrinel_text_model::Block>& blocks, const path::ContainerPath& here, std::size_t from,
              std::size_t to);

    std::unordered_map<std::uintptr_t, Entry> paths_;
    std::vector<Shift> shifts_;
    std::uint32_t epoch_ = 0;
};

// The kind of story a root is, as the interface numbers them: 1 body,
// 2 header, 3 footer, 4 note.
std::int32_t story_kind(const path::Root& root);

}  // namespace tavrinel_ffi::edit
