// Pictures inside VML groups: placed through the group's coordinate space,
// the group kept whole for the save, and groups no place can be had for.
#include "codec-ooxml/docx/vml_group.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"

#include "drawing_snippets.h"
#include "references.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
using drawing_snippets::Read;

constexpr int64_t PT = 12700;

std::string pict(const std::string& inner) {
    return "<w:pict>" + inner + "</w:pict>";
}

std::string picture(const std::string& style) {
    return "<v:shape style=\"" + style + "\"><v:imagedata r:id=\"rImg\"/></v:shape>";
}

std::string group(const std::string& attrs, const std::string& inner,
                  const std::string& style =
                      "position:absolute;margin-left:100pt;margin-top:50pt;width:200pt;"
                      "height:100pt;mso-position-horizontal-relative:page;"
                      "mso-position-vertical-relative:page") {
    return "<v:group style=\"" + style + "\" " + attrs + ">" + inner + "</v:group>";
}

// x,y w x h in points, on the page, of every picture read.
std::vector<std::string> places(const std::vector<Inline>& out) {
    std::vector<std::string> got;
    for (const Inline& i : out)
        if (const auto* p = i.as<Inline::Picture>()) {
            const auto pt = [](int64_t emu) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.1f", double(emu) / PT);
                return std::string(buf);
            };
            got.push_back((p->anchor ? pt(p->anchor->x.emu) + "," + pt(p->anchor->y.emu) : std::string("inline")) +
                          " " + pt(p->width.emu) + "x" + pt(p->height.emu));
        }
    return got;
}

TEST(VmlGroup, PicturesPlacedByTheGroupsSpace) {
    struct Case {
        std::string name, xml;
        std::vector<std::string> want;
    };
    const std::string two = picture("position:absolute;left:0;top:0;width:500;height:500") +
                            picture("position:absolute;left:500;top:500;width:500;height:500");
    const Case cases[] = {
        {"inline shape", picture("width:40pt;height:20pt"), {"inline 40.0x20.0"}},
        {"absolute shape",
         picture("position:absolute;margin-left:72pt;margin-top:30pt;width:60pt;height:30pt;"
                 "mso-position-horizontal-relative:page;mso-position-vertical-relative:page"),
         {"72.0,30.0 60.0x30.0"}},
        // The default space is 1000 by 1000.
        {"group of two, default space", group("", two), {"100.0,50.0 100.0x50.0", "200.0,100.0 100.0x50.0"}},
        {"origin and size",
         group("coordorigin=\"-100,50\" coordsize=\"2000,1000\"",
               picture("position:absolute;left:-100;top:50;width:1000;height:500") +
                   picture("position:absolute;left:900;top:550;width:1000;height:500")),
         {"100.0,50.0 100.0x50.0", "200.0,100.0 100.0x50.0"}},
        {"size with one part",
         group("coordsize=\"2000\"", picture("position:absolute;left:1000;width:1000;height:500")),
         {"200.0,50.0 100.0x50.0"}},
        {"nested group",
         group("coordsize=\"200,100\"", group("coordorigin=\"0,0\" coordsize=\"10,10\"",
                                              picture("position:absolute;left:5;top:5;width:5;height:5"),
                                              "position:absolute;left:100;top:0;width:100;height:100")),
         {"250.0,100.0 50.0x50.0"}},
        // The text box beside the picture stays in the kept group only.
        {"picture beside a box",
         group("", picture("position:absolute;width:1000;height:1000") +
                       "<v:rect style=\"position:absolute;width:10;height:10\"/>"),
         {"100.0,50.0 200.0x100.0"}},
    };
    for (const auto& c : cases) {
        Read r(pict(c.xml), true);
        EXPECT_EQ(places(r.out), c.want) << c.name;
        EXPECT_EQ(r.reader.shared->unplaced_group_pictures, 0u) << c.name;
    }
}

