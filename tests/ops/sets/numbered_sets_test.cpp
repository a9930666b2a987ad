// Sets of pieces other tools cut (NAME.001, NAME.part1, GNU split's xaa),
// with and without their checksum lists, through the join and the check:
// the set's rules (number order, gaps, one piece standing for all, which
// list vouches) and the hostile lists, on every system. The same sets made
// by the real tools are run through the program in
// tests/cli/other_tools_sets_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ops/base/operation_error.h"
#include "ops/check/set_check.h"
#include "ops/checksums/digest.h"
#include "ops/files/path_rules.h"
#include "ops/join/join_files.h"
#include "ops/join/join_plan.h"
#include "tests/support/bitwise_crc32.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Crc32Hex;
using testing::FsPath;
using testing::PathText;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// Every piece holds 100 bytes but the last. The default original of 12 * 100 - 50 = 1150 bytes
// cuts into eleven full pieces and a last one of 50, so the names run from the first to the
// twelfth.
constexpr std::size_t kPieceSize = 100;

// Hashes a whole string in one Update call and returns the hex text. Cases use it both for true
// entries and for entries that deliberately match nothing, such as the digest of "x" or of an
// empty string.
std::string DigestOf(DigestKind kind, const std::string& bytes) {
    Digest digest(kind);
    digest.Update(bytes.data(), bytes.size());
    return digest.HexDigest();
}

// A folder that receives a set: the original cut into pieces named by the
// tool's rule, and the lists written beside them.
struct Received {
    // The default 1150 bytes gives Count() == 12, which the cases' names assume: data.bin.012 is
    // the last piece and data.bin.007 lies inside the set.
    explicit Received(std::size_t size = 12 * kPieceSize - 50) : original(PatternBytes(size, 5)) {}

    // The start is clamped with min so an index past the end yields an empty string instead of
    // making substr throw. For example, i = 11 starts at 1100 and takes only the 50 bytes left.
    std::string Piece(std::size_t i) const {
        return original.substr(std::min(i * kPieceSize, original.size()), kPieceSize);
    }
    // Ceiling division: (1150 + 99) / 100 = 12. An empty original gives no pieces at all.
    std::size_t Count() const { return (original.size() + kPieceSize - 1) / kPieceSize; }
    // Writes every piece under name(i); the names, in number order.
    std::vector<std::string> Cut(const std::function<std::string(std::size_t)>& name) {
        // Cut replaces names rather than adding to it. SumsOfPieces and Sfv pair names[i] with
        // Piece(i) by index, so names must stay in number order for the lists to be true.
        names.clear();
        for (std::size_t i = 0; i < Count(); ++i) {
            names.push_back(name(i));
            // Each piece goes into the received folder under the caller's name. The pieces exist
            // on disk even if a case later trims names.
            WriteFile(dir / names.back(), Piece(i));
        }
        return names;
    }
    // "<digest>  <name>" for each piece, as md5sum and its kin write them.
    std::string SumsOfPieces(DigestKind kind) const {
        // Walks names, not Count(), so a case that pops a name leaves that piece on disk but out
        // of the list.
        std::string text;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Digest, two spaces, then the name: the text-mode line form of md5sum and the other
            // sum tools.
            text += DigestOf(kind, Piece(i)) + "  " + names[i] + "\n";
        }
        return text;
    }
    std::string Sfv() const {
        // The leading ';' line is an SFV comment. The list below it must still be read past it.
        std::string text = "; written by a tool\n";
        for (std::size_t i = 0; i < names.size(); ++i)
            text += names[i] + " " + Crc32Hex(Piece(i)) + "\n";
        return text;
    }
    // Vouches for the whole original, not for a piece: the claimed name, the size in bytes and the
    // CRC-32, with CRLF line ends. Cases pass a piece's name or a path here to see what the join
    // proposes.
    std::string CrcFile(const std::string& name) const {
        return "filename=" + name + "\r\nsize=" + std::to_string(original.size()) +
               "\r\ncrc32=" + Crc32Hex(original) + "\r\n";
    }
    // Flips one bit of the fourth byte, so the size stays the same but every checksum of the file
    // changes. The file must hold at least four bytes, which every piece here does.
    void Damage(const std::string& name) const {
        std::string bytes = ReadFile(dir / name);
        // 0x20 turns one bit, so the damaged piece keeps its length and only a checksum comparison
        // can catch it.
        bytes[3] ^= 0x20;
        WriteFile(dir / name, bytes);
    }

    // The received folder is snapshotted before and after, to show that neither the join nor the
    // check alters anything there.
    TempDir dir;
    // The join's output goes to a separate folder, so a failed join can be shown to have left
    // nothing behind.
    TempDir out;
    std::string original;
    // Cases may edit this after Cut, for example to drop the last name before writing a list.
    std::vector<std::string> names;  // the pieces', in number order
};

