// The whole-document check a decoded document from a worker passes before
// the window uses it: the worker is not trusted to have built a sound one.
#pragma once

#include <optional>
#include <string>

#include "tavrinel-text-model/document.h"

namespace tavrinel_ffi::sandbox {

// Why the document cannot be used, or nothing when it can.
std::optional<std::string> document_fault(const tavrinel_text_model::Document& document);

}  // namespace tavrinel_ffi::sandbox
