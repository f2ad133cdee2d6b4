// The application shell: start-up, the main loop, shutdown, the
// configuration file and the checks of the resource data file.
#include "app/main.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/board_client.h"
#include "app/board_screens.h"
#include "app/cave.h"
#include "app/config_controls.h"
#include "app/ends.h"
#include "app/gameloop.h"
#include "app/hiscore.h"
#include "app/level.h"
#include "app/menu.h"
#include "app/overlays.h"
#include "app/race.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "platform/global.h"
#include "platform/music.h"
#include "presentation/datafile.h"
#include "presentation/explosion.h"
#include "presentation/gamedraw.h"
#include "presentation/text.h"

int gScreenshotNo = 0;

namespace {

const char kConfigFile[] = "vortana.cfg";
const char kDataFile[] = "data.dat";

// Leaves the program with one line on stderr, after giving the console back.
[[noreturn]] void Fail(const char *what, const char *why) {
  if (gfx_driver) set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  std::fprintf(stderr, "vortana: %s: %s\n", what, why && *why ? why : "unknown reason");
  allegro_exit();
  std::exit(1);
}

// Allegro does not always say why no mode could be set; the likeliest
// reasons are named instead. Without a connection to the X server Allegro
// starts its console driver, which has no windowed modes.
const char *DisplayFailure(void) {
  if (allegro_error[0]) return allegro_error;
  const char *display = std::getenv("DISPLAY");
  if (!display || !*display) return "no X display (DISPLAY is not set)";
  if (!system_driver || system_driver->id != SYSTEM_XWINDOWS) {
    static char reason[128];
    std::snprintf(reason, sizeof reason, "cannot connect to the X display \"%.64s\"", display);
    return reason;
  }
  return "the X display offers none of them in its own colour depth or in 16, 15 or 24 bits";
}

// What InitScreen tried, in its order (display.h): full screen at the
// desktop's size and at the picture's, then a window of the configured
// multiple and one of the picture's size.
std::string ModesTried(void) {
  auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
  std::string picture = size(PictureWidth(), PictureHeight());
  std::string window = size(RESX * WindowScale(), RESY * WindowScale());
  std::string tried;
  if (Settings.fullscreen) tried = "full screen at the desktop's size and at " + picture + ", ";
  if (window == picture) return tried + "a " + picture + " window";
  return tried + "a " + window + " window and a " + picture + " one";
}

void OpenDisplay(void) {
  std::string what = "cannot open a display for a " + std::to_string(PictureWidth()) + "x" +
                     std::to_string(PictureHeight()) + " picture";
  if (allegro_init() != 0) Fail(what.c_str(), DisplayFailure());
  if (InitScreen() == 0) return;
  what += " (tried " + ModesTried() + ")";
  Fail(what.c_str(), DisplayFailure());
}

}  // namespace

// The library's loader trusts the file's every count and size, so the file
// is walked first.
void LoadDataFile(void) {
  char why[160];
  if (CheckDataFileLayout(kDataFile, why, sizeof why) != 0) Fail("cannot load data.dat", why);
  errno = 0;
  data = load_datafile(kDataFile);
  if (!data) Fail("cannot load data.dat", errno ? std::strerror(errno) : "not a data file");
  if (CheckDataFile(data, why, sizeof why) != 0) Fail("data.dat", why);
}

namespace {

// The game reads only regular files: a named pipe would block it for good,
// a device could feed it without end. A missing file is the reader's
// business (most have defaults).
void RequireRegularFile(const char *name) {
  if (const char *kind = NotRegularFile(name)) {
    char what[64];
    std::snprintf(what, sizeof what, "cannot read %s", name);
    Fail(what, kind);
  }
}

// The level is loaded once to see that a game can start, so that a missing
// or broken one is told before the menu.
void CheckLevelFile(void) {
  char what[96];
  std::snprintf(what, sizeof what, "cannot load the level %s", gLevelFile);
  if (const char *kind = NotRegularFile(gLevelFile)) Fail(what, kind);
  if (CheckLevel() != 0) Fail(what, LevelError());
}

// Sound is optional: without it the game plays silently.
void OpenSound(void) {
  if (install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) != 0 &&
      install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0) {
    std::fprintf(stderr, "vortana: playing without sound: %s\n", allegro_error);
  }
  SetVolume(Settings.volume);
}

