// Bitmap conversion on Windows is the system's: GDI sets the source into a 24-bit DIB section
// (SetDIBits) and the rows are copied out from there. What GDI is handed is checked first and
// built so that it cannot read past anything: GDI trusts its headers, and a bitmap file is
// outside input.
#include "platform/windows/dib_conversion_win32.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "platform/little_endian.h"

#include "platform/windows/windows_internal.h"

namespace platform::win32 {
namespace {

std::atomic<bool> gdiEngine{true};

// The source as GDI reads it: an info header and a full 256-entry colour table.
struct SourceInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// Whether `rows` rows of `width` pixels fit the target, as the portable engine asks.
bool targetHolds(int32_t width, int32_t rows, const Dib24Target& target) {
  if (target.pixels == nullptr) return false;
  const size_t rowBytes = size_t(uint32_t(width)) * 3;
  size_t body = 0;
  size_t total = 0;
  return target.rowStride >= rowBytes &&
         !__builtin_mul_overflow(target.rowStride, size_t(rows - 1), &body) &&
         !__builtin_add_overflow(body, rowBytes, &total) && total <= target.size;
}

// The descriptor's header, and its colour table copied into all 256 entries: the entries it
// names and carries, black after them, so GDI never reads a table entry the descriptor does not
// hold and an index past the table gives black, as in the portable engine.
void makeSourceInfo(const uint8_t* descriptor, size_t descriptorSize, SourceInfo& info) {
  std::memset(&info, 0, sizeof info);
  std::memcpy(&info.header, descriptor, DIB_INFO_HEADER_BYTES);
  const int bits = info.header.biBitCount;
  info.header.biClrImportant = 0;
  if (bits > 8) {
    info.header.biClrUsed = 0;
    return;
  }
  size_t count = readU32(descriptor + DIB_COLOURS_USED);
  if (count == 0) count = size_t{1} << bits;
  const size_t carried = (descriptorSize - DIB_INFO_HEADER_BYTES) / DIB_COLOUR_ENTRY_BYTES;
  if (count > carried) count = carried;
  if (count > 256) count = 256;
  std::memcpy(info.colours, descriptor + DIB_INFO_HEADER_BYTES, count * DIB_COLOUR_ENTRY_BYTES);
  info.header.biClrUsed = uint32_t{1} << bits;
}

// A run-length stream rebuilt from its whole codes and closed with an end-of-picture code, so
// that GDI stops inside it however the file ends. Where the bytes end inside a literal, the
// pixels that are there become runs of one pixel, as the portable engine draws them; a delta
// cut short ends the picture. Returns the stream's length, 0 when memory runs out.
size_t closedRleStream(const uint8_t* bits, size_t size, bool nibbles,
                       std::unique_ptr<uint8_t[]>& out) {
  // Worst case: a cut literal of n bytes gives 2n pixels of 2 bytes each (RLE4).
  const size_t capacity = 4 * size + 4;
  out.reset(new (std::nothrow) uint8_t[capacity]);
  if (out == nullptr) return 0;
  uint8_t* o = out.get();
  size_t n = 0;
  size_t p = 0;
  while (p + 2 <= size) {
    const unsigned count = bits[p];
    const unsigned code = bits[p + 1];
    if (count > 0 || code == 0) {  // a run or an end of row
      o[n++] = uint8_t(count);
      o[n++] = uint8_t(code);
      p += 2;
    } else if (code == 1) {
      break;
    } else if (code == 2) {
      if (p + 4 > size) break;
      std::memcpy(o + n, bits + p, 4);
      n += 4;
      p += 4;
    } else {
      p += 2;
      const size_t bytes = nibbles ? (code + 1) / 2 : code;
      if (size - p >= bytes) {
        o[n++] = 0;
        o[n++] = uint8_t(code);
        std::memcpy(o + n, bits + p, bytes);
        n += bytes;
        if (bytes & 1) o[n++] = 0;  // the pad byte, which the file may lack at its very end
        p += (bytes + 1) & ~size_t{1};
        continue;
      }
      for (unsigned i = 0; i < code; ++i) {
        const size_t at = nibbles ? i / 2 : i;
        if (at >= size - p) break;
        const unsigned index = nibbles ? ((i & 1) ? (bits[p + at] & 0x0F) : (bits[p + at] >> 4))
                                       : bits[p + at];
        o[n++] = 1;
        o[n++] = uint8_t(nibbles ? index << 4 : index);
      }
      break;
    }
  }
  o[n++] = 0;
  o[n++] = 1;
  return n;
}

// Frees what GDI was given when the conversion ends, however it ends.
struct GdiObjects {
  HDC dc = nullptr;
  HBITMAP section = nullptr;
  ~GdiObjects() {
    if (section != nullptr) DeleteObject(section);
    if (dc != nullptr) DeleteDC(dc);
  }
};

// The pixel data as GDI is handed it: the file's own bytes where they are whole, else a copy of
// this file's making (`owned`) that GDI cannot read past. Uncompressed rows are padded out to
// their full length, since the checks let the last row go without its alignment bytes and GDI
// reads whole rows; a run-length stream is closed (closedRleStream). Returns the data and sets
// `size` to its length; null when memory runs out.
const uint8_t* gdiSource(const uint8_t* bits, size_t bitsSize, const SourceInfo& info,
                         int32_t width, int32_t rows, std::unique_ptr<uint8_t[]>& owned,
                         size_t& size) {
  if (info.header.biCompression != BI_RGB) {
    size = closedRleStream(bits, bitsSize, info.header.biCompression == BI_RLE4, owned);
    return size == 0 ? nullptr : owned.get();
  }
  const size_t stride = (size_t(uint32_t(width)) * info.header.biBitCount + 31) / 32 * 4;
  size = stride * size_t(rows);
  if (bitsSize >= size) return bits;
  owned.reset(new (std::nothrow) uint8_t[size]);
  if (owned == nullptr) return nullptr;
  std::memcpy(owned.get(), bits, bitsSize);
  std::memset(owned.get() + bitsSize, 0, size - bitsSize);
  return owned.get();
}

// A 24-bit DIB section of `width` x `rows`, bottom row first as the target, with the source set
// into it by GDI (SetDIBits). Returns the section's pixels, null when GDI fails; `gdi` holds
// what to free.
const uint8_t* setIntoSection(const SourceInfo& info, const uint8_t* source, int32_t width,
                              int32_t rows, GdiObjects& gdi) {
  BITMAPINFO sectionInfo{};
  sectionInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  sectionInfo.bmiHeader.biWidth = width;
  sectionInfo.bmiHeader.biHeight = rows;
  sectionInfo.bmiHeader.biPlanes = 1;
  sectionInfo.bmiHeader.biBitCount = 24;
  sectionInfo.bmiHeader.biCompression = BI_RGB;
  gdi.dc = CreateCompatibleDC(nullptr);
  if (gdi.dc == nullptr) return nullptr;
  void* sectionBits = nullptr;
  gdi.section = CreateDIBSection(gdi.dc, &sectionInfo, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
  if (gdi.section == nullptr || sectionBits == nullptr) return nullptr;
  // A fresh section is black, which is where a run-length picture starts.
  if (SetDIBits(gdi.dc, gdi.section, 0, UINT(rows), source,
                reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS) == 0) {
    return nullptr;
  }
  GdiFlush();
  return static_cast<const uint8_t*>(sectionBits);
}

// Copies the section's rows into the target, swapping GDI's blue-green-red order for the
// target's red first where it asks.
void copyRowsOut(const uint8_t* section, int32_t width, int32_t rows, const Dib24Target& target) {
  const size_t sectionStride = dib24RowStride(width);
  const size_t rowBytes = size_t(uint32_t(width)) * 3;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* from = section + size_t(y) * sectionStride;
    uint8_t* to = target.pixels + size_t(y) * target.rowStride;
    if (!target.redFirst) {
      std::memcpy(to, from, rowBytes);
      continue;
    }
    for (size_t x = 0; x < rowBytes; x += 3) {
      to[x] = from[x + 2];
      to[x + 1] = from[x + 1];
      to[x + 2] = from[x];
    }
  }
}

}  // namespace

int gdiConvertDibTo24(const uint8_t* descriptor, size_t descriptorSize, const uint8_t* bits,
                      size_t bitsSize, const Dib24Target& target) {
  if (bits == nullptr) bitsSize = 0;
  // The portable engine's checks of the header and, uncompressed, of the amount of pixel data.
  if (!dibSourceConvertible(descriptor, descriptorSize, bitsSize)) return 0;
  const int32_t width = static_cast<int32_t>(readU32(descriptor + DIB_WIDTH));
  const int32_t height = static_cast<int32_t>(readU32(descriptor + DIB_HEIGHT));
  const int32_t rows = height < 0 ? -height : height;
  if (!targetHolds(width, rows, target)) return 0;

  SourceInfo info;
  makeSourceInfo(descriptor, descriptorSize, info);
  std::unique_ptr<uint8_t[]> owned;
  size_t sourceSize = 0;
  const uint8_t* source = gdiSource(bits, bitsSize, info, width, rows, owned, sourceSize);
  if (source == nullptr) return 0;
  info.header.biSizeImage = static_cast<DWORD>(sourceSize);

  GdiObjects gdi;
  const uint8_t* section = setIntoSection(info, source, width, rows, gdi);
  if (section == nullptr) return 0;
  copyRowsOut(section, width, rows, target);
  return rows;
}

void useGdiDibConversion(bool gdi) { gdiEngine.store(gdi); }

}  // namespace platform::win32

namespace platform {

int convertDibTo24(const uint8_t* descriptor, size_t descriptorSize, const uint8_t* bits,
                   size_t bitsSize, const Dib24Target& target) {
  if (win32::gdiEngine.load()) {
    return win32::gdiConvertDibTo24(descriptor, descriptorSize, bits, bitsSize, target);
  }
  return portableConvertDibTo24(descriptor, descriptorSize, bits, bitsSize, target);
}

}  // namespace platform
