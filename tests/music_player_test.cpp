// The music layer over DUMB: which DUMB calls it makes, in which order and
// with which arguments, and which module files it opens. Every DUMB entry
// point the layer uses is wrapped here: the wrapper records the call,
// checks the library's rules (a player is stopped once, before its module is
// released; a module is released once) and forwards to the real function.
#include <aldumb.h>
#include <allegro.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/main.h"
#include "platform/music.h"
#include "support/headless.h"

namespace {

struct StartArgs {
  int n_channels;
  long pos;
  float volume;
  long bufsize;
  int freq;
};

struct DumbLog {
  int calls = 0;
  int registers = 0, exits = 0, starts = 0, polls = 0, stops = 0, unloads = 0;
  std::vector<std::string> loads;     // file names, in order
  std::vector<bool> loaded;           // whether each load gave a module
  std::vector<StartArgs> start_args;
  std::set<DUH *> modules;            // loaded and not yet released
  std::map<AL_DUH_PLAYER *, DUH *> players;  // running, with their module
  size_t most_modules = 0;
  size_t most_players = 0;
  std::vector<std::string> faults;    // broken rules of the library
};

DumbLog dumb_log;

// The library's own function. The linker may have dropped the Allegro glue
// library from the runner (every function of it the runner uses is wrapped
// here), so it is opened by name when the next definition is not found.
template <typename F>
F Real(const char *name) {
  void *f = dlsym(RTLD_NEXT, name);
  if (!f) {
    static void *glue = dlopen("libaldmb.so.1", RTLD_NOW | RTLD_GLOBAL);
    if (glue) f = dlsym(glue, name);
  }
  if (!f) {
    std::fprintf(stderr, "music_player_test: cannot find %s\n", name);
    std::abort();
  }
  return reinterpret_cast<F>(f);
}

}  // namespace

extern "C" {

void dumb_register_stdfiles(void) {
  dumb_log.calls++;
  dumb_log.registers++;
  Real<void (*)(void)>("dumb_register_stdfiles")();
}

DUH *dumb_load_xm(const char *filename) {
  dumb_log.calls++;
  DUH *duh = Real<DUH *(*)(const char *)>("dumb_load_xm")(filename);
  dumb_log.loads.push_back(filename ? filename : "");
  dumb_log.loaded.push_back(duh != nullptr);
  if (duh) dumb_log.modules.insert(duh);
  dumb_log.most_modules = std::max(dumb_log.most_modules, dumb_log.modules.size());
  return duh;
}

void unload_duh(DUH *duh) {
  dumb_log.calls++;
  dumb_log.unloads++;
  if (duh && !dumb_log.modules.erase(duh)) dumb_log.faults.push_back("released a module twice or never loaded");
  for (const auto &p : dumb_log.players)
    if (p.second == duh) dumb_log.faults.push_back("released a module that was still playing");
  Real<void (*)(DUH *)>("unload_duh")(duh);
}

void dumb_exit(void) {
  dumb_log.calls++;
  dumb_log.exits++;
  Real<void (*)(void)>("dumb_exit")();
}

AL_DUH_PLAYER *al_start_duh(DUH *duh, int n_channels, long pos, float volume, long bufsize, int freq) {
  dumb_log.calls++;
  dumb_log.starts++;
  dumb_log.start_args.push_back({n_channels, pos, volume, bufsize, freq});
  if (!dumb_log.modules.count(duh)) dumb_log.faults.push_back("started a module that is not loaded");
  AL_DUH_PLAYER *player =
      Real<AL_DUH_PLAYER *(*)(DUH *, int, long, float, long, int)>("al_start_duh")(duh, n_channels, pos, volume, bufsize, freq);
  if (player) dumb_log.players[player] = duh;
  dumb_log.most_players = std::max(dumb_log.most_players, dumb_log.players.size());
  return player;
}

int al_poll_duh(AL_DUH_PLAYER *dp) {
  dumb_log.calls++;
  dumb_log.polls++;
  if (!dumb_log.players.count(dp)) dumb_log.faults.push_back("polled a player that is not running");
  return Real<int (*)(AL_DUH_PLAYER *)>("al_poll_duh")(dp);
}

void al_stop_duh(AL_DUH_PLAYER *dp) {
  dumb_log.calls++;
  dumb_log.stops++;
  if (dp && !dumb_log.players.erase(dp)) dumb_log.faults.push_back("stopped a player twice or never started");
  Real<void (*)(AL_DUH_PLAYER *)>("al_stop_duh")(dp);
}

}  // extern "C"