TEST(VmlGroup, GroupKeptAndPicturesClosedByAMark) {
    Read r(pict(group("", picture("position:absolute;width:500;height:500"))), true);
    ASSERT_EQ(r.out.size(), 3u);
    const auto* kept = r.out[0].as<Inline::Foreign>();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(codec_ooxml::docx::vml_group::is_group(*kept->foreign));
    EXPECT_EQ(kept->foreign->width.emu, 200 * PT);
    ASSERT_TRUE(r.out[1].as<Inline::Picture>());
    EXPECT_EQ(r.out[1].as<Inline::Picture>()->anchor->wrap, Wrap::None) << "the group takes the wrap";
    const auto* end = r.out[2].as<Inline::Foreign>();
    ASSERT_TRUE(end);
    EXPECT_TRUE(codec_ooxml::docx::vml_group::is_end(*end->foreign));
    EXPECT_EQ(codec_ooxml::docx::vml_group::group_pictures(r.out), (std::vector<bool>{false, true, false}));

    // An inline group keeps its pictures in the group alone, as before.
    Read inline_group(pict(group("", picture("position:absolute;width:500;height:500"), "width:10pt;height:10pt")),
                      true);
    ASSERT_EQ(inline_group.out.size(), 1u);
    EXPECT_TRUE(inline_group.out[0].as<Inline::Foreign>());
}

std::string text_box(const std::string& style, const std::string& content, const std::string& name = "v:shape") {
    return "<" + name + " style=\"" + style + "\" fillcolor=\"#ffc\"><v:textbox><w:txbxContent>" + content +
           "</w:txbxContent></v:textbox></" + name + ">";
}

// The text boxes of a group are read as text boxes placed through its space,
// with their paragraphs and pictures, between the kept group and its mark.
TEST(VmlGroup, TextBoxesPlacedByTheGroupsSpace) {
    const std::string content = "<w:p><w:r><w:t>in the box</w:t></w:r></w:p><w:p><w:r>" +
                                pict(picture("width:40pt;height:20pt")) + "</w:r></w:p>";
    Read r(pict(group("coordsize=\"2000,1000\"",
                      picture("position:absolute;left:0;top:0;width:800;height:500") +
                          text_box("position:absolute;left:1000;top:0;width:1000;height:1000", content) +
                          text_box("position:absolute;left:0;top:500;width:500;height:500", content, "v:roundrect") +
                          // No content: no text box, and not counted as one without a place.
                          "<v:rect style=\"position:absolute;width:10;height:10\"><v:textbox/></v:rect>")),
           true);
    ASSERT_EQ(r.out.size(), 5u);
    EXPECT_TRUE(r.out[0].as<Inline::Foreign>());
    EXPECT_TRUE(r.out[1].as<Inline::Picture>());
    EXPECT_EQ(r.reader.shared->unplaced_group_pictures, 0u);
    struct Want {
        ShapeKind kind;
        double x, y, width, height;
    };
    const Want want[] = {{ShapeKind::Rect, 200, 50, 100, 100}, {ShapeKind::RoundRect, 100, 100, 50, 50}};
    for (size_t k = 0; k < 2; ++k) {
        const auto* box = r.out[2 + k].as<Inline::Shape>();
        ASSERT_TRUE(box) << k;
        const Shape& s = *box->shape;
        EXPECT_EQ(s.kind, want[k].kind) << k;
        ASSERT_TRUE(s.anchor) << k;
        EXPECT_EQ(s.anchor->x.emu, int64_t(want[k].x * PT)) << k;
        EXPECT_EQ(s.anchor->y.emu, int64_t(want[k].y * PT)) << k;
        EXPECT_EQ(s.width.emu, int64_t(want[k].width * PT)) << k;
        EXPECT_EQ(s.height.emu, int64_t(want[k].height * PT)) << k;
        EXPECT_EQ(s.anchor->wrap, Wrap::None) << k << ": the group takes the wrap";
        EXPECT_EQ(s.fill, 0xFFFFCCu) << k;
        ASSERT_EQ(s.blocks.size(), 2u) << k;
        EXPECT_EQ(s.blocks[0].paragraph()->text(), "in the box") << k;
        const auto& inner = s.blocks[1].paragraph()->inlines;
        ASSERT_EQ(inner.size(), 1u) << k;
        EXPECT_TRUE(inner[0].as<Inline::Picture>()) << k << ": the box's own picture";
    }
    EXPECT_TRUE(codec_ooxml::docx::vml_group::is_end(*r.out[4].as<Inline::Foreign>()->foreign));
    EXPECT_EQ(codec_ooxml::docx::vml_group::group_pictures(r.out), (std::vector<bool>{false, true, true, true, false}));
}

