// Every file of the corpus (data/ beside this file, made by its scripts, and
// the DOCX fixtures the other reader tests keep) is read, saved and read again.
// What the save must keep is compared before and after by four readers: ours
// (paragraph texts, styles and numbering in every story, table cells,
// sections, styles, list definitions, note, comment and picture counts),
// python-docx with lxml (the same, as corpus_view.py prints it), LibreOffice
// (its text conversion of both files, one soffice call for the set) and
// pandoc (its plain text). Where they differ by design, DEVIATIONS says so and
// why; every row there must be met, so the list holds nothing else.
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "docx/view.h"
#include "libreoffice.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace tavrinel_text_model;
using offcrypto_test::quote;

// The files of other tests that join the corpus: what LibreOffice and pandoc
// wrote of the project's own documents.
constexpr std::string_view OTHER_FIXTURES[] = {
    "docx/body-changes.docx",      "docx/body-compat.docx",        "docx/body-controls.docx",
    "docx/body-fields.docx",       "docx/body-levels.docx",        "docx/body-links.docx",
    "docx/languages.docx",         "docx/lists-tables-links.docx", "docx/outline-chapters.docx",
    "drawing/drawing-shapes.docx",
};

std::vector<fs::path> corpus_files() {
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(fs::path(CORPUS_DATA)))
        if (f.path().extension() == ".docx") files.push_back(f.path());
    std::ranges::sort(files);
    for (const std::string_view other : OTHER_FIXTURES) files.push_back(fs::path(TAVRINEL_TEST_DATA) / other);
    return files;
}

// ---------------------------------------------------------------------------
// Our reading, as lines.

std::string len(Length l) {
    return std::to_string(l.emu);
}

struct Facts {
    std::vector<std::string> lines;
    size_t pictures = 0;
    size_t kept = 0;

    void paragraph(const Paragraph& p, const std::string& pad) {
        const auto& n = p.props.numbering;
        lines.push_back(pad + "p style=" + (p.style ? *p.style : "-") +
                        " num=" + (n ? std::to_string(n->num_id) + ":" + std::to_string(n->level) : "-") +
                        " text=" + docx_view::q(p.text()));
        for (const Inline& i : p.inlines) {
            if (i.as<Inline::Picture>()) ++pictures;
            if (i.as<Inline::Foreign>()) ++kept;
            if (const auto* s = i.as<Inline::Shape>()) blocks(s->shape->blocks, pad + "  shape ");
        }
    }

    void blocks(const std::vector<Block>& list, const std::string& pad) {
        for (const Block& b : list) {
            if (const auto* p = b.paragraph()) {
                paragraph(*p, pad);
                continue;
            }
            const auto* t = b.table();
            if (!t) continue;
            lines.push_back(pad + "table");
            for (size_t r = 0; r < t->rows.size(); ++r)
                for (size_t c = 0; c < t->rows[r].cells.size(); ++c) {
                    lines.push_back(pad + "  cell " + std::to_string(r) + "." + std::to_string(c));
                    blocks(t->rows[r].cells[c].blocks, pad + "    ");
                }
        }
    }

    void stories(const HeaderFooterSet& set, const std::string& kind) {
        const std::pair<const std::optional<std::vector<Block>>*, const char*> slots[] = {
            {&set.default_page, "default"}, {&set.first_page, "first"}, {&set.even_page, "even"}};
        for (const auto& [list, slot] : slots)
            if (*list) {
                lines.push_back(kind + " " + slot);
                blocks(**list, "  ");
            }
    }
};

