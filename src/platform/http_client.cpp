// The HTTP client's thread. Requests wait in a queue and are made one after
// the other on one connection cache; answers wait in a table until the loop
// that asked takes them. The lock is never held while the network is used,
// so that taking an answer costs a loop no more than a look at the table.
#include "platform/http_client.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <strings.h>

#ifdef VORTANA_HTTP_CLIENT
// The older way to name the protocols stays as the fallback for an older
// library found at run time.
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>
#include <dlfcn.h>
#endif

namespace {

struct Pending {
  uint64_t ticket;
  HttpRequest request;
};

struct Client {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<Pending> waiting;
  std::map<uint64_t, HttpAnswer> answers;
  std::thread worker;
  uint64_t next = 1;
  std::atomic<bool> stopping{false};
  ~Client() { Stop(); }
  void Stop();
};

Client &TheClient() {
  static Client client;
  return client;
}

#ifdef VORTANA_HTTP_CLIENT

// libcurl is loaded when the first request is made, not when the game
// starts: a game that never asks a board, and every run of --verify, pays
// nothing for it, and a machine without the library still plays.
struct CurlCalls {
  CURLcode (*global_init)(long);
  void (*global_cleanup)(void);
  CURL *(*easy_init)(void);
  void (*easy_cleanup)(CURL *);
  void (*easy_reset)(CURL *);
  CURLcode (*easy_setopt)(CURL *, CURLoption, ...);
  CURLcode (*easy_perform)(CURL *);
  CURLcode (*easy_getinfo)(CURL *, CURLINFO, ...);
  const char *(*easy_strerror)(CURLcode);
  curl_slist *(*slist_append)(curl_slist *, const char *);
  void (*slist_free_all)(curl_slist *);
};

template <typename Call>
bool Find(void *library, const char *name, Call *call) {
  *call = reinterpret_cast<Call>(dlsym(library, name));
  return *call != nullptr;
}

bool FindAll(void *library, CurlCalls *c) {
  return Find(library, "curl_global_init", &c->global_init) && Find(library, "curl_global_cleanup", &c->global_cleanup) &&
         Find(library, "curl_easy_init", &c->easy_init) && Find(library, "curl_easy_cleanup", &c->easy_cleanup) &&
         Find(library, "curl_easy_reset", &c->easy_reset) && Find(library, "curl_easy_setopt", &c->easy_setopt) &&
         Find(library, "curl_easy_perform", &c->easy_perform) && Find(library, "curl_easy_getinfo", &c->easy_getinfo) &&
         Find(library, "curl_easy_strerror", &c->easy_strerror) &&
         Find(library, "curl_slist_append", &c->slist_append) && Find(library, "curl_slist_free_all", &c->slist_free_all);
}

// The library stays loaded for the rest of the process once found.
const CurlCalls *Curl(void) {
  static CurlCalls calls;
  static bool found = false;
  static std::once_flag once;
  std::call_once(once, [] {
    void *library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    found = library && FindAll(library, &calls);
  });
  return found ? &calls : nullptr;
}

// Whether the address is one the client may ask: http or https, whatever
// the case of the scheme.
bool WebAddress(const std::string &url) {
  auto starts = [&url](const char *scheme) { return strncasecmp(url.c_str(), scheme, std::strlen(scheme)) == 0; };
  return starts("http://") || starts("https://");
}

// A header's value must hold printable characters only: nothing may end
// the header line and begin another.
bool HeaderSafe(const std::string &value) {
  for (char c : value)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// What one transfer collects, and the flag that cuts it off.
struct Transfer {
  HttpAnswer *answer;
  size_t limit;
  bool toolarge;
  const std::atomic<bool> *stopping;
};

size_t TakeBody(char *data, size_t size, size_t count, void *user) {
  Transfer *t = static_cast<Transfer *>(user);
  size_t n = size * count;
  if (n > t->limit - t->answer->body.size()) {
    t->toolarge = true;
    return 0;
  }
  t->answer->body.append(data, n);
  return n;
}

// Retry-After in seconds, from 0 to a day; a date or anything else is none.
int RetrySeconds(const char *value, size_t length) {
  size_t at = 0;
  while (at < length && value[at] == ' ') at++;
  int seconds = 0;
  size_t digits = 0;
  for (; at < length && value[at] >= '0' && value[at] <= '9'; at++, digits++)
    if (seconds <= 86400) seconds = seconds * 10 + (value[at] - '0');
  if (digits == 0 || seconds > 86400) return -1;
  return seconds;
}

size_t TakeHeader(char *data, size_t size, size_t count, void *user) {
  Transfer *t = static_cast<Transfer *>(user);
  size_t n = size * count;
  const char kRetry[] = "retry-after:";
  const size_t k = sizeof kRetry - 1;
  if (n > 5 && std::strncmp(data, "HTTP/", 5) == 0) t->answer->retryafter = -1;
  if (n > k && strncasecmp(data, kRetry, k) == 0) t->answer->retryafter = RetrySeconds(data + k, n - k);
  return n;
}

int Progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer *>(user)->stopping->load() ? 1 : 0;
}

struct Headers {
  curl_slist *list = nullptr;
  void Add(const std::string &line) {
    if (curl_slist *more = Curl()->slist_append(list, line.c_str())) list = more;
  }
  ~Headers() { Curl()->slist_free_all(list); }
};

// The library found at run time may be older than the one built against:
// an option it does not know falls back to the older one, so that no build
// ever asks a scheme other than http and https.
void SetProtocols(CURL *curl) {
  const CurlCalls *c = Curl();
  if (c->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK)
    c->easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  if (c->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK)
    c->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
}

void SetLimits(CURL *curl, const HttpRequest &r, Transfer *t) {
  const CurlCalls *c = Curl();
  c->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  c->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  c->easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutms));
  c->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.timeoutms < 5000 ? r.timeoutms : 5000));
  c->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.answerlimit));
  c->easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
  c->easy_setopt(curl, CURLOPT_WRITEDATA, t);
  c->easy_setopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
  c->easy_setopt(curl, CURLOPT_HEADERDATA, t);
  c->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  c->easy_setopt(curl, CURLOPT_XFERINFODATA, t);
  c->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

