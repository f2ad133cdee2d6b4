// The connections' thread: epoll over the listener, every connection, the
// workers' answers (an eventfd) and the stopping signals (a signalfd).
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "http.h"
#include "log.h"
#include "pool.h"

namespace board {

namespace {

const int kListenBacklog = 1024;
const size_t kReadPiece = 16384;
// Descriptors kept free of connections: the stores, the log, the level.
const int kSpareDescriptors = 64;
const int64_t kScanMs = 100;
const int64_t kLingerMs = 2000;
const size_t kLingerBytes = 1 << 20;

int64_t NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What the workers hand back, kept apart from the server so that an answer
// that comes after the server stopped finds somewhere to go.
struct Answers {
  std::mutex lock;
  std::deque<std::pair<uint64_t, HttpResponse>> ready;
  int wake = -1;  // eventfd
  bool open = true;
  ~Answers() {
    if (wake >= 0) close(wake);
  }
};

// Called through a job's reply to hand over the answer. It is queued before the eventfd is
// written, so the loop, once woken, finds it; after Close has cleared open it is dropped.
void Post(const std::shared_ptr<Answers> &answers, uint64_t id, HttpResponse response) {
  std::lock_guard<std::mutex> hold(answers->lock);
  if (!answers->open) return;
  answers->ready.emplace_back(id, std::move(response));
  uint64_t one = 1;
  ssize_t ignored = write(answers->wake, &one, sizeof one);
  (void)ignored;
}

// LINGER: after a refusal, the rest of what the client sends is read and
// dropped for a moment before the connection is closed, so that closing with
// unread bytes does not reset the connection before the client has read
// the refusal.
enum Phase { PHASE_HEAD, PHASE_BODY, PHASE_WORK, PHASE_WRITE, PHASE_LINGER };

struct Conn {
  int fd = -1;
  uint32_t generation = 0;
  Phase phase = PHASE_HEAD;
  std::string in, out;
  // Bytes of out already sent; while lingering, bytes read and dropped.
  size_t sent = 0;
  HttpHead head;
  std::string peer;
  bool trusted = false;  // the peer is a proxy whose X-Forwarded-For is believed
  bool closeafter = false;
  bool refused = false;  // the answer was a refusal of the connections' thread
  // When Scan ends the wait, by NowMs; 0 is no deadline, as while a worker has the request.
  int64_t deadline = 0;
  uint32_t events = 0;
};

struct Server {
  const HttpLimits *limits = nullptr;
  const HttpRoutes *routes = nullptr;
  int epoll = -1, listener = -1, signals = -1;
  std::shared_ptr<Answers> answers;
  std::vector<Conn> conns;
  std::vector<uint32_t> unused;
  // Open connections by peer, proxies not counted; an entry goes when its count reaches 0.
  std::unordered_map<std::string, int> peraddress;
  WorkPool workers;
  bool stopping = false;
  int64_t stopby = 0;
  int64_t listenpaused = 0;  // the listener rests until then: no descriptor was free
};

// Tags of the epoll events that are not connections.
const uint64_t kListenerTag = ~0ull, kAnswersTag = ~0ull - 1, kSignalsTag = ~0ull - 2;

// The generation fills the upper 32 bits and the slot the lower: slot 5 in generation 2 is
// 0x200000005. The special tags above would need a slot near 2^32.
uint64_t Tag(uint32_t slot, uint32_t generation) {
  return static_cast<uint64_t>(generation) << 32 | slot;
}

void Watch(Server &s, uint32_t slot, uint32_t events) {
  Conn &c = s.conns[slot];
  if (c.events == events) return;
  struct epoll_event event {};
  event.events = events;
  event.data.u64 = Tag(slot, c.generation);
  epoll_ctl(s.epoll, EPOLL_CTL_MOD, c.fd, &event);
  c.events = events;
}

void CloseConn(Server &s, uint32_t slot) {
  Conn &c = s.conns[slot];
  if (c.fd < 0) return;
  epoll_ctl(s.epoll, EPOLL_CTL_DEL, c.fd, nullptr);
  close(c.fd);
  if (!c.trusted && --s.peraddress[c.peer] <= 0) s.peraddress.erase(c.peer);
  uint32_t generation = c.generation + 1;
  c = Conn{};
  // Kept across the reset and one higher, so that a late answer or an event of the same epoll
  // batch cannot reach the slot's next user.
  c.generation = generation;
  s.unused.push_back(slot);
}

std::string Serialise(const HttpResponse &response, bool keepalive) {
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " + StatusText(response.status) +
                     "\r\nContent-Type: " + response.type + "\r\nContent-Length: " +
                     std::to_string(response.body.size()) + "\r\nConnection: " +
                     (keepalive ? "keep-alive" : "close") + "\r\nCache-Control: no-store\r\n";
  for (const auto &header : response.headers) text += header.first + ": " + header.second + "\r\n";
  return text + "\r\n" + response.body;
}

// Sends what is left of the answer; false when the connection is gone.
bool Flush(Server &s, uint32_t slot);

void StartWriting(Server &s, uint32_t slot, const HttpResponse &response) {
  Conn &c = s.conns[slot];
  // Once set, closeafter holds until CloseConn resets the slot. It is decided before Serialise,
  // which writes it into the Connection header.
  if (!c.head.keepalive || s.stopping) c.closeafter = true;
  c.out = Serialise(response, !c.closeafter);
  c.sent = 0;
  c.phase = PHASE_WRITE;
  // One limit for the whole answer, not renewed as bytes go out, so a client that reads too slowly
  // is cut off by Scan.
  c.deadline = NowMs() + s.limits->requestms;
  // Flush may finish the answer at once and go on through NextRequest, even into the next request
  // or CloseConn, so callers must not count on the phase afterwards.
  Flush(s, slot);
}

// An answer of the connections' thread itself, after which the connection
// is closed: the rest of what the client sends is not read.
void Refuse(Server &s, uint32_t slot, int status, const std::string &reason) {
  Conn &c = s.conns[slot];
  Log(c.peer + " " + Printable(c.head.method, 16) + " " + Printable(c.head.path, 80) + " " +
      std::to_string(status) + " " + reason);
  HttpResponse response;
  response.status = status;
  response.body = s.routes->errorbody ? s.routes->errorbody(c.head.path, reason) : reason;
  if (status == 503) response.headers.emplace_back("Retry-After", "1");
  c.closeafter = true;
  c.refused = true;
  StartWriting(s, slot, response);
}

// A proxy appends the address it saw to the header's end, so the last entry of the last such
// header is the one taken: from "a, b" it is b. Entries further left are whatever the proxy was
// sent. Without an entry the proxy's own address stands.
std::string ClientAddress(const Conn &c) {
  if (!c.trusted) return c.peer;
  for (auto it = c.head.headers.rbegin(); it != c.head.headers.rend(); ++it) {
    if (it->first != "x-forwarded-for") continue;
    size_t comma = it->second.rfind(',');
    std::string last = it->second.substr(comma == std::string::npos ? 0 : comma + 1);
    // An entry of spaces only gives npos, which erases the whole string.
    last.erase(0, last.find_first_not_of(' '));
    if (!last.empty()) return Printable(last, 64);
  }
  return c.peer;
}

HttpRequest RequestOf(const Conn &c) {
  HttpRequest request;
  request.method = c.head.method;
  request.path = c.head.path;
  request.query = c.head.query;
  request.headers = c.head.headers;
  request.address = ClientAddress(c);
  return request;
}

void Dispatch(Server &s, uint32_t slot) {
  Conn &c = s.conns[slot];
  HttpRequest request = RequestOf(c);
  // The bytes beyond the body are the start of the next request and stay in c.in: with a length of
  // 10 and 25 bytes received, 15 remain.
  request.body = c.in.substr(0, static_cast<size_t>(c.head.length));
  c.in.erase(0, static_cast<size_t>(c.head.length));
  c.phase = PHASE_WORK;
  c.deadline = 0;
  // No reading while the worker has the request, so a client that sends ahead is held back by the
  // socket's buffer.
  Watch(s, slot, 0);
  uint64_t id = Tag(slot, c.generation);
  // The job carries its own reference to Answers and only an id for the connection, since both the
  // connection and the server may be gone when it replies.
  std::shared_ptr<Answers> answers = s.answers;
  const HttpRoutes *routes = s.routes;
  auto reply = [answers, id](HttpResponse response) { Post(answers, id, std::move(response)); };
  auto job = [routes, request = std::move(request), reply]() mutable { routes->handle(request, reply); };
  // The whole request has been read here, so unlike Refuse this answer can leave the connection
  // open for another try.
  if (!OfferJob(&s.workers, std::move(job))) {
    HttpResponse busy;
    busy.status = 503;
    busy.body = s.routes->errorbody ? s.routes->errorbody(c.head.path, "the server is busy: try again")
                                    : "busy";
    busy.headers.emplace_back("Retry-After", "1");
    Log(c.peer + " " + Printable(c.head.path, 80) + " 503 no request worker free");
    StartWriting(s, slot, busy);
  }
}

// Reads as far as the bytes received allow; false when the connection was
// closed or handed on.
bool Advance(Server &s, uint32_t slot) {
  Conn &c = s.conns[slot];
  if (c.phase == PHASE_HEAD) {
    size_t size = 0;
    std::string reason;
    HeadStatus status = ParseHead(c.in, &c.head, &size, &reason);
    if (status == HEAD_PARTIAL) {
      if (c.in.size() <= s.limits->headbytes) return true;
      Refuse(s, slot, 431, "the request's head is larger than " + std::to_string(s.limits->headbytes) + " bytes");
      return false;
    }
    if (status == HEAD_BAD || size > s.limits->headbytes) {
      Refuse(s, slot, status == HEAD_BAD ? 400 : 431, status == HEAD_BAD ? reason : "the request's head is too large");
      return false;
    }
    c.in.erase(0, size);
    if (c.head.chunked) {
      Refuse(s, slot, 411, "a body is sent with a Content-Length, not in chunks");
      return false;
    }
    // Asked before the body is taken, so the request given to bodylimit has an empty body.
    size_t limit = s.routes->bodylimit(RequestOf(c));
    if (static_cast<uint64_t>(c.head.length) > limit) {
      Refuse(s, slot, 413, "the body is larger than the " + std::to_string(limit) + " bytes this request may carry");
      return false;
    }
    // A client that already sent part of its body is not waiting for the interim answer.
    if (c.head.expectcontinue && c.head.length > 0 && c.in.empty()) {
      static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      ssize_t ignored = send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
      (void)ignored;
    }
    c.phase = PHASE_BODY;
  }
  if (c.phase == PHASE_BODY && c.in.size() >= static_cast<size_t>(c.head.length)) {
    Dispatch(s, slot);
    return false;
  }
  return true;
}

// Reads and drops what comes after a refusal, up to a bound.
void Linger(Server &s, uint32_t slot) {
  char piece[kReadPiece];
  Conn &c = s.conns[slot];
  for (;;) {
    ssize_t n = recv(c.fd, piece, sizeof piece, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    c.sent += n > 0 ? static_cast<size_t>(n) : 0;
    if (n <= 0 || c.sent > kLingerBytes) return CloseConn(s, slot);
  }
}

void ReadFrom(Server &s, uint32_t slot) {
  char piece[kReadPiece];
  if (s.conns[slot].phase == PHASE_LINGER) return Linger(s, slot);
  for (;;) {
    Conn &c = s.conns[slot];
    // Event can come here straight after a Flush that closed the connection or passed its next
    // request to a worker.
    if (c.fd < 0 || (c.phase != PHASE_HEAD && c.phase != PHASE_BODY)) return;
    ssize_t n = recv(c.fd, piece, sizeof piece, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      CloseConn(s, slot);
      return;
    }
    // The first bytes of a request change the idle wait into the request's limit, which covers
    // head and body together; later bytes do not extend it.
    if (c.in.empty() && c.phase == PHASE_HEAD) c.deadline = NowMs() + s.limits->requestms;
    c.in.append(piece, static_cast<size_t>(n));
    if (!Advance(s, slot)) return;
  }
}

// After an answer: the next request on the connection, which may have come
// already.
void NextRequest(Server &s, uint32_t slot) {
  Conn &c = s.conns[slot];
  if (c.closeafter) {
    if (!c.refused) return CloseConn(s, slot);
    // Ends the sending side, so the client sees the answer's end while its own bytes are still
    // read.
    shutdown(c.fd, SHUT_WR);
    c.phase = PHASE_LINGER;
    c.in.clear();
    c.sent = 0;
    c.deadline = NowMs() + kLingerMs;
    Watch(s, slot, EPOLLIN);
    return;
  }
  c.phase = PHASE_HEAD;
  c.head = HttpHead{};
  c.out.clear();
  c.deadline = NowMs() + (c.in.empty() ? s.limits->idlems : s.limits->requestms);
  Watch(s, slot, EPOLLIN);
  // epoll reports only what is still in the socket, so a request that waits whole in c.in must be
  // advanced here or it would hang.
  if (!c.in.empty() && Advance(s, slot)) ReadFrom(s, slot);
}

bool Flush(Server &s, uint32_t slot) {
  Conn &c = s.conns[slot];
  while (c.sent < c.out.size()) {
    ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      Watch(s, slot, EPOLLOUT);
      return true;
    }
    if (n <= 0) {
      CloseConn(s, slot);
      return false;
    }
    c.sent += static_cast<size_t>(n);
  }
  NextRequest(s, slot);
  return true;
}

// Sends a short answer to a connection that is not taken, and closes it.
void TurnAway(int fd, int status, const char *reason) {
  // reason goes into the JSON as it is, so it must hold no quotes or backslashes.
  std::string body = std::string("{\"error\": \"") + reason + "\"}";
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
                     "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\nRetry-After: 1\r\n\r\n" + body;
  ssize_t ignored = send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)ignored;
  close(fd);
}

std::string PeerOf(const struct sockaddr_storage &address) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (address.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in &>(address).sin_addr, text, sizeof text);
  else if (address.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr, text, sizeof text);
  return text;
}

