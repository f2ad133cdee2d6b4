// Where the games on a cave ended, and its bests (see ends.h).
#include "app/ends.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "app/hiscore.h"
#include "core/run/run.h"
#include "platform/global.h"

namespace {

const char kHeader[] = "vortana ends 1";
// The furthest a ship gets: past the level's end by a step of the fastest
// speed; the rows a ship's top edge can take, with room.
const int kMostDistance = 80000;
const int kMostColumn = 5000;
const int kMostTicks = RUN_MAX_TICKS;

bool Between(long long v, long long low, long long high) { return v >= low && v <= high; }

// The whole line as integers separated by single spaces, each at most nine
// digits with an optional minus; false for anything else.
bool ReadInts(const std::string &line, std::vector<long long> *values) {
  values->clear();
  size_t at = 0;
  while (at <= line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(at, end - at);
    size_t digits = word.size() - (word[0] == '-' ? 1 : 0);
    if (word.empty() || digits == 0 || digits > 9) return false;
    if (word.find_first_not_of("0123456789", word[0] == '-' ? 1 : 0) != std::string::npos)
      return false;
    values->push_back(std::stoll(word));
    at = end + 1;
  }
  return true;
}

bool TakeBest(const std::vector<long long> &v, CaveEnds *ends) {
  if (v.size() < 3 || !Between(v[0], -1, kMostDistance) || !Between(v[1], 0, kMostColumn) ||
      !Between(v[2], 0, ENDS_SECTIONS_MAX) || v.size() != 3 + static_cast<size_t>(v[2]))
    return false;
  ends->bestdistance = static_cast<int>(v[0]);
  ends->reached = static_cast<int>(v[1]);
  ends->bestsections.clear();
  for (size_t i = 3; i < v.size(); i++) {
    if (!Between(v[i], 0, kMostTicks)) return false;
    ends->bestsections.push_back(static_cast<int>(v[i]));
  }
  return true;
}

bool TakeEnd(const std::vector<long long> &v, GameEnd *end) {
  if (v.size() != 7 || !Between(v[0], 0, kMostDistance) || !Between(v[1], -1000, 1000) ||
      !Between(v[2], RUN_CRASHED, RUN_LEFT) || !Between(v[3], 0, kMostColumn) ||
      !Between(v[4], 0, 3) || !Between(v[5], 0, 2) || !Between(v[6], 0, 1))
    return false;
  *end = GameEnd{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                 static_cast<int>(v[3]), static_cast<int>(v[4]), static_cast<int>(v[5]),
                 static_cast<int>(v[6])};
  return true;
}

std::string LineFault(size_t number, const char *what) {
  return "line " + std::to_string(number) + " is " + what;
}

}  // namespace

bool GameEnd::operator==(const GameEnd &o) const {
  return distance == o.distance && y == o.y && end == o.end && start == o.start &&
         level == o.level && gravity == o.gravity && ship == o.ship;
}

bool ParseEnds(const std::string &text, CaveEnds *ends, std::string *why) {
  *ends = CaveEnds{};
  if (text.empty()) return *why = "it is empty", false;
  if (text.size() > ENDS_MAX_FILE_SIZE) return *why = "larger than any record", false;
  if (!text.empty() && text.back() != '\n') return *why = "its last line is cut", false;
  size_t at = 0, number = 0;
  std::vector<long long> values;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end + 1;
    number++;
    if (number == 1) {
      if (line != kHeader) return *why = "not a record of where games ended", false;
    } else if (number == 2) {
      if (line.compare(0, 5, "best ") != 0 || !ReadInts(line.substr(5), &values) ||
          !TakeBest(values, ends))
        return *why = LineFault(number, "no line of bests"), false;
    } else {
      GameEnd game;
      if (!ReadInts(line, &values) || !TakeEnd(values, &game))
        return *why = LineFault(number, "no game's end"), false;
      ends->ends.push_back(game);
    }
  }
  if (number == 1) return *why = "the line of bests is missing", false;
  if (ends->ends.size() > ENDS_KEPT)
    ends->ends.erase(ends->ends.begin(), ends->ends.end() - ENDS_KEPT);
  return true;
}

std::string EndsText(const CaveEnds &ends) {
  std::string text = std::string(kHeader) + "\nbest " + std::to_string(ends.bestdistance) + " " +
                     std::to_string(ends.reached) + " " + std::to_string(ends.bestsections.size());
  for (int t : ends.bestsections) text += " " + std::to_string(t);
  text += "\n";
  for (const GameEnd &e : ends.ends) {
    char line[96];
    std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d\n", e.distance, e.y, e.end, e.start,
                  e.level, e.gravity, e.ship);
    text += line;
  }
  return text;
}

