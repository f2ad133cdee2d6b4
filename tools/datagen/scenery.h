// Cave scenery shared by the full-screen pictures: rock walls with
// stalactites and stalagmites, glowing crystals, mist, stars.
#ifndef VORTANA_DATAGEN_SCENERY_H
#define VORTANA_DATAGEN_SCENERY_H

#include "paint.h"

// How one band of rock looks.
struct RockStyle {
  Ramp ramp;      // deep interior .. lit top surfaces
  Rgb rim;        // light caught by the edge that faces the open cave
  double depth;   // mean thickness of the band, in pixels
  double rough;   // how far the edge wanders from the mean
  double spikes;  // length of the longest stalactites / stalagmites
  int seed;       // which rock: the same seed gives the same edge
};

// Rock hanging from the top edge of dst (ceiling) or rising from the bottom.
void PaintRock(BITMAP *dst, bool ceiling, const RockStyle &style);
// Rock all around an elliptic opening centred at (cx, cy): a cave mouth.
void PaintArch(BITMAP *dst, double cx, double cy, double rx, double ry, const RockStyle &style);
// A cluster of glowing crystal shards growing from (x, y), upwards when up.
void PaintCrystals(BITMAP *dst, int x, int y, bool up, double size, const Ramp &ramp, int seed);
// A soft horizontal band of light around row y.
void PaintMist(BITMAP *dst, double y, double height, Rgb colour, double strength, int seed);
// Stars over the rows top..bottom.
void PaintStars(BITMAP *dst, int top, int bottom, int count, int seed);
// Darkens the picture towards its edges.
void Vignette(BITMAP *dst, double strength);

#endif
