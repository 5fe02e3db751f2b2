// The faces of a font file listed from their directory, naming and OS/2
// tables read apart, as the layout's search of the installed fonts reads them.
#include "tavrinel-font/names.h"

#include <gtest/gtest.h>

#include "sfnt.h"

using namespace font_test;

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_font::names::FaceName;

Bytes os2(unsigned weight, unsigned selection) {
    Bytes b;
    b.u16(4).u16(0).u16(weight);
    b.pad_to(62);
    return b.u16(selection).pad_to(96);
}

Tables named(std::u16string_view family, std::optional<Bytes> style) {
    Tables t = basics(1, {{500, 0}});
    t.push_back({"name", name_table({{3, 1, 0x409, 1, utf16(family)}})});
    if (style) t.push_back({"OS/2", *style});
    return t;
}

// Reads from the bytes as from a file: nothing past their end.
std::vector<FaceName> listed(const Bytes& file) {
    return tavrinel_font::names::faces([&](std::uint64_t offset, std::uint32_t size) {
        std::optional<std::vector<std::uint8_t>> out;
        if (offset <= file.size() && size <= file.size() - offset)
            out.emplace(file.v.begin() + static_cast<std::ptrdiff_t>(offset),
                        file.v.begin() + static_cast<std::ptrdiff_t>(offset + size));
        return out;
    });
}

std::vector<std::string> shown(const std::vector<FaceName>& faces) {
    std::vector<std::string> out;
    for (const FaceName& f : faces)
        out.push_back(f.family + " " + std::to_string(f.index) + (f.bold ? " bold" : "") + (f.italic ? " italic" : ""));
    return out;
}

TEST(FaceNames, FamilyAndStyleOfEachFace) {
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"regular", sfnt(named(u"Face", os2(400, 0x40))), {"Face 0"}},
        {"bold by weight", sfnt(named(u"Face", os2(600, 0))), {"Face 0 bold"}},
        {"bold and italic by the bits", sfnt(named(u"Face", os2(400, 0x21))), {"Face 0 bold italic"}},
        {"no OS/2: regular", sfnt(named(u"Face", std::nullopt)), {"Face 0"}},
        {"short OS/2: regular", sfnt(named(u"Face", Bytes().u16(4).u16(0).u16(700))), {"Face 0"}},
        {"no family", sfnt(basics(1, {{500, 0}})), {}},
        {"no font", Bytes().tag("%PDF-1.7 not a font"), {}},
        {"empty", Bytes(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(listed(c.file)), c.want) << c.what;
}

TEST(FaceNames, CollectionsAndDamage) {
    Bytes a = sfnt(named(u"First", os2(400, 0)), 0x00010000, 20);
    Bytes b = sfnt(named(u"Second", os2(700, 0)), 0x00010000, 20 + a.size());
    Bytes ttc;
    ttc.tag("ttcf").u32(0x00010000).u32(2).u32(20).u32(static_cast<std::uint32_t>(20 + a.size())).add(a).add(b);
    EXPECT_EQ(shown(listed(ttc)), (std::vector<std::string>{"First 0", "Second 1 bold"}));

    // A file cut inside the second face's table directory lists the first alone.
    Bytes cut = ttc;
    cut.v.resize(20 + a.size() + 20);
    EXPECT_EQ(shown(listed(cut)), (std::vector<std::string>{"First 0"}));

    // A collection that claims a face more than it holds lists those it has:
    // the third offset is the first face's version, far past the end.
    Bytes claims = ttc;
    claims.v[11] = 3;
    EXPECT_EQ(shown(listed(claims)), (std::vector<std::string>{"First 0", "Second 1 bold"}));
}

// The family is the one a parsed face reports.
TEST(FaceNames, FamilyAsTheFaceParsesIt) {
    Tables t = basics(1, {{500, 0}});
    t.push_back({"name", name_table({{3, 1, 0x409, 1, utf16(u"Legacy")}, {3, 1, 0x409, 16, utf16(u"Typographic")}})});
    const Bytes file = sfnt(t);
    ASSERT_EQ(listed(file).size(), 1u);
    EXPECT_EQ(listed(file)[0].family, parse(file).family);
    EXPECT_EQ(listed(file)[0].family, "Typographic");
}

}  // namespace TAVRINEL_FILE_LOCAL
