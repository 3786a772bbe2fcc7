// Opens the game's window the way the game does (readDisplaySettings in the working
// directory), with a stand-in scene: a sky-blue clear and a white triangle in the middle. Runs
// a message and render loop like the game's until WM_QUIT, printing every change of the key
// table ("key 37 down"), then tears the window down.
//
// Prints "viewport W H" and "ready" once the window is up, "closed" at the end. Exit code 0
// after a quit, 3 when readDisplaySettings returned without a window. Meets SIGTERM, SIGINT and
// SIGHUP with the game's own handlers, as the game does: the loop ends, the window is torn
// down, and the process then ends by the signal.
#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "app/display_settings.h"
#include "app/render_window.h"
#include "game/game_state.h"
#include "game/scene.h"
#include "platform/signals.h"
#include "platform/window.h"

int initScene() {
  glClearColor(0.2f, 0.45f, 0.8f, 1.0f);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  return 1;
}

int renderFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  glColor3f(1.0f, 1.0f, 1.0f);
  glBegin(GL_TRIANGLES);
  glVertex3f(-1.0f, -1.0f, -5.0f);
  glVertex3f(1.0f, -1.0f, -5.0f);
  glVertex3f(0.0f, 1.0f, -5.0f);
  glEnd();
  return 1;
}

int main() {
  platform::installSignalHandlers();
  platform::deferEndingSignals(true);
  if (!readDisplaySettings("Tarnavel 3D", platform::currentInstance())) {
    std::puts("no window");
    return 3;
  }
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  std::printf("viewport %d %d\nready\n", viewport[2], viewport[3]);
  std::fflush(stdout);

  // A safety net so that a broken test never leaves this running; not a measure of anything.
  const std::time_t giveUp = std::time(nullptr) + 120;
  uint8_t seen[256] = {};
  int exitCode = 0;
  platform::Message message;
  for (;;) {
    if (platform::endingSignal() != 0) break;
    if (platform::peekMessage(message)) {
      if (message.number == platform::WM_QUIT) {
        exitCode = int(message.wParam);
        break;
      }
      platform::dispatchMessage(message);
      for (int k = 0; k < 256; ++k) {
        if (keys[k] != seen[k]) {
          seen[k] = keys[k];
          std::printf("key %d %s\n", k, seen[k] ? "down" : "up");
          std::fflush(stdout);
        }
      }
      continue;
    }
    if (appActive) renderFrame();
    platform::swapBuffers(deviceContext);
    usleep(2000);  // kind to the shared test machine; the game itself never waits
    if (std::time(nullptr) > giveUp) {
      std::puts("gave up waiting for a quit");
      break;
    }
  }
  destroyRenderWindow();
  std::puts("closed");
  if (const int signalNumber = platform::endingSignal(); signalNumber != 0) {
    platform::endBySignal(signalNumber);
  }
  return exitCode;
}
