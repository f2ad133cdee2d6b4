// The server's log: one line per event on stderr (the journal, under
// systemd), with the UTC time. Text from outside is shown with every byte
// that is not printable replaced, and cut short, so that a request cannot
// write lines of its own into the log.
#ifndef VORTANA_BOARD_LOG_H
#define VORTANA_BOARD_LOG_H

#include <string>

namespace board {

void Log(const std::string &line);
// Outside text made safe for a log line: at most limit bytes.
std::string Printable(const std::string &text, size_t limit = 160);

}  // namespace board

#endif
