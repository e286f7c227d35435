-- A small cube for the cell statuses the sales cube cannot show: values that may not be read,
-- sums past 32 and 64 bits and past the largest double, and a non-rollup branch whose leaves are
-- its own (they stay out of the world's total).
INSERT INTO cube (label, stamp) VALUES ('Status checks', 7);

INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (1, 1, 'REG', 'Regions', 0, 'region_id'), (2, 2, 'MEAS', 'Measures', 1, NULL);
INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (10, 1, 0, 'ALL', 'World'), (11, 1, 1, 'AREA', 'Area'), (12, 1, 2, 'CTRY', 'Country'),
  (20, 2, 0, 'MEAS', 'Measures'), (21, 2, 1, 'M', 'Measure');

-- SECRET and everything below it may not be read; PLANNED is a non-rollup branch of its own.
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label, non_rollup,
                      denied) VALUES
  (100, 1, NULL, 0, 10, 'WORLD', 'World', 0, 0),
  (101, 1, 100, 1, 11, 'EU', 'Europe', 0, 0),
  (102, 1, 100, 2, 11, 'SECRET', 'Undisclosed', 0, 1),
  (103, 1, 100, 3, 11, 'PLANNED', 'Planned markets', 1, 0),
  (110, 1, 101, 1, 12, 'NO', 'Norway', 0, 0),
  (111, 1, 101, 2, 12, 'AT', 'Austria', 0, 0),
  (112, 1, 102, 1, 12, 'XX', 'Somewhere', 0, 0),
  (113, 1, 103, 1, 12, 'IS', 'Iceland', 0, 0),
  (200, 2, NULL, 0, 20, 'MEAS', 'Measures', 0, 0),
  (201, 2, 200, 1, 21, 'AMT', 'Amount', 0, 0),
  (202, 2, 200, 2, 21, 'BIG', 'Big amount', 0, 0),
  (203, 2, 200, 3, 21, 'LONG', 'Long count', 0, 0),
  (204, 2, 200, 4, 21, 'HUGE', 'Huge value', 0, 0),
  (205, 2, 200, 5, 21, 'SALARY', 'Salaries', 0, 1),
  (206, 2, 200, 6, 21, 'NET', 'Amount less salaries', 0, 0);

INSERT INTO measure (category_id, value_kind, scale, fact_column, calculation, operand_a,
                     operand_b) VALUES
  (201, 1, 2, 'amount', 0, NULL, NULL),
  (202, 1, 0, 'big', 0, NULL, NULL),
  (203, 2, 0, 'long_count', 0, NULL, NULL),
  (204, 3, 0, 'huge', 0, NULL, NULL),
  (205, 1, 2, 'salary', 0, NULL, NULL),
  (206, 1, 2, NULL, 1, 201, 205);

CREATE TABLE fact (region_id INTEGER, amount INTEGER, big INTEGER, long_count INTEGER,
                   huge REAL, salary INTEGER);
INSERT INTO fact VALUES
  (110, 1000, 2000000000, 5000000000000000000, 1.5e308, 300),
  (110, 250, 1, 1, 1.0, 100),
  (111, 400, 2000000000, 5000000000000000000, 1.5e308, 200),
  (112, 700, 5, 5, 5.0, 50),
  (113, 90, 9, 9, 9.0, 10);
