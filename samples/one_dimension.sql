-- A cube of measures alone: it has no second dimension to lay out against the first, so the node
-- library refuses to open it.
INSERT INTO cube (label, stamp) VALUES ('Measures only', 1);

INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (1, 1, 'MEAS', 'Measures', 1, NULL);
INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (10, 1, 0, 'MEAS', 'Measures'), (11, 1, 1, 'M', 'Measure');
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) VALUES
  (100, 1, NULL, 0, 10, 'MEAS', 'Measures'), (101, 1, 100, 1, 11, 'AMT', 'Amount');
INSERT INTO measure (category_id, value_kind, scale, fact_column, calculation, operand_a,
                     operand_b) VALUES
  (101, 1, 0, 'amount', 0, NULL, NULL);

CREATE TABLE fact (amount INTEGER);
INSERT INTO fact (amount) VALUES (5), (7);
