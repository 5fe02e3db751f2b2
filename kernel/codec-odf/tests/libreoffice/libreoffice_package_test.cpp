// Whole packages from write_odt as other programs read them: python3
// zipfile sees the entry order and what is stored, xmllint passes every XML
// part, odfpy finds the style names, page layouts and settings; pandoc and
// LibreOffice give the model's paragraph texts, and LibreOffice lays each
// page-starting section out on its own page with its page size. Plain
// documents re-saved by LibreOffice read back with their texts and sizes.
// One soffice call per target for the whole set.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/odt_writer.h"
#include "codec-odf/write/lists.h"
#include "package_documents.h"
#include "reference_support.h"
#include "testing/reference.h"
#include "write_package_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;

// Writes the whole document set to disk once, then has each test run other programs over those
// files and compare their answers with the model. The suite set-up fills a shared folder and
// document map, which the tests only read; each conversion goes to a subfolder of its own, so the
// tests can run in any order. Expected values are taken from the normalised form of a document,
// where a section's index also names its page layout and master page. Printed text goes through
// one in-order search and page sizes through one comparison, whichever program they came from. A
// test whose tools are not installed stops at its requirement line.
class PackageReferenceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new reference::TempDir("lo-package");
        docs_ = new std::map<std::string, Document>(package_documents::all());
        std::filesystem::create_directories(dir_->path() / "odt");
        for (const auto& [name, doc] : *docs_) {
            auto bytes = codec_odf::write::write_odt(doc);
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before another program opens the file.
            std::ofstream(dir_->path() / "odt" / (name + ".odt"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete docs_;
    }

    static std::filesystem::path odt(const std::string& name) { return dir_->path() / "odt" / (name + ".odt"); }

    // One soffice start converts the whole set (or the named files).
    static void convert(const std::string& target, const std::string& folder,
                        const std::vector<std::string>& only = {}) {
        const auto& d = dir_->path();
        std::string files;
        for (const auto& [name, doc] : *docs_) {
            // An empty `only` means the whole set; names in it that are not in the set are passed
            // over.
            if (only.empty() || std::find(only.begin(), only.end(), name) != only.end()) {
                files += " '" + odt(name).string() + "'";
            }
        }
        // The profile sits in the suite's own folder, so a run neither uses nor locks the user's
        // LibreOffice profile. The target is quoted because a filter name such as "txt:Text
        // (encoded):UTF8" holds spaces and parentheses. The exit status is not looked at here:
        // callers find a failed conversion by its missing or unreadable output file.
        reference::run("soffice -env:UserInstallation=file://" + (d / "profile").string() +
                       " --headless --norestore --convert-to '" + target + "' --outdir '" + (d / folder).string() +
                       "'" + files);
    }

    static reference::TempDir* dir_;
    static std::map<std::string, Document>* docs_;
};

reference::TempDir* PackageReferenceTest::dir_ = nullptr;
std::map<std::string, Document>* PackageReferenceTest::docs_ = nullptr;

// Reading word by word drops leading and trailing white space and makes each run inside one space:
// "  a \n b " gives "a b". Model texts and printed texts both pass through this, so line wrapping
// and indents do not count as differences.
std::string squeeze(const std::string& text) {
    std::istringstream in(text);
    std::string out, w;
    while (in >> w) out += (out.empty() ? "" : " ") + w;
    return out;
}

// The words of a paragraph outside fields: what a text export shows.
std::string shown_words(const Paragraph& p) {
    std::string all;
    // A depth, not a flag, because fields can nest: text counts again only when the outermost
    // field has ended. An end without a start is ignored, so the depth never goes below zero.
    int fields = 0;
    for (const Inline& in : p.inlines) {
        if (in.as<Inline::FieldStart>()) ++fields;
        if (in.as<Inline::FieldEnd>() && fields > 0) --fields;
        if (const auto* t = in.as<Inline::Text>(); t && fields == 0) all += t->text;
        // A tab parts words, so "a", tab, "b" gives "a b" and not "ab".
        if (in.as<Inline::Tab>()) all += ' ';
    }
    return squeeze(all);
}

// Appends to `out` in reading order, going into tables row by row and cell by cell, and into
// tables inside cells by recursion.
void block_texts(const std::vector<Block>& blocks, std::vector<std::string>& out) {
    for (const Block& b : blocks) {
        if (const Table* t = b.table()) {
            for (const auto& row : t->rows) {
                for (const auto& cell : row.cells) block_texts(cell.blocks, out);
            }
            continue;
        }
        // Neither text export shows what a frame holds.
        const Paragraph& p = *b.paragraph();
        if (p.props.frame) continue;
        // A paragraph without shown words adds no entry, so the list can be shorter than the
        // number of paragraphs.
        if (std::string w = shown_words(p); !w.empty()) out.push_back(w);
    }
}

// Each body paragraph's words in order; pandoc leaves out what a text
// section inside a page holds.
std::vector<std::string> paragraph_texts(const Document& doc, bool page_sections_only = false) {
    const Document normal = codec_odf::write::normalised(doc);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < normal.sections.size(); ++i) {
        // The first section starts a page whatever its start type says, as there is no page before
        // it to continue.
        const bool page = i == 0 || normal.sections[i].props.start != SectionStart::Continuous;
        if (page || !page_sections_only) block_texts(normal.sections[i].blocks, out);
    }
    return out;
}

