// The streaming sheetData reader on any text, from the first sheetData start
// tag: it must return, with the content's bounds inside the text, or give
// nothing; never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tavrinel-calc-xlsx/cells/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = text.find("<sheetData");
    if (start == std::string_view::npos) start = text.find("<x:sheetData");
    if (start == std::string_view::npos) return 0;
    const std::vector<tavrinel_calc::value::Text> strings = {tavrinel_calc::value::Text("a"),
                                                             tavrinel_calc::value::Text("b")};
    auto streamed = tavrinel_calc_xlsx::cells::stream_sheet_data(text, start, "Sheet1", strings);
    if (streamed && (streamed->content_begin > streamed->content_end || streamed->content_end > text.size()))
        std::abort();
    return 0;
}
