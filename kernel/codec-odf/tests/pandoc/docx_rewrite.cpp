// Reads a DOCX file and writes it again with our writer: the fixtures that
// LibreOffice converts to ODT start as files we wrote.
//   codec-odf-docx-rewrite IN.docx OUT.docx
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN.docx OUT.docx\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto doc = codec_ooxml::docx::read_docx(bytes);
    if (!doc) {
        std::fprintf(stderr, "%s: %s\n", argv[1], doc.error().display().c_str());
        return 1;
    }
    auto out = codec_ooxml::docx_write::write_docx_checked(*doc);
    if (!out) {
        std::fprintf(stderr, "%s: %s\n", argv[1], out.error().c_str());
        return 1;
    }
    std::ofstream(argv[2], std::ios::binary)
        .write(reinterpret_cast<const char*>(out->data()), std::streamsize(out->size()));
    return 0;
}
