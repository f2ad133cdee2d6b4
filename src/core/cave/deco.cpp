// Open decorations: see-through pieces drawn masked over the background,
// hugging a ceiling (moss, icicles, drips, lanterns, crystals) or a floor
// (grass, pebbles, mushrooms, crystals, embers, beacons, a fountain's spring),
// and the finish curtain. None of them ever blocks the ship.
#include <algorithm>

#include "core/cave/art.h"
#include "core/cave/artkit.h"
#include "core/cave/rng.h"

namespace level {

namespace {

// Hanging strands from a mat along the top edge.
Pixels Moss(int section, int variant) {
  const Palette &pal = PaletteOf(section);
  Pixels p = Blank();
  for (int x = 0; x < kTile; x++) {
    // Strands are 2 to 5 pixels long; about one in three gains 3 to 8 more, so the longest, 13,
    // still ends inside the tile.
    int len = 2 + Hash(section, variant, x) % 4;
    if (Hash(section, variant, x, 1) % 3 == 0) len += 3 + Hash(section, variant, x, 2) % 6;
    // The tip test comes first and wins on short strands. A strand of 5 has rows 0 and 1 in tone
    // 0, row 2 in tone 1 and rows 3 and 4 in tone 2.
    for (int y = 0; y < len; y++) Put(p, x, y, pal.plant[y + 2 >= len ? 2 : (y < 2 ? 0 : 1)]);
  }
  Outline(p, pal.rock[0]);
  return p;
}

// Slender ice spikes, lit on the left.
Pixels Icicles(int section, int variant) {
  const Palette &pal = PaletteOf(section);
  Pixels p = Blank();
  for (int i = 0; i < 4; i++) {
    // The section is not hashed, so a variant has the same spikes in every section and only the
    // colours change. x stays within 1 to 14, which leaves room for the second column at x + 1.
    int x = 1 + i * 4 + Hash(variant, i, 5) % 2, len = 4 + Hash(variant, i, 6) % 9;
    for (int y = 0; y < len; y++) {
      Put(p, x, y, pal.accent[y + 1 >= len ? 3 : 2]);
      // The second column stops at two thirds of the length, which makes the point: a spike of 9
      // is two pixels wide in rows 0 to 5 and one pixel wide in rows 6 to 8.
      if (y < len * 2 / 3) Put(p, x + 1, y, pal.accent[0]);
    }
  }
  Outline(p, pal.rock[1]);
  return p;
}

// A drop that gathers under the ceiling, falls and is gone.
Pixels Drip(int section, int frame) {
  const Palette &pal = PaletteOf(section);
  Pixels p = Blank();
  // Top row and length of the drop by frame: it grows at the ceiling in frames 0 to 2, then falls,
  // and its lowest pixel reaches row 15 in frame 5. The tables need one entry for each frame that
  // DecorationFrames reports.
  static const int kTop[6] = {0, 0, 0, 5, 9, 13};
  static const int kLen[6] = {1, 2, 3, 3, 3, 3};
  for (int x = 6; x <= 9; x++) Put(p, x, 0, pal.accent[0]);
  for (int y = kTop[frame]; y < kTop[frame] + kLen[frame]; y++) {
    Put(p, 7, y, pal.accent[2]);
    if (kLen[frame] > 1) Put(p, 8, y, pal.accent[1]);
  }
  // Painted after the body, so the lowest pixel is the brightest even in frame 0, where it is the
  // whole drop.
  Put(p, 7, kTop[frame] + kLen[frame] - 1, pal.accent[3]);
  return p;
}

// A lamp hanging from a chain; its flame flickers.
Pixels Lantern(int section, int frame) {
  const Palette &pal = PaletteOf(section);
  Pixels p = Blank();
  for (int y = 0; y < 6; y++) Put(p, 7 + (y & 1), y, pal.rock[4]);
  for (int y = 6; y < 15; y++) {
    for (int x = 5; x <= 10; x++) Put(p, x, y, pal.rock[1]);
  }
  static const int kFlame[3] = {3, 2, 3};
  for (int y = 8; y < 13; y++) {
    // The bottom row and the right column are one tone darker; their shared corner is darkened
    // only once, because the condition counts as 1.
    for (int x = 6; x <= 9; x++) Put(p, x, y, pal.accent[std::min(3, kFlame[frame] - (y == 12 || x == 9))]);
  }
  Put(p, 7, 9, pal.accent[3]);
  // Drawn after the body to cover its top row with a lid one pixel wider on each side.
  for (int x = 4; x <= 11; x++) Put(p, x, 6, pal.rock[3]);
  Outline(p, pal.rock[0]);
  return p;
}

// A cluster of glowing crystal prisms; `hanging` points them down.
Pixels Crystals(int section, int variant, int frame, bool hanging) {
  const Palette &pal = PaletteOf(section);
  Pixels p = Blank();
  static const int kGlow[4] = {0, 1, 2, 1};
  for (int i = 0; i < 3; i++) {
    int cx = 3 + i * 5 + Hash(section, variant, i) % 2, height = 5 + Hash(section, variant, i, 1) % 7;
    // The cast comes before the subtraction so that a remainder of 0 gives a lean of -1 instead of
    // wrapping around as unsigned.
    int lean = static_cast<int>(Hash(section, variant, i, 2) % 3) - 1;
    for (int h = 0; h < height; h++) {
      // h counts from the root, so one loop serves both directions. The lean moves the prism
      // sideways by one pixel for every four of height: none for h 0 to 3, one for 4 to 7.
      int y = hanging ? h : kTile - 1 - h, x = cx + (lean * h) / 4;
      int width = h + 2 >= height ? 1 : 2;
      // The half towards the tip is one tone brighter. In frame 2 that would be 1 + 2 + 1 = 4, so
      // the cap keeps the index at 3.
      int tone = std::min(3, 1 + kGlow[frame] + (h > height / 2));
      Put(p, x, y, pal.accent[tone]);
      if (width == 2) Put(p, x + 1, y, pal.accent[std::max(0, tone - 1)]);
    }
  }
  Outline(p, pal.accent[0]);
  return p;
}

// Blades of grass along the floor.
Pixels Grass(int section, int variant) {
  const Palette &pal = PaletteOf(section);
  Pixels p = Blank();
  for (int x = 0; x < kTile; x++) {
    // Blades are 1 to 3 pixels tall, and about one in three gains 2 to 5 more, for at most 8.
    int len = 1 + Hash(section, variant, x, 9) % 3;
    if (Hash(section, variant, x, 8) % 3 == 0) len += 2 + Hash(section, variant, x, 7) % 4;
    for (int h = 0; h < len; h++) Put(p, x, kTile - 1 - h, pal.plant[h + 1 >= len ? 2 : (h < 1 ? 0 : 1)]);
  }
  Outline(p, pal.rock[0]);
  return p;
}

// Small rounded stones lying on the floor.
Pixels Pebbles(int section, int variant) {
  const Palette &pal = PaletteOf(section);
  Pixels p = Blank();
  for (int i = 0; i < 3; i++) {
    int cx = 2 + i * 5 + Hash(section, variant, i, 4) % 3, w = 2 + Hash(section, variant, i, 5) % 2;
    // A stone covers w + 1 columns, so 3 or 4. Neighbours start as little as 3 columns apart and
    // may overlap; the later one is drawn on top.
    for (int x = cx; x < cx + w + 1; x++) {
      for (int y = 13; y < 16; y++) Put(p, x, y, pal.rock[y == 13 || x == cx ? 4 : 3]);
    }
  }
  Outline(p, pal.rock[0]);
  return p;
}

// Mushrooms whose caps pulse with light.
Pixels Mushrooms(int section, int variant, int frame) {
  const Palette &pal = PaletteOf(section);
  Pixels p = Blank();
  // No entry may be below 1, because the underside of the cap uses the tone one lower.
  static const int kGlow[4] = {1, 2, 3, 2};
  for (int i = 0; i < 2; i++) {
    int cx = 3 + i * 7 + Hash(section, variant, i, 3) % 3, stem = 3 + Hash(section, variant, i, 4) % 4;
    for (int y = kTile - stem; y < kTile; y++) Put(p, cx, y, pal.plant[2]);
    // The cap takes the two rows above the stem: a stem of 3 fills rows 13 to 15, with the
    // underside in row 12 and the top in row 11.
    int capY = kTile - stem - 2;
    for (int x = cx - 2; x <= cx + 2; x++) Put(p, x, capY + 1, pal.accent[kGlow[frame] - 1]);
    for (int x = cx - 1; x <= cx + 1; x++) Put(p, x, capY, pal.accent[kGlow[frame]]);
    Put(p, cx - 1, capY, pal.accent[3]);
  }
  Outline(p, pal.rock[0]);
  return p;
}

// Sparks rising from a lava pool.
Pixels Embers(int section, int variant, int frame) {
  const Palette &pal = PaletteOf(section);
  Pixels p = Blank();
  for (int i = 0; i < 3; i++) {
    // Each spark climbs 4 pixels a frame, so four frames cover the 16 rows and the loop closes
    // without a jump: from row 2 it goes to 14, 10, 6 and back to 2. Adding kTile * 4 keeps the
    // sum positive and does not change the remainder.
    int x = Hash(variant, i, 11) % 16, y = (Hash(variant, i, 12) % 16 + kTile * 4 - frame * 4) % kTile;
    Put(p, x, y, pal.accent[y > 10 ? 3 : (y > 5 ? 2 : 1)]);
  }
  return p;
}

// A gold lamp on a bracket; `lit` frames shine, the others glow dimly.
Pixels Beacon(int section, bool lit, bool hanging) {
  const Palette &pal = PaletteOf(section);
  Pixels p = Blank();
  for (int h = 0; h < 5; h++) {
    for (int x = 6; x <= 9; x++) Put(p, x, hanging ? h : kTile - 1 - h, pal.rock[h == 0 ? 4 : 3]);
  }
  // The lamp starts where the five bracket rows end: rows 5 to 9 when hanging, rows 6 to 10 when
  // standing.
  int y0 = hanging ? 5 : kTile - 10;
  for (int y = y0; y < y0 + 5; y++) {
    for (int x = 5; x <= 10; x++) {
      bool rim = x == 5 || x == 10 || y == y0 || y == y0 + 4;
      Put(p, x, y, rim ? pal.accent[lit ? 1 : 0] : pal.accent[lit ? 3 : 1]);
    }
  }
  Outline(p, pal.rock[0]);
  return p;
}

// A spring welling up in a stone basin.
Pixels Fountain(int section) {
  const Palette &pal = PaletteOf(section);
  // Fixed colours instead of palette tones, so the water looks alike in every section.
  static const Rgb kWater[3] = {{30, 90, 130}, {70, 170, 210}, {190, 240, 255}};
  Pixels p = Blank();
  for (int x = 1; x < 15; x++) {
    for (int y = 12; y < 16; y++) Put(p, x, y, pal.rock[y == 12 ? 4 : 3]);
  }
  // Replaces the middle of the basin's top row and leaves two columns of stone rim on each side.
  for (int x = 3; x < 13; x++) Put(p, x, 12, kWater[x == 7 || x == 8 ? 2 : 1]);
  for (int y = 9; y < 12; y++) Put(p, 7 + (y & 1), y, kWater[2]);
  Put(p, 3, 13, kWater[0]);
  Put(p, 12, 13, kWater[0]);
  Outline(p, pal.rock[0]);
  return p;
}

// The shimmering curtain of the finish line.
Pixels Finish(int frame) {
  const Palette &pal = PaletteOf(kGateStyle);
  Pixels p = Blank();
  for (int y = 0; y < kTile; y++) {
    // The pattern repeats every 16 rows and moves up 4 rows a frame, so it loops after four frames
    // and runs on across tiles stacked above each other.
    int wave = (y + frame * 4) & 15;
    for (int x = 5; x <= 10; x++) {
      int tone = (x == 5 || x == 10) ? 0 : ((x == 7 || x == 8) ? 3 : 2);
      // Four rows of each period brighten the whole inside, and two others dim the core. The edge
      // columns keep tone 0 throughout.
      if (wave < 4 && tone > 0) tone = 3;
      if (wave >= 8 && wave < 10 && tone == 3) tone = 2;
      Put(p, x, y, pal.accent[tone]);
    }
  }
  return p;
}

}  // namespace

// These counts bound the frame index of the painters' tables: raising one without extending its
// table would read past the end.
int DecorationFrames(Decoration deco) {
  switch (deco) {
    case DECO_DRIP: return 6;
    case DECO_LANTERN: return 3;
    case DECO_CRYSTAL:
    case DECO_CRYSTAL_HANGING:
    case DECO_MUSHROOMS:
    case DECO_EMBERS:
    case DECO_BEACON:
    case DECO_BEACON_HANGING:
    case DECO_FINISH: return 4;
    default: return 1;
  }
}

Pixels PaintDecoration(Decoration deco, int section, int frame, int variant) {
  switch (deco) {
    case DECO_MOSS: return Moss(section, variant);
    case DECO_ICICLES: return Icicles(section, variant);
    case DECO_DRIP: return Drip(section, frame);
    case DECO_LANTERN: return Lantern(section, frame);
    case DECO_CRYSTAL_HANGING: return Crystals(section, variant, frame, true);
    // A beacon is lit in frame 0 only, one of its four frames.
    case DECO_BEACON_HANGING: return Beacon(section, frame == 0, true);
    case DECO_GRASS: return Grass(section, variant);
    case DECO_PEBBLES: return Pebbles(section, variant);
    case DECO_MUSHROOMS: return Mushrooms(section, variant, frame);
    case DECO_CRYSTAL: return Crystals(section, variant, frame, false);
    case DECO_EMBERS: return Embers(section, variant, frame);
    case DECO_BEACON: return Beacon(section, frame == 0, false);
    case DECO_FOUNTAIN: return Fountain(section);
    case DECO_FINISH: return Finish(frame);
    case DECO_COUNT: break;
  }
  // DECO_COUNT, or a value outside the enumeration, gives a blank tile.
  return Blank();
}

}  // namespace level
