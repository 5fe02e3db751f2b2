#pragma once
// The strict reading of "encryption.xml": the value forms, the attribute
// reader that refuses anything it did not take, and the media type check.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-crypto/error.h"
#include "tavrinel-crypto/header.h"

namespace tavrinel_crypto::header {

// One element's attributes, each of which must be taken exactly once.
class AttrMap {
  public:
    AttrMap(const AttrList& attrs, std::string_view display_name);

    // The value, or "<element>: missing @<name>".
    error::Result<std::string_view> get(std::string_view name);
    // "<element>: unexpected @<name>" for the first attribute not taken.
    error::Result<void> finish() const;

  private:
    const AttrList& attrs_;
    std::vector<bool> taken_;
    std::string_view display_name_;
};

// Decimal digits only, no leading zero but for zero itself.
error::Result<std::uint64_t> num(std::string_view name, std::string_view value, std::uint64_t max);
error::Result<std::uint32_t> num32(std::string_view name, std::string_view value);

// "b64:" and the strict Base64 of exactly out.size() bytes.
error::Result<void> unb64(std::string_view name, std::string_view value, std::span<std::uint8_t> out);

error::Result<void> check_mime(std::string_view mime);

}  // namespace tavrinel_crypto::header
