// Writes the orb's orbit tables (src/core/world/orbit.h) as C++ source:
// the radius times the game library's fixed-point cosine and sine of every
// angle, rounded as the library rounds.
//
//   vortana_orbit OUT.cpp
#include <allegro.h>

#include <cstdio>

namespace {

const int kOrbRadius = 36;

// Nearest integer to the radius times the fixed-point cosine (or sine).
int Offset(fixed trig) { return fixtoi(fixmul(itofix(kOrbRadius), trig)); }

void WriteTable(std::FILE *out, const char *name, fixed (*trig)(fixed)) {
  std::fprintf(out, "const std::array<int, 256> %s = {{", name);
  for (int angle = 0; angle < 256; angle++) {
    const char *before = angle == 0 ? "\n    " : angle % 16 ? ", " : ",\n    ";
    std::fprintf(out, "%s%d", before, Offset(trig(itofix(angle))));
  }
  std::fprintf(out, "}};\n");
}

fixed Cos(fixed a) { return fixcos(a); }
fixed Sin(fixed a) { return fixsin(a); }

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vortana_orbit OUT.cpp\n");
    return 2;
  }
  std::FILE *out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by tools/orbit from the game library's fixed-point trigonometry.\n");
  std::fprintf(out, "#include \"core/world/orbit.h\"\n\n");
  WriteTable(out, "kOrbitCos", Cos);
  WriteTable(out, "kOrbitSin", Sin);
  return std::fclose(out) == 0 ? 0 : 1;
}
END_OF_MAIN()
