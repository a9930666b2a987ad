/*
 * Chooses once how SHA-256s are computed: one stream at a time through Sha256, or 8 or 16 vector
 * lanes, taken only without SHA instructions and after the lanes match the stream on test
 * messages. Sha256Lanes keeps each lane's state: Start sets its words, Give splits bytes into
 * whole 64-byte blocks and a carried rest, End builds the padded tail. Run then calls Advance,
 * which hands every lane's next blocks to one compression call, until some lane wants bytes or is
 * done. FewestWorthLanes and ShareOfPending tell threads how many pending messages to take.
 */
#include "ops/checksums/sha256_lanes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace tavrin {
namespace sha256_lanes {

// Read by the AVX2 and AVX-512 compressions, which add entry i in round i; a plain constant array,
// so no code runs to set it up.
const std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

}  // namespace sha256_lanes

namespace {

// The words Start gives each lane before its first block; the one-stream engine never reads them.
constexpr std::uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
// Sizes Advance's stack arrays; width_ never exceeds it, since WidthOf returns only 1, 8 or 16.
constexpr std::size_t kMaxWidth = 16;

using Compress = void (*)(std::uint32_t* const*, const std::uint8_t* const*, std::size_t);

// nullptr for OneStream is never called: Give and End return early there without setting Hashing
// or Finishing, so Run finds no blocks and never reaches Advance.
Compress CompressOf(Sha256Engine engine) {
    switch (engine) {
        case Sha256Engine::Lanes8:
            return sha256_lanes::CompressEightAvx2;
        case Sha256Engine::Lanes16:
            return sha256_lanes::CompressSixteenAvx512;
        case Sha256Engine::OneStream:
            break;
    }
    return nullptr;
}

// OneStream needs nothing of the processor.
bool CanRun(Sha256Engine engine) {
    switch (engine) {
        case Sha256Engine::Lanes8:
            return sha256_lanes::CpuHasAvx2();
        case Sha256Engine::Lanes16:
            return sha256_lanes::CpuHasAvx512();
        case Sha256Engine::OneStream:
            break;
    }
    return true;
}

// Whether the lanes give the system's digests for messages of every length
// that matters to the padding, all lanes in use, of unequal lengths. A fault
// in an instruction-set path shows on any message, so a few suffice: lanes
// that fail are never used.
bool HashesAsOneStream(Sha256Engine engine) {
    // Filler bytes from a fixed multiply-add sequence, the same on every run, so a mismatch
    // repeats.
    std::string bytes(1200, '\0');
    std::uint32_t x = 0x9e3779b9;
    for (char& c : bytes) {
        x = x * 1664525 + 1013904223;
        c = static_cast<char>(x >> 24);
    }
    std::vector<std::string_view> messages;
    std::size_t at = 0;
    // 55 bytes leave room for 0x80 and the 8 length bytes in one tail block, 56 need two; 63 to 65
    // and 119 to 129 cross the same edges a block on. The 18 messages fill 16 lanes with two over,
    // at unequal lengths.
    for (const std::size_t size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u,
                                   3u, 200u, 31u, 1000u, 64u, 70u}) {
        // Start offsets step by 7 modulo 100, so messages begin at uneven places; the furthest end
        // is 99 + 1000, inside the 1200 bytes.
        messages.push_back(std::string_view(bytes).substr(at % 100, size));
        at += 7;
    }
    // The OneStream side is the system's library, the reference the lanes must equal.
    return Sha256OfEach(messages, engine) == Sha256OfEach(messages, Sha256Engine::OneStream);
}

// With SHA instructions the lanes are not even tried; otherwise 16 lanes first, then 8, then one
// stream when neither can run or matches.
Sha256Engine ChooseEngine() {
    if (!sha256_lanes::CpuHasSha()) {
        for (const Sha256Engine lanes : {Sha256Engine::Lanes16, Sha256Engine::Lanes8}) {
            if (CanRun(lanes) && HashesAsOneStream(lanes)) return lanes;
        }
    }
    return Sha256Engine::OneStream;
}

// -1: the chosen one; else the engine's number.
std::atomic<int> forcedEngine{-1};

}  // namespace

// Read on every call, so Sha256Lanes made after UseSha256Engine use the forced engine.
Sha256Engine Sha256EngineInUse() {
    const int forced = forcedEngine.load();
    return forced < 0 ? ChosenSha256Engine() : static_cast<Sha256Engine>(forced);
}

Sha256Engine ChosenSha256Engine() {
    // A function-local static: ChooseEngine and its test hashes run once, on the first call, and
    // concurrent first callers wait for that initialisation.
    static const Sha256Engine chosen = ChooseEngine();
    return chosen;
}

