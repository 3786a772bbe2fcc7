#include "model/dib_decoder.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/dialogs.h"
#include "platform/dib_conversion.h"
#include "platform/files.h"
#include "platform/little_endian.h"

namespace {

constexpr size_t FILE_HEADER_BYTES = 14;
constexpr size_t CORE_HEADER_BYTES = 12;
constexpr size_t INFO_HEADER_BYTES = 40;

using platform::readU16;
using platform::readU32;
using platform::writeU16;
using platform::writeU32;

size_t coloursForDepth(unsigned bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Where a DIB's parts lie in its bytes, and what its bitmap header says about the colour table.
struct DibLayout {
  bool fileHeader;        // starts with "BM" and a 14-byte file header
  const uint8_t* header;  // the bitmap header
  bool core;              // a 12-byte core header rather than a 40-byte info header
  unsigned bitsPerPixel;
  size_t colourCount;  // entries in the colour table
  size_t tableStart;   // offset of the colour table
  size_t pixelStart;   // offset of the pixel data
};

// The optional file header, then a bitmap header of a size the decoder knows, wholly inside
// the bytes.
DibError findBitmapHeader(const uint8_t* bytes, size_t size, DibLayout& layout) {
  layout.fileHeader = size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
  const size_t header = layout.fileHeader ? FILE_HEADER_BYTES : 0;
  if (size < header + 4) return DibError::UnknownFormat;
  const uint32_t headerSize = readU32(bytes + header);
  if ((headerSize != CORE_HEADER_BYTES && headerSize != INFO_HEADER_BYTES) ||
      size - header < headerSize) {
    return DibError::UnknownFormat;
  }
  layout.header = bytes + header;
  layout.core = headerSize == CORE_HEADER_BYTES;
  layout.tableStart = header + headerSize;
  return DibError::None;
}

// The colour count follows from the bits per pixel unless an info header's colours-used field,
// taken as a 16-bit value, gives it.
void countColours(DibLayout& layout) {
  const uint8_t* h = layout.header;
  // The core header keeps its bits per pixel at offset 10; the info header as the descriptor.
  layout.bitsPerPixel = readU16(h + (layout.core ? 10 : platform::DIB_BITS_PER_PIXEL));
  layout.colourCount = coloursForDepth(layout.bitsPerPixel);
  const size_t coloursUsed = layout.core ? 0 : (readU32(h + platform::DIB_COLOURS_USED) & 0xFFFF);
  if (coloursUsed != 0) layout.colourCount = coloursUsed;
}

// The colour table must lie inside the file, and so must the start of the pixels: the file
// header's offset, or right after the table without one.
DibError placeTableAndPixels(const uint8_t* bytes, size_t size, DibLayout& layout) {
  const size_t entryBytes = layout.core ? 3 : 4;
  if ((size - layout.tableStart) / entryBytes < layout.colourCount) {
    return DibError::ConversionFailed;
  }
  const size_t tableEnd = layout.tableStart + layout.colourCount * entryBytes;
  layout.pixelStart = layout.fileHeader ? readU32(bytes + 10) : tableEnd;
  if (layout.pixelStart > size) return DibError::ConversionFailed;
  return DibError::None;
}

// A core header widened to an info header, its 3-byte colour entries to 4 bytes.
void widenCoreHeader(const uint8_t* bytes, const DibLayout& layout, uint8_t* d) {
  const uint8_t* h = layout.header;
  const size_t count = layout.colourCount;
  std::memset(d, 0, INFO_HEADER_BYTES);
  writeU32(d + platform::DIB_HEADER_SIZE, INFO_HEADER_BYTES);
  writeU32(d + platform::DIB_WIDTH, readU16(h + 4));
  writeU32(d + platform::DIB_HEIGHT, readU16(h + 6));
  writeU16(d + platform::DIB_PLANES, readU16(h + 8));
  writeU16(d + platform::DIB_BITS_PER_PIXEL, readU16(h + 10));
  writeU32(d + platform::DIB_COLOURS_USED, static_cast<uint32_t>(count));
  writeU32(d + platform::DIB_COLOURS_IMPORTANT, static_cast<uint32_t>(count));
  const uint8_t* entry = bytes + layout.tableStart;
  for (size_t i = 0; i < count; ++i, entry += 3) {
    uint8_t* to = d + INFO_HEADER_BYTES + 4 * i;
    to[0] = entry[0];
    to[1] = entry[1];
    to[2] = entry[2];
    to[3] = 0;
  }
}

// An image size of 0 is worked out from the width, height and depth; colours used of 0 becomes
// the colour count.
void fillDescriptorDefaults(const DibLayout& layout, uint8_t* d) {
  const int32_t width = static_cast<int32_t>(readU32(d + platform::DIB_WIDTH));
  const int32_t height = static_cast<int32_t>(readU32(d + platform::DIB_HEIGHT));
  if (readU32(d + platform::DIB_IMAGE_SIZE) == 0) {
    const uint64_t rowBytes = (uint64_t(layout.bitsPerPixel) * uint32_t(width > 0 ? width : 0) +
                               7) /
                              8;
    writeU32(d + platform::DIB_IMAGE_SIZE,
             static_cast<uint32_t>(rowBytes * uint32_t(height < 0 ? -int64_t{height} : height)));
  }
  if (readU32(d + platform::DIB_COLOURS_USED) == 0) {
    writeU32(d + platform::DIB_COLOURS_USED, static_cast<uint32_t>(layout.colourCount));
  }
}

// What the conversion engine reads: one info header and colourCount 4-byte colour entries,
// whatever the file's header. Null, with the reason, when memory runs out.
std::unique_ptr<uint8_t[]> makeDescriptor(const uint8_t* bytes, const DibLayout& layout,
                                          size_t& descriptorSize, DibError& error) {
  descriptorSize = INFO_HEADER_BYTES + 4 * layout.colourCount;
  std::unique_ptr<uint8_t[]> descriptor(new (std::nothrow) uint8_t[descriptorSize]);
  if (descriptor == nullptr) {
    error = DibError::OutOfMemory;
    return nullptr;
  }
  if (layout.core) {
    widenCoreHeader(bytes, layout, descriptor.get());
  } else {
    std::memcpy(descriptor.get(), layout.header, descriptorSize);
  }
  fillDescriptorDefaults(layout, descriptor.get());
  return descriptor;
}

// Converts the pixels straight into the output rows, red first and tightly packed: the same
// bytes the 24-bit section and its copying pass would give, in one pass. Refuses, before any
// allocation, pixels the engine cannot convert and pictures larger than DIB_MAX_PIXELS.
RgbImage* convertToRgb(const uint8_t* descriptor, size_t descriptorSize, const uint8_t* pixels,
                       size_t pixelBytes, DibError& error) {
  if (!platform::dibSourceConvertible(descriptor, descriptorSize, pixelBytes)) {
    error = DibError::ConversionFailed;
    return nullptr;
  }
  const int32_t width = static_cast<int32_t>(readU32(descriptor + platform::DIB_WIDTH));
  const int32_t height = static_cast<int32_t>(readU32(descriptor + platform::DIB_HEIGHT));
  const int64_t rows = height < 0 ? -int64_t{height} : height;
  if (int64_t{width} * rows > DIB_MAX_PIXELS) {
    error = DibError::OutOfMemory;
    return nullptr;
  }
  const size_t outputBytes = size_t(width) * size_t(rows) * 3;
  uint8_t* output = new (std::nothrow) uint8_t[outputBytes];
  if (output == nullptr) {
    error = DibError::OutOfMemory;
    return nullptr;
  }
  platform::Dib24Target target;
  target.pixels = output;
  target.size = outputBytes;
  target.rowStride = size_t(width) * 3;
  target.redFirst = true;
  if (platform::convertDibTo24(descriptor, descriptorSize, pixels, pixelBytes, target) == 0) {
    delete[] output;
    error = DibError::ConversionFailed;
    return nullptr;
  }
  RgbImage* image = new (std::nothrow) RgbImage{width, static_cast<int32_t>(rows), output};
  if (image == nullptr) {
    delete[] output;
    error = DibError::OutOfMemory;
  }
  return image;
}

}  // namespace

const char* dibErrorMessage(DibError error) {
  switch (error) {
    case DibError::OutOfMemory: return "Out of memory.";
    case DibError::UnknownFormat: return "Unknown DIB file format.";
    case DibError::ConversionFailed: return "Image file conversion error.";
    case DibError::None: break;
  }
  return nullptr;
}

RgbImage* decodeDib(const uint8_t* bytes, size_t size, DibError& error) {
  error = DibError::None;
  if (bytes == nullptr) size = 0;
  DibLayout layout{};
  error = findBitmapHeader(bytes, size, layout);
  if (error != DibError::None) return nullptr;
  countColours(layout);
  error = placeTableAndPixels(bytes, size, layout);
  if (error != DibError::None) return nullptr;
  size_t descriptorSize = 0;
  const std::unique_ptr<uint8_t[]> descriptor = makeDescriptor(bytes, layout, descriptorSize,
                                                               error);
  if (descriptor == nullptr) return nullptr;
  return convertToRgb(descriptor.get(), descriptorSize, bytes + layout.pixelStart,
                      size - layout.pixelStart, error);
}

RgbImage* loadDibImage(const char* path) {
  const platform::MappedFile file(platform::nativePath(path).c_str());
  if (!file.isOpen()) {
    const std::string text = std::string("Failed to open DIB file ") +
                             (path != nullptr ? path : "") + ".\n";
    platform::showMessageBox(text.c_str(), "Error", platform::MessageIcon::None);
    return nullptr;
  }
  DibError error = DibError::None;
  RgbImage* image = decodeDib(file.data(), file.size(), error);
  if (image == nullptr) {
    platform::showMessageBox(dibErrorMessage(error), "Error", platform::MessageIcon::None);
  }
  return image;
}
