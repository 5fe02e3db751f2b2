#include "tavrinel-core/error.h"

#include <string_view>

namespace tavrinel_core::error {

bool Error::Parse::operator==(const Parse& other) const {
  return std::string_view(kind) == other.kind && message == other.message;
}

std::string Error::display() const {
  if (const Parse* p = as_parse()) return std::string("invalid ") + p->kind + ": " + p->message;
  return std::get<IoError>(value).text;
}

}  // namespace tavrinel_core::error