std::vector<std::string> our_view(const Document& d) {
    Facts f;
    for (const Section& s : d.sections) {
        const SectionProps& p = s.props;
        f.lines.push_back(
            "section page=" + len(p.page_width) + "x" + len(p.page_height) +
            (p.landscape ? " landscape" : " portrait") + " margins=" + len(p.margin_top) + "," + len(p.margin_right) +
            "," + len(p.margin_bottom) + "," + len(p.margin_left) + " header=" + len(p.header_distance) +
            " footer=" + len(p.footer_distance) + " gutter=" + len(p.gutter) + " columns=" + std::to_string(p.columns) +
            " start=" + std::to_string(static_cast<int>(p.start)) + " title-page=" + std::to_string(s.title_page));
        f.blocks(s.blocks, "");
        f.stories(s.headers, "header");
        f.stories(s.footers, "footer");
    }
    for (const auto& [id, blocks] : d.footnotes) {
        f.lines.push_back("footnote");
        f.blocks(blocks, "  ");
    }
    for (const auto& [id, blocks] : d.endnotes) {
        f.lines.push_back("endnote");
        f.blocks(blocks, "  ");
    }
    for (const auto& [id, c] : d.comments) {
        f.lines.push_back("comment by " + c.author);
        f.blocks(c.blocks, "  ");
    }
    for (const auto& [id, st] : d.styles.styles)
        f.lines.push_back("style " + id + " kind=" + std::to_string(static_cast<int>(st.kind)) +
                          " based=" + st.based_on.value_or("-"));
    for (const auto& [id, num] : d.numbering.nums) {
        std::string starts;
        for (const auto& [level, start] : num.start_overrides)
            starts += (starts.empty() ? "" : ",") + std::to_string(level) + ":" + std::to_string(start);
        f.lines.push_back("num " + std::to_string(id) + " abstract=" + std::to_string(num.abstract_id) +
                          " starts=" + (starts.empty() ? "-" : starts));
    }
    for (const auto& [id, abstract] : d.numbering.abstracts)
        for (const auto& [key, l] : abstract.levels)
            f.lines.push_back("abstract " + std::to_string(id) + " level " + std::to_string(key) +
                              " fmt=" + std::to_string(static_cast<int>(l.format)) + " text=" + docx_view::q(l.text) +
                              " start=" + std::to_string(l.start));
    f.lines.push_back("count footnotes=" + std::to_string(d.footnotes.size()) +
                      " endnotes=" + std::to_string(d.endnotes.size()) +
                      " comments=" + std::to_string(d.comments.size()) + " pictures=" + std::to_string(f.pictures) +
                      " kept=" + std::to_string(f.kept) + " media=" + std::to_string(d.media.size()));
    return f.lines;
}

// ---------------------------------------------------------------------------
// Designed differences between a file and our save of it, as a reader sees
// them. A text row: in `file`, the line holding `before` reads with `after`
// in its place. An outline row: the file's numbered headings come back in
// derived outline styles (based on their own, the numbering written on each
// heading, new level styles and a list definition of their own), read here
// as in their own style with the numbering references left aside (the labels
// LibreOffice shows are compared); pandoc reads them as headings instead of
// list items, so its list labels are left aside too.

enum class Kind : uint8_t { Text, Outline, Added };

struct Deviation {
    Kind kind;
    std::string_view file, reader, before, after, why;
};

constexpr std::string_view OUTLINE_WHY =
    "numbered headings number with a definition of their own, a copy of the file's, by design of the heading "
    "outline numbering";

constexpr std::string_view SPACE_WHY =
    "white space at either end of a text not marked to keep it is dropped on reading, as Word and LibreOffice "
    "drop it; this reader keeps it";
constexpr std::string_view SECTION_WHY =
    "a section without page settings is saved with the reader's defaults: Letter, margins of an inch";
constexpr std::string_view SMALL_CAPS_WHY = "the model's run properties hold no small capitals";
constexpr std::string_view FIELDS_WHY =
    "page-number and page-count fields are saved as simple fields; pandoc shows the result a complex field "
    "holds, and nothing of a simple page field";
constexpr std::string_view BULLET_WHY =
    "a bullet written as a symbol font's private-use code reads as the character it shows, which LibreOffice "
    "draws from a text face";
constexpr std::string_view NOTE_MARK_WHY =
    "LibreOffice merges the styles \"Footnote Characters\" and \"Footnote Reference\" and keeps the one it reads "
    "last; saved in the order of their ids, the one that raises the mark comes first";
constexpr std::string_view CONTROL_WHY =
    "content controls are read as their content; LibreOffice draws a control apart from the text beside it";

constexpr std::string_view LINK_STYLE_WHY =
    "text inside a link is saved with a look-less character style of its own, without which LibreOffice makes "
    "no link of it in a PDF";

