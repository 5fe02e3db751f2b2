// What the body writers write, as LibreOffice lays it out and converts it:
// the PDF's text holds every paragraph in order with the labels our
// numberer gives, and the DOCX made of it reads in python-docx and pandoc
// with the model's formatting, tables, page sizes, headers, notes, links,
// comments and changes. One soffice call per target for the whole set.
//
// Differences the writers make on purpose: field instruction texts are not
// written (the page-number field shows LibreOffice's own number), foreign
// content other than object previews is left out, and note citations are
// numbered afresh across the export.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "reference_support.h"
#include "testing/reference.h"
#include "write_fixtures.h"
#include "write_package_support.h"

namespace {

using namespace write_support;

struct Converted {
    std::map<std::string, std::string> pdf_text;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> docx;  // file, kind, lines
};

class LibreOfficeWriteTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new reference::TempDir("lo-write");
        codec_odf::write::MediaPaths media;
        docs_ = new std::map<std::string, Document>;
        Document lists = write_fixtures::lists_tables_notes();
        lists.sections[0].props.page_width = Length{12700 * 420};
        lists.sections[0].props.page_height = Length{12700 * 595};
        (*docs_)["lists"] = lists;
        (*docs_)["changes"] = write_fixtures::changes();
        (*docs_)["drawings"] = write_fixtures::drawings(media);
        std::filesystem::create_directories(dir_->path() / "odt");
        for (const auto& [name, doc] : *docs_) {
            auto parts = write_package::write(doc);
            std::ofstream(dir_->path() / "odt" / (name + ".odt"), std::ios::binary)
                .write(reinterpret_cast<const char*>(parts.package.data()),
                       static_cast<std::streamsize>(parts.package.size()));
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete docs_;
    }

    static bool have_tools() {
        return reference::run("soffice --version").status == 0 && reference::run("pdftotext -v").status == 0 &&
               reference::python_has("docx") && reference::run("pandoc --version").status == 0;
    }

    // One soffice start converts the whole set; the profile is made once.
    static void convert(const std::string& target) {
        const auto& d = dir_->path();
        std::string files;
        for (const auto& [name, doc] : *docs_) files += " '" + (d / "odt" / (name + ".odt")).string() + "'";
        reference::run("soffice -env:UserInstallation=file://" + (d / "profile").string() +
                       " --headless --norestore --convert-to " + target + " --outdir '" + (d / target).string() + "'" +
                       files);
    }

    static reference::TempDir* dir_;
    static std::map<std::string, Document>* docs_;
};

reference::TempDir* LibreOfficeWriteTest::dir_ = nullptr;
std::map<std::string, Document>* LibreOfficeWriteTest::docs_ = nullptr;

// The words of each body paragraph in reading order.
std::vector<std::string> paragraph_words(const Document& doc) {
    std::vector<std::string> out;
    for (const auto* p : doc.paragraphs()) {
        std::string w = read_support::words(*p);
        if (!w.empty()) out.push_back(w);
    }
    return out;
}

std::string squeeze(const std::string& text) {
    std::istringstream in(text);
    std::string out, w;
    while (in >> w) out += (out.empty() ? "" : " ") + w;
    return out;
}

TEST_F(LibreOfficeWriteTest, PdfShowsEveryParagraphInOrderWithItsLabel) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "libreoffice-writer-nogui, poppler-utils, python3-docx, pandoc");
    convert("pdf");
    for (const auto& [name, doc] : *docs_) {
        auto pdf = dir_->path() / "pdf" / (name + ".pdf");
        ASSERT_TRUE(std::filesystem::exists(pdf)) << name;
        std::string text = squeeze(reference::run("pdftotext -layout '" + pdf.string() + "' -").out);
        if (name == "changes") continue;  // deleted text shows struck through; words checked below
        std::size_t at = 0;
        // Labels the model's numberer gives, before their paragraphs' words;
        // each run's words in order (note citations are LibreOffice's own).
        // Framed paragraphs are placed where their frame is: found anywhere.
        tavrinel_text_model::numbering::Numberer numberer;
        for (const auto* p : doc.paragraphs()) {
            std::string label;
            if (p->props.numbering) {
                if (auto n = numberer.next(doc.numbering, p->props.numbering->num_id, p->props.numbering->level)) {
                    label = n->label + " ";
                }
            }
            for (const Inline& in : p->inlines) {
                const auto* run = in.as<Inline::Text>();
                if (!run || squeeze(run->text).empty()) continue;
                std::string expected = label + squeeze(run->text);
                label.clear();
                std::size_t found = text.find(expected, p->props.frame ? 0 : at);
                EXPECT_NE(found, std::string::npos) << name << ": \"" << expected << "\" after " << at << " in\n"
                                                    << text;
                if (found != std::string::npos && !p->props.frame) at = found + expected.size();
            }
        }
    }
    std::string changes =
        squeeze(reference::run("pdftotext '" + (dir_->path() / "pdf" / "changes.pdf").string() + "' -").out);
    for (std::string live : {"keep", "live1", "live2", "live3", "added", "more"})
        EXPECT_NE(changes.find(live), std::string::npos);
}

TEST_F(LibreOfficeWriteTest, DocxReadsInPythonDocxAndPandoc) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "libreoffice-writer-nogui, poppler-utils, python3-docx, pandoc");
    convert("docx");
    auto r = reference::run("/usr/bin/python3 " + reference::data_script("odf_write_docx_check.py") + " '" +
                            (dir_->path() / "docx").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> got;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto a = line.find('\t'), b = line.find('\t', a + 1);
        got[line.substr(0, a)][line.substr(a + 1, b - a - 1)].push_back(b == std::string::npos ? ""
                                                                                               : line.substr(b + 1));
    }
    auto& lists = got["lists"];
    auto has_run = [&](const std::string& run) {
        return std::find(lists["run"].begin(), lists["run"].end(), run) != lists["run"].end();
    };
    EXPECT_TRUE(has_run("strong\tNone\tNone\tStrong")) << r.out;
    EXPECT_TRUE(has_run("direct\tTrue\tTrue\t")) << r.out;
    EXPECT_EQ(lists["table"], (std::vector<std::string>{"3\t2\t3"}));
    EXPECT_EQ(lists["section"], (std::vector<std::string>{"420.0\t595.0"}));
    EXPECT_EQ(lists["header"], (std::vector<std::string>{"head"}));
    EXPECT_EQ(lists["note"], (std::vector<std::string>{"note text", "end text"}));
    EXPECT_EQ(lists["link"], (std::vector<std::string>{"https://example.org/"}));
    auto& drawings = got["drawings"];
    EXPECT_EQ(drawings["comment"], (std::vector<std::string>{"Rev", "Rev", "Rev"}));
    auto& changes = got["changes"];
    EXPECT_EQ(lists["footer"], (std::vector<std::string>{"1"}));
    // gone1 alone; gone2 to gone4 one region per paragraph; gone4 and gone5
    // apart at the page break; the insertion apart at the column break.
    EXPECT_EQ(changes["deletion"].size(), 5u);
    EXPECT_EQ(changes["insertion"].size(), 2u);
    for (const auto& a : changes["deletion"]) EXPECT_EQ(a, "Ann");
    for (const auto& a : changes["insertion"]) EXPECT_EQ(a, "Ann");
    std::string live;
    for (const auto& run : changes["run"]) live += run.substr(0, run.find('\t')) + " ";
    EXPECT_EQ(squeeze(live), "keep live1 live2 live3");
}

}  // namespace
