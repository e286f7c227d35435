-- The tables of a cube file, format version 2 (docs/cube-format.md). Run first, then the
-- statements that fill them. The data server writes sub-cubes with these same tables.
PRAGMA application_id = 1515603011;  -- 0x5A564443, "ZVDC"
PRAGMA user_version = 2;

CREATE TABLE cube (
  label               TEXT    NOT NULL,
  server_type         TEXT    NOT NULL DEFAULT 'ZVDSLocal',
  stamp               INTEGER NOT NULL,
  default_currency_id INTEGER,
  parent_text_id      INTEGER
);

CREATE TABLE dimension (
  id          INTEGER PRIMARY KEY,
  position    INTEGER NOT NULL UNIQUE,
  code        TEXT    NOT NULL UNIQUE,
  label       TEXT    NOT NULL,
  measures    INTEGER NOT NULL DEFAULT 0,
  fact_column TEXT
);

CREATE TABLE level (
  id           INTEGER PRIMARY KEY,
  dimension_id INTEGER NOT NULL REFERENCES dimension(id),
  depth        INTEGER NOT NULL,
  code         TEXT    NOT NULL,
  label        TEXT    NOT NULL,
  UNIQUE (dimension_id, depth)
);

CREATE TABLE category (
  id           INTEGER PRIMARY KEY,
  dimension_id INTEGER NOT NULL REFERENCES dimension(id),
  parent_id    INTEGER REFERENCES category(id),
  position     INTEGER NOT NULL DEFAULT 0,
  level_id     INTEGER NOT NULL REFERENCES level(id),
  code         TEXT    NOT NULL,
  label        TEXT    NOT NULL,
  non_rollup   INTEGER NOT NULL DEFAULT 0,
  denied       INTEGER NOT NULL DEFAULT 0,
  UNIQUE (dimension_id, code)
);

CREATE TABLE step_parent (
  category_id INTEGER NOT NULL REFERENCES category(id),
  parent_id   INTEGER NOT NULL REFERENCES category(id),
  position    INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (category_id, parent_id)
);

CREATE TABLE cell_format (
  id     INTEGER PRIMARY KEY,
  format TEXT    NOT NULL
);

CREATE TABLE currency (
  id         INTEGER PRIMARY KEY,
  code       TEXT    NOT NULL UNIQUE,
  name       TEXT    NOT NULL,
  country    TEXT    NOT NULL,
  symbol     TEXT    NOT NULL,
  own_symbol INTEGER NOT NULL DEFAULT 0,
  decimals   INTEGER NOT NULL DEFAULT 2,
  rate       REAL    NOT NULL
);

CREATE TABLE measure (
  category_id    INTEGER PRIMARY KEY REFERENCES category(id),
  value_kind     INTEGER NOT NULL,
  scale          INTEGER NOT NULL DEFAULT 0,
  format         TEXT    NOT NULL DEFAULT '',
  cell_format_id INTEGER REFERENCES cell_format(id),
  flags          INTEGER NOT NULL DEFAULT 0,
  currency_id    INTEGER REFERENCES currency(id),
  fact_column    TEXT,
  calculation    INTEGER NOT NULL DEFAULT 0,
  operand_a      INTEGER REFERENCES category(id),
  operand_b      INTEGER REFERENCES category(id)
);

CREATE TABLE text (
  id   INTEGER PRIMARY KEY,
  kind INTEGER NOT NULL,
  text TEXT    NOT NULL
);

CREATE TABLE drill_target (
  position    INTEGER PRIMARY KEY,
  type        INTEGER NOT NULL,
  scope       INTEGER NOT NULL,
  measure_id  INTEGER REFERENCES category(id),
  category_id INTEGER REFERENCES category(id),
  identifier  TEXT    NOT NULL,
  description TEXT    NOT NULL DEFAULT '',
  properties  TEXT    NOT NULL DEFAULT '',
  open_text   TEXT    NOT NULL DEFAULT '',
  info        TEXT    NOT NULL DEFAULT ''
);

-- Further categories of a scope-3 drill target: a cell lists the target when, in every dimension
-- that the target's categories come from, it lies within one of them.
CREATE TABLE drill_target_category (
  position    INTEGER NOT NULL REFERENCES drill_target(position),
  category_id INTEGER NOT NULL REFERENCES category(id),
  PRIMARY KEY (position, category_id)
);