constexpr Deviation DEVIATIONS[] = {
    {Kind::Outline, "hw-headings-mixed", "ours", "", "", OUTLINE_WHY},
    {Kind::Outline, "hw-headings-outline", "ours", "", "", OUTLINE_WHY},
    {Kind::Outline, "hw-headings-own-styles", "ours", "", "", OUTLINE_WHY},
    {Kind::Outline, "lo-headings-docx", "ours", "", "", OUTLINE_WHY},
    {Kind::Outline, "lo-lists", "ours", "", "", OUTLINE_WHY},
    {Kind::Outline, "lo-notes", "ours", "", "", OUTLINE_WHY},
    {Kind::Outline, "lo-text", "ours", "", "", OUTLINE_WHY},
    {Kind::Outline, "outline-chapters", "ours", "", "", OUTLINE_WHY},
    {Kind::Outline, "hw-headings-mixed", "python-docx", "", "", OUTLINE_WHY},
    {Kind::Outline, "hw-headings-outline", "python-docx", "", "", OUTLINE_WHY},
    {Kind::Outline, "hw-headings-own-styles", "python-docx", "", "", OUTLINE_WHY},
    {Kind::Outline, "lo-headings-docx", "python-docx", "", "", OUTLINE_WHY},
    {Kind::Outline, "lo-lists", "python-docx", "", "", OUTLINE_WHY},
    {Kind::Outline, "lo-notes", "python-docx", "", "", OUTLINE_WHY},
    {Kind::Outline, "lo-text", "python-docx", "", "", OUTLINE_WHY},
    {Kind::Outline, "outline-chapters", "python-docx", "", "", OUTLINE_WHY},
    {Kind::Outline, "hw-headings-mixed", "pandoc", "", "", OUTLINE_WHY},
    {Kind::Outline, "hw-headings-outline", "pandoc", "", "", OUTLINE_WHY},
    {Kind::Outline, "lo-headings-docx", "pandoc", "", "", OUTLINE_WHY},
    {Kind::Outline, "outline-chapters", "pandoc", "", "", OUTLINE_WHY},
    {Kind::Text, "hw-spaces", "python-docx", "Unpreserved:  leading and trailing  |",
     "Unpreserved:leading and trailing|", SPACE_WHY},
    {Kind::Text, "hw-spaces", "python-docx", "text=word  bold", "text=wordbold", SPACE_WHY},
    {Kind::Text, "hw-spaces", "python-docx", "text=\\n   only white space before", "text=only white space before",
     SPACE_WHY},
    {Kind::Text, "hw-spaces", "python-docx", "text= inserted ", "text=inserted", SPACE_WHY},
    {Kind::Text, "hw-spaces", "pandoc", "Unpreserved: leading and trailing |", "Unpreserved:leading and trailing|",
     SPACE_WHY},
    {Kind::Text, "hw-spaces", "pandoc", "word bold", "wordbold", SPACE_WHY},
    {Kind::Text, "languages", "python-docx", "page=-x- portrait margins=-,-,-,- header=- footer=- gutter=-",
     "page=7772400x10058400 portrait margins=914400,914400,914400,914400 header=457200 footer=457200 gutter=0",
     SECTION_WHY},
    {Kind::Text, "lists-tables-links", "python-docx", "page=-x- portrait margins=-,-,-,- header=- footer=- gutter=-",
     "page=7772400x10058400 portrait margins=914400,914400,914400,914400 header=457200 footer=457200 gutter=0",
     SECTION_WHY},
    {Kind::Text, "lo-properties-docx", "pandoc", "red CAPS", "red caps", SMALL_CAPS_WHY},
    {Kind::Text, "lo-properties-docx", "libreoffice", "red CAPS", "red caps", SMALL_CAPS_WHY},
    {Kind::Text, "pd-links-fields", "pandoc", "page of 1, dated", "page of , dated", FIELDS_WHY},
    {Kind::Text, "body-fields", "pandoc", "Page 1 of 1.", "Page of .", FIELDS_WHY},
    {Kind::Text, "lo-lists-docx", "libreoffice", "\uF0B7", "\u2022", BULLET_WHY},
    {Kind::Text, "lo-lists-html", "libreoffice", "\uF0B7", "\u2022", BULLET_WHY},
    {Kind::Text, "lo-lists", "libreoffice", "\uF0B7", "\u2022", BULLET_WHY},
    {Kind::Text, "pd-lists", "libreoffice", "\uF0B7", "\u2022", BULLET_WHY},
    {Kind::Text, "body-levels", "libreoffice", "\uF0B7", "\u2022", BULLET_WHY},
    {Kind::Text, "body-levels", "libreoffice", "\uF02D", "\u2212", BULLET_WHY},
    {Kind::Text, "body-links", "libreoffice", "\uF0B7", "\u2022", BULLET_WHY},
    {Kind::Text, "lo-changes", "libreoffice", "1 The footnote", "1The footnote", NOTE_MARK_WHY},
    {Kind::Text, "lo-changes", "libreoffice", "i \u041A\u043E\u043D\u0435\u0446", "i\u041A\u043E\u043D\u0435\u0446",
     NOTE_MARK_WHY},
    {Kind::Text, "body-controls", "libreoffice", "clear \u2610.", "clear \u2610 .", CONTROL_WHY},
    {Kind::Added, "pd-links-fields", "python-docx", "", "style Hyperlink based=-", LINK_STYLE_WHY},
};