void SetRequest(CURL *curl, const HttpRequest &r, Headers *headers) {
  const CurlCalls *c = Curl();
  c->easy_setopt(curl, CURLOPT_URL, r.url.c_str());
  c->easy_setopt(curl, CURLOPT_USERAGENT, "vortana");
  headers->Add("Accept: application/json, application/octet-stream");
  // The answer to a request comes at once or not at all: no waiting for a
  // go-ahead before the body.
  headers->Add("Expect:");
  if (!r.bearer.empty()) headers->Add("Authorization: Bearer " + r.bearer);
  if (r.post) {
    headers->Add("Content-Type: " + (r.contenttype.empty() ? std::string("application/octet-stream") : r.contenttype));
    c->easy_setopt(curl, CURLOPT_POST, 1L);
    c->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    c->easy_setopt(curl, CURLOPT_POSTFIELDS, r.body.data());
  }
  c->easy_setopt(curl, CURLOPT_HTTPHEADER, headers->list);
}

std::string Failure(CURLcode code, const Transfer &t, const char *error, size_t limit) {
  if (t.stopping->load()) return "stopped";
  if (t.toolarge || code == CURLE_FILESIZE_EXCEEDED)
    return "the answer is larger than the " + std::to_string(limit) + " bytes it may have";
  return error[0] ? error : Curl()->easy_strerror(code);
}