void MakeFrameBitmaps(void) {
  buffer = create_bitmap(RESX, RESY);
  myscreen = create_bitmap(2 * RESX, 2 * RESY);
  effectbuffer = create_bitmap(RESX, RESY);
  if (!buffer || !myscreen || !effectbuffer) Fail("cannot create the frame bitmaps", "out of memory");
  clear_bitmap(buffer);
  clear_bitmap(myscreen);
  clear_bitmap(effectbuffer);
}

}  // namespace

int Init(void) {
  Settings = {FILTER_NORMAL, 0, 1, 1, 1, 1, 1};
  gControls = DefaultControls();
  RequireRegularFile(kConfigFile);
  ReadCFG();
  if (const char *fault = BoardChoiceFault()) {
    std::fprintf(stderr, "vortana: --cave board: %s\n", fault);
    std::exit(2);
  }
  musicenabled = Settings.music;
  char summary[96];
  std::snprintf(summary, sizeof summary, "Filter = %d\nVSync = %d\nFullscreen = %d",
                Settings.filter, Settings.vsync, Settings.fullscreen);
  ToLog(summary);
  NameScoreTable(CaveTableId());
  RequireRegularFile(ScoreFileName());
  SelectScoreTable(CaveTableId());
  OpenDisplay();
  set_window_title("Vortana - dancing with gravity");
  set_close_button_callback(nullptr);
  rendershake = 0;
  filtering = 0;
  LoadDataFile();
  CheckLevelFile();
  if (install_keyboard() != 0) Fail("cannot read the keyboard", allegro_error);
  InstallControls();
  InitMusic();
  if (musicenabled)
    for (const char *module : musicfiles) RequireRegularFile(module);
  OpenSound();
  LoadGameMusic();
  gPlayer = WorldSettings{};
  gCarried = CarriedState{};
  speed_counter = 0;
  time_lapsed = 0;
  time_counter = 0;
  gScreenshotNo = 0;
  MakeFrameBitmaps();
  set_add_blender(255, 128, 64, 128);
  MakeParticleDots();
  FillPicture(192, 128, 192);
  InstallQuitSignals();
  return 0;
}

namespace {

// The exit status: 1 when a game could not start, the display was lost, or
// the settings or the scores could not be saved at the end.
int exitstatus = 0;

}  // namespace

// Menus, games and demonstrations until the player quits, with the first
// ship until the options menu swaps it. A played game runs without music and
// restarts it from the beginning; a demonstration keeps it.
void MainLoop(void) {
  for (;;) {
    int choice = Menu();
    if (choice == MENU_QUIT) {
      if (!screen) exitstatus = 1;
      return;
    }
    int failed = 0;
    if (choice == MENU_PLAY || choice == MENU_PRACTICE) {
      if (choice == MENU_PLAY && BoardGameGate() != 0) continue;
      StopMusic();
      if (PrepareCave(ShowCarving) != 0) {
        StartMusic();
        continue;
      }
      failed = Game(choice == MENU_PRACTICE ? PracticeColumn() : 0);
      StartMusic();
    } else if (choice == MENU_BONUS_GUIDE || choice == MENU_HIGH_SCORES) {
      if (PrepareCave(ShowCarving) != 0) continue;
      gDemoMode = 1;
      gHiScoreMode = choice == MENU_HIGH_SCORES;
      failed = Demo();
    }
    if (failed) {
      exitstatus = 1;
      return;
    }
  }
}