void Take(Server &s, int fd, const std::string &peer) {
  // The proxies are compared as text, so they must be spelled as inet_ntop writes them.
  bool trusted = std::find(s.limits->proxies.begin(), s.limits->proxies.end(), peer) != s.limits->proxies.end();
  if (s.unused.empty()) {
    TurnAway(fd, 503, "the server has as many connections as it takes: try again");
    return;
  }
  if (!trusted && s.peraddress[peer] >= s.limits->peraddress) {
    TurnAway(fd, 429, "too many connections from one address");
    return;
  }
  // Counted after both refusals, so a connection turned away leaves the count alone; CloseConn
  // takes it back, also when epoll refuses the descriptor below.
  if (!trusted) s.peraddress[peer] += 1;
  uint32_t slot = s.unused.back();
  s.unused.pop_back();
  Conn &c = s.conns[slot];
  c.fd = fd;
  c.peer = peer;
  c.trusted = trusted;
  c.deadline = NowMs() + s.limits->idlems;
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  struct epoll_event event {};
  event.events = EPOLLIN;
  event.data.u64 = Tag(slot, c.generation);
  c.events = EPOLLIN;
  if (epoll_ctl(s.epoll, EPOLL_CTL_ADD, fd, &event) != 0) CloseConn(s, slot);
}

