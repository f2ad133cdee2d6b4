// board_hostile: what a hostile client sends a board, on raw connections,
// each answer held to what the board must say.
//
//   board_hostile --port P requests N     N malformed or refused requests
//   board_hostile --port P runs DIR N     N run files made from the files of
//                                         DIR (the run reader's fuzz corpus)
//                                         and changes of them, sent as runs
//   board_hostile --port P slow-body      a run's body a byte a second
//   board_hostile --port P slow-head      a request's head a byte a second
//   board_hostile --port P huge-body      10 MB sent as a run
//
// The token of a registered player is read from BOARD_TOKEN. Every answer
// must be a 4xx (408 for the slow ones, 413 for the huge one) whose body
// gives a reason; a 2xx or 5xx, or no answer, fails. The status is 0 when
// every answer was as it must be.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set once by main before anything is sent; the token must be there before requests are built, as
// Post copies it into them.
int port = 0;
std::string token;

// A status of 0 means that no complete head came back. It lies outside every accepted range, so
// silence counts as a failure.
struct Answer {
  int status = 0;
  std::string body;
};

// Connects to this machine only. The receive timeout of 30 seconds keeps a silent server from
// hanging the test: recv then fails and ReadAnswer gives up.
int Connect(void) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in address {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  struct timeval wait = {30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection closed by
// the server into a false return instead of a SIGPIPE that would end the program, and several
// cases here expect to be cut off.
bool SendAll(int fd, const std::string &bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads one answer: its status and body (by Content-Length).
Answer ReadAnswer(int fd) {
  Answer answer;
  std::string got;
  char piece[4096];
  size_t end = std::string::npos, length = 0;
  while (true) {
    if (end == std::string::npos) {
      end = got.find("\r\n\r\n");
      if (end != std::string::npos) {
        // The status follows "HTTP/1.1 ", which is 9 characters long.
        answer.status = std::atoi(got.c_str() + 9);
        const char *at = std::strstr(got.c_str(), "Content-Length: ");
        // A match beyond the end of the head belongs to the body and is ignored. Without the
        // header the length is 0 and the answer ends with its head. 16 is the length of
        // "Content-Length: ".
        length = at && at < got.c_str() + end ? std::strtoul(at + 16, nullptr, 10) : 0;
      }
    }
    // The 4 is the blank line that ends the head. Stopping by length means that the server need
    // not close the connection first.
    if (end != std::string::npos && got.size() >= end + 4 + length) break;
    ssize_t n = recv(fd, piece, sizeof piece, 0);
    // Covers a close, an error and the timeout alike; what has arrived by then is still used.
    if (n <= 0) break;
    got.append(piece, static_cast<size_t>(n));
  }
  if (end != std::string::npos) answer.body = got.substr(end + 4, length);
  return answer;
}

Answer Exchange(const std::string &request) {
  int fd = Connect();
  if (fd < 0) return Answer{};
  // The result is left aside on purpose: a server may refuse and close before it has taken the
  // whole request, and its answer is what counts.
  SendAll(fd, request);
  Answer answer = ReadAnswer(fd);
  close(fd);
  return answer;
}

// Builds a well-formed request with the right length, so that the path, the token or the body is
// what gets refused. The cases with broken heads are written out by hand instead.
std::string Post(const std::string &path, const std::string &body, bool authorised) {
  return "POST " + path + " HTTP/1.1\r\nHost: board\r\nConnection: close\r\n" +
         (authorised ? "Authorization: Bearer " + token + "\r\n" : std::string()) +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Get(const std::string &target) {
  return "GET " + target + " HTTP/1.1\r\nHost: board\r\nConnection: close\r\n\r\n";
}

// A refusal: the status in [lo, hi] and a reason in the body.
bool Refused(const Answer &answer, int lo, int hi, const std::string &what) {
  // Either field will do, as the answers to runs and to other requests may name it differently.
  bool reason = answer.body.find("\"reason\"") != std::string::npos || answer.body.find("\"error\"") != std::string::npos;
  if (answer.status >= lo && answer.status <= hi && reason) return true;
  std::fprintf(stderr, "board_hostile: %s: answered %d %s\n", what.c_str(), answer.status, answer.body.c_str());
  return false;
}

// The splitmix64 generator. The callers start it from fixed numbers, so the same count and the
// same files in the same order give the same bytes each time.
uint64_t Next(uint64_t *state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// One request with the range of statuses that counts as right; lo equals hi where only one will
// do.
struct Case {
  const char *what;
  std::string request;
  int lo, hi;
};

std::vector<Case> Cases(void) {
  // An array rather than a string pointer, because a NUL in the middle would end a C string. The
  // case built from it takes sizeof less 1, which keeps that NUL and drops the one at the end.
  static const char kNul[] = "GET /v1/daily HTTP/1.1\r\nA: b\0c\r\n\r\n";
  // Reaches the server only in the case without a token, where the refusal has to come from the
  // missing token.
  std::string run = std::string("VRUN") + std::string(200, '\x01');
  return {
      {"no request line", "\r\n\r\n", 400, 400},
      {"a word for a request", "GARBAGE\r\n\r\n", 400, 400},
      {"HTTP/2.0", "GET /v1/daily HTTP/2.0\r\n\r\n", 400, 400},
      {"a target that is not a path", "GET v1/daily HTTP/1.1\r\n\r\n", 400, 400},
      {"a header without a colon", "GET /v1/daily HTTP/1.1\r\nBad Header\r\n\r\n", 400, 400},
      {"a folded header", "GET /v1/daily HTTP/1.1\r\nA: b\r\n c\r\n\r\n", 400, 400},
      {"a NUL in a header", std::string(kNul, sizeof kNul - 1), 400, 400},
      {"a bare LF", "GET /v1/daily HTTP/1.1\r\nA: b\nC: d\r\n\r\n", 400, 400},
      {"two lengths", "POST /v1/runs HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", 400, 400},
      {"a negative length", "POST /v1/runs HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400, 400},
      {"a chunked body", "POST /v1/runs HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 411, 411},
      {"a 10 MB length", "POST /v1/runs HTTP/1.1\r\nContent-Length: 10485760\r\n\r\n", 413, 413},
      {"a large JSON body", "POST /v1/players HTTP/1.1\r\nContent-Length: 5000\r\n\r\n", 413, 413},
      {"a body where none goes", "GET /v1/daily HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789", 413, 413},
      {"a 20 KB head", "GET /v1/daily HTTP/1.1\r\nX: " + std::string(20000, 'x') + "\r\n\r\n", 431, 431},
      {"no such resource", Get("/v1/nothing"), 404, 404},
      {"no such version", Get("/v2/daily"), 404, 404},
      {"a method not taken", "DELETE /v1/daily HTTP/1.1\r\nConnection: close\r\n\r\n", 405, 405},
      {"a future day", Get("/v1/daily?day=2999-01-01"), 404, 404},
      {"an impossible date", Get("/v1/daily?day=2027-02-30"), 400, 400},
      {"a day of words", Get("/v1/daily?day=tomorrow"), 400, 400},
      {"no such cave's table", Get("/v1/tables/cave999999999"), 404, 404},
      {"a cave with a leading zero", Get("/v1/tables/cave0123"), 404, 404},
      {"no such board", Get("/v1/tables/classic?board=worst"), 400, 400},
      {"a limit of 0", Get("/v1/tables/classic?board=all&limit=0"), 400, 400},
      {"a limit of a million", Get("/v1/tables/classic?board=all&limit=1000000"), 400, 400},
      {"around a word", Get("/v1/tables/classic?board=all&around=me"), 400, 400},
      {"a run by a word", Get("/v1/runs/abc"), 404, 404},
      {"a run never stored", Get("/v1/runs/999999999"), 404, 404},
      {"a name that is not JSON", Post("/v1/players", "{name: ACE", false), 400, 400},
      {"a name that is a number", Post("/v1/players", "{\"name\": 7}", false), 400, 400},
      {"a name of ten", Post("/v1/players", "{\"name\": \"ABCDEFGHIJ\"}", false), 400, 400},
      {"a name of spaces", Post("/v1/players", "{\"name\": \"   \"}", false), 400, 400},
      {"a name with a brace", Post("/v1/players", "{\"name\": \"A{B\"}", false), 400, 400},
      {"a name with a control byte", Post("/v1/players", "{\"name\": \"A\\u0001B\"}", false), 400, 400},
      {"a JSON array", Post("/v1/players", "[1, 2]", false), 400, 400},
      {"an attempt without a token", Post("/v1/attempts", "{\"cave\": \"classic\"}", false), 401, 401},
      {"an attempt with no such token",
       "POST /v1/attempts HTTP/1.1\r\nAuthorization: Bearer 00\r\nContent-Length: 19\r\n\r\n{\"cave\": \"classic\"}", 401, 401},
      {"an attempt at no such cave", Post("/v1/attempts", "{\"cave\": \"cave100000000\"}", true), 400, 400},
      {"an attempt without a cave", Post("/v1/attempts", "{}", true), 400, 400},
      {"a run without a token", Post("/v1/runs", run, false), 401, 401},
      {"a run that is no run file", Post("/v1/runs", "hello", true), 400, 400},
      {"an empty run", Post("/v1/runs", "", true), 400, 400},
  };
}

// The table's cases, then as many lines of random bytes as make up count.
bool Requests(int count) {
  std::vector<Case> cases = Cases();
  int failed = 0;
  uint64_t state = 1;
  for (int i = 0; i < count; i++) {
    // With a count below the number of cases only the first count of them are sent. Random bytes
    // may break several rules at once, so any status from 400 to 431 passes.
    Case c = i < static_cast<int>(cases.size()) ? cases[i] : Case{"random bytes", "", 400, 431};
    if (i >= static_cast<int>(cases.size())) {
      // From 1 to 300 bytes.
      size_t size = 1 + Next(&state) % 300;
      for (size_t b = 0; b < size; b++) c.request += static_cast<char>(Next(&state) & 0xff);
      // Ends the head, so that the server judges the bytes instead of waiting for more.
      c.request += "\r\n\r\n";
    }
    if (!Refused(Exchange(c.request), c.lo, c.hi, c.what)) failed++;
  }
  std::printf("requests: %d sent, %d answered as they must be\n", count, count - failed);
  return failed == 0;
}

// A folder that cannot be opened gives an empty list, which Runs reports as a failure. The files
// come in the order readdir gives them.
std::vector<std::string> ReadFolder(const std::string &dir) {
  std::vector<std::string> files;
  DIR *folder = opendir(dir.c_str());
  while (folder) {
    dirent *entry = readdir(folder);
    if (!entry) break;
    // Skips "." and ".." along with hidden files.
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(dir + "/" + entry->d_name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Larger files are left out of the corpus.
    if (bytes.str().size() <= 64 * 1024) files.push_back(bytes.str());
  }
  if (folder) closedir(folder);
  return files;
}

// A change of a run file: a byte changed, cut short, bytes added, or a
// stretch of bytes made random.
std::string Changed(const std::string &file, uint64_t *state) {
  std::string bytes = file;
  switch (Next(state) % 4) {
    case 0:
      // The xor value is between 1 and 255, never 0, so the byte is sure to differ.
      if (!bytes.empty()) bytes[Next(state) % bytes.size()] ^= static_cast<char>(1 + Next(state) % 255);
      break;
    // The new length is anything from 0 to the full size, so now and then the file stays whole.
    case 1: bytes.resize(Next(state) % (bytes.size() + 1)); break;
    // Adds 1 to 64 copies of a single random byte.
    case 2: bytes += std::string(1 + Next(state) % 64, static_cast<char>(Next(state) & 0xff)); break;
    default:
      // Sets eight bytes at random places, which may coincide. An empty file stays empty, which
      // also avoids a modulo by 0.
      for (int i = 0; i < 8 && !bytes.empty(); i++) bytes[Next(state) % bytes.size()] = static_cast<char>(Next(state));
  }
  return bytes;
}

// Sends each file once as it is, then goes round the corpus again with changes: with 10 files,
// number 23 is a change of file 3. Even the unchanged files must be refused, so the folder must
// hold no run that the board would accept for this token.
bool Runs(const std::string &dir, int count) {
  std::vector<std::string> corpus = ReadFolder(dir);
  if (corpus.empty()) {
    std::fprintf(stderr, "board_hostile: no run files in %s\n", dir.c_str());
    return false;
  }
  int failed = 0, decoded = 0;
  uint64_t state = 7;
  for (int i = 0; i < count; i++) {
    std::string file = corpus[i % corpus.size()];
    if (i >= static_cast<int>(corpus.size())) file = Changed(file, &state);
    Answer answer = Exchange(Post("/v1/runs", file, true));
    // Goes by the status alone: whatever is not 400 is counted as having been read as a run file.
    if (answer.status != 400) decoded++;
    // A refusal needs both the status with a reason and the explicit "accepted":false. Only the
    // first of these prints a message when it is missing.
    if (!Refused(answer, 400, 499, "run file " + std::to_string(i)) ||
        answer.body.find("\"accepted\":false") == std::string::npos)
      failed++;
  }
  std::printf("runs: %d sent (%d read as run files), %d refused with a reason\n", count, decoded, count - failed);
  return failed == 0;
}

// A request whose slow part is sent a byte a second must be cut off with
// 408 long before it is whole.
bool Slow(const std::string &quick, const std::string &slow, const char *what) {
  int fd = Connect();
  if (fd < 0) return false;
  // This timeout sets the pace: the recv in the loop waits up to a second for an answer before the
  // next byte goes out.
  struct timeval wait = {1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  auto start = std::chrono::steady_clock::now();
  Answer answer;
  SendAll(fd, quick);
  for (size_t i = 0; i < slow.size(); i++) {
    if (!SendAll(fd, slow.substr(i, 1))) break;
    char peek;
    // An early answer ends the sending. MSG_PEEK leaves the byte in the socket, so that ReadAnswer
    // still sees the answer from its start.
    if (recv(fd, &peek, 1, MSG_PEEK) > 0) break;
  }
  // Back to the patient timeout, since the answer may take longer than a second to arrive.
  wait = {30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  answer = ReadAnswer(fd);
  close(fd);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: answered %d after %.1f s\n", what, answer.status, seconds);
  return Refused(answer, 408, 408, what);
}

// Declares 10485760 bytes, ten times 1 << 20, and sends them until the server stops taking them.
// The answer must be readable even after the sending was cut short.
bool Huge(void) {
  int fd = Connect();
  if (fd < 0) return false;
  std::string head = "POST /v1/runs HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\nContent-Length: 10485760\r\n\r\n";
  SendAll(fd, head);
  std::string megabyte(1 << 20, 'x');
  size_t sent = 0;
  // Counts only pieces sent in full. These are bytes the system accepted for sending, which can be
  // more than the server has read.
  for (int i = 0; i < 10 && SendAll(fd, megabyte); i++) sent += megabyte.size();
  Answer answer = ReadAnswer(fd);
  close(fd);
  std::printf("10 MB body: answered %d after %zu bytes of it were taken\n", answer.status, sent);
  return Refused(answer, 413, 413, "a 10 MB body");
}

}  // namespace

// Returns 0 when every answer was right, 1 when one was not, and 2 for wrong arguments.
int main(int argc, char **argv) {
  if (argc < 4 || std::strcmp(argv[1], "--port") != 0) {
    std::fprintf(stderr, "usage: board_hostile --port P requests N | runs DIR N | slow-body | slow-head | huge-body\n");
    return 2;
  }
  port = std::atoi(argv[2]);
  const char *value = std::getenv("BOARD_TOKEN");
  // Without BOARD_TOKEN the token is empty, and the cases that need a registered player cannot be
  // expected to pass.
  token = value ? value : "";
  std::string what = argv[3];
  bool ok = false;
  if (what == "requests" && argc == 5) ok = Requests(std::atoi(argv[4]));
  else if (what == "runs" && argc == 6) ok = Runs(argv[4], std::atoi(argv[5]));
  else if (what == "slow-body") {
    std::string request = Post("/v1/runs", std::string(1000, 'x'), true);
    // Splits after the blank line: the head goes out at once and the 1000 bytes of body one at a
    // time, which would take over a quarter of an hour if the server did not cut it off.
    size_t body = request.find("\r\n\r\n") + 4;
    ok = Slow(request.substr(0, body), request.substr(body), "a body a byte a second");
  } else if (what == "slow-head")
    ok = Slow("", Get("/v1/daily"), "a head a byte a second");
  else if (what == "huge-body") ok = Huge();
  else return 2;
  return ok ? 0 : 1;
}