// Three-digit numbers starting at one: i = 0 gives data.bin.001 and i = 11 gives data.bin.012.
// Because "data.bin" is 8 characters long, substr(8) of a result is ".001" and substr(9) is "001",
// which other cases reuse.
std::string Numbered(std::size_t i) {
    char number[8];
    std::snprintf(number, sizeof number, "%03zu", i + 1);
    return std::string("data.bin.") + number;
}
// Unpadded numbers, so byte order would put part10 before part2. The join has to order pieces by
// their numbers.
std::string Parts(std::size_t i) {
    return "data.bin.part" + std::to_string(i + 1);
}
// GNU split's two-letter suffixes: i = 0 gives xaa, i = 1 gives xab and i = 27 gives xbb. Only i
// below 676 stays within letters.
std::string SplitLetters(std::size_t i) {
    return std::string("x") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26);
}
// Two decimal digits after x: i = 3 gives x03. Cases take substr(1) to get "03".
std::string SplitDigits(std::size_t i) {
    return "x" + std::to_string(i / 10) + std::to_string(i % 10);
}

struct Outcome {
    // Only a join that returns true, or a check whose every piece is intact, counts as done.
    bool done = false;
    std::string text;
};

struct Expected {
    bool done = false;
    // The text is searched with find, and an empty string is found in any text, so "" accepts
    // every message.
    std::string says;  // a part of the text; "" for anything
};

// Plans first only to learn the proposed name. When PlanJoin gives no plan, *proposed is left as
// the caller set it, which is why callers start it empty.
Outcome Join(const std::vector<std::string>& given, const std::string& output,
             std::optional<std::string>* proposed) {
    RecordingProgress progress;
    RecordingNotifier notifier;
    try {
        if (const std::optional<JoinPlan> plan = PlanJoin(given, JoinOrder::Numbers, notifier)) {
            *proposed = plan->originalName;
        }
        // The planning's notices are cleared so the outcome text comes from RequestJoin alone.
        notifier.messages.clear();
        // The pieces are joined in the order of their numbers, and an existing output is kept
        // rather than replaced.
        const bool done = RequestJoin({given, output, JoinOrder::Numbers, ExistingFile::Keep},
                                      progress, notifier);
        // Only the last notice counts, so a success must end on "Done." or the unverified notice,
        // and a refusal must end on its reason.
        return {done, notifier.messages.empty() ? "" : notifier.messages.back()};
    } catch (const OperationError& error) {
        // A thrown OperationError becomes a failed outcome carrying its message, so refusals and
        // notices are judged in the same way.
        return {false, error.what()};
    }
}

// Each line the check reports is collected with a newline after it, so expectations such as
// "data.bin.012: OK\n" match a whole line.
Outcome Check(const std::string& path) {
    RecordingProgress progress;
    RecordingNotifier notifier;
    try {
        std::string lines;
        const std::optional<SetCheck> check = RequestCheck(
            path, progress, notifier, [&](const std::string& line) { lines += line + "\n"; });
        // With no SetCheck to run, the last notice explains why, and the outcome counts as not
        // done.
        if (!check) return {false, notifier.messages.back()};
        // Done only when every entry the check judged is intact.
        return {check->AllIntact(), lines};
    } catch (const OperationError& error) {
        return {false, error.what()};
    }
}

// Maps each entry's name to its bytes, or to "/" for a folder, one level deep. Two equal snapshots
// mean no file was added, removed or altered.
std::map<std::string, std::string> SnapshotOf(const std::string& folder) {
    std::map<std::string, std::string> snapshot;
    for (const auto& entry : fs::directory_iterator(FsPath(folder))) {
        snapshot[PathText(entry.path().filename())] =
            entry.is_directory() ? "/" : ReadFile(PathText(entry.path()));
    }
    return snapshot;
}

struct NumberedCase {
    // Given to SCOPED_TRACE so a failure names its case.
    const char* label;
    // Makes the set in the folder; returns the names the user gives.
    std::function<std::vector<std::string>(Received&)> receive;
    Expected join;
    Expected check;
    // The name the join proposes for the output; none for none.
    std::optional<std::string> proposed;
    // What a done join writes: the original, unless this says otherwise.
    std::function<std::string(const Received&)> output = {};
};

// The exact last notice of a join done without any list to verify against.
const std::string kUnverified =
    "No checksum file lies beside the pieces: they were joined without being verified.";

