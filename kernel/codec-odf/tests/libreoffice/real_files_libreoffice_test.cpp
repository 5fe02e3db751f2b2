// The files other programs write (tests/data/real-files), read and saved by
// us, then read by odfpy and LibreOffice: the paragraphs keep their common
// styles and the style list stays the one the file had, and LibreOffice's
// text export shows every word and list label we read, in order. One soffice call per
// target for the set.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "change_list.h"
#include "codec-odf/default_list.h"
#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/odt_writer.h"
#include "codec-ooxml/docx_write/package.h"
#include "reference_support.h"
#include "tavrinel-text-model/fields.h"
#include "tavrinel-text-model/numbering.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_text_model::Document;
using tavrinel_text_model::Inline;
using tavrinel_text_model::Paragraph;

const std::filesystem::path FOLDER = std::filesystem::path(TAVRINEL_TEST_DATA) / "real-files";

class RealFilesReferenceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new reference::TempDir("lo-real-files");
        docs_ = new std::map<std::string, Document>();
        std::filesystem::create_directories(dir_->path() / "ours");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(FOLDER)) {
            if (entry.path().extension() != ".odt") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            auto read = codec_odf::read::read_odt(data);
            EXPECT_TRUE(read.has_value()) << entry.path() << ": " << (read ? "" : read.error().display());
            if (!read) continue;
            std::string name = entry.path().stem().string();
            auto bytes = codec_odf::write::write_odt(read->document);
            std::ofstream(ours(name), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            docs_->emplace(name, std::move(read->document));
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete docs_;
    }

    static std::filesystem::path ours(const std::string& name) { return dir_->path() / "ours" / (name + ".odt"); }

    // One soffice start converts the named files, or all of ours.
    static void convert(const std::string& target, const std::string& folder,
                        const std::vector<std::string>& only = {}) {
        const auto& d = dir_->path();
        std::string files;
        for (const auto& [name, doc] : *docs_) {
            if (only.empty() || std::find(only.begin(), only.end(), name) != only.end())
                files += " '" + ours(name).string() + "'";
        }
        reference::run("soffice -env:UserInstallation=file://" + (d / "profile").string() +
                       " --headless --norestore --convert-to '" + target + "' --outdir '" + (d / folder).string() +
                       "'" + files);
    }

    // LibreOffice's ODT of every one of ours, converted on first use.
    static std::filesystem::path resaved(const std::string& name) {
        static bool done = false;
        if (!std::exchange(done, true)) convert("odt", "lo");
        return dir_->path() / "lo" / (name + ".odt");
    }

    static reference::TempDir* dir_;
    static std::map<std::string, Document>* docs_;
};

reference::TempDir* RealFilesReferenceTest::dir_ = nullptr;
std::map<std::string, Document>* RealFilesReferenceTest::docs_ = nullptr;

// A date field that is not fixed shows the day it is opened on in
// LibreOffice, not the text the file keeps.
bool recomputed(const Inline::FieldStart& f) {
    namespace fields = tavrinel_text_model::fields;
    if (!f.odf) return false;
    const fields::OdfField& odf = **f.odf;
    return odf.kind == fields::OdfFieldKind::Date && odf.attr("text:fixed") != std::optional<std::string_view>("true");
}

// The words LibreOffice's text export shows of a paragraph, deleted text
// with them; a note's own mark is shown as the citation.
void shown_words(const Paragraph& p, std::vector<std::string>& out) {
    std::string all;
    bool mark = false;
    bool today = false;  // inside a recomputed field's shown text
    for (const Inline& in : p.inlines) {
        if (in.as<Inline::RevisionStart>() || in.as<Inline::RevisionEnd>()) continue;
        if (const auto* f = in.as<Inline::FieldStart>()) today = recomputed(*f);
        if (in.as<Inline::FieldEnd>()) today = false;
        const auto* t = in.as<Inline::Text>();
        if (t && today) continue;
        if (t && !std::exchange(mark, false)) all += t->text;
        if (const auto* ref = in.as<Inline::NoteRef>()) mark = ref->custom_mark;
        if (!t) all += ' ';
    }
    std::istringstream words(all);
    for (std::string w; words >> w;) out.push_back(w);
}

// odfpy's lines for one file (odfpy_paragraph_styles.py): each paragraph's
// common style, then the style list.
std::vector<std::string> odfpy_styles(const std::filesystem::path& file, const std::string& name) {
    auto r = reference::run("/usr/bin/python3 '" + reference::data_script("odfpy_paragraph_styles.py") + "' '" +
                            file.string() + "'");
    EXPECT_EQ(r.status, 0) << file;
    return reference::by_name(r.out)[name + ".odt"];
}

