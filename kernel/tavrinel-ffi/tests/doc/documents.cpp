/*
 * Builds small documents for the tests, reads text back through the C interface and writes a
 * laid-out document as plain text for comparison. Documents come either from a model put together
 * with para and document_of and passed to make, or from blank and then typed into. The string
 * readers share read_text, which asks for the length before it copies. dump walks the pages, their
 * text lines, the outline and the paragraph keys, and difference shows where two such texts first
 * part. The font folder is put into the environment during static initialization, ahead of the
 * first layout.
 */
#include "doc/documents.h"

#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <variant>

#include "tavrinel-ffi/doc/keys.h"
#include "tavrinel-raster/pixmap.h"
#include "tavrinel-text-model/builtin.h"

namespace doc_test {

namespace ld = tavrinel_layout::document;

namespace {

// The store is built once per process, from the folder named here.
const bool FONTS_NAMED = [] {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    // The value exists so that the initializer runs, and have_bundle reads it. The last argument
    // of setenv is 0, so a folder already named in the environment is kept.
    return true;
}();

// Writes one page item as text, with an overload for each kind that std::visit can meet. Lengths
// are printed as whole EMU, so two dumps compare exactly, without rounding.
struct Dump {
    std::ostringstream& o;
    const TavrinelDoc& doc;