void Accept(Server &s) {
  for (;;) {
    struct sockaddr_storage address {};
    socklen_t size = sizeof address;
    int fd = accept4(s.listener, reinterpret_cast<sockaddr *>(&address), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // The waiting connection stays in the backlog, so the listener would report itself ready
      // again at once and spin the loop. An empty event mask silences it until Scan restores it,
      // 100 ms later or more.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        struct epoll_event event {};
        event.data.u64 = kListenerTag;
        epoll_ctl(s.epoll, EPOLL_CTL_MOD, s.listener, &event);
        s.listenpaused = NowMs() + kScanMs;
      }
      return;
    }
    Take(s, fd, PeerOf(address));
  }
}

void TakeAnswers(Server &s) {
  uint64_t count;
  // Cleared before the queue is taken. The other way round, an answer posted between the two steps
  // would lose its wake-up and lie there until the next one.
  ssize_t ignored = read(s.answers->wake, &count, sizeof count);
  (void)ignored;
  std::deque<std::pair<uint64_t, HttpResponse>> ready;
  {
    std::lock_guard<std::mutex> hold(s.answers->lock);
    ready.swap(s.answers->ready);
  }
  for (auto &answer : ready) {
    uint32_t slot = static_cast<uint32_t>(answer.first);
    Conn &c = s.conns[slot];
    // The client may have gone while the worker ran: an answer for generation 7 is dropped when
    // the slot is at 8.
    if (c.fd < 0 || c.generation != answer.first >> 32 || c.phase != PHASE_WORK) continue;
    StartWriting(s, slot, answer.second);
  }
}

