// KI2 round trips on the tsshogi library, an independent implementation, for the tests:
//   node ki2_tool.mjs   reads one JSON object a line, {"sfen": start, "usi": [moves],
//                       "record": KI2 text written by Quenlor}, and prints for each
//                       {"read": [moves tsshogi reads from the record] or {"error": ...},
//                        "specials": [special moves (game ends) it reads, by name],
//                        "sfen": the start tsshogi reads, "written": the game as tsshogi writes it in KI2}
import { createInterface } from "node:readline";
import { Record, exportKI2, importKI2 } from "tsshogi";

const lines = createInterface({ input: process.stdin, crlfDelay: Infinity });
for await (const line of lines) {
  if (!line.trim()) continue;
  const game = JSON.parse(line);
  const result = {};
  const read = importKI2(game.record);
  if (read instanceof Error) {
    result.error = read.message;
  } else {
    result.sfen = read.initialPosition.sfen;
    result.read = [];
    result.specials = [];
    for (const entry of read.moves) {
      if (entry.ply === 0) continue;
      if (entry.move && typeof entry.move === "object" && "usi" in entry.move) result.read.push(entry.move.usi);
      else result.specials.push(entry.move.type || entry.move.name || String(entry.move));
    }
  }
  const record = Record.newByUSI(`position sfen ${game.sfen} moves ${game.usi.join(" ")}`);
  result.written = record instanceof Error ? null : exportKI2(record);
  if (record instanceof Error) result.write_error = record.message;
  process.stdout.write(JSON.stringify(result) + "\n");
}
