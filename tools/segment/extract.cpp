// Re-derives kernel/tavrinel-segment/dict by hand (set-up and CI never run
// this): the Thai, Lao, Khmer and Myanmar word lists of ICU 72's break
// dictionaries (libicu-dev), each sorted bytewise, joined with line feeds
// and stored as a raw DEFLATE stream from the archive library's deflate.
// Output is deterministic.
//
//   cmake --build build/test --target tavrinel-archive
//   g++ -std=c++23 -O1 -fsanitize=address,undefined -Ikernel tools/segment/extract.cpp \
//       build/test/kernel/tavrinel-archive/libtavrinel-archive.a \
//       -licuuc -o /tmp/segment-extract
//   /tmp/segment-extract kernel/tavrinel-segment/dict
#include <unicode/bytestrie.h>
#include <unicode/udata.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tavrinel-archive/deflate.h"

namespace {

// The dictionary header's index slots (ICU's DictionaryData).
constexpr int IX_STRING_TRIE_OFFSET = 0, IX_TRIE_TYPE = 4, IX_TRANSFORM = 5;
constexpr std::int32_t TRIE_TYPE_BYTES = 0, TRIE_TYPE_MASK = 7;
constexpr std::int32_t TRANSFORM_TYPE_OFFSET = 0x1000000, TRANSFORM_TYPE_MASK = 0x7f000000, OFFSET_MASK = 0x1fffff;

// Writes one to three bytes, which covers code points up to U+FFFF. U+0E01, for example, becomes
// E0 B8 81.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
}

// Appends the dictionary's words to `text`, with a line feed between words and none at the end.
// `text` must come in empty, or its old content would run into the first word. On false the reason
// has gone to stderr.
bool words_of(const char* name, std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    UDataMemory* data = udata_open("icudt72l-brkitr", "dict", name, &status);
    if (U_FAILURE(status)) return std::fprintf(stderr, "%s: %s\n", name, u_errorName(status)), false;
    const auto* base = static_cast<const std::uint8_t*>(udata_getMemory(data));
    // The data starts with an array of 32-bit slots; the trie offset held there counts bytes from
    // the same base.
    const auto* indexes = reinterpret_cast<const std::int32_t*>(base);
    const std::int32_t transform = indexes[IX_TRANSFORM];
    // The loop below can only decode byte tries whose characters are stored as a distance from one
    // base, so another trie type or transform is refused before the walk.
    if ((indexes[IX_TRIE_TYPE] & TRIE_TYPE_MASK) != TRIE_TYPE_BYTES ||
        (transform & TRANSFORM_TYPE_MASK) != TRANSFORM_TYPE_OFFSET)
        return std::fprintf(stderr, "%s: not an offset byte trie\n", name), false;
    // A transform of 0x1000E00 passes the type check and leaves the offset 0xE00, so the trie byte
    // 0x01 stands for U+0E01.
    const char32_t offset = static_cast<char32_t>(transform & OFFSET_MASK);
    // A maximum length of 0 asks for whole strings, not cut ones.
    icu::BytesTrie::Iterator it(base + indexes[IX_STRING_TRIE_OFFSET], 0, status);
    std::vector<std::string> words;
    while (it.hasNext() && it.next(status)) {
        const icu::StringPiece bytes = it.getString();
        std::string word;
        for (int i = 0; i < bytes.length(); ++i) {
            const auto b = static_cast<std::uint8_t>(bytes.data()[i]);
            // The two highest bytes are set aside for the zero-width non-joiner and joiner, which
            // the offset could not reach, so they are tested before it is added.
            append_utf8(word, b == 0xFE ? U'\u200C' : b == 0xFF ? U'\u200D' : offset + b);
        }
        words.push_back(std::move(word));
    }
    // The words are copies by now, so the data can be released before the status of the walk is
    // examined.
    udata_close(data);
    if (U_FAILURE(status)) return std::fprintf(stderr, "%s: %s\n", name, u_errorName(status)), false;
    // std::string compares bytes as unsigned, so the order is that of the code points and does not
    // depend on how the trie was walked.
    std::sort(words.begin(), words.end());
    for (std::size_t i = 0; i < words.size(); ++i) text += (i ? "\n" : "") + words[i];
    std::fprintf(stderr, "%s: %zu words, %zu bytes\n", name, words.size(), text.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return std::fprintf(stderr, "usage: extract OUTPUT-FOLDER\n"), 2;
    const std::pair<const char*, const char*> lists[] = {{"thaidict", "thai.deflate"},
                                                         {"laodict", "lao.deflate"},
                                                         {"khmerdict", "khmer.deflate"},
                                                         {"burmesedict", "myanmar.deflate"}};
    // The first dictionary that fails ends the run; files written for the earlier ones stay.
    for (auto [icu, file] : lists) {
        std::string text;
        if (!words_of(icu, text)) return 1;
        const auto stored =
            tavrinel_archive::deflate::deflate({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before its size is reported.
        std::ofstream(std::string(argv[1]) + "/" + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
        std::fprintf(stderr, "%s: %zu stored bytes\n", file, stored.size());
    }
    return 0;
}
