// The whole-document check a decoded document from a worker passes before
// the window uses it: the worker is not trusted to have built a sound one.
#pragma once

#include <optional>
#include <string>

#include "tavrinel-ffi/sandbox/decoded_book.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_ffi::sandbox {

// Why the document cannot be used, or nothing when it can.
std::optional<std::string> document_fault(const tavrinel_text_model::Document& document);

// The same for a decoded workbook beside its cells: format and style keys on
// existing sheets inside the grid, at most one side model per sheet, and
// every area a side model holds inside the grid with its corners in order.
// The workbook itself is checked by its own `accept_snapshot`.
std::optional<std::string> book_fault(const DecodedBook& book);

}  // namespace tavrinel_ffi::sandbox