std::vector<NumberedCase> SetRules() {
    // Takes a copy and sorts it by bytes, as a shell glob lists files. With padded numbers this is
    // also number order, and a .crc sorts after data.bin.012 because letters sort after digits.
    const auto all = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());  // as a glob lists them
        return names;
    };
    return {
        {"NAME.001 in a glob's order, no list",
         [&](Received& r) { return all(r.Cut(Numbered)); },
         {true, kUnverified},
         {false, "No checksum file lies beside"},
         "data.bin"},
        {"NAME.part1 to part12, not padded, one piece for all",
         [](Received& r) { return std::vector<std::string>{r.Cut(Parts)[6]}; },
         {true, kUnverified},
         {false, "its pieces cannot be checked"},
         "data.bin"},
        {"numbered from .000",
         [](Received& r) {
             // Four digits starting at zero: i = 3 gives "data.bin.00" + "0" + "3" =
             // data.bin.0003, and only that one piece is given.
             return std::vector<std::string>{r.Cut([](std::size_t i) {
                 return "data.bin.00" + std::to_string(i / 10) + std::to_string(i % 10);
             })[3]};
         },
         {true, kUnverified},
         {false, ""},
         "data.bin"},
        {"a gap: the first missing piece named",
         [](Received& r) {
             // Twelve pieces are cut first, so that 004 and 005 can both be taken away.
             r.Cut(Numbered);
             fs::remove(FsPath(r.dir / "data.bin.004"));
             fs::remove(FsPath(r.dir / "data.bin.005"));
             // Only the first piece is given, so the join must find the others itself. The
             // expected message names 004, the first gap, not 005.
             return std::vector<std::string>{"data.bin.001"};
         },
         {false, "data.bin.004\" is missing."},
         {false, ""},
         "data.bin"},
        {"several pieces given must be all of them",
         [](Received& r) {
             r.Cut(Numbered);
             // Once more than one piece is given, the set is not completed from the folder. The
             // first piece not given, 003, is the one named.
             return std::vector<std::string>{"data.bin.001", "data.bin.002"};
         },
         {false, "data.bin.003\" is not among the files given"},
         {false, ""},
         "data.bin"},
        {"a piece given twice",
         [](Received& r) {
             std::vector<std::string> names = r.Cut(Numbered);
             // names[2] is data.bin.003, appended again after data.bin.012, so thirteen names are
             // given for twelve pieces.
             names.push_back(names[2]);
             return names;
         },
         {false, "data.bin.003\" is given twice."},
         {false, ""},
         "data.bin"},
        {"two names, one number",
         [](Received& r) {
             r.Cut(Numbered);
             // The padding differs, but 0002 and 002 both read as the number 2, so the set cannot
             // be ordered. The check refuses with the same words.
             WriteFile(r.dir / "data.bin.0002", "x");
             return std::vector<std::string>{"data.bin.001"};
         },
         {false, "have the same number: rename or move one of them."},
         {false, "have the same number: rename or move one of them."},
         std::nullopt},
        {"an MD5 list beside, every piece verified",
         [](Received& r) {
             r.Cut(Numbered);
             WriteFile(r.dir / "data.bin.md5", r.SumsOfPieces(DigestKind::Md5));
             // A middle piece is given, yet data.bin.md5 beside it shares the set's stem. The
             // check's lines end with the last piece's OK.
             return std::vector<std::string>{"data.bin.007"};
         },
         {true, "Done."},
         {true, "data.bin.012: OK\n"},
         "data.bin"},
        {"an MD5 list beside, a damaged piece",
         [](Received& r) {
             r.Cut(Numbered);
             WriteFile(r.dir / "data.bin.md5", r.SumsOfPieces(DigestKind::Md5));
             // The damage comes after the list is written, so the list keeps the true digest and
             // only 005 disagrees.
             r.Damage("data.bin.005");
             return std::vector<std::string>{"data.bin.001"};
         },
         {false, "data.bin.005\" is damaged: its checksum differs from "},
         {false, "data.bin.005: damaged\n"},
         "data.bin"},
        {"a listed piece missing",
         [](Received& r) {
             r.Cut(Numbered);
             WriteFile(r.dir / "data.bin.sha1", r.SumsOfPieces(DigestKind::Sha1));
             // Removed after listing, so the list names a file that no longer exists.
             fs::remove(FsPath(r.dir / "data.bin.012"));
             // The list itself is given. Its entries lead to the pieces.
             return std::vector<std::string>{"data.bin.sha1"};
         },
         {false, "data.bin.012\" is missing."},
         {false, "data.bin.012: missing\n"},
         "data.bin"},
        {"a piece beside that the list does not list",
         [](Received& r) {
             r.Cut(Numbered);
             // The list is written without the last name while data.bin.012 stays on disk, so one
             // piece beside is unaccounted for.
             r.names.pop_back();
             WriteFile(r.dir / "data.bin.sha512", r.SumsOfPieces(DigestKind::Sha512));
             return std::vector<std::string>{"data.bin.001"};
         },
         {false, "data.bin.012\" is not listed in "},
         {false, "data.bin.012: not listed\n"},
         "data.bin"},
        {"a file manager's .crc among a glob: the whole verified",
         [&](Received& r) {
             r.Cut(Numbered);
             // The .crc vouches for the whole under the name data.bin, not for any single piece.
             WriteFile(r.dir / "data.bin.crc", r.CrcFile("data.bin"));
             std::vector<std::string> given = r.names;
             given.push_back("data.bin.crc");
             // Sorted, the .crc lands after the pieces. The join must tell it apart from them and
             // use it to verify the joined whole.
             return all(given);
         },
         {true, "Done."},
         {true, "data.bin (the pieces joined): OK\n"},
         "data.bin"},
        {"a .crc, the whole damaged",
         [](Received& r) {
             r.Cut(Numbered);
             WriteFile(r.dir / "data.bin.crc", r.CrcFile("data.bin"));
             // Only the whole's CRC can catch this, so the failure speaks of the joined file
             // rather than of piece 009.
             r.Damage("data.bin.009");
             return std::vector<std::string>{"data.bin.crc"};
         },
         {false, "The joined file is not \"data.bin\": its checksum differs from "},
         {false, "data.bin (the pieces joined): damaged\n"},
         "data.bin"},
        {"an SFV given with one piece",
         [](Received& r) {
             r.Cut(Parts);
             // The SFV's name shares no stem with the pieces. It counts only because it is given
             // together with a piece.
             WriteFile(r.dir / "mine.sfv", r.Sfv());
             return std::vector<std::string>{"mine.sfv", "data.bin.part3"};
         },
         {true, "Done."},
         {true, "data.bin.part10: OK\n"},
         "data.bin"},
        {"a sha256sum list named as our manifest would be, beside: read by its form",
         [](Received& r) {
             // Pieces movie.avi-0-KDF.001 to .012. The list beside is named from the same stem,
             // yet it is written in sha256sum's form.
             r.Cut([](std::size_t i) { return "movie.avi-0-KDF" + Numbered(i).substr(8); });
             WriteFile(r.dir / "movie.avi-0-KDF.sha256", r.SumsOfPieces(DigestKind::Sha256));
             // A middle piece is damaged after listing while 002 is given, so the list beside must
             // be found and read for this to fail.
             r.Damage("movie.avi-0-KDF.006");
             return std::vector<std::string>{"movie.avi-0-KDF.002"};
         },
         {false, "movie.avi-0-KDF.006\" is damaged: its checksum differs from "},
         {false, "movie.avi-0-KDF.006: damaged\n"},
         "movie.avi-0-KDF"},
        {"a sha256sum list named as our manifest would be, given: read by its form",
         [](Received& r) {
             // Pieces data.bin.00 to data.bin.11, from SplitDigits without its x.
             r.Cut([](std::size_t i) { return "data.bin." + SplitDigits(i).substr(1); });
             WriteFile(r.dir / "data.bin-0-KDF.sha256", r.SumsOfPieces(DigestKind::Sha256));
             // Only the list is given. The pieces and their order come from what it names.
             return std::vector<std::string>{"data.bin-0-KDF.sha256"};
         },
         {true, "Done."},
         {true, "data.bin.11: OK\n"},
         "data.bin"},
        {"SHA256SUMS of a download folder, the whole listed among others",
         [](Received& r) {
             r.Cut(Numbered);
             // The first entry's digest and name match nothing in the folder. Only the data.bin
             // line concerns this set, and it describes the whole.
             WriteFile(r.dir / "SHA256SUMS", DigestOf(DigestKind::Sha256, "x") + "  other.iso\n" +
                                                 DigestOf(DigestKind::Sha256, r.original) +
                                                 "  data.bin\n");
             return std::vector<std::string>{"SHA256SUMS"};
         },
         {true, "Done."},
         {true, "(the pieces joined): OK"},
         "data.bin"},
        {"one list of the pieces and the whole: a wrong whole fails the join and the check",
         [](Received& r) {
             r.Cut(Numbered);
             // True entries for every piece, followed by a false digest for the whole. Every piece
             // passes, so only the whole can fail.
             WriteFile(r.dir / "SHA256SUMS", r.SumsOfPieces(DigestKind::Sha256) +
                                                 DigestOf(DigestKind::Sha256, "x") +
                                                 "  data.bin\n");
             return std::vector<std::string>{"SHA256SUMS"};
         },
         {false, "The joined file is not \"data.bin\": its checksum differs from "},
         {false, "data.bin (the pieces joined): damaged\n"},
         "data.bin"},
        {"one list of the pieces and the whole: a wrong piece fails the join and the check",
         [](Received& r) {
             r.Cut(Numbered);
             std::string text = r.SumsOfPieces(DigestKind::Sha256);
             // Changes the first hex digit of data.bin.001's digest. The line keeps its form but
             // lies.
             text[0] = text[0] == '0' ? '1' : '0';
             WriteFile(r.dir / "SHA256SUMS",
                       text + DigestOf(DigestKind::Sha256, r.original) + "  data.bin\n");
             return std::vector<std::string>{"SHA256SUMS"};
         },
         {false, "data.bin.001\" is damaged: its checksum differs from "},
         {false, "data.bin.001: damaged\n"},
         "data.bin"},
        {"every list beside is checked: a lying .crc beside a true SHA-256 list",
         [](Received& r) {
             r.Cut(Numbered);
             // Names data.bin with a size of 1, while the original holds 1150 bytes. The join
             // fails on this lie, even though the SHA-256 list beside it is true.
             WriteFile(r.dir / "data.bin.crc", "filename=data.bin\nsize=1\ncrc32=00000000\n");
             WriteFile(r.dir / "data.bin.sha256", r.SumsOfPieces(DigestKind::Sha256));
             return std::vector<std::string>{"data.bin.001"};
         },
         {false, "is not \"data.bin\": its checksum differs from "},
         {false, "data.bin (the pieces joined): damaged\n"},
         "data.bin"},
        {"the strongest list is the contract: a lying SHA256SUMS beside a true .sfv",
         [](Received& r) {
             r.Cut(Numbered);
             // The SFV here is true. It is the SHA-256 list written next that lies about piece
             // 001.
             WriteFile(r.dir / "data.bin.sfv", r.Sfv());
             std::string lie = r.SumsOfPieces(DigestKind::Sha256);
             // The failure is expected on piece 001, so the SHA-256 list's word decides over the
             // true SFV.
             lie[0] = lie[0] == '0' ? '1' : '0';
             WriteFile(r.dir / "SHA256SUMS", lie);
             return std::vector<std::string>{"data.bin.001"};
         },
         {false, "data.bin.001\" is damaged: its checksum differs from "},
         {false, "data.bin.001: damaged\n"},
         "data.bin"},
        {"a list alone that vouches for nothing here is refused, never joined",
         [](Received& r) {
             r.Cut(Numbered);
             // The only entry names a file not in the set, so the list vouches for none of the
             // pieces beside it.
             WriteFile(r.dir / "SHA256SUMS", DigestOf(DigestKind::Sha256, "x") + "  other.iso\n");
             return std::vector<std::string>{"SHA256SUMS"};
         },
         {false,
          "SHA256SUMS\" is a SHA-256 list that vouches for no numbered pieces beside it: give "
          "the pieces themselves."},
         {false, "vouches for no numbered pieces beside it: give the pieces themselves."},
         std::nullopt},
        {"a list among files it does not vouch for is refused, never joined",
         [](Received& r) {
             // Nothing is cut in this case: two plain files and a list of one of them.
             WriteFile(r.dir / "a.txt", "A");
             WriteFile(r.dir / "b.txt", "B");
             WriteFile(r.dir / "MD5SUMS", DigestOf(DigestKind::Md5, "A") + "  a.txt\n");
             // The check is given a.txt, the first of these, and reports that it is no manifest.
             return std::vector<std::string>{"a.txt", "b.txt", "MD5SUMS"};
         },
         {false, "MD5SUMS\" is an MD5 list, not a piece: the other files given are no set"},
         {false, "a.txt\" is no manifest of pieces."},
         std::nullopt},
        {"GNU split's letters, one piece for all; its prefix names no file",
         [](Received& r) { return std::vector<std::string>{r.Cut(SplitLetters)[4]}; },
         {true, kUnverified},
         {false, ""},
         std::nullopt},
        {"GNU split -d with a prefix ending in a dot names the original",
         [](Received& r) {
             // Pieces data.bin.00 to data.bin.11, as split -d with the prefix "data.bin." names
             // them. The prefix without its dot is the proposed name.
             r.Cut([](std::size_t i) { return "data.bin." + SplitDigits(i).substr(1); });
             WriteFile(r.dir / "SHA1SUMS", r.SumsOfPieces(DigestKind::Sha1));
             return std::vector<std::string>{"data.bin.03"};
         },
         {true, "Done."},
         {true, "data.bin.11: OK\n"},
         "data.bin"},
        {"GNU split's second piece missing: the first and a later one are evidence",
         [](Received& r) {
             r.Cut(SplitLetters);
             // xaa and xac onward remain, so the first piece and a later one show that xab belongs
             // to the set.
             fs::remove(FsPath(r.dir / "xab"));
             return std::vector<std::string>{"xaa"};
         },
         {false, "xab\" is missing."},
         {false, ""},
         std::nullopt},
        {"stray xaa and xab beside split -a3's prefix xz: the set takes only its own",
         [](Received& r) {
             // "xza" plus the last two letters of SplitLetters: i = 0 gives xzaaa and i = 1 gives
             // xzaab. The strays xaa and xab share only the x.
             r.Cut([](std::size_t i) { return "xza" + SplitLetters(i).substr(1); });
             WriteFile(r.dir / "xaa", "stray");
             WriteFile(r.dir / "xab", "stray");
             return std::vector<std::string>{"xzaab"};
         },
         {true, kUnverified},
         {false, "No checksum file lies beside"},
         std::nullopt},
        {"a lone xaa is no set: joined as given",
         [](Received& r) {
             // The whole original under a split-like name, with no xab beside it.
             WriteFile(r.dir / "xaa", r.original);
             // Joined alone, so the output equals the original without any output override.
             return std::vector<std::string>{"xaa"};
         },
         {true, "Done."},
         {false, "is no manifest of pieces."},
         std::nullopt},
        {"ordinary names are no set: joined as given",
         [](Received& r) {
             WriteFile(r.dir / "notes.md", "N");
             WriteFile(r.dir / "README.md", "R");
             // photo.aa looks like a split suffix but belongs to neither given name. The two files
             // are joined in the order given, giving "NR".
             WriteFile(r.dir / "photo.aa", "P");  // no first piece of "notes." or "README."
             return std::vector<std::string>{"notes.md", "README.md"};
         },
         {true, "Done."},
         {false, "is no manifest of pieces."},
         std::nullopt,
         [](const Received&) { return std::string("NR"); }},
    };
}

