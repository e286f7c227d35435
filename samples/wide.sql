-- An edge-case cube for the count-exceeds-capacity answers: twelve dimensions, one of them
-- twelve levels deep, and a category with 300 children.
INSERT INTO cube (label, stamp) VALUES ('Wide cube', 1);

WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 11)
INSERT INTO dimension (id, position, code, label, fact_column)
SELECT n, n, 'D' || n, 'Dimension ' || n, 'd' || n FROM d;
INSERT INTO dimension (id, position, code, label, measures) VALUES (12, 12, 'M', 'Measures', 1);

-- Levels: dimension 1 has depths 0-12, the others depths 0-1. Level IDs 100 + 20 * d + depth.
WITH RECURSIVE x(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM x WHERE n < 12)
INSERT INTO level (id, dimension_id, depth, code, label)
SELECT 120 + n, 1, n, 'L' || n, 'Level ' || n FROM x;
WITH RECURSIVE d(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM d WHERE n < 12)
INSERT INTO level (id, dimension_id, depth, code, label)
SELECT 100 + 20 * d.n + depth.n, d.n, depth.n, 'L' || depth.n, 'Level ' || depth.n
FROM d, (SELECT 0 AS n UNION ALL SELECT 1) AS depth;

-- Roots: 1000 + d. Dimension 1 is a chain of twelve categories below its root (2001-2012);
-- dimension 2 has 300 children (3001-3300); the others one child each (4000 + d).
WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 12)
INSERT INTO category (id, dimension_id, parent_id, level_id, code, label)
SELECT 1000 + n, n, NULL, 100 + 20 * n, 'ALL' || n, 'All of ' || n FROM d;
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 12)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 2000 + n, 1, CASE n WHEN 1 THEN 1001 ELSE 1999 + n END, 0, 120 + n, 'C' || n,
       'Chain ' || n FROM c;
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 300)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 3000 + n, 2, 1002, n, 141, 'K' || n, 'Child ' || n FROM c;
WITH RECURSIVE d(n) AS (SELECT 3 UNION ALL SELECT n + 1 FROM d WHERE n < 11)
INSERT INTO category (id, dimension_id, parent_id, level_id, code, label)
SELECT 4000 + n, n, 1000 + n, 101 + 20 * n, 'X' || n, 'Only child of ' || n FROM d;
INSERT INTO category (id, dimension_id, parent_id, level_id, code, label)
VALUES (5000, 12, 1012, 341, 'V', 'Value');
INSERT INTO measure (category_id, value_kind, fact_column) VALUES (5000, 3, 'value');

CREATE TABLE fact (d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, value REAL);
INSERT INTO fact VALUES (2012, 3001, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010, 4011, 1.5);
