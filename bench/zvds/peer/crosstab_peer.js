// The peer's side of `make bench-peer`: the benchmark cube's facts and crosstab in an in-memory
// columnar analytical engine (the npm package @duckdb/node-api), given the same member-to-leaf
// maps as tables. Every cell is compared with the data server's answers before anything is
// timed; then both best times and their ratio are printed.
//
//   node crosstab_peer.js ANSWERS.json THREADS PASSES
'use strict';

const fs = require('fs');
const { DuckDBInstance } = require('@duckdb/node-api');

const kChannel = 4002;

// The facts as the benchmark cube generates them (bench/zvds/crosstab_cube.h): keys as 32-bit
// integers like the data server's, revenue as a double.
function factSql(facts) {
  return `CREATE TABLE fact AS SELECT
      CAST(1200 + (i * 7919) % 60 AS INTEGER) AS time_id,
      CAST(20000 + (i * 104729) % 2000 AS INTEGER) AS product_id,
      CAST(30000 + (i * 15485863) % 500 AS INTEGER) AS region_id,
      CAST(4001 + i % 4 AS INTEGER) AS channel_id,
      CAST((i * 2654435761) % 100000 AS DOUBLE) / 100 AS revenue
    FROM range(${Number(facts)}) AS t(i);
    DELETE FROM fact WHERE product_id IN (20000, 20001, 20002);`;
}

function mapSql(table, pairs) {
  const values = pairs.map(([member, leaf]) => `(${Number(member)}, ${Number(leaf)})`);
  return `CREATE TABLE ${table} (member INTEGER, leaf INTEGER);
    INSERT INTO ${table} VALUES ${values.join(', ')};`;
}

async function main() {
  const [answersPath, threads, passes] = process.argv.slice(2);
  const answers = JSON.parse(fs.readFileSync(answersPath, 'utf8'));
  const instance = await DuckDBInstance.create(':memory:', { threads: String(Number(threads)) });
  const connection = await instance.connect();
  await connection.run(factSql(answers.facts));
  await connection.run(mapSql('row_map', answers.rowMap));
  await connection.run(mapSql('column_map', answers.columnMap));
  const crosstab = await connection.prepare(
      'SELECT r.member, c.member, SUM(f.revenue) FROM fact f ' +
      'JOIN row_map r ON r.leaf = f.product_id JOIN column_map c ON c.leaf = f.time_id ' +
      'WHERE f.channel_id = $1 GROUP BY r.member, c.member');
  crosstab.bindInteger(1, kChannel);
  const run = async () => (await crosstab.runAndReadAll()).getRows();

  const cells = new Array(answers.cells.length).fill(null);
  for (const [row, column, sum] of await run()) cells[row * answers.columns + column] = Number(sum);
  for (let i = 0; i < cells.length; ++i) {
    // Sums of doubles taken in another order differ in their last bits.
    const same = cells[i] === null || answers.cells[i] === null
        ? cells[i] === answers.cells[i]
        : Math.abs(cells[i] - answers.cells[i]) <= 1e-9 * Math.abs(answers.cells[i]);
    if (!same) {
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
