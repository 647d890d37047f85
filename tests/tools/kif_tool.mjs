// An independent KIF writer and reader for the tests, on the tsshogi library:
//   node kif_tool.mjs write FILE USI      writes the USI record ("position startpos moves ...",
//                                         "position sfen ... moves ...") as KIF in UTF-8 to FILE
//   node kif_tool.mjs read FILE           prints the KIF file's start and main line as JSON:
//                                         {"sfen": ..., "moves": [usi, ...]}; a .kif file is
//                                         read as Shift_JIS, a .kifu file as UTF-8
//   node kif_tool.mjs tree FILE           prints the KIF file's whole tree as JSON: {"sfen": ...,
//                                         "lines": [[usi, ...], ...] every line from the start to a
//                                         leaf, the main line first, "specials": [names of special
//                                         moves read]}
import { readFileSync, writeFileSync } from "node:fs";
import { Record, exportKIF, importKIF } from "tsshogi";

function fail(message) {
  process.stderr.write(message + "\n");
  process.exit(1);
}

const [command, file, usi] = process.argv.slice(2);
if (command === "write") {
  const record = Record.newByUSI(usi);
  if (record instanceof Error) fail(`USI: ${record.message}`);
  writeFileSync(file, exportKIF(record), "utf-8");
} else if (command === "read") {
  const bytes = readFileSync(file);
  const text = new TextDecoder(file.endsWith(".kifu") ? "utf-8" : "shift_jis", { fatal: true }).decode(bytes);
  const record = importKIF(text);
  if (record instanceof Error) fail(`KIF: ${record.message}`);
  const moves = [];
  for (const entry of record.moves) {
    if (entry.move && typeof entry.move === "object" && "usi" in entry.move) moves.push(entry.move.usi);
  }
  process.stdout.write(JSON.stringify({ sfen: record.initialPosition.sfen, moves }) + "\n");
} else if (command === "tree") {
  const bytes = readFileSync(file);
  const text = new TextDecoder(file.endsWith(".kifu") ? "utf-8" : "shift_jis", { fatal: true }).decode(bytes);
  const record = importKIF(text);
  if (record instanceof Error) fail(`KIF: ${record.message}`);
  const lines = [];
  const specials = [];
  // node.next is a node's first child, node.branch its next sibling.
  const walk = (node, prefix) => {
    for (let sibling = node; sibling; sibling = sibling.branch) {
      if (!(sibling.move && typeof sibling.move === "object" && "usi" in sibling.move)) {
        specials.push(sibling.move.type || sibling.move.name || String(sibling.move));
        lines.push(prefix);
        continue;
      }
      const line = [...prefix, sibling.move.usi];
      if (sibling.next) walk(sibling.next, line);
      else lines.push(line);
    }
  };
  if (record.first.next) walk(record.first.next, []);
  process.stdout.write(JSON.stringify({ sfen: record.initialPosition.sfen, lines, specials }) + "\n");
} else {
  fail("usage: node kif_tool.mjs write FILE USI | read FILE | tree FILE");
}
