// How an operation shows how far it has come. The window implements
// ProgressSink with its progress bar; tests record the calls.
#pragma once

#include <cstdint>
#include <string>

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
    // After every chunk of work: the bytes of input dealt with so far, of
    // the total the operation expects to read. Moves nothing on the bar; a
    // terminal shows speed and time left from it.
    virtual void BytesDone(std::int64_t done, std::int64_t total) {
        (void)done;
        (void)total;
    }
    // Asked before every chunk of work; true ends the operation with
    // OperationStopped, every file closed and what was written kept.
    virtual bool StopRequested() { return false; }
    // A file the operation created and wrote completely.
    virtual void FileWritten(const std::string& path) { (void)path; }
    // The work that follows is a stage of its own after the input's (the
    // recovery data of a split): positions start again from 0 and bytes
    // are counted of the stage's own total, so that the input is counted
    // once. name is lower case, as "recovery data".
    virtual void StageBegun(const std::string& name) { (void)name; }
};

// Counts the bytes an operation has dealt with: tells the sink after every
// chunk, and stops the operation when the sink asks for it.
class ByteCounter {
  public:
    // Chunks are at most this large, so that a stop is heard soon enough.
    static constexpr std::int64_t kMaxChunk = std::int64_t{16} << 20;

    ByteCounter(ProgressSink& sink, std::int64_t total) : sink_(sink), total_(total) {}
    // Before a chunk: throws OperationStopped when a stop was asked for.
    void CheckStop();
    // After a chunk of the given size.
    void Advance(std::int64_t bytes);
    std::int64_t Done() const { return done_; }

  private:
    ProgressSink& sink_;
    std::int64_t total_;
    std::int64_t done_ = 0;
};

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double value);

// part / whole * 100 rounded to the nearest integer, halves to the even
// neighbour, computed exactly; 100 when whole is 0 (nothing left to do).
// The one rule behind every operation's progress position; part is from 0
// to whole.
int PercentOf(std::int64_t part, std::int64_t whole);

// One part of an operation reported as its share of the whole: positions
// and bytes of the part become those of the whole, whose work the part
// takes from offset to offset + length (of total). Stops, shown files and
// Show() go through; ResetAndHide() is the whole operation's to call.
// Splits that make recovery data, and joins that rebuild a piece, report so.
class ProgressPart : public ProgressSink {
  public:
    ProgressPart(ProgressSink& whole, std::int64_t offset, std::int64_t length, std::int64_t total)
        : whole_(whole), offset_(offset), length_(length), total_(total) {}

    void Show() override { whole_.Show(); }
    void SetPosition(int position) override;
    void ResetAndHide() override {}
    void BytesDone(std::int64_t done, std::int64_t total) override;
    bool StopRequested() override { return whole_.StopRequested(); }
    void FileWritten(const std::string& path) override { whole_.FileWritten(path); }
    void StageBegun(const std::string& name) override { whole_.StageBegun(name); }

  private:
    // The whole's count for a share of the part.
    std::int64_t Scaled(std::int64_t part, std::int64_t of) const;

    ProgressSink& whole_;
    std::int64_t offset_;
    std::int64_t length_;
    std::int64_t total_;
};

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