std::size_t FewestWorthLanes(Sha256Engine engine) {
    if (engine == Sha256Engine::OneStream) return 1;
    static std::once_flag once[3];
    static std::size_t fewest[3];
    // The enum's values 0, 1 and 2 index the flags and results, so each engine is timed at most
    // once per process.
    const auto index = static_cast<std::size_t>(engine);
    std::call_once(once[index], [engine, index] {
        // The best of a few tries each, alternating, so that other work on
        // the machine slows neither side alone.
        const std::size_t width = Sha256Lanes::WidthOf(engine);
        // 32768 bytes per lane: width messages for the lanes, the first of them alone for the
        // stream.
        constexpr std::size_t kSample = 32768;
        const std::string bytes(width * kSample, 'x');
        std::vector<std::string_view> messages;
        for (std::size_t i = 0; i < width; ++i) {
            messages.push_back(std::string_view(bytes).substr(i * kSample, kSample));
        }
        const auto timeOf = [](const std::vector<std::string_view>& m, Sha256Engine e) {
            const auto start = std::chrono::steady_clock::now();
            Sha256OfEach(m, e);
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        double one = 1e9;
        double lanes = 1e9;
        for (int i = 0; i < 4; ++i) {
            one = std::min(one, timeOf({messages.front()}, Sha256Engine::OneStream));
            lanes = std::min(lanes, timeOf(messages, engine));
        }
        // k messages in lanes take `lanes`, one after another k * one.
        const double worth = one > 0 ? lanes / one : 2;
        fewest[index] = std::clamp<std::size_t>(static_cast<std::size_t>(worth) + 1, 2, width);
    });
    return fewest[index];
}

MessagesToTake ShareOfPending(std::uint64_t pending, std::size_t busy, std::size_t width,
                              std::size_t fewest, std::size_t threads, bool hurry) {
    // busy is at most width, so free counts the lanes still open.
    const std::size_t free = width - busy;
    if (pending == 0 || free == 0) return {};
    // One-stream width: a single message, alone, to its end.
    if (width == 1) return {1, true};
    // Unhurried, an idle thread waits for enough to fill its lanes, and a
    // busy one fills them: a lane's cost is the same, used or not.
    if (!hurry) {
        // Example, width 8: idle with 5 pending, wait; with 12, take 8; with 3 lanes busy, take up
        // to the 5 free.
        if (busy == 0 && pending < width) return {};
        return {static_cast<std::size_t>(std::min<std::uint64_t>(free, pending)), false};
    }
    // Hurried, every thread gets its share at once.
    const std::uint64_t share = std::max<std::uint64_t>(1, (pending + threads - 1) / threads);
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(free, share));
    if (busy == 0 && count < fewest) return {1, true};
    return {count, false};
}

// Listed in a fixed order, OneStream, 8, 16, keeping those CanRun allows.
std::vector<Sha256Engine> RunnableSha256Engines() {
    std::vector<Sha256Engine> engines;
    for (const Sha256Engine engine :
         {Sha256Engine::OneStream, Sha256Engine::Lanes8, Sha256Engine::Lanes16}) {
        if (CanRun(engine)) engines.push_back(engine);
    }
    return engines;
}

void UseSha256Engine(Sha256Engine engine) {
    if (!CanRun(engine)) throw std::invalid_argument("this processor cannot run that engine");
    // Stored as the enum's number, which Sha256EngineInUse casts back; -1 means none is forced.
    forcedEngine = static_cast<int>(engine);
}

std::string_view Sha256EngineName(Sha256Engine engine) {
    switch (engine) {
        case Sha256Engine::Lanes8:
            return "8 lanes (AVX2)";
        case Sha256Engine::Lanes16:
            return "16 lanes (AVX-512)";
        case Sha256Engine::OneStream:
            break;
    }
    return "one stream";
}

bool ProcessorHasShaInstructions() {
    return sha256_lanes::CpuHasSha();
}

// The bytes of one lane's message go to the compression as up to two runs
// of whole 64-byte blocks: a block completed from bytes carried over from
// the last part, then the whole blocks of this part where they lie; the
// rest is carried to the next. At the end, one run of the padded tail.
struct Sha256Lanes::Lane {
    enum class State { Free, Wanting, Hashing, Finishing, Done };
    struct Blocks {
        const std::uint8_t* data;
        std::size_t count;
    };