void ReleaseAll(void) {
  StopMusic();
  if (screen) clear_bitmap(screen);
  FreeParticleDots();
  ResetEffects();
  UnloadGameLevel();
  ReleaseCave();
  unload_datafile(data);
  data = nullptr;
  for (BITMAP **bmp : {&myscreen, &effectbuffer, &buffer}) {
    if (*bmp) destroy_bitmap(*bmp);
    *bmp = nullptr;
  }
  ReleaseTextScratch();
  CleanUpMusic();
}

void Shutdown(void) {
  ReleaseAll();
  bool lost = WriteCFG() != 0;
  if (WriteScores() != 0) lost = true;
  if (SaveEndsLeft() != 0) lost = true;
  if (lost) exitstatus = 1;
  allegro_exit();
}

int VortanaMain(int argc, char **argv) {
  int command = ReadCommandLine(argc, argv);
  if (command != COMMAND_RUN) return command;
  RESX = 320;
  RESY = 240;
  Init();
  OpenBoard();
  StartMusic();
  MainLoop();
  CloseBoard();
  Shutdown();
  return exitstatus;
}

// ---------------------------------------------------------------------------
// Configuration file

namespace {

// A value a key accepts: its word in the file and the setting it stands for.
struct ConfigValue {
  const char *word;
  int value;
};

const ConfigValue kFilterValues[] = {{"NORMAL", FILTER_NORMAL},
                                     {"SAIX2", FILTER_SAIX2},
                                     {"EAGLE", FILTER_EAGLE},
                                     {"DOUBLE", FILTER_DOUBLE},
                                     {"DOUBLESLOW", FILTER_DOUBLESLOW}};
const ConfigValue kYesNoValues[] = {{"YES", 1}, {"NO", 0}};
const ConfigValue kScaleValues[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},         {"5", 5},
                                    {"6", 6}, {"7", 7}, {"8", 8}, {"AUTO", WINDOWSCALE_AUTO}};
static_assert(sizeof kScaleValues / sizeof *kScaleValues == WINDOWSCALE_MAX + 1, "a word a scale");
const ConfigValue kVolumeValues[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},  {"5", 5},
                                     {"6", 6}, {"7", 7}, {"8", 8}, {"9", 9}, {"10", 10}};
static_assert(sizeof kVolumeValues / sizeof *kVolumeValues == VOLUME_MAX + 1, "a word a level");
const ConfigValue kGhostValues[] = {
    {"OFF", GHOST_OFF}, {"BEST", GHOST_BEST}, {"TOP", GHOST_TOP}, {"LAST", GHOST_LAST}};

// A key of the file: its word, the setting it sets and the values it takes.
struct ConfigKey {
  const char *word;
  int SettingsRecord::*field;
  const ConfigValue *values;
  size_t count;
};

template <size_t N>
constexpr ConfigKey Key(const char *word, int SettingsRecord::*field,
                        const ConfigValue (&values)[N]) {
  return {word, field, values, N};
}

// In the order the file is written.
const ConfigKey kConfigKeys[] = {
    Key("[FILTER]", &SettingsRecord::filter, kFilterValues),
    Key("[VSYNC]", &SettingsRecord::vsync, kYesNoValues),
    Key("[FULLSCREEN]", &SettingsRecord::fullscreen, kYesNoValues),
    Key("[WINDOWSCALE]", &SettingsRecord::windowscale, kScaleValues),
    Key("[SOUND]", &SettingsRecord::sound, kYesNoValues),
    Key("[MUSIC]", &SettingsRecord::music, kYesNoValues),
    Key("[VOLUME]", &SettingsRecord::volume, kVolumeValues),
    Key("[JOYSTICK]", &SettingsRecord::joystick, kYesNoValues),
    Key("[GHOST]", &SettingsRecord::ghost, kGhostValues),
    Key("[FLIGHTHINT]", &SettingsRecord::flighthint, kYesNoValues),
};

