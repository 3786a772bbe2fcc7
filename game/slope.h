// The slope grid: generation of its rows and scrolling it on by one row.
//
// The grid variables live in game/game_state.h. Every function here draws from the one random
// generator in a fixed order, so a seed gives the same slope every time. None of them locks:
// the caller holds gameLock once the simulation timer runs (see game/simulation.h).
#pragma once

// Fills every row of tileTree, tileVariant and pisteEdge, far rows last, starting from a piste
// edge of 16, and leaves nextPisteEdge ready for the first scrolled row. Before the simulation
// timer starts.
void generateSlope();

// Fills row `row` (0..29) of tileTree and tileVariant with the piste edge nextPisteEdge: no tree
// on the six piste columns, about every second other cell a tree, never three trees in a column
// (the new one is dropped), a snow variant everywhere. Does not change nextPisteEdge.
void generateSlopeRow(int row);

// Gives row `row` (0..29) its one-in-five chance of a stray tree on or beside the piste, then
// lets nextPisteEdge drift by one column at most, bouncing off the sides so it stays in 9..22.
void advancePisteEdge(int row);

// Once a drawn frame, on the main thread, with gameLock held. When scrollOffset has
// passed 9 (tenths of a row), moves the slope one row toward the viewer, generates a new far
// row and counts it in rowsCovered (which stops at 32767). Moves at most one row per call.
void scrollSlope();

// The ticks that must pass, at the least, before scrollSlope can have a row to move again: none
// can be due while scrollOffset, gaining TOP_SPEED a tick at the most, has not passed 9. At least
// 1. With gameLock held.
int ticksBeforeNextRowMayBeDue();
