#pragma once
// Deterministic test inputs shared by the archive tests: text-like, binary
// with structure, random, and runs, so every block and match path is hit.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace archive_test {

using Bytes = std::vector<uint8_t>;

inline Bytes text_corpus(size_t size, uint32_t seed = 1) {
    static const char* words[] = {"the",       "document", "paragraph", "style",           "table",  "cell",
                                  "run",       "of",       "and",       "<w:p>",           "</w:r>", "section",
                                  "numbering", "a",        "zip",       "compound",        "stream", "sector",
                                  "\n",        "  ",       "42",        "\xd0\xb4\xd0\xb0"};
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(size + 32);
    while (out.size() < size) {
        const char* w = words[rng() % std::size(words)];
        out.insert(out.end(), w, w + std::char_traits<char>::length(w));
        out.push_back(' ');
    }
    out.resize(size);
    return out;
}

inline Bytes binary_corpus(size_t size, uint32_t seed = 2) {
    // Records of small integers and floats with occasional noise, like
    // image rows or table data.
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(size);
    uint32_t counter = 0;
    while (out.size() < size) {
        counter += rng() % 7;
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(counter >> (8 * i)));
        float f = static_cast<float>(counter) * 0.25f;
        const auto* fb = reinterpret_cast<const uint8_t*>(&f);
        out.insert(out.end(), fb, fb + 4);
        if (rng() % 5 == 0) out.push_back(static_cast<uint8_t>(rng()));
    }
    out.resize(size);
    return out;
}

inline Bytes random_corpus(size_t size, uint32_t seed = 3) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

inline Bytes runs_corpus(size_t size, uint32_t seed = 4) {
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) out.insert(out.end(), 1 + rng() % 600, static_cast<uint8_t>(rng() % 3));
    out.resize(size);
    return out;
}

// Words from a vocabulary that is replaced every `segment` bytes, so that the
// busy hash buckets keep changing as the text goes on.
inline Bytes drifting_corpus(size_t size, size_t segment, uint32_t seed = 5) {
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(size + 16);
    std::vector<Bytes> words;
    size_t next_change = 0;
    while (out.size() < size) {
        if (out.size() >= next_change) {
            words.clear();
            for (int i = 0; i < 24; ++i) {
                Bytes w(3 + rng() % 6);
                for (auto& b : w) b = static_cast<uint8_t>(33 + rng() % 90);
                words.push_back(w);
            }
            next_change = out.size() + segment;
        }
        const Bytes& w = words[rng() % words.size()];
        out.insert(out.end(), w.begin(), w.end());
        out.push_back(' ');
    }
    out.resize(size);
    return out;
}

inline Bytes bytes_of(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

}  // namespace archive_test
