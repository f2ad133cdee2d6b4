// RIFF/WAVE writer for mono 16-bit PCM.
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Appends the low bytes of value, least significant first whatever the host's byte order: 44100 in
// 4 bytes gives 44 AC 00 00.
void PutLe(std::string &out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool WriteWav(const std::string &path, const synth::Buffer &buf, int rate) {
  uint32_t data_bytes = static_cast<uint32_t>(buf.size() * 2);
  std::string out;
  out.reserve(44 + data_bytes);
  out += "RIFF";
  // Counts what follows this field: the 44-byte header less its first 8 bytes, plus the samples.
  PutLe(out, 36 + data_bytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, static_cast<uint32_t>(rate), 4);
  PutLe(out, static_cast<uint32_t>(rate) * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, data_bytes, 4);
  for (float v : buf) {
    // Clamping first keeps loud samples from wrapping in the int16_t cast: 1.5 becomes 32767, -1.5
    // becomes -32767.
    long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    PutLe(out, static_cast<uint32_t>(static_cast<int16_t>(s)) & 0xFFFF, 2);
  }
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // Closing flushes buffered bytes, so a write error such as a full disk may show up only here.
  if (std::fclose(file) != 0) ok = false;
  return ok;
}