// The key a word of the file belongs to: none yet, or a word in brackets
// that is no key of this program (whose values are not taken for another).
const ConfigKey kNoKey = {"", nullptr, nullptr, 0};
const ConfigKey kUnknownKey = {"", nullptr, nullptr, 0};

const int kTokenSize = 256;
// Words that are named on stderr one a line; the rest are only counted.
const size_t kStraysNamed = 8;

// A word of the file that is neither a key nor a value of its key.
struct Stray {
  const ConfigKey *key;  // the key it stood under
  std::string word;
};

struct ConfigReading {
  const ConfigKey *key = &kNoKey;
  std::vector<Stray> strays;  // the first kStraysNamed
  size_t straycount = 0;
  ControlsReading controls;
  BoardReading board;
};

// Reads the next token, at most 255 characters of it; *toolong tells that
// there were more. False at the end. Tokens are separated by white space,
// and "=" is a token of its own wherever it stands, so that "[KEY]=VALUE"
// reads as "[KEY] = VALUE".
bool NextToken(std::FILE *file, char *token, bool *toolong) {
  int c;
  do c = std::fgetc(file); while (c != EOF && std::isspace(c));
  if (c == EOF) return false;
  int n = 0;
  *toolong = false;
  if (c == '=') {
    std::strcpy(token, "=");
    return true;
  }
  for (; c != EOF && !std::isspace(c) && c != '='; c = std::fgetc(file)) {
    if (n < kTokenSize - 1)
      token[n++] = static_cast<char>(c);
    else
      *toolong = true;
  }
  if (c == '=') std::ungetc(c, file);
  token[n] = '\0';
  return true;
}

// Editors on some systems begin a text file with the UTF-8 byte-order mark;
// it is no part of the first word.
void SkipByteOrderMark(std::FILE *file) {
  unsigned char start[3] = {0, 0, 0};
  size_t got = std::fread(start, 1, sizeof start, file);
  if (got == 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF) return;
  std::rewind(file);
}

const ConfigKey *FindKey(const char *word) {
  for (const ConfigKey &key : kConfigKeys)
    if (std::strcmp(word, key.word) == 0) return &key;
  return nullptr;
}

const ConfigValue *FindValue(const ConfigKey &key, const char *word) {
  for (size_t i = 0; i < key.count; i++)
    if (std::strcmp(word, key.values[i].word) == 0) return &key.values[i];
  return nullptr;
}

// The word of the key's setting as it stands; nullptr when it has none.
const char *SettingWord(const ConfigKey &key) {
  for (size_t i = 0; i < key.count; i++)
    if (key.values[i].value == Settings.*key.field) return key.values[i].word;
  return nullptr;
}

bool LooksLikeKey(const char *word) {
  size_t n = std::strlen(word);
  return n >= 2 && word[0] == '[' && word[n - 1] == ']';
}

// Applies one word: a key makes it current, a value of the current key sets
// its setting, "=" is only a separator; anything else is a stray.
void ApplyToken(const char *token, bool toolong, ConfigReading *r) {
  const ConfigKey *key = toolong ? nullptr : FindKey(token);
  if (key || LooksLikeKey(token)) {
    EndControlLine(&r->controls);
    EndBoardLine(&r->board);
  }
  if (key) {
    r->key = key;
    return;
  }
  if (!toolong && std::strcmp(token, "=") == 0) return;
  if (TakeBoardWord(token, toolong, &r->board)) {
    r->key = &kNoKey;
    return;
  }
  if (TakeControlWord(token, toolong, &r->controls)) {
    r->key = &kNoKey;
    return;
  }
  const ConfigValue *value = toolong ? nullptr : FindValue(*r->key, token);
  if (value) {
    Settings.*r->key->field = value->value;
    return;
  }
  if (r->key == &kUnknownKey && !LooksLikeKey(token)) return;
  if (r->strays.size() < kStraysNamed) r->strays.push_back({r->key, token});
  r->straycount++;
  if (LooksLikeKey(token)) r->key = &kUnknownKey;
}

