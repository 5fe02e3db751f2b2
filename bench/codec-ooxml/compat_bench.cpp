// The DOCX compatibility scan and report of a generated 100-page file in
// which every counted kind occurs (the per-kind test packages merged and
// repeated), beside the independent python3 count (zipfile and lxml) of the
// same file, its interpreter start-up left out. Medians; the load average is
// printed, the machine being shared.
#include "codec-ooxml/compat/report.h"
#include "codec-ooxml/compat/scan.h"
#include "codec-ooxml/package/opc.h"
#include "peers.h"
#include "tavrinel-archive/zip.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
// Kept odd so that the middle element of the sorted times is a real sample: with 5 rounds the
// median is the third smallest.
constexpr int ROUNDS = 5;
constexpr int TARGET_PARAGRAPHS = 3000;  // about 100 pages

// A file that cannot be opened gives an empty vector here, not an error. Both callers pass the
// result straight to Package::open and test what that returns.
Bytes read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A part that is absent and one that comes back as a null pointer both give an empty string, so a
// package without, say, numbering adds nothing to the merged text.
std::string text_of(const codec_ooxml::opc::Package& pkg, const std::string& name) {
    const auto bytes = pkg.part(name);
    if (!bytes || !*bytes) return {};
    return std::string((*bytes)->begin(), (*bytes)->end());
}

// What lies between the root's start tag and its end tag.
std::string inner(const std::string& xml, const std::string& root) {
    // The cut runs from the first closing bracket after the root's name to the last end tag of
    // that name. A root holding two paragraphs gives just those two paragraphs; a self-closed root
    // has no end tag and gives an empty string.
    const auto open = xml.find("<" + root);
    if (open == std::string::npos) return {};
    const auto start = xml.find('>', open);
    const auto end = xml.rfind("</" + root + ">");
    if (start == std::string::npos || end == std::string::npos || end < start) return {};
    return xml.substr(start + 1, end - start - 1);
}

// Concatenates the contents of the body, styles, settings and numbering roots of the per-kind
// packages, repeats the body until it is long enough, and wraps each result in a single new root.
// ns must declare the prefixes the fragments use, because inner() drops the original roots along
// with their declarations.
Bytes merged_package(const fs::path& kinds, const std::string& ns) {
    std::string body, styles, settings, numbering;
    std::map<std::string, std::string> extra;
    for (const auto& e : fs::directory_iterator(kinds)) {
        // One file per kind is picked by its name ending; other files in the directory are passed
        // over, as are packages that do not open.
        if (!e.path().string().ends_with("-5.docx")) continue;
        auto pkg = codec_ooxml::opc::Package::open(read(e.path()));
        if (!pkg) continue;
        body += inner(text_of(*pkg, "word/document.xml"), "w:body");
        styles += inner(text_of(*pkg, "word/styles.xml"), "w:styles");
        settings += inner(text_of(*pkg, "word/settings.xml"), "w:settings");
        numbering += inner(text_of(*pkg, "word/numbering.xml"), "w:numbering");
        for (const auto& entry : pkg->archive().entries()) {
            // The prefixes are compared with the lookup key, but the entry is stored under its
            // name as written. If several packages hold the same name, the one read last replaces
            // the others.
            const std::string key = codec_ooxml::opc::lookup_key(entry.name);
            if (key.starts_with("word/fonts/") || key.starts_with("customxml/") || key.starts_with("word/glossary/") ||
                key.starts_with("word/vbaproject") || key.starts_with("word/commentsextended"))
                extra[entry.name] = text_of(*pkg, entry.name);
        }
    }
    std::size_t paragraphs = 0;
    // Counts the bare start tag only, so a paragraph whose tag has attributes is not counted and
    // the number is a lower bound. The step past each match keeps find from returning the same
    // position again.
    for (std::size_t at = 0; (at = body.find("<w:p>", at)) != std::string::npos; ++at) ++paragraphs;
    std::string document;
    // Whole copies of the body are added until the count reaches the target: with 700 counted
    // paragraphs n takes 0, 700, 1400, 2100 and 2800, giving five copies and 3,500 paragraphs. The
    // lower limit of 1 keeps the loop moving when none were counted.
    for (std::size_t n = 0; n < TARGET_PARAGRAPHS; n += std::max<std::size_t>(paragraphs, 1)) document += body;
    const std::map<std::string, std::string> parts = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml", "<w:document " + ns + "><w:body>" + document + "</w:body></w:document>"},
        {"word/styles.xml", "<w:styles " + ns + ">" + styles + "</w:styles>"},
        {"word/settings.xml", "<w:settings " + ns + ">" + settings + "</w:settings>"},
        {"word/numbering.xml", "<w:numbering " + ns + ">" + numbering + "</w:numbering>"},
    };
    tavrinel_archive::zip::ZipWriter zip;
    // The braces need both pointers to have one type. parts is already const, so extra is viewed
    // as const to match it.
    for (const std::map<std::string, std::string>* list : {&parts, &std::as_const(extra)})
        for (const auto& [name, text] : *list)
            (void)zip.add(name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                          true);
    return std::move(zip).finish();
}

// f is timed whole, and since the callers discard their results inside the lambda, freeing those
// results counts towards the time too.
template <class F>
double median_ms(F&& f) {
    std::vector<double> t;
    for (int i = 0; i < ROUNDS; ++i) {
        const auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main() {
    const fs::path data = fs::path(COMPAT_TEST_DATA);
    // The namespace declarations the per-kind packages use.
    const auto sample = codec_ooxml::opc::Package::open(read(data / "kinds" / "text-5.docx"));
    if (!sample) return 1;
    const std::string head = text_of(*sample, "word/document.xml");
    const auto ns_start = head.find("xmlns");
    // Takes everything from the first declaration up to the end of the root's start tag, so other
    // attributes that follow a declaration come along and are repeated on each merged root.
    const std::string ns = head.substr(ns_start, head.find('>', ns_start) - ns_start);
    const Bytes file = merged_package(data / "kinds", ns);
    const fs::path path = fs::temp_directory_path() / "compat-bench.docx";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // python3 opens the file by its path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());

    // An untimed scan that supplies the figures for the summary line; the timed rounds below
    // discard their results.
    const codec_ooxml::compat::Scan once = codec_ooxml::compat::scan(file);
    std::size_t present = 0;
    for (const auto c : once.counts) present += c > 0;
    std::printf("package %.2f MB, %zu of %zu kinds present, %llu paragraphs\n", file.size() / 1e6, present,
                codec_ooxml::compat::KIND_COUNT, static_cast<unsigned long long>(once.counts[0]));

    const double scan = median_ms([&] { (void)codec_ooxml::compat::scan(file); });
    const double report = median_ms([&] { (void)codec_ooxml::compat::report(file); });
    const std::string script = (data / "count.py").string();
    const fs::path tiny = data / "runs.docx";
    // The same script on a very small document measures what a run costs before the real counting.
    // It is subtracted below: 400 ms for the large file and 150 ms here would print 250 ms.
    const double python_start = median_ms(
        [&] { (void)std::system(("/usr/bin/python3 '" + script + "' '" + tiny.string() + "' > /dev/null").c_str()); });
    const double python = median_ms(
        [&] { (void)std::system(("/usr/bin/python3 '" + script + "' '" + path.string() + "' > /dev/null").c_str()); });
    std::printf("scan %8.1f ms  report (read, rewrite, two scans) %8.1f ms  python3 lxml count %8.1f ms\n", scan,
                report, python - python_start);
    std::printf("load: %s", docx_peers::output_of("cat /proc/loadavg").c_str());
    fs::remove(path);
    return 0;
}