HttpAnswer Perform(CURL *curl, const HttpRequest &r, const std::atomic<bool> &stopping) {
  HttpAnswer answer;
  if (!WebAddress(r.url) || !HeaderSafe(r.url)) {
    answer.failure = "not an http or https address";
    return answer;
  }
  if (!HeaderSafe(r.bearer) || !HeaderSafe(r.contenttype)) {
    answer.failure = "a header that cannot be sent";
    return answer;
  }
  const CurlCalls *c = Curl();
  c->easy_reset(curl);
  char error[CURL_ERROR_SIZE] = "";
  Transfer t{&answer, r.answerlimit, false, &stopping};
  Headers headers;
  c->easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  SetProtocols(curl);
  SetLimits(curl, r, &t);
  SetRequest(curl, r, &headers);
  CURLcode code = c->easy_perform(curl);
  long status = 0;
  if (code == CURLE_OK) c->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK || status < 100 || status > 599) {
    answer.failure = code == CURLE_OK ? "no HTTP status in the answer" : Failure(code, t, error, r.answerlimit);
    answer.body.clear();
    answer.retryafter = -1;
    return answer;
  }
  answer.status = static_cast<int>(status);
  return answer;
}

struct Easy {
  CURL *curl = Curl() ? Curl()->easy_init() : nullptr;
  ~Easy() {
    if (curl) Curl()->easy_cleanup(curl);
  }
};

HttpAnswer Answer(Easy *easy, const HttpRequest &r, const std::atomic<bool> &stopping) {
  if (!easy->curl) {
    HttpAnswer none;
    none.failure = Curl() ? "the network library could not be set up" : HttpMissing();
    return none;
  }
  return Perform(easy->curl, r, stopping);
}

void StartLibrary(void) {
  if (Curl()) Curl()->global_init(CURL_GLOBAL_DEFAULT);
}
void StopLibrary(void) {
  if (Curl()) Curl()->global_cleanup();
}

#else

struct Easy {};

HttpAnswer Answer(Easy *, const HttpRequest &, const std::atomic<bool> &) {
  HttpAnswer none;
  none.failure = HttpMissing();
  return none;
}

void StartLibrary(void) {}
void StopLibrary(void) {}

#endif

// The thread: one request at a time until the client stops.
void Work(Client *c) {
  Easy easy;
  for (;;) {
    Pending next;
    {
      std::unique_lock<std::mutex> hold(c->lock);
      c->wake.wait(hold, [c] { return c->stopping.load() || !c->waiting.empty(); });
      if (c->stopping.load()) return;
      next = std::move(c->waiting.front());
      c->waiting.pop_front();
    }
    HttpAnswer answer = Answer(&easy, next.request, c->stopping);
    std::lock_guard<std::mutex> hold(c->lock);
    if (c->stopping.load()) return;
    c->answers[next.ticket] = std::move(answer);
  }
}

void Client::Stop() {
  if (!worker.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(lock);
    stopping = true;
    waiting.clear();
  }
  wake.notify_all();
  worker.join();
  std::lock_guard<std::mutex> hold(lock);
  answers.clear();
  stopping = false;
  StopLibrary();
}

}  // namespace

const char *HttpMissing(void) {
#ifdef VORTANA_HTTP_CLIENT
  return Curl() ? nullptr : "libcurl (libcurl.so.4, in the package libcurl4) is not installed";
#else
  return "this game was built without libcurl";
#endif
}

bool HttpAvailable(void) { return HttpMissing() == nullptr; }

uint64_t HttpSend(const HttpRequest &request) {
  Client &c = TheClient();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!c.worker.joinable()) {
    StartLibrary();
    c.worker = std::thread(Work, &c);
  }
  uint64_t ticket = c.next++;
  c.waiting.push_back({ticket, request});
  c.wake.notify_one();
  return ticket;
}

bool HttpTake(uint64_t ticket, HttpAnswer *answer) {
  Client &c = TheClient();
  std::lock_guard<std::mutex> hold(c.lock);
  auto found = c.answers.find(ticket);
  if (found == c.answers.end()) return false;
  *answer = std::move(found->second);
  c.answers.erase(found);
  return true;
}

void HttpStop(void) { TheClient().Stop(); }
