// What the configuration dialog offers and which of it is chosen, whatever draws the dialog
// (SDL on Linux, a Win32 dialog box on Windows): the table's resolutions this display shows,
// both colour depths, the refresh rates of the chosen resolution, and the frame rates the game
// may keep to; preselected from the current files or else from the display's own mode.
#pragma once

#include <string>
#include <vector>

#include "app/display_modes.h"
#include "app/frame_pace.h"
#include "platform/display.h"

// The dialog's groups, in the order they are shown and tabbed through.
enum ChoiceGroupId {
  RESOLUTION_GROUP = 0,
  DEPTH_GROUP = 1,
  RATE_GROUP = 2,
  FRAME_RATE_GROUP = 3,
  CHOICE_GROUP_COUNT = 4
};

struct Choice {
  std::string label;  // as shown, UTF-8 ("1024 × 768", "32-bit colour", "75 Hz")
  int index;          // into the group's table (RESOLUTIONS, COLOUR_DEPTHS, REFRESH_RATES); for
                      // the frame rate, FLAT_OUT_CHOICE, DISPLAY_PACE_CHOICE or the cap itself
};

// The frame rate group's indices besides the caps, which are their own frames a second
// (MIN_FRAME_CAP and up, so they never meet these).
constexpr int FLAT_OUT_CHOICE = 0;
constexpr int DISPLAY_PACE_CHOICE = 1;

struct ChoiceGroup {
  std::string title;  // "Resolution", "Colour depth", "Refresh rate", "Frame rate"
  std::vector<Choice> options;
  int selected = 0;  // position in options
};

class DialogChoices {
 public:
  // `current`: the settings file's content, or null when there is none. `desktop`: the mode the
  // display runs in, or null when it cannot be told. `pace`: what the options file asks for
  // (its default when there is none); a cap the list lacks is added to it, in order.
  DialogChoices(const DisplaySettings* current, const std::vector<platform::DisplayMode>& offered,
                const platform::DisplayMode* desktop, const FramePace& pace = FramePace{});

  const ChoiceGroup& group(int id) const { return groups_[id]; }
  // The selected option's table index in a group (-1 when the group is empty).
  int selectedIndex(int group) const;

  // Selects the option at `position` of a group (ignored when out of range). Choosing a
  // resolution lists its rates anew, keeping the rate the player chose last where offered.
  void choose(int group, int position);

  // The chosen settings as the file stores them (full screen).
  DisplaySettings settings() const;

  // The chosen frame rate, as the options file stores it.
  FramePace pace() const;

  // One line on what the display is, so the choices make sense: "This display: 1024 × 768,
  // 60 Hz", that it shows none of the game's resolutions, or "" when it cannot be told.
  std::string displayNote() const;

 private:
  void listFrameRates(const FramePace& pace);
  void rebuildRates();
  void select(int group, int tableIndex, bool fallbackToLast);

  std::vector<platform::DisplayMode> offered_;
  platform::DisplayMode desktop_;
  bool haveDesktop_;
  bool noneOffered_;
  ChoiceGroup groups_[CHOICE_GROUP_COUNT];
  int wantedRate_ = DEFAULT_RATE_INDEX;
};
