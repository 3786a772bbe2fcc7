// Who holds a key: the keyboard and the controls of each pad, combined so that a key is down
// while anybody holds it.
#include <gtest/gtest.h>

#include "platform/common/key_holders.h"
#include "platform/virtual_keys.h"

namespace {

using namespace platform;

TEST(KeyHoldersTest, AKeyStaysDownUntilItsLastHolderLetsGo) {
  KeyHolders holders;
  EXPECT_FALSE(holders.press(VK_LEFT, KEYBOARD));             // was up: key-down
  EXPECT_TRUE(holders.press(VK_LEFT, padControl(0, 13)));     // already down
  EXPECT_FALSE(holders.release(VK_LEFT, padControl(0, 13)));  // the keyboard still holds it
  EXPECT_TRUE(holders.held(VK_LEFT));
  EXPECT_TRUE(holders.release(VK_LEFT, KEYBOARD));
  EXPECT_FALSE(holders.held(VK_LEFT));
}

TEST(KeyHoldersTest, AKeyboardReleaseOfAKeyNobodyHeldStillLetsItGo) {
  KeyHolders holders;
  EXPECT_TRUE(holders.release(VK_UP, KEYBOARD));  // pressed before the game saw it
  EXPECT_FALSE(holders.held(VK_UP));
}

TEST(KeyHoldersTest, TwoControlsOfOnePadAndTwoPadsHoldOnTheirOwn) {
  KeyHolders holders;
  holders.press(VK_LEFT, padControl(0, 13));   // d-pad
  holders.press(VK_LEFT, padControl(0, 100));  // stick
  holders.press(VK_LEFT, padControl(1, 13));   // the other pad
  EXPECT_FALSE(holders.release(VK_LEFT, padControl(0, 13)));
  EXPECT_FALSE(holders.release(VK_LEFT, padControl(0, 100)));
  EXPECT_TRUE(holders.holds(VK_LEFT, padControl(1, 13)));
  EXPECT_TRUE(holders.release(VK_LEFT, padControl(1, 13)));
}

TEST(KeyHoldersTest, APadThatGoesLetsGoOfEverythingItHeldAndOnlyThat) {
  KeyHolders holders;
  holders.press(VK_UP, padControl(3, 0));
  holders.press(VK_DOWN, padControl(3, 1));
  holders.press(VK_DOWN, padControl(3, 102));
  holders.press(VK_LEFT, padControl(3, 13));
  holders.press(VK_LEFT, KEYBOARD);
  holders.press(VK_ESCAPE, padControl(4, 6));
  holders.press(VK_ADD, padControl(2, 10));

  EXPECT_EQ(holders.releasePad(3), (std::vector<uint8_t>{VK_UP, VK_DOWN}));
  EXPECT_TRUE(holders.held(VK_LEFT));    // the keyboard's
  EXPECT_TRUE(holders.held(VK_ESCAPE));  // pad 4's
  EXPECT_TRUE(holders.held(VK_ADD));     // pad 2's
  EXPECT_FALSE(holders.holds(VK_LEFT, padControl(3, 13)));
  EXPECT_TRUE(holders.releasePad(3).empty());
}

}  // namespace