    // Turns a paragraph's numeric id into its path in the document. Paths depend on structure
    // alone, so dumps of two equal documents can match even when their ids differ.
    std::string paragraph(std::uintptr_t id) {
        const auto key = doc.layout.keys.find(doc.editor.doc, id);
        return key ? path_text(*key) : "unkeyed";
    }
    void operator()(const ld::Glyphs& g) {
        o << "glyphs " << (g.text ? *g.text : "") << ' ' << g.size.emu << ' ' << g.baseline.emu << ' ' << g.font << ' '
          << g.color << ' ' << g.repeated;
        for (const ld::PageGlyph& x : g.glyphs)
            o << " [" << x.cluster.first << ',' << x.cluster.second << ' ' << x.x.emu << ' ' << x.dy.emu << ' '
              << x.glyph << ']';
    }
    void operator()(const ld::Image& i) {
        o << "image " << i.media << ' ' << i.x.emu << ' ' << i.y.emu << ' ' << i.width.emu << ' ' << i.height.emu;
    }
    void operator()(const ld::Rect& r) {
        o << "rect " << r.x.emu << ' ' << r.y.emu << ' ' << r.width.emu << ' ' << r.height.emu << ' ' << r.color;
    }
    void operator()(const ld::Ellipse& e) {
        o << "ellipse " << e.x.emu << ' ' << e.y.emu << ' ' << e.width.emu << ' ' << e.height.emu;
    }
    void operator()(const ld::TextMap& m) {
        o << "map " << m.x.emu << ' ' << m.y.emu << ' ' << m.width.emu << ' ' << m.caret_height.emu << ' '
          << m.hit_height.emu << ' ' << m.range.first << ',' << m.range.second;
        // Both the source and the stops may be absent. The map then shows its box and byte range
        // only.
        if (m.source)
            o << " of " << paragraph(m.source->paragraph) << ' ' << (m.source->text ? *m.source->text : "") << ' '
              << m.source->first_inline;
        if (m.stops)
            for (const ld::CaretStop& s : *m.stops) o << " @" << s.offset << ':' << s.dx.emu;
    }
    void operator()(const ld::Drawing& d) {
        o << "drawing " << d.transform.e.emu << ' ' << d.transform.f.emu << ' ' << d.clip.width.emu;
    }
};

}  // namespace

// One font file stands for the whole bundle: if it is present in the build folder, the bundle is
// taken as built.
bool have_bundle() {
    return FONTS_NAMED &&
           std::filesystem::exists(std::filesystem::path(TAVRINEL_FONTS_BUILD_DIR) / "Carlito-Regular.ttf");
}

// Gives an empty Doc when the model cannot be made into a document, so a test can check the handle
// before using it.
Doc make(tm::Document document) {
    auto made = tavrinel_ffi::render::make_doc(std::move(document));
    return Doc(made ? tavrinel_ffi::render::publish(std::move(*made)) : nullptr);
}

Doc blank() {
    TavrinelDoc* handle = nullptr;
    tavrinel_doc_new(&handle);
    return Doc(handle);
}

// The first call has no room for text, so it may fail and still set the length. Only a failure
// that leaves the length at 0 is final. For "three" the first call sets 5 and the second fills a
// string of exactly 5 bytes. Failures come back as readable text, so a comparison shows the
// reason.
std::string read_text(const std::function<int(char*, std::size_t, std::size_t*)>& call) {
    std::size_t length = 0;
    if (call(nullptr, 0, &length) != 0 && length == 0) return "<failed: " + last_error() + ">";
    std::string out(length, '\0');
    if (call(out.data(), out.size(), &length) != 0) return "<failed: " + last_error() + ">";
    return out;
}

std::string para_text(TavrinelDoc* doc, std::uint32_t index) {
    return read_text(
        [&](char* d, std::size_t c, std::size_t* l) { return tavrinel_doc_para_text(doc, index, d, c, l); });
}

std::string undo_label(TavrinelDoc* doc) {
    return read_text([&](char* b, std::size_t c, std::size_t* l) { return tavrinel_doc_undo_label(doc, b, c, l); });
}

std::string redo_label(TavrinelDoc* doc) {
    return read_text([&](char* b, std::size_t c, std::size_t* l) { return tavrinel_doc_redo_label(doc, b, c, l); });
}

std::string last_error() {
    return tavrinel_last_error();
}

int type(TavrinelDoc* doc, std::string_view text) {
    return tavrinel_doc_insert_text(doc, text.data(), text.size());
}

tm::CharProps face(std::int64_t size, std::string family) {
    tm::CharProps p;
    p.fonts = tm::styles::FontSet{family, family, family, family, {}};
    p.size = tavrinel_core::units::Length{size};
    return p;
}

// Empty text gives a paragraph with no inlines at all, rather than one holding an empty run.
tm::Paragraph para(std::string text, tm::CharProps props) {
    tm::Paragraph p;
    if (!text.empty()) p.inlines.push_back(tm::Inline::Text{std::move(text), std::move(props)});
    return p;
}

tm::Document document_of(std::vector<tm::Block> blocks) {
    tm::Document d;
    d.styles = tm::builtin::new_document_styles(std::nullopt);
    tm::Section s;
    s.blocks = std::move(blocks);
    d.sections.push_back(std::move(s));
    return d;
}

// The printed root number is the variant's index, which keeps roots of different kinds apart when
// their other numbers agree. A root of index 0 with just section 0, one cell step of block 2, row
// 1, cell 0 and paragraph 3 reads "root0:0 cell2.1.0 #3".
std::string path_text(const path::ParaPath& para) {
    std::ostringstream o;
    const path::Root& r = para.container.root;
    o << "root" << r.index() << ':';
    std::visit(
        [&](const auto& v) {
            // The alternatives have different members. Each requires test compiles its print only
            // where the member exists, so one lambda serves them all.
            if constexpr (requires { v.section; }) o << v.section;
            if constexpr (requires { v.slot; }) o << '/' << int(v.slot);
            if constexpr (requires { v.id; }) o << v.id;
        },
        r);
    for (const path::CellStep& c : para.container.cells) o << " cell" << c.block << '.' << c.row << '.' << c.cell;
    o << " #" << para.index;
    return o.str();
}

std::string pos_text(const path::Pos& pos) {
    return path_text(pos.para) + " @" + std::to_string(pos.offset);
}

std::string dump(const TavrinelDoc& doc) {
    std::ostringstream o;
    Dump visit{o, doc};
    const auto& pages = doc.pages();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        o << "page " << p << ' ' << pages[p].width.emu << 'x' << pages[p].height.emu << '\n';
        for (const ld::Region& r : pages[p].regions)
            o << " region " << r.start << ' ' << r.end << ' ' << int(r.kind) << '\n';
        for (const ld::PageItem& item : pages[p].items) {
            o << ' ';
            std::visit(visit, item);
            o << '\n';
        }
        const auto& text = const_cast<TavrinelDoc&>(doc).layout.text(p);
        for (std::size_t l = 0; l < text.lines.size(); ++l) {
            const auto& line = text.lines[l];
            // Starts at -1, so a line whose number is never written stands out in the dump.
            std::int32_t number = -1;
            std::int64_t x = 0, y = 0, w = 0, h = 0;
            std::size_t length = 0;
            // Called for the line number alone: the text and box printed below come from the
            // layout. With no buffer the call may report a lack of room, so its result is not
            // checked.
            tavrinel_doc_line(const_cast<TavrinelDoc*>(&doc), static_cast<std::uint32_t>(p),
                              static_cast<std::uint32_t>(l), &number, &x, &y, &w, &h, nullptr, 0, &length);
            o << " line " << line.text << " no." << number << ' ' << line.x.emu << ' ' << line.y.emu << ' '
              << line.width.emu << ' ' << line.height.emu << ' ' << int(line.region) << ' ' << line.repeated << " of "
              << visit.paragraph(text.paragraphs.at(l));
            for (const auto& s : line.stops) o << " @" << s.offset << ':' << s.x.emu;
            o << '\n';
        }
    }
    for (const ld::OutlineItem& i : doc.layout.kept.laid.outline)
        o << "outline " << i.text << ' ' << i.page << ' ' << int(i.level) << '\n';
    // Every paragraph of every story has its key.
    for (const path::Root& root : tavrinel_ffi::edit::roots_of(doc.editor.doc))
        for (const path::ParaPath& pp : path::paragraphs_of(doc.editor.doc, root)) {
            auto para = path::paragraph(doc.editor.doc, pp);
            // A paragraph that cannot be found gets id 0. The path found by id must equal the path
            // the walk came from, or the line says WRONG. A dash means that no first page is
            // recorded.
            const auto id = para ? tavrinel_ffi::edit::identity(**para) : 0;
            const auto key = doc.layout.keys.find(doc.editor.doc, id);
            const auto first = doc.layout.first_pages.first(id);
            o << "key " << path_text(pp) << (key && *key == pp ? " ok" : " WRONG") << " first "
              << (first ? std::to_string(*first) : "-") << '\n';
        }
    return o.str();
}

