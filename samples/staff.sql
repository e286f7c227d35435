-- Staff hours of Fernlight Studio, a small design firm of our own invention: a ragged cube. Its
-- leaves lie at three depths (a division of its own, a team without people, people), one person
-- hangs below her division without a team, and "By office" is an alternate drill path whose
-- offices reach people as step children. Names carry accented letters in both cases.
-- IDs: dimensions 1-3, levels 10-29, organisation 100-199, years 200-209, measures 300-309.
INSERT INTO cube (label, stamp) VALUES ('Fernlight Studio Staff', 20250301);

INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (1, 1, 'ORG', 'Organisation', 0, 'person_id'),
  (2, 2, 'YEAR', 'Years', 0, 'year_id'),
  (3, 3, 'MEAS', 'Measures', 1, NULL);

INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (10, 1, 0, 'FIRM', 'Firm'), (11, 1, 1, 'DIV', 'Division'), (12, 1, 2, 'TEAM', 'Team'),
  (13, 1, 3, 'PERSON', 'Person'),
  (20, 2, 0, 'ALL', 'All years'), (21, 2, 1, 'YR', 'Year'),
  (28, 3, 0, 'MEAS', 'Measures'), (29, 3, 1, 'M', 'Measure');

INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label, non_rollup)
VALUES
  (100, 1, NULL, 0, 10, 'FIRM', 'Fernlight Studio', 0),
  (101, 1, 100, 1, 11, 'SALES', 'Sales', 0),
  (102, 1, 100, 2, 11, 'RES', 'Research', 0),
  (103, 1, 100, 3, 11, 'BOARD', 'Board', 0),
  (104, 1, 100, 4, 11, 'OFFICE', 'By office', 1),
  (110, 1, 101, 1, 12, 'NORTH', 'North team', 0),
  (111, 1, 101, 2, 12, 'SOUTH', 'South team', 0),
  (112, 1, 101, 3, 12, 'TEMPS', 'Temps', 0),
  (113, 1, 102, 2, 12, 'LAB', 'Lab', 0),
  (114, 1, 104, 1, 12, 'OSLO', 'Oslo office', 0),
  (115, 1, 104, 2, 12, 'BERGEN', 'Bergen office', 0),
  (120, 1, 110, 1, 13, 'ASA', 'Åsa Berg', 0),
  (121, 1, 110, 2, 13, 'EMILE', 'Émile Roux', 0),
  (122, 1, 111, 1, 13, 'OLA', 'Ola Nordmann', 0),
  (123, 1, 111, 2, 13, 'ZOE', 'Zoë Smith', 0),
  (124, 1, 102, 1, 13, 'IAN', 'Ian Wu', 0),
  (125, 1, 113, 1, 13, 'LUND', 'ÅSA LUND', 0),
  (126, 1, 113, 2, 13, 'STAR', 'Nils *Star* Dahl', 0),
  (200, 2, NULL, 0, 20, 'ALL', 'All years', 0),
  (201, 2, 200, 1, 21, '2024', '2024', 0),
  (202, 2, 200, 2, 21, '2025', '2025', 0),
  (300, 3, NULL, 0, 28, 'MEAS', 'Measures', 0),
  (301, 3, 300, 1, 29, 'HOURS', 'Hours', 0),
  (302, 3, 300, 2, 29, 'COST', 'Cost', 0);

INSERT INTO step_parent (category_id, parent_id, position) VALUES
  (120, 114, 1), (122, 114, 2), (121, 115, 1), (123, 115, 2), (124, 115, 3);

-- Hours in tenths (32-bit integers, scale 1), cost as a double.
INSERT INTO measure (category_id, value_kind, scale, fact_column, calculation, operand_a,
                     operand_b) VALUES
  (301, 1, 1, 'hours_tenths', 0, NULL, NULL),
  (302, 3, 0, 'cost', 0, NULL, NULL);

-- Facts on the leaves of every depth. In 2025 Åsa and Ola tie, Émile has no hours (a missing
-- cell) and the board worked as much as Ian.
CREATE TABLE fact (person_id INTEGER, year_id INTEGER, hours_tenths INTEGER, cost REAL);
INSERT INTO fact VALUES
  (120, 201, 16005, 9603.0), (120, 202, 15000, 9000.0),
  (121, 201, 12000, 7200.0), (121, 202, NULL, 300.5),
  (122, 201, 14500, 8700.0), (122, 202, 15000, 9000.0),
  (123, 201, 9000, 5400.0),  (123, 202, 8000, 4800.0),
  (124, 201, 17000, 10200.0), (124, 202, 11000, 6600.0),
  (125, 201, 6000, 3600.0),  (125, 202, 7000, 4200.0),
  (126, 202, 2500, 1500.0),
  (103, 201, 3000, 1800.0),  (103, 202, 11000, 6600.0),
  (112, 201, 1500, 900.0),   (112, 202, 500, 300.0);
