#include "cli/progress_line.h"

#include <algorithm>

#include "cli/terminal.h"
#include "ops/text/size_text.h"

namespace tavrin {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Below this, a speed is mostly noise.
constexpr double kMinSecondsForSpeed = 0.2;

std::string SizeText(double bytes) {
    // Always "." here: the terminal line is not localised.
    return FormatSizeText(static_cast<std::int64_t>(bytes), ".");
}

// "0:07", "12:34" or "1:02:03".
std::string DurationText(double seconds) {
    const auto total = static_cast<std::int64_t>(seconds + 0.5);
    const std::int64_t hours = total / 3600;
    const std::int64_t minutes = total / 60 % 60;
    const std::int64_t rest = total % 60;
    std::string text;
    if (hours > 0) text = std::to_string(hours) + ":" + (minutes < 10 ? "0" : "");
    text += std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
    return text;
}

}  // namespace

std::string ProgressLineText(std::int64_t done, std::int64_t total, double seconds,
                             const std::string& stage) {
    if (!stage.empty()) return stage + ": " + ProgressLineText(done, total, seconds);
    if (total < 0) {
        // No total to measure against: what came so far, and how fast.
        std::string text = SizeText(static_cast<double>(done));
        if (seconds >= kMinSecondsForSpeed && done > 0) {
            text += "  " + SizeText(static_cast<double>(done) / seconds) + "/s";
        }
        return text;
    }
    const double fraction =
        total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0)
                  : 1.0;
    const std::string percent = std::to_string(static_cast<int>(fraction * 100.0));
    std::string text = std::string(3 - std::min<std::size_t>(percent.size(), 3), ' ') + percent +
                       "%  " + SizeText(static_cast<double>(done)) + " of " +
                       SizeText(static_cast<double>(total));
    if (seconds >= kMinSecondsForSpeed && done > 0) {
        const double speed = static_cast<double>(done) / seconds;
        text += "  " + SizeText(speed) + "/s";
        if (done < total) {
            text += "  " + DurationText(static_cast<double>(total - done) / speed) + " left";
        }
    }
    return text;
}

ProgressLine::ProgressLine(std::FILE* stream) : stream_(stream), start_(Clock::now()) {}

void ProgressLine::Update(std::int64_t done, std::int64_t total) {
    const Clock::time_point now = Clock::now();
    const bool atEnd = total >= 0 && done >= total;
    if (drawn_ && now - lastDraw_ < kRedrawInterval && !atEnd) return;
    // After the program's name, as every line on standard error: kept
    // after a stop, it is one of them.
    std::string text =
        "tavrin: " +
        ProgressLineText(done, total, std::chrono::duration<double>(now - start_).count(), stage_);
    // A line longer than the terminal wraps, and "\r" would then only go
    // back to the start of its last row.
    const int columns = TerminalColumns(stream_);
    if (columns > 1 && text.size() >= static_cast<std::size_t>(columns)) {
        text.resize(static_cast<std::size_t>(columns) - 1);
    }
    const std::size_t width = text.size();
    if (width < shown_) text.append(shown_ - width, ' ');  // blank what is left of the longer line
    std::fputc('\r', stream_);
    std::fputs(text.c_str(), stream_);
    std::fflush(stream_);
    shown_ = std::max(shown_, width);
    drawn_ = true;
    lastDraw_ = now;
}

void ProgressLine::BeginStage(const std::string& name) {
    stage_ = name;
    start_ = Clock::now();
    drawn_ = false;  // the stage shows at once
}

void ProgressLine::Clear() {
    drawn_ = false;
    if (shown_ == 0) return;
    std::fputc('\r', stream_);
    std::fputs(std::string(shown_, ' ').c_str(), stream_);
    std::fputc('\r', stream_);
    std::fflush(stream_);
    shown_ = 0;
}

void ProgressLine::Keep() {
    drawn_ = false;
    if (shown_ == 0) return;
    std::fputc('\n', stream_);
    std::fflush(stream_);
    shown_ = 0;
}

}  // namespace tavrin
