// A stand-in HTTP server on a free loopback port for the board client's
// tests: each request is answered by a function of the test, with any bytes
// at all, at once, a few at a time, after a pause or never. Connections are
// served one after the other, which is how the client makes its requests.
#ifndef VORTANA_TESTS_BOARD_FAKE_SERVER_H
#define VORTANA_TESTS_BOARD_FAKE_SERVER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FakeRequest {
  std::string method, path, head, body;
};

struct FakeReply {
  std::string bytes;       // written as they are: status line, headers, body
  size_t piece = 0;        // written this many bytes at a time, 100 ms apart (0: at once)
  bool hang = false;       // nothing written until the client goes or the server stops
  size_t repeat = 0;       // bytes written after `bytes`, in pieces of 64 KiB, until this many or the client goes
};

// A whole answer with its length, closing the connection after it.
inline std::string FakeAnswer(int status, const std::string &body, const std::string &headers = "") {
  return "HTTP/1.1 " + std::to_string(status) + " Fake\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

class FakeServer {
 public:
  typedef std::function<FakeReply(const FakeRequest &)> Handler;

  explicit FakeServer(Handler handler) : handler_(std::move(handler)) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr *>(&address), size) != 0 || listen(listen_, 8) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr *>(&address), &size) != 0)
      std::abort();
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeServer() {
    stop_ = true;
    thread_.join();
    close(listen_);
  }
  FakeServer(const FakeServer &) = delete;
  FakeServer &operator=(const FakeServer &) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<FakeRequest> Seen() {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
  }

 private:
  // Waits until fd can be read (or written), in steps that look at stop_.
  bool Ready(int fd, short events, int ms) {
    for (int waited = 0; waited < ms && !stop_; waited += 20) {
      pollfd p{fd, events, 0};
      int n = poll(&p, 1, 20);
      if (n > 0) return true;
    }
    return false;
  }

  bool ReadRequest(int fd, FakeRequest *r) {
    std::string bytes;
    char piece[4096];
    size_t end = std::string::npos;
    while ((end = bytes.find("\r\n\r\n")) == std::string::npos) {
      if (!Ready(fd, POLLIN, 5000)) return false;
      ssize_t n = read(fd, piece, sizeof piece);
      if (n <= 0) return false;
      bytes.append(piece, static_cast<size_t>(n));
    }
    r->head = bytes.substr(0, end);
    r->body = bytes.substr(end + 4);
    size_t space = r->head.find(' ');
    r->method = r->head.substr(0, space);
    r->path = r->head.substr(space + 1, r->head.find(' ', space + 1) - space - 1);
    size_t length = r->head.find("Content-Length: ");
    size_t want = length == std::string::npos ? 0 : std::strtoul(r->head.c_str() + length + 16, nullptr, 10);
    while (r->body.size() < want) {
      if (!Ready(fd, POLLIN, 5000)) return false;
      ssize_t n = read(fd, piece, sizeof piece);
      if (n <= 0) return false;
      r->body.append(piece, static_cast<size_t>(n));
    }
    return true;
  }

  bool Write(int fd, const char *bytes, size_t size) {
    while (size > 0) {
      if (!Ready(fd, POLLOUT, 5000)) return false;
      ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  void Answer(int fd, const FakeReply &reply) {
    if (reply.hang) {
      char c;
      while (!stop_ && !(Ready(fd, POLLIN, 100) && read(fd, &c, 1) <= 0)) {
      }
      return;
    }
    size_t step = reply.piece ? reply.piece : reply.bytes.size();
    for (size_t at = 0; at < reply.bytes.size() && !stop_; at += step) {
      if (!Write(fd, reply.bytes.data() + at, std::min(step, reply.bytes.size() - at))) return;
      if (reply.piece) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string more(64 * 1024, 'x');
    for (size_t sent = 0; sent < reply.repeat && !stop_; sent += more.size())
      if (!Write(fd, more.data(), more.size())) return;
  }

  void Serve() {
    while (!stop_) {
      if (!Ready(listen_, POLLIN, 100)) continue;
      int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      FakeRequest request;
      if (ReadRequest(fd, &request)) {
        {
          std::lock_guard<std::mutex> hold(lock_);
          seen_.push_back(request);
        }
        Answer(fd, handler_(request));
      }
      close(fd);
    }
  }

  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<FakeRequest> seen_;
  std::thread thread_;
};

#endif
