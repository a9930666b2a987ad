// Test helpers: a temporary folder that cleans up after itself, whole-file
// reads and writes, and recorders standing in for the window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ops/base/notice.h"
#include "ops/base/progress.h"

namespace tavrin::testing {

// A fresh folder under the system's temporary directory, removed with all
// its contents when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's path, without a trailing delimiter.
    const std::string& Path() const { return path_; }
    // Path() + the system's path delimiter + name, where every "/" in name
    // becomes that delimiter too: dir / "sub/x.bin", dir / "" for the
    // folder with a trailing delimiter.
    std::string operator/(const std::string& name) const;
    // The names of the folder's entries, sorted.
    std::vector<std::string> Entries() const;

  private:
    std::string path_;
};

// The name with every "/" made the system's path delimiter.
std::string NativePath(std::string path);

// The path of a UTF-8 text, as the file operations take names; and back.
std::filesystem::path FsPath(const std::string& path);
std::string PathText(const std::filesystem::path& path);

void WriteFile(const std::string& path, const std::string& contents);
std::string ReadFile(const std::string& path);
// Bytes that differ from position to position, so that misplaced runs show.
std::string PatternBytes(std::size_t size, unsigned seed = 1);

// Records every call the operations make on the progress bar.
class RecordingProgress : public ProgressSink {
  public:
    void Show() override;
    void SetPosition(int position) override;
    void ResetAndHide() override;
    void FileWritten(const std::string& path) override { written.push_back(path); }
    void BytesDone(std::int64_t done, std::int64_t total) override {
        bytes.push_back({stages.size(), done, total});
    }
    void StageBegun(const std::string& name) override {
        stages.push_back({name, positions.size()});
    }

    struct Bytes {
        std::size_t stage;  // 0 before the first stage, then 1, 2, ...
        std::int64_t done, total;
    };
    struct Stage {
        std::string name;
        std::size_t firstPosition;  // in positions
    };

    bool visible = false;
    int position = 0;
    int showCalls = 0;
    std::vector<int> positions;        // every SetPosition, in order
    std::vector<std::string> written;  // every file told of, in order
    std::vector<Bytes> bytes;          // every BytesDone, in order
    std::vector<Stage> stages;
};

// Records every notice.
class RecordingNotifier : public Notifier {
  public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

}  // namespace tavrin::testing
