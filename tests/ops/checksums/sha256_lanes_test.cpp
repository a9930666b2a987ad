// SHA-256 in lanes against the published digests and the system's own
// stream, and what hashes independent pieces with it: files on every core,
// pieces from the blocks a split writes, the check of a manifest's pieces.
// Each runs with every engine this processor has.
#include "ops/checksums/sha256_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ops/checksums/block_hasher.h"
#include "ops/checksums/file_hasher.h"
#include "ops/checksums/manifest.h"
#include "ops/checksums/manifest_check.h"
#include "ops/checksums/sha256.h"
#include "ops/files/file_errors.h"
#include "tests/ops/checksums/sha256_engines.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::ForEverySha256Engine;
using testing::PatternBytes;
using testing::TempDir;
using testing::WriteFile;

// TAVRIN_SHA256_ENGINE=one-stream|lanes8|lanes16 runs every test of this
// program with that engine (read here only, never by the program itself).
class EngineFromEnvironment : public ::testing::Environment {
  public:
    // Runs once, before every test of the program. With the variable unset, the engine in use
    // stays as it was.
    void SetUp() override {
        const char* name = std::getenv("TAVRIN_SHA256_ENGINE");
        if (name == nullptr) return;
        const std::string_view wanted(name);
        // The name is matched only against engines that this processor can run. A known name that
        // cannot run here falls through to the FAIL, the same as an unknown word.
        for (const Sha256Engine engine : RunnableSha256Engines()) {
            if (wanted == EngineWord(engine)) {
                UseSha256Engine(engine);
                std::printf("SHA-256: %s, from TAVRIN_SHA256_ENGINE\n",
                            std::string(Sha256EngineName(engine)).c_str());
                return;
            }
        }
        FAIL() << "TAVRIN_SHA256_ENGINE=" << wanted << ": not an engine this processor runs";
    }

  private:
    // OneStream breaks out of the switch and reaches the final return. That return is also reached
    // for any value the switch does not list.
    static std::string_view EngineWord(Sha256Engine engine) {
        switch (engine) {
            case Sha256Engine::Lanes8:
                return "lanes8";
            case Sha256Engine::Lanes16:
                return "lanes16";
            case Sha256Engine::OneStream:
                break;
        }
        return "one-stream";
    }
};
// The call runs during static initialisation, so the environment is registered before the tests
// start. Google Test takes ownership of the object, and the pointer is kept only so that the call
// is made.
const auto* const kEngineFromEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineFromEnvironment);

// Reference digests come from the single-stream Sha256, which the lane engines must match byte for
// byte.
std::string OneStreamOf(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return hash.HexDigest();
}

std::vector<std::string> OneStreamOfEach(const std::vector<std::string>& messages) {
    std::vector<std::string> digests;
    for (const std::string& message : messages) digests.push_back(OneStreamOf(message));
    return digests;
}

// Each message given to the lanes in parts of the sizes listed, taken in
// turn across all messages; a lane takes the next message once done.
std::vector<std::string> InLanes(const std::vector<std::string>& messages,
                                 const std::vector<std::size_t>& parts, Sha256Engine engine) {
    // Each pass, first, gives every free lane the next message and starts it. Second, it gives
    // each lane that wants bytes its next part, or ends the message once all of it has been given.
    // Third, it runs the lanes and takes the digests that are done.
    Sha256Lanes lanes(engine);
    struct Under {
        std::size_t message = 0;
        std::size_t given = 0;
    };
    // under[lane] records which message a lane holds and how many of its bytes have been given.
    // Digests are stored by message index, so the order in which lanes finish does not matter.
    std::vector<Under> under(lanes.Width());
    std::vector<std::string> digests(messages.size());
    std::size_t next = 0;
    std::size_t done = 0;
    std::size_t part = 0;
    while (done < messages.size()) {
        for (std::size_t lane = 0; lane < lanes.Width(); ++lane) {
            if (lanes.IsFree(lane) && next < messages.size()) {
                under[lane] = {next++, 0};
                lanes.Start(lane);
            }
            if (!lanes.WantsBytes(lane)) continue;
            Under& u = under[lane];
            const std::string& message = messages[u.message];
            // An empty message is ended in the same pass that starts it, without any Give.
            if (u.given == message.size()) {
                lanes.End(lane);
                continue;
            }
            // The part counter runs across all lanes and messages, so with parts {1, 63},
            // neighbouring lanes get 1 and 63 bytes in turn. Each part is cut to what remains of
            // the message.
            const std::size_t n = std::min(parts[part++ % parts.size()], message.size() - u.given);
            lanes.Give(lane, message.data() + u.given, n);
            u.given += n;
        }
        lanes.Run();
        for (std::size_t lane = 0; lane < lanes.Width(); ++lane) {
            if (!lanes.IsDone(lane)) continue;
            digests[under[lane].message] = lanes.TakeDigest(lane);
            ++done;
        }
    }
    return digests;
}

