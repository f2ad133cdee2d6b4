// CheckDataFile: a data file lacking an object, or holding one of the wrong
// kind or size, is refused with the object's number in the reason; a
// complete one passes. The ships and the hand must have the sizes of the
// world's own table, which its collisions and bonus times rely on.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "app/main.h"
#include "core/world/game.h"
#include "presentation/datafile.h"
#include "support/headless.h"

namespace {

// A stand-in data file with one object broken for the lifetime of the
// fixture; the object is put back before the file is freed.
class BrokenDataFile : public ::testing::Test {
 public:
  void SetUp() override { file = MakeFakeDataFile(); }
  void TearDown() override {
    if (replaced) destroy_bitmap(replaced);
    if (broken >= 0) file[broken] = saved;
    FreeFakeDataFile(file);
  }
  // Remembers object `index` before a case changes it.
  DATAFILE &Break(int index) {
    broken = index;
    saved = file[index];
    return file[index];
  }
  // Gives object `index` a new bitmap of w x h.
  void Resize(int index, int w, int h) {
    replaced = create_bitmap(w, h);
    Break(index).dat = replaced;
  }
  DATAFILE *file = nullptr;
  DATAFILE saved = {};
  int broken = -1;
  BITMAP *replaced = nullptr;
};

TEST_F(BrokenDataFile, ACompleteFilePasses) {
  char why[128] = "untouched";
  EXPECT_EQ(CheckDataFile(file, why, sizeof why), 0);
}

TEST_F(BrokenDataFile, NoFileAtAllIsRefused) {
  char why[128] = "";
  EXPECT_EQ(CheckDataFile(nullptr, why, sizeof why), -1);
  EXPECT_NE(std::string(why).find("object 0"), std::string::npos) << why;
}

struct BreakCase {
  const char *name;
  int object;  // the object the reason must name
  std::function<void(BrokenDataFile &)> apply;
};

class EachBreak : public BrokenDataFile, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(EachBreak, IsRefusedNamingTheObject) {
  const BreakCase &c = GetParam();
  c.apply(*this);
  char why[160] = "";
  EXPECT_EQ(CheckDataFile(file, why, sizeof why), -1) << c.name;
  const std::string expected = "object " + std::to_string(c.object) + " ";
  EXPECT_NE(std::string(why).find(expected), std::string::npos) << c.name << ": " << why;
}

// A file that ends early: object `index` and all after it are missing.
std::function<void(BrokenDataFile &)> EndAt(int index) {
  return [index](BrokenDataFile &f) { f.Break(index).type = DAT_END; };
}

std::function<void(BrokenDataFile &)> Retype(int index, int type) {
  return [index, type](BrokenDataFile &f) { f.Break(index).type = type; };
}

std::function<void(BrokenDataFile &)> Resized(int index, int w, int h) {
  return [index, w, h](BrokenDataFile &f) { f.Resize(index, w, h); };
}

INSTANTIATE_TEST_SUITE_P(
    CheckDataFile, EachBreak,
    ::testing::Values(BreakCase{"empty file", 0, EndAt(0)},
                      BreakCase{"samples end early", 9, EndAt(9)},
                      BreakCase{"enemy frames end early", 22, EndAt(22)},
                      BreakCase{"last picture missing", 38, EndAt(38)},
                      BreakCase{"font is a bitmap", 0, Retype(OBJ_FONT, DAT_BITMAP)},
                      BreakCase{"engine sound is a bitmap", 4, Retype(OBJ_SND_ENGINE, DAT_BITMAP)},
                      BreakCase{"enemy frame is a sample", 17, Retype(17, DAT_SAMPLE)},
                      BreakCase{"hand is raw data", 26, Retype(OBJ_HAND, DAT_DATA)},
                      BreakCase{"ship without its image", 32,
                                [](BrokenDataFile &f) { f.Break(OBJ_SHIP_TILTING).dat = nullptr; }},
                      BreakCase{"HUD strip one row short", 31, Resized(OBJ_HUD, 320, 15)},
                      BreakCase{"platform one column short", 28, Resized(OBJ_PLATFORM, 31, 16)},
                      BreakCase{"bonus icon too big", 37, Resized(OBJ_BONUS_INVINCIBILITY, 32, 32)},
                      BreakCase{"menu background too low", 36, Resized(OBJ_MENU_BG, 320, 200)},
                      BreakCase{"logo too narrow", 35, Resized(OBJ_LOGO, 300, 100)},
                      BreakCase{"victory picture one row too many", 38,
                                Resized(OBJ_VICTORY_PICTURE, 250, 61)},
                      BreakCase{"first ship wider", 32, Resized(OBJ_SHIP_TILTING, 40, 16)},
                      BreakCase{"second ship lower", 33, Resized(OBJ_SHIP_STEADY, 32, 12)},
                      BreakCase{"hand smaller", 26, Resized(OBJ_HAND, 160, 120)}),
    [](const ::testing::TestParamInfo<BreakCase> &info) {
      std::string name = info.param.name;
      for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A ship of another size than the world's is named with both sizes.
TEST_F(BrokenDataFile, AShipOfAnotherSizeIsNamedWithBothSizes) {
  Resize(OBJ_SHIP_STEADY, 36, 18);
  char why[160] = "";
  EXPECT_EQ(CheckDataFile(file, why, sizeof why), -1);
  char expected[96];
  std::snprintf(expected, sizeof expected, "object 33 (second ship) is 36x18, expected %dx%d",
                kShipKinds[SHIP_STEADY].w, kShipKinds[SHIP_STEADY].h);
  EXPECT_STREQ(why, expected);
}

TEST_F(BrokenDataFile, AShortReasonBufferIsNotOverrun) {
  Break(OBJ_VICTORY_BG).type = DAT_SAMPLE;
  char why[12];
  std::memset(why, '#', sizeof why);
  EXPECT_EQ(CheckDataFile(file, why, 8), -1);
  EXPECT_EQ(std::strlen(why), 7u);
  EXPECT_EQ(why[8], '#');
}

}  // namespace
