// Requests over HTTP on a thread of their own, so that no frame, tick or
// menu ever waits on the network: a request is queued with HttpSend and its
// answer taken with HttpTake, by the loop that asked, once it has come.
// Every request has a time limit and every answer a size limit; a request
// goes only to an http or https address and follows no redirection.
//
// Callers: the board client (app/board_client.cpp), the tests.
#ifndef VORTANA_HTTP_CLIENT_H
#define VORTANA_HTTP_CLIENT_H

#include <cstddef>
#include <cstdint>
#include <string>

struct HttpRequest {
  bool post = false;        // GET without
  std::string url;          // http:// or https:// only
  std::string bearer;       // sent as "Authorization: Bearer ..." when not empty
  std::string contenttype;  // of the body
  std::string body;
  size_t answerlimit = 64 * 1024;  // a longer answer is cut off and counts as none
  int timeoutms = 10000;           // the whole request, connection included
};

struct HttpAnswer {
  int status = 0;       // the HTTP status; 0 when no answer came
  std::string body;
  int retryafter = -1;  // the seconds of Retry-After, -1 without one
  std::string failure;  // why no answer came, in words
};

// Why this game cannot make requests, in words (built without libcurl, or
// the library is not on the machine); nullptr when it can. libcurl is
// loaded the first time this or HttpSend is called.
const char *HttpMissing(void);
// Whether the game can make requests at all: HttpMissing() is nullptr.
bool HttpAvailable(void);
// Queues a request; the thread starts with the first one. Returns its
// ticket, never 0.
uint64_t HttpSend(const HttpRequest &request);
// Takes the answer of a ticket once it has come: true, with the answer,
// and the ticket is done; false while the request is on its way.
bool HttpTake(uint64_t ticket, HttpAnswer *answer);
// Cuts off the request on its way, drops those waiting and ends the thread;
// a later HttpSend starts it again.
void HttpStop(void);

#endif
