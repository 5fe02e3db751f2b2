// The bytes are a file opened the way the word processor opens one, in this
// process: the first byte chooses plain, with the right password, with a
// wrong one, or as a template; the rest is the file. An open either fails
// with -2 or -6, its text and no handle, or gives a laid-out handle whose
// paragraphs can all be read.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scratch_file.h"
#include "tavrinel-ffi/tavrinel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string& path = fuzz_support::scratch_file();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    TavrinelDoc* doc = reinterpret_cast<TavrinelDoc*>(1);
    int status = 0;
    switch (data[0] % 4) {
        case 0:
            status = tavrinel_doc_open(path.c_str(), &doc);
            break;
        case 1:
            status = tavrinel_doc_open_with_password(path.c_str(), "пароль-secret", &doc);
            break;
        case 2:
            status = tavrinel_doc_open_with_password(path.c_str(), "wrong", &doc);
            break;
        default:
            status = tavrinel_doc_open_from_template(path.c_str(), &doc);
            break;
    }
    if (status != 0) {
        // -1 only when the fonts are missing or the file went away.
        if (doc != nullptr || (status != -2 && status != -6 && status != -1)) std::abort();
        if (std::string(tavrinel_last_error()).rfind(path, 0) != 0 && status != -1) std::abort();
        return 0;
    }
    if (doc == nullptr || tavrinel_doc_page_count(doc) == 0) std::abort();
    char text[256];
    std::size_t length = 0;
    for (std::uint32_t i = 0; i < tavrinel_doc_para_count(doc); ++i) {
        const int read = tavrinel_doc_para_text(doc, i, text, sizeof text, &length);
        if (read != 0 && read != -3) std::abort();
    }
    tavrinel_doc_free(doc);
    return 0;
}
