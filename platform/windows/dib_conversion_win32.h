// Internal to the Windows builds: bitmap conversion through GDI, and the choice of engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dib_conversion.h"

namespace platform::win32 {

// convertDibTo24 through GDI: the source is checked as dibSourceConvertible checks it, made
// safe to hand over (a colour table of 256 entries, uncompressed rows padded out to their full
// length, a run-length stream cut after its last whole code and closed with an end-of-picture
// code), set into a 24-bit DIB section with SetDIBits and copied out row by row. GDI is given
// only memory of this file's own making or bytes the checks proved are there. The same contract
// as convertDibTo24. Any thread.
int gdiConvertDibTo24(const uint8_t* descriptor, size_t descriptorSize, const uint8_t* bits,
                      size_t bitsSize, const Dib24Target& target);

// Which engine convertDibTo24 uses: GDI (true, the default) or the portable one. For the tests
// that compare the two through the decoder. Any thread.
void useGdiDibConversion(bool gdi);

}  // namespace platform::win32