TEST(Sha256LanesTest, EveryEngineGivesThePublishedDigests) {
    // The chosen engine and every runnable engine are printed, so a log shows which engines were
    // checked.
    std::printf("SHA-256 here: chosen %s; runs",
                std::string(Sha256EngineName(ChosenSha256Engine())).c_str());
    for (const Sha256Engine engine : RunnableSha256Engines()) {
        std::printf(" [%s]", std::string(Sha256EngineName(engine)).c_str());
    }
    std::printf("\n");
    // The last input is one million 'a' bytes, which spans many blocks.
    const std::vector<std::string> messages = {
        "",
        "abc",
        "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
        "n"
        "opqrsmnopqrstnopqrstu",
        std::string(1000000, 'a'),
    };
    const std::vector<std::string> published = {
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
        "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
        "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
    };
    ForEverySha256Engine([&](Sha256Engine engine) {
        // 1u << 30 is larger than every message, so each message is given whole, in one Give.
        EXPECT_EQ(InLanes(messages, {1u << 30}, engine), published);
        // Parts that end inside a block, and one at a time.
        EXPECT_EQ(InLanes(messages, {1, 63, 64, 65, 7, 1000}, engine), published);
    });
}

TEST(Sha256LanesTest, EveryLaneCountAndLengthGivesTheOneStreamsDigests) {
    // Lengths around a block, the 56 bytes that leave room for the length
    // in the last one, and several blocks.
    const std::size_t lengths[] = {0,   1,   3,   55,  56,  57,  63,   64,   65,   100,  119,  120,
                                   127, 128, 129, 191, 192, 193, 1000, 4095, 4096, 4097, 65537};
    const std::size_t lengthCount = std::size(lengths);
    std::vector<std::vector<std::string>> batches;
    // Lanes of one length, at counts around 8 and 16 lanes.
    for (std::size_t i = 0; i < lengthCount; ++i) {
        // A count of 17 exceeds 16 lanes, so at least one lane must take a second message after
        // finishing its first.
        for (const std::size_t count : {1u, 8u, 16u, 17u}) {
            std::vector<std::string> batch;
            for (std::size_t m = 0; m < count; ++m) {
                // Each message gets its own pattern seed, so the lanes never hash identical bytes.
                batch.push_back(PatternBytes(lengths[i], static_cast<unsigned>(100 * i + m + 1)));
            }
            batches.push_back(std::move(batch));
        }
    }
    // Lanes of unequal lengths, every count from 1 to 33.
    for (std::size_t count = 1; count <= 33; ++count) {
        std::vector<std::string> batch;
        for (std::size_t m = 0; m < count; ++m) {
            // There are 23 lengths. For a count of 2, message 0 gets lengths[2] = 3 bytes and
            // message 1 gets lengths[9] = 100 bytes, so lanes finish in different passes.
            batch.push_back(PatternBytes(lengths[(7 * m + count) % lengthCount],
                                         static_cast<unsigned>(1000 + 40 * count + m)));
        }
        batches.push_back(std::move(batch));
    }
    ForEverySha256Engine([&](Sha256Engine engine) {
        for (const std::vector<std::string>& batch : batches) {
            const std::vector<std::string> expected = OneStreamOfEach(batch);
            // ASSERT stops at the first batch that differs, and the message gives that batch's
            // size and its first length.
            ASSERT_EQ(InLanes(batch, {1u << 30}, engine), expected)
                << batch.size() << " messages, the first " << batch.front().size() << " bytes";
            ASSERT_EQ(InLanes(batch, {1, 63, 64, 65, 7, 200, 4096}, engine), expected)
                << batch.size() << " messages in parts, the first " << batch.front().size()
                << " bytes";
        }
    });
}

