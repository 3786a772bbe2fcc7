// Screenshots: F12 saves the frame on screen as a PNG in the player's pictures folder, in a
// "Tarnavel" folder, named by the date and time ("Tarnavel_2026-01-31_18-05-09.png", with
// "_2", "_3" ... when that name is taken). One line on standard output names the file; when the
// folder or the file cannot be written, one line on standard error says why and the game goes on.
//
// The pixels are read on the main thread at the end of the frame (the one glReadPixels); the PNG
// is encoded and written on a worker thread of its own, which never takes the game lock and runs
// only on CPU time the game leaves over, so a screenshot delays neither a tick nor the loop
// beyond that read.
#pragma once

#include <ctime>
#include <string>

// Asks for the next finished frame. Main thread (the window procedure, on a press of F12).
void requestScreenshot();

// When a screenshot was asked for: reads the back buffer of the current viewport (the frame
// just drawn, before it is swapped) and hands it to the writer. Main thread, context current.
void captureRequestedScreenshot();

// Waits for the screenshots still being written, then ends the writer. Main thread, at the end
// of the run.
void finishScreenshots();

// The file name of a screenshot taken at local time `when`; `serial` > 1 adds "_serial".
std::string screenshotFileName(const std::tm& when, int serial);
