// The game's sound: the synth (sound/ski_synth.h) fed with what the tick publishes
// (game/sound_cues.h), played through the platform's audio output.
//
// The audio thread's callback reads the tick's cues, the switches below and the game's pause
// from atomics, renders into the device's buffer and returns: it takes no lock the tick or the
// frame takes, allocates nothing and does no I/O. Without a sound device the game plays on
// silently.
#pragma once

#include <atomic>
#include <cstdint>

// Starts the sound and opens the audio output, or, muted (--mute), starts it muted and opens no
// output until M asks for the sound. Without a device, sound server or usable format, writes
// one line to standard error and returns false (when the output is first opened); the game
// plays on silently. Main thread, once the window is open.
bool startGameSound(bool muted);

// Keeps the output open only while the sound can be heard: once the window is minimised or the
// game paused and the sound has faded out, it closes the output, so that no audio thread wakes
// for silence; released, it opens it again and the sound fades back in. Muted, it opens none
// until M. Main thread, once a pass of the main loop (cheap: a few atomic loads).
void updateSoundOutput();

// Stops the sound and closes the output; nothing plays after it returns. Safe when the sound
// never started. Main thread, before the window is destroyed.
void stopGameSound();

// The player's switch: M turns the sound off and on again (a quick fade either way). Any thread.
void toggleSoundMuted();
bool soundMuted();

// Holds the sound while the window is minimised: it fades out over about a quarter of a second
// and, released, fades back in. A paused game (isPaused() in game/pause.h) holds it the same
// way, read from the pause itself; the sound plays again only once neither holds it. The window
// procedure, any thread.
void setSoundMinimised(bool minimised);

// Rumbles the pads once for each crash the tick counted since the last call: the crash felt as
// well as heard. Main thread, once a pass of the main loop (cheap: one atomic load).
void rumbleOnCrash();

// For the benchmark of crash latency: the steady-clock time (nanoseconds since its epoch) at
// which the audio callback last handed the device a buffer that starts a crash's sound; 0 before
// the first. Any thread.
int64_t soundCrashHandedNanos();