TEST(Sha256LanesTest, SixteenLanesWhereTheProcessorHasAvx512) {
    const std::vector<Sha256Engine> engines = RunnableSha256Engines();
    // Lanes16 runs only where RunnableSha256Engines lists it. Elsewhere the test is skipped rather
    // than failed.
    if (std::find(engines.begin(), engines.end(), Sha256Engine::Lanes16) == engines.end()) {
        GTEST_SKIP() << "this processor has no AVX-512 (F and BW): the 16-lane path is compiled "
                        "but not run here; the tests above run it where it is";
    }
    std::vector<std::string> batch;
    // Lengths are 37m² + m, from 0 bytes at m = 0 up to 56,316 bytes at m = 39. There are 40
    // messages, so each of the 16 lanes is reused.
    for (unsigned m = 0; m < 40; ++m) batch.push_back(PatternBytes(37 * m * m + m, m + 7));
    EXPECT_EQ(InLanes(batch, {999, 64, 1}, Sha256Engine::Lanes16), OneStreamOfEach(batch));
    // Its digests matched the system's, so it is chosen where nothing beats it.
    if (!ProcessorHasShaInstructions()) {
        EXPECT_EQ(ChosenSha256Engine(), Sha256Engine::Lanes16);
    }
}

// Files of many lengths, some of them large, in a folder of their own.
struct Files {
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<std::string> contents;

    // File i is named "f" followed by i and filled from seed i + 3, so contents[i] and paths[i]
    // describe the same file.
    explicit Files(const std::vector<std::size_t>& sizes) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            paths.push_back(dir / ("f" + std::to_string(i)));
            contents.push_back(PatternBytes(sizes[i], static_cast<unsigned>(i + 3)));
            WriteFile(paths.back(), contents.back());
        }
    }
};

