// The board's HTTP/1.1 server: one thread reads and writes every connection
// without blocking, and hands each whole request to a pool of request
// workers. Everything a client can make it hold is bounded: connections
// (in all and per address), the head of a request, its body (the limit is
// the route's), the time from a request's first byte to its last (so that a
// body sent a byte a second is cut off), the time a connection may sit idle
// and the requests waiting for a worker (beyond them, 503 with
// Retry-After). A request's work runs with no deadline of its own: the
// routes bound it with their own pools.
//
// Bodies come with Content-Length only; a chunked body is refused (411).
#ifndef VORTANA_BOARD_HTTP_H
#define VORTANA_BOARD_HTTP_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace board {

typedef std::vector<std::pair<std::string, std::string>> HttpHeaders;

struct HttpRequest {
  std::string method;
  std::string path;   // the target before "?"
  std::string query;  // after it, "" when there is none
  HttpHeaders headers;  // names in lower case, values without surrounding spaces
  std::string body;
  std::string address;  // the client's (through a trusted proxy: the one the proxy names)
};
// The value of the first header of that name (lower case), or "".
std::string HeaderOf(const HttpRequest &request, const char *name);
// The value of a query parameter (not decoded) in *value; false, with
// *value untouched, when it is missing.
bool QueryValue(const std::string &query, const char *name, std::string *value);

struct HttpResponse {
  int status = 200;
  std::string type = "application/json";
  std::string body;
  HttpHeaders headers;  // more headers, such as Retry-After
};
// Answers a request; called once, from any thread.
typedef std::function<void(HttpResponse)> HttpReply;

struct HttpRoutes {
  // The largest body the request may carry, judged from its head (its
  // body is still empty); a larger one is refused with 413 unread.
  std::function<size_t(const HttpRequest &)> bodylimit;
  // Works on the request in a request worker.
  std::function<void(HttpRequest &, HttpReply)> handle;
  // The body of an answer the server gives itself (413, 408, 503, ..) to
  // a request for that path, saying reason.
  std::function<std::string(const std::string &path, const std::string &reason)> errorbody;
};

struct HttpLimits {
  int connections = 1024;        // open connections, in all
  int peraddress = 64;           // open connections from one address
  size_t headbytes = 8192;       // request line and headers
  int64_t requestms = 10000;     // from a request's first byte to its last
  int64_t idlems = 30000;        // a kept-alive connection between requests
  int threads = 8;               // request workers
  size_t waiting = 256;          // whole requests waiting for a worker
  std::vector<std::string> proxies;  // addresses whose X-Forwarded-For is believed
};

// The head of a request as read from the bytes received so far.
struct HttpHead {
  std::string method, target, path, query;
  int minor = 1;  // HTTP/1.minor
  HttpHeaders headers;
  int64_t length = 0;  // Content-Length, 0 when absent
  bool chunked = false;
  bool keepalive = true;
  bool expectcontinue = false;
};
enum HeadStatus { HEAD_PARTIAL, HEAD_WHOLE, HEAD_BAD };
// Reads a request's head from the start of bytes; HEAD_WHOLE with its size
// in bytes, HEAD_PARTIAL while its end has not come, HEAD_BAD with a reason.
HeadStatus ParseHead(const std::string &bytes, HttpHead *head, size_t *size, std::string *reason);

// Opens the listening socket on "HOST:PORT" ("[V6]:PORT" for IPv6; port 0
// takes a free one). Its file descriptor and the port, or -1 with a reason.
int HttpListen(const std::string &address, int *port, std::string *reason);

// Serves until SIGTERM or SIGINT (blocked in every thread by the caller
// before any thread starts), then lets the requests at work finish for up to
// limits.requestms and returns 0; 1 when it cannot start.
int HttpServe(int listener, const HttpLimits &limits, const HttpRoutes &routes);

// The reason phrase of a status.
const char *StatusText(int status);

}  // namespace board

#endif
