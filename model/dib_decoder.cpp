#include "model/dib_decoder.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/dialogs.h"
#include "platform/dib_conversion.h"
#include "platform/files.h"

namespace {

constexpr size_t FILE_HEADER_BYTES = 14;
constexpr size_t CORE_HEADER_BYTES = 12;
constexpr size_t INFO_HEADER_BYTES = 40;

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t readU32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void writeU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void writeU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

size_t coloursForDepth(unsigned bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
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

  // The optional file header gives where the pixels start; the bitmap header follows it.
  const bool fileHeader = size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
  const size_t header = fileHeader ? FILE_HEADER_BYTES : 0;
  if (size < header + 4) {
    error = DibError::UnknownFormat;
    return nullptr;
  }
  const uint32_t headerSize = readU32(bytes + header);
  if ((headerSize != CORE_HEADER_BYTES && headerSize != INFO_HEADER_BYTES) ||
      size - header < headerSize) {
    error = DibError::UnknownFormat;
    return nullptr;
  }
  const uint8_t* h = bytes + header;
  const bool core = headerSize == CORE_HEADER_BYTES;
  // The core header keeps its bits per pixel at offset 10; the info header as the descriptor.
  const unsigned bitsPerPixel = readU16(h + (core ? 10 : platform::DIB_BITS_PER_PIXEL));
  size_t count = coloursForDepth(bitsPerPixel);
  // Colours used counts only as a 16-bit value.
  const size_t coloursUsed = core ? 0 : (readU32(h + platform::DIB_COLOURS_USED) & 0xFFFF);
  if (coloursUsed != 0) count = coloursUsed;

  // The colour table must lie inside the file.
  const size_t entryBytes = core ? 3 : 4;
  const size_t tableStart = header + headerSize;
  if ((size - tableStart) / entryBytes < count) {
    error = DibError::ConversionFailed;
    return nullptr;
  }
  const size_t tableEnd = tableStart + count * entryBytes;
  const size_t pixelStart = fileHeader ? readU32(bytes + 10) : tableEnd;
  if (pixelStart > size) {
    error = DibError::ConversionFailed;
    return nullptr;
  }

  // One info header and count 4-byte colour entries, whatever the file's header.
  const size_t descriptorSize = INFO_HEADER_BYTES + 4 * count;
  const std::unique_ptr<uint8_t[]> descriptor(new (std::nothrow) uint8_t[descriptorSize]);
  if (descriptor == nullptr) {
    error = DibError::OutOfMemory;
    return nullptr;
  }
  uint8_t* d = descriptor.get();
  if (core) {
    std::memset(d, 0, INFO_HEADER_BYTES);
    writeU32(d + platform::DIB_HEADER_SIZE, INFO_HEADER_BYTES);
    writeU32(d + platform::DIB_WIDTH, readU16(h + 4));
    writeU32(d + platform::DIB_HEIGHT, readU16(h + 6));
    writeU16(d + platform::DIB_PLANES, readU16(h + 8));
    writeU16(d + platform::DIB_BITS_PER_PIXEL, readU16(h + 10));
    writeU32(d + platform::DIB_COLOURS_USED, static_cast<uint32_t>(count));
    writeU32(d + platform::DIB_COLOURS_IMPORTANT, static_cast<uint32_t>(count));
    const uint8_t* entry = bytes + tableStart;
    for (size_t i = 0; i < count; ++i, entry += 3) {
      uint8_t* to = d + INFO_HEADER_BYTES + 4 * i;
      to[0] = entry[0];
      to[1] = entry[1];
      to[2] = entry[2];
      to[3] = 0;
    }
  } else {
    std::memcpy(d, h, INFO_HEADER_BYTES + 4 * count);
  }
  const int32_t width = static_cast<int32_t>(readU32(d + platform::DIB_WIDTH));
  const int32_t height = static_cast<int32_t>(readU32(d + platform::DIB_HEIGHT));
  if (readU32(d + platform::DIB_IMAGE_SIZE) == 0) {
    const uint64_t rowBytes = (uint64_t(bitsPerPixel) * uint32_t(width > 0 ? width : 0) + 7) / 8;
    writeU32(d + platform::DIB_IMAGE_SIZE,
             static_cast<uint32_t>(rowBytes * uint32_t(height < 0 ? -int64_t{height} : height)));
  }
  if (readU32(d + platform::DIB_COLOURS_USED) == 0) {
    writeU32(d + platform::DIB_COLOURS_USED, static_cast<uint32_t>(count));
  }

  const uint8_t* pixels = bytes + pixelStart;
  const size_t pixelBytes = size - pixelStart;
  if (!platform::dibSourceConvertible(d, descriptorSize, pixelBytes)) {
    error = DibError::ConversionFailed;
    return nullptr;
  }
  const int64_t rows = height < 0 ? -int64_t{height} : height;
  if (int64_t{width} * rows > DIB_MAX_PIXELS) {
    error = DibError::OutOfMemory;
    return nullptr;
  }

  // The conversion writes straight into the output rows, red first and tightly packed: the
  // same bytes the 24-bit section and its copying pass would give, in one pass.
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
  if (platform::convertDibTo24(d, descriptorSize, pixels, pixelBytes, target) == 0) {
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

RgbImage* loadDibImage(const char* path) {
  const platform::MappedFile file(platform::nativePath(path).c_str());
  if (!file.isOpen()) {
    const std::string text =
        std::string("Failed to open DIB file ") + (path != nullptr ? path : "") + ".\n";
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
