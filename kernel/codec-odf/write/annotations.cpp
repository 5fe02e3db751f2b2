// Comments as annotations inside the paragraph that anchors them.
#include "codec-odf/write/writer.h"

#include <algorithm>

namespace codec_odf::write {

void Writer::annotation(std::string& out, std::string_view comment_id, bool ranged) {
    auto found = doc.comments.find(comment_id);
    if (found == doc.comments.end()) return;
    if (std::ranges::find(open_comments, comment_id) != open_comments.end()) return;
    // A second range of one comment would repeat its name, which no reader takes.
    if (written_comments.contains(comment_id)) return;
    const tavrinel_text_model::Comment& comment = found->second;
    written_comments.emplace(comment_id);
    out += "<office:annotation";
    if (ranged) out.append(" office:name=\"").append(names.comment(comment_id)).append("\"");
    out += ">";
    if (!comment.author.empty()) out.append("<dc:creator>").append(esc(comment.author)).append("</dc:creator>");
    // Written as stored: an ODF date-time may carry its zone, and dropping a
    // "Z" would make a UTC time read back as local time.
    if (comment.date) out.append("<dc:date>").append(esc(*comment.date)).append("</dc:date>");
    std::string body;
    open_comments.emplace_back(comment_id);
    story_blocks(body, comment.blocks);
    open_comments.pop_back();
    out += body.empty() ? "<text:p/>" : body;
    out += "</office:annotation>";
}

}  // namespace codec_odf::write