void Scan(Server &s, int64_t now) {
  if (s.listenpaused && now >= s.listenpaused && !s.stopping) {
    struct epoll_event event {};
    event.events = EPOLLIN;
    event.data.u64 = kListenerTag;
    epoll_ctl(s.epoll, EPOLL_CTL_MOD, s.listener, &event);
    s.listenpaused = 0;
  }
  for (uint32_t slot = 0; slot < s.conns.size(); slot++) {
    Conn &c = s.conns[slot];
    if (c.fd < 0 || c.deadline == 0 || now < c.deadline) continue;
    // Closed without a word: an answer that takes too long, a linger that is over, or an idle
    // connection between requests. One with part of a request gets a 408.
    if (c.phase == PHASE_WRITE || c.phase == PHASE_LINGER || (c.phase == PHASE_HEAD && c.in.empty()))
      CloseConn(s, slot);
    else if (c.phase != PHASE_WORK)
      Refuse(s, slot, 408, "the request did not arrive whole within " +
                               std::to_string(s.limits->requestms / 1000) + " s");
  }
}

// Lingering connections do not hold up the stop, as their answer is already sent.
bool Working(const Server &s) {
  for (const Conn &c : s.conns)
    if (c.fd >= 0 && (c.phase == PHASE_WORK || c.phase == PHASE_WRITE)) return true;
  return false;
}

