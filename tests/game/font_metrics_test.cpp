// data/Font.txt, the glyph file the asset generator writes and the overlay reads: what the game
// writes it reads back unchanged, and a wrong file is refused with the line that is wrong.
#include "game/font_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A well-formed metrics file: a 64x64 atlas, every glyph the same 4x6 box.
std::string goodMetrics() {
  std::string text = "# comment\natlas 64 64 8 6.5\n";
  for (int code = 32; code < 127; ++code) {
    text += "glyph " + std::to_string(code) + " 0 0 4 6 0.5 -6 5\n";
  }
  return text;
}

// Replaces only the first match; when `from` is not found the text comes back unchanged, so a
// mistyped case would parse as good and fail its error check rather than pass unnoticed.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct MetricsCase {
  const char* name;
  std::string text;
  const char* error;  // the start of the message; null: accepted
};

std::vector<MetricsCase> metricsCases() {
  const std::string good = goodMetrics();
  return {
      {"Good", good, nullptr},
      {"NoAtlasLine", replaced(good, "atlas 64 64 8 6.5\n", ""), "line 2: a glyph before"},
      {"AtlasTooLarge", replaced(good, "atlas 64 64", "atlas 99999 64"),
       "line 2: expected \"atlas"},
      {"AtlasShort", replaced(good, "atlas 64 64 8 6.5", "atlas 64 64 8"), "line 2: expected"},
      {"GlyphShort", replaced(good, "glyph 65 0 0 4 6 0.5 -6 5", "glyph 65 0 0 4"),
       "line 36: expected \"glyph"},
      {"ExtraWord", replaced(good, "glyph 65 0 0 4 6 0.5 -6 5", "glyph 65 0 0 4 6 0.5 -6 5 x"),
       "line 36: expected"},
      {"NotANumber", replaced(good, "glyph 65 0 0 4 6 0.5 -6 5", "glyph 65 0 0 four 6 0.5 -6 5"),
       "line 36: expected"},
      {"CodeOutOfRange", replaced(good, "glyph 65 ", "glyph 200 "), "line 36: character code"},
      {"FractionalCode", replaced(good, "glyph 65 ", "glyph 65.5 "), "line 36: character code"},
      {"BoxOutsideTheAtlas", replaced(good, "glyph 65 0 0 4 6", "glyph 65 60 0 70 6"),
       "line 36: glyph box outside"},
      {"BoxUpsideDown", replaced(good, "glyph 65 0 0 4 6", "glyph 65 0 6 4 0"),
       "line 36: glyph box outside"},
      {"AdvanceOutOfRange",
       replaced(good, "glyph 65 0 0 4 6 0.5 -6 5", "glyph 65 0 0 4 6 0.5 -6 1e9"),
       "line 36: glyph box outside"},
      {"MissingCharacter", replaced(good, "glyph 65 0 0 4 6 0.5 -6 5\n", ""),
       "no glyph for character 65"},
      {"UnknownLine", good + "kerning 1 2\n", "line 98: unknown line"},
      {"Empty", "", "no atlas line"},
  };
}

TEST(FontMetrics, AreReadOrRefusedWithTheLine) {
  for (const MetricsCase& c : metricsCases()) {
    SCOPED_TRACE(c.name);
    FontMetrics metrics;
    std::string error;
    const bool ok = parseFontMetrics(c.text, metrics, error);
    if (c.error == nullptr) {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(metrics.atlasWidth, 64);
      EXPECT_EQ(metrics.pixelHeight, 8);
      EXPECT_FLOAT_EQ(metrics.ascent, 6.5f);
      // Glyphs are indexed from code 32, so 'A' is index 33; x1 of 4 and advance of 5 are the
      // fourth and last numbers of every good glyph line.
      EXPECT_EQ(metrics.glyphs['A' - 32].x1, 4);
      EXPECT_FLOAT_EQ(metrics.glyphs['A' - 32].advance, 5.0f);
    } else {
      EXPECT_FALSE(ok);
      // rfind from position 0 can only match at the start, so this is a prefix test on the
      // message.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
}

// Every glyph different, every fraction one the file's three places hold exactly.
FontMetrics distinctMetrics() {
  FontMetrics metrics;
  metrics.atlasWidth = 512;
  metrics.atlasHeight = 256;
  metrics.pixelHeight = 40;
  metrics.ascent = 31.125f;
  // Offsets step by 1/8 and advances by 1/4, so the file's three decimals hold them exactly, and
  // boxes stay inside the 512 x 256 atlas: x1 is at most 450 + 1 + 28 = 479. Index 0 gives {0, 0,
  // 1, 2, -0.5, -0.375, 10}, the glyph 32 line the round-trip test looks for.
  for (int i = 0; i < FONT_CHARACTER_COUNT; ++i) {
    const int x = (i % 16) * 30, y = (i / 16) * 40;
    metrics.glyphs[i] = {x,
                         y,
                         x + 1 + i % 29,
                         y + 2 + i % 37,
                         0.125f * float(i % 9) - 0.5f,
                         -float(i % 31) - 0.375f,
                         10.0f + 0.25f * float(i)};
  }
  return metrics;
}

TEST(FontMetrics, WhatIsWrittenIsReadBackUnchanged) {
  const FontMetrics written = distinctMetrics();
  const std::string text = formatFontMetrics(written);
  FontMetrics read;
  std::string error;
  ASSERT_TRUE(parseFontMetrics(text, read, error)) << error << "\n" << text;
  EXPECT_EQ(read.atlasWidth, written.atlasWidth);
  EXPECT_EQ(read.atlasHeight, written.atlasHeight);
  EXPECT_EQ(read.pixelHeight, written.pixelHeight);
  // Exact float equality on purpose: formatting then parsing must lose nothing for values the
  // three places can hold.
  EXPECT_EQ(read.ascent, written.ascent);
  for (int i = 0; i < FONT_CHARACTER_COUNT; ++i) {
    SCOPED_TRACE(FONT_FIRST_CHARACTER + i);
    const Glyph &w = written.glyphs[i], &r = read.glyphs[i];
    EXPECT_EQ(r.x0, w.x0);
    EXPECT_EQ(r.y0, w.y0);
    EXPECT_EQ(r.x1, w.x1);
    EXPECT_EQ(r.y1, w.y1);
    EXPECT_EQ(r.xOffset, w.xOffset);
    EXPECT_EQ(r.yOffset, w.yOffset);
    EXPECT_EQ(r.advance, w.advance);
  }
  // One line per character, in order, after the atlas line (a reader of the file can check it
  // by eye).
  EXPECT_NE(text.find("\nglyph 32 0 0 1 2 -0.500 -0.375 10.000\nglyph 33 "), std::string::npos)
      << text;
  // The last glyph line is code 126; no line is written for 127.
  EXPECT_NE(text.find("\nglyph 126 "), std::string::npos);
  EXPECT_EQ(text.find("\nglyph 127 "), std::string::npos);
}

}  // namespace
