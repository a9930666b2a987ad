#include "split_by_lines.h"

namespace tavrin {

void SplitByLines(std::string_view, std::string_view, std::int32_t, ProgressSink&, Notifier&) {}

}  // namespace tavrin
