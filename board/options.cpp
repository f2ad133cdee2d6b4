/*
 * Turns the command line into an Options and finds the server's secret. ReadOptions sets the
 * defaults, takes a command word if one comes first, then gives each name and value to ReadOption,
 * which writes straight into the Options; after a failure the earlier ones stay set. LoadSecret
 * comes later, as the finished Options decide where it looks. In the data folder it may first have
 * MakeSecret create the file, and it then reads it back through ReadFileSecret, so a new secret
 * passes the same checks as an old one.
 */
#include "options.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "db.h"
#include "rules.h"

namespace board {

namespace {

// main.cpp removes this variable by the same name, written out there: change both together.
const char kSecretVariable[] = "VORTANA_BOARD_SECRET";
// Both the largest file accepted and the size of the read buffer.
const size_t kSecretFileMax = 4096;

bool Number(const char *text, long lo, long hi, long *value) {
  char *end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old error would look like a new one.
  errno = 0;
  long n = std::strtol(text, &end, 10);
  // end == text catches an empty value, *end one such as "8x". strtol itself skips leading spaces
  // and takes a plus sign.
  if (errno || end == text || *end != '\0' || n < lo || n > hi) return false;
  *value = n;
  return true;
}

// One option with its value; false when the option is unknown or its
// value wrong.
bool ReadOption(const std::string &name, const char *value, Options *o, std::string *reason) {
  long n = 0;
  // Leaves the number in n, or the reason set. A branch below must call it before it uses n.
  auto number = [&](long lo, long hi) {
    if (Number(value, lo, hi, &n)) return true;
    *reason = name + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  };
  // An option given twice keeps its last value, except --trust-proxy, which adds an address each
  // time. The two timeouts come in seconds and are stored in milliseconds: 10 becomes 10000.
  if (name == "--listen") o->listen = value;
  else if (name == "--db") o->board.db = value;
  else if (name == "--data") o->datadir = value;
  else if (name == "--secret-file") o->secretfile = value;
  else if (name == "--game") o->gamedir = value;
  else if (name == "--trust-proxy") o->http.proxies.push_back(value);
  else if (name == "--verifiers") { if (!number(1, 256)) return false; o->board.verifiers = static_cast<int>(n); }
  else if (name == "--verify-queue") { if (!number(1, 100000)) return false; o->board.verifyqueue = static_cast<size_t>(n); }
  else if (name == "--threads") { if (!number(1, 256)) return false; o->http.threads = static_cast<int>(n); }
  else if (name == "--waiting") { if (!number(1, 100000)) return false; o->http.waiting = static_cast<size_t>(n); }
  else if (name == "--connections") { if (!number(1, 1000000)) return false; o->http.connections = static_cast<int>(n); }
  else if (name == "--connections-per-address") { if (!number(1, 1000000)) return false; o->http.peraddress = static_cast<int>(n); }
  else if (name == "--address-rate") { if (!number(0, 1000000)) return false; o->board.addressrate = n; }
  else if (name == "--player-rate") { if (!number(0, 1000000)) return false; o->board.tokenrate = n; }
  else if (name == "--register-rate") { if (!number(0, 1000000)) return false; o->board.registerrate = n; }
  else if (name == "--request-timeout") { if (!number(1, 3600)) return false; o->http.requestms = n * 1000; }
  else if (name == "--idle-timeout") { if (!number(1, 3600)) return false; o->http.idlems = n * 1000; }
  else {
    *reason = "unknown option " + name;
    return false;
  }
  return true;
}

bool ReadFileSecret(const std::string &path, std::string *secret, std::string *reason) {
  // O_NOFOLLOW refuses a path whose last part is a symbolic link. O_NONBLOCK keeps the open from
  // waiting for a writer when the path is a FIFO.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    *reason = "cannot open the secret " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  // fstat looks at the file already open, so the file checked is the file read, even if the path
  // is replaced meanwhile.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // !ok comes first because st is not filled in when fstat fails. Any bit for group or others
  // refuses the file: 0640 & 077 is 040, while 0600 gives 0.
  if (!ok || (st.st_mode & 077) != 0 || static_cast<size_t>(st.st_size) > kSecretFileMax) {
    close(fd);
    *reason = "the secret " + path +
              (!ok ? " is not a regular file"
                   : (st.st_mode & 077) ? " may be read by others than its owner: chmod 600 it"
                                        : " is larger than a secret");
    return false;
  }
  char bytes[kSecretFileMax];
  // A failed read leaves an empty secret, for LoadSecret's length test to judge. Line ends at the
  // end are dropped, such as the one MakeSecret writes.
  ssize_t got = read(fd, bytes, sizeof bytes);
  close(fd);
  *secret = got > 0 ? std::string(bytes, static_cast<size_t>(got)) : "";
  while (!secret->empty() && (secret->back() == '\n' || secret->back() == '\r')) secret->pop_back();
  return true;
}

// Writes a new secret into path unless another server did so first; the
// file appears whole, or not at all.
bool MakeSecret(const std::string &path, std::string *reason) {
  std::string secret = NewToken() + "\n";
  const char *text = secret.c_str();
  // The process id keeps two servers starting together on one machine from writing the same
  // temporary file.
  std::string temporary = path + ".new." + std::to_string(getpid());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool ok = fd >= 0 && write(fd, text, std::strlen(text)) == static_cast<ssize_t>(std::strlen(text)) &&
            fsync(fd) == 0;
  // Kept now, because close and unlink below may change errno.
  int error = errno;
  if (fd >= 0) close(fd);
  // link never replaces an existing file, unlike rename. EEXIST means another server's secret is
  // already there; that counts as success, and the caller reads that one.
  if (ok && link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    ok = false;
    error = errno;
  }
  // Only a file this call created is removed: with O_EXCL, a name already taken leaves fd at -1.
  if (fd >= 0) unlink(temporary.c_str());
  if (!ok) *reason = "cannot make the secret " + path + ": " + std::strerror(error);
  return ok;
}

std::string DataFolder(const Options &options) {
  if (!options.datadir.empty()) return options.datadir;
  if (IsPostgresUrl(options.board.db)) return ".";
  // "board.sqlite" gives ".", "/b.sqlite" gives "/" and "/srv/b.sqlite" gives "/srv".
  size_t slash = options.board.db.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : options.board.db.substr(0, slash);
}

}  // namespace

bool ReadOptions(int argc, char **argv, Options *o, std::string *reason) {
  o->gamedir = VORTANA_BOARD_GAME_DIR;
  o->board.db = "board.sqlite";
  // hardware_concurrency may return 0 when the count is not known; at least one verifier is
  // needed.
  o->board.verifiers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  int i = 1;
  if (argc > 1 && std::strcmp(argv[1], "remove-player") == 0) {
    // A leading dash means the name was left out, as in "remove-player --db x".
    if (argc < 3 || argv[2][0] == '-') {
      *reason = "remove-player needs the player's id or name";
      return false;
    }
    o->command = COMMAND_REMOVE_PLAYER;
    o->player = argv[2];
    i = 3;
  } else if (argc > 1 && std::strcmp(argv[1], "check") == 0) {
    o->command = COMMAND_CHECK;
    i = 2;
  }
  // Every option but --help takes a value, so the arguments go in pairs from the first one after
  // the command.
  for (; i < argc; i += 2) {
    std::string name = argv[i];
    // Tested before the missing value, as it has none. It replaces any command, and what follows
    // it is not read.
    if (name == "--help") {
      o->command = COMMAND_HELP;
      return true;
    }
    if (i + 1 >= argc) {
      *reason = name.rfind("--", 0) == 0 ? name + " needs a value" : "unexpected " + name;
      return false;
    }
    if (!ReadOption(name, argv[i + 1], o, reason)) return false;
  }
  return true;
}

// The two %s take the variable's name and the game folder, in that order. The other defaults are
// typed into the text, so one that changes must be changed here too.
void PrintHelp(void) {
  std::printf(
      "usage: vortana-board [OPTION]...\n"
      "       vortana-board remove-player PLAYER [--db DB]\n"
      "       vortana-board check [--db DB]\n"
      "The board of the caves of Vortana: players send the runs of their games,\n"
      "each run is flown again before it is ranked, and the tables are served\n"
      "over HTTP (docs/board-api.md).\n"
      "\n"
      "  --listen HOST:PORT    where to answer (127.0.0.1:8080; port 0: any free one)\n"
      "  --db FILE|URL         an SQLite file (board.sqlite), or postgresql://... for\n"
      "                        PostgreSQL, which several servers may share\n"
      "  --data DIR            the folder of the secret (the SQLite file's folder, or\n"
      "                        the current one)\n"
      "  --secret-file FILE    read the secret from FILE (mode 0600); without it the\n"
      "                        secret is %s, or DIR/secret, made on the first start\n"
      "  --game DIR            the game's folder, whose Map.FMP is the classic cave (%s)\n"
      "  --verifiers N         threads flying runs (one per processor)\n"
      "  --verify-queue N      runs waiting to be flown; beyond them 503 (64)\n"
      "  --threads N           request workers (8)\n"
      "  --waiting N           requests waiting for a worker; beyond them 503 (256)\n"
      "  --connections N       open connections (1024)\n"
      "  --connections-per-address N  open connections from one address (64)\n"
      "  --address-rate N      requests per second from one address (20; 0: no limit)\n"
      "  --player-rate N       attempts, and runs, per minute of one player (30)\n"
      "  --register-rate N     players registered per hour from one address (10)\n"
      "  --request-timeout S   a request must arrive whole within S seconds (10)\n"
      "  --idle-timeout S      an idle connection is closed after S seconds (30)\n"
      "  --trust-proxy ADDR    believe X-Forwarded-For from the proxy at ADDR\n"
      "  --help                print this help and quit\n"
      "\n"
      "remove-player takes a player off every table and takes their token away;\n"
      "their runs are kept as evidence. check counts what the store holds and\n"
      "says whether every accepted run is whole (the status is 1 when not).\n",
      kSecretVariable, VORTANA_BOARD_GAME_DIR);
}

bool LoadSecret(const Options &options, std::string *secret, std::string *reason) {
  std::string from;
  if (!options.secretfile.empty()) {
    from = options.secretfile;
    if (!ReadFileSecret(from, secret, reason)) return false;
  } else if (const char *value = std::getenv(kSecretVariable)) {
    from = kSecretVariable;
    *secret = value;
  } else {
    from = DataFolder(options) + "/secret";
    struct stat st;
    // lstat sees a dangling link as present, so no secret is made over it. Errors other than
    // ENOENT are left for ReadFileSecret to report.
    if (lstat(from.c_str(), &st) != 0 && errno == ENOENT && !MakeSecret(from, reason)) return false;
    if (!ReadFileSecret(from, secret, reason)) return false;
  }
  // Holds for all three sources, after the line ends of a file are gone.
  if (secret->size() < SECRET_MIN_BYTES) {
    *reason = "the secret in " + from + " is shorter than " + std::to_string(SECRET_MIN_BYTES) + " bytes";
    return false;
  }
  return true;
}

}  // namespace board
