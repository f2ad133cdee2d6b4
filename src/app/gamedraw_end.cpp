// The two end screens: the result with its name entry, and the victory scene.
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/board_screens.h"
#include "app/cave.h"
#include "app/endscreens.h"
#include "app/hiscore.h"
#include "app/main.h"
#include "app/race.h"
#include "app/runs.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "platform/global.h"
#include "platform/music.h"
#include "platform/sound.h"
#include "presentation/datafile.h"
#include "presentation/gamedraw.h"
#include "presentation/text.h"

namespace {

// Latches of the two screens: a held Back (Escape or the pad's) or Enter is
// not a new press. They keep their values from one screen to the next.
int gameoverpressed = 0;
int gamewonpressed = 0;

// The ship of the game the result screen shows.
const ShipRecord *result = nullptr;

enum { NAME_PLACES = 10 };

struct ResultScreen {
  BitmapPtr background;
  int scorepos;
  char name[NAME_PLACES + 1];  // ten places, the tenth never stored, and a terminator
  int cursor;
  int texty;
  int slidetick;
  int done;
  char failure[48];  // set when the score could not be saved: the line saying so
  bool runlost;      // the game's run could not be kept as the last run
  int acceptlatch;  // the pad's first button is held from before: not a new press
  int step = 0;       // the letter step held (PadStep), acting once and then repeating
  int stepticks = 0;  // ticks it has been held
  int steplatch = 0;  // it was held from before the entry: not a new press
  const RaceResult *race = nullptr;  // the game's race, shown under the result
  bool accepted = false;             // the name was taken with Enter or A, not left with Back
  bool again = false;                // the player took the offer to race this game
};

// The pad's letter by letter: up and down step through these around, right
// and left move to the next and the previous place.
enum PadStep { STEP_NONE, STEP_UP, STEP_DOWN, STEP_NEXT, STEP_PREVIOUS };
const char kPadLetters[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.!";
const int kPadLetterCount = sizeof kPadLetters - 1;
// A step held repeats after this many ticks, then every kStepRepeat.
const int kStepDelay = 24;
const int kStepRepeat = 6;

// A copy of a data-file picture to draw the screen over.
BitmapPtr CopyPicture(int index) {
  BITMAP *picture = DataBitmap(index);
  BitmapPtr copy(create_bitmap(picture->w, picture->h));
  if (copy) blit(picture, copy.get(), 0, 0, 0, 0, picture->w, picture->h);
  return copy;
}

BITMAP *Background(const BitmapPtr &copy, int index) {
  return copy ? copy.get() : DataBitmap(index);
}

void DrawCentred(const char *text, int y, int scale, int jitter, int colour) {
  FONT *f = DataFont();
  DrawText(text, buffer, f, (RESX - scale * text_length(f, text)) / 2, y, scale, jitter, nullptr,
           colour);
}

// The distance and speed are those flown from where the game started: a
// practice game starts far into the cave.
void DrawResultLines(int texty, int from) {
  char line[64];
  int colour = makecol(255, 128, 64);
  int flown = result->deathdistance - from;
  DrawCentred("GAME OVER", texty, 3, 2, makecol(255, 32, 32));
  std::snprintf(line, sizeof line, "distance = %dm", flown);
  DrawCentred(line, texty + 40, 2, 0, colour);
  std::snprintf(line, sizeof line, "speed = %dm/s", flown / result->deathtime);
  DrawCentred(line, texty + 60, 2, 0, colour);
  std::snprintf(line, sizeof line, "score = %d", result->score);
  DrawCentred(line, texty + 80, 2, 0, colour);
  if (CaveIsSeeded()) DrawCentred(CaveLabel(), texty + 100, 2, 0, colour);
  // Once the name is asked for, its question stands under one line.
  DrawBoardResult(texty + 120, texty == 10 ? 1 : 3);
}

// A typed character takes the cursor's place; after the ninth place the
// cursor stays on the last one, which is shown but never stored.
void TypeCharacter(ResultScreen *s, int c) {
  if (!IsNameCharacter(c)) return;
  s->name[s->cursor] = static_cast<char>(c);
  if (s->cursor < NAME_PLACES - 1) s->cursor += 1;
}

// Every key typed since the last frame, in the order typed, so that a quick
// typist loses none. Enter ends the entry, unless Enter is still held from
// before the screen (its repeats come in as new presses).
void TakeTypedKeys(ResultScreen *s) {
  while (!s->done && keypressed()) {
    int typed = readkey();
    int scancode = typed >> 8;
    if (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD) {
      if (gameoverpressed) continue;
      s->name[NAME_PLACES - 1] = '\0';
      s->done = 1;
      s->accepted = true;
    } else if (scancode == KEY_BACKSPACE) {
      if (s->cursor == 0) continue;
      s->cursor -= 1;
      s->name[s->cursor] = ' ';
    } else {
      TypeCharacter(s, typed & 0xff);
    }
  }
}

// How the pad enters the name, under it while a pad is there.
void DrawPadHint(void) {
  if (!PadConnected()) return;
  FONT *f = DataFont();
  const char *hint = "pad: up/down letter, right next, A done";
  OutlineText(hint, buffer, f, (RESX - text_length(f, hint)) / 2, 204, makecol(250, 200, 60),
              makecol(0, 0, 0));
}

// The name as typed so far with the cursor mark under its place, after the
// keys of this frame.
void NameEntry(ResultScreen *s) {
  FONT *f = DataFont();
  const char *ask = "A high score! Please enter your name";
  OutlineText(ask, buffer, f, (RESX - text_length(f, ask)) / 2, 140, makecol(255, 255, 255),
              makecol(0, 0, 0));
  DrawPadHint();
  TakeTypedKeys(s);
  int x0 = (RESX - text_length(f, s->name)) / 2;
  int red = makecol(255, 0, 0);
  for (int i = 0; i < NAME_PLACES; i++) {
    char place[2] = {s->name[i], '\0'};
    DrawText(place, buffer, f, x0 + 16 * i, 180, 2, 0, nullptr, red);
  }
  DrawText("_", buffer, f, x0 + 16 * s->cursor, 180, 2, 0, nullptr, red);
}

// Why the score is not on the disk, over the name as it was entered.
void DrawSaveFailure(const ResultScreen *s) {
  FONT *f = DataFont();
  if (s->texty == 10)
    DrawText(s->name, buffer, f, (RESX - text_length(f, s->name)) / 2, 180, 2, 0, nullptr,
             makecol(255, 0, 0));
  OutlineText(s->failure, buffer, f, (RESX - text_length(f, s->failure)) / 2, 160,
              makecol(255, 255, 255), makecol(0, 0, 0));
}

// At the foot of the screen: this game cannot be watched or shared (stderr
// says why).
void DrawRunLost(void) {
  FONT *f = DataFont();
  const char *lost = "This game's run was not saved";
  OutlineText(lost, buffer, f, (RESX - text_length(f, lost)) / 2, RESY - 14,
              makecol(255, 255, 255), makecol(0, 0, 0));
}

// One tick of the rise: the lines go up a pixel every fifth tick.
void SlideLines(ResultScreen *s) {
  s->slidetick += 1;
  if (s->slidetick < 5) return;
  s->slidetick = 0;
  if (s->texty <= 10) return;
  s->texty -= 1;
  // Keys pressed in flight (Space thrusts) wait in the buffer; the name
  // takes only what is typed once it is asked for.
  if (s->texty == 10) clear_keybuf();
}

// The pad's first button takes the name as it stands, as Enter does.
void AcceptPadName(ResultScreen *s) {
  s->name[NAME_PLACES - 1] = '\0';
  s->done = 1;
  s->accepted = true;
}

// What the table keeps of the name: its nine places, and "PLAYER", padded
// with spaces as a typed name is, for a name left blank however the screen
// ended (Enter, A, Escape, a signal), so that no entry is nameless.
void FinishName(ResultScreen *s) {
  s->name[NAME_PLACES - 1] = '\0';
  if (std::strspn(s->name, " ") == NAME_PLACES - 1) std::memcpy(s->name, "PLAYER", 6);
}

PadStep HeldStep(void) {
  if (LetterUpHeld()) return STEP_UP;
  if (LetterDownHeld()) return STEP_DOWN;
  if (NextPlaceHeld()) return STEP_NEXT;
  if (PreviousPlaceHeld()) return STEP_PREVIOUS;
  return STEP_NONE;
}

// The letter after (or before) the place's character; a character typed on
// the keyboard steps from its capital, one the pad has not from the blank.
char SteppedLetter(char c, int step) {
  const char *at = std::strchr(kPadLetters, std::toupper(static_cast<unsigned char>(c)));
  int index = at && c ? static_cast<int>(at - kPadLetters) : 0;
  return kPadLetters[(index + step + kPadLetterCount) % kPadLetterCount];
}

// The pad changes the nine places that are kept: from the tenth, which
// only typing reaches, it works on the ninth.
void TakeStep(ResultScreen *s, int step) {
  const int last = NAME_PLACES - 2;
  if (s->cursor > last) s->cursor = last;
  if (step == STEP_UP || step == STEP_DOWN)
    s->name[s->cursor] = SteppedLetter(s->name[s->cursor], step == STEP_UP ? 1 : -1);
  else if (step == STEP_NEXT && s->cursor < last)
    s->cursor += 1;
  else if (step == STEP_PREVIOUS && s->cursor > 0)
    s->cursor -= 1;
}

// A step acts when pressed and, held, again after kStepDelay ticks and
// every kStepRepeat after that; one held from before the entry waits for
// its release.
void PadLetters(ResultScreen *s, int ticks) {
  int step = HeldStep();
  if (step == STEP_NONE) s->steplatch = 0;
  if (s->steplatch) return;
  if (step != s->step) {
    s->step = step;
    s->stepticks = 0;
    if (step != STEP_NONE) TakeStep(s, step);
    return;
  }
  if (step == STEP_NONE) return;
  for (s->stepticks += ticks; s->stepticks >= kStepDelay; s->stepticks -= kStepRepeat)
    TakeStep(s, step);
}


// A press begun while the name is asked for accepts it.
void PadAccept(ResultScreen *s) {
  bool held = PadAcceptHeld();
  bool asking = s->scorepos != -1 && s->texty == 10;
  if (asking && held && !s->acceptlatch) AcceptPadName(s);
  s->acceptlatch = held;
}

// The race under the result lines: whole, or in one line while the name is
// asked for (the entry takes the room); nothing over a failed save.
void DrawRaceLines(const ResultScreen *s) {
  if (!s->race || s->failure[0]) return;
  bool asking = s->scorepos != -1 && s->texty == 10;
  DrawRaceResult(*s->race, asking ? 127 : s->texty + 118, asking, s->scorepos == -1);
}

// A beaten ghost is offered to be raced again with this game: once no name
// is asked for, Enter (or the pad's first button) takes the offer.
void RaceOfferKeys(ResultScreen *s) {
  bool offered = s->race && s->race->beaten && !s->failure[0] && s->scorepos == -1;
  bool take = (key[KEY_ENTER] && !gameoverpressed) || (PadAcceptHeld() && !s->acceptlatch);
  if (offered && take) {
    s->again = true;
    s->done = 1;
  }
}

// One frame of the result screen: the lines rise by the ticks owed, then the
// name is taken. After a failed save the screen stays, with the failure,
// until Escape or Enter is pressed anew.
void ResultFrame(ResultScreen *s) {
  int ticks = speed_counter.exchange(0);
  blit(Background(s->background, OBJ_GAMEOVER_BG), buffer, 0, 0, 0, 0, RESX, RESY);
  DrawResultLines(s->texty, s->race ? s->race->startdistance : 0);
  DrawRaceLines(s);
  if (s->runlost) DrawRunLost();
  bool asking = !s->failure[0] && s->scorepos != -1;
  if (s->failure[0]) {
    DrawSaveFailure(s);
  } else if (s->scorepos != -1) {
    for (int t = ticks; t > 0; t--) SlideLines(s);
    if (s->texty == 10) NameEntry(s);
  }
  RenderScreen();
  PollControls();
  if (asking && s->texty == 10) PadLetters(s, ticks);
  RaceOfferKeys(s);
  PadAccept(s);
  if (!BackHeld() && !key[KEY_ENTER]) gameoverpressed = 0;
  bool leave = BackHeld() || (s->failure[0] && key[KEY_ENTER]);
  if ((leave && !gameoverpressed) || quitrequested) s->done = 1;
}

// Frames of the result screen, one per batch of ticks, until it ends.
void RunResultScreen(ResultScreen *s) {
  while (!s->done) {
    WaitForTick();
    ResultFrame(s);
  }
}

// The line that tells the player the score is lost, with the reason when
// it fits the screen.
void SetSaveFailure(ResultScreen *s, int error) {
  std::snprintf(s->failure, sizeof s->failure, "Score not saved: %s", std::strerror(error));
  if (text_length(DataFont(), s->failure) > RESX - 8)
    std::snprintf(s->failure, sizeof s->failure, "Your score could not be saved!");
}

// Enters the score and saves the table at once, so that a crash or a kill
// later on cannot lose it; the save keeps the entry's run. A failed save
// keeps the screen up to say so.
void EnterScore(ResultScreen *s, const RunRecord *run) {
  FinishName(s);
  AddScore(s->name, result->score, run);
  int error = WriteScores();
  if (!error || quitrequested) return;
  SetSaveFailure(s, error);
  s->done = 0;
  gameoverpressed = 1;
  RunResultScreen(s);
}

// A tile of the victory picture flying home.
struct Piece {
  int targetx, targety;
  int x, y;
  int angle;
  BitmapPtr bitmap;
};

enum { PIECE_COLUMNS = 10, PIECE_ROWS = 10, PIECE_W = 25, PIECE_H = 6, PICTURE_W = 250 };

typedef std::array<Piece, PIECE_COLUMNS * PIECE_ROWS> Pieces;

struct VictoryScreen {
  BitmapPtr background;
  Pieces pieces;
  int texty;
  int slidetick;
  int done;
};

// A start off the picture: past the far edge one time in four, otherwise at
// or before the near edge.
int StartOffset(int size) {
  if (EffectRandom() % 4 == 3) return size + EffectRandom() % size;
  return -(EffectRandom() % size);
}

// Cuts the picture into its tiles and scatters them.
void CutPieces(Pieces &pieces) {
  BITMAP *picture = DataBitmap(OBJ_VICTORY_PICTURE);
  for (int c = 0; c < PIECE_COLUMNS; c++) {
    for (int r = 0; r < PIECE_ROWS; r++) {
      Piece &p = pieces[PIECE_ROWS * c + r];
      p.targetx = PIECE_W * c;
      p.targety = PIECE_H * r;
      p.angle = 0;
      p.bitmap.reset(create_bitmap(PIECE_W, PIECE_H));
      if (p.bitmap)
        blit(picture, p.bitmap.get(), p.targetx, p.targety, 0, 0, PIECE_W, PIECE_H);
      p.x = StartOffset(RESX);
      p.y = StartOffset(RESY);
    }
  }
}

int StepToward(int v, int target) { return v + (v < target) - (v > target); }

// One pixel nearer home on each axis; the tile turns while it is off line on
// both axes and finishes a turn it has begun (257 steps to a turn).
void MovePiece(Piece &p) {
  p.x = StepToward(p.x, p.targetx);
  p.y = StepToward(p.y, p.targety);
  if ((p.x != p.targetx && p.y != p.targety) || p.angle != 0) {
    p.angle += 1;
    if (p.angle == 257) p.angle = 0;
  }
}

void VictoryTick(VictoryScreen *s) {
  PollMusic();
  for (Piece &p : s->pieces) MovePiece(p);
  s->slidetick += 1;
  if (s->slidetick > 2) {
    s->slidetick = 0;
    if (s->texty > 80) s->texty -= 1;
  }
}

void DrawVictoryText(int texty) {
  static const char *const kLines[] = {"nobody knows how...", "nobody understands why...",
                                       "but against all odds...", "you made it",
                                       "Congratulations!"};
  FONT *f = DataFont();
  for (int i = 0; i < 5; i++) {
    OutlineText(kLines[i], buffer, f, (RESX - text_length(f, kLines[i])) / 2, texty + 30 * i,
                makecol(255, 255, 255), makecol(0, 0, 0));
  }
}

void VictoryFrame(VictoryScreen *s) {
  while (speed_counter > 0) {
    VictoryTick(s);
    speed_counter -= 1;
  }
  blit(Background(s->background, OBJ_VICTORY_BG), buffer, 0, 0, 0, 0, RESX, RESY);
  for (const Piece &p : s->pieces) {
    if (p.bitmap)
      rotate_sprite(buffer, p.bitmap.get(), (RESX - PICTURE_W) / 2 + p.x, p.y + 15,
                    itofix(p.angle));
  }
  DrawVictoryText(s->texty);
  RenderScreen();
  PollControls();
  if (!BackHeld() && !key[KEY_ENTER]) gamewonpressed = 0;
  if ((BackHeld() && !gamewonpressed) || quitrequested) s->done = 1;
}

}  // namespace

// After the name is entered (not left with Back, which leaves the screen),
// a beaten ghost is offered on the screen without the entry, Enter held
// from the entry not taken for it.
void OfferRace(ResultScreen *s) {
  if (!s->race || !s->race->beaten || !s->accepted || s->failure[0] || quitrequested) return;
  s->scorepos = -1;
  s->done = 0;
  gameoverpressed = 1;
  RunResultScreen(s);
}

// The result of the ended game and, for a place in the table, the name entry.
bool GameOver(const World &w, const RunRecord *run, bool runlost, const RaceResult *race) {
  result = &w.Ship;
  rendershake = 0;
  StopSamples();
  ResultScreen s{CopyPicture(OBJ_GAMEOVER_BG), -1, "         ", 0, 40, 0, 0, "", runlost, 1};
  s.steplatch = HeldStep() != STEP_NONE;
  s.race = race;
  if (BackHeld() || key[KEY_ENTER]) gameoverpressed = 1;
  s.scorepos = race && race->practice ? -1 : CheckScore(result->score);
  char note[48];
  std::snprintf(note, sizeof note, "Gameover - scorepos is %d", s.scorepos);
  ToLog(note);
  InstallGameTimer();
  RunResultScreen(&s);
  if (s.scorepos != -1) {
    EnterScore(&s, run);
    OfferRace(&s);
  }
  StopGameTimer();
  return s.again;
}

// The victory scene: the picture assembles itself while the text rises, to
// its own music, until Back (Escape or the pad's).
void GameWon(void) {
  StopSamples();
  rendershake = 0;
  VictoryScreen s{CopyPicture(OBJ_VICTORY_BG), {}, 240, 0, 0};
  CutPieces(s.pieces);
  if (BackHeld() || key[KEY_ENTER]) gamewonpressed = 1;
  InstallGameTimer();
  LoadWinMusic();
  StartMusic();
  while (!s.done) {
    WaitForTick();
    VictoryFrame(&s);
  }
  StopMusic();
  LoadGameMusic();
  StopGameTimer();
}
