// The check the snapshot fuzz targets share: bytes that decode give a value
// that encodes and decodes equal.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-wire/wire.h"

namespace fuzz {

template <class T>
void round_trip(std::span<const std::uint8_t> bytes) {
    auto v = tavrinel_wire::decode<T>(bytes);
    if (!v) return;
    auto again = tavrinel_wire::decode<T>(tavrinel_wire::encode(*v));
    if (!again || !(*again == *v)) std::abort();
}

}  // namespace fuzz