namespace {

// What this copy of the game knows of a cave: the record as last read or
// saved (merged with what is not written yet), and what is not written yet.
struct Book {
  bool read = false;
  CaveEnds seen;
  CaveEnds unwritten;  // its ends are those not on the disk yet; its bests are this copy's
};
std::map<std::string, Book> books;

std::string EndsPath(const char *tableid) { return ScoreFileOf(tableid) + ".ends"; }

// Moves a file that is no record out of the way, so that the next save
// starts afresh and the file stays to be looked at.
void SetAside(const std::string &path, const std::string &why) {
  std::string bad = path + ".bad";
  if (std::rename(path.c_str(), bad.c_str()) == 0)
    std::fprintf(stderr, "vortana: %s is damaged (%s); kept as %s, starting afresh\n",
                 path.c_str(), why.c_str(), bad.c_str());
  else
    std::fprintf(stderr, "vortana: %s is damaged (%s); starting afresh (cannot keep it as %s: %s)\n",
                 path.c_str(), why.c_str(), bad.c_str(), std::strerror(errno));
}

// The file's bytes, never waiting on a named pipe or a device; false with
// the reason when what is there is no file of at most the record's size.
bool ReadWhole(const std::string &path, std::string *bytes, std::string *why, bool *missing) {
  *missing = false;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *missing = errno == ENOENT;
    *why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= ENDS_MAX_FILE_SIZE;
  *why = ok ? "" : !S_ISREG(st.st_mode) ? "no regular file" : "larger than any record";
  if (ok) {
    bytes->resize(ENDS_MAX_FILE_SIZE + 1);
    ssize_t got;
    do got = read(fd, &(*bytes)[0], bytes->size()); while (got < 0 && errno == EINTR);
    ok = got >= 0;
    bytes->resize(ok ? static_cast<size_t>(got) : 0);
    if (!ok) *why = std::strerror(errno);
  }
  close(fd);
  return ok;
}

// The record on the disk: empty when there is none; a damaged one is set
// aside. A file that cannot be read is left alone and said.
CaveEnds ReadEndsFile(const std::string &path) {
  CaveEnds ends;
  std::string bytes, why;
  bool missing = false;
  if (!ReadWhole(path, &bytes, &why, &missing)) {
    if (why == "no regular file" || why == "larger than any record")
      SetAside(path, "it is " + why);
    else if (!missing)
      std::fprintf(stderr, "vortana: cannot read %s: %s\n", path.c_str(), why.c_str());
    return ends;
  }
  if (!ParseEnds(bytes, &ends, &why)) {
    SetAside(path, why);
    ends = CaveEnds{};
  }
  return ends;
}

// The bests of both: the better of each, the sections of the longer list.
void MergeBests(const CaveEnds &from, CaveEnds *into) {
  if (from.bestdistance > into->bestdistance) into->bestdistance = from.bestdistance;
  into->reached = std::max(into->reached, from.reached);
  if (into->bestsections.size() < from.bestsections.size())
    into->bestsections.resize(from.bestsections.size(), 0);
  for (size_t i = 0; i < from.bestsections.size(); i++) {
    int t = from.bestsections[i];
    int &best = into->bestsections[i];
    if (t > 0 && (best == 0 || t < best)) best = t;
  }
}

CaveEnds Merged(const CaveEnds &disk, const CaveEnds &unwritten) {
  CaveEnds merged = disk;
  MergeBests(unwritten, &merged);
  merged.ends.insert(merged.ends.end(), unwritten.ends.begin(), unwritten.ends.end());
  if (merged.ends.size() > ENDS_KEPT)
    merged.ends.erase(merged.ends.begin(), merged.ends.end() - ENDS_KEPT);
  return merged;
}

// Writes what the book has not written yet into the file as it stands.
int SaveBook(const std::string &tableid, Book *book) {
  std::string path = EndsPath(tableid.c_str());
  CaveEnds merged = Merged(ReadEndsFile(path), book->unwritten);
  std::string text = EndsText(merged);
  int error = ReplaceFile(path.c_str(), text.data(), text.size());
  book->read = true;
  book->seen = merged;
  if (error) {
    std::fprintf(stderr,
                 "vortana: cannot save where the game ended to %s: %s; %zu not written, kept to "
                 "save with the next game\n",
                 path.c_str(), std::strerror(error), book->unwritten.ends.size());
    return error;
  }
  book->unwritten.ends.clear();
  return 0;
}

// One game's mark on the record: its end, its distance and reach, its
// sections flown whole.
void AddGame(const GameEnd &end, const std::vector<int> &times, CaveEnds *ends) {
  ends->ends.push_back(end);
  if (end.start == 0 && end.distance > ends->bestdistance) ends->bestdistance = end.distance;
  ends->reached = std::max(ends->reached, std::min(kMostColumn, (end.distance + 20) / 16));
  CaveEnds game;
  for (int t : times) game.bestsections.push_back(t > 0 ? t : 0);
  MergeBests(game, ends);
}

}  // namespace

const CaveEnds &EndsOf(const char *tableid) {
  Book &book = books[tableid];
  if (!book.read) {
    book.seen = Merged(ReadEndsFile(EndsPath(tableid)), book.unwritten);
    book.read = true;
  }
  return book.seen;
}

int RecordEnd(const char *tableid, const GameEnd &end, const std::vector<int> &sectiontimes) {
  Book &book = books[tableid];
  AddGame(end, sectiontimes, &book.unwritten);
  return SaveBook(tableid, &book);
}

int SaveEndsLeft(void) {
  int error = 0;
  for (auto &entry : books)
    if (!entry.second.unwritten.ends.empty()) {
      int failed = SaveBook(entry.first, &entry.second);
      if (failed) error = failed;
    }
  return error;
}

void ForgetEnds(void) { books.clear(); }
