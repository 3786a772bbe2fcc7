/*
 * Shows a fixed-width SDL window in which the player picks one option per settings group and
 * confirms with OK or Cancel. Dialog owns a DialogChoices that holds the groups and their
 * selections. layout() turns the current options into chip rectangles and the window height.
 * draw() paints everything from that layout and the mouse position, and handle() turns keys and
 * clicks into choose() calls or a final result. layout() must run before draw() or handle() read
 * the rectangles, and showConfigDialog runs it again after each event that leaves the dialog open.
 */
#include "tools/config/sdl/config_dialog.h"

#include <SDL.h>
#include <langinfo.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "tools/config/dialog_choices.h"
#include "tools/config/sdl/text_renderer.h"
#include "tools/config/settings_writer.h"
#include "tools/fonts/font_file.h"

namespace {

constexpr int WIDTH = 640;
constexpr int MARGIN = 28;
constexpr int HEADER_HEIGHT = 78;
constexpr int CHIP_HEIGHT = 34;
constexpr int CHIP_GAP = 8;
constexpr int BUTTON_WIDTH = 104;
constexpr int BUTTON_HEIGHT = 38;

// A calm winter palette: snow-white panel, deep-blue header and accents.
constexpr SDL_Color HEADER = {24, 58, 104, 255};
constexpr SDL_Color HEADER_TEXT = {255, 255, 255, 255};
constexpr SDL_Color HEADER_SUBTEXT = {178, 206, 238, 255};
constexpr SDL_Color BACKGROUND = {244, 247, 251, 255};
constexpr SDL_Color TEXT = {33, 41, 54, 255};
constexpr SDL_Color MUTED = {104, 116, 134, 255};
constexpr SDL_Color ACCENT = {41, 108, 214, 255};
constexpr SDL_Color ACCENT_HOVER = {30, 90, 190, 255};
constexpr SDL_Color CHIP = {255, 255, 255, 255};
constexpr SDL_Color CHIP_HOVER = {232, 240, 252, 255};
constexpr SDL_Color BORDER = {196, 207, 221, 255};
constexpr SDL_Color FOCUS_RING = {140, 182, 245, 255};

// Where a group and its options are drawn (the choices themselves are DialogChoices').
struct GroupLayout {
  int labelY = 0;
  std::vector<SDL_Rect> boxes;  // one per option of the group
};

constexpr int GROUP_COUNT = CHOICE_GROUP_COUNT;

// Half-open test: a point on the right or bottom edge, where x == box.x + box.w, counts as
// outside, matching the pixels SDL fills for the rect.
bool inside(const SDL_Rect& box, int x, int y) {
  return x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
}

void setColour(SDL_Renderer* renderer, SDL_Color c) {
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
}

// A filled rectangle with corners rounded by `radius` pixels.
void fillRounded(SDL_Renderer* renderer, SDL_Rect box, int radius, SDL_Color colour) {
  setColour(renderer, colour);
  // Clamps the radius so the top and bottom corner bands never overlap; for a 34-pixel chip any
  // radius above 17 becomes 17.
  if (radius * 2 > box.h) radius = box.h / 2;
  // Worked example for radius 8: row 0 has dy = 7.5, sqrt(64 - 56.25) ≈ 2.78, dx ≈ 5.22, so the
  // row is inset 5 pixels on each side; row 7 has dy = 0.5 and an inset of 0.
  for (int row = 0; row < radius; ++row) {
    // Inset of the row from the corner circle, with a half-pixel offset for a softer edge.
    const double dy = radius - row - 0.5;
    const double dx = radius - SDL_sqrt(double(radius) * radius - dy * dy);
    const int inset = int(std::lround(dx));
    SDL_Rect top{box.x + inset, box.y + row, box.w - 2 * inset, 1};
    SDL_Rect bottom{box.x + inset, box.y + box.h - 1 - row, box.w - 2 * inset, 1};
    SDL_RenderFillRect(renderer, &top);
    SDL_RenderFillRect(renderer, &bottom);
  }
  // The rows between the corner bands are drawn at full width, and the clamp above keeps this
  // height from going negative.
  SDL_Rect middle{box.x, box.y + radius, box.w, box.h - 2 * radius};
  SDL_RenderFillRect(renderer, &middle);
}

// A rounded box with a one-pixel border.
void borderedRounded(SDL_Renderer* renderer, SDL_Rect box, int radius, SDL_Color fill,
                     SDL_Color border) {
  // Fills the whole box in the border colour, then fills one pixel in on every side with a radius
  // one smaller, so only a one-pixel outline of the first fill stays visible.
  fillRounded(renderer, box, radius, border);
  fillRounded(renderer, {box.x + 1, box.y + 1, box.w - 2, box.h - 2}, radius - 1, fill);
}

// Keeps the selections, their on-screen boxes and which group has keyboard focus; layout_ has one
// entry per group, at the same index as choices_.group().
class Dialog {
 public:
  Dialog(const DisplaySettings* current, const std::vector<platform::DisplayMode>& offered,
         const platform::DisplayMode* desktop, const FramePace& pace)
      : choices_(current, offered, desktop, pace) {}

