// How an operation shows how far it has come. The window implements
// ProgressSink with its progress bar; tests record the calls.
#pragma once

#include <cstdint>

namespace tavrin {

class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    // Makes the bar visible, leaving its position as it is.
    virtual void Show() = 0;
    // Moves the bar to a position from 0 to 100.
    virtual void SetPosition(int position) = 0;
    // Puts the bar back to 0 and hides it.
    virtual void ResetAndHide() = 0;
    // Called every few megabytes of work, also between positions, so that a
    // window can keep itself painted during long copies. Moves nothing.
    virtual void KeepAlive() {}
};

// Calls KeepAlive once per kBytes of work, whatever the chunk sizes are.
class Heartbeat {
  public:
    static constexpr std::int64_t kBytes = std::int64_t{16} << 20;
    explicit Heartbeat(ProgressSink& sink) : sink_(sink) {}
    void Advance(std::int64_t bytes) {
        pending_ += bytes;
        if (pending_ >= kBytes) {
            pending_ = 0;
            sink_.KeepAlive();
        }
    }

  private:
    ProgressSink& sink_;
    std::int64_t pending_ = 0;
};

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double value);

// round(part / whole * 100); 100 when whole is 0 (nothing left to do).
int PercentOf(std::int64_t part, std::int64_t whole);

// Passes a position on only when it differs from the last one passed, so
// that an operation may report after every step at no cost to the window.
class ProgressTracker {
  public:
    explicit ProgressTracker(ProgressSink& sink) : sink_(sink) {}
    void Set(int position);

  private:
    ProgressSink& sink_;
    int last_ = -1;
};

}  // namespace tavrin