TEST_F(RealFilesReferenceTest, OdfpyAndLibreOfficeKeepTheParagraphStyles) {
    TAVRINEL_REQUIRE_REFERENCE(
        reference::python_has("odf.opendocument") && reference::run("soffice --version").status == 0,
        "python3-odf, libreoffice-writer-nogui");
    const std::string name = "automatic-styles";
    ASSERT_TRUE(docs_->contains(name));
    const auto lo = resaved(name);
    ASSERT_TRUE(std::filesystem::exists(lo));
    auto styles = [&](const std::filesystem::path& file) { return odfpy_styles(file, name); };
    const auto original = styles(FOLDER / (name + ".odt"));
    ASSERT_EQ(original.size(), 51u);
    EXPECT_EQ(styles(ours(name)), original) << "odfpy";
    // LibreOffice saves its own default styles beside the document's; each
    // paragraph keeps its style and every style of the list stays.
    auto resaved = styles(lo);
    ASSERT_EQ(resaved.size(), original.size());
    EXPECT_EQ(std::vector(resaved.begin(), resaved.end() - 1), std::vector(original.begin(), original.end() - 1));
    auto names = [](std::string line) {
        std::set<std::string> out;
        line.erase(0, std::string("styles:").size());
        std::istringstream in(line);
        for (std::string n; std::getline(in, n, '|');) out.insert(n);
        return out;
    };
    auto kept = names(resaved.back());
    for (const std::string& n : names(original.back())) EXPECT_TRUE(kept.contains(n)) << n << " in " << resaved.back();
    for (const std::string& n : kept) EXPECT_FALSE(n.size() >= 2 && n[0] == 'P' && std::isdigit(n[1])) << n;
}

TEST_F(RealFilesReferenceTest, LibreOfficeShowsEveryWord) {
    TAVRINEL_REQUIRE_REFERENCE(reference::run("soffice --version").status == 0, "libreoffice-writer-nogui");
    convert("txt:Text (encoded):UTF8", "txt");
    for (const auto& [name, doc] : *docs_) {
        auto txt = dir_->path() / "txt" / (name + ".txt");
        ASSERT_TRUE(std::filesystem::exists(txt)) << name;
        // Words run into citations and labels there ("here1", "claim*"), so
        // each word is looked for in order in the text without its spaces.
        std::string text = reference::read_file(txt);
        std::string flat;
        for (char c : text) {
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') flat += c;
        }
        // A numbered paragraph shows its label first; a bullet is the
        // export's own symbol, and so is the label of a list of no style,
        // which each program draws by its own default (LibreOffice's are
        // bullets).
        std::vector<std::string> words;
        tavrinel_text_model::numbering::Numberer numberer;
        for (const Paragraph* p : doc.paragraphs()) {
            const auto& n = p->props.numbering;
            const bool counted = n && n->num_id != 0 && !n->unnumbered;
            auto label = counted ? numberer.next(doc.numbering, n->num_id, n->level) : std::nullopt;
            auto level = n && n->num_id != 0 ? doc.numbering.level(n->num_id, n->level) : std::nullopt;
            bool bullet = level && level->format == tavrinel_text_model::numbering::NumFormat::Bullet;
            const bool own = bullet || (n && codec_odf::is_default_list(doc.numbering, n->num_id));
            if (label && !label->label.empty() && !own) words.push_back(label->label);
            shown_words(*p, words);
        }
        std::size_t at = 0;
        for (const std::string& w : words) {
            std::size_t found = flat.find(w, at);
            EXPECT_NE(found, std::string::npos) << name << ": \"" << w << "\" after " << at << " in\n" << text;
            if (found == std::string::npos) break;
            at = found + w.size();
        }
    }
}

// LibreOffice reads the tracked changes of our save as we do: as many, each
// over the same text, a change across paragraphs still one.
TEST_F(RealFilesReferenceTest, LibreOfficeReadsTheSameChanges) {
    TAVRINEL_REQUIRE_REFERENCE(reference::run("soffice --version").status == 0, "libreoffice-writer-nogui");
    for (const auto& [name, doc] : *docs_) {
        auto expected = change_list::changes(doc);
        if (expected.empty()) continue;
        const auto lo = resaved(name);
        ASSERT_TRUE(std::filesystem::exists(lo)) << name;
        std::ifstream in(lo, std::ios::binary);
        std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto read = codec_odf::read::read_odt(data);
        ASSERT_TRUE(read.has_value()) << name << ": " << (read ? "" : read.error().display());
        EXPECT_EQ(change_list::changes(read->document), expected) << name;
    }
}