void BeginStopping(Server &s) {
  s.stopping = true;
  s.stopby = NowMs() + s.limits->requestms;
  epoll_ctl(s.epoll, EPOLL_CTL_DEL, s.listener, nullptr);
  for (uint32_t slot = 0; slot < s.conns.size(); slot++) {
    Conn &c = s.conns[slot];
    // Requests still arriving are dropped; those in work or being written may finish, and
    // StartWriting closes the connection after answers yet to come.
    if (c.fd >= 0 && (c.phase == PHASE_HEAD || c.phase == PHASE_BODY || c.phase == PHASE_LINGER))
      CloseConn(s, slot);
  }
  Log("stopping: finishing the requests at work");
}

void Event(Server &s, const struct epoll_event &event) {
  uint64_t tag = event.data.u64;
  if (tag == kListenerTag) return Accept(s);
  if (tag == kAnswersTag) return TakeAnswers(s);
  if (tag == kSignalsTag) {
    struct signalfd_siginfo info;
    ssize_t ignored = read(s.signals, &info, sizeof info);
    (void)ignored;
    if (!s.stopping) BeginStopping(s);
    return;
  }
  uint32_t slot = static_cast<uint32_t>(tag);
  // An event earlier in the same batch may have closed this connection, and Accept may have given
  // the slot to another; the generation tells them apart.
  if (slot >= s.conns.size() || s.conns[slot].fd < 0 || s.conns[slot].generation != tag >> 32) return;
  // Reported even with an empty mask, so a lost client is noticed while its request is at work.
  if (event.events & (EPOLLERR | EPOLLHUP)) return CloseConn(s, slot);
  if (event.events & EPOLLOUT) {
    if (!Flush(s, slot)) return;
  }
  if (event.events & EPOLLIN) ReadFrom(s, slot);
}

