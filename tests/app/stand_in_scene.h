// A stand-in for the scene in the window tests: initScene returns what the test chose and
// counts its calls.
#pragma once

extern int standInSceneResult;  // what initScene returns; 1 unless a test sets it
extern int standInSceneCalls;
