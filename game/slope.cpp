#include "game/slope.h"

#include <cmath>
#include <cstring>

#include "game/game_state.h"
#include "game/random.h"
#include "game/simulation.h"

namespace {

constexpr int PISTE_START_EDGE = 16;
constexpr int MIN_PISTE_EDGE = 9;
constexpr int MAX_PISTE_EDGE = 22;

bool onGrid(int column, int row) {
  return column >= 0 && column < GRID_COLUMNS && row >= 0 && row < GRID_ROWS;
}

}  // namespace

void generateSlopeRow(int row) {
  if (row < 0 || row >= GRID_ROWS) return;
  const int edge = nextPisteEdge;
  for (int c = 0; c < GRID_COLUMNS; ++c) {
    int16_t& tree = tileTree[c][row];
    if (c > edge && c < edge + 7) {
      tree = 0;  // on the piste: no draw
    } else {
      tree = 0;
      if (randomBelow(2) == 1) tree = static_cast<int16_t>(1 + randomBelow(10));
      // Never a wall of three trees in one column: the newest one gives way. The tree was
      // drawn all the same, so the random stream does not depend on the rows below.
      if (row + 2 < GRID_ROWS && tree != 0 && tileTree[c][row + 1] != 0 &&
          tileTree[c][row + 2] != 0) {
        tree = 0;
      }
    }
    tileVariant[c][row] = static_cast<int16_t>(randomBelow(10));
  }
}

void advancePisteEdge(int row) {
  int edge = nextPisteEdge;
  if (randomBelow(5) == 0) {
    const int type = 1 + randomBelow(10);
    const int column = edge + randomBelow(7);
    // The edge is always within 9..22, so the column is too; the check only keeps a damaged
    // state from writing outside the grid.
    if (onGrid(column, row)) tileTree[column][row] = static_cast<int16_t>(type);
  }
  edge += randomBelow(3) - 1;
  if (edge < MIN_PISTE_EDGE) edge = MIN_PISTE_EDGE + 1;
  if (edge > MAX_PISTE_EDGE) edge = MAX_PISTE_EDGE - 1;
  nextPisteEdge = static_cast<int16_t>(edge);
}

void generateSlope() {
  nextPisteEdge = PISTE_START_EDGE;
  for (int r = GRID_ROWS - 1; r >= 0; --r) {
    pisteEdge[r] = nextPisteEdge;
    generateSlopeRow(r);
    if (r <= 14) advancePisteEdge(r);
  }
}

int ticksBeforeNextRowMayBeDue() {
  const float below = 9.0f - scrollOffset;
  if (!(below > 0.0f)) return 1;  // due now (or not a number): look again after the next tick
  // One tick less than the quotient: scrollOffset sums its speeds in floats, whose rounding may
  // bring it past 9 a little sooner than exact sums would.
  const double ticks = std::floor(double(below) / double(TOP_SPEED)) - 1.0;
  return ticks < 1.0 ? 1 : ticks > 1000.0 ? 1000 : int(ticks);
}

void scrollSlope() {
  if (!(scrollOffset > 9.0f)) return;
  incrementSaturating(rowsCovered);
  scrollOffset -= 10.0f;
  // Every row moves one toward the viewer; the old row 29 drops off. The grids keep a column's
  // rows side by side, so each column is one overlapping move.
  constexpr size_t SHIFTED = (GRID_ROWS - 1) * sizeof(int16_t);
  std::memmove(&pisteEdge[1], &pisteEdge[0], SHIFTED);
  for (int c = 0; c < GRID_COLUMNS; ++c) {
    std::memmove(&tileTree[c][1], &tileTree[c][0], SHIFTED);
    std::memmove(&tileVariant[c][1], &tileVariant[c][0], SHIFTED);
  }
  generateSlopeRow(0);
  advancePisteEdge(0);
  // Records the edge of the row that comes next, not row 0's own: getting up after a crash
  // starts its search from this record once the row reaches the skier.
  pisteEdge[0] = nextPisteEdge;
}
