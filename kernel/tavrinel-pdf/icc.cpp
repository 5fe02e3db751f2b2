/*
 * Builds an sRGB display profile as one byte vector, from constants alone. desc, text, xyz and trc
 * each produce the bytes of one tag, and srgb_profile lays these out behind the header and the tag
 * table. It collects table and tag data side by side, because each table entry needs its tag's
 * offset from the start of the profile and the header begins with the total size. Numbers are
 * stored most significant byte first.
 */
#include "tavrinel-pdf/icc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "tavrinel-base/byte_order.h"

namespace tavrinel_pdf::icc {

namespace {

using Bytes = std::vector<std::uint8_t>;
using tavrinel_base::append_be;

constexpr std::string_view DESCRIPTION = "sRGB IEC61966-2.1 (Quobrix)";
// The "cprt" tag has room for 24 to 27 characters between the description
// and the white point.
constexpr std::string_view COPYRIGHT = "No copyright, use freely";
constexpr std::size_t CURVE_ENTRIES = 1024;
constexpr std::size_t HEADER_SIZE = 128;
constexpr std::size_t TAG_COUNT = 9;
// Offset of the first tag: 128 for the header, 4 for the tag count and 9 × 12 for the table give
// 240. TAG_COUNT also sizes the array in srgb_profile, which keeps table and offsets in step.
constexpr std::size_t DATA_START = HEADER_SIZE + 4 + TAG_COUNT * 12;

void append_text(Bytes& out, std::string_view s) {
    out.insert(out.end(), s.begin(), s.end());
}

// s15Fixed16: halves away from zero, saturated, NaN as 0.
std::int32_t fixed(double v) {
    // Scaling by 65536 leaves 16 fraction bits, so 0.9642 becomes 63189.8 and is stored as 63190.
    // The range tests come before the cast because converting an out-of-range double to an integer
    // is undefined.
    const double scaled = std::round(v * 65536.0);
    if (std::isnan(scaled)) return 0;
    if (scaled >= 2147483647.0) return 2147483647;
    if (scaled <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(scaled);
}

struct Tag {
    std::string_view signature;
    Bytes data;
};

}  // namespace

Bytes desc() {
    Bytes out;
    append_text(out, "desc");
    append_be<std::uint32_t>(out, 0);
    // The count includes the terminating zero pushed after the text.
    append_be<std::uint32_t>(out, static_cast<std::uint32_t>(DESCRIPTION.size() + 1));
    append_text(out, DESCRIPTION);
    out.push_back(0);
    append_be<std::uint32_t>(out, 0);  // Unicode language code
    append_be<std::uint32_t>(out, 0);  // Unicode count
    append_be<std::uint16_t>(out, 0);  // ScriptCode code
    out.push_back(0);                  // ScriptCode count
    out.insert(out.end(), 67, 0);
    return out;
}

Bytes text() {
    Bytes out;
    append_text(out, "text");
    append_be<std::uint32_t>(out, 0);
    append_text(out, COPYRIGHT);
    out.push_back(0);
    return out;
}

Bytes xyz(double x, double y, double z) {
    Bytes out;
    append_text(out, "XYZ ");
    append_be<std::uint32_t>(out, 0);
    // The cast to unsigned keeps the two's complement bits, so -1.0 would be stored as FFFF0000.
    for (double v : {x, y, z}) append_be<std::uint32_t>(out, static_cast<std::uint32_t>(fixed(v)));
    return out;
}

Bytes trc() {
    Bytes out;
    append_text(out, "curv");
    append_be<std::uint32_t>(out, 0);
    append_be<std::uint32_t>(out, CURVE_ENTRIES);
    for (std::size_t j = 0; j < CURVE_ENTRIES; ++j) {
        double v = static_cast<double>(j) / 1023.0;
        // The sRGB decoding curve, straight near black and a power above. Entry 41 is the last on
        // the straight part: 41 / 1023 / 12.92 × 65535 rounds to 203.
        v = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        const double entry = std::clamp(std::round(v * 65535.0), 0.0, 65535.0);
        append_be<std::uint16_t>(out, static_cast<std::uint16_t>(entry));
    }
    return out;
}

Bytes srgb_profile() {
    const Bytes curve = trc();
    const std::array<Tag, TAG_COUNT> tags = {{
        {"desc", desc()},
        {"cprt", text()},
        {"wtpt", xyz(0.9642, 1.0, 0.8249)},
        {"rXYZ", xyz(0.43607, 0.22249, 0.01392)},
        {"gXYZ", xyz(0.38515, 0.71687, 0.09708)},
        {"bXYZ", xyz(0.14307, 0.06061, 0.7141)},
        {"rTRC", curve},
        {"gTRC", curve},
        {"bTRC", curve},
    }};

    Bytes table, data;
    std::uint32_t curve_offset = 0, curve_size = 0;
    for (const Tag& tag : tags) {
        std::uint32_t offset, size;
        const bool is_curve = tag.signature.substr(1) == "TRC";
        // A curve_size of 0 means that no curve has been stored yet.
        if (is_curve && curve_size != 0) {
            // The three channels share one stored curve.
            offset = curve_offset;
            size = curve_size;
        } else {
            // The recorded size leaves out the padding added below: desc takes 118 bytes at offset
            // 240, two zeros follow, and cprt starts at 360.
            offset = static_cast<std::uint32_t>(DATA_START + data.size());
            size = static_cast<std::uint32_t>(tag.data.size());
            data.insert(data.end(), tag.data.begin(), tag.data.end());
            while (data.size() % 4 != 0) data.push_back(0);
            if (is_curve) curve_offset = offset, curve_size = size;
        }
        append_text(table, tag.signature);
        append_be<std::uint32_t>(table, offset);
        append_be<std::uint32_t>(table, size);
    }

    const auto total = static_cast<std::uint32_t>(DATA_START + data.size());
    Bytes out;
    out.reserve(total);
    append_be<std::uint32_t>(out, total);
    append_be<std::uint32_t>(out, 0);  // preferred CMM
    out.insert(out.end(), {0x02, 0x10, 0x00, 0x00});
    append_text(out, "mntr");
    append_text(out, "RGB ");
    append_text(out, "XYZ ");
    for (std::uint16_t v : {2026, 1, 1, 0, 0, 0}) append_be<std::uint16_t>(out, v);
    append_text(out, "acsp");
    // Zeros fill the 40 bytes written so far up to 64, where the rendering intent belongs.
    out.resize(64, 0);                 // platform, flags, manufacturer, model, attributes
    append_be<std::uint32_t>(out, 0);  // perceptual
    for (double v : {0.9642, 1.0, 0.8249}) append_be<std::uint32_t>(out, static_cast<std::uint32_t>(fixed(v)));
    out.resize(HEADER_SIZE, 0);  // creator, profile ID, reserved
    append_be<std::uint32_t>(out, TAG_COUNT);
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace tavrinel_pdf::icc