// Named once the whole file is read, with the values then in force.
void ReportStray(const Stray &stray) {
  std::string word = ShownWord(stray.word);
  if (LooksLikeKey(stray.word.c_str())) {
    std::fprintf(stderr, "vortana: %s: unknown key \"%s\", ignored with its value\n", kConfigFile,
                 word.c_str());
  } else if (stray.key == &kNoKey) {
    std::fprintf(stderr, "vortana: %s: \"%s\" stands under no key, ignored\n", kConfigFile,
                 word.c_str());
  } else {
    const char *used = SettingWord(*stray.key);
    std::fprintf(stderr, "vortana: %s: unknown value \"%s\" for %s, using %s\n", kConfigFile,
                 word.c_str(), stray.key->word, used ? used : "the default");
  }
}

// The file's text: one line per setting, in the order of the keys. A
// setting without a word (none is read from a file) gets no line, so that
// it reads back as its default.
std::string ConfigText(void) {
  std::string text;
  for (const ConfigKey &key : kConfigKeys) {
    const char *word = SettingWord(key);
    if (word) text += std::string(key.word) + " = " + word + "\n";
  }
  return text + BoardConfigText() + ControlsConfigText();
}

}  // namespace

void ReadCFG(void) {
  std::FILE *file = std::fopen(kConfigFile, "r");
  if (!file) return;
  ToLog("CFG file opened");
  char token[kTokenSize];
  bool toolong = false;
  ConfigReading reading;
  SkipByteOrderMark(file);
  while (NextToken(file, token, &toolong)) ApplyToken(token, toolong, &reading);
  std::fclose(file);
  for (const Stray &stray : reading.strays) ReportStray(stray);
  if (reading.straycount > reading.strays.size())
    std::fprintf(stderr, "vortana: %s: %zu more unknown words ignored\n", kConfigFile,
                 reading.straycount - reading.strays.size());
  FinishControls(&reading.controls, kConfigFile);
  FinishBoard(reading.board, kConfigFile);
}

int WriteCFG(void) {
  ToLog("Writing CFG file");
  std::string text = ConfigText();
  int error = ReplaceFile(kConfigFile, text.data(), text.size());
  if (error)
    std::fprintf(stderr, "vortana: cannot save the settings to %s: %s\n", kConfigFile,
                 std::strerror(error));
  return error;
}

// ---------------------------------------------------------------------------
// Resource data file

