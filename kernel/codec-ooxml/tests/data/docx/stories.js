// Writes the story fixtures that npm "docx" makes into the folder given:
// notes, threaded comments, and headers and footers of every kind over
// several sections, with and without the even-and-odd setting.
//   NODE_PATH=.deps/node_modules node stories.js FOLDER
const fs = require("fs");
const path = require("path");
const d = require("docx");

const out = process.argv[2];
const para = (...lines) => lines.map((t) => new d.Paragraph(t));
const hf = (Kind, ...lines) => new Kind({ children: para(...lines) });

function body(text, extra = []) {
  return new d.Paragraph({ children: [new d.TextRun(text), ...extra] });
}

const commented = new d.Paragraph({
  children: [
    new d.CommentRangeStart(0),
    new d.TextRun("commented"),
    new d.CommentRangeEnd(0),
    new d.TextRun({ children: [new d.CommentReference(0)] }),
    new d.CommentRangeStart(1),
    new d.CommentRangeStart(2),
    new d.TextRun(" replied"),
    new d.CommentRangeEnd(1),
    new d.CommentRangeEnd(2),
    new d.TextRun({ children: [new d.CommentReference(1)] }),
    new d.TextRun({ children: [new d.CommentReference(2)] }),
  ],
});

const sections = new d.Document({
  evenAndOddHeaderAndFooters: true,
  footnotes: {
    1: { children: para("Footnote one.") },
    2: { children: para("Footnote two,", "in two paragraphs.") },
  },
  endnotes: { 1: { children: para("The only endnote.") } },
  comments: {
    children: [
      { id: 0, author: "Мария", initials: "М", date: new Date("2024-05-01T08:00:00Z"), children: para("Why?") },
      {
        id: 1,
        author: "Ivan",
        date: new Date("2024-05-01T09:00:00Z"),
        parentId: 0,
        children: para("Because.", "Second thought."),
      },
      { id: 2, author: "Мария", date: new Date("2024-05-02T10:00:00Z"), parentId: 0, resolved: true, children: para("Ok.") },
    ],
  },
  sections: [
    {
      properties: { titlePage: true },
      headers: {
        default: hf(d.Header, "header default one"),
        first: hf(d.Header, "header first one", "two lines"),
        even: hf(d.Header, "header even one"),
      },
      footers: {
        default: hf(d.Footer, "footer default one"),
        first: hf(d.Footer, "footer first one"),
        even: hf(d.Footer, "footer even one"),
      },
      children: [
        body("Text with notes", [new d.FootnoteReferenceRun(1), new d.TextRun(" and "), new d.FootnoteReferenceRun(2)]),
        body("An endnote here", [new d.EndnoteReferenceRun(1)]),
        commented,
      ],
    },
    { children: [body("Second section inherits everything.")] },
    {
      headers: { default: hf(d.Header, "header default three") },
      footers: { even: hf(d.Footer, "footer even three") },
      children: [body("Third section.")],
    },
  ],
});

const plain = new d.Document({
  sections: [
    {
      headers: { default: hf(d.Header, "header"), even: hf(d.Header, "even header without the setting") },
      children: [body("Body.")],
    },
  ],
});

(async () => {
  fs.writeFileSync(path.join(out, "stories-npm-sections.docx"), await d.Packer.toBuffer(sections));
  fs.writeFileSync(path.join(out, "stories-npm-plain.docx"), await d.Packer.toBuffer(plain));
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
