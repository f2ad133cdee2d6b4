// The autopilot's copy of the played-game tick: the flight rules of the ship
// and the parts of the world tick that can touch it (scrolling, spawning,
// bonuses, platforms, the shield orb), run on a small record instead of the
// game's globals, so that the autopilot can look ahead without changing the
// game. It reads the level through the real map queries.
//
// The copy has to agree with ProcessPlayer and ProcessGame tick for tick; the
// tests hold it to that.
#ifndef VORTANA_AUTOPILOT_PREDICT_H
#define VORTANA_AUTOPILOT_PREDICT_H

#include <array>

namespace pilot {

// The keys held during one tick.
struct Keys {
  bool thrust = false;  // KEY_SPACE
  bool down = false;    // KEY_DOWN, with gravity switched off
  bool slower = false;  // KEY_LEFT
  bool faster = false;  // KEY_RIGHT
};

// A bonus or a platform as the world tick moves it.
struct Body {
  int x = 0, y = 0;
  double vx = 0, vy = 0;
  int flystep = 0;
  int state = 0;
  int kind = 0;  // bonuses: the kind 1..5
  int tick = 0;  // platforms: the step divider
};

// What one tick changes that matters to the ship's fate.
struct Flight {
  double y = 0, vy = 0;
  int alive = 0;
  int bonus = 0, bonustick = 0, bonusangle = 0, bonustime = 0;
  int speed = 0;
  int pressed = 0;  // repeat delay of the speed keys, as far as the autopilot knows it
  int scrollx = 0, scrollcount = 0;
  int spawncolumn = 0;  // the last column whose spawn codes were read
  std::array<Body, 5> bonuses{};
  std::array<Body, 5> platforms{};
  int podx = 0, pody = 0;
  int won = 0;
  // The outcome of the last predicted tick.
  int crashed = 0;  // the game's rules destroyed the ship
  int touched = 0;  // rock or a platform met the ship's rectangle anywhere (the autopilot's rule)
  int platform = 0;               // the contact was a platform
  int contactx = 0, contacty = 0;  // map pixel of the contact
  int bored = 0;  // an invincible ship knocked out a block: the map differs from the one read
};

// What stays fixed during a game.
struct Setting {
  int gravity = 0, level = 0;
  double shipx = 20.0;
  int shipw = 32, shiph = 16;
  int minspeed = 1, maxspeed = 4;
  int scrolldelay = 0;
};

// Reads the setting and the flight from the game's records.
Setting CaptureSetting(void);
Flight CaptureFlight(void);

// One played-game tick of the ship with these keys held.
void PredictTick(Flight &flight, const Setting &setting, const Keys &keys);

// True when the fields a real tick sets agree.
bool SameFlight(const Flight &a, const Flight &b);

// The tick's input that holds these keys.
int KeysInput(const Keys &keys);

// Forgets the rock read from the map (after the map was changed or another
// level was loaded); the next queries read it afresh.
void ForgetRock(void);
// Bit r set: row r of the main layer's column is rock.
unsigned RockMask(int column);

}  // namespace pilot

#endif
