// Slope generation and scrolling: invariants, the exact order of random draws (checked
// against the rules written out again below), and the row scrolling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/game_state.h"
#include "game/random.h"
#include "game/slope.h"
#include "tests/game/game_test_support.h"

namespace {

// The slope rules written out from their description, on private arrays, drawing from a
// ReferenceStream. Used only to predict what the game's slope must be. Kept on purpose although
// it restates game/slope.cpp: the order of the random draws is itself the rule (a seed and a key
// script must replay a run bit for bit), and no number checked against it has another source.
// It was written from the rules (a row's trees, its snow variants, the piste edge's wander, the
// stray tree on the piste), not from the code, so a slip in either shows as a difference; the
// invariant tests below check outcomes without it.
struct ReferenceSlope {
  int16_t tree[GRID_COLUMNS][GRID_ROWS] = {};
  int16_t variant[GRID_COLUMNS][GRID_ROWS] = {};
  int16_t edgeOf[GRID_ROWS] = {};
  int edge = 0;
  ReferenceStream rng;
  explicit ReferenceSlope(uint32_t seed) : rng(seed) {}

  void row(int r) {
    for (int c = 0; c < GRID_COLUMNS; ++c) {
      if (edge < c && c < edge + 7) {
        tree[c][r] = 0;
      } else {
        tree[c][r] = rng.below(2) == 1 ? static_cast<int16_t>(1 + rng.below(10)) : int16_t{0};
        if (r <= 27 && tree[c][r] && tree[c][r + 1] && tree[c][r + 2]) tree[c][r] = 0;
      }
      variant[c][r] = static_cast<int16_t>(rng.below(10));
    }
  }
  void advance(int r) {
    int e = edge;
    if (rng.below(5) == 0) {
      const int t = 1 + rng.below(10);
      const int s = e + rng.below(7);
      tree[s][r] = static_cast<int16_t>(t);
    }
    e = e + rng.below(3) - 1;
    if (e < 9) e = 10;
    if (e + 7 > 29) e = 21;
    edge = e;
  }
  void generate() {
    edge = 16;
    for (int r = 29; r >= 0; --r) {
      edgeOf[r] = static_cast<int16_t>(edge);
      row(r);
      if (r <= 14) advance(r);
    }
  }
  void scroll() {
    for (int r = 29; r >= 1; --r) {
      edgeOf[r] = edgeOf[r - 1];
      for (int c = 0; c < GRID_COLUMNS; ++c) {
        tree[c][r] = tree[c][r - 1];
        variant[c][r] = variant[c][r - 1];
      }
    }
    row(0);
    advance(0);
    edgeOf[0] = static_cast<int16_t>(edge);
  }
};

void expectSameSlope(const ReferenceSlope& ref) {
  EXPECT_EQ(std::memcmp(ref.tree, tileTree, sizeof tileTree), 0);
  EXPECT_EQ(std::memcmp(ref.variant, tileVariant, sizeof tileVariant), 0);
  EXPECT_EQ(std::memcmp(ref.edgeOf, pisteEdge, sizeof pisteEdge), 0);
  EXPECT_EQ(nextPisteEdge, ref.edge);
  EXPECT_EQ(randSeed, ref.rng.state);
}

// Finds a seed whose first draws, as random integers below the given bounds, are `want`.
uint32_t seedWhoseDrawsAre(std::initializer_list<std::pair<int, int>> want) {
  for (uint32_t seed = 0;; ++seed) {
    ReferenceStream s(seed);
    bool ok = true;
    for (const auto& [n, value] : want) ok = ok && s.below(n) == value;
    if (ok) return seed;
  }
}

class SlopeTest : public ::testing::Test {
 protected:
  void SetUp() override { clearGameState(); }
};

}  // namespace

