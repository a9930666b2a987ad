#include "join_files.h"

namespace tavrin {

void JoinFiles(const std::vector<std::string>&, std::string_view, ProgressSink&, Notifier&) {}

}  // namespace tavrin
