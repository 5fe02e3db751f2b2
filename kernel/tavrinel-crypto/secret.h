#pragma once
// Holders whose secret content is overwritten with zeros when released.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-cipher/ct.h"

namespace tavrinel_crypto::secret {

// Overwrites a text or byte list with zeros (its spare capacity included,
// since earlier contents may linger there) and leaves it empty.
inline void wipe(std::string& text) {
    text.resize(text.capacity());
    tavrinel_cipher::ct::wipe(text.data(), text.size());
    text.clear();
}
inline void wipe(std::vector<std::uint8_t>& bytes) {
    bytes.resize(bytes.capacity());
    tavrinel_cipher::ct::wipe(bytes);
    bytes.clear();
}
template <std::size_t N>
void wipe(std::array<std::uint8_t, N>& bytes) {
    tavrinel_cipher::ct::wipe(bytes);
}

// A value wiped when it goes out of scope. Moves leave the source empty
// rather than sharing the bytes.
template <typename T>
class Zeroizing {
  public:
    Zeroizing() = default;
    explicit Zeroizing(T value) : value_(std::move(value)) {}
    Zeroizing(const Zeroizing&) = delete;
    Zeroizing& operator=(const Zeroizing&) = delete;
    Zeroizing(Zeroizing&& other) noexcept : value_(std::move(other.value_)) { wipe(other.value_); }
    Zeroizing& operator=(Zeroizing&& other) noexcept {
        if (this != &other) {
            wipe(value_);
            value_ = std::move(other.value_);
            wipe(other.value_);
        }
        return *this;
    }
    ~Zeroizing() { wipe(value_); }

    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

  private:
    T value_{};
};

}  // namespace tavrinel_crypto::secret
