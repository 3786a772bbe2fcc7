/*
 * Builds the dialog's four choice groups from the settings table, the display's reported modes and
 * the options file's pace, then keeps the refresh group matched to the chosen resolution. The
 * constructor fills resolutions and depths, works out preselections from the current file or else
 * the desktop mode, lists the frame rates, and calls rebuildRates last, since rates depend on the
 * selected resolution. After that, choose is the only public way to change a selection. Choosing a
 * resolution rebuilds the rates and tries to reselect wantedRate_, which only a rate choice
 * changes.
 */
#include "tools/config/dialog_choices.h"

#include <algorithm>
#include <iterator>

#include "tools/config/settings_writer.h"

namespace {

// "×" in UTF-8.
constexpr const char* TIMES = " \xC3\x97 ";

// The caps offered whatever the file asks for: the common displays' rates and half of 60.
constexpr int OFFERED_CAPS[] = {30, 60, 120, 144};

// The index must be within RESOLUTIONS; for 1024 by 768 the label is "1024 × 768".
std::string resolutionLabel(int index) {
  return std::to_string(RESOLUTIONS[index].width) + TIMES +
         std::to_string(RESOLUTIONS[index].height);
}

}  // namespace

DialogChoices::DialogChoices(const DisplaySettings* current,
                             const std::vector<platform::DisplayMode>& offered,
                             const platform::DisplayMode* desktop, const FramePace& pace)
    : offered_(offered),
      desktop_(desktop != nullptr ? *desktop : platform::DisplayMode{}),
      haveDesktop_(desktop != nullptr),
      noneOffered_(noResolutionOffered(offered)) {
  groups_[RESOLUTION_GROUP].title = "Resolution";
  groups_[DEPTH_GROUP].title = "Colour depth";
  groups_[RATE_GROUP].title = "Refresh rate";
  groups_[FRAME_RATE_GROUP].title = "Frame rate";

  // Each option keeps its table index, not its position, so selections survive options being left
  // out.
  for (int i : dialogResolutions(offered_)) {
    groups_[RESOLUTION_GROUP].options.push_back({resolutionLabel(i), i});
  }
  for (int i = 0; i < COLOUR_DEPTH_COUNT; ++i) {
    groups_[DEPTH_GROUP].options.push_back({std::to_string(COLOUR_DEPTHS[i]) + "-bit colour", i});
  }

  // Preselect the current settings, or else the display's own mode.
  int resolution = -1, depth = DEFAULT_MODE_DEPTH_INDEX, rate = DEFAULT_RATE_INDEX;
  // The file's resolution is taken even when out of range; select then finds no match and picks
  // the last option. A bad depth or rate keeps the default.
  if (current != nullptr) {
    resolution = current->resolutionIndex;
    if (current->colourDepthIndex >= 0 && current->colourDepthIndex < COLOUR_DEPTH_COUNT)
      depth = current->colourDepthIndex;
    if (current->refreshIndex >= 0 && current->refreshIndex < REFRESH_RATE_COUNT)
      rate = current->refreshIndex;
  } else if (haveDesktop_) {
    for (int i = 0; i < RESOLUTION_COUNT; ++i) {
      if (RESOLUTIONS[i].width == desktop_.width && RESOLUTIONS[i].height == desktop_.height)
        resolution = i;
    }
    // For example, a 24-bit desktop gives depth index 1 and a 16-bit one index 0.
    depth = desktop_.colourBits > 16 ? 1 : 0;
    for (int i = 0; i < REFRESH_RATE_COUNT; ++i) {
      // Zero table entries are skipped, so a desktop reporting 0 Hz matches none and the rate
      // stays DEFAULT_RATE_INDEX.
      if (REFRESH_RATES[i] != 0 && REFRESH_RATES[i] == desktop_.refreshRate) rate = i;
    }
  }
  listFrameRates(pace);
  select(RESOLUTION_GROUP, resolution, /*fallbackToLast=*/true);
  select(DEPTH_GROUP, depth, false);
  // Set before rebuildRates, which passes it to dialogRates and then selects it.
  wantedRate_ = rate;
  rebuildRates();
}