TEST(FileHasherTest, EachFileGetsItsDigestInTheOrderAddedOnAnyNumberOfThreads) {
    const Files files({0,     1,   64,  65,     1000,   65536, 65537,  300001, 3,    2000000,
                       70000, 127, 128, 262144, 262145, 5,     100000, 1,      9999, 131072});
    const std::vector<std::string> expected = OneStreamOfEach(files.contents);
    ForEverySha256Engine([&](Sha256Engine) {
        // Three thread counts, 0 among them, must all give the same digests in the order the files
        // were added.
        for (const std::size_t threads : {1u, 3u, 0u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            FileHasher hasher(FileHasher::Mode::EachFile, 0, threads);
            for (const std::string& path : files.paths) hasher.Add(path);
            EXPECT_EQ(hasher.Finish(), expected);
        }
        // Taken as they come, more added meanwhile, and only a first part
        // of each.
        FileHasher hasher(FileHasher::Mode::EachFile, 1 << 20);
        std::vector<std::string> digests;
        for (std::size_t i = 0; i < files.paths.size(); ++i) {
            const std::size_t part = files.contents[i].size() / 2;
            hasher.Add(files.paths[i], static_cast<std::int64_t>(part));
            // The digests taken by TakeNext, by TakeFinished as files complete, and by the final
            // Finish must join up into one list in the order added, with none skipped or repeated.
            if (i == 3) digests.push_back(hasher.TakeNext());
            for (std::string& digest : hasher.TakeFinished()) digests.push_back(std::move(digest));
        }
        for (std::string& digest : hasher.Finish()) digests.push_back(std::move(digest));
        std::vector<std::string> halves;
        for (const std::string& c : files.contents)
            halves.push_back(OneStreamOf(c.substr(0, c.size() / 2)));
        EXPECT_EQ(digests, halves);
    });
}

TEST(FileHasherTest, AFileThatCannotBeReadFailsInItsTurnAndTheOthersAreStillHashed) {
    // Twelve files of 50,000 bytes each. File 4 is then deleted, so it cannot be opened.
    Files files(std::vector<std::size_t>(12, 50000));
    std::filesystem::remove(testing::FsPath(files.paths[4]));
    ForEverySha256Engine([&](Sha256Engine) {
        FileHasher hasher(FileHasher::Mode::EachFile);
        for (std::size_t i = 0; i < files.paths.size(); ++i) {
            // The eighth is taken to be longer than it is.
            hasher.Add(files.paths[i], i == 7 ? 50001 : 50000);
        }
        // Each TakeNext yields its own file's digest or throws that file's error. The files after
        // a failure are still hashed.
        for (std::size_t i = 0; i < files.paths.size(); ++i) {
            SCOPED_TRACE("file " + std::to_string(i));
            if (i == 4) {
                EXPECT_THROW(hasher.TakeNext(), FileOpenError);
            } else if (i == 7) {
                EXPECT_THROW(hasher.TakeNext(), StreamReadError);
            } else {
                EXPECT_EQ(hasher.TakeNext(), OneStreamOf(files.contents[i]));
            }
        }
        // TakeFinished hands out what comes before an error first.
        FileHasher again(FileHasher::Mode::EachFile);
        for (std::size_t i = 0; i < 6; ++i) again.Add(files.paths[i]);
        std::vector<std::string> before;
        // TakeFinished may return no digest or several, and TakeNext waits for the next one.
        // Stopping at four means files 0 to 3, so file 4's error is left for Finish.
        while (before.size() < 4) {
            for (std::string& digest : again.TakeFinished()) before.push_back(std::move(digest));
            if (before.size() < 4) before.push_back(again.TakeNext());
        }
        EXPECT_EQ(before.size(), 4u);
        EXPECT_THROW(again.Finish(), FileOpenError);
    });
}

// The pieces written through a BlockHasher as a split by lines writes them:
// each block filled, pieces ending anywhere in it, handed over, the next
// taken; the digests it gives.
std::vector<std::string> ThroughBlocks(const std::vector<std::string>& pieces,
                                       std::size_t blockSize, bool hashWhole) {
    BlockHasher hasher(blockSize, hashWhole);
    // Only one block is held at a time. It is handed over only when the next byte needs room, so a
    // block that ends full waits for the final Hand.
    BlockHasher::Block* block = &hasher.Take();
    for (const std::string& piece : pieces) {
        std::size_t at = 0;
        while (at < piece.size()) {
            if (block->size == blockSize) {
                hasher.Hand();
                block = &hasher.Take();
            }
            const std::size_t n = std::min(piece.size() - at, blockSize - block->size);
            std::memcpy(block->data + block->size, piece.data() + at, n);
            block->size += n;
            at += n;
        }
        // pieceEnds records the offset in the current block where each piece ends. An empty piece
        // records the same offset as the piece before it, and a piece that fills the block exactly
        // records blockSize.
        block->pieceEnds.push_back(block->size);
    }
    // The last block is handed over even when it is empty, as it is when there are no pieces at
    // all, before Finish gives the digests.
    hasher.Hand();
    return hasher.Finish();
}

TEST(BlockHasherTest, EveryPieceGetsItsOwnDigestHoweverItLiesInTheBlocks) {
    constexpr std::size_t kBlock = 4096;
    std::vector<std::size_t> sizes;
    // Many small pieces to a block, empty ones, pieces over a few blocks,
    // one that ends a block exactly, and pieces longer than the whole ring,
    // which the writer must not wait for.
    for (std::size_t i = 0; i < 300; ++i) sizes.push_back((i * 7919) % 300);
    for (const std::size_t size :
         {0u, 0u, 4096u, 1u, 8191u, 4097u, 150000u, 3u, 40000u, 600000u, 64u, 0u}) {
        sizes.push_back(size);
    }
    for (std::size_t i = 0; i < 60; ++i) sizes.push_back(1000 + (i * 104729) % 9000);
    std::vector<std::string> pieces;
    std::string all;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        pieces.push_back(PatternBytes(sizes[i], static_cast<unsigned>(i + 11)));
        all += pieces.back();
    }
    std::vector<std::string> expected = OneStreamOfEach(pieces);
    ForEverySha256Engine([&](Sha256Engine) {
        EXPECT_EQ(ThroughBlocks(pieces, kBlock, false), expected);
        std::vector<std::string> withWhole = expected;
        withWhole.push_back(OneStreamOf(all));
        // With hashWhole set, the digest of all the bytes together follows the pieces' digests.
        EXPECT_EQ(ThroughBlocks(pieces, kBlock, true), withWhole);
        // One long piece alone, and no piece at all.
        EXPECT_EQ(ThroughBlocks({pieces[sizes.size() - 63]}, kBlock, false),
                  std::vector<std::string>{expected[sizes.size() - 63]});
        EXPECT_EQ(ThroughBlocks({}, kBlock, false), std::vector<std::string>{});
    });
}

