#pragma once
// What an open form is for, and the name the user's tracked changes and
// comments are recorded under.
#include <cstdint>
#include <string>

namespace tavrinel_write::app::review {

struct FormKind {
    enum class Tag : std::uint8_t { Link, Bookmark, Comment, Reply, Stats, Paragraph, EditComment, Picture };
    Tag tag = Tag::Link;
    bool editing = false;       // Link: a link surrounds the caret
    std::uint32_t comment = 0;  // Reply, EditComment

    static FormKind link(bool editing) { return {Tag::Link, editing, 0}; }
    static FormKind reply(std::uint32_t comment) { return {Tag::Reply, false, comment}; }
    static FormKind edit_comment(std::uint32_t comment) { return {Tag::EditComment, false, comment}; }
    static FormKind of(Tag tag) { return {tag, false, 0}; }
    bool operator==(const FormKind&) const = default;
};

inline constexpr std::string_view DEFAULT_AUTHOR = "Автор";
inline constexpr std::string_view NO_CHANGES_TEXT = "В документе нет исправлений";

struct Author {
    std::string name;
    std::string initials;
};

// From "QUOBRIX_USER", "USER", "USERNAME", the first set to valid UTF-8;
// read afresh at every call.
Author user_name();
// The first characters of the first two pieces between " ", "-", "." and
// "_", upper-cased in full.
std::string initials_of(std::string_view name);

}  // namespace tavrinel_write::app::review
