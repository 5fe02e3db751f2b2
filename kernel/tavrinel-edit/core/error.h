// The error of the editor's commands and operations: a path that does not
// resolve, or a command refused for a reason of its own. Callers branch on
// the kind; the text is for people.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "tavrinel-edit/core/path.h"

namespace tavrinel_edit {

struct EditError {
    enum class Kind : std::uint8_t {
        Path,  // see `path`
        BadNumbering,
        NumberingInUse,
        NumberingIdsExhausted,
        NotInList,
        NoList,
        NoSection,
        NoTable,
        NoRow,
        EmptyTable,
        OutsideTable,
        OneCell,
        NoNextParagraph,
        PartWithoutRole,
        EmptyPicture,
        UnsupportedPicture,
        NoPicture,
        PictureSize,
        PictureGone,
        SectionBreakBodyOnly,
        SectionBreakInTable,
        FootnoteBodyOnly,
        BadColumns,
        CaretInLink,
        NothingSelected,
        NoLink,
        SpansParts,
        EmptySelection,
        NoComment,
        BadBookmarkName,
        BookmarkNameTaken,
        BookmarkIdsExhausted,
        NoBookmark,
    };
    Kind kind = Kind::Path;
    path::PathError path{};

    EditError() = default;
    EditError(Kind k) : kind(k) {}
    // A failed lookup propagates as it is.
    EditError(path::PathError e) : kind(Kind::Path), path(e) {}

    std::string display() const;
    std::string debug() const;
    bool operator==(const EditError& o) const { return kind == o.kind && (kind != Kind::Path || path == o.path); }
};

template <class T>
using Result = std::expected<T, EditError>;

inline std::unexpected<EditError> refuse(EditError::Kind kind) {
    return std::unexpected(EditError{kind});
}

}  // namespace tavrinel_edit