bool AddTag(Server &s, int fd, uint64_t tag) {
  struct epoll_event event {};
  event.events = EPOLLIN;
  event.data.u64 = tag;
  return epoll_ctl(s.epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

// As many connections as the descriptors allow, the soft limit raised to
// the hard one first.
int ConnectionBound(int wanted) {
  struct rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return wanted;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  getrlimit(RLIMIT_NOFILE, &files);
  // With a limit of 1024 files there is room for 960 connections; of 2000 wanted, 960 are then
  // taken.
  int64_t room = static_cast<int64_t>(files.rlim_cur) - kSpareDescriptors;
  if (room >= wanted) return wanted;
  Log("only " + std::to_string(room) + " connections: the process may not open more files");
  return static_cast<int>(std::max<int64_t>(room, 1));
}

bool Open(Server &s, int listener, std::string *reason) {
  s.listener = listener;
  s.epoll = epoll_create1(EPOLL_CLOEXEC);
  s.answers = std::make_shared<Answers>();
  s.answers->wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // signalfd receives only blocked signals: the caller must block SIGTERM and SIGINT in its
  // threads beforehand, or their default action ends the process.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  s.signals = signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC);
  if (s.epoll < 0 || s.answers->wake < 0 || s.signals < 0 || !AddTag(s, listener, kListenerTag) ||
      !AddTag(s, s.answers->wake, kAnswersTag) || !AddTag(s, s.signals, kSignalsTag)) {
    *reason = std::strerror(errno);
    return false;
  }
  // Sized once and not again, so that references to a Conn stay valid through the calls between
  // these functions.
  s.conns.resize(static_cast<size_t>(ConnectionBound(s.limits->connections)));
  // Pushed from the highest down, so that slot 0 is taken first: three slots give 2, 1, 0.
  for (size_t slot = s.conns.size(); slot-- > 0;) s.unused.push_back(static_cast<uint32_t>(slot));
  return true;
}

// Also runs after an Open that failed part-way, hence the checks for descriptors.
void Close(Server &s) {
  for (uint32_t slot = 0; slot < s.conns.size(); slot++) CloseConn(s, slot);
  StopPool(&s.workers);
  {
    std::lock_guard<std::mutex> hold(s.answers->lock);
    // From now on Post drops its answer; the eventfd itself is closed when the last holder lets go
    // of Answers.
    s.answers->open = false;
  }
  if (s.signals >= 0) close(s.signals);
  if (s.epoll >= 0) close(s.epoll);
  // The listener belongs to HttpServe, which closes it on failure too; the caller must not close
  // it again.
  close(s.listener);
}

}  // namespace

int HttpListen(const std::string &address, int *port, std::string *reason) {
  // The last colon parts host from port, so an IPv6 host keeps its own colons; its brackets are
  // taken off below.
  size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon + 1 == address.size()) {
    *reason = "an address to listen on is HOST:PORT, not " + address;
    return -1;
  }
  std::string host = address.substr(0, colon), service = address.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  struct addrinfo hints {}, *found = nullptr;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  // No host, as in ":80", asks for the wildcard address through AI_PASSIVE. Only the first address
  // found is tried.
  int status = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found);
  if (status != 0) {
    *reason = "cannot listen on " + address + ": " + gai_strerror(status);
    return -1;
  }
  int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int one = 1;
  bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
            bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, kListenBacklog) == 0;
  freeaddrinfo(found);
  struct sockaddr_storage bound {};
  socklen_t size = sizeof bound;
  // Port 0 lets the kernel choose, and this finds out which port it chose.
  if (ok) ok = getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &size) == 0;
  if (!ok) {
    *reason = "cannot listen on " + address + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  *port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 &>(bound).sin6_port
                                            : reinterpret_cast<sockaddr_in &>(bound).sin_port);
  return fd;
}

// Runs the loop on the calling thread until a signal stops it and the work is finished or stopby
// has passed, then gives 0; a failed set-up gives 1. limits and routes are kept as pointers, and
// routes also goes into the jobs, so it must outlive them.
int HttpServe(int listener, const HttpLimits &limits, const HttpRoutes &routes) {
  Server s;
  s.limits = &limits;
  s.routes = &routes;
  std::string reason;
  if (!Open(s, listener, &reason)) {
    Log("cannot serve: " + reason);
    Close(s);
    return 1;
  }
  StartPool(&s.workers, limits.threads, limits.waiting);
  int64_t scanned = NowMs();
  struct epoll_event events[64];
  while (!s.stopping || (Working(s) && NowMs() < s.stopby)) {
    // The timeout lets Scan run when nothing happens; an interrupted wait gives -1 and no events.
    int n = epoll_wait(s.epoll, events, 64, static_cast<int>(kScanMs));
    for (int i = 0; i < n; i++) Event(s, events[i]);
    int64_t now = NowMs();
    if (now - scanned >= kScanMs) {
      Scan(s, now);
      scanned = now;
    }
  }
  Close(s);
  return 0;
}

}  // namespace board
