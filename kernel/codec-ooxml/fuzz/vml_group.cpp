// VML groups: the bytes are one "w:pict" (or any XML); every "v:group" in it
// is placed on its own and read as the DOCX reader reads it. Each placed
// picture and text box must have a size and an offset within the 32-bit
// point range, the count must stay under the limit, and what is read after
// a kept group must be exactly what the writer leaves out.
#include "codec-ooxml/docx/vml_group.h"
#include "codec-ooxml/docx/drawing.h"
#include "codec-ooxml/xml/xml.h"

#include <cstdlib>
#include <string>

namespace {

using namespace codec_ooxml;

void check_group(const tavrinel_xml::Element& group) {
    for (const int64_t size : {int64_t{0}, int64_t{914400}, docx::MAX_EXTENT}) {
        const auto found = docx::vml_group::pictures(group, size, size);
        if (found.placed.size() > docx::vml_group::MAX_PICTURES) std::abort();
        for (const auto& p : found.placed)
            if (p.width < 1 || p.height < 1 || p.width > docx::MAX_EXTENT || p.height > docx::MAX_EXTENT ||
                std::abs(p.x) > docx::MAX_EXTENT || std::abs(p.y) > docx::MAX_EXTENT)
                std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto root = xml::parse(std::span<const uint8_t>(data, size));
    if (!root) return 0;
    const std::string t = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::vector<opc::Relationship> rels = {{"rId1", t + "image", "word/media/a.png"},
                                                 {"rId2", t + "image", "http://x/b.png", true}};
    auto shared = std::make_shared<docx::SharedState>();
    auto ctx = docx::Ctx::make(rels, docx::DEFAULT_THEME_COLORS, shared);
    std::vector<const tavrinel_xml::Element*> stack{&*root};
    while (!stack.empty()) {
        const auto* e = stack.back();
        stack.pop_back();
        if (e->name == "v:group") check_group(*e);
        if (e->name == "w:pict") {
            std::vector<tavrinel_text_model::Inline> out;
            docx::read_vml(*e, {}, ctx, out);
            const std::vector<bool> carried = docx::vml_group::group_pictures(out);
            for (size_t i = 0; i < out.size(); ++i) {
                const bool placed = out[i].as<tavrinel_text_model::Inline::Picture>() != nullptr ||
                                    out[i].as<tavrinel_text_model::Inline::Shape>() != nullptr;
                // A floating group's pictures and text boxes are all carried by it, and only those.
                if (carried[i] != (placed && i > 0 && out[0].as<tavrinel_text_model::Inline::Foreign>())) std::abort();
            }
        }
        for (const auto& n : e->children)
            if (const auto* c = n.element()) stack.push_back(c);
    }
    return 0;
}