std::vector<NumberedCase> HostileLists() {
    return {
        {"a list beside naming places only vouches for nothing: unverified, and said",
         [](Received& r) {
             // Every entry's name starts with "../" and so points outside the folder. Each digest
             // is that of empty content, which matches no piece.
             r.Cut(Numbered);
             std::string text;
             for (const std::string& name : r.names) {
                 text += DigestOf(DigestKind::Md5, "") + "  ../" + name + "\n";
             }
             WriteFile(r.dir / "data.bin.md5", text);
             // Given a piece, the join ignores the list beside and goes on unverified, saying so.
             return std::vector<std::string>{"data.bin.001"};
         },
         {true, kUnverified},
         {false, "No checksum file lies beside"},
         "data.bin"},
        {"a list given naming places only is refused",
         [](Received& r) {
             r.Cut(Numbered);
             // One absolute path and one parent path. Given alone, this list is refused rather
             // than followed.
             WriteFile(r.dir / "MD5SUMS", DigestOf(DigestKind::Md5, "") + "  /etc/passwd\n" +
                                              DigestOf(DigestKind::Md5, "") +
                                              "  ../data.bin.001\n");
             return std::vector<std::string>{"MD5SUMS"};
         },
         {false, "vouches for no numbered pieces beside it: give the pieces themselves."},
         {false, "vouches for no numbered pieces beside it: give the pieces themselves."},
         std::nullopt},
        {"a list of the wrong form beside: where and why",
         [](Received& r) {
             r.Cut(Numbered);
             WriteFile(r.dir / "data.bin.md5", r.SumsOfPieces(DigestKind::Sha256));
             return std::vector<std::string>{"data.bin.001"};
         },
         {false,
          "data.bin.md5, line 1: the checksum is not 32 hexadecimal digits, as an MD5 list holds"},
         {false, "as an MD5 list holds"},
         std::nullopt},
        {"a huge list beside is not read",
         [](Received& r) {
             r.Cut(Numbered);
             // Sixteen MiB plus one byte of '#': (16 << 20) + 1 = 16,777,217 bytes. Refusing it is
             // expected to take a bounded read.
             WriteFile(r.dir / "SHA512SUMS", std::string((std::size_t{16} << 20) + 1, '#'));
             return std::vector<std::string>{"data.bin.001"};
         },
         {false, "SHA512SUMS: far too large for a checksum list"},
         {false, "far too large for a checksum list"},
         std::nullopt},
        {"a .crc naming one of the pieces proposes no name",
         [](Received& r) {
             // The stem itself ends in .md5, and the pieces are notes.md5.aa to notes.md5.al.
             r.Cut([](std::size_t i) { return "notes.md5." + SplitLetters(i).substr(1); });
             // The .crc claims the whole is called notes.md5.ab, a piece's own name. The case
             // expects a done join and no proposed name.
             WriteFile(r.dir / "notes.md5.crc", r.CrcFile("notes.md5.ab"));
             return std::vector<std::string>{"notes.md5.ac"};
         },
         {true, "Done."},
         {true, "(the pieces joined): OK"},
         std::nullopt},
        {"a .crc naming a piece by a place proposes no name",
         [](Received& r) {
             r.Cut([](std::size_t i) { return "notes.md5." + SplitLetters(i).substr(1); });
             // The claimed name has a folder in it. No name is expected to be proposed.
             WriteFile(r.dir / "notes.md5.crc", r.CrcFile("sub/notes.md5.ab"));
             return std::vector<std::string>{"notes.md5.ac"};
         },
         {true, "Done."},
         {true, "(the pieces joined): OK"},
         std::nullopt},
        {"a .crc naming a place proposes its last part only",
         [](Received& r) {
             // Numbered(i).substr(9) is "001", so the pieces are .hidden.001 to .hidden.012.
             r.Cut([](std::size_t i) { return ".hidden." + Numbered(i).substr(9); });
             // The claimed name climbs two folders. The case expects a done join whose proposed
             // name is none.
             WriteFile(r.dir / ".hidden.crc", r.CrcFile("../../.bashrc"));
             return std::vector<std::string>{".hidden.001"};
         },
         {true, "Done."},
         {true, "(the pieces joined): OK"},
         std::nullopt},
    };
}

