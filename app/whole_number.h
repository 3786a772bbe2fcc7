// Reading a whole number as a player types it on a command line or in a settings file.
#pragma once

#include <cctype>
#include <string>

// Reads `text` as a plain decimal number (digits only: no sign, no spaces, no leading "+") within
// min..max, where max has at most nine digits. False, leaving `value` alone, for anything else,
// however long (it never overflows).
inline bool parseWholeNumber(const std::string& text, int min, int max, int& value) {
  const size_t maxDigits = std::to_string(max).size();
  if (text.empty() || text.size() > maxDigits) return false;
  int number = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    number = number * 10 + (c - '0');
  }
  if (number < min || number > max) return false;
  value = number;
  return true;
}
