// No text lost, doubled or reordered by pagination: generated documents are
// written as DOCX, read back by our reader and paginated; the words of every
// page's body and note lines equal, as a multiset, the words python-docx
// reads from the same file plus the notes' own words (python-docx does not
// read notes), and the body's words come in document order. Words are runs
// of letters: list labels, page numbers and note marks are digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "layout_corpus.h"
#include "reference_pipe.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-layout/text_lines.h"
#include "testing/font_bundle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace tm = tavrinel_text_model;
using layout_corpus::Corpus;
using layout_corpus::Words;
using layout_corpus::words_of;

// What one multiset has more of than the other, for the failure message.
std::string difference(const Words& got, const Words& want) {
    std::map<std::string, long> count;
    for (const auto& w : got) ++count[w];
    for (const auto& w : want) --count[w];
    std::string out;
    for (const auto& [w, n] : count)
        if (n != 0) out += (n > 0 ? " +" : " -") + std::to_string(n > 0 ? n : -n) + " " + w;
    return out.empty() ? " none" : out;
}

// Where two sequences first part, with the words around it.
std::string first_difference(const Words& got, const Words& want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    auto around = [&](const Words& w) {
        std::string out;
        for (std::size_t k = i >= 5 ? i - 5 : 0; k < std::min(w.size(), i + 8); ++k)
            out += (k == i ? " [" : " ") + w[k] + (k == i ? "]" : "");
        return out;
    };
    return "at word " + std::to_string(i) + "\n  got: " + around(got) + "\n want: " + around(want);
}

// Every line's range lies inside its source text and the lines of one text
// cover each of its characters exactly once. Copies of repeated header rows
// are left out: on a page whose glyph runs of a text are repeated, all of
// that text's lines are copies.
std::string text_map_faults(const std::vector<tavrinel_layout::document::Page>& pages) {
    using namespace tavrinel_layout::document;
    std::map<const std::string*, std::vector<ByteRange>> ranges;
    std::string out;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::set<const std::string*> copies;
        for (const PageItem& item : pages[p].items)
            if (const auto* g = std::get_if<Glyphs>(&item); g && g->repeated) copies.insert(g->text.get());
        for (const PageItem& item : pages[p].items) {
            const auto* map = std::get_if<TextMap>(&item);
            if (!map || !map->source || !map->source->text) continue;
            const std::string* text = map->source->text.get();
            if (copies.contains(text)) continue;
            if (map->range.first > map->range.second || map->range.second > text->size())
                out += " page " + std::to_string(p + 1) + ": range " + std::to_string(map->range.first) + ".." +
                       std::to_string(map->range.second) + " outside a text of " + std::to_string(text->size());
            ranges[text].push_back(map->range);
        }
    }
    for (auto& [text, list] : ranges) {
        std::sort(list.begin(), list.end());
        std::size_t at = 0;
        for (const ByteRange& r : list) {
            if (r.first == r.second) continue;
            if (r.first != at)
                out += " \"" + text->substr(0, 40) + "\": " + std::to_string(at) + " then " + std::to_string(r.first) +
                       ";";
            at = std::max(at, r.second);
        }
        if (at != text->size())
            out += " \"" + text->substr(0, 40) + "\": covered to " + std::to_string(at) + " of " +
                   std::to_string(text->size()) + ";";
    }
    return out.empty() ? " none" : out;
}