// Headings keep their style ids and list levels; the instance a heading
// numbers with may be a new one (a heading that restarts its level has one of
// its own), and so are the list lines.
void outline_styles(std::vector<std::string>& before, std::vector<std::string>& after) {
    for (auto* lines : {&before, &after})
        for (std::string& line : *lines) {
            const size_t p = line.find_first_not_of(' ');
            if (p == std::string::npos || line.compare(p, 8, "p style=") != 0) continue;
            const size_t num = line.find(" num=", p);
            const size_t colon = num == std::string::npos ? num : line.find(':', num);
            const size_t space = num == std::string::npos ? num : line.find(' ', num + 5);
            if (colon != std::string::npos && colon < space) line.replace(num + 5, colon - num - 5, "~");
        }
    // Our reading's list lines: the definition the headings number with is a
    // new one, its levels those of the old, and a heading that restarts its
    // level has an instance of its own.
    std::set<std::string> known;
    const auto key = [](const std::string& l) { return l.substr(0, l.find(' ', l.find(' ') + 1)); };
    for (const std::string& line : before)
        if (line.starts_with("abstract ") || line.starts_with("num ")) known.insert(key(line));
    std::erase_if(after, [&](const std::string& l) {
        return (l.starts_with("abstract ") || l.starts_with("num ")) && !known.contains(key(l));
    });
    for (auto* lines : {&before, &after})
        for (std::string& line : *lines)
            if (line.starts_with("num ")) {
                const size_t at = line.find(" abstract=") + 10;
                line.replace(at, line.find(' ', at) - at, "~");
            }
}

// A list label at the start of a line of pandoc's text.
void list_labels(std::vector<std::string>& lines) {
    for (std::string& line : lines) {
        size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos) continue;
        size_t end = at;
        while (end < line.size() && std::isalnum(static_cast<unsigned char>(line[end]))) ++end;
        if (end == at || end - at > 4 || end >= line.size() || (line[end] != '.' && line[end] != ')')) continue;
        if (end + 1 < line.size() && line[end + 1] != ' ') continue;
        line.erase(0, line.find_first_not_of(' ', end + 1));
    }
}