// Every text in order in what another program printed.
void expect_in_order(const std::string& name, const std::vector<std::string>& texts, const std::string& printed) {
    const std::string flat = squeeze(printed);
    // The search position moves past each match, which is what proves the order. For texts "one",
    // "two" and printed "one\ntwo", the flat text is "one two": "one" is found at 0, the position
    // becomes 3, and "two" is found at 4. Other text in between, such as list labels, is allowed.
    std::size_t at = 0;
    for (const std::string& t : texts) {
        std::size_t found = flat.find(t, at);
        EXPECT_NE(found, std::string::npos) << name << ": \"" << t << "\" after " << at << " in\n" << flat;
        // After a miss the position stays put, so one missing text does not make the ones after it
        // fail too.
        if (found != std::string::npos) at = found + t.size();
    }
}

// The page-starting sections of the normalised document, in order.
std::vector<const Section*> page_sections(const Document& normal) {
    // The pointers refer into `normal`, so the caller must keep that document alive in a variable
    // of its own while it uses them.
    std::vector<const Section*> out;
    for (std::size_t i = 0; i < normal.sections.size(); ++i) {
        if (i == 0 || normal.sections[i].props.start != SectionStart::Continuous) out.push_back(&normal.sections[i]);
    }
    return out;
}

TEST_F(PackageReferenceTest, ZipfileXmllintAndOdfpyAgree) {
    TAVRINEL_REQUIRE_REFERENCE(
        reference::python_has("odf.opendocument") && reference::run("xmllint --version").status == 0,
        "python3-odf, libxml2-utils");
    auto r = reference::run("/usr/bin/python3 '" + reference::data_script("package_write_check.py") + "' '" +
                            (dir_->path() / "odt").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    auto found = reference::by_name(r.out);
    for (const auto& [name, doc] : *docs_) {
        const auto& lines = found[name + ".odt"];
        // Picks the lines of one kind and strips the kind and its tab: "order\tmimetype
        // content.xml" gives "mimetype content.xml" for "order".
        auto with = [&](const std::string& kind) {
            std::vector<std::string> out;
            for (const std::string& l : lines) {
                if (l.starts_with(kind + "\t")) out.push_back(l.substr(kind.size() + 1));
            }
            return out;
        };
        for (const std::string& e : with("error")) ADD_FAILURE() << name << ": " << e;
        // The package is written a second time in memory and its entry list compared with what
        // zipfile saw in the file on disk, so this also relies on the writer giving the same entry
        // order both times.
        const auto bytes = codec_odf::write::write_odt(doc);
        auto zip = tavrinel_archive::zip::ZipArchive::open(bytes);
        ASSERT_TRUE(zip.has_value());
        std::string order, stored;
        for (const auto& e : zip->entries()) {
            order += (order.empty() ? "" : " ") + e.name;
            if (e.name == "mimetype" || e.name.starts_with("Pictures/")) stored += (stored.empty() ? "" : " ") + e.name;
        }
        // Comparing with a list of one element checks the text and also that there is exactly one
        // such line.
        EXPECT_EQ(with("order"), std::vector<std::string>{order}) << name;
        EXPECT_TRUE(order.starts_with("mimetype content.xml styles.xml meta.xml") &&
                    order.ends_with("META-INF/manifest.xml"))
            << name << ": " << order;
        // Small XML parts may be stored: deflating them gains nothing.
        ASSERT_EQ(with("stored").size(), 1u) << name;
        EXPECT_TRUE(with("stored")[0].starts_with(stored)) << name << ": " << with("stored")[0];
        for (const std::string& l : with("xmllint")) EXPECT_TRUE(l.ends_with("\t0")) << name << ": " << l;

        // The names the package writer gives, as odfpy finds them.
        const Document normal = codec_odf::write::normalised(doc);
        std::set<std::string> expected, got;
        for (std::size_t i = 0; i < normal.sections.size(); ++i) {
            if (i == 0 || normal.sections[i].props.start != SectionStart::Continuous) {
                // The number is the section's index, not a page count, so continuous sections
                // leave gaps: with page-starting sections at 0 and 2 the names are pm0 and pm2.
                expected.insert("page-layout\tpm" + std::to_string(i));
                expected.insert("master-page\tM" + std::to_string(i));
            }
        }
        const auto outline = codec_odf::write::outline_id(normal);
        for (const auto& [id, num] : normal.numbering.nums) {
            auto base = normal.numbering.outline_base(id);
            // A list whose valid base is the outline's is expected only as the outline style added
            // below, and a list whose abstract definition is absent is expected to have no style.
            if (!(outline && base.valid && base.base == *outline) &&
                normal.numbering.abstracts.contains(num.abstract_id))
                expected.insert("list\tL" + std::to_string(id));
        }
        if (outline) expected.insert("outline\tTavrinelOutline");
        for (const std::string& s : with("style")) {
            // Section styles are left out here because they follow no page layout; the end of the
            // test looks for one by name.
            if (!s.starts_with("section\t")) got.insert(s);
        }
        EXPECT_EQ(got, expected) << name;

        // Page layouts as odfpy reads them, against the model's page set-up.
        for (std::size_t i = 0; i < normal.sections.size(); ++i) {
            const auto& p = normal.sections[i].props;
            if (i > 0 && p.start == SectionStart::Continuous) continue;
            const std::string pm = "pm" + std::to_string(i) + "\t";
            // The whole line must match, for example "pm0\tprint-orientation\tportrait".
            auto has_layout = [&](const std::string& attr, const std::string& value) {
                auto all = with("layout");
                return std::find(all.begin(), all.end(), pm + attr + "\t" + value) != all.end();
            };
            EXPECT_TRUE(has_layout("page-width", codec_odf::write::pt(p.page_width))) << name << " " << i;
            EXPECT_TRUE(has_layout("page-height", codec_odf::write::pt(p.page_height))) << name << " " << i;
            EXPECT_TRUE(has_layout("print-orientation", p.landscape ? "landscape" : "portrait")) << name << " " << i;
            // The gutter is part of the written left margin, added in EMU before the conversion to
            // points: a margin of 914400 and a gutter of 152400 make 1066800 EMU, which is 84 pt.
            EXPECT_TRUE(has_layout("margin-left", codec_odf::write::pt(p.margin_left.emu + p.gutter.emu)))
                << name << " " << i;
            auto masters = with("master");
            EXPECT_NE(std::find(masters.begin(), masters.end(), "M" + std::to_string(i) + "\tpm" + std::to_string(i)),
                      masters.end())
                << name << " " << i;
        }

        // The settings as odfpy reads them are the ones written, all boolean;
        // ShowChanges only with a change region.
        auto items = with("config");
        bool changes = name == "changes";
        // The count is exact, so adding or dropping a setting in the writer means changing it
        // here, and the set of false ones below if the new setting is false.
        EXPECT_EQ(items.size(), changes ? 52u : 51u) << name;
        std::set<std::string> off;
        std::size_t show = 0;
        for (const std::string& item : items) {
            EXPECT_NE(item.find("\tboolean\t"), std::string::npos) << name << ": " << item;
            // The name is what stands before the first tab; only settings that are false are
            // collected, so those not listed below must be true.
            if (item.ends_with("\tfalse")) off.insert(item.substr(0, item.find('\t')));
            show += item.starts_with("ShowChanges\tboolean\ttrue");
        }
        EXPECT_EQ(off, (std::set<std::string>{"TabsRelativeToIndent", "UseFormerLineSpacing", "AddParaTableSpacing",
                                              "UseOldNumbering", "OutlineLevelYieldsNumbering",
                                              "IgnoreFirstLineIndentInNumbering", "DoNotJustifyLinesWithManualBreak",
                                              "UseFormerObjectPositioning", "UseFormerTextWrapping"}))
            << name;
        EXPECT_EQ(show, changes ? 1u : 0u) << name;
    }
    // Sections inside a page are section styles in content.xml.
    auto sections = found["sections.odt"];
    EXPECT_NE(std::find(sections.begin(), sections.end(), "style\tsection\tSect1"), sections.end());
}

TEST_F(PackageReferenceTest, PandocGivesTheParagraphTexts) {
    TAVRINEL_REQUIRE_REFERENCE(reference::run("pandoc --version").status == 0, "pandoc");
    for (const auto& [name, doc] : *docs_) {
        auto r = reference::run("pandoc -f odt -t plain --wrap=none '" + odt(name).string() + "'");
        ASSERT_EQ(r.status, 0) << name;
        // Only page-starting sections are asked for, as pandoc drops the text of the others.
        expect_in_order(name, paragraph_texts(doc, true), r.out);
    }
}

TEST_F(PackageReferenceTest, LibreOfficeGivesTheParagraphTexts) {
    TAVRINEL_REQUIRE_REFERENCE(reference::run("soffice --version").status == 0, "libreoffice-writer-nogui");
    convert("txt:Text (encoded):UTF8", "txt");
    for (const auto& [name, doc] : *docs_) {
        auto txt = dir_->path() / "txt" / (name + ".txt");
        // This is where a failed conversion shows, and it ends the test at the first document
        // without output.
        ASSERT_TRUE(std::filesystem::exists(txt)) << name;
        expect_in_order(name, paragraph_texts(doc), reference::read_file(txt));
    }
}

// In points, the unit pdfinfo prints.
struct PageSize {
    double width = 0, height = 0;
};

std::vector<PageSize> pdf_pages(const std::filesystem::path& pdf) {
    // Without a page range pdfinfo prints a single size for the first page; with one it prints a
    // numbered line per page, which the pattern below needs.
    auto r = reference::run("pdfinfo -f 1 -l 999 '" + pdf.string() + "'");
    std::vector<PageSize> out;
    static const std::regex line(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        // A line such as "Page    2 size: 612 x 792 pts" gives {612, 792}. Other lines are
        // skipped, so output without such lines gives an empty list.
        if (std::regex_search(l, m, line)) out.push_back({std::stod(m[1]), std::stod(m[2])});
    }
    return out;
}

void expect_page_sizes(const std::string& name, const Document& doc, const std::vector<PageSize>& pages) {
    const Document normal = codec_odf::write::normalised(doc);
    auto sections = page_sections(normal);
    // Each page-starting section here fits on one page.
    ASSERT_EQ(pages.size(), sections.size()) << name;
    // Page and section are paired by index, which holds only because the counts were found equal
    // above.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // A point is 12700 EMU, so a width of 7772400 EMU is 612 pt. The half point allowed below
        // takes up rounding in the other program.
        double w = static_cast<double>(sections[i]->props.page_width.emu) / 12700.0;
        double h = static_cast<double>(sections[i]->props.page_height.emu) / 12700.0;
        EXPECT_NEAR(pages[i].width, w, 0.5) << name << " page " << i + 1;
        EXPECT_NEAR(pages[i].height, h, 0.5) << name << " page " << i + 1;
    }
}

