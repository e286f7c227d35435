-- Sales of Brightwater Outfitters, a maker of outdoor gear (a company of our own invention):
-- two years by month, ten products in three lines, four countries, three channels.
-- IDs: dimensions 1-5, levels 10-49, time 100-199, products 200-299, regions 300-399,
-- channels 400-449, measures 500-549, currencies 600-609, cell formats 700-709.

INSERT INTO cube (label, stamp, default_currency_id)
VALUES ('Brightwater Outfitters Sales', 20240601, 600);

INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (1, 1, 'TIME', 'Time',     0, 'time_id'),
  (2, 2, 'PROD', 'Products', 0, 'product_id'),
  (3, 3, 'REG',  'Regions',  0, 'region_id'),
  (4, 4, 'CHAN', 'Channels', 0, 'channel_id'),
  (5, 5, 'MEAS', 'Measures', 1, NULL);

INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (10, 1, 0, 'TIME', 'Time'), (11, 1, 1, 'YEAR', 'Year'),
  (12, 1, 2, 'QTR', 'Quarter'), (13, 1, 3, 'MONTH', 'Month'),
  (20, 2, 0, 'PROD', 'All products'), (21, 2, 1, 'LINE', 'Product line'),
  (22, 2, 2, 'TYPE', 'Product type'), (23, 2, 3, 'ITEM', 'Product'),
  (30, 3, 0, 'REG', 'World'), (31, 3, 1, 'AREA', 'Region'), (32, 3, 2, 'CTRY', 'Country'),
  (40, 4, 0, 'CHAN', 'All channels'), (41, 4, 1, 'CH', 'Channel'),
  (44, 5, 0, 'MEAS', 'Measures'), (45, 5, 1, 'M', 'Measure');

-- Time: years, quarters, months; "All months" is an alternate drill path (not rolled up into
-- Time) whose step children are the 24 months.
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label, non_rollup)
VALUES
  (100, 1, NULL, 0, 10, 'TIME', 'Time', 0),
  (101, 1, 100, 1, 11, '2023', '2023', 0),
  (102, 1, 100, 2, 11, '2024', '2024', 0),
  (135, 1, 100, 3, 11, 'MONTHS', 'All months', 1);
WITH RECURSIVE q(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM q WHERE n < 7)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 103 + n, 1, 101 + n / 4, n % 4, 12,
       (2023 + n / 4) || 'Q' || (n % 4 + 1), 'Q' || (n % 4 + 1) || ' ' || (2023 + n / 4)
FROM q;
WITH RECURSIVE m(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM m WHERE n < 23)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 111 + n, 1, 103 + n / 3, n % 3, 13,
       (2023 + n / 12) || '-' || printf('%02d', n % 12 + 1),
       substr('JanFebMarAprMayJunJulAugSepOctNovDec', (n % 12) * 3 + 1, 3) || ' ' || (2023 + n / 12)
FROM m;
INSERT INTO step_parent (category_id, parent_id, position)
SELECT id, 135, id FROM category WHERE level_id = 13;

INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) VALUES
  (200, 2, NULL, 0, 20, 'PROD', 'All products'),
  (201, 2, 200, 1, 21, 'CAMP', 'Camping'),
  (202, 2, 200, 2, 21, 'HIKE', 'Hiking'),
  (203, 2, 200, 3, 21, 'WINT', 'Winter'),
  (204, 2, 201, 1, 22, 'TENT', 'Tents'),
  (205, 2, 201, 2, 22, 'STOVE', 'Stoves'),
  (206, 2, 202, 1, 22, 'BOOT', 'Boots'),
  (207, 2, 202, 2, 22, 'PACK', 'Packs'),
  (208, 2, 203, 1, 22, 'SNOW', 'Snow gear'),
  (210, 2, 204, 1, 23, 'T2', 'Ridge Tent 2P'),
  (211, 2, 204, 2, 23, 'T4', 'Summit Tent 4P'),
  (212, 2, 205, 1, 23, 'S1', 'Trail Stove'),
  (213, 2, 205, 2, 23, 'K1', 'Camp Kettle (discontinued)'),
  (214, 2, 206, 1, 23, 'B1', 'Alpine Boot'),
  (215, 2, 206, 2, 23, 'B2', 'Trail Runner'),
  (216, 2, 207, 1, 23, 'P20', 'Day Pack 20 L'),
  (217, 2, 207, 2, 23, 'P60', 'Trek Pack 60 L'),
  (218, 2, 208, 1, 23, 'SS', 'Snowshoes'),
  (219, 2, 208, 2, 23, 'AX', 'Ice Axe');

INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) VALUES
  (300, 3, NULL, 0, 30, 'WORLD', 'World'),
  (301, 3, 300, 1, 31, 'EU', 'Europe'),
  (302, 3, 300, 2, 31, 'NA', 'North America'),
  (303, 3, 301, 1, 32, 'NO', 'Norway'),
  (304, 3, 301, 2, 32, 'AT', 'Österreich'),
  (305, 3, 302, 1, 32, 'CA', 'Canada'),
  (306, 3, 302, 2, 32, 'US', 'United States');

INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) VALUES
  (400, 4, NULL, 0, 40, 'CHAN', 'All channels'),
  (401, 4, 400, 1, 41, 'RET', 'Retail'),
  (402, 4, 400, 2, 41, 'WEB', 'Online'),
  (403, 4, 400, 3, 41, 'WHS', 'Wholesale');

INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) VALUES
  (500, 5, NULL, 0, 44, 'MEAS', 'Measures'),
  (501, 5, 500, 1, 45, 'REV', 'Revenue'),
  (502, 5, 500, 2, 45, 'COST', 'Cost'),
  (503, 5, 500, 3, 45, 'UNITS', 'Units sold'),
  (504, 5, 500, 4, 45, 'MARGIN', 'Margin'),
  (505, 5, 500, 5, 45, 'MPCT', 'Margin %'),
  (506, 5, 500, 6, 45, 'DISC', 'Discount rate');

INSERT INTO cell_format (id, format) VALUES (700, '#,##0~2'), (701, '0%~1'), (702, '#,##0~0');

INSERT INTO currency (id, code, name, country, symbol, own_symbol, decimals, rate) VALUES
  (600, 'EUR', 'Euro', 'Austria', '€', 0, 2, 1.0),
  (601, 'USD', 'US dollar', 'United States', '$', 0, 2, 1.08),
  (602, 'NOK', 'Norwegian krone', 'Norway', 'kr', 1, 2, 11.5),
  (603, 'CAD', 'Canadian dollar', 'Canada', '$', 0, 2, 1.47);

-- Revenue and cost in cents (32-bit integers, scale 2), units as 64-bit integers, the discount
-- rate as a double; margin and margin % are calculated.
INSERT INTO measure (category_id, value_kind, scale, format, cell_format_id, flags, currency_id,
                     fact_column, calculation, operand_a, operand_b) VALUES
  (501, 1, 2, '#,##0~2', 700, 0,    NULL, 'revenue_cents', 0, NULL, NULL),
  (502, 1, 2, '#,##0~2', 700, 0,    NULL, 'cost_cents',    0, NULL, NULL),
  (503, 2, 0, '#,##0~0', 702, 4096, NULL, 'units',         0, NULL, NULL),
  (504, 1, 2, '#,##0~2', 700, 0,    601,  NULL,            1, 501, 502),
  (505, 3, 0, '0%~1',    701, 4096, NULL, NULL,            2, 504, 501),
  (506, 3, 0, '0%~2',    701, 4096, NULL, 'discount',      0, NULL, NULL);

-- Drill targets of every kind: the European sub-cube for the whole cube (with an open text and an
-- info text), a report of revenue, a desktop report for cells within Europe and 2024, a linked
-- cube whose file need not exist, and a macro, which the system lists as a kind it skips.
INSERT INTO drill_target (position, type, scope, measure_id, category_id, identifier, description,
                          properties, open_text, info) VALUES
  (1, 3, 1, NULL, NULL, 'sales-europe.cub', 'European online sales',
   'Cube=sales-europe.cub' || char(28), 'ZVDSLocal', 'opened by drill-through'),
  (2, 1, 2, 501, NULL, 'revenue-detail.tlr', 'Revenue by invoice',
   'Report=Revenue detail' || char(28) || 'Path:=reports' || char(28), '', ''),
  (3, 2, 3, NULL, 301, 'europe-2024.zvr', '',
   'Report=Europe 2024' || char(28), '', ''),
  (4, 6, 1, NULL, NULL, 'linked-sales.mdc', 'Linked partition of sales',
   'Cube=linked sales' || char(28), '', ''),
  (5, 4, 1, NULL, NULL, 'refresh.mac', 'Refresh macro', 'Macro=Refresh' || char(28), '', '');
INSERT INTO drill_target_category (position, category_id) VALUES (3, 102);

-- Facts: one row per month, product, country and channel. Snowshoes are not sold in the United
-- States (missing cells); the kettle sells nothing (an all-zero row); December 2024 is closed
-- with zeros (an all-zero column, where margin % divides by zero).
CREATE TABLE fact (
  time_id INTEGER, product_id INTEGER, region_id INTEGER, channel_id INTEGER,
  revenue_cents INTEGER, cost_cents INTEGER, units INTEGER, discount REAL
);
INSERT INTO fact
SELECT t.id, p.id, r.id, c.id,
       CASE WHEN p.id = 213 OR t.id = 134 THEN 0
            ELSE ((t.id * 37 + p.id * 11 + r.id * 7 + c.id * 3) % 97 + 10) * 1250 END,
       CASE WHEN p.id = 213 OR t.id = 134 THEN 0
            ELSE ((t.id * 37 + p.id * 11 + r.id * 7 + c.id * 3) % 97 + 10) * 800 END,
       CASE WHEN p.id = 213 OR t.id = 134 THEN 0
            ELSE (t.id + p.id + r.id + c.id) % 17 + 1 END,
       CASE WHEN c.id = 403 THEN 0.125 ELSE 0.05 END
FROM category t, category p, category r, category c
WHERE t.level_id = 13 AND p.level_id = 23 AND r.level_id = 32 AND c.level_id = 41
  AND NOT (p.id = 218 AND r.id = 306);
