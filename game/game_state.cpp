#include "game/game_state.h"

std::mutex gameLock;

float skierX, heading, speed;
int16_t skiing, crashTimer;
float crashTilt;
int16_t crashCount;
float legYawRight, legYawLeft;

float headPitch, headYaw, headPitchTarget, headYawTarget;
int16_t lookCountdown;

float cameraDistance;
int16_t articulatedSkier;

int16_t upLatch, downHold, articulatedLatch, brakeShift;

float scrollOffset;
int16_t rowsCovered;
int16_t tileTree[GRID_COLUMNS][GRID_ROWS];
int16_t tileVariant[GRID_COLUMNS][GRID_ROWS];
int16_t pisteEdge[GRID_ROWS];
int16_t nextPisteEdge;

std::atomic<uint8_t> keys[256];
std::atomic<uint8_t> keyPressed[256];
std::atomic<bool> keyPressWaiting{false};
std::atomic<int32_t> quitRequested;
