#pragma once
// Comments and tracked changes: the comment order that indexes comments from
// outside (made afresh on every call) and the dates comments get.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_ffi::edit {

// The UTC moment as "2025-03-12T09:05:07Z": whole seconds, a clock before 1970 as 1970.
std::string iso_of(std::int64_t unix_nanoseconds);
// Now, by the family's clock.
std::string now_iso();

// Every comment: those with a reference marker in the order of the stories
// (`roots_of`) and of the text, then the rest by identifier, without a place.
struct OrderedComment {
    std::string id;
    std::optional<tavrinel_edit::path::Pos> anchor;
};
std::vector<OrderedComment> comments_in_order(const tavrinel_text_model::Document& doc);

}  // namespace tavrinel_ffi::edit

namespace tavrinel_ffi::edit::testing {
// Replaces the clock (nanoseconds since 1970, UTC); an empty function puts CLOCK_REALTIME back.
void set_clock(std::function<std::int64_t()> clock);
}  // namespace tavrinel_ffi::edit::testing
