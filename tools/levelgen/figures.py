"""What each level must hold, and how it looks.

Per level: records, terrain boards, sensor and solid hazard zones, terrain corner extents, the
finish gate (centre, vertical half-extent, horizontal half-extent, sensor flag).
"""

_TABLE = [
    # n, records, terrain, sensor, solid, x extent, y extent, finish centre, finish half-width
    (1, 67, 59, 7, 0, (0.30, 108.82), (0.99, 9.15), (106.262, 4.857), 0.6),
    (2, 62, 54, 7, 0, (-0.07, 110.15), (1.54, 9.23), (103.406, 1.214), 1.526),
    (3, 86, 77, 8, 0, (0.19, 110.14), (1.28, 9.28), (107.516, 1.208), 0.367),
    (4, 84, 75, 8, 0, (0.13, 110.13), (0.56, 9.67), (107.581, 1.255), 0.9),
    (5, 51, 43, 2, 5, (0.07, 109.96), (1.43, 8.88), (106.226, 1.139), 1.2),
    (6, 83, 74, 8, 0, (3.27, 108.07), (3.44, 7.93), (104.172, -0.408), 0.8),
    (7, 75, 68, 6, 0, (0.11, 108.89), (1.61, 7.99), (105.317, 1.777), 1.0),
    (8, 98, 87, 9, 1, (3.23, 108.16), (3.23, 8.45), (103.1, -0.433), 1.708),
    (9, 82, 71, 10, 0, (0.08, 110.17), (1.69, 9.69), (106.392, 1.112), 0.75),
    (10, 59, 52, 5, 1, (-0.06, 110.03), (0.99, 8.97), (104.696, 1.268), 1.1),
    (11, 70, 57, 12, 0, (3.22, 104.80), (1.78, 8.71), (100.31, 1.162), 0.95),
    (12, 105, 97, 6, 1, (3.19, 108.09), (3.25, 8.40), (104.853, -0.386), 0.6),
    (13, 79, 68, 10, 0, (0.07, 110.10), (1.64, 8.01), (104.983, 1.117), 1.3),
    (14, 99, 87, 11, 0, (0.00, 109.95), (0.56, 7.42), (106.32, 1.285), 0.7),
    (15, 91, 79, 11, 0, (0.20, 110.12), (0.45, 9.37), (107.258, 1.167), 0.5),
    (16, 93, 80, 2, 10, (3.26, 107.70), (3.85, 8.26), (104.336, -0.111), 1.0),
    (17, 86, 79, 6, 0, (3.71, 105.06), (2.07, 9.08), (100.86, 1.361), 1.4),
    (18, 83, 68, 14, 0, (0.07, 110.02), (0.71, 8.77), (104.3, 1.287), 0.85),
    (19, 81, 66, 14, 0, (-0.02, 118.27), (1.06, 10.30), (113.538, 1.164), 1.25),
    (20, 84, 74, 8, 1, (3.28, 108.09), (4.36, 8.23), (104.865, -0.44), 0.9),
]

KILL_FLOOR_LEVELS = {3, 4, 6, 8, 9, 11, 12, 16, 17, 20}

# Over all levels: flat, upright and sloped boards.
BOARD_MIX = {"flat": 512, "upright": 506, "sloped": 397}

FIGURES = {}
for n, records, terrain, sensor, solid, xext, yext, finish, fh in _TABLE:
    FIGURES[n] = {
        "records": records, "terrain": terrain, "sensor": sensor, "solid": solid,
        "xext": xext, "yext": yext, "finish": finish, "finish_h": fh,
        "finish_w": 2.905 if n == 1 else 6.0, "finish_sensor": n != 16,
        "kill_floor": n in KILL_FLOOR_LEVELS,
    }

# Sky frame (1 morning, 2 noon, 3 dusk, 4 night), ground material, scenery set.
LOOKS = {
    1: {"sky": 1, "ground": "snow", "scenery": ["pine", "snowman", "sign"]},
    2: {"sky": 2, "ground": "snow", "scenery": ["pine", "cabin", "snowman"]},
    3: {"sky": 1, "ground": "rock", "scenery": ["pine", "sign", "flag"]},
    4: {"sky": 3, "ground": "snow", "scenery": ["pine", "cabin", "lantern"]},
    5: {"sky": 2, "ground": "ice", "scenery": ["arch", "crystal", "snowman"]},
    6: {"sky": 4, "ground": "rock", "scenery": ["lantern", "pine", "star"]},
    7: {"sky": 1, "ground": "snow", "scenery": ["birch", "snowman", "sign"]},
    8: {"sky": 3, "ground": "ice", "scenery": ["arch", "lantern", "crystal"]},
    9: {"sky": 2, "ground": "rock", "scenery": ["pine", "flag", "cabin"]},
    10: {"sky": 4, "ground": "snow", "scenery": ["cabin", "lantern", "pine"]},
    11: {"sky": 3, "ground": "rock", "scenery": ["pine", "lantern", "sign"]},
    12: {"sky": 4, "ground": "ice", "scenery": ["crystal", "lantern", "star"]},
    13: {"sky": 1, "ground": "ice", "scenery": ["birch", "arch", "snowman"]},
    14: {"sky": 2, "ground": "snow", "scenery": ["pine", "flag", "snowman"]},
    15: {"sky": 3, "ground": "snow", "scenery": ["birch", "cabin", "lantern"]},
    16: {"sky": 4, "ground": "rock", "scenery": ["lantern", "crystal", "pine"]},
    17: {"sky": 2, "ground": "ice", "scenery": ["arch", "flag", "crystal"]},
    18: {"sky": 3, "ground": "rock", "scenery": ["pine", "sign", "lantern"]},
    19: {"sky": 1, "ground": "snow", "scenery": ["pine", "birch", "cabin"]},
    20: {"sky": 4, "ground": "ice", "scenery": ["lantern", "arch", "star"]},
}