void RunCases(const std::vector<NumberedCase>& cases) {
    for (const NumberedCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh Received per case, so no case sees another's files.
        Received r;
        std::vector<std::string> given;
        // The names come back relative and are made into paths within the folder.
        for (const std::string& name : c.receive(r)) given.push_back(r.dir / name);
        // Taken after the set is made and before any call, so the last expectation covers both the
        // join and the check.
        const auto before = SnapshotOf(r.dir.Path());
        const std::string output = r.out / "joined";
        std::optional<std::string> proposed;
        const Outcome join = Join(given, output, &proposed);
        EXPECT_EQ(join.done, c.join.done) << join.text;
        // With says empty, find returns 0 and the expectation holds for any text.
        EXPECT_NE(join.text.find(c.join.says), std::string::npos) << join.text;
        if (join.done) {
            // Without an output override, a done join must reproduce the original byte for byte.
            EXPECT_EQ(ReadFile(output), c.output ? c.output(r) : r.original);
            EXPECT_EQ(proposed, c.proposed);
        } else {
            // A refused join leaves the output folder empty, with no partial file.
            EXPECT_TRUE(r.out.Entries().empty());
        }
        // The check is run from the first path given, whether that is a piece or a list.
        const Outcome check = Check(given.front());
        EXPECT_EQ(check.done, c.check.done) << check.text;
        EXPECT_NE(check.text.find(c.check.says), std::string::npos) << check.text;
        EXPECT_EQ(SnapshotOf(r.dir.Path()), before);  // nothing there changes
    }
}

