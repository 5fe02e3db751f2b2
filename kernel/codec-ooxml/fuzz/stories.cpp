// Damaged story parts: the bytes serve as a notes, comments, comments-extended,
// header and footer part at once, and every drawing and VML element in them is
// read on its own; all must end cleanly, every kept element must parse, and a
// document of the stories read keeps their texts through a save.
#include "codec-ooxml/docx/stories.h"
#include "codec-ooxml/docx/drawing.h"
#include "codec-ooxml/xml/xml.h"
#include "round_trip.h"
#include "tavrinel-archive/zip.h"

#include <cstdlib>
#include <string>

namespace {

using namespace codec_ooxml;

// Every part in the test package gets this same list, so input naming rId1 or rId2 meets an
// internal and an external image. The package holds no media/a.png, so the internal target has no
// part behind it.
const std::string RELS =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"media/a.png\"/><Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"http://x/b.png\" "
    "TargetMode=\"External\"/></Relationships>";

// Looks only at the inlines handed in, not at blocks nested inside a shape.
void check_kept(const std::vector<tavrinel_text_model::Inline>& inlines) {
    for (const auto& i : inlines)
        if (const auto* f = i.as<tavrinel_text_model::Inline::Foreign>())
            if (!xml::parse(f->foreign->xml)) std::abort();
}

// Builds a document from the loaded stories alone, taking them over by move. Endnotes stay empty,
// and the separator is saved too, though round_trip compares only the texts of sections, notes and
// comments.
void round_trip_stories(docx::Notes notes, std::map<std::string, tavrinel_text_model::Comment, std::less<>> comments,
                        std::vector<tavrinel_text_model::Section> sections) {
    tavrinel_text_model::Document d;
    d.sections = std::move(sections);
    d.footnotes = std::move(notes.notes);
    d.footnote_separator = std::move(notes.separator);
    d.comments = std::move(comments);
    fuzz::round_trip(d);
}

}  // namespace

// Runs the input twice: first as whole parts through the story loaders and a save, then, if it
// parses as XML, element by element through the drawing and VML readers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    tavrinel_archive::zip::ZipWriter w;
    const std::span<const uint8_t> rels(reinterpret_cast<const uint8_t*>(RELS.data()), RELS.size());
    for (const char* name : {"word/footnotes.xml", "word/comments.xml", "word/commentsExtended.xml", "word/header1.xml",
                             "word/footer1.xml"}) {
        // Names and relationships are fixed here, so a refused part is a failure of the writer,
        // whatever the input bytes are.
        if (!w.add(name, bytes, false)) std::abort();
        if (!w.add(opc::rels_name(name), rels, false)) std::abort();
    }
    // The archive around the input is well formed, so it has to open even when the parts inside
    // are garbage.
    auto package = opc::Package::open(std::move(w).finish());
    if (!package) std::abort();

    const std::string t = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::vector<opc::Relationship> main = {
        {"rId1", t + "image", "word/media/a.png"},
        {"h", t + "header", "word/header1.xml"},
        {"f", t + "footer", "word/footer1.xml"},
        {"x", "http://schemas.microsoft.com/office/2011/relationships/commentsExtended", "word/commentsExtended.xml"}};
    // All loaders and the later Ctx share this one object, so the flag is set before the first of
    // them runs.
    auto shared = std::make_shared<docx::SharedState>();
    shared->even_and_odd_headers = true;
    std::vector<std::string> media;
    const auto& colors = docx::DEFAULT_THEME_COLORS;

    auto notes = docx::load_notes(*package, "word/footnotes.xml", "w:footnote", media, colors, shared);
    auto comments = docx::load_comments(*package, "word/comments.xml", main, media, colors, shared);
    std::vector<tavrinel_text_model::Section> sections(3);
    // One entry per section: the first uses the header for two page kinds and the footer for one,
    // the second refers to nothing, and the third names an id that main lacks.
    const std::vector<docx::SectRefs> refs = {
        {{{"default", "h"}, {"even", "h"}}, {{"first", "f"}}, true}, {}, {{{"default", "missing"}}, {}, false}};
    (void)docx::load_headers_footers(*package, main, sections, refs, media, colors, shared);
    round_trip_stories(std::move(notes), std::move(comments), std::move(sections));

    auto root = xml::parse(bytes);
    if (!root) return 0;
    // Built from main, not from RELS: rId1 is known here, while rId2 is an unknown id.
    auto ctx = docx::Ctx::make(main, colors, shared);
    // An explicit stack keeps deeply nested input from using up the call stack. The pointers lead
    // into root, which must stay unchanged during the walk.
    std::vector<const tavrinel_xml::Element*> stack{&*root};
    while (!stack.empty()) {
        const auto* e = stack.back();
        stack.pop_back();
        // Fresh for each element, so the check covers just what this element gave. Children are
        // pushed even below a drawing, so nested ones are also read on their own.
        std::vector<tavrinel_text_model::Inline> out;
        if (e->name == "w:drawing") docx::read_drawing(*e, {}, ctx, out);
        if (e->name == "w:pict" || e->name == "w:object") docx::read_vml(*e, {}, ctx, out);
        check_kept(out);
        for (const auto& n : e->children)
            if (const auto* c = n.element()) stack.push_back(c);
    }
    return 0;
}