  // Places the groups from top to bottom: first the label line, then chips left to right, wrapping
  // to a new row when a chip would pass the right margin. A chip is its label width plus 30
  // pixels, so a 70-pixel label gives a 100-pixel chip; starting at x = 540 it would end at 640,
  // beyond 612, so it starts a new row at x = 28. The note, hint, buttons and total height follow
  // from where the last group ends.
  void layout(const TextRenderer& text) {
    int y = HEADER_HEIGHT + 20;
    for (int gi = 0; gi < GROUP_COUNT; ++gi) {
      GroupLayout& g = layout_[gi];
      g.labelY = y;
      g.boxes.clear();
      y += text.lineHeight() + 10;
      int x = MARGIN;
      for (const Choice& option : choices_.group(gi).options) {
        const int w = text.width(option.label) + 30;
        if (x + w > WIDTH - MARGIN) {
          x = MARGIN;
          y += CHIP_HEIGHT + CHIP_GAP;
        }
        g.boxes.push_back({x, y, w, CHIP_HEIGHT});
        x += w + CHIP_GAP;
      }
      y += CHIP_HEIGHT + 22;
    }
    // Moves the note 6 pixels up into the 22-pixel gap left after the last group.
    noteY_ = y - 6;
    hintY_ = noteY_ + text.lineHeight() + 4;
    height_ = hintY_ + text.lineHeight() + 18 + BUTTON_HEIGHT + MARGIN;
    // OK sits in the bottom-right corner inside the margins, with Cancel 12 pixels to its left on
    // the same row.
    ok_ = {WIDTH - MARGIN - BUTTON_WIDTH, height_ - MARGIN - BUTTON_HEIGHT, BUTTON_WIDTH,
           BUTTON_HEIGHT};
    cancel_ = {ok_.x - 12 - BUTTON_WIDTH, ok_.y, BUTTON_WIDTH, BUTTON_HEIGHT};
  }

  // Repaints the whole window on each call from the layout_ boxes; mouseX and mouseY only choose
  // hover colours, so (-1, -1) shows no hover.
  void draw(SDL_Renderer* renderer, const TextRenderer& title, const TextRenderer& text,
            const TextRenderer& small, int mouseX, int mouseY) const {
    setColour(renderer, BACKGROUND);
    SDL_RenderClear(renderer);

    // Header: the game's name over a deep-blue band, with a strip of "snow" below it.
    SDL_Rect header{0, 0, WIDTH, HEADER_HEIGHT};
    setColour(renderer, HEADER);
    SDL_RenderFillRect(renderer, &header);
    SDL_Rect strip{0, HEADER_HEIGHT, WIDTH, 3};
    setColour(renderer, ACCENT);
    SDL_RenderFillRect(renderer, &strip);
    title.draw("Tarnavel 3D", MARGIN, 14, HEADER_TEXT);
    small.draw("Display settings and frame rate for the game", MARGIN, 14 + title.lineHeight() + 6,
               HEADER_SUBTEXT);

    for (int gi = 0; gi < GROUP_COUNT; ++gi) {
      const ChoiceGroup& g = choices_.group(gi);
      const GroupLayout& where = layout_[gi];
      const bool focused = gi == focus_;
      if (focused) {
        SDL_Rect bar{MARGIN - 12, where.labelY + 2, 4, text.lineHeight() - 2};
        setColour(renderer, ACCENT);
        SDL_RenderFillRect(renderer, &bar);
      }
      text.draw(g.title, MARGIN, where.labelY, focused ? ACCENT : TEXT);
      // Both sizes bound the loop, so a group whose option count differs from its laid-out boxes
      // draws only the options that have a box.
      for (size_t i = 0; i < g.options.size() && i < where.boxes.size(); ++i) {
        const Choice& option = g.options[i];
        const SDL_Rect& box = where.boxes[i];
        const bool selected = int(i) == g.selected;
        const bool hover = inside(box, mouseX, mouseY);
        // The focus ring is a rounded box 3 pixels larger on each side, painted first, so the
        // selected chip covers all of it except the outer band.
        if (selected && focused) {
          fillRounded(renderer, {box.x - 3, box.y - 3, box.w + 6, box.h + 6}, 10, FOCUS_RING);
        }
        if (selected) {
          fillRounded(renderer, box, 8, hover ? ACCENT_HOVER : ACCENT);
        } else {
          borderedRounded(renderer, box, 8, hover ? CHIP_HOVER : CHIP, BORDER);
        }
        const int tx = box.x + (box.w - text.width(option.label)) / 2;
        const int ty = box.y + (box.h - text.lineHeight()) / 2 - 1;
        text.draw(option.label, tx, ty, selected ? HEADER_TEXT : TEXT);
      }
    }

    // What the display is, so the choices make sense.
    small.draw(choices_.displayNote(), MARGIN, noteY_, MUTED);
    small.draw(
        "Tab: next setting  \xC2\xB7  Arrow keys: choose  \xC2\xB7  Enter: OK  \xC2\xB7  "
        "Esc: cancel",
        MARGIN, hintY_, MUTED);
    SDL_Rect rule{MARGIN, ok_.y - 14, WIDTH - 2 * MARGIN, 1};
    setColour(renderer, BORDER);
    SDL_RenderFillRect(renderer, &rule);

    const bool overCancel = inside(cancel_, mouseX, mouseY);
    borderedRounded(renderer, cancel_, 8, overCancel ? CHIP_HOVER : CHIP, BORDER);
    text.draw("Cancel", cancel_.x + (cancel_.w - text.width("Cancel")) / 2,
              cancel_.y + (cancel_.h - text.lineHeight()) / 2 - 1, TEXT);
    const bool overOk = inside(ok_, mouseX, mouseY);
    fillRounded(renderer, ok_, 8, overOk ? ACCENT_HOVER : ACCENT);
    text.draw("OK", ok_.x + (ok_.w - text.width("OK")) / 2,
              ok_.y + (ok_.h - text.lineHeight()) / 2 - 1, HEADER_TEXT);
  }