TEST(NumberedSetTest, SetRulesForOtherToolsPiecesJoinAndCheckAlike) {
    RunCases(SetRules());
}

TEST(NumberedSetTest, HostileListsCostABoundedReadAndNameNoPlace) {
    RunCases(HostileLists());
}

// "split -a3 file data." names piece 1796 "data.crc": a piece while it
// does not read as a CRC-32 file, and never joined as data when it does.
TEST(NumberedSetTest, GnuPiecesNamedAsChecksumFilesArePiecesUnlessTheyReadAsLists) {
    // Three-letter suffixes, as split -a3 writes them. For i = 1796: 1796 / 676 = 2 gives 'c',
    // 1796 / 26 % 26 = 69 % 26 = 17 gives 'r', and 1796 % 26 = 2 gives 'c', so the name is
    // "data.crc".
    const auto threeLetters = [](std::size_t i) {
        return "data." + std::string{static_cast<char>('a' + i / 676),
                                     static_cast<char>('a' + i / 26 % 26),
                                     static_cast<char>('a' + i % 26)};
    };
    // Without a rewrite data.crc is a plain piece. With one it is overwritten with a CRC-32 file,
    // and both the first piece and data.crc are then given.
    for (const bool readable : {false, true}) {
        SCOPED_TRACE(readable ? "data.crc reads as a CRC-32 file" : "data.crc is a piece");
        // 1800 pieces of 100 bytes, enough to reach index 1796 and have three pieces after it.
        Received r(1800 * kPieceSize);
        r.Cut(threeLetters);
        ASSERT_EQ(r.names[1796], "data.crc");
        // The CRC file replaces the piece's bytes, so the set can no longer be whole as data.
        if (readable) WriteFile(r.dir / "data.crc", r.CrcFile("data"));
        for (const std::string& given : {std::string("data.aaa"), std::string("data.crc")}) {
            SCOPED_TRACE(given);
            std::optional<std::string> proposed;
            const Outcome join = Join({r.dir / given}, r.out / "joined", &proposed);
            if (readable) {
                EXPECT_FALSE(join.done);
                EXPECT_NE(join.text.find("data.crc\" is a CRC-32 file, yet named as a piece"),
                          std::string::npos)
                    << join.text;
            } else if (given == "data.aaa") {
                EXPECT_TRUE(join.done) << join.text;
                EXPECT_EQ(ReadFile(r.out / "joined"), r.original);
                // The output is removed so the next given name in this pass joins into an empty
                // folder.
                fs::remove(FsPath(r.out / "joined"));
            }
        }
    }
}

