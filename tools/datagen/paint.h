// The painting kit the picture makers share: colour ramps of the game's look,
// shape masks, lit shading of simple solids, outlines, gradients and glows.
// Everything is deterministic: the same calls give the same pixels.
#ifndef VORTANA_DATAGEN_PAINT_H
#define VORTANA_DATAGEN_PAINT_H

#include <allegro.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

struct Rgb {
  int r, g, b;
};

// Five tones of one material: deep shadow, shadow, base, light, highlight.
using Ramp = std::array<Rgb, 5>;

extern const Ramp kTeal;    // glass, crystals, cool energy
extern const Ramp kViolet;  // rock and creature skin
extern const Ramp kAmber;   // engines, lava, warm energy
extern const Ramp kGold;    // trims, claws, bonuses
extern const Ramp kSteel;   // hulls, panels, the HUD
extern const Ramp kSilver;  // the first ship's hull
extern const Ramp kRed;     // danger
extern const Ramp kGreen;   // the shield orb
extern const Rgb kInk;      // the dark of outlines

struct BitmapDeleter {
  void operator()(BITMAP *bmp) const {
    if (bmp) destroy_bitmap(bmp);
  }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

int Col(Rgb c);
int MaskCol(void);  // makecol(255, 0, 255)
Rgb Mix(Rgb a, Rgb b, double t);
Rgb PixelRgb(BITMAP *bmp, int x, int y);
bool Opaque(BITMAP *bmp, int x, int y);  // inside and not the mask colour

// A 16-bit picture cleared to the mask colour (sprites) or to black.
BitmapPtr NewSprite(int w, int h);
BitmapPtr NewPicture(int w, int h);
// An 8-bit shape mask: draw shapes into it in colour 1.
BitmapPtr NewMask(int w, int h);
bool InMask(BITMAP *mask, int x, int y);

// Distance of every mask pixel to the nearest pixel outside it (chamfer
// 1 and 1.4), row by row; 0 outside.
std::vector<double> DistanceField(BITMAP *mask);

// Polygon from a flat list of n points (x, y, x, y, ...).
void MaskPolygon(BITMAP *mask, const int *points, int n);

// Lit solids, light from the top left. Every pixel of the shape is painted
// with one tone of the ramp.
void ShadeEllipsoid(BITMAP *dst, double cx, double cy, double rx, double ry, const Ramp &ramp);
void ShadeCapsule(BITMAP *dst, double x0, double y0, double x1, double y1, double r,
                  const Ramp &ramp);
// A body of revolution about the horizontal line y = cy, from x0 to x1, with
// the given radius at each x (noses, hulls, pods).
void ShadeLathe(BITMAP *dst, double x0, double x1, double cy,
                const std::function<double(double)> &radius, const Ramp &ramp);
// A flat plate with bevelled edges of the given width: mask pixels only,
// placed with the mask's (0, 0) at (ox, oy) of dst.
void ShadeBevel(BITMAP *dst, BITMAP *mask, int ox, int oy, const Ramp &ramp, double bevel);

// Pixels of a mask whose colour is tone i of one ramp take tone i of another,
// so a decal keeps the lighting of the surface beneath it.
void Recolour(BITMAP *dst, BITMAP *mask, const Ramp &from, const Ramp &to);

// How much light from the top left falls on a surface of normal (nx, ny, nz),
// any length, z towards the viewer: -1..1.
double LitNormal(double nx, double ny, double nz);

// The tone of a lighting value in -1..1 (dot product of normal and light).
Rgb RampTone(const Ramp &ramp, double lit);

// One-pixel dark outline in the transparent pixels around a sprite's shape.
void OutlineSprite(BITMAP *spr);
// Adds light around (cx, cy), fading to nothing at radius r; opaque pixels
// only, so a sprite's transparent surroundings stay transparent.
void AddGlow(BITMAP *dst, double cx, double cy, double r, Rgb colour, double strength);
// Vertical gradient with ordered dithering, so 16-bit colour shows no bands.
void FillGradient(BITMAP *dst, int x0, int y0, int x1, int y1, Rgb top, Rgb bottom);
// Puts a colour with ordered dithering to the 16-bit grid.
void PutDithered(BITMAP *dst, int x, int y, double r, double g, double b);

// Smooth value noise in 0..1, the same for the same arguments.
double Noise(double x, double y, int seed);
// Several octaves of Noise, also 0..1.
double Fractal(double x, double y, int seed, int octaves);

#endif
