// Headless driver for the benchmark scripts: runs one file operation on the
// command line's arguments, with no window, no progress display and no
// notices, so that the time measured is the operation's own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "file_errors.h"
#include "join_files.h"
#include "notice.h"
#include "progress.h"
#include "split_by_lines.h"
#include "split_by_size.h"

namespace {

class NoProgress : public tavrin::ProgressSink {
  public:
    void Show() override {}
    void SetPosition(int) override {}
    void ResetAndHide() override {}
};

// Stays silent on success; anything else means the run did not do the work
// being timed, so it is shown and turns the exit status into a failure.
class QuietNotifier : public tavrin::Notifier {
  public:
    void ShowMessage(const std::string& text) override {
        if (text == "Done" || text == "Done.") return;
        std::fprintf(stderr, "notice: %s\n", text.c_str());
        unexpected_ = true;
    }
    bool Unexpected() const { return unexpected_; }

  private:
    bool unexpected_ = false;
};

int Usage() {
    std::fputs(
        "usage: tavrin_bench split-size INPUT OUTDIR BYTES\n"
        "       tavrin_bench split-lines INPUT OUTDIR LINES\n"
        "       tavrin_bench join OUTPUT INPUT...\n",
        stderr);
    return 2;
}

// Whole decimal number or nothing; the scripts pass plain numbers.
bool ParseNumber(const char* text, std::int64_t* value) {
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0') return false;
    *value = parsed;
    return true;
}

int Run(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string_view command = argv[1];
    NoProgress progress;
    QuietNotifier notifier;

    if (command == "split-size" && argc == 5) {
        std::int64_t bytes = 0;
        if (!ParseNumber(argv[4], &bytes) || bytes < 1) return Usage();
        tavrin::SplitBySize(argv[2], bytes, argv[3], progress);
    } else if (command == "split-lines" && argc == 5) {
        std::int64_t lines = 0;
        if (!ParseNumber(argv[4], &lines) || lines < INT32_MIN || lines > INT32_MAX) {
            return Usage();
        }
        tavrin::SplitByLines(argv[2], argv[3], static_cast<std::int32_t>(lines), progress);
    } else if (command == "join" && argc >= 4) {
        const std::vector<std::string> inputs(argv + 3, argv + argc);
        tavrin::JoinFiles(inputs, argv[2], progress);
    } else {
        return Usage();
    }
    return notifier.Unexpected() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const tavrin::OperationError& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "unexpected error: %s\n", error.what());
    }
    return 1;
}
