// Modal message boxes.
#pragma once

namespace platform {

enum class MessageIcon { None, Information, Error };

// Shows a modal box with an OK button and waits until it is closed. The same text is always
// written to standard error as "TITLE: TEXT". With no display, only the standard-error line.
// Main thread only.
void showMessageBox(const char* text, const char* title, MessageIcon icon);

}  // namespace platform
