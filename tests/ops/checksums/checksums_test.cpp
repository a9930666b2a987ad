// MD5 and CRC-32 against published values, and their pieces against the whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ops/checksums/crc32.h"
#include "ops/checksums/md5.h"
#include "ops/checksums/md5_lanes.h"

namespace tavrin {
namespace {

// Turns each digest byte into two lower-case hex digits, high half first. For example, byte 0x9f
// gives '9' from 0x9 and 'f' from 0xf.
std::string Hex(const Md5Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// A fixed seed makes the bytes the same on every run. Each 32-bit output of the generator is
// narrowed to one char.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

TEST(ChecksumsTest, Md5GivesThePublishedDigests) {
    struct Case {
        std::string text;
        std::string digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(Md5Of(c.text.data(), c.text.size())), c.digest) << c.text;
    }
}

// A single Md5 object is reused for two rounds. The second round matches only if Finish leaves it
// ready to start again. The parts 0, 1, 63, 64, 65 and 4096 fall on both sides of 64-byte blocks.
// They add up to 4289 bytes, and the remaining 95711 go in a single Update.
TEST(ChecksumsTest, Md5InPartsEqualsTheWholeAndStartsAnewAfterEachDigest) {
    const std::string data = RandomBytes(100000, 1);
    const Md5Digest whole = Md5Of(data.data(), data.size());
    Md5 md5;
    for (int round = 0; round < 2; ++round) {
        std::size_t at = 0;
        for (const std::size_t part : {0u, 1u, 63u, 64u, 65u, 4096u}) {
            md5.Update(data.data() + at, part);
            at += part;
        }
        md5.Update(data.data() + at, data.size() - at);
        EXPECT_EQ(md5.Finish(), whole) << "round " << round;
    }
}

TEST(ChecksumsTest, Md5InLanesEqualsOneAtATime) {
    // The message only notes the fallback. The comparison below runs either way.
    if (!Md5LanesAvailable()) std::printf("MD5 in lanes: not on this CPU, one at a time\n");
    // Lengths around the 64-byte chunks and the 56 bytes that leave room for
    // the length in the last one; counts around the eight lanes.
    for (const std::size_t size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u, 4100u}) {
        for (const std::size_t count : {1u, 3u, 8u, 9u, 17u}) {
            std::vector<std::string> data;
            std::vector<const std::uint8_t*> buffers;
            for (std::size_t i = 0; i < count; ++i) {
                // The seed 100 * size + i is distinct for every buffer of every size, since i
                // stays under 17. For example, size 55 and buffer 3 give seed 5503.
                data.push_back(RandomBytes(size, static_cast<unsigned>(100 * size + i)));
            }
            // The pointers are taken only after every string is in place. Pushing into data while
            // taking them would move short strings held inside themselves and leave earlier
            // pointers dangling.
            for (const std::string& d : data) {
                buffers.push_back(reinterpret_cast<const std::uint8_t*>(d.data()));
            }
            std::vector<Md5Digest> lanes(count), single(count);
            // Hashes count buffers of the same size in one call and writes one digest per buffer
            // into lanes.
            Md5OfEach(buffers.data(), count, size, lanes.data());
            for (std::size_t i = 0; i < count; ++i) single[i] = Md5Of(data[i].data(), size);
            EXPECT_EQ(lanes, single) << size << " bytes, " << count << " buffers";
        }
    }
}

TEST(ChecksumsTest, Crc32GivesThePublishedValues) {
    // Empty input gives 0. The all-ones start and final inversion cancel out, as BitwiseCrc32
    // below shows.
    EXPECT_EQ(Crc32Of("", 0), 0u);
    EXPECT_EQ(Crc32Of("123456789", 9), 0xCBF43926u);
    const std::string fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(Crc32Of(fox.data(), fox.size()), 0x414FA339u);
    const std::string zeros(32, '\0');
    EXPECT_EQ(Crc32Of(zeros.data(), zeros.size()), 0x190A55ADu);
}

TEST(ChecksumsTest, Crc32InPartsEqualsTheWholeAtEveryAlignment) {
    const std::string data = RandomBytes(1000, 2);
    const std::uint32_t whole = Crc32Of(data.data(), data.size());
    // A finished CRC of the first split bytes is passed to Crc32Update as the starting value.
    // Continuing over the rest must give the CRC of the whole, for every split from 0 to 40.
    for (std::size_t split = 0; split <= 40; ++split) {
        const std::uint32_t first = Crc32Of(data.data(), split);
        EXPECT_EQ(Crc32Update(first, data.data() + split, data.size() - split), whole) << split;
    }
    // A byte at a time, the tables' remainder loop only.
    std::uint32_t crc = 0;
    // Starting from 0 and adding one byte at a time also gives the whole. So 0 serves as the CRC
    // of nothing.
    for (const char c : data) crc = Crc32Update(crc, &c, 1);
    EXPECT_EQ(crc, whole);
}

// Bit by bit, as the polynomial is defined.
std::uint32_t BitwiseCrc32(const std::string& data) {
    // The register starts all ones. Each byte is XORed into its low end and shifted out one bit at
    // a time; the reflected polynomial is XORed in whenever a 1 bit leaves. The register is
    // inverted at the end.
    std::uint32_t reg = 0xFFFFFFFFu;
    for (const char c : data) {
        reg ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) reg = (reg >> 1) ^ ((reg & 1) ? 0xEDB88320u : 0);
    }
    return ~reg;
}

TEST(ChecksumsTest, Crc32AgreesWithTheBitwiseDefinitionAtEverySize) {
    // Sizes around the folding path's 64- and 16-byte steps and its start.
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 400; ++size) sizes.push_back(size);
    for (const std::size_t size : {1000u, 4096u, 4109u, 100003u}) sizes.push_back(size);
    for (const std::size_t size : sizes) {
        // Three spare bytes let the copy at offset 3 still hold size bytes. Each size is checked
        // on two different contents.
        const std::string data = RandomBytes(size + 3, static_cast<unsigned>(size));
        for (const std::size_t offset : {0u, 3u}) {
            const std::string part = data.substr(offset, size);
            const std::uint32_t expected = BitwiseCrc32(part);
            ASSERT_EQ(Crc32Of(part.data(), size), expected) << size << " at " << offset;
            // The table path is checked directly as well, not only whichever path Crc32Of chooses.
            ASSERT_EQ(Crc32UpdateByTables(0, part.data(), size), expected) << size;
        }
    }
}

TEST(ChecksumsTest, ExtendingByZerosEqualsHashingThem) {
    const std::string data = RandomBytes(77, 3);
    const std::uint32_t start = Crc32Of(data.data(), data.size());
    for (const std::size_t count : {0u, 1u, 3u, 15u, 16u, 17u, 1000u, 100003u}) {
        const std::string zeros(count, '\0');
        // Extending a CRC by count zero bytes without reading them must equal feeding that many
        // zeros. Count 0 must leave the CRC unchanged.
        EXPECT_EQ(Crc32ExtendByZeros(start, count), Crc32Update(start, zeros.data(), zeros.size()))
            << count;
    }
    // Starting from 0, the CRC of nothing, five zeros give the CRC of five zero bytes.
    EXPECT_EQ(Crc32ExtendByZeros(0, 5), Crc32Of("\0\0\0\0\0", 5));
}

}  // namespace
}  // namespace tavrin
