// The same keystrokes as commands_bench.cpp on a rich-text editing core:
// documents of N pages of the same paragraphs (links as marks, an inline
// image where the other ends a paragraph with a comment reference), one
// transaction per keystroke through an editor state with undo history.
// Prints "<pages> <command> <median microseconds>" lines.
const path = require("path");
const deps = path.join(process.env.DEPS_DIR, "node_modules");
const { Schema } = require(path.join(deps, "prosemirror-model"));
const { schema: basic } = require(path.join(deps, "prosemirror-schema-basic"));
const { EditorState, TextSelection, Selection, AllSelection } = require(path.join(deps, "prosemirror-state"));
const { history, undo } = require(path.join(deps, "prosemirror-history"));

const PARAGRAPHS_PER_PAGE = 20;
const SENTENCE = "The quick brown fox jumps over the lazy dog while the editor keeps count. ";
const RUNS = 31;

function documentOf(pages) {
  const link = basic.marks.link.create({ href: "https://example.org/" });
  const paras = [];
  for (let n = 0; n < pages * PARAGRAPHS_PER_PAGE; n++) {
    const parts = [];
    if (n % 5 === 0) parts.push(basic.text(SENTENCE + SENTENCE, [link]));
    else parts.push(basic.text(SENTENCE + SENTENCE));
    parts.push(basic.text(SENTENCE));
    if (n % 13 === 0) parts.push(basic.nodes.image.create({ src: "note.png" }));
    paras.push(basic.nodes.paragraph.create(null, parts));
  }
  return basic.nodes.doc.create(null, paras);
}

// Position 40 units into the paragraph in the middle of the document.
function middle(doc) {
  let target = Math.floor(doc.childCount / 2), pos = 0;
  for (let i = 0; i < target; i++) pos += doc.child(i).nodeSize;
  return { start: pos + 1, end: pos + doc.child(target).nodeSize - 1 };
}

// The end of the first paragraph from the middle on that ends with an image.
function afterImage(doc) {
  let pos = 0;
  for (let i = 0; i < doc.childCount; i++) {
    const para = doc.child(i);
    if (i >= Math.floor(doc.childCount / 2) && para.lastChild && para.lastChild.type.name === "image")
      return pos + para.nodeSize - 1;
    pos += para.nodeSize;
  }
  throw new Error("no image");
}

function median(xs) {
  xs.sort((a, b) => a - b);
  return xs[Math.floor(xs.length / 2)];
}

function time(fn) {
  const t = process.hrtime.bigint();
  fn();
  return Number(process.hrtime.bigint() - t) / 1000;
}

function measure(state, setUp, command) {
  const samples = [];
  for (let i = 0; i < RUNS; i++) {
    const before = setUp(state);
    let after;
    samples.push(time(() => { after = command(before); }));
  }
  return median(samples);
}

function undoOf(state) {
  let next = state;
  undo(state, (tr) => { next = state.apply(tr); });
  return next;
}

for (const pages of [50, 500, 2000]) {
  const doc = documentOf(pages);
  const base = EditorState.create({ doc, plugins: [history()] });
  const { start, end } = middle(doc);
  const image = afterImage(doc);
  const at = (p) => (s) => s.apply(s.tr.setSelection(TextSelection.create(s.doc, p)));
  const type = (s) => s.apply(s.tr.insertText("x"));
  const backspace = (s) => s.apply(s.tr.delete(s.selection.from - 1, s.selection.from));
  const enter = (s) => s.apply(s.tr.split(s.selection.from));
  const arrow = (s) => {
    // Across the paragraph edge: the next valid caret place.
    const $next = s.doc.resolve(s.selection.head + 1);
    return s.apply(s.tr.setSelection(Selection.near($next, 1)));
  };
  const selectAllDelete = (s) => {
    const all = s.apply(s.tr.setSelection(new AllSelection(s.doc)));
    return all.apply(all.tr.deleteSelection());
  };
  const rows = [
    ["type", at(start + 40), type],
    ["type after a caret move", at(end), type],
    ["Backspace", at(start + 40), backspace],
    ["Enter", at(start + 40), enter],
    ["arrow across a paragraph edge", at(end), arrow],
    ["select all, delete", at(start + 40), selectAllDelete],
    ["undo typing", (s) => type(at(start + 40)(s)), undoOf],
    ["undo Backspace", (s) => backspace(at(start + 40)(s)), undoOf],
    ["undo Enter", (s) => enter(at(start + 40)(s)), undoOf],
    ["undo select all, delete", (s) => selectAllDelete(at(start + 40)(s)), undoOf],
    ["Backspace over a comment reference", at(image), backspace],
    ["undo Backspace over a reference", (s) => backspace(at(image)(s)), undoOf],
  ];
  for (const [name, setUp, command] of rows) {
    console.log(`${pages}\t${name}\t${measure(base, setUp, command).toFixed(2)}`);
  }
}
