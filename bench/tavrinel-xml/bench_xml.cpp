// Parsing into the element tree, side by side with expat building the same
// tree in its callbacks (each distinct element and attribute name built once
// and shared, as our parser does; a second row builds one per element and
// attribute), on two inputs of about 50 MB: a generated worksheet part and the
// real document parts of the XML tests (written by python-docx, openpyxl and
// odfpy) joined under one root. "vs expat" is against the first row.
//
// Every parse runs in a process of its own, forked for it, so each one starts
// from the same heap and pays for every page it touches: on virtual machines
// a first touch costs microseconds, and a parse that reuses pages an earlier
// one left behind would be measured on luck. Reported per parser: the fastest
// and the median time, and the median of the minor page faults and of the
// growth of the resident set (getrusage) during the parse. The parsers take
// turns within each repetition.
//
//   bench-xml [repetitions]   (default 5)
//   bench-xml once sheet|parts <parser number> [MB]   one parse in this
//                                   process, for perf or callgrind
#include "tavrinel-xml/parser.h"

#include "expat_tree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace tx = tavrinel_xml;

// Input size; the one-parse mode may make it smaller for callgrind.
std::size_t TARGET = 50u << 20;

std::string column_name(int c) {
    std::string s;
    for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

// A sheet of numbers, shared-string references, formulas and inline strings,
// written as spreadsheet programs write them.
std::string worksheet() {
    std::mt19937 rng(1);
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"A1:L999999\"/><sheetData>";
    for (int row = 1; s.size() < TARGET; ++row) {
        s += "<row r=\"" + std::to_string(row) + "\" spans=\"1:12\">";
        for (int c = 0; c < 12; ++c) {
            std::string ref = column_name(c) + std::to_string(row);
            switch (c % 4) {
                case 0:
                    s += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(rng() % 100000) + "." +
                         std::to_string(rng() % 100) + "</v></c>";
                    break;
                case 1:
                    s += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(rng() % 5000) + "</v></c>";
                    break;
                case 2:
                    s += "<c r=\"" + ref + "\"><f>SUM(A" + std::to_string(row) + ":B" + std::to_string(row) +
                         ")</f><v>" + std::to_string(rng() % 1000) + "</v></c>";
                    break;
                default:
                    s += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>Товар &amp; услуга " +
                         std::to_string(rng() % 100) + "</t></is></c>";
                    break;
            }
        }
        s += "</row>";
    }
    s += "</sheetData></worksheet>";
    return s;
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The real parts, each without its XML declaration (every root declares its
// own namespaces), repeated under one root up to the target size.
std::string joined_parts() {
    std::vector<std::string> parts;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(TAVRINEL_XML_CORPUS)) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
        std::string part = read_file(p);
        if (part.starts_with("<?xml")) part.erase(0, part.find("?>") + 2);
        parts.push_back(std::move(part));
    }
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<corpus>";
    while (s.size() < TARGET)
        for (const auto& part : parts) s += part;
    s += "</corpus>";
    return s;
}

// Canonical prefixes for the namespaces the inputs use most, as the codecs
// will map them.
std::optional<std::string_view> office_prefix(std::string_view uri) {
    static const std::pair<std::string_view, std::string_view> known[] = {
        {"http://schemas.openxmlformats.org/spreadsheetml/2006/main", "x"},
        {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w"},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
        {"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
        {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", "office"},
        {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", "text"},
        {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", "style"},
        {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", "table"},
        {"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", "fo"},
    };
    for (const auto& [u, p] : known)
        if (u == uri) return p;
    return std::nullopt;
}

struct Parser {
    const char* name;
    std::function<std::optional<tx::Element>(const std::string&)> parse;
};

std::optional<tx::Element> ours(tx::ParseResult r) {
    if (!r) return std::nullopt;
    return std::move(*r);
}

const Parser PARSERS[] = {
    {"expat building the tree", [](const std::string& s) { return tx::reference::ExpatTree::parse(s); }},
    {"expat, a name per element", [](const std::string& s) { return tx::reference::ExpatTree::parse(s, false); }},
    {"complete, Clark names", [](const std::string& s) { return ours(tx::parse_complete(s)); }},
    {"complete, mapped names", [](const std::string& s) { return ours(tx::parse_complete(s, office_prefix)); }},
    {"plain, mapped names", [](const std::string& s) { return ours(tx::parse(s, office_prefix)); }},
};

struct Sample {
    double ms = 0;
    long faults = 0;
    long rss_kib = 0;
    bool ok = false;
};

// One parse in a child process; the tree is kept until it has been measured.
Sample parse_in_child(const Parser& parser, const std::string& input) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        auto t0 = std::chrono::steady_clock::now();
        auto tree = parser.parse(input);
        Sample s;
        s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        getrusage(RUSAGE_SELF, &after);
        s.faults = after.ru_minflt - before.ru_minflt;
        s.rss_kib = after.ru_maxrss - before.ru_maxrss;
        s.ok = tree.has_value();
        if (write(fds[1], &s, sizeof s) != sizeof s) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Sample s;
    if (read(fds[0], &s, sizeof s) != sizeof s) s.ok = false;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return s;
}

template <class T>
T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string load_average() {
    std::ifstream f("/proc/loadavg");
    std::string one, five, fifteen;
    f >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Both parsers must build the same tree, or the comparison means nothing.
bool same_trees(const std::string& input) {
    int status = 0;
    pid_t pid = fork();
    if (pid == 0) {
        auto a = tx::reference::ExpatTree::parse(input);
        auto b = tx::parse_complete(input);
        _exit(a && b && *a == *b ? 0 : 1);
    }
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void run(const char* title, const std::string& input, int repetitions) {
    std::size_t tags = 0;
    for (std::size_t i = 0; i + 1 < input.size(); ++i)
        if (input[i] == '<' && input[i + 1] != '/' && input[i + 1] != '?' && input[i + 1] != '!') ++tags;
    std::printf("\n%s: %.1f MB, %zu start tags; same tree as expat: %s\n", title, double(input.size()) / (1 << 20),
                tags, same_trees(input) ? "yes" : "NO");
    std::printf("  %-26s %9s %9s %9s %12s %12s\n", "parser", "min ms", "median", "vs expat", "faults", "RSS MiB");
    // Parsers take turns within each repetition, so a change of load while
    // the benchmark runs falls on all of them alike.
    constexpr std::size_t N = std::size(PARSERS);
    std::vector<double> ms[N];
    std::vector<long> faults[N], rss[N];
    bool ok[N];
    std::fill(ok, ok + N, true);
    for (int r = 0; r < repetitions; ++r)
        for (std::size_t i = 0; i < N; ++i) {
            Sample s = parse_in_child(PARSERS[i], input);
            ok[i] = ok[i] && s.ok;
            ms[i].push_back(s.ms);
            faults[i].push_back(s.faults);
            rss[i].push_back(s.rss_kib);
        }
    double expat_median = median(ms[0]);
    for (std::size_t i = 0; i < N; ++i) {
        double med = median(ms[i]);
        std::printf("  %-26s %9.0f %9.0f %9.2f %12ld %12.1f%s\n", PARSERS[i].name,
                    *std::min_element(ms[i].begin(), ms[i].end()), med, med / expat_median, median(faults[i]),
                    double(median(rss[i])) / 1024, ok[i] ? "" : "  (parse failed)");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::string_view(argv[1]) == "once") {
        if (argc == 5) TARGET = std::size_t(std::max(1, std::atoi(argv[4]))) << 20;
        std::string input = std::string_view(argv[2]) == "sheet" ? worksheet() : joined_parts();
        const Parser& p = PARSERS[std::clamp(std::atoi(argv[3]), 0, int(std::size(PARSERS)) - 1)];
        auto tree = p.parse(input);
        std::printf("%s: %s\n", p.name, tree ? "parsed" : "failed");
        std::fflush(stdout);
        // As in the timed runs, the tree is not freed: a profile shows the parse alone.
        std::_Exit(tree ? 0 : 1);
    }
    int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("XML parse, %d repetitions, each in a fresh process; load average at start %s\n", repetitions,
                load_average().c_str());
    run("generated worksheet", worksheet(), repetitions);
    run("real document parts joined", joined_parts(), repetitions);
    std::printf("\nload average at end %s\n", load_average().c_str());
}