namespace {

const char kMenuModule[] = "tz_ctech.xm";
const char kWinModule[] = "stal-rem.xm";

// Counts the opens of files in a directory, through inotify: a probe that
// sees the program open a file whatever library does the opening.
struct OpenWatch {
  int fd = -1;
  explicit OpenWatch(const std::string &dir) {
    fd = inotify_init1(IN_NONBLOCK);
    if (fd >= 0) inotify_add_watch(fd, dir.c_str(), IN_OPEN);
  }
  ~OpenWatch() {
    if (fd >= 0) close(fd);
  }
  OpenWatch(const OpenWatch &) = delete;
  OpenWatch &operator=(const OpenWatch &) = delete;
  // The names of the files opened since the last call.
  std::vector<std::string> Opened(void) {
    std::vector<std::string> names;
    alignas(inotify_event) char buf[4096];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) {
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        const inotify_event *e = reinterpret_cast<const inotify_event *>(buf + at);
        if (e->len > 0) names.emplace_back(e->name);
        at += sizeof(inotify_event) + e->len;
      }
    }
    return names;
  }
};

// Each test starts with an empty log and leaves musicenabled as it found it.
class MusicPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_enabled_ = musicenabled;
    dumb_log = DumbLog();
  }
  void TearDown() override { musicenabled = saved_enabled_; }

  static void CopyModule(const char *name) {
    std::string bytes = ReadFileBytes(std::string(VORTANA_GAME_DIR) + "/" + name);
    ASSERT_FALSE(bytes.empty()) << name << " is not built in " << VORTANA_GAME_DIR;
    ASSERT_TRUE(WriteFileBytes(name, bytes));
  }

  // Every operation, in the order of a run with a won game (start-up, menu,
  // game, victory scene, menu again, shutdown).
  static void RunOfAWonGame(void) {
    InitMusic();
    LoadGameMusic();
    StartMusic();
    PollMusic();
    StopMusic();
    LoadWinMusic();
    StartMusic();
    PollMusic();
    StopMusic();
    LoadGameMusic();
    StartMusic();
    PollMusic();
    StopMusic();
    CleanUpMusic();
  }

 private:
  int saved_enabled_ = 1;
};

// "[MUSIC] = NO": not a file is opened, not a DUMB call made, even with
// module files that would be opened otherwise; the same run with music on
// shows that the probes do see the opens and calls.
TEST_F(MusicPlayer, MusicOffOpensNoModuleAndCallsNoDumb) {
  TempDirGuard dir;
  ASSERT_TRUE(WriteFileBytes(kMenuModule, "not a module at all"));
  ASSERT_TRUE(WriteFileBytes(kWinModule, "not a module either"));
  OpenWatch watch(dir.path);

  musicenabled = 0;
  RunOfAWonGame();
  EXPECT_EQ(dumb_log.calls, 0);
  EXPECT_TRUE(watch.Opened().empty());

  musicenabled = 1;
  RunOfAWonGame();
  EXPECT_GT(dumb_log.calls, 0);
  std::vector<std::string> opened = watch.Opened();
  EXPECT_EQ(std::count(opened.begin(), opened.end(), kMenuModule), 2);
  EXPECT_EQ(std::count(opened.begin(), opened.end(), kWinModule), 1);
}

// Garbage in place of the modules: nothing loads, so nothing plays, polls
// or stops, and the run goes on silently after one line on stderr for each
// module, however often it is asked for. The next run tells them again.
TEST_F(MusicPlayer, UnreadableModulesLeaveTheRunSilent) {
  TempDirGuard dir;
  ASSERT_TRUE(WriteFileBytes(kMenuModule, std::string("Extended Module: ") + std::string(300, '\xff')));
  ASSERT_TRUE(WriteFileBytes(kWinModule, ""));
  musicenabled = 1;
  const std::string told =
      "vortana: cannot play tz_ctech.xm: not an XM module; going on without it\n"
      "vortana: cannot play stal-rem.xm: not an XM module; going on without it\n";
  for (int run = 0; run < 2; run++) {
    SCOPED_TRACE(run);
    dumb_log = DumbLog();
    testing::internal::CaptureStderr();
    RunOfAWonGame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), told);
    EXPECT_EQ(dumb_log.loaded, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(dumb_log.starts + dumb_log.polls + dumb_log.stops, 0);
    EXPECT_TRUE(dumb_log.faults.empty()) << dumb_log.faults.front();
  }
}

