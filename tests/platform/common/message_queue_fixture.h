// A test of the message queue: a window class of the test's own is registered (the SDL backend
// starts its video there) and the queue is emptied before each case.
#pragma once

#include <gtest/gtest.h>

#include "platform/window.h"

namespace testsupport {

class MessageQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        platform::registerWindowClass(CLASS_NAME, ignoreEverything, platform::currentInstance()));
    drain();
  }
  void TearDown() override {
    platform::unregisterWindowClass(CLASS_NAME, platform::currentInstance());
  }

  // Takes every message waiting; how many there were.
  static int drain() {
    int count = 0;
    platform::Message message;
    while (platform::peekMessage(message)) ++count;
    return count;
  }

 private:
  static constexpr const char* CLASS_NAME = "message queue test";
  static platform::MessageResult ignoreEverything(platform::WindowHandle, uint32_t, uintptr_t,
                                                  intptr_t) {
    return 0;
  }
};

}  // namespace testsupport
