// Puts the headless window system, the shell's window globals and the key table back to the
// start of a run before each test.
#pragma once

#include <gtest/gtest.h>

#include "app/render_window.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/headless/window_headless.h"
#include "tests/app/stand_in_scene.h"

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { resetEverything(); }
  void TearDown() override { resetEverything(); }

  static void resetEverything() {
    platform::headless::resetWindowSystem();
    platform::headless::clearRecordedMessages();
    platform::headless::setMessagesQuiet(true);
    instanceHandle = nullptr;
    windowHandle = nullptr;
    deviceContext = nullptr;
    renderContext = nullptr;
    fullScreen = 1;
    appActive = 1;
    for (auto& key : keys) key = 0;
    for (auto& press : keyPressed) press = 0;
    keyPressWaiting = false;
    standInSceneResult = 1;
    standInSceneCalls = 0;
  }

  static std::vector<std::string> messageTexts() {
    std::vector<std::string> texts;
    for (const auto& message : platform::headless::recordedMessages()) {
      texts.push_back(message.title + ": " + message.text);
    }
    return texts;
  }
};