// odfpy reads each heading of our save under the style the original gave it,
// and the style list is the original's: no style was added for an outline
// level.
TEST_F(RealFilesReferenceTest, OdfpyReadsTheHeadingStylesOfTheOriginal) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument"), "python3-odf");
    for (const std::string name : {"outline-headings", "list-headers"}) {
        ASSERT_TRUE(docs_->contains(name)) << name;
        const auto original = odfpy_styles(FOLDER / (name + ".odt"), name);
        ASSERT_FALSE(original.empty()) << name;
        EXPECT_EQ(odfpy_styles(ours(name), name), original) << name;
    }
}

// Headings over styles of no outline level, a list's unnumbered paragraphs,
// items overriding their list's style,
// deleted text with spaces at its edges, deleted lists and fields holding
// tabs and double spaces: LibreOffice's text of our save
// is its text of the original, labels, indents and spaces alike. One soffice
// start for the originals and the saves.
TEST_F(RealFilesReferenceTest, LibreOfficeShowsTheSavedTextAsTheOriginal) {
    TAVRINEL_REQUIRE_REFERENCE(reference::run("soffice --version").status == 0, "libreoffice-writer-nogui");
    const std::vector<std::string> names = {"outline-headings", "list-headers", "deletion-spaces",
                                            "field-spaces",     "deleted-list", "list-overrides"};
    const auto& d = dir_->path();
    std::filesystem::create_directories(d / "originals");
    std::string files;
    for (const std::string& name : names) {
        ASSERT_TRUE(docs_->contains(name)) << name;
        const auto original = d / "originals" / (name + ".original.odt");
        std::filesystem::copy_file(FOLDER / (name + ".odt"), original,
                                   std::filesystem::copy_options::overwrite_existing);
        files += " '" + original.string() + "' '" + ours(name).string() + "'";
    }
    reference::run("soffice -env:UserInstallation=file://" + (d / "profile").string() +
                   " --headless --norestore --convert-to 'txt:Text (encoded):UTF8' --outdir '" + (d / "both").string() +
                   "'" + files);
    for (const std::string& name : names) {
        const auto original = d / "both" / (name + ".original.txt");
        const auto saved = d / "both" / (name + ".txt");
        ASSERT_TRUE(std::filesystem::exists(original) && std::filesystem::exists(saved)) << name;
        const std::string text = reference::read_file(original);
        EXPECT_FALSE(text.empty()) << name;
        EXPECT_EQ(reference::read_file(saved), text) << name;
    }
}

// LibreOffice's PDF of each file (one soffice start for all) as pdftotext
// gives it, with `options` ("-bbox" for word boxes).
std::vector<std::string> pdf_texts(const std::filesystem::path& profile, const std::filesystem::path& folder,
                                   const std::vector<std::filesystem::path>& files, const std::string& options) {
    std::string line = "soffice -env:UserInstallation=file://" + profile.string() +
                       " --headless --norestore --convert-to pdf --outdir '" + folder.string() + "'";
    for (const auto& f : files) line += " '" + f.string() + "'";
    reference::run(line);
    std::vector<std::string> out;
    for (const auto& f : files) {
        const auto pdf = folder / (f.stem().string() + ".pdf");
        EXPECT_TRUE(std::filesystem::exists(pdf)) << pdf;
        EXPECT_EQ(reference::run("pdftotext " + options + " '" + pdf.string() + "' '" + pdf.string() + ".txt'").status,
                  0);
        out.push_back(std::filesystem::exists(pdf) ? reference::read_file(pdf.string() + ".txt") : "");
    }
    return out;
}

// The left edge of each word's first showing in pdftotext's boxes.
std::map<std::string, double> first_x(const std::string& boxes) {
    std::map<std::string, double> out;
    for (size_t at = boxes.find("<word xMin=\""); at != std::string::npos; at = boxes.find("<word xMin=\"", at + 1)) {
        const double x = std::strtod(boxes.c_str() + at + 12, nullptr);
        const size_t open = boxes.find('>', at) + 1;
        out.try_emplace(boxes.substr(open, boxes.find('<', open) - open), x);
    }
    return out;
}

