// The HTTP client's thread against a server that answers garbage, nothing,
// slowly, never or without end: every request comes to an answer or a
// reason within its time and size limits, and the caller never waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "board_fake_server.h"
#include "platform/http_client.h"

namespace {

// Takes the ticket's answer, looking as a loop would, every 10 ms, for at
// most 20 s.
bool Await(uint64_t ticket, HttpAnswer *answer) {
  for (int i = 0; i < 2000; i++) {
    if (HttpTake(ticket, answer)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The 4096 bytes of the default limit leave room for the short answers of Reply and are far below
// the 10 MB that two of its paths send.
HttpRequest Request(const std::string &url, int timeoutms = 10000, size_t limit = 4096) {
  HttpRequest r;
  r.url = url;
  r.timeoutms = timeoutms;
  r.answerlimit = limit;
  return r;
}

// Picks the server's behaviour by path. A path not named here gets a FakeReply as it is
// constructed.
FakeReply Reply(const std::string &path) {
  FakeReply r;
  if (path == "/ok") r.bytes = FakeAnswer(200, "{\"ok\": true}");
  if (path == "/busy") r.bytes = FakeAnswer(503, "{}", "Retry-After: 7\r\n");
  if (path == "/busy-later") r.bytes = FakeAnswer(503, "{}", "Retry-After: Wed, 21 Oct 2037 07:28:00 GMT\r\n");
  if (path == "/garbage") r.bytes = "this is no answer of HTTP\r\n\r\n\x01\x02\xff";
  if (path == "/nothing") r.bytes = "";
  // The body alone is 100 bytes, so the first 90 bytes of the whole answer cannot hold all of it,
  // and the connection ends too early.
  if (path == "/cut") r.bytes = FakeAnswer(200, std::string(100, 'x')).substr(0, 90);
  // Well formed except for the number: 999 lies outside HTTP's classes 1xx to 5xx, and the table
  // expects a failure and not a status of 999.
  if (path == "/status") r.bytes = "HTTP/1.1 999 Odd\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  // The target is of another scheme than http. The client has to hand back the 302 itself, as the
  // table expects.
  if (path == "/redirect")
    r.bytes = "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  if (path == "/slow") {
    r.bytes = FakeAnswer(200, std::string(100, 'x'));
    r.piece = 2;
  }
  if (path == "/never") r.hang = true;
  // The announced 10485760 bytes are the 10 * 1024 * 1024 of repeat, so the head tells the truth
  // and only the size is at issue.
  if (path == "/huge") r.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 10485760\r\nConnection: close\r\n\r\n";
  if (path == "/huge") r.repeat = 10 * 1024 * 1024;
  // Without a Content-Length the client cannot know the size beforehand. It has to notice the
  // limit while the bytes come in.
  if (path == "/endless") r.bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
  if (path == "/endless") r.repeat = 10 * 1024 * 1024;
  // Here the size is in the head: one header line of more than 307200 bytes and no large body.
  if (path == "/bigheader") r.bytes = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(300 * 1024, 'h') + "\r\n\r\n";
  return r;
}

TEST(HttpClient, EveryAnswerComesToAStatusOrAReason) {
  if (!HttpAvailable()) GTEST_SKIP() << "built without libcurl";
  FakeServer server([](const FakeRequest &r) { return Reply(r.path); });
  // The answers that take their time are given 800 ms; the others far
  // more than they need, however busy the machine.
  const struct {
    const char *path;
    int timeoutms;
    int status;  // 0: no answer, with a reason holding `failure`
    const char *failure;
  } cases[] = {
      {"/ok", 10000, 200, ""},
      {"/busy", 10000, 503, ""},
      {"/redirect", 10000, 302, ""},
      {"/garbage", 10000, 0, ""},
      {"/nothing", 10000, 0, ""},
      {"/cut", 10000, 0, ""},
      {"/status", 10000, 0, ""},
      {"/slow", 800, 0, "timed out"},
      {"/never", 800, 0, "timed out"},
      {"/huge", 10000, 0, "larger than"},
      {"/endless", 10000, 0, "larger than"},
      {"/bigheader", 10000, 0, ""},
  };
  for (const auto &c : cases) {
    // A fresh answer for each case, so that no status or reason of the case before can satisfy the
    // checks.
    HttpAnswer a;
    ASSERT_TRUE(Await(HttpSend(Request(server.Url() + c.path, c.timeoutms)), &a)) << c.path;
    EXPECT_EQ(a.status, c.status) << c.path << ": " << a.failure;
    if (c.status == 0) {
      EXPECT_FALSE(a.failure.empty()) << c.path;
      // Searching for an empty string finds it at position 0, so the rows with "" accept whatever
      // reason is given. Only the rows for time and size ask for particular words.
      EXPECT_NE(a.failure.find(c.failure), std::string::npos) << c.path << ": " << a.failure;
      // Bytes that came before the failure, as the part of the body from /cut, are not handed on
      // as an answer.
      EXPECT_TRUE(a.body.empty()) << c.path;
    }
  }
  HttpAnswer a;
  ASSERT_TRUE(Await(HttpSend(Request(server.Url() + "/ok")), &a));
  EXPECT_EQ(a.body, "{\"ok\": true}");
  // -1 stands for an answer that names no number of seconds. It cannot be confused with a
  // Retry-After of 0.
  EXPECT_EQ(a.retryafter, -1);
  ASSERT_TRUE(Await(HttpSend(Request(server.Url() + "/busy")), &a));
  EXPECT_EQ(a.retryafter, 7);
  ASSERT_TRUE(Await(HttpSend(Request(server.Url() + "/busy-later")), &a));
  EXPECT_EQ(a.retryafter, -1) << "a date is no number of seconds";
  int redirects = 0;
  // The table asks for /redirect once, and the server lists each request it has seen, so a second
  // entry would be the client's doing.
  for (const FakeRequest &r : server.Seen()) redirects += r.path == "/redirect";
  EXPECT_EQ(redirects, 1) << "a redirection is not followed";
}

TEST(HttpClient, TheCallerNeverWaits) {
  if (!HttpAvailable()) GTEST_SKIP() << "built without libcurl";
  // Declared before the server, so it is destroyed after it: the handler holds a reference and may
  // still be reading the flag while the server shuts down. It is atomic because the handler reads
  // it on another thread than the one that sets it.
  std::atomic<bool> release{false};
  FakeServer server([&release](const FakeRequest &) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    FakeReply r;
    r.bytes = FakeAnswer(200, "late");
    return r;
  });
  uint64_t ticket = HttpSend(Request(server.Url() + "/", 20000));
  // Sent while the first is still held back by the handler, so the call has to return with a
  // request already under way.
  uint64_t next = HttpSend(Request(server.Url() + "/", 20000));
  EXPECT_NE(ticket, next);
  HttpAnswer a;
  // Twenty looks without a pause between them. The handler cannot answer before release is set, so
  // each look has to come back false.
  for (int i = 0; i < 20; i++) EXPECT_FALSE(HttpTake(ticket, &a)) << "the answer cannot have come";
  release = true;
  ASSERT_TRUE(Await(ticket, &a));
  EXPECT_EQ(a.body, "late");
  ASSERT_TRUE(Await(next, &a)) << "the next request waited its turn";
  EXPECT_FALSE(HttpTake(ticket, &a)) << "an answer is taken once";
}

TEST(HttpClient, SendsTheTokenAndTheBodyAndNothingElse) {
  if (!HttpAvailable()) GTEST_SKIP() << "built without libcurl";
  FakeServer server([](const FakeRequest &) {
    FakeReply r;
    r.bytes = FakeAnswer(201, "{}");
    return r;
  });
  HttpRequest r = Request(server.Url() + "/v1/runs");
  r.post = true;
  r.bearer = std::string(64, 'b');
  r.contenttype = "application/octet-stream";
  // The length is given because the text begins with a zero byte, at which a plain C string would
  // end, leaving the body empty. The 14 bytes are two control bytes, "run", two line ends and
  // "bytes". The blank line inside would end an HTTP head, so the body must go by its length.
  r.body = std::string("\0\1run\r\n\r\nbytes", 14);
  HttpAnswer a;
  ASSERT_TRUE(Await(HttpSend(r), &a));
  EXPECT_EQ(a.status, 201) << a.failure;
  // Asserted before the first entry is read, and the count that the refused requests below must
  // leave unchanged.
  ASSERT_EQ(server.Seen().size(), 1u);
  FakeRequest seen = server.Seen()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, "/v1/runs");
  EXPECT_NE(seen.head.find("Authorization: Bearer " + r.bearer), std::string::npos) << seen.head;
  EXPECT_NE(seen.head.find("Content-Type: application/octet-stream"), std::string::npos) << seen.head;
  EXPECT_EQ(seen.body, r.body);

  // A token or an address that could end a header line and begin another,
  // or an address of another kind, is never sent.
  r.bearer = "abc\r\nX-Evil: 1";
  // Everything but the token is as in the request that went through, so the token alone is the
  // cause of the refusal.
  ASSERT_TRUE(Await(HttpSend(r), &a));
  EXPECT_EQ(a.status, 0);
  for (const char *url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "dict://127.0.0.1/"}) {
    ASSERT_TRUE(Await(HttpSend(Request(url)), &a)) << url;
    EXPECT_EQ(a.status, 0) << url;
    EXPECT_NE(a.failure.find("not an http or https address"), std::string::npos) << a.failure;
  }
  // A new request without the bad token, so that the line break in the address is what is refused.
  ASSERT_TRUE(Await(HttpSend(Request(server.Url() + "/\r\nX-Evil: 1")), &a));
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(server.Seen().size(), 1u) << "none of them reached the server";
}