TEST(CheckPiecesTest, ReportsEveryPieceInTheManifestsOrderAsEachIsKnown) {
    TempDir dir;
    const std::string stem = "data.bin-0-ABC";
    std::string manifestText;
    std::vector<std::string> contents;
    for (int k = 1; k <= 14; ++k) {
        const std::string name = std::to_string(k) + "-" + stem;
        // Sizes are k × 37,000 mod 200,003. For example, k = 6 gives 222,000 - 200,003 = 21,997
        // bytes.
        contents.push_back(PatternBytes(static_cast<std::size_t>(k * 37000 % 200003), k));
        WriteFile(dir / name, contents.back());
        manifestText += OneStreamOf(contents.back()) + "  " + name + "\n";
    }
    // Damaged, missing, a folder in a piece's place; a piece it does not
    // list is the set's to say, not the manifest's.
    std::string damaged = contents[2];
    // Flipping the low bit of the middle byte makes piece 3 differ from its listed digest.
    damaged[damaged.size() / 2] ^= 1;
    WriteFile(dir / ("3-" + stem), damaged);
    std::filesystem::remove(testing::FsPath(dir / ("5-" + stem)));
    std::filesystem::remove(testing::FsPath(dir / ("9-" + stem)));
    // A folder under piece 9's name must be reported as NotRegularFile, not as Missing.
    std::filesystem::create_directory(testing::FsPath(dir / ("9-" + stem)));
    // Piece 15 exists but is not listed, so CheckPieces must not report it.
    WriteFile(dir / ("15-" + stem), "extra");
    WriteFile(dir / (stem + ".sha256"), manifestText);
    const Manifest manifest = ReadManifest(dir / (stem + ".sha256"));

    std::vector<std::pair<std::string, PieceState>> expected;
    for (int k = 1; k <= 14; ++k) {
        const PieceState state = k == 3   ? PieceState::Damaged
                                 : k == 5 ? PieceState::Missing
                                 : k == 9 ? PieceState::NotRegularFile
                                          : PieceState::Intact;
        expected.push_back({dir / (std::to_string(k) + "-" + stem), state});
    }
    ForEverySha256Engine([&](Sha256Engine) {
        std::vector<std::pair<std::string, PieceState>> reported;
        // The callback form and the returned vector must report the same states, in the manifest's
        // order, with every engine.
        CheckPieces(manifest, [&](const PieceCheck& check) {
            reported.push_back({check.path, check.state});
        });
        EXPECT_EQ(reported, expected);
        std::vector<std::pair<std::string, PieceState>> returned;
        for (const PieceCheck& check : CheckPieces(manifest)) {
            returned.push_back({check.path, check.state});
        }
        EXPECT_EQ(returned, expected);
    });
}

}  // namespace
}  // namespace tavrin