// A list's names and the pieces' own are matched as the system matches
// file names: letter case ignored on Windows, counting elsewhere.
TEST(NumberedSetTest, NamesDifferingInLetterCaseAreOneFileOnlyWhereTheSystemSaysSo) {
    // Only Windows is expected to treat names that differ in letter case as one file.
    const bool windows = kNativePathStyle == PathStyle::Windows;
    const auto upper = [](std::string name) {
        // The cast to unsigned char keeps bytes above 127 valid arguments for toupper.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return name;
    };
    {
        SCOPED_TRACE("a list naming the pieces in capitals");
        Received r;
        r.Cut(Numbered);
        std::string text;
        for (std::size_t i = 0; i < r.names.size(); ++i) {
            // True digests, but every name in capitals: DATA.BIN.001 and so on.
            text += DigestOf(DigestKind::Sha1, r.Piece(i)) + "  " + upper(r.names[i]) + "\n";
        }
        WriteFile(r.dir / "SHA1SUMS", text);
        std::optional<std::string> proposed;
        const Outcome join = Join({r.dir / "SHA1SUMS"}, r.out / "joined", &proposed);
        EXPECT_EQ(join.done, windows) << join.text;
        if (!windows) {
            // Elsewhere the first listed name does not exist, so the first entry is the one
            // reported missing.
            EXPECT_NE(join.text.find("DATA.BIN.001\" is missing."), std::string::npos);
        }
        const Outcome check = Check(r.dir / "data.bin.005");
        EXPECT_EQ(check.done, windows) << check.text;
    }
    {
        SCOPED_TRACE("a piece given in capitals, a list beside named in capitals");
        Received r;
        r.Cut(Numbered);
        // The list's own name is in capitals, while its entries use the pieces' real lowercase
        // names.
        WriteFile(r.dir / "DATA.BIN.MD5", r.SumsOfPieces(DigestKind::Md5));
        r.Damage("data.bin.004");
        std::optional<std::string> proposed;
        // On Windows this name opens data.bin.002 and the list beside is found, so the join must
        // stop at the damaged 004.
        const Outcome join = Join({r.dir / "DATA.BIN.002"}, r.out / "joined", &proposed);
        EXPECT_FALSE(join.done);  // elsewhere there is no "DATA.BIN.002"
        if (windows) {
            EXPECT_NE(join.text.find("004\" is damaged"), std::string::npos) << join.text;
        }
    }
    {
        SCOPED_TRACE("every piece given, every other one in capitals");
        Received r;
        std::vector<std::string> given;
        for (const std::string& name : r.Cut(Numbered)) {
            // Even positions keep their name and odd ones get capitals: 001 as cut, 002 as
            // DATA.BIN.002, 003 as cut, and so on.
            given.push_back(r.dir / (given.size() % 2 == 0 ? name : upper(name)));
        }
        std::optional<std::string> proposed;
        const Outcome join = Join(given, r.out / "joined", &proposed);
        EXPECT_EQ(join.done, windows) << join.text;
        if (windows) {
            EXPECT_EQ(ReadFile(r.out / "joined"), r.original);
        }
    }
}