// Equal texts give an empty string. Otherwise it shows up to 200 characters of each, from the
// start of the line that differs. For "ab\ncd" against "ab\nce" the first difference is at 4, the
// line starts at 3, and "cd" and "ce" are shown.
std::string difference(const std::string& got, const std::string& want) {
    if (got == want) return "";
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    const std::size_t from = got.rfind('\n', at) == std::string::npos ? 0 : got.rfind('\n', at) + 1;
    return "\n  got: " + got.substr(from, 200) + "\n want: " + want.substr(from, 200);
}

// Makes a picture of one solid colour. Each cast keeps the low byte, so 0x123456 becomes red 0x12,
// green 0x34 and blue 0x56. Alpha is 255, so the picture is fully opaque.
tm::Bytes png(std::uint32_t width, std::uint32_t height, std::uint32_t rgb) {
    auto pixmap = tavrinel_raster::pixmap::Pixmap::create(width, height);
    auto data = pixmap->data_mut();
    for (std::size_t i = 0; i < data.size(); i += 4) {
        data[i] = static_cast<std::uint8_t>(rgb >> 16), data[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        data[i + 2] = static_cast<std::uint8_t>(rgb), data[i + 3] = 255;
    }
    return pixmap->encode_png();
}

}  // namespace doc_test