    State state = State::Free;
    // The lane's eight state words, advanced in place by the compression.
    std::uint32_t words[8];
    // Bytes given so far; End turns it into the bit length in the padding.
    std::uint64_t length = 0;
    // At most two runs from one Give (a completed carry block, then whole blocks in place), or the
    // one tail run after End; run indexes the current one.
    Blocks runs[2];
    std::size_t run = 0;
    std::size_t runCount = 0;
    // Bytes left over, 0 to 63, kept in carry until a later Give completes a block or End pads
    // them.
    std::size_t carried = 0;
    std::uint8_t carry[64];
    // A copy of the completed carry block, since Give refills carry with the new remainder before
    // the head block is hashed.
    std::uint8_t head[64];
    // Room for two padded blocks, the most End needs.
    std::uint8_t tail[128];

    bool HasBlocks() const { return state == State::Hashing || state == State::Finishing; }
};

std::size_t Sha256Lanes::WidthOf(Sha256Engine engine) {
    switch (engine) {
        case Sha256Engine::Lanes8:
            return 8;
        case Sha256Engine::Lanes16:
            return 16;
        case Sha256Engine::OneStream:
            break;
    }
    return 1;
}

Sha256Lanes::Sha256Lanes() : Sha256Lanes(Sha256EngineInUse()) {}

// lanes_ is built from width_, which is declared before it and so set first.
Sha256Lanes::Sha256Lanes(Sha256Engine engine)
    : engine_(engine), width_(WidthOf(engine)), lanes_(width_) {}

Sha256Lanes::~Sha256Lanes() = default;

bool Sha256Lanes::IsFree(std::size_t lane) const {
    return lanes_[lane].state == Lane::State::Free;
}

bool Sha256Lanes::WantsBytes(std::size_t lane) const {
    return lanes_[lane].state == Lane::State::Wanting;
}

bool Sha256Lanes::IsDone(std::size_t lane) const {
    return lanes_[lane].state == Lane::State::Done;
}

std::size_t Sha256Lanes::FreeLanes() const {
    return static_cast<std::size_t>(std::count_if(
        lanes_.begin(), lanes_.end(), [](const Lane& l) { return l.state == Lane::State::Free; }));
}

// One stream: a fresh Sha256, as there is only one lane. Lanes: words and counters reset; runs are
// set later by Give or End.
void Sha256Lanes::Start(std::size_t lane) {
    Lane& l = lanes_[lane];
    l.state = Lane::State::Wanting;
    if (engine_ == Sha256Engine::OneStream) {
        stream_.emplace();
        return;
    }
    std::memcpy(l.words, kInitialState, sizeof l.words);
    l.length = 0;
    l.carried = 0;
}

// Example: 10 carried, 150 given: 54 complete the carry block, hashed from head; of the 96 left,
// one block is hashed in place and 32 carried. With 20 given instead, all 30 are carried and
// nothing is hashed.
void Sha256Lanes::Give(std::size_t lane, const char* data, std::size_t size) {
    if (engine_ == Sha256Engine::OneStream) {
        stream_->Update(data, size);
        return;
    }
    Lane& l = lanes_[lane];
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    l.length += size;
    l.run = 0;
    l.runCount = 0;
    if (l.carried > 0) {
        const std::size_t n = std::min(size, 64 - l.carried);
        std::memcpy(l.carry + l.carried, bytes, n);
        l.carried += n;
        bytes += n;
        size -= n;
        if (l.carried < 64) return;  // all of it carried
        std::memcpy(l.head, l.carry, 64);
        l.runs[l.runCount++] = {l.head, 1};
        l.carried = 0;
    }
    // Whole blocks are read from the caller's bytes where they lie, hence the rule that they stay
    // put until the lane wants bytes again.
    const std::size_t whole = size / 64;
    if (whole > 0) l.runs[l.runCount++] = {bytes, whole};
    l.carried = size - 64 * whole;
    std::memcpy(l.carry, bytes + 64 * whole, l.carried);
    // Under 64 bytes in all, the lane stays Wanting and Run skips it.
    if (l.runCount > 0) l.state = Lane::State::Hashing;
}

