-- A small cube for the save/load soak (tools/soak): few enough cells that every layout fits the
-- navigator's grid, with what has broken saved reports before. Ties: two products sell the same
-- and two countries too, so ranks give equal ordinals; a product that sells nothing (zero rows);
-- a country with missing cells; "All quarters", a non-rollup category whose step children are
-- the eight quarters; a second channel level; three currencies.
INSERT INTO cube (label, stamp, default_currency_id) VALUES ('Soak', 1, 600);

INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (1, 1, 'TIME', 'Time', 0, 'time_id'),
  (2, 2, 'PROD', 'Products', 0, 'product_id'),
  (3, 3, 'REG', 'Regions', 0, 'region_id'),
  (4, 4, 'MEAS', 'Measures', 1, NULL);

INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (10, 1, 0, 'TIME', 'Time'), (11, 1, 1, 'YEAR', 'Year'), (12, 1, 2, 'QTR', 'Quarter'),
  (20, 2, 0, 'PROD', 'All products'), (21, 2, 1, 'LINE', 'Line'), (22, 2, 2, 'ITEM', 'Product'),
  (30, 3, 0, 'REG', 'World'), (31, 3, 1, 'CTRY', 'Country'),
  (40, 4, 0, 'MEAS', 'Measures'), (41, 4, 1, 'M', 'Measure');

INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label, non_rollup)
VALUES
  (100, 1, NULL, 0, 10, 'TIME', 'Time', 0),
  (101, 1, 100, 1, 11, '2023', '2023', 0),
  (102, 1, 100, 2, 11, '2024', '2024', 0),
  (120, 1, 100, 3, 11, 'QTRS', 'All quarters', 1);
WITH RECURSIVE q(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM q WHERE n < 7)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 103 + n, 1, 101 + n / 4, n % 4, 12,
       (2023 + n / 4) || 'Q' || (n % 4 + 1), 'Q' || (n % 4 + 1) || ' ' || (2023 + n / 4)
FROM q;
INSERT INTO step_parent (category_id, parent_id, position)
SELECT id, 120, id FROM category WHERE level_id = 12;

INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) VALUES
  (200, 2, NULL, 0, 20, 'PROD', 'All products'),
  (201, 2, 200, 1, 21, 'CAMP', 'Camping'),
  (202, 2, 200, 2, 21, 'HIKE', 'Hiking'),
  (210, 2, 201, 1, 22, 'TENT', 'Tent'),
  (211, 2, 201, 2, 22, 'STOVE', 'Stove'),
  (212, 2, 202, 1, 22, 'BOOT', 'Boot'),
  (213, 2, 202, 2, 22, 'PACK', 'Pack'),
  (214, 2, 202, 3, 22, 'KETTLE', 'Kettle');

INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) VALUES
  (300, 3, NULL, 0, 30, 'WORLD', 'World'),
  (301, 3, 300, 1, 31, 'NO', 'Norway'),
  (302, 3, 300, 2, 31, 'AT', 'Austria'),
  (303, 3, 300, 3, 31, 'CA', 'Canada');

INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) VALUES
  (400, 4, NULL, 0, 40, 'MEAS', 'Measures'),
  (401, 4, 400, 1, 41, 'REV', 'Revenue'),
  (402, 4, 400, 2, 41, 'COST', 'Cost'),
  (403, 4, 400, 3, 41, 'UNITS', 'Units');

INSERT INTO currency (id, code, name, country, symbol, own_symbol, decimals, rate) VALUES
  (600, 'EUR', 'Euro', 'Austria', '€', 0, 2, 1.0),
  (601, 'USD', 'US dollar', 'United States', '$', 0, 2, 1.08),
  (602, 'NOK', 'Norwegian krone', 'Norway', 'kr', 1, 2, 11.5);

INSERT INTO measure (category_id, value_kind, scale, fact_column, calculation, operand_a,
                     operand_b) VALUES
  (401, 1, 2, 'revenue_cents', 0, NULL, NULL),
  (402, 1, 2, 'cost_cents', 0, NULL, NULL),
  (403, 2, 0, 'units', 0, NULL, NULL);

-- Tent and Stove sell alike, Norway and Austria too (ties); the kettle sells nothing; Canada
-- buys no boots (missing cells).
CREATE TABLE fact (time_id INTEGER, product_id INTEGER, region_id INTEGER, revenue_cents INTEGER,
                   cost_cents INTEGER, units INTEGER);
INSERT INTO fact
SELECT t.id, p.id, r.id,
       CASE WHEN p.id = 214 THEN 0
            ELSE ((t.id * 7 + (CASE WHEN p.id = 211 THEN 210 ELSE p.id END) * 13
                   + (CASE WHEN r.id = 302 THEN 301 ELSE r.id END) * 5) % 41 + 5) * 1000 END,
       CASE WHEN p.id = 214 THEN 0 ELSE ((t.id + p.id) % 23 + 3) * 700 END,
       CASE WHEN p.id = 214 THEN 0 ELSE (t.id + p.id + r.id) % 9 + 1 END
FROM category t, category p, category r
WHERE t.level_id = 12 AND p.level_id = 22 AND r.level_id = 31
  AND NOT (p.id = 212 AND r.id = 303);
