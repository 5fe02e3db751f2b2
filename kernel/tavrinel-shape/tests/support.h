/*
 * Turns a Run into glyph records three ways, through our shaper, through the hb-shape program and
 * through a node script, all as JSON text that can be compared as strings. Our way loads the face
 * from a cache, settles script and direction, builds a plan and prints the shaped glyphs. The
 * other two write their runs to a temporary file, start a command and read one line of output for
 * each run. A run that gets no answer becomes an empty string, so the answers stay in step with
 * the runs. When two results differ, first_difference cuts them into records and shows where they
 * part.
 */
#pragma once
// Shared by the shaper tests: loading faces, shaping a run the way the
// layout does, and the two independent shapers the results are compared
// with (hb-shape from Debian and harfbuzzjs from npm).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tavrinel-shape/shape.h"
#include "tavrinel-shape/unicode.h"

namespace shape_test {

namespace fs = std::filesystem;
using tavrinel_shape::ShapeFace;

// A file that can't be opened gives an empty vector, which face takes as a failed load.
inline std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Faces stay loaded for the whole test run; the big ones take a while.
inline const ShapeFace* face(const fs::path& path) {
    // The lock is held while a file is read and parsed, so two threads can't load the same face
    // twice. The map owns the faces through unique_ptr, so a returned pointer stays valid as more
    // faces are added.
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<ShapeFace>> faces;
    std::lock_guard guard(lock);
    auto& slot = faces[path.string()];
    if (!slot) {
        auto bytes = read_file(path);
        // Both failures leave the slot empty, so the next call for this path tries again and
        // doesn't return a stale result.
        if (bytes.empty()) return nullptr;
        auto parsed = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(std::move(bytes)), 0);
        if (!parsed) return nullptr;
        slot = std::make_unique<ShapeFace>(std::move(*parsed));
    }
    return slot.get();
}

inline fs::path bundle_dir() {
    if (const char* dir = std::getenv("QUOBRIX_FONTS_DIR")) return dir;
    return fs::path(TAVRINEL_SOURCE_DIR) / "build" / "fonts";
}

// An absent script or rtl is worked out by run_script and run_rtl for our shaper, while the
// references are simply not told, which leaves the choice to them.
struct Run {
    fs::path font;
    std::string text;
    std::string features;  // "kern=0,liga=0", or empty
    std::string language = "en";
    std::optional<std::string> script;  // ISO 15924; guessed from the text when absent
    std::optional<bool> rtl;            // from the script when absent
};

// Turns "kern[2:5]=0" into tag kern, start 2, end 5, value 0. Parts that are left out keep the
// defaults of Feature, and empty items between commas are skipped.
inline std::vector<tavrinel_shape::plan::Feature> parse_features(const std::string& list) {
    std::vector<tavrinel_shape::plan::Feature> out;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        if (item.empty()) continue;
        // "tag", "tag=value" or "tag[start:end]=value", as hb-shape takes them.
        tavrinel_shape::plan::Feature f;
        // The name ends at the first bracket or equals sign, or is the whole item when there is
        // neither. Tags have four characters, so shorter names are padded with spaces.
        std::string name = item.substr(0, item.find_first_of("=["));
        name.resize(4, ' ');
        f.tag = tavrinel_shape::tag(name);
        // Both numbers must be present in the brackets, as stoul throws on text without digits.
        if (auto open = item.find('['); open != std::string::npos) {
            auto colon = item.find(':', open), close = item.find(']', open);
            f.start = std::stoul(item.substr(open + 1, colon - open - 1));
            f.end = std::stoul(item.substr(colon + 1, close - colon - 1));
        }
        if (auto eq = item.find('='); eq != std::string::npos) f.value = std::stoul(item.substr(eq + 1));
        out.push_back(f);
    }
    return out;
}

// The order of the keys and the absence of spaces matter, because results are compared as whole
// strings with what the references print.
inline std::string json(const std::vector<tavrinel_shape::GlyphPosition>& glyphs) {
    std::string out = "[";
    for (const auto& g : glyphs) {
        // Longer than the opening bracket means that a record has been written already.
        if (out.size() > 1) out += ',';
        out += "{\"g\":" + std::to_string(g.glyph) + ",\"cl\":" + std::to_string(g.cluster) +
               ",\"dx\":" + std::to_string(g.x_offset) + ",\"dy\":" + std::to_string(g.y_offset) +
               ",\"ax\":" + std::to_string(g.x_advance) + ",\"ay\":" + std::to_string(g.y_advance) + "}";
    }
    return out + "]";
}

inline std::optional<tavrinel_shape::Tag> run_script(const Run& r) {
    if (r.script) return tavrinel_shape::tag(*r.script);
    return tavrinel_shape::guess_script(r.text);
}

// An explicit direction wins. Otherwise only a script that is strictly right to left gives true;
// no script, or one written either way, counts as left to right.
inline bool run_rtl(const Run& r) {
    if (r.rtl) return *r.rtl;
    auto s = run_script(r);
    return s && tavrinel_shape::unicode::script_rtl(*s) == tavrinel_shape::unicode::Direction::RightToLeft;
}

