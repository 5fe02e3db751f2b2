/*
 * Builds sample documents in memory, takes package bytes apart into named entries and zips them
 * again, and runs shell commands for their status and output. An altered package comes from
 * edited, which chains entries_of, the caller's callback and archive_of, so names and order stay
 * as they were unless the callback changes them. entry_named and replace_text throw when they find
 * nothing, so an edit that misses its target cannot pass unnoticed.
 */
#pragma once
// Shared by the package tests: small documents, archives rebuilt with one
// change, and the python3 and unzip references.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "codec-kzx/package/layout.h"
#include "codec-kzx/package/part.h"
#include "codec-kzx/parts/vocabulary.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-text-model/document.h"

namespace kzx_test {

namespace tm = tavrinel_text_model;
using codec_kzx::Bytes;

inline Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

inline tm::Block paragraph(std::string text) {
    tm::Paragraph p;
    p.inlines.push_back(tm::Inline::Text{std::move(text), {}});
    return tm::Block{std::move(p)};
}

// Stores just the key; the caller has to add the matching d.media entry, as rich_document does for
// copy.png.
inline tm::Block picture_of(std::string media_key) {
    tm::Paragraph p;
    tm::Inline::Picture picture;
    picture.media = std::move(media_key);
    picture.width = tm::Length{914400};
    picture.height = tm::Length{457200};
    p.inlines.push_back(std::move(picture));
    return tm::Block{std::move(p)};
}

inline tm::Document simple_document(std::string text = "Привет, мир") {
    tm::Document d;
    tm::Section s;
    s.blocks.push_back(paragraph(std::move(text)));
    d.sections.push_back(std::move(s));
    return d;
}

// A xorshift generator, so equal n and seed give equal bytes on each run, and a shorter n gives a
// prefix of the longer result. The + 1 keeps seed 0 from starting at state zero, which xorshift
// can never leave. With seed 0, x goes from 1 to 0x2001 and then 0x42021, making the first byte
// 0x21.
inline Bytes pattern(std::size_t n, std::uint32_t seed) {
    Bytes out(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return out;
}

// Comments, media (two equal ones under different keys, one in capitals,
// one shown in the text), and preserved DOCX parts.
inline tm::Document rich_document() {
    auto d = simple_document();
    d.sections[0].blocks.push_back(picture_of("word/media/copy.png"));
    tm::Comment c;
    c.author = "Анна";
    c.blocks.push_back(paragraph("замечание"));
    d.comments.emplace("0", std::move(c));
    d.media.emplace("word/media/image1.png", tm::Media{"image/png", pattern(3000, 1)});
    // Same length and seed as image1.png, hence identical content; the picture in the text refers
    // to this second key.
    d.media.emplace("word/media/copy.png", tm::Media{"image/png", pattern(3000, 1)});
    d.media.emplace("word/media/photo.JPG", tm::Media{"image/jpeg", pattern(2000, 2)});
    // 5000 equal bytes shrink greatly under deflate, whereas the pattern output above hardly does.
    d.media.emplace("word/media/drawing.emf", tm::Media{"", bytes_of(std::string(5000, 'e'))});
    d.raw_parts.emplace("word/theme/theme1.xml",
                        tm::RawPart{"application/vnd.openxmlformats-officedocument.theme+xml",
                                    bytes_of("<a:theme xmlns:a=\"urn:a\"/>"), "word/document.xml", "theme"});
    d.raw_parts.emplace("customXml/_rels/item1.xml.rels", tm::RawPart{"", bytes_of("<Relationships/>"), "", ""});
    return d;
}

struct Entry {
    std::string name;
    Bytes bytes;
};

inline std::vector<Entry> entries_of(std::span<const std::uint8_t> package) {
    auto archive = tavrinel_archive::zip::ZipArchive::open(package);
    std::vector<Entry> out;
    for (const auto& e : archive->entries()) out.push_back({e.name, *archive->extract(e, 1 << 30, false)});
    return out;
}

// The entries written again in order, each stored or deflated as the
// package writers would.
inline Bytes archive_of(const std::vector<Entry>& entries) {
    tavrinel_archive::zip::ZipWriter zip;
    // The choice goes by name, so renaming an entry in an edit can also change how it is written.
    // For mimetype and package.bin the flag is false without method_for being asked.
    for (const auto& e : entries)
        (void)zip.add(e.name, e.bytes,
                      e.name != "mimetype" && e.name != "package.bin" && codec_kzx::method_for(e.name));
    return std::move(zip).finish();
}

inline Bytes edited(std::span<const std::uint8_t> package, const std::function<void(std::vector<Entry>&)>& edit) {
    auto entries = entries_of(package);
    edit(entries);
    return archive_of(entries);
}

// Returns the first match as a reference into the vector, which adding or removing entries may
// invalidate.
inline Entry& entry_named(std::vector<Entry>& entries, std::string_view name) {
    for (auto& e : entries)
        if (e.name == name) return e;
    throw std::runtime_error("no entry " + std::string(name));
}

inline std::string text_of(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Changes the first occurrence only, and the lengths may differ: replacing a=1 with a=22 in "a=1
// a=1" gives "a=22 a=1".
inline void replace_text(Bytes& bytes, std::string_view from, std::string_view to) {
    auto text = text_of(bytes);
    auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("no text " + std::string(from));
    text.replace(at, from.size(), to);
    bytes = bytes_of(text);
}

// Owns a fresh directory and deletes it with its contents on destruction, so returned paths are
// usable only while the object lives.
class TempDir {
  public:
    TempDir() {
        // mkdtemp overwrites the X characters in place, which is why this is a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/tavrinel-kzx-XXXXXX";
        path_ = mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::filesystem::path file(std::string_view name, std::span<const std::uint8_t> bytes) const {
        auto p = path_ / name;
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before its path is returned.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return p;
    }
    std::filesystem::path path(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

struct CommandResult {
    // Stays -1 if popen fails; otherwise it is the wait status from pclose, not the bare exit
    // code. On Linux an exit code of 1 appears as 256, so compare with 0 for success.
    int status = -1;
    std::string out;
};

inline CommandResult run(const std::string& command) {
    CommandResult r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    // The pipe is read to its end first, so a command with much output is not cut off by closing
    // early.
    r.status = pclose(pipe);
    return r;
}

// The names are pasted into one import statement, so a list such as "json, zlib" works and a
// single missing module makes the result false.
inline bool have_python_modules(std::string_view modules) {
    return run("/usr/bin/python3 -c 'import " + std::string(modules) + "'").status == 0;
}

inline bool have_command(std::string_view name) {
    return run("command -v " + std::string(name)).status == 0;
}

inline std::string script(std::string_view name) {
    return std::string(TAVRINEL_TEST_DATA) + "/" + std::string(name);
}

// Uses the codec's own prefix mapper, not the table in the stub parts.
inline tavrinel_xml::Element parsed(const Bytes& bytes) {
    return *tavrinel_xml::parse(text_of(bytes), codec_kzx::xml::prefix_mapper());
}

}  // namespace kzx_test
