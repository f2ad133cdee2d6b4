// board_load: many players sending runs to one board (or to several servers
// of one board) at once, as the game's clients would: each registers, takes
// an attempt for each run, flies the run with the attempt's seed (recorded
// by board_runmaker), waits until the run could have been flown in real
// time, and sends it; a busy answer is waited out as Retry-After says, and
// a server that cannot be reached is tried again until the deadline, as the
// game's outbox does. At the end every accepted run is read back.
//
//   board_load --url URL [--url URL].. --players P --runs R --runmaker PATH
//              --game DIR --inputs RUN [--ticks N] --work DIR [--cave ID|daily]
//              [--jobs J] [--deadline S] [--names PREFIX]
//
// Prints "accepted N" as the runs are accepted, then one line of figures.
// The status is 0 when every run was accepted once and reads back whole.
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef nlohmann::json Json;
typedef std::chrono::steady_clock Clock;

struct Options {
  std::vector<std::string> urls;
  int players = 20, runs = 100, jobs = 2, ticks = 120;
  std::string runmaker, game, inputs, work, cave = "daily", names = "L";
  int deadline = 300;
};

struct Run {
  int player = 0;
  std::string seed, file, bytes;
  Clock::time_point begun;
  double lasts = 0;  // seconds of the game
  int64_t id = 0;    // as accepted
  bool again = false;
};

struct Player {
  std::string name, token;
};

struct Tally {
  std::mutex lock;
  std::vector<double> answers;  // milliseconds of each answer to a run
  std::vector<double> whole;    // milliseconds from the first sending to acceptance
  std::atomic<int> accepted{0}, refused{0}, busy{0}, unreachable{0};
};

Clock::time_point deadline;

std::unique_ptr<httplib::Client> Client(const std::string &url) {
  auto client = std::make_unique<httplib::Client>(url);
  client->set_keep_alive(true);
  client->set_connection_timeout(5);
  client->set_read_timeout(60);
  client->set_write_timeout(30);
  return client;
}

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Sends a request until an answer that is not "busy" comes or the deadline
// passes; the answer's status and body, or status 0.
int Ask(const Options &o, int server, const std::string &method, const std::string &path,
        const std::string &token, const std::string &body, const std::string &type, std::string *answer,
        Tally *tally, double *ms) {
  std::unique_ptr<httplib::Client> client = Client(o.urls[server % o.urls.size()]);
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  while (Clock::now() < deadline) {
    Clock::time_point sent = Clock::now();
    httplib::Result result = method == "GET" ? client->Get(path.c_str(), headers)
                                             : client->Post(path.c_str(), headers, body, type.c_str());
    if (!result) {
      // The first is told at once: a test that kills the server waits for it
      // before it starts the server again.
      if (tally && tally->unreachable.fetch_add(1) == 0) {
        std::printf("a request found no server\n");
        std::fflush(stdout);
      }
      Pause(0.2);
      client = Client(o.urls[server % o.urls.size()]);
      continue;
    }
    if (ms) *ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    if (result->status == 503 || result->status == 429) {
      if (tally) tally->busy += 1;
      if (tally && ms) {
        std::lock_guard<std::mutex> hold(tally->lock);
        tally->answers.push_back(*ms);
      }
      std::string wait = result->get_header_value("Retry-After");
      Pause(std::max(0.05, std::min(5.0, wait.empty() ? 1.0 : std::atof(wait.c_str()) * 0.5)));
      continue;
    }
    *answer = result->body;
    return result->status;
  }
  return 0;
}

bool Register(const Options &o, std::vector<Player> *players) {
  for (int p = 0; p < o.players; p++) {
    Player player;
    player.name = o.names + std::to_string(p);
    std::string answer;
    int status = Ask(o, p, "POST", "/v1/players", "", Json{{"name", player.name}}.dump(), "application/json",
                     &answer, nullptr, nullptr);
    Json body = Json::parse(answer, nullptr, false);
    if (status != 201 || !body.is_object() || !body.contains("token")) {
      std::fprintf(stderr, "board_load: cannot register %s: %d %s\n", player.name.c_str(), status, answer.c_str());
      return false;
    }
    player.token = body["token"].get<std::string>();
    players->push_back(player);
  }
  return true;
}