// A module that is missing, or no regular file, is told with its reason; a
// named pipe is never opened, which would block the game.
TEST_F(MusicPlayer, MissingOrOddModulesAreToldWithTheirReason) {
  TempDirGuard dir;
  ASSERT_EQ(mkfifo(kMenuModule, 0644), 0);
  musicenabled = 1;
  testing::internal::CaptureStderr();
  RunOfAWonGame();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vortana: cannot play tz_ctech.xm: is a named pipe (FIFO), not a regular file; going "
            "on without it\n"
            "vortana: cannot play stal-rem.xm: No such file or directory; going on without it\n");
  EXPECT_EQ(dumb_log.loads, (std::vector<std::string>{kWinModule}));
  EXPECT_EQ(dumb_log.starts, 0);
}

// The whole run with both modules: the right files in the right order, one
// module loaded at a time, every player stopped before its module goes,
// and the stream started as the game needs it (stereo, from the start,
// half volume, 4096 samples, 44100 Hz).
TEST_F(MusicPlayer, RunOfAWonGameFollowsTheLibraryRules) {
  TempDirGuard dir;
  CopyModule(kMenuModule);
  CopyModule(kWinModule);
  musicenabled = 1;
  RunOfAWonGame();
  EXPECT_EQ(dumb_log.loads, (std::vector<std::string>{kMenuModule, kWinModule, kMenuModule}));
  EXPECT_EQ(dumb_log.loaded, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(dumb_log.most_modules, 1u);
  EXPECT_EQ(dumb_log.most_players, 1u);
  ASSERT_EQ(dumb_log.starts, 3);
  for (const StartArgs &a : dumb_log.start_args) {
    EXPECT_EQ(a.n_channels, 2);
    EXPECT_EQ(a.pos, 0);
    EXPECT_FLOAT_EQ(a.volume, 0.5f);
    EXPECT_EQ(a.bufsize, 4096);
    EXPECT_EQ(a.freq, 44100);
  }
  EXPECT_EQ(dumb_log.polls, 3);
  EXPECT_EQ(dumb_log.stops, 3);
  EXPECT_EQ(dumb_log.registers, 1);
  EXPECT_EQ(dumb_log.exits, 1);
  EXPECT_TRUE(dumb_log.modules.empty()) << "a module outlived CleanUpMusic";
  EXPECT_TRUE(dumb_log.players.empty()) << "a player outlived CleanUpMusic";
  EXPECT_TRUE(dumb_log.faults.empty()) << dumb_log.faults.front();
}

// Without stal-rem.xm the victory scene is silent, after one line on
// stderr: no player is started, polled or stopped for it, and the menu
// music loads and plays afterwards.
TEST_F(MusicPlayer, MissingVictoryModuleSilencesOnlyTheVictoryScene) {
  TempDirGuard dir;
  CopyModule(kMenuModule);
  musicenabled = 1;
  testing::internal::CaptureStderr();
  RunOfAWonGame();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vortana: cannot play stal-rem.xm: No such file or directory; going on without it\n");
  EXPECT_EQ(dumb_log.loaded, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(dumb_log.starts, 2);
  EXPECT_EQ(dumb_log.polls, 2);
  EXPECT_EQ(dumb_log.stops, 2);
  EXPECT_TRUE(dumb_log.modules.empty());
  EXPECT_TRUE(dumb_log.faults.empty()) << dumb_log.faults.front();
}

// Replacing or restarting what plays never leaves a second stream running
// or a module released under a player: the layer stops first.
TEST_F(MusicPlayer, RestartAndReplaceWhilePlayingStopFirst) {
  TempDirGuard dir;
  CopyModule(kMenuModule);
  CopyModule(kWinModule);
  musicenabled = 1;
  InitMusic();
  LoadGameMusic();
  StartMusic();
  StartMusic();
  LoadWinMusic();
  StartMusic();
  PollMusic();
  CleanUpMusic();
  EXPECT_EQ(dumb_log.starts, 3);
  EXPECT_EQ(dumb_log.most_players, 1u);
  EXPECT_EQ(dumb_log.most_modules, 1u);
  EXPECT_TRUE(dumb_log.players.empty());
  EXPECT_TRUE(dumb_log.modules.empty());
  EXPECT_TRUE(dumb_log.faults.empty()) << dumb_log.faults.front();
}

// The options menu's switch: music off at start-up makes no DUMB call until
// it is switched on, which sets DUMB up, loads the menu module once and
// plays it; off stops it, on again starts it from the beginning without a
// second load; at the end everything is released once.
TEST_F(MusicPlayer, TheSwitchStartsAndStopsTheMenuMusic) {
  TempDirGuard dir;
  CopyModule(kMenuModule);
  musicenabled = 0;
  InitMusic();
  LoadGameMusic();
  StartMusic();
  EXPECT_EQ(dumb_log.calls, 0);

  SetMusic(1);
  EXPECT_EQ(musicenabled, 1);
  EXPECT_EQ(dumb_log.registers, 1);
  EXPECT_EQ(dumb_log.loads, std::vector<std::string>{kMenuModule});
  EXPECT_EQ(dumb_log.players.size(), 1u);
  SetMusic(1);
  EXPECT_EQ(dumb_log.starts, 1) << "on while it plays changes nothing";
  PollMusic();
  SetMusic(0);
  EXPECT_EQ(musicenabled, 0);
  EXPECT_TRUE(dumb_log.players.empty());
  PollMusic();
  StartMusic();
  EXPECT_EQ(dumb_log.polls, 1);
  EXPECT_EQ(dumb_log.starts, 1) << "off, nothing plays";
  SetMusic(1);
  EXPECT_EQ(dumb_log.starts, 2);
  EXPECT_EQ(dumb_log.start_args.back().pos, 0);
  EXPECT_EQ(dumb_log.loads.size(), 1u);
  EXPECT_EQ(dumb_log.registers, 1);

  SetMusic(0);
  CleanUpMusic();
  EXPECT_EQ(dumb_log.exits, 1);
  EXPECT_TRUE(dumb_log.modules.empty()) << "the module outlived CleanUpMusic with music off";
  EXPECT_TRUE(dumb_log.faults.empty()) << dumb_log.faults.front();
}

// Without the module the switch plays nothing, and tries the file again at
// the next switch on.
TEST_F(MusicPlayer, TheSwitchWithoutAModuleStaysSilent) {
  TempDirGuard dir;
  musicenabled = 0;
  SetMusic(1);
  SetMusic(0);
  SetMusic(1);
  EXPECT_EQ(dumb_log.loaded, (std::vector<bool>{false, false}));
  EXPECT_EQ(dumb_log.starts, 0);
  CleanUpMusic();
  EXPECT_EQ(dumb_log.exits, 1);
  EXPECT_TRUE(dumb_log.faults.empty()) << dumb_log.faults.front();
}

// The level sets the library's digital volume, which scales effects and
// music alike: 128 of 255 at the default as always, 0 for silence, at most
// 255. The stream is left alone, except when the volume comes back from 0,
// which silenced its voice for good: then it starts again.
TEST_F(MusicPlayer, TheVolumeScalesEverythingAndRevivesTheMusicAfterSilence) {
  const struct {
    int level;
    int digital;
  } levels[] = {{5, 128}, {0, 0}, {1, 25}, {9, 230}, {10, 255}, {11, 255}, {-2, 0}};
  for (const auto &l : levels) {
    SetVolume(l.level);
    int digital = -1;
    get_volume(&digital, nullptr);
    EXPECT_EQ(digital, l.digital) << "level " << l.level;
  }

  TempDirGuard dir;
  CopyModule(kMenuModule);
  musicenabled = 1;
  InitMusic();
  LoadGameMusic();
  SetVolume(5);
  StartMusic();
  SetVolume(8);
  SetVolume(1);
  EXPECT_EQ(dumb_log.starts, 1);
  SetVolume(0);
  SetVolume(0);
  EXPECT_EQ(dumb_log.starts, 1);
  SetVolume(3);
  EXPECT_EQ(dumb_log.starts, 2);
  EXPECT_EQ(dumb_log.most_players, 1u);
  for (const StartArgs &a : dumb_log.start_args) EXPECT_FLOAT_EQ(a.volume, 0.5f);
  SetVolume(VOLUME_DEFAULT);
  CleanUpMusic();
  EXPECT_TRUE(dumb_log.faults.empty()) << dumb_log.faults.front();
}

}  // namespace