// A list's headers and the second paragraph of an item saved as DOCX: in the
// list's place without a label, LibreOffice prints them where it prints them
// in the original, at the level's text, the indent kept. One soffice start
// for both files.
TEST_F(RealFilesReferenceTest, OurDocxOfUnnumberedListParagraphsKeepsTheirIndent) {
    TAVRINEL_REQUIRE_REFERENCE(
        reference::run("soffice --version").status == 0 && reference::run("pdftotext -v").status == 0,
        "libreoffice-writer-nogui and poppler-utils");
    const std::string name = "list-indents";
    ASSERT_TRUE(docs_->contains(name));
    auto docx = codec_ooxml::docx_write::write_docx_checked(docs_->at(name));
    ASSERT_TRUE(docx) << docx.error();
    const auto& d = dir_->path();
    std::filesystem::create_directories(d / "indent");
    const auto original = d / "indent" / (name + ".odt");
    const auto saved = d / "indent" / (name + "-docx.docx");
    std::filesystem::copy_file(FOLDER / (name + ".odt"), original, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(saved, std::ios::binary)
        .write(reinterpret_cast<const char*>(docx->data()), static_cast<std::streamsize>(docx->size()));
    const auto boxes = pdf_texts(d / "profile", d / "indent", {original, saved}, "-bbox");
    const std::map<std::string, double> x[2] = {first_x(boxes[0]), first_x(boxes[1])};
    // "header" first shows in the outer list's header, "inner" in the nested one's.
    for (const std::string word : {"header", "first", "continued", "second", "inner", "nested", "after"}) {
        ASSERT_TRUE(x[0].contains(word) && x[1].contains(word)) << word;
        EXPECT_NEAR(x[1].at(word), x[0].at(word), 1.0) << word;
    }
}

// A ruby's guide comes back with our save: LibreOffice prints the same text
// above and on the line for the original and for ours, and the guide for our
// DOCX of it. One soffice start for the three files.
TEST_F(RealFilesReferenceTest, LibreOfficePrintsOurRubyWithItsGuide) {
    TAVRINEL_REQUIRE_REFERENCE(
        reference::run("soffice --version").status == 0 && reference::run("pdftotext -v").status == 0,
        "libreoffice-writer-nogui and poppler-utils");
    const std::string name = "ruby";
    ASSERT_TRUE(docs_->contains(name));
    const auto& d = dir_->path();
    std::filesystem::create_directories(d / "ruby");
    const auto original = d / "ruby" / (name + ".original.odt");
    std::filesystem::copy_file(FOLDER / (name + ".odt"), original, std::filesystem::copy_options::overwrite_existing);
    // Our DOCX of it too: the guide's marks are the ones the DOCX writer takes.
    auto docx = codec_ooxml::docx_write::write_docx_checked(docs_->at(name));
    ASSERT_TRUE(docx) << docx.error();
    const auto as_docx = d / "ruby" / (name + "-docx.docx");
    std::ofstream(as_docx, std::ios::binary)
        .write(reinterpret_cast<const char*>(docx->data()), static_cast<std::streamsize>(docx->size()));
    const auto text = pdf_texts(d / "profile", d / "ruby", {original, ours(name), as_docx}, "");
    EXPECT_NE(text[0].find("とうきょう"), std::string::npos) << text[0];
    EXPECT_EQ(text[1], text[0]);
    EXPECT_NE(text[2].find("とうきょう"), std::string::npos) << text[2];
}

// A frame whose text box holds a table of input fields: LibreOffice prints
// the fields' text for our save as for the original. It showed none: a frame
// of a graphic style with no parent opens there as a drawing's text, which
// holds no table; and the table, of no width of its own, was as wide as the
// page, not the box.
TEST_F(RealFilesReferenceTest, LibreOfficePrintsTheTableInOurFrame) {
    TAVRINEL_REQUIRE_REFERENCE(
        reference::run("soffice --version").status == 0 && reference::run("pdftotext -v").status == 0,
        "libreoffice-writer-nogui and poppler-utils");
    const std::string name = "text-box-inputs";
    ASSERT_TRUE(docs_->contains(name));
    const auto& d = dir_->path();
    std::filesystem::create_directories(d / "frame");
    const auto original = d / "frame" / (name + ".original.odt");
    std::filesystem::copy_file(FOLDER / (name + ".odt"), original, std::filesystem::copy_options::overwrite_existing);
    const auto text = pdf_texts(d / "profile", d / "frame", {original, ours(name)}, "");
    EXPECT_NE(text[0].find("Ann Lee"), std::string::npos) << text[0];
    // The words alike: a frame of no place of its own is placed at its
    // paragraph's top by us, below the paragraph's line by LibreOffice.
    std::multiset<std::string> words[2];
    for (int i = 0; i < 2; ++i) {
        std::istringstream in(text[i]);
        for (std::string w; in >> w;) words[i].insert(w);
    }
    EXPECT_EQ(words[1], words[0]);
}

}  // namespace TAVRINEL_FILE_LOCAL