bool ChooseCave(Options *o) {
  if (o->cave != "daily") return true;
  std::string answer;
  int status = Ask(*o, 0, "GET", "/v1/daily", "", "", "", &answer, nullptr, nullptr);
  Json body = Json::parse(answer, nullptr, false);
  if (status != 200 || !body.is_object()) return false;
  o->cave = body["cave"].get<std::string>();
  return true;
}

// Every run's attempt, the players' threads side by side.
bool TakeAttempts(const Options &o, const std::vector<Player> &players, std::vector<Run> *runs) {
  std::atomic<bool> ok{true};
  std::vector<std::thread> threads;
  for (int p = 0; p < o.players; p++) {
    threads.emplace_back([&, p] {
      for (size_t r = p; r < runs->size(); r += o.players) {
        Run &run = (*runs)[r];
        run.player = p;
        run.begun = Clock::now();
        std::string answer;
        int status = Ask(o, p, "POST", "/v1/attempts", players[p].token, Json{{"cave", o.cave}}.dump(),
                         "application/json", &answer, nullptr, nullptr);
        Json body = Json::parse(answer, nullptr, false);
        if (status != 201 || !body.is_object() || !body["seed"].is_string()) {
          std::fprintf(stderr, "board_load: attempt refused: %d %s\n", status, answer.c_str());
          ok = false;
          return;
        }
        run.seed = body["seed"].get<std::string>();
      }
    });
  }
  for (auto &thread : threads) thread.join();
  return ok;
}

// The runs recorded by board_runmaker in o.jobs processes.
bool Record(const Options &o, std::vector<Run> *runs) {
  std::string caveseed = o.cave == "classic" ? "classic" : o.cave.substr(4);
  std::vector<pid_t> children;
  for (int j = 0; j < o.jobs; j++) {
    std::string batch = o.work + "/batch" + std::to_string(j) + ".txt";
    std::ofstream list(batch);
    for (size_t r = j; r < runs->size(); r += o.jobs) {
      (*runs)[r].file = o.work + "/run" + std::to_string(r) + ".vrun";
      list << caveseed << " " << (*runs)[r].seed << " " << (*runs)[r].file << "\n";
    }
    list.close();
    std::string ticks = std::to_string(o.ticks);
    pid_t child = fork();
    if (child == 0) {
      freopen("/dev/null", "w", stdout);
      execl(o.runmaker.c_str(), o.runmaker.c_str(), "--game", o.game.c_str(), "--inputs", o.inputs.c_str(),
            "--ticks", ticks.c_str(), "--batch", batch.c_str(), nullptr);
      _exit(127);
    }
    children.push_back(child);
  }
  bool ok = true;
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  }
  for (Run &run : *runs) {
    std::ifstream in(run.file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    run.bytes = bytes.str();
    // The tick count is the four bytes at offset 94.
    if (run.bytes.size() < 99) return false;
    uint32_t ticks = 0;
    for (int i = 3; i >= 0; i--) ticks = ticks << 8 | static_cast<uint8_t>(run.bytes[94 + i]);
    run.lasts = ticks / 60.0;
  }
  return ok;
}

void SendRuns(const Options &o, const std::vector<Player> &players, std::vector<Run> *runs, Tally *tally) {
  std::vector<std::thread> threads;
  for (int p = 0; p < o.players; p++) {
    threads.emplace_back([&, p] {
      for (size_t r = p; r < runs->size(); r += o.players) {
        Run &run = (*runs)[r];
        std::this_thread::sleep_until(run.begun + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(run.lasts + 0.2)));
        Clock::time_point first = Clock::now();
        std::string answer;
        double ms = 0;
        // The runs go to the server after the one that gave their attempt.
        int status = Ask(o, p + 1, "POST", "/v1/runs", players[p].token, run.bytes, "application/octet-stream",
                         &answer, tally, &ms);
        Json body = Json::parse(answer, nullptr, false);
        std::lock_guard<std::mutex> hold(tally->lock);
        tally->answers.push_back(ms);
        if (status == 200 && body.is_object() && body["accepted"] == true) {
          run.id = body["run"].get<int64_t>();
          run.again = body.contains("again");
          tally->whole.push_back(std::chrono::duration<double, std::milli>(Clock::now() - first).count());
          int accepted = ++tally->accepted;
          if (accepted % 250 == 0) {
            std::printf("accepted %d\n", accepted);
            std::fflush(stdout);
          }
        } else {
          tally->refused += 1;
          std::fprintf(stderr, "board_load: run %zu: %d %s\n", r, status, answer.c_str());
        }
      }
    });
  }
  for (auto &thread : threads) thread.join();
}