  // Handles one event; Ok or Cancelled when the dialog ends, nothing while it goes on.
  std::optional<DialogResult> handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) return DialogResult::Cancelled;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
      return DialogResult::Cancelled;
    }
    if (event.type == SDL_KEYDOWN) {
      const SDL_Keycode key = event.key.keysym.sym;
      const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
      // Left, Right, Home and End act on the focused group; g is a reference, so g.selected is
      // read when the key is handled.
      const ChoiceGroup& g = choices_.group(focus_);
      switch (key) {
        case SDLK_ESCAPE: return DialogResult::Cancelled;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return DialogResult::Ok;
        // Adding GROUP_COUNT - 1 steps back one group without a negative remainder: with three
        // groups, Shift+Tab from group 0 gives (0 + 2) % 3 = 2. Up does the same, and Down steps
        // forward, both wrapping.
        case SDLK_TAB: focus_ = (focus_ + (shift ? GROUP_COUNT - 1 : 1)) % GROUP_COUNT; break;
        case SDLK_UP: focus_ = (focus_ + GROUP_COUNT - 1) % GROUP_COUNT; break;
        case SDLK_DOWN: focus_ = (focus_ + 1) % GROUP_COUNT; break;
        // Left on the first option passes -1, and Right on the last passes the option count;
        // choose() receives these values unchanged.
        case SDLK_LEFT: choices_.choose(focus_, g.selected - 1); break;
        case SDLK_RIGHT: choices_.choose(focus_, g.selected + 1); break;
        case SDLK_HOME: choices_.choose(focus_, 0); break;
        case SDLK_END: choices_.choose(focus_, int(g.options.size()) - 1); break;
        default: break;
      }
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
      const int x = event.button.x, y = event.button.y;
      // The buttons are tested before the chips; clicking a chip also moves keyboard focus to its
      // group.
      if (inside(ok_, x, y)) return DialogResult::Ok;
      if (inside(cancel_, x, y)) return DialogResult::Cancelled;
      for (int gi = 0; gi < GROUP_COUNT; ++gi) {
        const std::vector<SDL_Rect> boxes = layout_[gi].boxes;
        for (size_t i = 0; i < boxes.size(); ++i) {
          if (inside(boxes[i], x, y)) {
            focus_ = gi;
            choices_.choose(gi, int(i));
          }
        }
      }
    }
    // Keys that only move focus or change a choice, and all other events, keep the dialog open.
    return std::nullopt;
  }

  DisplaySettings settings() const { return choices_.settings(); }
  FramePace pace() const { return choices_.pace(); }

 private:
  DialogChoices choices_;
  GroupLayout layout_[GROUP_COUNT];
  int focus_ = RESOLUTION_GROUP;
  SDL_Rect ok_{};
  SDL_Rect cancel_{};
  int noteY_ = 0;
  int hintY_ = 0;
  // Matches the height the window is created with, until layout() replaces it.
  int height_ = 400;

 public:
  int height() const { return height_; }
};

