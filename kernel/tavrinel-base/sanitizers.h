#pragma once
// Which sanitizer the code is built with. GCC defines __SANITIZE_ADDRESS__
// and __SANITIZE_THREAD__; clang defines neither and answers __has_feature,
// so a test of one alone misses the other compiler's builds.

#if defined(__SANITIZE_ADDRESS__)
#define TAVRINEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRINEL_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define TAVRINEL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVRINEL_THREAD_SANITIZER 1
#endif
#endif

#if defined(__has_feature)
#if __has_feature(memory_sanitizer)
#define TAVRINEL_MEMORY_SANITIZER 1
#endif
#endif

namespace tavrinel_base::sanitizers {

#if defined(TAVRINEL_ADDRESS_SANITIZER)
inline constexpr bool ADDRESS = true;
#else
inline constexpr bool ADDRESS = false;
#endif
#if defined(TAVRINEL_THREAD_SANITIZER)
inline constexpr bool THREAD = true;
#else
inline constexpr bool THREAD = false;
#endif
#if defined(TAVRINEL_MEMORY_SANITIZER)
inline constexpr bool MEMORY = true;
#else
inline constexpr bool MEMORY = false;
#endif
// Each of them reserves terabytes of address space for its shadow memory.
inline constexpr bool ANY = ADDRESS || THREAD || MEMORY;

}  // namespace tavrinel_base::sanitizers
