// The SHA-256 engines for the benchmarks: what the program chooses on this
// processor, how fast each engine hashes on one core, and the command line
// itself with an engine named rather than chosen.
//
//   tavrin_sha256_engine_bench choice
//       what tavrin chose here and why, the engines this processor runs,
//       and how many cores hash independent pieces
//   tavrin_sha256_engine_bench speed [MiB]
//       each engine's rate on one thread, 16 messages of MiB (default 16) each
//   tavrin_sha256_engine_bench ENGINE ARGUMENTS...
//       tavrin ARGUMENTS... (split, join, check, ...) with the engine named:
//       auto (tavrin's own choice), one-stream, lanes8, lanes16, or
//       without-sha (what tavrin would choose here without SHA instructions:
//       the widest lanes).
//
// With OPENSSL_ia32cap=":~0x20000000" OpenSSL's libcrypto leaves the SHA
// instructions alone, so that one stream and without-sha show a processor
// that has none.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "ops/checksums/sha256_lanes.h"
#include "ops/checksums/usable_cores.h"
#include "ops/files/write_signals.h"

namespace {

using tavrin::Sha256Engine;

std::string Name(Sha256Engine engine) {
    return std::string(tavrin::Sha256EngineName(engine));
}

std::optional<Sha256Engine> EngineNamed(std::string_view word) {
    const std::vector<Sha256Engine> runnable = tavrin::RunnableSha256Engines();
    if (word == "auto") return tavrin::ChosenSha256Engine();
    if (word == "without-sha") return runnable.back();
    const std::pair<std::string_view, Sha256Engine> words[] = {
        {"one-stream", Sha256Engine::OneStream},
        {"lanes8", Sha256Engine::Lanes8},
        {"lanes16", Sha256Engine::Lanes16},
    };
    for (const auto& [name, engine] : words) {
        if (word != name) continue;
        for (const Sha256Engine r : runnable) {
            if (r == engine) return engine;
        }
    }
    return std::nullopt;
}

int PrintChoice() {
    std::printf("sha instructions: %s\n", tavrin::ProcessorHasShaInstructions() ? "yes" : "no");
    std::printf("chosen: %s\n", Name(tavrin::ChosenSha256Engine()).c_str());
    std::printf("runnable:");
    for (const Sha256Engine engine : tavrin::RunnableSha256Engines()) {
        std::printf(" [%s", Name(engine).c_str());
        if (engine != Sha256Engine::OneStream) {
            std::printf(", worth it from %zu messages at once", tavrin::FewestWorthLanes(engine));
        }
        std::printf("]");
    }
    std::printf("\nusable cores: %zu (pieces hashed on %zu, %zu beside a whole-input hash)\n",
                tavrin::UsableCores(), tavrin::PieceHashThreads(false),
                tavrin::PieceHashThreads(true));
    return 0;
}

int PrintSpeeds(std::size_t mebibytes) {
    const std::size_t size = mebibytes << 20;
    std::string bytes(size + 16 * 4099, '\0');
    std::uint32_t x = 1;
    for (char& c : bytes) {
        x = x * 1664525 + 1013904223;
        c = static_cast<char>(x >> 24);
    }
    std::vector<std::string_view> messages;
    for (std::size_t i = 0; i < 16; ++i)
        messages.push_back(std::string_view(bytes).substr(4099 * i, size));
    for (const Sha256Engine engine : tavrin::RunnableSha256Engines()) {
        const auto start = std::chrono::steady_clock::now();
        tavrin::Sha256OfEach(messages, engine);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%-20s %7.0f MB/s on one thread\n", Name(engine).c_str(),
                    16.0 * static_cast<double>(size) / took.count() / 1e6);
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s choice | speed [MiB] | ENGINE ARGUMENTS...\n", argv[0]);
        return 2;
    }
    const std::string_view first = argv[1];
    if (first == "choice") return PrintChoice();
    if (first == "speed") return PrintSpeeds(argc > 2 ? std::stoul(argv[2]) : 16);
    const std::optional<Sha256Engine> engine = EngineNamed(first);
    if (!engine) {
        std::fprintf(stderr, "%s: %s is no engine this processor runs\n", argv[0], argv[1]);
        return 2;
    }
    tavrin::UseSha256Engine(*engine);
    tavrin::IgnoreSignalsThatEndWrites();
    // The rest as tavrin's own arguments, with this program's name first.
    argv[1] = argv[0];
    return tavrin::RunCommandLine(argc - 1, argv + 1).value_or(2);
}