// Every accepted run reads back as sent, and no two share an id.
bool ReadBack(const Options &o, const std::vector<Run> &runs) {
  std::set<int64_t> ids;
  bool ok = true;
  std::unique_ptr<httplib::Client> client = Client(o.urls[0]);
  for (const Run &run : runs) {
    if (!run.id) continue;
    if (!ids.insert(run.id).second) {
      std::fprintf(stderr, "board_load: run %lld was accepted twice\n", static_cast<long long>(run.id));
      ok = false;
    }
    auto result = client->Get(("/v1/runs/" + std::to_string(run.id)).c_str());
    if (!result || result->status != 200 || result->body != run.bytes) {
      std::fprintf(stderr, "board_load: run %lld does not read back as sent\n", static_cast<long long>(run.id));
      ok = false;
    }
  }
  return ok;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t at = static_cast<size_t>(p / 100 * (values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

bool ParseOptions(int argc, char **argv, Options *o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i], value = argv[i + 1];
    if (name == "--url") o->urls.push_back(value);
    else if (name == "--players") o->players = std::atoi(value.c_str());
    else if (name == "--runs") o->runs = std::atoi(value.c_str());
    else if (name == "--jobs") o->jobs = std::atoi(value.c_str());
    else if (name == "--ticks") o->ticks = std::atoi(value.c_str());
    else if (name == "--runmaker") o->runmaker = value;
    else if (name == "--game") o->game = value;
    else if (name == "--inputs") o->inputs = value;
    else if (name == "--work") o->work = value;
    else if (name == "--cave") o->cave = value;
    else if (name == "--deadline") o->deadline = std::atoi(value.c_str());
    else if (name == "--names") o->names = value;
    else return false;
  }
  return !o->urls.empty() && o->players > 0 && o->runs > 0 && o->jobs > 0 && !o->runmaker.empty() &&
         !o->inputs.empty() && !o->work.empty();
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    std::fprintf(stderr, "usage: board_load --url URL [--url URL].. --players P --runs R --runmaker PATH\n"
                         "                  --game DIR --inputs RUN [--ticks N] --work DIR [--cave ID|daily]\n"
                         "                  [--jobs J] [--deadline S] [--names PREFIX]\n");
    return 2;
  }
  deadline = Clock::now() + std::chrono::seconds(o.deadline);
  std::vector<Player> players;
  std::vector<Run> runs(static_cast<size_t>(o.runs));
  if (!Register(o, &players) || !ChooseCave(&o) || !TakeAttempts(o, players, &runs) || !Record(o, &runs)) {
    std::fprintf(stderr, "board_load: the runs could not be prepared\n");
    return 1;
  }
  std::printf("sending %d runs of %s from %d players\n", o.runs, o.cave.c_str(), o.players);
  std::fflush(stdout);
  // The clock starts once every run may be sent, so that the figures are the
  // board's and not the games' length.
  Clock::time_point due = Clock::now();
  for (const Run &run : runs)
    due = std::max(due, run.begun + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(run.lasts + 0.2)));
  std::this_thread::sleep_until(due);
  Tally tally;
  Clock::time_point start = Clock::now();
  SendRuns(o, players, &runs, &tally);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  bool whole = ReadBack(o, runs);
  int again = static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const Run &r) { return r.again; }));
  std::printf("runs %d accepted %d (answered again %d) refused %d; busy answers %d, unreachable %d; "
              "sending %.1f s, %.0f runs/s; answer p50 %.0f ms p99 %.0f ms; run accepted p99 %.0f ms; %s\n",
              o.runs, tally.accepted.load(), again, tally.refused.load(), tally.busy.load(),
              tally.unreachable.load(), seconds, tally.accepted / seconds, Percentile(tally.answers, 50),
              Percentile(tally.answers, 99), Percentile(tally.whole, 99),
              whole ? "every accepted run reads back whole" : "SOME RUNS DO NOT READ BACK");
  return tally.accepted == o.runs && whole ? 0 : 1;
}
