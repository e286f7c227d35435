-- A small cube whose currency codes name countries as the platform abbreviates them, for the
-- symbols and countries the node library takes from the locales: a code the locales know, one
-- they know in other letter case, one whose symbol is the cube's own although a locale knows its
-- country, and one no locale knows. The default currency is not the first in ID order.
INSERT INTO cube (label, stamp, default_currency_id) VALUES ('Currency checks', 1, 11);

INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (1, 1, 'REG', 'Regions', 0, 'region_id'), (2, 2, 'MEAS', 'Measures', 1, NULL);
INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (20, 1, 0, 'ALL', 'World'), (21, 1, 1, 'CTRY', 'Country'),
  (30, 2, 0, 'MEAS', 'Measures'), (31, 2, 1, 'M', 'Measure');
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) VALUES
  (100, 1, NULL, 0, 20, 'WORLD', 'World'), (101, 1, 100, 1, 21, 'CH', 'Switzerland'),
  (200, 2, NULL, 0, 30, 'MEAS', 'Measures'), (201, 2, 200, 1, 31, 'AMT', 'Amount');

INSERT INTO currency (id, code, name, country, symbol, own_symbol, decimals, rate) VALUES
  (10, 'EUR', 'Euro', 'Europe', '€', 0, 2, 0.95),
  (11, 'CHE', 'Swiss franc', 'Schweiz', 'Fr.', 0, 2, 1.0),
  (12, 'can', 'Canadian dollar', 'Kanada', 'C$', 0, 2, 1.55),
  (13, 'NOR', 'Norwegian krone', 'Norge', 'NKr', 1, 2, 12.1);

INSERT INTO measure (category_id, value_kind, scale, fact_column, calculation, operand_a,
                     operand_b) VALUES
  (201, 1, 2, 'amount', 0, NULL, NULL);

CREATE TABLE fact (region_id INTEGER, amount INTEGER);
INSERT INTO fact (region_id, amount) VALUES (101, 1000);
