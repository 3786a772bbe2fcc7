// The configuration program on Windows: chooses the game's display mode and frame rate in a
// dialog box (the resource IDD_CONFIG in config.rc) and writes the player's "QVX.cfg" and
// "Options.cfg", in %LOCALAPPDATA%\Tarnavel (platform/folders.h). The game launches it, with no
// arguments, through ShellExecuteEx when QVX.cfg is missing.
//
//   config.exe                     the dialog (OK writes both files, Cancel neither)
//   config.exe --resolution ... / --max-fps ... / --list / --version / --help
//                                  the command line of every system (config_command_line.h)
//
// A program of the Windows subsystem, so the game's launch opens no console window; run from a
// console, it writes its output there.
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/options_file.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/folders.h"
#include "tools/config/config_command_line.h"
#include "tools/config/dialog_choices.h"
#include "tools/config/settings_writer.h"
#include "tools/config/win32/config_resource.h"

namespace {

// The dialog's state, owned by runDialog and reached from the dialog procedure.
struct DialogState {
  DialogChoices choices;
  HFONT headingFont = nullptr;
  int ending = 0;  // IDOK or IDCANCEL once the player has decided
};

// The choices' labels are UTF-8 ("1024 × 768"); the controls take UTF-16.
std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring text(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
  return text;
}

constexpr int GROUP_CONTROLS[CHOICE_GROUP_COUNT] = {IDC_RESOLUTION, IDC_DEPTH, IDC_RATE,
                                                    IDC_FRAME_RATE};

// Lists a group's options in its drop-down list and selects the chosen one.
void fillGroup(HWND dialog, const DialogChoices& choices, int group) {
  const HWND list = GetDlgItem(dialog, GROUP_CONTROLS[group]);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  const ChoiceGroup& g = choices.group(group);
  for (const Choice& option : g.options) {
    SendMessageW(list, CB_ADDSTRING, 0, LPARAM(wide(option.label).c_str()));
  }
  SendMessageW(list, CB_SETCURSEL, WPARAM(g.selected), 0);
}

// The game's name in the dialog's own font, bold and larger.
HFONT makeHeadingFont(HWND dialog) {
  const HFONT dialogFont = HFONT(SendMessageW(dialog, WM_GETFONT, 0, 0));
  LOGFONTW font{};
  if (dialogFont == nullptr || GetObjectW(dialogFont, sizeof font, &font) == 0) return nullptr;
  font.lfHeight = font.lfHeight * 7 / 4;
  font.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&font);
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<DialogState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(state));
      for (int group = 0; group < CHOICE_GROUP_COUNT; ++group) {
        fillGroup(dialog, state->choices, group);
      }
      SetDlgItemTextW(dialog, IDC_NOTE, wide(state->choices.displayNote()).c_str());
      state->headingFont = makeHeadingFont(dialog);
      if (state->headingFont != nullptr) {
        SendDlgItemMessageW(dialog, IDC_HEADING, WM_SETFONT, WPARAM(state->headingFont), FALSE);
      }
      // The game's icon on the dialog's title bar and task-bar button (shared: never freed).
      const HINSTANCE instance = GetModuleHandleW(nullptr);
      for (const auto& [which, metric] :
           {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}}) {
        const int size = GetSystemMetrics(metric);
        const HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(IDI_GAME), IMAGE_ICON, size, size,
                                       LR_SHARED);
        if (icon != nullptr) SendMessageW(dialog, WM_SETICON, which, LPARAM(icon));
      }
      // Started by the game before its window exists, the dialog is what the player sees.
      SetForegroundWindow(dialog);
      return TRUE;  // the focus goes to the first control, the resolutions
    }
    case WM_COMMAND: {
      const int control = LOWORD(wParam);
      if (HIWORD(wParam) == CBN_SELCHANGE && state != nullptr) {
        for (int group = 0; group < CHOICE_GROUP_COUNT; ++group) {
          if (GROUP_CONTROLS[group] != control) continue;
          const LRESULT position = SendDlgItemMessageW(dialog, control, CB_GETCURSEL, 0, 0);
          if (position != CB_ERR) state->choices.choose(group, int(position));
          // A new resolution has rates of its own.
          if (group == RESOLUTION_GROUP) fillGroup(dialog, state->choices, RATE_GROUP);
        }
        return TRUE;
      }
      // Enter presses OK, the default button; Escape, Alt+F4 and the close box give IDCANCEL.
      if ((control == IDOK || control == IDCANCEL) && state != nullptr) {
        state->ending = control;
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      if (state != nullptr && state->headingFont != nullptr) {
        DeleteObject(state->headingFont);
        state->headingFont = nullptr;
      }
      return FALSE;
    default: return FALSE;
  }
}

int runDialog() {
  DisplaySettings current;
  const bool haveCurrent = readCurrentSettings(platform::settingsFile(SETTINGS_FILE_NAME), current);
  // A faulty options file offers its default; OK then writes a clean one.
  const FramePace currentPace = readOptionsFile(platform::settingsFile(OPTIONS_FILE_NAME)).pace;
  platform::DisplayMode desktop;
  const bool haveDesktop = platform::desktopDisplayMode(desktop);
  DialogState state{DialogChoices(haveCurrent ? &current : nullptr,
                                  platform::availableDisplayModes(),
                                  haveDesktop ? &desktop : nullptr, currentPace)};
  // A modeless dialog box with a loop of its own, so that Alt+F4 closes it whichever control has
  // the focus: Wine's drop-down lists keep Alt+F4 to themselves.
  const HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CONFIG),
                                         nullptr, dialogProcedure, LPARAM(&state));
  if (dialog == nullptr) {
    std::fprintf(stderr,
                 "config: cannot show the dialog (error %lu); use --resolution, --depth and "
                 "--refresh (see --help)\n",
                 GetLastError());
    return CONFIG_EXIT_NO_DIALOG;
  }
  ShowWindow(dialog, SW_SHOWNORMAL);
  MSG message{};
  int status = CONFIG_EXIT_CANCELLED;
  while (state.ending == 0) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;  // WM_QUIT (the session ends), or no queue: cancelled
    if (message.message == WM_SYSKEYDOWN && message.wParam == VK_F4) {
      SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      continue;
    }
    if (!IsDialogMessageW(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (state.ending == IDOK) {
      // The player sees why the file could not be written and may choose again or cancel.
      std::string error;
      status = writeChosenSettings(state.choices.settings(), &error);
      if (status == CONFIG_EXIT_WRITTEN) status = writeChosenPace(state.choices.pace(), &error);
      if (status != CONFIG_EXIT_WRITTEN) {
        MessageBoxW(dialog, wide("The settings could not be saved.\n\n" + error).c_str(),
                    L"Settings not saved", MB_OK | MB_ICONERROR);
        state.ending = 0;
        status = CONFIG_EXIT_CANCELLED;
      }
    }
  }
  // The game that started this dialog comes forward next: Windows lets a program take the
  // foreground only when it had the last input or the one that had it allows it, and the player's
  // last input was here. Without this the game may open behind Explorer.
  AllowSetForegroundWindow(ASFW_ANY);
  DestroyWindow(dialog);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return runDialog();
  platform::useParentConsole();
  // Windows always has a desktop whose modes EnumDisplaySettings can tell.
  const int status = runConfigCommandLine(argc, argv, true);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}
