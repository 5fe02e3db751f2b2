// Hostile documents opened through the parse worker as a window program
// opens them, each in a run of this program of its own under /usr/bin/time:
// its peak resident memory (the worker's, which the program waits for,
// included) and its wall time, against 512 MiB and 10 s.
//
//   bench-ffi-hostile [folder]
// The files are made once in the folder ("bench-ffi-hostile-files" in the
// current folder by default): chained styles by the million, a style with a
// 250 MB attribute, a picture declaring 65,288 × 248 pixels, elements nested
// past the parser's limit, and the committed bombs. The program is its own
// worker.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-archive/zip.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

namespace fs = std::filesystem;

// The lines every hostile input must stay within.
constexpr double MAX_PEAK_MIB = 512;
// Both limits are exclusive: a run of exactly 10 s or 512 MiB counts as over.
constexpr double MAX_SECONDS = 10;

// The program starts itself again with this switch and one path to open a single file; main() acts
// on it only with exactly those two arguments.
constexpr char OPEN_SWITCH[] = "--open-one";

const std::string DECL = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string W_NS =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
const std::string REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Ends the program with status 1, so callers need no path for carrying on after it.
void fail(const std::string& what) {
    std::fprintf(stderr, "bench-ffi-hostile: %s\n", what.c_str());
    std::exit(1);
}

// A view and not a copy, so the string has to outlive it. In write_docx the strings belong to the
// parts list, which lives until the function returns.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A DOCX package of the body's paragraphs, a styles part and further parts.
void write_docx(const fs::path& path, const std::string& body, const std::string& styles,
                const std::vector<std::pair<std::string, std::string>>& more = {}, const std::string& more_rels = "") {
    // Only the main document has a content type of its own. The styles part falls under the
    // general xml default and is reached through its relationship.
    const std::string types = DECL +
                              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                              "<Default Extension=\"rels\" ContentType=\"application/"
                              "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                              "ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
                              "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                              "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const std::string package_rels =
        DECL + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
        "<Relationship Id=\"rId1\" Type=\"" + REL + "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    // Further relationships are put in as ready XML. Their ids must differ from rIdS, and their
    // targets are relative to the word folder, so media/wide.png means the part
    // word/media/wide.png.
    const std::string main_rels =
        DECL + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
        "<Relationship Id=\"rIdS\" Type=\"" + REL + "styles\" Target=\"styles.xml\"/>" + more_rels + "</Relationships>";
    const std::string document = DECL + "<w:document" + W_NS + "><w:body>" + body + "</w:body></w:document>";
    tavrinel_archive::zip::ZipWriter zip;
    std::vector<std::pair<std::string, std::string>> parts = {{"[Content_Types].xml", types},
                                                              {"_rels/.rels", package_rels},
                                                              {"word/_rels/document.xml.rels", main_rels},
                                                              {"word/document.xml", document},
                                                              {"word/styles.xml", styles}};
    parts.insert(parts.end(), more.begin(), more.end());
    for (const auto& [name, text] : parts)
        if (!zip.add(name, bytes(text), true)) fail("zip entry " + name);
    // Finishing consumes the writer and returns the whole package in memory, which is then written
    // in one go.
    const auto out = std::move(zip).finish();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

// Each style is based on the one before it: for n = 3, S0 stands alone, S1 rests on S0 and S2 on
// S1. Resolving the last style therefore means following n - 1 links.
std::string chained_styles(std::size_t n) {
    std::string out = DECL + "<w:styles" + W_NS + ">";
    // An entry with six-digit numbers takes 86 bytes and one with seven digits 88, so 96 apiece
    // spares the string from growing again and again.
    out.reserve(n * 96);
    for (std::size_t i = 0; i < n; ++i) {
        out += "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) + "\">";
        if (i > 0) out += "<w:basedOn w:val=\"S" + std::to_string(i - 1) + "\"/>";
        out += "</w:style>";
    }
    return out + "</w:styles>";
}

// Uses style S1, which exists in the chained styles as well as in the file with the long
// attribute, so one paragraph serves both.
const std::string PARAGRAPH = "<w:p><w:pPr><w:pStyle w:val=\"S1\"/></w:pPr><w:r><w:t>text</w:t></w:r></w:p>";

// A file that already exists is kept as it is. After a change to how one is built, the old copy
// has to be deleted by hand before the change shows.
void make_files(const fs::path& folder) {
    fs::create_directories(folder);
    const std::string plain_styles = DECL + "<w:styles" + W_NS + "/>";
    if (!fs::exists(folder / "styles-1m.docx"))
        write_docx(folder / "styles-1m.docx", PARAGRAPH, chained_styles(1000000));
    if (!fs::exists(folder / "styles-2m.docx"))
        write_docx(folder / "styles-2m.docx", PARAGRAPH, chained_styles(2000000));
    if (!fs::exists(folder / "attribute-250mb.docx")) {
        std::string styles = DECL + "<w:styles" + W_NS + "><w:style w:styleId=\"S1\"><w:name w:val=\"";
        // 250 << 20 is 262,144,000 characters, all in a single attribute value.
        styles.append(std::size_t{250} << 20, 'a');
        styles += "\"/></w:style></w:styles>";
        write_docx(folder / "attribute-250mb.docx", PARAGRAPH, styles);
    }
    if (!fs::exists(folder / "nesting.docx")) {
        std::string body;
        // Each level opens three elements, so 300,000 are open around the innermost paragraph. The
        // second loop closes them in mirror order, which keeps the XML well formed: the depth is
        // the only unusual thing about it.
        for (int i = 0; i < 100000; ++i) body += "<w:tbl><w:tr><w:tc>";
        body += "<w:p/>";
        for (int i = 0; i < 100000; ++i) body += "</w:tc></w:tr></w:tbl>";
        write_docx(folder / "nesting.docx", body, plain_styles);
    }
    if (!fs::exists(folder / "picture.docx")) {
        // A PNG header declaring 65,288 × 248 pixels, with a tiny image stream.
        const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,   0, 0, 0x0D,
                                     'I',  'H', 'D', 'R', 0,    0,    0xFF, 0x08, 0,   0, 0, 0xF8,
                                     8,    2,   0,   0,   0,    0,    0,    0,    0,   0, 0, 0,
                                     0,    'I', 'E', 'N', 'D',  0xAE, 0x42, 0x60, 0x82};
        // The length is passed because the data contains zero bytes; built from the pointer alone,
        // the string would end at the first of them.
        const std::string picture(reinterpret_cast<const char*>(png), sizeof png);
        const std::string body =
            "<w:p><w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
            "wordprocessingDrawing\"><wp:extent cx=\"914400\" cy=\"914400\"/><a:graphic "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
            "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:blipFill><a:blip "
            "r:embed=\"rIdP\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></"
            "w:p>";
        // The id rIdP ties the three pieces together: the blip in the body names it, and the
        // relationship leads from it to the picture part.
        write_docx(folder / "picture.docx", body, plain_styles, {{"word/media/wide.png", picture}},
                   "<Relationship Id=\"rIdP\" Type=\"" + REL + "image\" Target=\"media/wide.png\"/>");
    }
    // A bomb missing from the source folder makes copy_file throw, which ends the run before
    // anything is measured.
    for (const char* bomb : {"bomb.docx", "bomb.odt"})
        if (!fs::exists(folder / bomb)) fs::copy_file(fs::path(TAVRINEL_HOSTILE_DIR) / bomb, folder / bomb);
}

