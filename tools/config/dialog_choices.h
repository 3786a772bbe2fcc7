// What the configuration dialog offers and which of it is chosen, whatever draws the dialog
// (SDL on Linux, a Win32 dialog box on Windows): the table's resolutions this display shows,
// both colour depths, and the refresh rates of the chosen resolution; preselected from the
// current file or else from the display's own mode.
#pragma once

#include <string>
#include <vector>

#include "app/display_modes.h"
#include "platform/display.h"

// The dialog's groups, in the order they are shown and tabbed through.
enum ChoiceGroupId {
  RESOLUTION_GROUP = 0,
  DEPTH_GROUP = 1,
  RATE_GROUP = 2,
  CHOICE_GROUP_COUNT = 3
};

struct Choice {
  std::string label;  // as shown, UTF-8 ("1024 × 768", "32-bit colour", "75 Hz")
  int index;          // into the group's table (RESOLUTIONS, COLOUR_DEPTHS, REFRESH_RATES)
};

struct ChoiceGroup {
  std::string title;  // "Resolution", "Colour depth", "Refresh rate"
  std::vector<Choice> options;
  int selected = 0;  // position in options
};

class DialogChoices {
 public:
  // `current`: the settings file's content, or null when there is none. `desktop`: the mode the
  // display runs in, or null when it cannot be told.
  DialogChoices(const DisplaySettings* current, const std::vector<platform::DisplayMode>& offered,
                const platform::DisplayMode* desktop);

  const ChoiceGroup& group(int id) const { return groups_[id]; }
  // The selected option's table index in a group (-1 when the group is empty).
  int selectedIndex(int group) const;

  // Selects the option at `position` of a group (ignored when out of range). Choosing a
  // resolution lists its rates anew, keeping the rate the player chose last where offered.
  void choose(int group, int position);

  // The chosen settings as the file stores them (full screen).
  DisplaySettings settings() const;

  // One line on what the display is, so the choices make sense: "This display: 1024 × 768,
  // 60 Hz", that it shows none of the game's resolutions, or "" when it cannot be told.
  std::string displayNote() const;

 private:
  void rebuildRates();
  void select(int group, int tableIndex, bool fallbackToLast);

  std::vector<platform::DisplayMode> offered_;
  platform::DisplayMode desktop_;
  bool haveDesktop_;
  bool noneOffered_;
  ChoiceGroup groups_[CHOICE_GROUP_COUNT];
  int wantedRate_ = DEFAULT_RATE_INDEX;
};