namespace {

// What the program expects of one object: its kind and, for bitmaps, its
// size (0 = any). The ships and the hand have the sizes the world's rules
// take them to have.
struct Expected {
  int index;
  int type;
  int w, h;
  const char *role;
};

const Expected kExpectedObjects[] = {
    {OBJ_FONT, DAT_FONT, 0, 0, "font"},
    {OBJ_SND_BOMB, DAT_SAMPLE, 0, 0, "bomb sound"},
    {OBJ_SND_BLAST, DAT_SAMPLE, 0, 0, "blast sound"},
    {OBJ_SND_SHIP_EXPLODE, DAT_SAMPLE, 0, 0, "ship explosion sound"},
    {OBJ_SND_ENGINE, DAT_SAMPLE, 0, 0, "engine sound"},
    {OBJ_SND_TRANSPARENCY, DAT_SAMPLE, 0, 0, "transparency sound"},
    {OBJ_SND_INVINCIBILITY, DAT_SAMPLE, 0, 0, "invincibility sound"},
    {OBJ_SND_NOGRAVITY, DAT_SAMPLE, 0, 0, "disable gravity sound"},
    {OBJ_SND_SHIELD, DAT_SAMPLE, 0, 0, "rotating shield sound"},
    {OBJ_SND_REVGRAVITY, DAT_SAMPLE, 0, 0, "reverse gravity sound"},
    {12, DAT_BITMAP, 0, 0, "enemy frame 1"},
    {13, DAT_BITMAP, 0, 0, "enemy frame 2"},
    {14, DAT_BITMAP, 0, 0, "enemy frame 3"},
    {15, DAT_BITMAP, 0, 0, "enemy frame 4"},
    {16, DAT_BITMAP, 0, 0, "enemy frame 5"},
    {17, DAT_BITMAP, 0, 0, "enemy frame 6"},
    {18, DAT_BITMAP, 0, 0, "enemy frame 7"},
    {19, DAT_BITMAP, 0, 0, "enemy frame 8"},
    {20, DAT_BITMAP, 0, 0, "enemy frame 9"},
    {21, DAT_BITMAP, 0, 0, "enemy frame 10"},
    {22, DAT_BITMAP, 0, 0, "enemy frame 11"},
    {OBJ_GAMEOVER_BG, DAT_BITMAP, 320, 240, "game-over background"},
    {OBJ_VICTORY_BG, DAT_BITMAP, 320, 240, "victory background"},
    {OBJ_BONUS_TRANSPARENCY, DAT_BITMAP, 16, 16, "transparency bonus"},
    {OBJ_HAND, DAT_BITMAP, kHandWidth, kHandHeight, "hand"},
    {OBJ_BONUS_NOGRAVITY, DAT_BITMAP, 16, 16, "disable gravity bonus"},
    {OBJ_PLATFORM, DAT_BITMAP, 32, 16, "platform"},
    {OBJ_BONUS_SHIELD, DAT_BITMAP, 16, 16, "rotating shield bonus"},
    {OBJ_BONUS_REVGRAVITY, DAT_BITMAP, 16, 16, "reverse gravity bonus"},
    {OBJ_HUD, DAT_BITMAP, 320, 16, "HUD strip"},
    {OBJ_SHIP_TILTING, DAT_BITMAP, kShipKinds[SHIP_TILTING].w, kShipKinds[SHIP_TILTING].h,
     "first ship"},
    {OBJ_SHIP_STEADY, DAT_BITMAP, kShipKinds[SHIP_STEADY].w, kShipKinds[SHIP_STEADY].h,
     "second ship"},
    {OBJ_LOGO, DAT_BITMAP, 310, 0, "title logo"},
    {OBJ_MENU_BG, DAT_BITMAP, 320, 240, "menu background"},
    {OBJ_BONUS_INVINCIBILITY, DAT_BITMAP, 16, 16, "invincibility bonus"},
    {OBJ_VICTORY_PICTURE, DAT_BITMAP, 250, 60, "victory picture"},
};

const char *KindName(int type) {
  switch (type) {
    case DAT_FONT: return "font";
    case DAT_SAMPLE: return "sample";
    default: return "bitmap";
  }
}

// The fault of one object, or false when it is as expected.
bool ObjectFault(const DATAFILE &object, const Expected &e, char *why, int whysize) {
  if (object.type != e.type || !object.dat) {
    std::snprintf(why, whysize, "object %d (%s) is not a %s", e.index, e.role, KindName(e.type));
    return true;
  }
  if (e.type != DAT_BITMAP) return false;
  const BITMAP *bmp = static_cast<const BITMAP *>(object.dat);
  if ((e.w && bmp->w != e.w) || (e.h && bmp->h != e.h) || bmp->w <= 0 || bmp->h <= 0) {
    std::snprintf(why, whysize, "object %d (%s) is %dx%d, expected %dx%d", e.index, e.role,
                  bmp->w, bmp->h, e.w, e.h);
    return true;
  }
  return false;
}

}  // namespace

int CheckDataFile(const DATAFILE *file, char *why, int whysize) {
  int count = 0;
  while (file && file[count].type != DAT_END) count++;
  for (const Expected &e : kExpectedObjects) {
    if (e.index >= count) {
      std::snprintf(why, whysize, "object %d (%s) is missing: the file holds %d objects", e.index,
                    e.role, count);
      return -1;
    }
    if (ObjectFault(file[e.index], e, why, whysize)) return -1;
  }
  return 0;
}
