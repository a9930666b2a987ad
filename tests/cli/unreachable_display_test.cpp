// A display that is set but cannot be reached: the window program finds out
// only inside Qt, and says so in the one line `tavrin` gives when no display
// is set at all, for the window alone and for a file to open, rather than
// aborting with Qt's advice to reinstall.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Environment;
using testing::ProgramResult;
using testing::ProgramRun;
using testing::TempDir;
using testing::WriteFile;

constexpr const char* kNoDisplayLine =
    "tavrin: no display to open the window on; see tavrin --help for the commands\n";

// An X server of our own that lets in only those who show its cookie:
// everyone else is refused, as root under sudo is by the user's server.
class RefusingXServer {
  public:
    explicit RefusingXServer(const TempDir& dir) {
        // One entry of the authority file's format: any address, any
        // display, a cookie nobody else holds.
        std::string entry;
        const auto field = [&entry](const std::string& bytes) {
            entry += static_cast<char>(bytes.size() >> 8);
            entry += static_cast<char>(bytes.size() & 0xff);
            entry += bytes;
        };
        entry = "\xff\xff";  // FamilyWild
        field("");
        field("");
        field("MIT-MAGIC-COOKIE-1");
        field("0123456789abcdef");
        WriteFile(dir / "cookies", entry);

        int ends[2];
        if (::pipe(ends) != 0) return;
        const std::string displayFd = std::to_string(ends[1]);
        const std::string cookies = dir / "cookies";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);  // its log is not ours
            ::dup2(quiet, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-auth", cookies.c_str(),
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        // The server writes its display number once it listens.
        char c;
        while (::read(ends[0], &c, 1) == 1 && c != '\n') number_ += c;
        ::close(ends[0]);
    }
    ~RefusingXServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    RefusingXServer(const RefusingXServer&) = delete;
    RefusingXServer& operator=(const RefusingXServer&) = delete;

    // ":<number>", or empty when it did not start.
    std::string Display() const { return number_.empty() ? "" : ":" + number_; }

  private:
    pid_t pid_ = -1;
    std::string number_;
};

// Runs `tavrin` with no arguments and with a file to open, on the display,
// with Qt's own platform plugins found where they are installed.
void ExpectTheOneLine(const Environment& environment) {
    TempDir work;
    TempDir logs;
    WriteFile(work / "in.bin", "abc");
    Environment withPlugins = {{"QT_QPA_PLATFORM", ""}, {"QT_QPA_PLATFORM_PLUGIN_PATH", ""}};
    withPlugins.insert(withPlugins.end(), environment.begin(), environment.end());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"in.bin"}}) {
        SCOPED_TRACE(arguments.size());
        const ProgramResult result =
            ProgramRun(arguments, work.Path(), logs.Path(), -1, withPlugins).Wait();
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, kNoDisplayLine);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(work.Entries(), std::vector<std::string>{"in.bin"});
}

TEST(UnreachableDisplay, NoServerThereSaysSoInOneLine) {
    if (std::filesystem::exists("/tmp/.X11-unix/X987")) GTEST_SKIP() << "display :987 is there";
    ExpectTheOneLine({{"DISPLAY", ":987"}});
}

// libX11 itself writes why the server refused us, below Qt: that is held
// back too.
TEST(UnreachableDisplay, ServerThatRefusesUsSaysSoInOneLine) {
    TempDir dir;
    const RefusingXServer server(dir);
    if (server.Display().empty()) GTEST_SKIP() << "no Xvfb to refuse us";
    ExpectTheOneLine({{"DISPLAY", server.Display()}, {"XAUTHORITY", dir / "none"}});
}

}  // namespace
}  // namespace tavrin
