// The map's layout work done by d3-force, for the layout benchmark: the same
// graph (node count and edges from a JSON file), Barnes-Hut repulsion with
// theta 0.8, spring links and a pull to the centre, ticked until the
// simulation's own end (alpha below alphaMin) or 400 ticks.
//   node d3_layout.mjs <graph.json> <runs> <node_modules folder>
// Prints one JSON line: the milliseconds of each run (after one warm-up run
// that is not counted) and the ticks of a run.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const [graphFile, runsText, modules] = process.argv.slice(2);
const require = createRequire(join(modules, 'noop.js'));
const d3 = require('d3-force');
const graph = JSON.parse(readFileSync(graphFile, 'utf8'));
const runs = Number(runsText);
const maxTicks = 400;

function layoutOnce() {
  const nodes = Array.from({ length: graph.count }, (_, index) => ({ index }));
  const links = [];
  for (let e = 0; e + 1 < graph.edges.length; e += 2) links.push({ source: graph.edges[e], target: graph.edges[e + 1] });
  const simulation = d3.forceSimulation(nodes)
    .force('charge', d3.forceManyBody().theta(0.8))
    .force('link', d3.forceLink(links))
    .force('x', d3.forceX())
    .force('y', d3.forceY())
    .stop();
  let ticks = 0;
  while (ticks < maxTicks && simulation.alpha() >= simulation.alphaMin()) {
    simulation.tick();
    ++ticks;
  }
  return { ticks, x: nodes[0].x };
}

layoutOnce();
const ms = [];
let ticks = 0;
for (let r = 0; r < runs; ++r) {
  const start = process.hrtime.bigint();
  ticks = layoutOnce().ticks;
  ms.push(Number(process.hrtime.bigint() - start) / 1e6);
}
console.log(JSON.stringify({ ms, ticks, nodes: graph.count, edges: graph.edges.length / 2 }));