// Applies the rows of `reader` for `file`; counts each row met.
void apply_deviations(std::string_view file, std::string_view reader, std::vector<std::string>& before,
                      std::vector<std::string>& after, std::vector<int>& met) {
    for (size_t i = 0; i < std::size(DEVIATIONS); ++i) {
        const Deviation& d = DEVIATIONS[i];
        if (d.reader != reader || d.file != file) continue;
        if (d.kind == Kind::Outline) {
            ++met[i];
            if (reader == "pandoc") {
                list_labels(before);
                list_labels(after);
            } else {
                outline_styles(before, after);
            }
            continue;
        }
        if (d.kind == Kind::Added) {
            // A line only the save has.
            met[i] += static_cast<int>(std::erase(after, std::string(d.after)));
            continue;
        }
        for (std::string& line : before)
            if (const size_t at = line.find(d.before); at != std::string::npos) {
                line.replace(at, d.before.size(), d.after);
                ++met[i];
            }
    }
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::string file_text(const fs::path& p) {
    const auto bytes = offcrypto_test::read_file(p);
    return std::string(bytes.begin(), bytes.end());
}

// ---------------------------------------------------------------------------
// The set: each file as it came ("NAME.in.docx") and as we saved it
// ("NAME.out.docx"), with our reading of both.

struct Entry {
    std::string name;
    std::vector<std::string> before, after;
    std::string error;
};

struct Corpus {
    fs::path dir;
    std::vector<Entry> entries;
    std::vector<fs::path> all;  // every .in and .out file
};

const Corpus& corpus() {
    static const Corpus c = [] {
        Corpus c;
        c.dir = offcrypto_test::scratch() / "corpus";
        fs::create_directories(c.dir);
        for (const fs::path& f : corpus_files()) {
            Entry e;
            e.name = f.stem().string();
            const auto bytes = offcrypto_test::read_file(f);
            const fs::path in = c.dir / (e.name + ".in.docx"), out = c.dir / (e.name + ".out.docx");
            fs::copy_file(f, in, fs::copy_options::overwrite_existing);
            auto first = codec_ooxml::docx::read_docx(bytes);
            if (!first) {
                e.error = "read: " + first.error().display();
                c.entries.push_back(std::move(e));
                continue;
            }
            auto saved = codec_ooxml::docx_write::write_docx_checked(*first);
            if (!saved) {
                e.error = "write: " + saved.error();
                c.entries.push_back(std::move(e));
                continue;
            }
            offcrypto_test::write_file(out, *saved);
            auto second = codec_ooxml::docx::read_docx(*saved);
            if (!second) {
                e.error = "read again: " + second.error().display();
                c.entries.push_back(std::move(e));
                continue;
            }
            e.before = our_view(*first);
            e.after = our_view(*second);
            c.all.push_back(in);
            c.all.push_back(out);
            c.entries.push_back(std::move(e));
        }
        return c;
    }();
    return c;
}

// Splits a report by its "file NAME" lines.
std::map<std::string, std::vector<std::string>> by_file(const std::string& text) {
    std::map<std::string, std::vector<std::string>> out;
    std::string current;
    for (const std::string& line : lines_of(text)) {
        if (line.starts_with("file "))
            current = line.substr(5), out[current];
        else
            out[current].push_back(line);
    }
    return out;
}

void compare(std::string_view reader, const std::string& name, std::vector<std::string> before,
             std::vector<std::string> after, std::vector<int>& met) {
    apply_deviations(name, reader, before, after, met);
    EXPECT_EQ(joined(after), joined(before)) << reader << ": " << name;
}

void expect_every_row_met(std::string_view reader, const std::vector<int>& met) {
    for (size_t i = 0; i < std::size(DEVIATIONS); ++i)
        if (DEVIATIONS[i].reader == reader)
            EXPECT_GT(met[i], 0) << reader << " deviation never met: " << DEVIATIONS[i].file << ": "
                                 << DEVIATIONS[i].before << " -> " << DEVIATIONS[i].after;
}

TEST(Corpus, HoldsFortyFilesOrMore) {
    EXPECT_GE(corpus().entries.size(), 40u);
}

TEST(Corpus, OurReaderKeepsWhatTheSaveMustKeep) {
    std::vector<int> met(std::size(DEVIATIONS));
    for (const Entry& e : corpus().entries) {
        EXPECT_EQ(e.error, "") << e.name;
        if (e.error.empty()) compare("ours", e.name, e.before, e.after, met);
    }
    expect_every_row_met("ours", met);
}

TEST(Corpus, PythonDocxSeesTheSameBeforeAndAfter) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("/usr/bin/python3 -c 'import docx, lxml' >/dev/null"),
                               "python3-docx and python3-lxml");
    const Corpus& c = corpus();
    const fs::path report = c.dir / "python-docx.txt";
    std::string command = "/usr/bin/python3 " + quote(std::string(CORPUS_DATA) + "/corpus_view.py");
    for (const fs::path& f : c.all) command += " " + quote(f.string());
    ASSERT_TRUE(offcrypto_test::run(command + " > " + quote(report.string())));
    const auto views = by_file(file_text(report));
    std::vector<int> met(std::size(DEVIATIONS));
    for (const Entry& e : c.entries) {
        if (!e.error.empty()) continue;
        ASSERT_TRUE(views.contains(e.name + ".in.docx") && views.contains(e.name + ".out.docx")) << e.name;
        compare("python-docx", e.name, views.at(e.name + ".in.docx"), views.at(e.name + ".out.docx"), met);
    }
    expect_every_row_met("python-docx", met);
}

