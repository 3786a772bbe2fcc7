// A POSIX system has no bitmap converter of its own: it converts with the portable engine.
// Windows converts through GDI (windows/dib_conversion_win32.cpp).
#include "platform/dib_conversion.h"

namespace platform {

int convertDibTo24(const uint8_t* descriptor, size_t descriptorSize, const uint8_t* bits,
                   size_t bitsSize, const Dib24Target& target) {
  return portableConvertDibTo24(descriptor, descriptorSize, bits, bitsSize, target);
}

}  // namespace platform
