// The start of a run: puts every game-state variable into its start-of-run value.
#pragma once

// Zeroes the skier, its latches and its pose; draws the head's first targets and rest time
// (in that order, from the one random generator); sets the four-piece skier, the camera at 15
// and the report counters to 0; generates the slope and clears the scroll progress. Leaves the
// key table, quitRequested and the generator's seed alone: the caller seeds first. Main thread,
// while no simulation timer runs.
void resetRunState();