TEST(HttpClient, StopCutsOffWhatIsOnItsWay) {
  if (!HttpAvailable()) GTEST_SKIP() << "built without libcurl";
  FakeServer server([](const FakeRequest &) {
    FakeReply r;
    r.hang = true;
    return r;
  });
  // Ten minutes: far longer than the test may run, so that a stop that
  // waited for the request's own limit would fail it.
  uint64_t ticket = HttpSend(Request(server.Url() + "/", 600000));
  // Waits up to 5 s, 500 looks of 10 ms, until the server has the request. Otherwise the stop
  // might meet one that had not left yet, and the test would show nothing about cutting off.
  for (int i = 0; i < 500 && server.Seen().empty(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(server.Seen().size(), 1u);
  HttpStop();
  HttpAnswer a;
  EXPECT_FALSE(HttpTake(ticket, &a)) << "a request cut off has no answer";
  // A second server, since the first would leave this request hanging too.
  FakeServer second([](const FakeRequest &) {
    FakeReply r;
    r.bytes = FakeAnswer(200, "again");
    return r;
  });
  // No call to start the client comes between: HttpSend alone has to bring it back after HttpStop.
  ASSERT_TRUE(Await(HttpSend(Request(second.Url() + "/")), &a)) << "the client starts again";
  EXPECT_EQ(a.body, "again");
}

// A game without libcurl makes no request: each says why at once.
TEST(HttpClient, WithoutLibcurlEveryRequestSaysWhy) {
  // The reverse of the other tests' condition, so a build runs either them or this one.
  if (HttpAvailable()) GTEST_SKIP() << "libcurl is here";
  HttpAnswer a;
  // Even here HttpSend gives a ticket and the reason comes through HttpTake, so callers need no
  // separate path for a build without libcurl.
  ASSERT_TRUE(Await(HttpSend(Request("http://127.0.0.1:1/")), &a));
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.failure, HttpMissing());
}

}  // namespace
