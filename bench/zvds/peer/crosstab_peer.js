// The peer's side of `make bench-peer`: the benchmark cube's facts and crosstab in an in-memory
// columnar analytical engine (the npm package @duckdb/node-api), given the same member-to-leaf
// maps as tables. Every cell is compared with the data server's answers before anything is
// timed; then both best times and their ratio are printed.
//
//   node crosstab_peer.js ANSWERS.json THREADS PASSES
'use strict';

const fs = require('fs');
const { DuckDBInstance } = require('@duckdb/node-api');
const { factSql, mapSql, prepareCrosstab, cellsOf, sameSum } = require('./bench_cube');

async function main() {
  const [answersPath, threads, passes] = process.argv.slice(2);
  const answers = JSON.parse(fs.readFileSync(answersPath, 'utf8'));
  const instance = await DuckDBInstance.create(':memory:', { threads: String(Number(threads)) });
  const connection = await instance.connect();
  await connection.run(factSql(answers.facts));
  await connection.run(mapSql('row_map', answers.rowMap));
  await connection.run(mapSql('column_map', answers.columnMap));
  const run = await prepareCrosstab(connection);

  const cells = cellsOf(await run(), answers.cells.length / answers.columns, answers.columns);
  for (let i = 0; i < cells.length; ++i) {
    if (!sameSum(cells[i], answers.cells[i])) {
      console.error(`Cell ${i} differs: peer ${cells[i]}, data server ${answers.cells[i]}`);
      process.exit(1);
    }
  }

  let best = Infinity;
  for (let pass = 0; pass < Number(passes); ++pass) {
    const start = process.hrtime.bigint();
    await run();
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e6);
  }
  const ratio = best / answers.dataServerMs;
  console.log(`${answers.facts} facts, ${cells.length} cells (all equal): data server ` +
              `${answers.dataServerMs.toFixed(2)} ms, peer on ${threads} threads ` +
              `${best.toFixed(2)} ms, peer / data server ${ratio.toFixed(2)}`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