TEST_F(PackageReferenceTest, LibreOfficeLaysOutEachPageSection) {
    TAVRINEL_REQUIRE_REFERENCE(
        reference::run("soffice --version").status == 0 && reference::run("pdfinfo -v").status == 0,
        "libreoffice-writer-nogui, poppler-utils");
    convert("pdf", "pdf");
    for (const auto& [name, doc] : *docs_) {
        auto pdf = dir_->path() / "pdf" / (name + ".pdf");
        ASSERT_TRUE(std::filesystem::exists(pdf)) << name;
        expect_page_sizes(name, doc, pdf_pages(pdf));
    }
}

// Plain documents written by us, saved again by LibreOffice and read by us.
TEST_F(PackageReferenceTest, LibreOfficeResaveReadsBack) {
    TAVRINEL_REQUIRE_REFERENCE(reference::run("soffice --version").status == 0, "libreoffice-writer-nogui");
    // Each name must be a key of the document set, as `at` throws for one that is not.
    const std::vector<std::string> plain = {"sections", "lists", "headers"};
    // The output has a folder of its own because the file names are the same as the inputs', which
    // other tests still read.
    convert("odt", "resaved", plain);
    for (const std::string& name : plain) {
        auto read = read_support::drive_file(dir_->path() / "resaved" / (name + ".odt"));
        ASSERT_TRUE(read.has_value()) << name << ": " << read.error().message;
        std::string printed;
        // The line end keeps the last word of one paragraph apart from the first word of the next.
        for (const auto* p : read->doc.paragraphs()) printed += read_support::words(*p) + "\n";
        expect_in_order(name, paragraph_texts(docs_->at(name)), printed);
        const Document normal = codec_odf::write::normalised(docs_->at(name));
        auto want = page_sections(normal);
        std::vector<PageSize> sizes;
        for (const Section& s : read->doc.sections) {
            // Turned into points so that the sizes read back go through the same comparison as the
            // PDF's pages.
            sizes.push_back({static_cast<double>(s.props.page_width.emu) / 12700.0,
                             static_cast<double>(s.props.page_height.emu) / 12700.0});
        }
        expect_page_sizes(name + " re-saved", docs_->at(name), sizes);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