// A name holding a line break or a terminal's escape is shown escaped in
// every notice of a numbered set's, never raw.
TEST(NumberedSetTest, NamesWithControlBytesAreShownEscapedInTheNotices) {
    // The stem holds an ESC byte and a line break.
    const std::string stem = "da\x1bta\nx.bin";
    {
        // Windows allows no control character in a file name: no one can
        // hand such pieces over there.
        Received probe;
        // A throwaway folder, used only to learn whether such a name can be created at all.
        std::FILE* file = std::fopen((probe.dir / stem).c_str(), "wb");
        if (file == nullptr) GTEST_SKIP() << "this system's file names hold no control characters";
        std::fclose(file);
    }
    // The stem followed by ".001" and the rest, since substr(8) drops "data.bin".
    const auto named = [&](std::size_t i) { return stem + Numbered(i).substr(8); };
    const std::vector<std::function<std::string(Received&)>> cases = {
        [&](Received& r) {  // two names, one number
            r.Cut(named);
            WriteFile(r.dir / (stem + ".0002"), "x");
            return named(0);
        },
        [&](Received& r) {  // a list of the wrong form beside
            r.Cut(named);
            // "zz" is not hex, so the list beside fails on its first line, and that line's notice
            // must show the name escaped.
            WriteFile(r.dir / (stem + ".md5"), "zz  " + named(0) + "\n");
            return named(0);
        },
        [&](Received& r) {  // a list given alone that vouches for nothing
            r.Cut(named);
            // The only entry names other.iso, so the SFV vouches for no pieces.
            WriteFile(r.dir / (stem + ".sfv"), "other.iso 00000000\n");
            return stem + ".sfv";
        },
        [&](Received& r) {  // no list: the check has nothing to go by
            r.Cut(named);
            return named(3);
        },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Received r;
        // Each case returns the name given, relative to its own fresh folder.
        const std::string given = r.dir / cases[i](r);
        std::optional<std::string> proposed;
        // Both the join and the check are run. Only failures are judged, since their notices are
        // the ones that show names.
        for (const Outcome& said : {Join({given}, r.out / "joined", &proposed), Check(given)}) {
            if (said.done) continue;
            EXPECT_EQ(said.text.find('\x1b'), std::string::npos) << said.text;
            // ESC is expected as \x1b and the line break as \x0a. The backslashes are doubled in
            // this literal.
            EXPECT_NE(said.text.find("da\\x1bta\\x0ax.bin"), std::string::npos) << said.text;
        }
    }
}

}  // namespace
}  // namespace tavrin
