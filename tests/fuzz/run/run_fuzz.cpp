// libFuzzer target: arbitrary bytes through the run file's reader. A file it
// takes must write back to bytes that read as the same run; and every eighth
// input (by its length) is also read from a file through LoadRun, which must
// come to the same verdict as the reader in memory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/run/run.h"

namespace {

char runpath[] = "/tmp/run_fuzz_XXXXXX";

void RemoveRunFile(void) { unlink(runpath); }

void WriteRunFile(const uint8_t *data, size_t size) {
  std::FILE *f = std::fopen(runpath, "wb");
  if (!f) std::abort();
  bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) std::abort();
}

// The run read back from its own bytes is the same run.
void CheckRoundTrip(const RunRecord &run) {
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!EncodeRun(run, &bytes, &reason)) std::abort();
  RunRecord back;
  if (!DecodeRun(bytes.data(), bytes.size(), &back, &reason) || back != run) std::abort();
}

void CheckFromFile(const uint8_t *data, size_t size, bool taken, const RunRecord &run,
                   const std::string &reason) {
  WriteRunFile(data, size);
  RunRecord loaded;
  std::string why;
  bool loadedok = LoadRun(runpath, &loaded, &why);
  if (size > RUN_MAX_FILE_SIZE) {
    if (loadedok) std::abort();
    return;
  }
  if (loadedok != taken || (taken && loaded != run) || (!taken && why != reason)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  int fd = mkstemp(runpath);
  if (fd < 0) std::abort();
  close(fd);
  std::atexit(RemoveRunFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  RunRecord run;
  std::string reason;
  bool taken = DecodeRun(data, size, &run, &reason);
  if (taken) {
    CheckRoundTrip(run);
  } else if (reason.empty() || reason.find('\n') != std::string::npos) {
    std::abort();
  }
  if (size % 8 == 0) CheckFromFile(data, size, taken, run, reason);
  return 0;
}