TEST(VmlGroup, HostileGroupsPlaceNothingAndSaySo) {
    struct Case {
        std::string name, xml;
        size_t placed, unplaced;
    };
    const std::string one = picture("position:absolute;width:500;height:500");
    std::string deep = one;
    for (int i = 0; i < 200; ++i) deep = "<v:group style=\"width:1000;height:1000\">" + deep + "</v:group>";
    const Case cases[] = {
        {"zero coordsize", group("coordsize=\"0,0\"", one), 0, 1},
        {"negative coordsize", group("coordsize=\"-10,10\"", one), 0, 1},
        {"coordsize not a number", group("coordsize=\"a,b\"", one), 0, 1},
        {"absurd coordsize", group("coordsize=\"1e300,1e300\"", one), 0, 1},
        {"absurd child", group("", picture("position:absolute;left:1e300;width:500;height:500")), 0, 1},
        {"group of no size", group("", one, "position:absolute;width:0;height:100pt"), 0, 1},
        {"negative group", group("", one, "position:absolute;width:-5pt;height:100pt"), 0, 1},
        {"child of no size", group("", picture("position:absolute;width:0;height:500")), 0, 1},
        {"negative child", group("", picture("position:absolute;width:-500;height:500")), 0, 1},
        {"child without size", group("", picture("position:absolute;left:5")), 0, 1},
        {"nested past the depth", group("", deep), 0, 1},
        {"one good, one bad", group("", one + picture("position:absolute;width:x;height:1")), 1, 1},
    };
    for (const auto& c : cases) {
        Read r(pict(c.xml), true);
        EXPECT_EQ(places(r.out).size(), c.placed) << c.name;
        EXPECT_EQ(r.reader.shared->unplaced_group_pictures, c.unplaced) << c.name;
        ASSERT_FALSE(r.out.empty()) << c.name;
        EXPECT_TRUE(r.out[0].as<Inline::Foreign>()) << c.name << ": the group is kept whatever its pictures";
    }
}

TEST(VmlGroup, ManyPicturesStopAtTheLimit) {
    std::string many;
    for (size_t i = 0; i < codec_ooxml::docx::vml_group::MAX_PICTURES + 3; ++i)
        many += picture("position:absolute;width:1;height:1");
    Read r(pict(group("", many)), true);
    EXPECT_EQ(places(r.out).size(), codec_ooxml::docx::vml_group::MAX_PICTURES);
    EXPECT_EQ(r.reader.shared->unplaced_group_pictures, 3u);
}

std::filesystem::path fixture() {
    return std::filesystem::path(TAVRINEL_TEST_DATA) / ".." / "corpus" / "data" / "hw-vml-group.docx";
}

std::vector<std::string> body_places(const Document& d) {
    std::vector<Inline> all;
    for (const Block& b : d.sections.at(0).blocks)
        if (const auto* p = b.paragraph()) all.insert(all.end(), p->inlines.begin(), p->inlines.end());
    return places(all);
}

// An inline picture, a floating one and a group of two: 1, 1 and 2
// pictures, the group's through its origin (-100,50) and size (2400,1200).
TEST(VmlGroup, FixtureReadsFourPicturesAndSavesTheGroupWhole) {
    const std::vector<std::string> want = {"inline 40.0x20.0", "72.0,300.0 60.0x30.0", "200.0,420.0 100.0x60.0",
                                           "340.0,480.0 100.0x60.0"};
    auto read = codec_ooxml::docx::read_docx(offcrypto_test::read_file(fixture()));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(body_places(*read), want);

    auto saved = codec_ooxml::docx_write::write_docx_checked(*read);
    ASSERT_TRUE(saved) << saved.error();
    auto again = codec_ooxml::docx::read_docx(*saved);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(body_places(*again), want);
    EXPECT_EQ(again->sections.at(0).blocks, read->sections.at(0).blocks);

    auto package = codec_ooxml::opc::Package::open(*saved);
    ASSERT_TRUE(package);
    auto part = package->part("word/document.xml");
    ASSERT_TRUE(part);
    const std::string xml((*part)->begin(), (*part)->end());
    size_t groups = 0, drawings = 0;
    for (size_t at = xml.find("<v:group"); at != std::string::npos; at = xml.find("<v:group", at + 1)) ++groups;
    for (size_t at = xml.find("<w:drawing"); at != std::string::npos; at = xml.find("<w:drawing", at + 1)) ++drawings;
    EXPECT_EQ(groups, 1u) << "the group once, its end mark not written";
    EXPECT_EQ(drawings, 2u) << "the inline and the floating picture are written anew, not the group's";
}

