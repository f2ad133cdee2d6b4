// Reading requests' heads and queries.
#include <gtest/gtest.h>

#include "http.h"

namespace board {
namespace {

// Each row gives ParseHead one byte string and the status it must return; a second test reads a
// whole head field by field, and a third covers QueryValue's lookup. The text in what only labels
// a failure.
struct HeadCase {
  const char *what;
  std::string bytes;
  HeadStatus status;
};

TEST(BoardHttp, HeadsAreReadStrictly) {
  // Without the closing blank line a head is partial, not bad, so a caller can read more bytes and
  // try again. Two lengths are refused even when they agree and differ only in the case of the
  // name. 1000000000000 would fit in 64 bits but is still refused.
  const HeadCase cases[] = {
      {"a whole GET", "GET /v1/daily HTTP/1.1\r\nHost: x\r\n\r\n", HEAD_WHOLE},
      {"not yet whole", "GET /v1/daily HTTP/1.1\r\nHost: x\r\n", HEAD_PARTIAL},
      {"nothing yet", "", HEAD_PARTIAL},
      {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", HEAD_WHOLE},
      {"HTTP/2", "GET / HTTP/2\r\n\r\n", HEAD_BAD},
      {"no target", "GET  HTTP/1.1\r\n\r\n", HEAD_BAD},
      {"a target of a host", "GET http://x/ HTTP/1.1\r\n\r\n", HEAD_BAD},
      {"four words", "GET / HTTP/1.1 x\r\n\r\n", HEAD_BAD},
      {"a method with a slash", "G/T / HTTP/1.1\r\n\r\n", HEAD_BAD},
      {"a header without a colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", HEAD_BAD},
      {"a header name with a space", "GET / HTTP/1.1\r\nHo st: x\r\n\r\n", HEAD_BAD},
      {"a folded header", "GET / HTTP/1.1\r\nA: b\r\n\tc\r\n\r\n", HEAD_BAD},
      {"a bare LF", "GET / HTTP/1.1\nA: b\r\n\r\n", HEAD_BAD},
      {"a CR in a value", "GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", HEAD_BAD},
      {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\ncontent-length: 1\r\n\r\n", HEAD_BAD},
      {"a length with a sign", "POST / HTTP/1.1\r\nContent-Length: +1\r\n\r\n", HEAD_BAD},
      {"a length of 13 digits", "POST / HTTP/1.1\r\nContent-Length: 1000000000000\r\n\r\n", HEAD_BAD},
      {"an empty length", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", HEAD_BAD},
  };
  for (const HeadCase &c : cases) {
    HttpHead head;
    size_t size = 0;
    std::string reason;
    EXPECT_EQ(ParseHead(c.bytes, &head, &size, &reason), c.status) << c.what << ": " << reason;
    // A refusal has to come with a reason; the other statuses promise none.
    if (c.status == HEAD_BAD) {
      EXPECT_FALSE(reason.empty()) << c.what;
    }
  }
}

TEST(BoardHttp, AHeadTellsItsBodyAndConnection) {
  HttpHead head;
  size_t size = 0;
  std::string reason;
  std::string bytes =
      "POST /v1/runs?x=1 HTTP/1.1\r\nAuthorization:  Bearer abc  \r\nContent-Length: 42\r\n"
      "Connection: close\r\nExpect: 100-continue\r\n\r\nBODY";
  ASSERT_EQ(ParseHead(bytes, &head, &size, &reason), HEAD_WHOLE) << reason;
  // The size stops after the blank line, so the four bytes of BODY are left for whoever reads the
  // body.
  EXPECT_EQ(size, bytes.size() - 4);
  EXPECT_EQ(head.method, "POST");
  EXPECT_EQ(head.path, "/v1/runs");
  EXPECT_EQ(head.query, "x=1");
  EXPECT_EQ(head.length, 42);
  EXPECT_FALSE(head.keepalive);
  EXPECT_TRUE(head.expectcontinue);
  ASSERT_EQ(head.headers.size(), 4u);
  // Names are stored in lower case and values lose their outer spaces: "  Bearer abc  " becomes
  // "Bearer abc".
  EXPECT_EQ(head.headers[0].first, "authorization");
  EXPECT_EQ(head.headers[0].second, "Bearer abc");
  ASSERT_EQ(ParseHead("GET / HTTP/1.0\r\n\r\n", &head, &size, &reason), HEAD_WHOLE);
  EXPECT_FALSE(head.keepalive);
  // A chunked body does not make the head bad; ParseHead only reports it, and the caller decides.
  ASSERT_EQ(ParseHead("GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", &head, &size, &reason), HEAD_WHOLE);
  EXPECT_TRUE(head.chunked);
}

TEST(BoardHttp, QueryValues) {
  std::string value;
  EXPECT_TRUE(QueryValue("board=best&limit=5", "limit", &value));
  EXPECT_EQ(value, "5");
  // An empty value still counts as found, so the return value, not the text, tells it from a
  // missing name.
  EXPECT_TRUE(QueryValue("board=best&limit=", "limit", &value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(QueryValue("board=best", "limit", &value));
  // The name must match from its start: "xlimit=5" contains "limit=5" but is another name.
  EXPECT_FALSE(QueryValue("xlimit=5", "limit", &value));
  EXPECT_FALSE(QueryValue("", "limit", &value));
  // With a name given twice the first value wins.
  EXPECT_TRUE(QueryValue("limit=1&limit=2", "limit", &value));
  EXPECT_EQ(value, "1");
}

}  // namespace
}  // namespace board