// Our result, as the JSON the references print.
inline std::string ours(const Run& r) {
    // This text isn't JSON, so it can't equal a reference's answer and the failure shows the
    // cause.
    const ShapeFace* f = face(r.font);
    if (!f) return "no face";
    auto script = run_script(r).value_or(tavrinel_shape::tag("Zzzz"));
    auto plan = tavrinel_shape::plan::Plan::build(*f, script, run_rtl(r), r.language, parse_features(r.features));
    return json(tavrinel_shape::shape(*f, plan, r.text));
}

// Output counts only if the command exits with 0; a command that fails midway gives an empty
// string, not half an answer.
inline std::string slurp(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    return ::pclose(pipe) == 0 ? out : std::string();
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

inline std::string quote(const std::string& s) {
    std::string out = "'";
    // A single quote can't be escaped inside single quotes, so it closes them, adds an escaped
    // quote and opens them again: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline bool have_hb_shape() {
    return std::system("hb-shape --version >/dev/null 2>&1") == 0;
}

inline std::string deps_dir() {
    return TAVRINEL_DEPS_DIR;
}

inline bool have_harfbuzzjs() {
    return fs::exists(fs::path(deps_dir()) / "node_modules" / "harfbuzzjs" / "dist" / "index.mjs") &&
           std::system("node --version >/dev/null 2>&1") == 0;
}

inline std::string hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The bytes are read as unsigned char since a negative value would index before the digits.
    // The byte 0xC3 gives "c3".
    for (unsigned char c : s) out += digits[c >> 4], out += digits[c & 15];
    return out;
}

// hb-shape's results, one per run; runs that share font and settings go
// through one process.
inline std::vector<std::string> hb_shape(const std::vector<Run>& runs) {
    // Sized first so that each answer can be put at its run's own index, whatever order the groups
    // are run in.
    std::vector<std::string> out(runs.size());
    std::map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        // The option string is also the key of the group, so runs share a process only if their
        // whole command line is the same.
        std::string options = "--font-file=" + quote(r.font.string()) + " --language=" + quote(r.language);
        if (!r.features.empty()) options += " --features=" + quote(r.features);
        if (r.script) options += " --script=" + quote(*r.script);
        if (r.rtl) options += *r.rtl ? " --direction=rtl" : " --direction=ltr";
        groups[options].push_back(i);
    }
    // A writable array, because mkstemp replaces the X characters in place. The descriptor is
    // closed at once and the file is opened again by name.
    char name[] = "/tmp/tavrinel-shape-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) return out;
    ::close(fd);
    for (const auto& [options, members] : groups) {
        {
            // Each group overwrites the file. The inner block closes the stream, so the text is on
            // disk before hb-shape opens it. Each text takes one line and so must not hold a
            // newline.
            std::ofstream text(name, std::ios::binary);
            for (std::size_t i : members) text << runs[i].text << '\n';
        }
        // Clusters as UTF-8 byte offsets and glyphs as numbers are what our own records hold.
        auto result = lines(slurp("hb-shape " + options +
                                  " --utf8-clusters --output-format=json --no-glyph-names --text-file=" + name));
        // Line k answers the k-th member of the group; with too few lines the rest stay empty.
        for (std::size_t k = 0; k < members.size() && k < result.size(); ++k) out[members[k]] = result[k];
    }
    std::remove(name);
    return out;
}

inline std::vector<std::string> harfbuzzjs(const std::vector<Run>& runs) {
    char name[] = "/tmp/tavrinel-shape-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) return {};
    ::close(fd);
    {
        std::ofstream requests(name, std::ios::binary);
        for (const Run& r : runs) {
            // A dash stands for a value that isn't given, so the line keeps its six fields. The
            // text goes as hex because a tab or newline in it would break the line apart.
            std::string direction = r.rtl ? (*r.rtl ? "rtl" : "ltr") : "-";
            requests << r.font.string() << '\t' << hex(r.text) << '\t' << r.script.value_or("-") << '\t' << direction
                     << '\t' << r.language << '\t' << (r.features.empty() ? "-" : r.features) << '\n';
        }
    }
    std::string script = std::string(TAVRINEL_SOURCE_DIR) + "/kernel/tavrinel-shape/tests/hb_reference.mjs";
    auto out = lines(slurp("node " + quote(script) + " " + quote(deps_dir()) + " < " + name));
    std::remove(name);
    // Keeps one entry for each run even when node prints fewer lines.
    out.resize(runs.size());
    return out;
}

// The glyph records from the first that differs on, side by side.
inline std::string first_difference(const std::string& mine, const std::string& theirs, const char* name) {
    // Cuts the list at its braces, which works because a record holds no nested ones.
    auto records = [](const std::string& list) {
        std::vector<std::string> out;
        for (std::size_t at = 0; (at = list.find('{', at)) != std::string::npos;) {
            std::size_t end = list.find('}', at);
            out.push_back(list.substr(at, end - at + 1));
            at = end;
        }
        return out;
    };
    auto a = records(mine), b = records(theirs);
    std::size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    // If one list is the start of the other, k is the shorter length and that side shows no
    // records.
    std::string out = "  from glyph " + std::to_string(k) + " of " + std::to_string(a.size()) + " / " +
                      std::to_string(b.size()) + "\n  ours:";
    // Four records from each side are enough to see the change without printing a long run whole.
    for (std::size_t i = k; i < a.size() && i < k + 4; ++i) out += " " + a[i];
    out += "\n  " + std::string(name) + ":";
    for (std::size_t i = k; i < b.size() && i < k + 4; ++i) out += " " + b[i];
    return out;
}

}  // namespace shape_test