void Sha256Lanes::End(std::size_t lane) {
    Lane& l = lanes_[lane];
    if (engine_ == Sha256Engine::OneStream) {
        streamDigest_ = stream_->HexDigest();
        stream_.reset();
        l.state = Lane::State::Done;
        return;
    }
    // The carried bytes, 0x80, zeros and the length in bits, big-endian, in
    // one block or two.
    const std::size_t size = l.carried < 56 ? 64 : 128;
    std::memset(l.tail, 0, sizeof l.tail);
    std::memcpy(l.tail, l.carry, l.carried);
    l.tail[l.carried] = 0x80;
    const std::uint64_t bits = l.length * 8;
    for (int i = 0; i < 8; ++i) l.tail[size - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    l.runs[0] = {l.tail, size / 64};
    l.run = 0;
    l.runCount = 1;
    l.state = Lane::State::Finishing;
}

// Each pass advances all lanes with blocks by the fewest left in any current run, so none passes
// its run's end. It returns after the first pass that leaves any lane Wanting or Done, even one
// already so, for the caller to feed or collect.
void Sha256Lanes::Run() {
    for (;;) {
        std::size_t blocks = std::numeric_limits<std::size_t>::max();
        for (const Lane& l : lanes_) {
            if (l.HasBlocks()) blocks = std::min(blocks, l.runs[l.run].count);
        }
        if (blocks == std::numeric_limits<std::size_t>::max()) return;
        Advance(blocks);
        for (const Lane& l : lanes_) {
            if (l.state == Lane::State::Wanting || l.state == Lane::State::Done) return;
        }
    }
}

// Every lane with blocks to hash takes the next blocks of them; the others
// hash the same bytes as one that has, into a state of their own that is
// thrown away.
void Sha256Lanes::Advance(std::size_t blocks) {
    std::uint32_t* states[kMaxWidth];
    const std::uint8_t* data[kMaxWidth];
    std::uint32_t spare[kMaxWidth][8];
    // Idle lanes read the blocks of the last lane found with some; that run has at least blocks
    // blocks, so their reads stay inside it.
    const std::uint8_t* any = nullptr;
    for (const Lane& l : lanes_) {
        if (l.HasBlocks()) any = l.runs[l.run].data;
    }
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        Lane& l = lanes_[i];
        states[i] = l.HasBlocks() ? l.words : spare[i];
        data[i] = l.HasBlocks() ? l.runs[l.run].data : any;
    }
    CompressOf(engine_)(states, data, blocks);
    for (Lane& l : lanes_) {
        if (!l.HasBlocks()) continue;
        Lane::Blocks& run = l.runs[l.run];
        run.data += 64 * blocks;
        run.count -= blocks;
        // An emptied run moves the lane to its next run; after the last, a lane hashing given
        // bytes wants more, one finishing its tail is done.
        if (run.count > 0 || ++l.run < l.runCount) continue;
        l.state = l.state == Lane::State::Hashing ? Lane::State::Wanting : Lane::State::Done;
    }
}

std::string Sha256Lanes::TakeDigest(std::size_t lane) {
    Lane& l = lanes_[lane];
    l.state = Lane::State::Free;
    // Moved out; the next one-stream End sets it again.
    if (engine_ == Sha256Engine::OneStream) return std::move(streamDigest_);
    unsigned char digest[32];
    for (int i = 0; i < 32; ++i) {
        // Each word big-endian: word 0x01020304 gives bytes 01 02 03 04.
        digest[i] = static_cast<unsigned char>(l.words[i / 4] >> (24 - 8 * (i % 4)));
    }
    return HexOfDigest(digest);
}

void Sha256Lanes::Abandon(std::size_t lane) {
    lanes_[lane].state = Lane::State::Free;
    // Lane words, carry and runs stay as they are; Start resets what a new message needs.
    if (engine_ == Sha256Engine::OneStream) stream_.reset();
}

// Each message goes in one Give. One under 64 bytes is Ended in the same pass; a longer one comes
// back Wanting after Run and is Ended in the next pass. Done lanes are collected and freed, so
// later passes start the next messages in them; an empty list returns at once.
std::vector<std::string> Sha256OfEach(const std::vector<std::string_view>& messages,
                                      Sha256Engine engine) {
    Sha256Lanes lanes(engine);
    std::vector<std::string> digests(messages.size());
    std::vector<std::size_t> of(lanes.Width());  // the message in each lane
    std::size_t next = 0;
    std::size_t done = 0;
    while (done < messages.size()) {
        for (std::size_t lane = 0; lane < lanes.Width(); ++lane) {
            if (lanes.IsFree(lane) && next < messages.size()) {
                of[lane] = next++;
                lanes.Start(lane);
                lanes.Give(lane, messages[of[lane]].data(), messages[of[lane]].size());
            }
            if (lanes.WantsBytes(lane)) lanes.End(lane);
        }
        lanes.Run();
        for (std::size_t lane = 0; lane < lanes.Width(); ++lane) {
            if (!lanes.IsDone(lane)) continue;
            digests[of[lane]] = lanes.TakeDigest(lane);
            ++done;
        }
    }
    return digests;
}

}  // namespace tavrin
