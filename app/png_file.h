// Writing a picture as a PNG file: the game's F12 screenshots and the offscreen tools' pictures
// (snapshot, preview, the icon) go through this one encoder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Writes `pixels` (rows of width x channels bytes, 3 = RGB or 4 = RGBA, tightly packed) to `path`
// as PNG; with `bottomRowFirst` the rows are OpenGL's, bottom to top, and the file is upright.
// The file is opened by its path as the system names files (UTF-16 on Windows), so any name
// the file system takes will do. False when the picture is empty or has too few pixels for its
// size, or the file cannot be written (errno then says why). Any thread, one picture at a time.
bool writePngFile(const std::filesystem::path& path, int width, int height, int channels,
                  const std::vector<uint8_t>& pixels, bool bottomRowFirst);