TEST_F(SlopeTest, GenerateSlopeDrawsInTheDescribedOrder) {
  for (uint32_t seed : {0u, 1u, 2u, 42u, 1700000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    ReferenceSlope ref(seed);
    ref.generate();
    seedRandom(seed);
    generateSlope();
    expectSameSlope(ref);
  }
}

TEST_F(SlopeTest, InitialSlopeInvariants) {
  for (uint32_t seed = 0; seed < 300; ++seed) {
    SCOPED_TRACE(seed);
    seedRandom(seed * 2654435761u);
    generateSlope();
    ASSERT_GE(nextPisteEdge, 9);
    ASSERT_LE(nextPisteEdge, 22);
    ASSERT_LE(std::abs(nextPisteEdge - pisteEdge[0]), 1);
    for (int r = 14; r < GRID_ROWS; ++r) ASSERT_EQ(pisteEdge[r], 16) << "row " << r;
    for (int r = 0; r < GRID_ROWS; ++r) {
      ASSERT_GE(pisteEdge[r], 9);
      ASSERT_LE(pisteEdge[r], 22);
      if (r > 0) {
        ASSERT_LE(std::abs(pisteEdge[r] - pisteEdge[r - 1]), 1);
      }
      int treesOnPiste = 0;
      for (int c = 0; c < GRID_COLUMNS; ++c) {
        ASSERT_GE(tileTree[c][r], 0);
        ASSERT_LE(tileTree[c][r], 10);
        ASSERT_GE(tileVariant[c][r], 0);
        ASSERT_LE(tileVariant[c][r], 9);
        const int e = pisteEdge[r];
        if (e < c && c < e + 7 && tileTree[c][r] != 0) ++treesOnPiste;
        // Three trees in a column only where row r holds a stray tree: rows 0..14, edge..edge+6.
        if (r <= 27 && tileTree[c][r] && tileTree[c][r + 1] && tileTree[c][r + 2]) {
          ASSERT_LE(r, 14) << "column " << c;
          ASSERT_GE(c, e);
          ASSERT_LE(c, e + 6);
        }
      }
      // Rows 15..29 never get a stray tree; each row 0..14 at most one.
      ASSERT_LE(treesOnPiste, r <= 14 ? 1 : 0) << "row " << r;
    }
  }
}

TEST_F(SlopeTest, RowsNearTheSkierAreFreeOnThePiste) {
  seedRandom(3);
  generateSlope();
  for (int r = 15; r < GRID_ROWS; ++r)
    for (int c = 17; c <= 22; ++c) EXPECT_EQ(tileTree[c][r], 0) << c << "," << r;
}

TEST_F(SlopeTest, GenerateSlopeRowDropsTheThirdTreeInAColumn) {
  // Rows 11 and 12 full of trees: no cell of row 10 may end with a tree, but a cell that drew
  // one still took three draws.
  for (uint32_t seed : {5u, 77u, 901u}) {
    SCOPED_TRACE(seed);
    ReferenceSlope ref(seed);
    for (int c = 0; c < GRID_COLUMNS; ++c) ref.tree[c][11] = ref.tree[c][12] = 4;
    for (int c = 0; c < GRID_COLUMNS; ++c) tileTree[c][11] = tileTree[c][12] = 4;
    ref.edge = 12;
    nextPisteEdge = 12;
    seedRandom(seed);
    ref.row(10);
    generateSlopeRow(10);
    for (int c = 0; c < GRID_COLUMNS; ++c) {
      EXPECT_EQ(tileTree[c][10], 0);
      EXPECT_EQ(tileVariant[c][10], ref.variant[c][10]);
    }
    EXPECT_EQ(randSeed, ref.rng.state);
    EXPECT_EQ(nextPisteEdge, 12);
  }
}

TEST_F(SlopeTest, PisteCellsTakeOneDraw) {
  // Edge 9: columns 10..15 are piste. A piste cell draws only its variant.
  nextPisteEdge = 9;
  const uint32_t seed = 2024;
  seedRandom(seed);
  generateSlopeRow(29);
  ReferenceStream s(seed);
  for (int c = 0; c < GRID_COLUMNS; ++c) {
    if (c > 9 && c < 16) {
      EXPECT_EQ(tileTree[c][29], 0);
      EXPECT_EQ(tileVariant[c][29], s.below(10));
    } else {
      const int t = s.below(2) == 1 ? 1 + s.below(10) : 0;
      EXPECT_EQ(tileTree[c][29], t);
      EXPECT_EQ(tileVariant[c][29], s.below(10));
    }
  }
  EXPECT_EQ(randSeed, s.state);
}

TEST_F(SlopeTest, AdvancePisteEdgeBouncesAtTheSides) {
  struct Case {
    int from, drift, expected;
  };
  const Case cases[] = {
      {9, -1, 10},  {9, 0, 9},    {9, 1, 10},  {22, 1, 21}, {22, 0, 22},
      {22, -1, 21}, {16, -1, 15}, {16, 0, 16}, {16, 1, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " drifting " << c.drift);
    // No stray tree (first draw not 0), then the drift.
    const uint32_t seed = seedWhoseDrawsAre({{5, 1}, {3, c.drift + 1}});
    nextPisteEdge = static_cast<int16_t>(c.from);
    seedRandom(seed);
    advancePisteEdge(0);
    EXPECT_EQ(nextPisteEdge, c.expected);
    ReferenceStream s(seed);
    s.draw();
    s.draw();
    EXPECT_EQ(randSeed, s.state);  // two draws without a stray tree
  }
}

TEST_F(SlopeTest, StrayTreeReplacesTheCellsTreeAndKeepsItsVariant) {
  // Stray tree of type 7 at edge + 3 (on the piste), then no drift.
  const uint32_t seed = seedWhoseDrawsAre({{5, 0}, {10, 6}, {7, 3}, {3, 1}});
  nextPisteEdge = 14;
  tileTree[17][4] = 2;
  tileVariant[17][4] = 5;
  // Trees below it in rows 5 and 6: the stray tree ignores the three-in-a-column rule.
  tileTree[17][5] = tileTree[17][6] = 1;
  seedRandom(seed);
  advancePisteEdge(4);
  EXPECT_EQ(tileTree[17][4], 7);
  EXPECT_EQ(tileVariant[17][4], 5);
  EXPECT_EQ(nextPisteEdge, 14);
  ReferenceStream s(seed);
  for (int i = 0; i < 4; ++i) s.draw();
  EXPECT_EQ(randSeed, s.state);
}

TEST_F(SlopeTest, AdvancePisteEdgeStaysOnTheGridWithADamagedEdge) {
  // Only a corrupted state gets here; the stray tree must not land outside the grid.
  const uint32_t seed = seedWhoseDrawsAre({{5, 0}, {10, 0}, {7, 6}, {3, 2}});
  nextPisteEdge = 35;
  seedRandom(seed);
  advancePisteEdge(0);
  EXPECT_EQ(nextPisteEdge, 21);
  nextPisteEdge = -40;
  seedRandom(seed);
  advancePisteEdge(0);
  EXPECT_EQ(nextPisteEdge, 10);
}

TEST_F(SlopeTest, NineDoesNotScroll) {
  seedRandom(8);
  generateSlope();
  scrollOffset = 9.0f;
  const uint32_t seedBefore = randSeed;
  int16_t treesBefore[GRID_COLUMNS][GRID_ROWS];
  std::memcpy(treesBefore, tileTree, sizeof tileTree);
  scrollSlope();
  EXPECT_EQ(scrollOffset, 9.0f);
  EXPECT_EQ(rowsCovered, 0);
  EXPECT_EQ(randSeed, seedBefore);
  EXPECT_EQ(std::memcmp(treesBefore, tileTree, sizeof tileTree), 0);
}

TEST_F(SlopeTest, JustAboveNineScrollsToJustAboveMinusOne) {
  seedRandom(8);
  generateSlope();
  scrollOffset = std::nextafter(9.0f, 10.0f);  // 9 + 2^-20
  scrollSlope();
  EXPECT_EQ(rowsCovered, 1);
  EXPECT_EQ(scrollOffset, -1.0f + 0x1p-20f);
}

TEST_F(SlopeTest, BacklogScrollsOneRowPerFrame) {
  seedRandom(8);
  generateSlope();
  scrollOffset = 25.0f;
  const float expected[] = {15.0f, 5.0f, 5.0f, 5.0f};
  const int16_t rows[] = {1, 2, 2, 2};
  for (int frame = 0; frame < 4; ++frame) {
    scrollSlope();
    EXPECT_EQ(scrollOffset, expected[frame]) << "frame " << frame;
    EXPECT_EQ(rowsCovered, rows[frame]) << "frame " << frame;
  }
}

TEST_F(SlopeTest, ScrollShiftsTheGridAndRecordsTheNextEdge) {
  seedRandom(11);
  generateSlope();
  for (int n = 0; n < 100; ++n) {
    int16_t trees[GRID_COLUMNS][GRID_ROWS], variants[GRID_COLUMNS][GRID_ROWS], edges[GRID_ROWS];
    std::memcpy(trees, tileTree, sizeof trees);
    std::memcpy(variants, tileVariant, sizeof variants);
    std::memcpy(edges, pisteEdge, sizeof edges);
    const int16_t rowsBefore = rowsCovered;
    scrollOffset = 9.5f;
    scrollSlope();
    ASSERT_EQ(rowsCovered, rowsBefore + 1);
    ASSERT_EQ(pisteEdge[1], edges[0]);
    ASSERT_EQ(pisteEdge[0], nextPisteEdge);
    for (int r = 1; r < GRID_ROWS; ++r) {
      ASSERT_EQ(pisteEdge[r], edges[r - 1]);
      for (int c = 0; c < GRID_COLUMNS; ++c) {
        ASSERT_EQ(tileTree[c][r], trees[c][r - 1]);
        ASSERT_EQ(tileVariant[c][r], variants[c][r - 1]);
      }
    }
    ASSERT_GE(nextPisteEdge, 9);
    ASSERT_LE(nextPisteEdge, 22);
  }
}

TEST_F(SlopeTest, ScrolledRowsDrawInTheDescribedOrder) {
  for (uint32_t seed : {1u, 123456u}) {
    SCOPED_TRACE(seed);
    ReferenceSlope ref(seed);
    ref.generate();
    seedRandom(seed);
    generateSlope();
    rowsCovered = 0;
    for (int n = 0; n < 500; ++n) {
      ref.scroll();
      scrollOffset = 10.0f;
      scrollSlope();
    }
    expectSameSlope(ref);
    EXPECT_EQ(rowsCovered, 500);
  }
}

TEST_F(SlopeTest, RowsCoveredStopsAt32767) {
  seedRandom(4);
  generateSlope();
  rowsCovered = 32766;
  for (int n = 0; n < 3; ++n) {
    scrollOffset = 9.5f;
    scrollSlope();
  }
  EXPECT_EQ(rowsCovered, 32767);
  EXPECT_EQ(scrollOffset, -0.5f);
}
