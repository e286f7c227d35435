// The benchmark cube's facts and crosstab as the peer holds them (bench/zvds/crosstab_cube.h
// generates the same facts for the data server).
'use strict';

const kChannel = 4002;

// The facts: keys as 32-bit integers like the data server's, revenue as a double.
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

// The crosstab, prepared on a connection with the channel bound; run() answers its rows.
async function prepareCrosstab(connection) {
  const crosstab = await connection.prepare(
      'SELECT r.member, c.member, SUM(f.revenue) FROM fact f ' +
      'JOIN row_map r ON r.leaf = f.product_id JOIN column_map c ON c.leaf = f.time_id ' +
      'WHERE f.channel_id = $1 GROUP BY r.member, c.member');
  crosstab.bindInteger(1, kChannel);
  return async () => (await crosstab.runAndReadAll()).getRows();
}

// The rows of the crosstab as the data server's cells: row-major, null where no fact falls.
function cellsOf(rows, rowCount, columns) {
  const cells = new Array(rowCount * columns).fill(null);
  for (const [row, column, sum] of rows) cells[row * columns + column] = Number(sum);
  return cells;
}

// Whether a peer's cell equals the data server's: sums of doubles taken in another order differ
// in their last bits.
function sameSum(peer, dataServer) {
  if (peer === null || dataServer === null) return peer === dataServer;
  return Math.abs(peer - dataServer) <= 1e-9 * Math.abs(dataServer);
}

module.exports = { factSql, mapSql, prepareCrosstab, cellsOf, sameSum };