// The paces: flat out, the display's, the offered caps and the file's own cap among them in
// order when it is another, so that OK without a change keeps it.
void DialogChoices::listFrameRates(const FramePace& pace) {
  ChoiceGroup& paces = groups_[FRAME_RATE_GROUP];
  paces.options.push_back({"As fast as possible", FLAT_OUT_CHOICE});
  paces.options.push_back({"Match the display", DISPLAY_PACE_CHOICE});
  std::vector<int> caps(std::begin(OFFERED_CAPS), std::end(OFFERED_CAPS));
  const bool fileCap = pace.kind == PaceKind::Cap && pace.framesPerSecond >= MIN_FRAME_CAP &&
                       pace.framesPerSecond <= MAX_FRAME_CAP;
  // A file cap of 75 gives 30 60 75 120 144; a file cap of 60 is already listed and is not added
  // again. A cap out of range counts as flat out.
  if (fileCap && std::find(caps.begin(), caps.end(), pace.framesPerSecond) == caps.end()) {
    caps.insert(std::upper_bound(caps.begin(), caps.end(), pace.framesPerSecond),
                pace.framesPerSecond);
  }
  for (int cap : caps) paces.options.push_back({std::to_string(cap) + " frames a second", cap});
  const int chosen = fileCap                          ? pace.framesPerSecond
                     : pace.kind == PaceKind::Display ? DISPLAY_PACE_CHOICE
                                                      : FLAT_OUT_CHOICE;
  select(FRAME_RATE_GROUP, chosen, false);
}

// The resolution's rates: those the display reports for it, the wanted one if the display
// takes it, and always the display's default.
void DialogChoices::rebuildRates() {
  ChoiceGroup& rates = groups_[RATE_GROUP];
  const int resolution = selectedIndex(RESOLUTION_GROUP);
  // When the wanted rate is not offered for this resolution, the last option is selected but
  // wantedRate_ is kept, so returning to a resolution that offers it selects it again.
  rates.options.clear();
  for (int i : dialogRates(offered_, resolution, wantedRate_)) {
    rates.options.push_back({i == DEFAULT_RATE_INDEX ? std::string("Display default")
                                                     : std::to_string(REFRESH_RATES[i]) + " Hz",
                             i});
  }
  select(RATE_GROUP, wantedRate_, true);
}

int DialogChoices::selectedIndex(int group) const {
  const ChoiceGroup& g = groups_[group];
  // With no options this gives -1 rather than reading options[-1].
  return g.options.empty() ? -1 : g.options[size_t(g.selected)].index;
}

void DialogChoices::select(int group, int tableIndex, bool fallbackToLast) {
  ChoiceGroup& g = groups_[group];
  for (size_t i = 0; i < g.options.size(); ++i) {
    if (g.options[i].index == tableIndex) {
      g.selected = int(i);
      return;
    }
  }
  // With no options and fallbackToLast, selected becomes -1; selectedIndex checks for emptiness
  // before using it.
  g.selected = fallbackToLast ? int(g.options.size()) - 1 : 0;
}

void DialogChoices::choose(int group, int position) {
  if (group < 0 || group >= CHOICE_GROUP_COUNT) return;
  ChoiceGroup& g = groups_[group];
  if (position < 0 || position >= int(g.options.size())) return;
  g.selected = position;
  // Only an explicit rate choice changes the wanted rate; rebuilding never does.
  if (group == RATE_GROUP) wantedRate_ = g.options[size_t(position)].index;
  if (group == RESOLUTION_GROUP) rebuildRates();
}

DisplaySettings DialogChoices::settings() const {
  // Fields the dialog does not offer come from the defaults.
  DisplaySettings s = defaultSettings();
  s.resolutionIndex = selectedIndex(RESOLUTION_GROUP);
  s.colourDepthIndex = selectedIndex(DEPTH_GROUP);
  s.refreshIndex = selectedIndex(RATE_GROUP);
  return s;
}

FramePace DialogChoices::pace() const {
  const int index = selectedIndex(FRAME_RATE_GROUP);
  if (index == DISPLAY_PACE_CHOICE) return {PaceKind::Display, 0};
  // Caps are their own index, so any value in the cap range is a cap; FLAT_OUT_CHOICE and anything
  // else give flat out.
  if (index >= MIN_FRAME_CAP && index <= MAX_FRAME_CAP) return frameCap(index);
  return FramePace{};
}

std::string DialogChoices::displayNote() const {
  // Takes precedence over the desktop's line, even when the desktop mode is known.
  if (noneOffered_) return "This display offers none of the game's resolutions.";
  if (!haveDesktop_) return "";
  return "This display: " + std::to_string(desktop_.width) + TIMES +
         std::to_string(desktop_.height) + ", " +
         (desktop_.refreshRate == 0 ? std::string("no refresh rate reported")
                                    : std::to_string(desktop_.refreshRate) + " Hz");
}
