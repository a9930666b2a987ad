// Many independent SHA-256s under way at once in one thread, each fed a part
// at a time. A single SHA-256 cannot be sped up by vector instructions (each
// step needs the last), but several side by side can, one in each lane of
// the vector registers: 8 with AVX2, 16 with AVX-512. Where the processor
// has SHA instructions, one stream at a time through the system's library
// (Sha256) is faster than lanes, and is what runs; so it is on processors
// with neither. The engine is chosen once, when first asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/checksums/sha256.h"

namespace tavrin {

enum class Sha256Engine {
    OneStream,  // one message at a time through Sha256
    Lanes8,     // AVX2
    Lanes16,    // AVX-512
};

// What this processor uses: OneStream where it has SHA instructions or no
// vector lanes, else the widest lanes that hash as Sha256 does (checked on
// a few messages before they are chosen).
Sha256Engine ChosenSha256Engine();
// The chosen one, or the one UseSha256Engine named.
Sha256Engine Sha256EngineInUse();
// Those this processor can run, OneStream first.
std::vector<Sha256Engine> RunnableSha256Engines();
// For tests and benchmarks: the engine every Sha256Lanes made from now on
// uses, instead of the chosen one; one of RunnableSha256Engines().
void UseSha256Engine(Sha256Engine engine);
// "one stream", "8 lanes (AVX2)", "16 lanes (AVX-512)".
std::string_view Sha256EngineName(Sha256Engine engine);
// Whether the processor has the SHA instructions (which the system's
// library uses, and which make one stream the faster).
bool ProcessorHasShaInstructions();

// The fewest messages at once that hash faster in the engine's lanes than
// one after another through the system's stream (the lanes cost the same
// however many are in use): about 2 where the lanes run four times as fast
// as one stream, more where they gain less. Timed on this processor on
// first use, a millisecond or two; 1 for OneStream.
std::size_t FewestWorthLanes(Sha256Engine engine);

// What a thread hashing independent messages with lanes takes of those
// pending: count of them (0: none now, wait), into its lanes, or, alone,
// the first one through the system's stream, to the end, before it looks
// again.
struct MessagesToTake {
    std::size_t count = 0;
    bool alone = false;
};
// busy: its lanes in use; threads: how many share the pending messages;
// hurry: someone waits for the digests, or no more messages come for now,
// so that each thread takes its share at once rather than waiting for
// enough to fill its lanes.
MessagesToTake ShareOfPending(std::uint64_t pending, std::size_t busy, std::size_t width,
                              std::size_t fewest, std::size_t threads, bool hurry);

class Sha256Lanes {
  public:
    Sha256Lanes();  // with the engine in use
    explicit Sha256Lanes(Sha256Engine engine);
    ~Sha256Lanes();
    Sha256Lanes(const Sha256Lanes&) = delete;
    Sha256Lanes& operator=(const Sha256Lanes&) = delete;

    Sha256Engine Engine() const { return engine_; }
    // How many messages are hashed at once: 1, 8 or 16.
    std::size_t Width() const { return width_; }
    static std::size_t WidthOf(Sha256Engine engine);

    // A lane goes round: Free, Start -> it wants bytes; Give -> it hashes
    // them during Run, and wants more once they are used; End (instead of
    // Give) -> it finishes during Run and is Done; TakeDigest -> Free.
    bool IsFree(std::size_t lane) const;
    bool WantsBytes(std::size_t lane) const;
    bool IsDone(std::size_t lane) const;
    std::size_t FreeLanes() const;
    std::size_t BusyLanes() const { return Width() - FreeLanes(); }

    void Start(std::size_t lane);
    // The next bytes of the lane's message, only when it wants bytes. They
    // must stay where they are until it wants bytes again.
    void Give(std::size_t lane, const char* data, std::size_t size);
    // The lane's message has no more bytes; only when it wants bytes.
    void End(std::size_t lane);
    // Hashes what the lanes were given, until one of them wants bytes or is
    // done; returns at once when none has anything to hash.
    void Run();
    // The digest of a done lane (64 lowercase hex digits); frees the lane.
    std::string TakeDigest(std::size_t lane);

    // Ends a lane's message early, its digest never wanted; frees it.
    void Abandon(std::size_t lane);

  private:
    struct Lane;

    void Advance(std::size_t blocks);

    const Sha256Engine engine_;
    const std::size_t width_;
    std::vector<Lane> lanes_;
    // One stream: the message under way in the single lane.
    std::optional<Sha256> stream_;
    std::string streamDigest_;
};

// digests[i] = SHA-256 of messages[i], for every i, with the engine given.
// For tests and the engine's own check.
std::vector<std::string> Sha256OfEach(const std::vector<std::string_view>& messages,
                                      Sha256Engine engine);

namespace sha256_lanes {

// What the instruction-set files need from the rest.
// The 64 round constants of SHA-256.
extern const std::uint32_t kRoundConstants[64];
// Advances the states of 8 (16) lanes, 8 words each, by blocks blocks of 64
// bytes, lane i reading data[i] onwards. Lanes may share data, not states.
void CompressEightAvx2(std::uint32_t* const* states, const std::uint8_t* const* data,
                       std::size_t blocks);
void CompressSixteenAvx512(std::uint32_t* const* states, const std::uint8_t* const* data,
                           std::size_t blocks);
bool CpuHasAvx2();
bool CpuHasAvx512();
bool CpuHasSha();

}  // namespace sha256_lanes

}  // namespace tavrin