// The answer depends on the LC_CTYPE that setlocale last set, and only these two spellings of the
// codeset name count as UTF-8.
bool characterSetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

const char* configDialogTitle(bool utf8Characters) {
  return utf8Characters ? "Tarnavel 3D \xE2\x80\x93 Display settings"
                        : "Tarnavel 3D - Display settings";
}

// SDL's X11 backend hands the title to XmbTextListToTextProperty, which reads it in the C
// library's character set. A program that never sets its locale runs in the "C" locale, which
// Xlib takes as ISO 8859-1: the three UTF-8 bytes of the dash became three Latin-1 characters
// in WM_NAME ("Tarnavel 3D â" on screen), and the UTF-8 title (_NET_WM_NAME), which
// window managers show first, was not set at all.
bool useUtf8Characters() {
  // Succeeding with the environment's locale is not enough, since that locale's codeset may not be
  // UTF-8.
  if (std::setlocale(LC_CTYPE, "") != nullptr && characterSetIsUtf8()) return true;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && characterSetIsUtf8()) return true;
  // If neither attempt works, LC_CTYPE goes back to "C", so characterSetIsUtf8 later reports false
  // and the title uses the plain hyphen.
  std::setlocale(LC_CTYPE, "C");
  return false;
}

DialogResult showConfigDialog(const DisplaySettings* current, const FramePace& currentPace,
                              DisplaySettings& chosen, FramePace& chosenPace) {
  // Every later path reaches the SDL_QuitSubSystem call at the end; nothing after this returns
  // early.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "config: cannot open the display: %s\n", SDL_GetError());
    return DialogResult::Failed;
  }
  platform::DisplayMode desktop;
  const bool haveDesktop = platform::desktopDisplayMode(desktop);
  Dialog dialog(current, platform::availableDisplayModes(), haveDesktop ? &desktop : nullptr,
                currentPace);

  // The result stays Failed unless the event loop ends it, so a missing renderer or font returns
  // Failed.
  DialogResult result = DialogResult::Failed;
  // The window is created hidden at a guessed height of 400 and shown only after layout() has
  // measured the content.
  SDL_Window* window = SDL_CreateWindow(configDialogTitle(characterSetIsUtf8()),
                                        SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH, 400,
                                        SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (renderer == nullptr) {
    std::fprintf(stderr, "config: cannot show the dialog: %s\n", SDL_GetError());
  } else {
    const std::string regular = fonts::findSansFont(false);
    const std::string bold = fonts::findSansFont(true);
    // The three renderers live inside this block, so their textures are destroyed before the
    // renderer is destroyed below.
    TextRenderer title(renderer, bold, 30.0f);
    TextRenderer text(renderer, regular, 17.0f);
    TextRenderer small(renderer, regular, 14.0f);
    if (!title.ok() || !text.ok() || !small.ok()) {
      std::fprintf(stderr,
                   "config: no usable font (install fonts-dejavu-core), or use --resolution, "
                   "--depth and --refresh\n");
    } else {
      // The window fits its content: the resolutions may take two rows.
      dialog.layout(text);
      SDL_SetWindowSize(window, WIDTH, dialog.height());
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      SDL_ShowWindow(window);
      SDL_RaiseWindow(window);
      int mouseX = -1, mouseY = -1;
      // Every wake repaints: after an event, and now and then without one, which keeps an
      // uncovered window correct.
      for (;;) {
        dialog.draw(renderer, title, text, small, mouseX, mouseY);
        SDL_RenderPresent(renderer);
        SDL_Event event;
        // A timeout returns 0, which skips handling and goes straight to the half-second repaint.
        if (SDL_WaitEventTimeout(&event, 500) == 0) continue;
        // Motion is recorded before handle() so the next frame's hover colours follow the pointer.
        if (event.type == SDL_MOUSEMOTION) {
          mouseX = event.motion.x;
          mouseY = event.motion.y;
        }
        if (const std::optional<DialogResult> end = dialog.handle(event)) {
          result = *end;
          break;
        }
        // Rebuilds the boxes from the groups' current options after each event that leaves the
        // dialog open.
        dialog.layout(text);
      }
    }
  }
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // dialog outlives SDL. Its choices are copied out only on Ok; on Cancelled or Failed, chosen and
  // chosenPace keep the caller's values.
  if (result == DialogResult::Ok) {
    chosen = dialog.settings();
    chosenPace = dialog.pace();
  }
  return result;
}