// The open of one file in this process: 0 when it opened or was refused
// with a reason, 1 when the worker failed.
int open_one(const char* path) {
    TavrinelDoc* doc = nullptr;
    const int status = tavrinel_doc_open(path, &doc);
    if (doc) tavrinel_doc_free(doc);
    // The parent reads this line through its pipe and shows it as the outcome.
    std::printf("%s\n", status == 0 ? "opened" : tavrinel_last_error());
    // Status -2 counts as a refusal with a reason, a good result for a hostile file. Any other
    // non-zero status makes the exit code 1, which the parent notices through the report of time.
    return status == 0 || status == -2 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Serves when started as the worker; otherwise sets up the sandbox.
    tavrinel_ffi::sandbox::init();
    // Has to follow init(), since the opening process needs the sandbox set up as well.
    if (argc == 3 && std::string(argv[1]) == OPEN_SWITCH) return open_one(argv[2]);
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("bench-ffi-hostile-files");
    make_files(folder);
    // The real path of the running program, so the child is the same binary whatever the current
    // folder or the name it was started by.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    double load[3] = {};
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("%-22s %10s %8s  %s\n", "input", "peak MiB", "s", "outcome");
    std::vector<fs::path> files;
    // Reports from this and earlier runs lie in the same folder and must not be opened as inputs.
    // Everything else there is measured, including files put in by hand.
    for (const auto& item : fs::directory_iterator(folder))
        if (item.path().extension() != ".time") files.push_back(item.path());
    // Directory order is unspecified; sorting keeps the table the same from run to run.
    std::sort(files.begin(), files.end());
    bool all = true;
    for (const fs::path& file : files) {
        const fs::path report = folder / (file.filename().string() + ".time");
        // time writes the peak in KiB and the elapsed seconds to the report file, which keeps them
        // apart from the outcome line on the pipe. The peak is that of the largest single process,
        // not a sum.
        const std::string command = "/usr/bin/time -f '%M %e' -o '" + report.string() + "' '" + self + "' " +
                                    OPEN_SWITCH + " '" + file.string() + "'";
        std::string outcome;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, pipe)) outcome += line;
            ::pclose(pipe);
        }
        if (!outcome.empty() && outcome.back() == '\n') outcome.pop_back();
        double kib = 0, seconds = 0;
        if (FILE* in = std::fopen(report.c_str(), "r")) {
            // When the command exits with a non-zero status, time puts a line of text before the
            // figures. The scan then fails, both values become 0, and the file is marked as over.
            if (std::fscanf(in, "%lf %lf", &kib, &seconds) != 2) kib = seconds = 0;
            std::fclose(in);
        }
        const double mib = kib / 1024;
        // A peak of 0 means there was no usable report, so it has to fail here; compared with the
        // upper limits alone it would pass. A reading of 524,288 KiB is exactly 512 MiB and fails
        // too.
        const bool within = mib > 0 && mib < MAX_PEAK_MIB && seconds < MAX_SECONDS;
        all &= within;
        std::printf("%-22s %10.1f %8.2f  %s%s\n", file.filename().c_str(), mib, seconds, within ? "" : "OVER ",
                    outcome.substr(0, 100).c_str());
    }
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    // One file over its limits is enough for exit status 1, so a script can rely on the status
    // without reading the table.
    return all ? 0 : 1;
}
