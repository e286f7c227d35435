// The peer's side of the time-to-first-crosstab benchmark (`make bench-peer`), in the columnar
// analytical engine's own database file:
//
//   node first_crosstab_peer.js make MAPS.json DB      writes the facts and member maps into DB
//   node first_crosstab_peer.js answer DB THREADS CELLS.json
//                                                      opens DB in this fresh process, answers
//                                                      the crosstab and writes its cells
//   node first_crosstab_peer.js compare PEER.json DATASERVER.json
//                                                      every cell equal
'use strict';

const fs = require('fs');
const { factSql, mapSql, prepareCrosstab, cellsOf, sameSum } = require('./bench_cube');

async function make(mapsPath, database) {
  const { DuckDBInstance } = require('@duckdb/node-api');
  const maps = JSON.parse(fs.readFileSync(mapsPath, 'utf8'));
  fs.rmSync(database, { force: true });
  const instance = await DuckDBInstance.create(database);
  const connection = await instance.connect();
  await connection.run(factSql(maps.facts));
  await connection.run(mapSql('row_map', maps.rowMap));
  await connection.run(mapSql('column_map', maps.columnMap));
  await connection.run(`CREATE TABLE shape AS SELECT ${Number(maps.columns)} AS columns,
      (SELECT count(DISTINCT member) FROM row_map) AS rows`);
  connection.closeSync();
}

async function answer(database, threads, cellsPath) {
  const start = process.hrtime.bigint();
  const { DuckDBInstance } = require('@duckdb/node-api');
  const instance = await DuckDBInstance.create(
      database, { threads: String(Number(threads)), access_mode: 'READ_ONLY' });
  const connection = await instance.connect();
  const [[columns, rows]] = (await connection.runAndReadAll('SELECT columns, rows FROM shape')).getRows();
  const run = await prepareCrosstab(connection);
  const cells = cellsOf(await run(), Number(rows), Number(columns));
  const took = Number(process.hrtime.bigint() - start) / 1e6;
  fs.writeFileSync(cellsPath, JSON.stringify(cells) + '\n');
  console.log(`peer: open and crosstab ${took.toFixed(0)} ms`);
  process.exit(0);
}

function compare(peerPath, dataServerPath) {
  const peer = JSON.parse(fs.readFileSync(peerPath, 'utf8'));
  const dataServer = JSON.parse(fs.readFileSync(dataServerPath, 'utf8'));
  for (let i = 0; i < Math.max(peer.length, dataServer.length); ++i) {
    if (sameSum(peer[i], dataServer[i])) continue;
    console.error(`Cell ${i} differs: peer ${peer[i]}, data server ${dataServer[i]}`);
    process.exit(1);
  }
  console.log(`${peer.length} cells equal`);
}

const [command, ...args] = process.argv.slice(2);
const commands = { make, answer, compare };
Promise.resolve(commands[command] ? commands[command](...args) : Promise.reject(
    new Error('usage: first_crosstab_peer.js make|answer|compare ...'))).catch((error) => {
  console.error(error);
  process.exit(1);
});