// A group's picture and its text box holding a paragraph and a picture: the
// box and its picture read, the group written back once and the box not
// again.
TEST(VmlGroup, FixtureTextBoxReadAndSavedOnceWithTheGroup) {
    const auto path =
        std::filesystem::path(TAVRINEL_TEST_DATA) / ".." / "corpus" / "data" / "hw-vml-group-text-box.docx";
    auto read = codec_ooxml::docx::read_docx(offcrypto_test::read_file(path));
    ASSERT_TRUE(read) << read.error();
    std::vector<Inline> all;
    for (const Block& b : read->sections.at(0).blocks)
        if (const auto* p = b.paragraph()) all.insert(all.end(), p->inlines.begin(), p->inlines.end());
    EXPECT_EQ(places(all), (std::vector<std::string>{"100.0,300.0 80.0x50.0"}));
    const Shape* box = nullptr;
    for (const Inline& i : all)
        if (const auto* s = i.as<Inline::Shape>()) box = s->shape.get();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->anchor->x.emu, 200 * PT);
    EXPECT_EQ(box->anchor->y.emu, 300 * PT);
    EXPECT_EQ(box->width.emu, 100 * PT);
    ASSERT_EQ(box->blocks.size(), 2u);
    EXPECT_EQ(box->blocks[0].paragraph()->text(), "Caption in the box");
    ASSERT_EQ(places(box->blocks[1].paragraph()->inlines), (std::vector<std::string>{"inline 40.0x20.0"}));
    EXPECT_EQ(box->blocks[1].paragraph()->inlines[0].as<Inline::Picture>()->media, "word/media/image2.png");

    auto saved = codec_ooxml::docx_write::write_docx_checked(*read);
    ASSERT_TRUE(saved) << saved.error();
    auto package = codec_ooxml::opc::Package::open(*saved);
    ASSERT_TRUE(package);
    auto part = package->part("word/document.xml");
    ASSERT_TRUE(part);
    const std::string xml((*part)->begin(), (*part)->end());
    const auto count = [&](std::string_view what) {
        size_t n = 0;
        for (size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<v:group"), 1u);
    EXPECT_EQ(count("Caption in the box"), 1u) << "the box's text once, in the kept group";
    EXPECT_EQ(count("<w:drawing"), 0u) << "nothing of the group written anew";
    auto again = codec_ooxml::docx::read_docx(*saved);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->sections.at(0).blocks, read->sections.at(0).blocks);
}

// A file's groups end in a notice naming how many pictures have no place,
// or, nested past what the XML reader opens, in a refusal.
TEST(VmlGroup, FilesSayWhatHasNoPlace) {
    struct Case {
        std::string name;
        int depth;
        std::string bad;
        bool read;
        std::string detail;
    };
    const Case cases[] = {
        {"absurd space", 1, "coordsize=\"0,-4\"", true, "1"},
        {"deep", int(codec_ooxml::docx::vml_group::MAX_DEPTH) + 4, "", true, "1"},
        {"ten thousand nested", 10'000, "", false, ""},
    };
    for (const auto& c : cases) {
        std::string inner;
        for (int i = 1; i < c.depth; ++i) inner += "<v:group style=\"width:1000;height:1000\">";
        inner += picture("position:absolute;width:500;height:500");
        for (int i = 1; i < c.depth; ++i) inner += "</v:group>";
        const std::string main = "<w:document" + drawing_snippets::NAMESPACES + "><w:body><w:p><w:r>" +
                                 pict(group(c.bad, inner)) + "</w:r></w:p></w:body></w:document>";
        const std::string rels =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rImg\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
            "Target=\"media/a.png\"/></Relationships>";
        auto d = codec_ooxml::docx::read_docx_with_notices(zip_builder::stored(
            {{"word/document.xml", main}, {"word/_rels/document.xml.rels", rels}, {"word/media/a.png", "png"}}));
        ASSERT_EQ(d.has_value(), c.read) << c.name;
        if (!d) continue;
        const auto notice = std::ranges::find(d->notices, codec_ooxml::docx::Notice::Kind::GroupPicturesUnplaced,
                                              &codec_ooxml::docx::Notice::kind);
        ASSERT_NE(notice, d->notices.end()) << c.name;
        EXPECT_EQ(notice->detail, c.detail) << c.name;
        EXPECT_TRUE(notice->text().contains(" / pictures of VML groups")) << notice->text();
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