// Whether the body's words come in document order. A table row split across
// pages puts each cell's first part before the next cell's, so the words of
// one outermost row are taken as a stretch of the same words in which each of
// its paragraphs keeps its own order; everything else is compared exactly.
std::string order_fault(const Words& body, const std::vector<std::pair<std::string, Words>>& paragraphs) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < paragraphs.size();) {
        std::size_t end = k + 1;
        if (paragraphs[k].first != "-")
            while (end < paragraphs.size() && paragraphs[end].first == paragraphs[k].first) ++end;
        Words want;
        for (std::size_t j = k; j < end; ++j)
            want.insert(want.end(), paragraphs[j].second.begin(), paragraphs[j].second.end());
        if (at + want.size() > body.size()) return "the body ends before paragraph " + std::to_string(k);
        const Words got(body.begin() + std::ptrdiff_t(at), body.begin() + std::ptrdiff_t(at + want.size()));
        bool in_order = got == want;
        if (!in_order && paragraphs[k].first != "-") {
            Words a = got, b = want;
            std::sort(a.begin(), a.end()), std::sort(b.begin(), b.end());
            in_order = a == b;
            for (std::size_t j = k; in_order && j < end; ++j) {
                std::size_t g = 0;
                for (const std::string& w : paragraphs[j].second) {
                    while (g < got.size() && got[g] != w) ++g;
                    if (g++ >= got.size()) in_order = false;
                }
            }
        }
        if (!in_order)
            return "paragraph " + std::to_string(k) + " (row " + paragraphs[k].first + "), " +
                   first_difference(Words(body.begin() + std::ptrdiff_t(at), body.end()),
                                    Words(want.begin(), want.end()));
        at += want.size();
        k = end;
    }
    return at == body.size() ? "" : "words after the last paragraph";
}

TEST(PaginationCorpus, EveryWordOnceAndTheBodyInOrder) {
    REQUIRE_BUNDLE();
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 'import docx' 2>/dev/null") == 0, "python3-docx");
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "pagination-corpus";
    std::filesystem::create_directories(dir);
    constexpr int DOCUMENTS = 8;
    std::vector<Words> notes(DOCUMENTS);
    for (int i = 0; i < DOCUMENTS; ++i) {
        Corpus corpus(900 + i);
        const tm::Document doc = corpus.document();
        notes[i] = corpus.note_words();
        auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        std::ofstream(dir / ("corpus" + std::to_string(i) + ".docx"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    }
    const auto read = layout_test::read_command(
        "/usr/bin/python3 " TAVRINEL_SOURCE_DIR "/kernel/tavrinel-layout/tests/docx_words.py '" + dir.string() + "'");
    ASSERT_TRUE(read.has_value());
    // Per document, python-docx's paragraphs with the outermost table row holding each ("-" outside tables).
    std::map<std::string, std::vector<std::pair<std::string, Words>>> paragraphs;
    {
        std::istringstream lines(*read);
        std::string name;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("== ")) {
                name = line.substr(3);
            } else if (const auto tab = line.find('\t'); tab != std::string::npos) {
                Words w;
                words_of(std::string_view(line).substr(tab + 1), w);
                paragraphs[name].push_back({line.substr(0, tab), std::move(w)});
            }
        }
    }
    for (int i = 0; i < DOCUMENTS; ++i) {
        const std::string name = "corpus" + std::to_string(i);
        Words want_body;
        for (const auto& [row, w] : paragraphs[name]) want_body.insert(want_body.end(), w.begin(), w.end());
        ASSERT_FALSE(want_body.empty()) << name;

        std::ifstream in(dir / (name + ".docx"), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        auto doc = codec_ooxml::docx::read_docx(bytes);
        ASSERT_TRUE(doc.has_value()) << name;
        const auto laid = tavrinel_layout::document::layout_document_with_outline(layout_test::store(), *doc);
        Words body, in_notes;
        for (const auto& page : laid.pages)
            for (const auto& line : tavrinel_layout::text_lines::page_lines(page)) {
                if (line.repeated) continue;
                using Kind = tavrinel_layout::document::RegionKind;
                if (line.region == 255)
                    words_of(line.text, body);
                else if (line.region == std::uint8_t(Kind::Footnotes) || line.region == std::uint8_t(Kind::Endnotes))
                    words_of(line.text, in_notes);
            }
        EXPECT_EQ(text_map_faults(laid.pages), " none") << name << ": the line ranges";
        EXPECT_EQ(difference(in_notes, notes[i]), " none") << name << ": the notes' words";
        EXPECT_EQ(difference(body, want_body), " none") << name << ": the body's words as a multiset";
        EXPECT_EQ(order_fault(body, paragraphs[name]), "")
            << name << ": the body's words in document order, " << laid.pages.size() << " pages";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
