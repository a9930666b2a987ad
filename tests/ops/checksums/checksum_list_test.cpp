// The checksum lists of other tools, read as leniently as those tools
// write them and as strictly as a stranger's file needs; and the digests
// they hold.
#include "ops/checksums/checksum_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ops/base/operation_error.h"
#include "ops/checksums/digest.h"
#include "ops/checksums/digest_hasher.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Hashes the bytes with one Update call and returns the hex text. The tests below use it as the
// reference that the file and multi-file paths must match.
std::string DigestOf(DigestKind kind, const std::string& bytes) {
    Digest digest(kind);
    digest.Update(bytes.data(), bytes.size());
    return digest.HexDigest();
}

// The published digests of "abc" (and CRC-32's check value of "123456789").
TEST(DigestTest, EachKindGivesThePublishedDigest) {
    EXPECT_EQ(DigestOf(DigestKind::Crc32, "123456789"), "cbf43926");
    EXPECT_EQ(DigestOf(DigestKind::Md5, "abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(DigestOf(DigestKind::Sha1, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(DigestOf(DigestKind::Sha256, "abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(DigestOf(DigestKind::Sha512, "abc"),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    // The file holds the same "abc", so reading it through DigestOfFile must give the same SHA-1
    // as hashing the bytes in memory.
    TempDir dir;
    WriteFile(dir / "f", "abc");
    EXPECT_EQ(DigestOfFile(DigestKind::Sha1, dir / "f"), DigestOf(DigestKind::Sha1, "abc"));
    // The expected digest of "aba" shows how AllFiles mode works. Each Add contributes the first n
    // bytes of its file ("ab", then "a") in the order added, and Finish returns a single digest
    // over all of them.
    DigestHasher all(DigestKind::Md5, DigestHasher::Mode::AllFiles);
    all.Add(dir / "f", 2);
    all.Add(dir / "f", 1);
    EXPECT_EQ(all.Finish(), std::vector<std::string>{DigestOf(DigestKind::Md5, "aba")});
}

TEST(ChecksumListTest, ReadAsTheirToolsWriteThem) {
    const std::string md5(32, 'a');
    const std::string sha1(40, 'b');
    const std::string upper(8, 'C');
    using Entries = decltype(ChecksumList::entries);
    const struct {
        const char* what;
        ChecksumListKind kind;
        std::string text;
        Entries entries;
    } cases[] = {
        {"md5sum's two blanks and a binary mark", ChecksumListKind::Md5,
         md5 + "  a.001\n" + md5 + " *a.002\n", Entries{{"a.001", md5}, {"a.002", md5}}},
        {"one blank, comments, blank lines, CR LF and a byte-order mark", ChecksumListKind::Sha1,
         "\xEF\xBB\xBF# made by hand\r\n\r\n" + sha1 + " a.001\r\n", Entries{{"a.001", sha1}}},
        {"./ before names", ChecksumListKind::Md5, md5 + "  ./a.001\n", Entries{{"a.001", md5}}},
        {"BSD tags", ChecksumListKind::Sha1, "SHA1 (a.001) = " + sha1 + "\n",
         Entries{{"a.001", sha1}}},
        {"an escaped name, read but no bare name", ChecksumListKind::Md5,
         "\\" + md5 + "  a\\nb\n" + md5 + "  c\n", Entries{{"c", md5}}},
        {"places left out, never used", ChecksumListKind::Md5,
         md5 + "  ../a.001\n" + md5 + "  /etc/a.002\n" + md5 + "  sub/a.003\n" + md5 + "  a.004\n",
         Entries{{"a.004", md5}}},
        {"SFV with comments and a name with blanks", ChecksumListKind::Sfv,
         "; by a tool\n" + std::string("my file.001 ") + upper + "\n",
         Entries{{"my file.001", "cccccccc"}}},
    };
    // One folder and one "list" path serve every case. Each WriteFile replaces the previous case's
    // text.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir / "list", c.text);
        const ChecksumList list = ReadChecksumList(dir / "list", c.kind);
        EXPECT_EQ(list.entries, c.entries);
        // None of these list forms gives a digest of the whole input; each yields per-name entries
        // only.
        EXPECT_FALSE(list.whole);
    }
}

TEST(ChecksumListTest, AFileManagersCrcGivesTheWhole) {
    TempDir dir;
    // The key is upper-case here and the digits too. The reader still finds "crc32=", keeps the
    // name, parses the size to 300000 and returns the digest lowered.
    WriteFile(dir / "data.bin.crc", "filename=data.bin\r\nsize=300000\r\nCRC32=0A1B2C3D\r\n");
    const ChecksumList list =
        ReadChecksumList(dir / "data.bin.crc", ChecksumListKind::FileManagerCrc);
    ASSERT_TRUE(list.whole);
    EXPECT_EQ(list.whole->name, "data.bin");
    EXPECT_EQ(list.whole->digest, "0a1b2c3d");
    EXPECT_EQ(list.size, 300000);
    // A digest of the whole leaves the per-piece entries empty.
    EXPECT_TRUE(list.entries.empty());
}

// A list of the wrong form, or far too large, is said where and why.
TEST(ChecksumListTest, ListsNotOfTheirKindsFormAreRefusedSayingWhere) {
    // Each problem is the text that follows the list's path in the error. Those opening with ",
    // line N" point at the offending line; those opening with ": " concern the file as a whole,
    // such as a missing or malformed key.
    const std::string md5(32, 'a');
    const struct {
        const char* what;
        ChecksumListKind kind;
        std::string text;
        std::string problem;
    } cases[] = {
        {"SHA-256 digests in an MD5 list", ChecksumListKind::Md5, std::string(64, 'a') + "  x\n",
         ", line 1: the checksum is not 32 hexadecimal digits, as an MD5 list holds"},
        {"a tag of another algorithm", ChecksumListKind::Md5, "SHA1 (x) = " + std::string(40, 'a'),
         ", line 1: a line of SHA1 in an MD5 list"},
        {"a name given two checksums", ChecksumListKind::Md5,
         md5 + "  x\n" + std::string(32, 'b') + "  x\n",
         ", line 2: \"x\" is listed twice, with different checksums"},
        {"a sums list in an SFV", ChecksumListKind::Sfv, md5 + "  x\n",
         ", line 1: the checksum is not 8 hexadecimal digits, as an SFV list holds"},
        {"binary bytes", ChecksumListKind::Sha256,
         std::string("\x7f"
                     "ELF\x02\x01\x01",
                     7),
         ", line 1: not a checksum line"},
        {"a CRC file with no crc32", ChecksumListKind::FileManagerCrc, "filename=x\nsize=3\n",
         ": no \"crc32=\" line"},
        {"a CRC file with a key twice", ChecksumListKind::FileManagerCrc,
         "filename=x\nfilename=y\ncrc32=00000000\n", ", line 2: \"filename=\" is given twice"},
        {"a CRC file's size no number", ChecksumListKind::FileManagerCrc,
         "filename=x\nsize=-1\ncrc32=00000000\n", ": size=: not a number of bytes"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir / "list", c.text);
        // Reading must throw. If it returns, the case fails with "read". Any exception other than
        // ManifestError escapes the catch and fails the test too.
        try {
            ReadChecksumList(dir / "list", c.kind);
            ADD_FAILURE() << "read";
        } catch (const ManifestError& error) {
            EXPECT_EQ(error.what(), dir / "list" + c.problem);
        }
    }
    // Far too large: refused before a byte of it is held.
    WriteFile(dir / "huge", std::string((std::size_t{16} << 20) + 1, 'a'));
    // The file is (16 << 20) + 1 = 16,777,217 bytes of 'a'. It is refused by size alone, whatever
    // its lines would say.
    EXPECT_THROW(ReadChecksumList(dir / "huge", ChecksumListKind::Sha256), ManifestError);
}

}  // namespace
}  // namespace tavrin
