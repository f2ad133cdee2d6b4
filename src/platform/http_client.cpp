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
#include <curl/curl.h>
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
    if (curl_slist *more = curl_slist_append(list, line.c_str())) list = more;
  }
  ~Headers() { curl_slist_free_all(list); }
};

void SetProtocols(CURL *curl) {
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
}

void SetLimits(CURL *curl, const HttpRequest &r, Transfer *t) {
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutms));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.timeoutms < 5000 ? r.timeoutms : 5000));
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.answerlimit));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, t);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, t);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

void SetRequest(CURL *curl, const HttpRequest &r, Headers *headers) {
  curl_easy_setopt(curl, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "vortana");
  headers->Add("Accept: application/json, application/octet-stream");
  // The answer to a request comes at once or not at all: no waiting for a
  // go-ahead before the body.
  headers->Add("Expect:");
  if (!r.bearer.empty()) headers->Add("Authorization: Bearer " + r.bearer);
  if (r.post) {
    headers->Add("Content-Type: " + (r.contenttype.empty() ? std::string("application/octet-stream") : r.contenttype));
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.body.data());
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers->list);
}

std::string Failure(CURLcode code, const Transfer &t, const char *error, size_t limit) {
  if (t.stopping->load()) return "stopped";
  if (t.toolarge || code == CURLE_FILESIZE_EXCEEDED)
    return "the answer is larger than the " + std::to_string(limit) + " bytes it may have";
  return error[0] ? error : curl_easy_strerror(code);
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
  curl_easy_reset(curl);
  char error[CURL_ERROR_SIZE] = "";
  Transfer t{&answer, r.answerlimit, false, &stopping};
  Headers headers;
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  SetProtocols(curl);
  SetLimits(curl, r, &t);
  SetRequest(curl, r, &headers);
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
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
  CURL *curl = curl_easy_init();
  ~Easy() {
    if (curl) curl_easy_cleanup(curl);
  }
};

HttpAnswer Answer(Easy *easy, const HttpRequest &r, const std::atomic<bool> &stopping) {
  if (!easy->curl) {
    HttpAnswer none;
    none.failure = "the network library could not be set up";
    return none;
  }
  return Perform(easy->curl, r, stopping);
}

void StartLibrary(void) { curl_global_init(CURL_GLOBAL_DEFAULT); }
void StopLibrary(void) { curl_global_cleanup(); }

#else

struct Easy {};

HttpAnswer Answer(Easy *, const HttpRequest &, const std::atomic<bool> &) {
  HttpAnswer none;
  none.failure = "this game was built without libcurl and cannot use the network";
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

bool HttpAvailable(void) {
#ifdef VORTANA_HTTP_CLIENT
  return true;
#else
  return false;
#endif
}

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
