/*
 * Finds each object of a PDF held in memory by following its last startxref offset to the xref
 * table, then serves bodies by object number. The constructor parses once; later lookups index the
 * stored bodies. A page's content is reached from the tree in object 1, through the page
 * dictionary, to the stream its /Contents names. Spacing and line ends are matched as fixed text,
 * so they must agree with what the PDF writer puts out.
 */
#pragma once
// Reading an exported file back through its own xref table: object bodies,
// stream data inflated by zlib, page content streams.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pdf_test {

struct PdfFile {
    std::string file;
    std::vector<std::string> bodies;  // object n at n - 1

    explicit PdfFile(const std::vector<std::uint8_t>& bytes) : file(bytes.begin(), bytes.end()) {
        const std::size_t xref = std::stoul(file.substr(file.rfind("startxref\n") + 10));
        const std::size_t count_at = file.find('\n', xref) + 1;
        const std::size_t count = std::stoul(file.substr(count_at + 2));
        // Entries are 20 bytes each, and the extra 20 steps over the entry of object 0, which has
        // no body.
        std::size_t entry = file.find('\n', count_at) + 1 + 20;
        for (std::size_t n = 1; n < count; ++n, entry += 20) {
            const std::size_t at = std::stoul(file.substr(entry, 10));
            const std::size_t start = file.find('\n', at) + 1;
            bodies.push_back(file.substr(start, file.find("\nendobj\n", start) - start));
        }
    }

    const std::string& body(std::size_t n) const { return bodies.at(n - 1); }

    // The data of a stream object, inflated when it is Flate-compressed.
    std::string data(std::size_t n) const {
        const std::string& b = body(n);
        const std::size_t open = b.find(" >>\nstream\n");
        // 11 is the length of the opening marker, 10 that of "\nendstream" closing the body.
        std::string stored = b.substr(open + 11, b.size() - open - 11 - 10);
        if (b.substr(0, open).find("/FlateDecode") == std::string::npos) return stored;
        // A stream that inflates past 16 MiB does not fit and gives the failure text.
        std::string out(1 << 24, '\0');
        uLongf size = out.size();
        if (::uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(stored.data()),
                         stored.size()) != Z_OK)
            return "<inflate failed>";
        out.resize(size);
        return out;
    }

    // Object numbers of the page dictionaries, in page order.
    std::vector<std::size_t> pages() const {
        std::vector<std::size_t> out;
        const std::string& tree = body(1);
        // In "[3 0 R 5 0 R]" the first pass reads 3, skips " 0 R" and the space, and stands at 5.
        for (std::size_t at = tree.find('[') + 1; at < tree.size() && tree[at] != ']';) {
            std::size_t used = 0;
            out.push_back(std::stoul(tree.substr(at), &used));
            at += used + 4;  // " 0 R"
            if (tree[at] == ' ') ++at;
        }
        return out;
    }

    std::string content(std::size_t page) const {
        const std::string& dict = body(pages().at(page));
        return data(std::stoul(dict.substr(dict.find("/Contents ") + 10)));
    }

    std::size_t count(const std::string& needle) const {
        std::size_t n = 0;
        for (std::size_t at = file.find(needle); at != std::string::npos; at = file.find(needle, at + 1)) ++n;
        return n;
    }
};

}  // namespace pdf_test
