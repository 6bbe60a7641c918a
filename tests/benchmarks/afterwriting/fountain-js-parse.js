// Times fountain-js's parse of one Fountain file in process: a warm-up, then ROUNDS rounds of parses; prints the
// median processor time of one parse in milliseconds (processor time, so that a busy machine slows both sides
// alike). Usage: node fountain-js-parse.js FILE [ROUNDS]
"use strict";
const fs = require("fs");
const { Fountain } = require("fountain-js");

const file = process.argv[2];
const rounds = Number(process.argv[3] || 15);
const text = fs.readFileSync(file, "utf8");
const parser = new Fountain();

// One round parses until at least 200 ms have passed, so that the timer's resolution does not matter.
function round() {
  let parses = 0;
  const start = process.cpuUsage();
  let elapsed = 0;  // microseconds of processor time
  do {
    parser.parse(text, true);
    parses += 1;
    const used = process.cpuUsage(start);
    elapsed = used.user + used.system;
  } while (elapsed < 200_000);
  return elapsed / 1e3 / parses;
}

round();  // warm-up: the JIT compiles the lexer
const times = [];
for (let i = 0; i < rounds; i++) times.push(round());
times.sort((a, b) => a - b);
console.log(times[Math.floor(times.length / 2)].toFixed(4));