// LibreOffice's PDF of each file, its words with where they stand as
// pdftotext finds them.
const fs::path& libreoffice_pdfs() {
    static const fs::path dir = [] {
        const Corpus& c = corpus();
        const fs::path d = c.dir / "libreoffice";
        fs::create_directories(d);
        if (!libreoffice::convert(c.all, "pdf", d)) return fs::path();
        for (const fs::path& f : c.all) {
            const fs::path pdf = d / (f.stem().string() + ".pdf");
            if (fs::exists(pdf))
                offcrypto_test::run("pdftotext -bbox " + quote(pdf.string()) + " " + quote(pdf.string() + ".html"));
        }
        return d;
    }();
    return dir;
}

bool have_libreoffice() {
    return offcrypto_test::run("command -v soffice >/dev/null") &&
           offcrypto_test::run("command -v pdftotext >/dev/null");
}

// Lines of text, runs of white space as one space; page breaks and empty
// lines left out: where pages break is layout.
std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::string line : lines_of(text)) {
        std::erase(line, '\f');
        std::string squeezed;
        for (char ch : line) {
            const bool space = ch == ' ' || ch == '\t';
            if (space && (squeezed.empty() || squeezed.back() == ' ')) continue;
            squeezed += space ? ' ' : ch;
        }
        while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
        if (!squeezed.empty()) out.push_back(squeezed);
    }
    return out;
}

struct Word {
    size_t page;
    double x, y;
    std::string text;
};

std::vector<Word> words_of(const fs::path& html) {
    std::vector<Word> out;
    const std::string text = file_text(html);
    const auto number = [&](size_t at, std::string_view name) {
        const size_t from = text.find(std::string(name) + "=\"", at) + name.size() + 2;
        return std::stod(text.substr(from, text.find('"', from) - from));
    };
    size_t page = 0;
    for (size_t at = 0; (at = text.find('<', at)) != std::string::npos; ++at) {
        if (text.compare(at, 6, "<page ") == 0) ++page;
        if (text.compare(at, 6, "<word ") != 0) continue;
        const size_t close = text.find('>', at) + 1;
        out.push_back(
            {page, number(at, "xMin"), number(at, "yMin"), text.substr(close, text.find('<', close) - close)});
    }
    return out;
}

// The words as lines: by page, then by where they stand down the page (within
// three points, so a raised note mark stays on its line), then across. The
// order LibreOffice draws them in is not the reading order.
std::vector<std::string> shown_lines(const std::vector<Word>& words) {
    std::vector<Word> sorted = words;
    std::ranges::sort(sorted,
                      [](const Word& a, const Word& b) { return a.page != b.page ? a.page < b.page : a.y < b.y; });
    std::vector<std::string> out;
    for (size_t i = 0; i < sorted.size();) {
        size_t end = i + 1;
        while (end < sorted.size() && sorted[end].page == sorted[i].page && sorted[end].y - sorted[i].y < 3) ++end;
        std::sort(sorted.begin() + static_cast<ptrdiff_t>(i), sorted.begin() + static_cast<ptrdiff_t>(end),
                  [](const Word& a, const Word& b) { return a.x < b.x; });
        std::string line;
        for (size_t k = i; k < end; ++k) line += (k > i ? " " : "") + sorted[k].text;
        out.push_back(line);
        i = end;
    }
    return out;
}

TEST(Corpus, LibreOfficeOpensEverySaveAndShowsTheSameText) {
    TAVRINEL_REQUIRE_REFERENCE(have_libreoffice(), "libreoffice-writer-nogui and poppler-utils");
    const fs::path& pdf = libreoffice_pdfs();
    ASSERT_FALSE(pdf.empty());
    std::vector<int> met(std::size(DEVIATIONS));
    for (const Entry& e : corpus().entries) {
        if (!e.error.empty()) continue;
        const fs::path in = pdf / (e.name + ".in.pdf.html"), out = pdf / (e.name + ".out.pdf.html");
        ASSERT_TRUE(fs::exists(in)) << e.name;
        EXPECT_TRUE(fs::exists(out)) << "LibreOffice could not open our save of " << e.name;
        if (!fs::exists(out)) continue;
        compare("libreoffice", e.name, shown_lines(words_of(in)), shown_lines(words_of(out)), met);
    }
    expect_every_row_met("libreoffice", met);
}

// Each word of the first page with where it starts across the line, rounded
// to half points: a list label and the heading text after it stand where
// they stood (the lines may move down or up with spacing).
std::vector<std::string> word_columns(const fs::path& html) {
    std::vector<std::string> out;
    for (const Word& w : words_of(html))
        if (w.page == 1) out.push_back(std::to_string(static_cast<long>(w.x * 2 + 0.5)) + " " + w.text);
    return out;
}

TEST(Corpus, LibreOfficeLaysNumberedHeadingsOutWhereTheyWere) {
    TAVRINEL_REQUIRE_REFERENCE(have_libreoffice(), "libreoffice-writer-nogui and poppler-utils");
    const fs::path& pdf = libreoffice_pdfs();
    ASSERT_FALSE(pdf.empty());
    for (const std::string name : {"hw-headings-outline", "hw-headings-mixed", "hw-headings-plain",
                                   "hw-headings-own-styles", "lo-headings-docx", "lo-text", "outline-chapters"}) {
        const fs::path in = pdf / (name + ".in.pdf.html"), out = pdf / (name + ".out.pdf.html");
        ASSERT_TRUE(fs::exists(in) && fs::exists(out)) << name;
        EXPECT_EQ(joined(word_columns(out)), joined(word_columns(in))) << name;
    }
}

// pandoc's plain text with the rules of its tables left out (they are drawn
// by the column widths and the table look, which the model does not keep)
// and runs of white space as one space.
std::vector<std::string> pandoc_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        std::string kept;
        for (size_t i = 0; i < line.size();) {
            size_t run = i;
            while (run < line.size() && (line[run] == '-' || line[run] == '=' || line[run] == '+')) ++run;
            if (run - i >= 3) {
                kept += ' ';
                i = run;
                continue;
            }
            kept += line[i] == '+' && (i == 0 || line[i - 1] == ' ') ? ' ' : line[i];
            ++i;
        }
        if (kept.find_first_not_of(" |") == std::string::npos) continue;
        text += kept + "\n";
    }
    return text_lines(text);
}

TEST(Corpus, PandocReadsTheSameText) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("command -v pandoc >/dev/null"), "pandoc");
    const Corpus& c = corpus();
    const fs::path report = c.dir / "pandoc.txt";
    std::string command = "for f in";
    for (const fs::path& f : c.all) command += " " + quote(f.string());
    command +=
        "; do echo \"file $(basename \"$f\")\"; pandoc -f docx -t plain --wrap=none \"$f\" || echo FAILED; "
        "done > " +
        quote(report.string());
    ASSERT_TRUE(offcrypto_test::run(command));
    const auto views = by_file(file_text(report));
    std::vector<int> met(std::size(DEVIATIONS));
    for (const Entry& e : c.entries) {
        if (!e.error.empty()) continue;
        ASSERT_TRUE(views.contains(e.name + ".in.docx") && views.contains(e.name + ".out.docx")) << e.name;
        compare("pandoc", e.name, pandoc_lines(views.at(e.name + ".in.docx")),
                pandoc_lines(views.at(e.name + ".out.docx")), met);
    }
    expect_every_row_met("pandoc", met);
}

}  // namespace TAVRINEL_FILE_LOCAL
