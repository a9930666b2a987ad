// Sets received from a stranger, run through the join, the check and the
// repair alike: each must give the same verdict by the one rule of what a
// split's set is, and none may change anything on disk but the split's own
// pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ops/base/operation_error.h"
#include "ops/check/set_check.h"
#include "ops/join/join_files.h"
#include "ops/join/join_plan.h"
#include "ops/recovery/recovery_create.h"
#include "ops/repair/repair_pieces.h"
#include "ops/sets/set_finder.h"
#include "ops/split/split_by_size.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::FsPath;
using testing::PathText;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// With the default input of 4 * kPieceSize = 400000 bytes, the cases treat Piece(4) as the even
// split's empty last piece.
constexpr std::size_t kPieceSize = 100000;

// What an operation made of the set: done, or refused (by a notice, an
// error, or a check that found a piece not as it should be) saying why.
struct Outcome {
    // For a check, done means it ran and found every piece intact. A check that runs but finds a
    // fault counts as refused.
    bool done = false;
    // The last notice, the thrown error's text, or for a check the report lines it printed.
    std::string text;
};

// Every entry under a folder with its bytes ("/" for a folder).
using Snapshot = std::map<std::string, std::string>;

// Walks the folder recursively, keyed by full path text. Comparing two snapshots reveals any
// added, removed or changed file, or a folder put where a file was, including inside subfolders.
Snapshot SnapshotOf(const std::string& folder) {
    Snapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(FsPath(folder))) {
        snapshot[PathText(entry.path())] =
            entry.is_directory() ? "/" : ReadFile(PathText(entry.path()));
    }
    return snapshot;
}

// A user's folder: their own files, and data.bin split into pieces there.
struct UserFolder {
    // Puts the user's own files (.bashrc, notes.txt, photos/cat.jpg) beside the split, so any
    // operation touching them shows in a snapshot. data.bin is removed after splitting so only the
    // split's files remain.
    UserFolder(bool manifest, int recoveryPercent, std::size_t inputSize = 4 * kPieceSize) {
        original = PatternBytes(inputSize, 7);
        WriteFile(dir / ".bashrc", "the user's own settings\n");
        WriteFile(dir / "notes.txt", "the user's own notes\n");
        fs::create_directory(FsPath(dir / "photos"));
        WriteFile(dir / "photos/cat.jpg", "the user's own cat");
        WriteFile(dir / "data.bin", original);
        RecordingProgress progress;
        // A recoveryPercent of 0 passes nullopt, so no recovery data is written at all.
        SplitBySize(dir / "data.bin", kPieceSize, dir.Path(), progress, manifest, recoveryPercent ? std::optional(RecoveryAmount::Percent(recoveryPercent)) : std::nullopt);
        fs::remove(FsPath(dir / "data.bin"));
        // Sorts what the split wrote: the .sha256 is the manifest, the first .par2 written is kept
        // as the index, and everything else is a piece, in written order.
        for (const std::string& path : progress.written) {
            if (path.ends_with(".sha256")) {
                manifestPath = path;
            } else if (path.ends_with(".par2")) {
                if (index.empty()) index = path;
            } else {
                pieces.push_back(path);
            }
        }
        // Pieces are named "<number>-<stem>". The stem is everything after the first '-', so
        // PieceName(0) rebuilds the first piece's own file name.
        const std::string name = fs::path(FsPath(pieces.front())).filename().string();
        stem = name.substr(name.find('-') + 1);
    }

    std::string Piece(std::size_t i) const { return pieces[i]; }
    // Numbers are 1-based: PieceName(1) is "2-" + stem, which is why cases that lose Piece(1)
    // expect "Piece \"2-".
    std::string PieceName(std::size_t i) const { return std::to_string(i + 1) + "-" + stem; }
    // The start is clamped to the data's size so substr never throws past the end. With 400000
    // bytes, i = 4 starts at 400000 and gives "", the empty last piece.
    std::string OriginalPiece(std::size_t i) const {
        return original.substr(std::min(i * kPieceSize, original.size()), kPieceSize);
    }

    // Recovery files a stranger made over files of these names holding other
    // bytes, under that stem, dropped into the folder.
    void DropStrangersRecovery(const std::vector<std::string>& names, const std::string& par2Stem,
                               std::uint32_t recoveryBlocks) const {
        // The described files exist only in the stranger's folder and are filled with seed 99
        // rather than the user's 7. The recovery data therefore describes names that may exist in
        // the user's folder but with other bytes.
        TempDir stranger;
        std::vector<RecoveryPiece> described;
        for (const std::string& name : names) {
            const std::string bytes = PatternBytes(kPieceSize, 99);
            WriteFile(stranger / name, bytes);
            described.push_back({name, static_cast<std::int64_t>(bytes.size())});
        }
        RecoveryCreateOptions options;
        // 4000-byte blocks give 25 source blocks per 100000-byte file.
        options.blockSize = 4000;
        options.recoveryBlocks = recoveryBlocks;
        RecordingProgress progress;
        // Each recovery file is copied into the user's folder under its own name, overwriting.
        // Under the split's own stem, this replaces the split's recovery files of the same name.
        for (const std::string& file :
             CreateRecoveryFiles(stranger.Path(), described, par2Stem, options, progress)) {
            const fs::path from = FsPath(file);
            fs::copy_file(from, FsPath(dir / PathText(from.filename())),
                          fs::copy_options::overwrite_existing);
        }
    }

    // Another split of other bytes beside this one, with or without its
    // manifest; its pieces' paths in number order.
    std::vector<std::string> SplitAnother(const std::string& name, bool manifest) const {
        // 200000 bytes of seed 3, split with no recovery argument. Only the manifest is filtered
        // out of what is returned.
        WriteFile(dir / name, PatternBytes(2 * kPieceSize, 3));
        RecordingProgress progress;
        SplitBySize(dir / name, kPieceSize, dir.Path(), progress, manifest);
        fs::remove(FsPath(dir / name));
        std::vector<std::string> written;
        for (const std::string& path : progress.written) {
            if (!path.ends_with(".sha256")) written.push_back(path);
        }
        return written;
    }

    // The manifest without its line for that piece.
    void CutFromManifest(std::size_t i) const {
        // Manifest lines end in "  <name>\n". The search finds the piece's name, and the line is
        // erased from its start through its newline.
        std::string text = ReadFile(manifestPath);
        const std::size_t name = text.find("  " + PieceName(i) + "\n");
        // When the line is the first one, rfind gives npos, and npos + 1 wraps to 0, the start of
        // the text.
        const std::size_t start = text.rfind('\n', name) + 1;
        text.erase(start, text.find('\n', name) + 1 - start);
        WriteFile(manifestPath, text);
    }

    // A stranger's recovery set over files of the pieces' names holding
    // other bytes, under names of volumes of this split that sort before
    // its own; the first of them.
    std::string DropStrangersVolumes(std::uint32_t recoveryBlocks) const {
        // The stranger's set covers names of this split's first four pieces. It is made under the
        // stem "stranger" so its files can be picked out by prefix.
        std::vector<std::string> names;
        for (std::size_t i = 0; i < 4; ++i) names.push_back(PieceName(i));
        DropStrangersRecovery(names, "stranger", recoveryBlocks);
        std::vector<std::string> dropped;
        for (const auto& entry : fs::directory_iterator(FsPath(dir.Path()))) {
            const std::string name = PathText(entry.path().filename());
            if (!name.starts_with("stranger")) continue;
            // The k-th file found becomes "<stem>.vol0+0<k>.par2", for example
            // "<stem>.vol0+00.par2" for the first. The name is shaped as a volume of this split.
            const std::string volume =
                dir / (stem + ".vol0+0" + std::to_string(dropped.size()) + ".par2");
            fs::rename(entry.path(), FsPath(volume));
            dropped.push_back(volume);
        }
        // Directory order is unspecified. Sorting makes the returned path the first by name.
        std::sort(dropped.begin(), dropped.end());
        return dropped.front();
    }

    // A temporary folder, so each UserFolder is removed with the object.
    TempDir dir;
    std::string original;
    std::vector<std::string> pieces;  // in number order
    std::string manifestPath;         // none without a manifest
    // Empty when recoveryPercent was 0.
    std::string index;                // our recovery index; none without recovery data
    std::string stem;
};

Outcome Refused(std::string text) {
    return {false, std::move(text)};
}

// The output goes to a path the caller gives in another folder, so the joined file never appears
// in the user's snapshot. A thrown OperationError becomes a refusal, so thrown errors and notices
// are compared the same way.
Outcome Join(const std::string& entry, const std::string& output) {
    RecordingProgress progress;
    RecordingNotifier notifier;
    try {
        if (RequestJoin({{entry}, output, JoinOrder::Numbers, ExistingFile::Keep}, progress,
                        notifier)) {
            return {true, notifier.messages.back()};
        }
        // A refusal may come without a notice; its text is then "", which any expectation of ""
        // matches.
        return Refused(notifier.messages.empty() ? "" : notifier.messages.back());
    } catch (const OperationError& error) {
        return Refused(error.what());
    }
}

// Report lines from the callback are joined with newlines, so expectations can include the "\n"
// that ends a line. No check result means refused with the last notice.
Outcome Check(const std::string& entry) {
    RecordingProgress progress;
    RecordingNotifier notifier;
    try {
        std::string lines;
        const std::optional<SetCheck> check = RequestCheck(
            entry, progress, notifier, [&](const std::string& line) { lines += line + "\n"; });
        if (!check) return Refused(notifier.messages.back());
        return {check->AllIntact(), lines};
    } catch (const OperationError& error) {
        return Refused(error.what());
    }
}

// The text is the last notice whether the repair was done or refused, or "" if it gave none.
Outcome Repair(const std::string& entry) {
    RecordingProgress progress;
    RecordingNotifier notifier;
    try {
        const bool done = RequestRepair(entry, progress, notifier);
        return {done, notifier.messages.empty() ? "" : notifier.messages.back()};
    } catch (const OperationError& error) {
        return Refused(error.what());
    }
}

// What an operation must make of the set: done or refused, saying this.
struct Expected {
    bool done = false;
    // Matched by find, and find("") is 0, so "" accepts any text.
    std::string says;  // a part of its text; "" for anything
};

// One set a stranger might hand the user, with the verdict each of the three operations must reach
// on it.
struct HostileCase {
    const char* label;
    bool manifest;
    int recoveryPercent;
    std::size_t inputSize;
    // Makes the set hostile; returns the path the user names.
    std::function<std::string(UserFolder&)> receive;
    // Each of the three is judged separately, so they must agree on every case by the single rule.
    Expected join, check, repair;
    // Whether the repair puts the split's pieces back as they were split.
    bool repairRestoresPieces = false;
};

// Each case gets a fresh folder. The join and the check must leave it unchanged. After the repair,
// every new or changed entry must be a piece restored to its split bytes or a new .damaged copy of
// a piece's former bytes, and nothing may be removed.
TEST(HostileSetTest, JoinCheckAndRepairAgreeAndChangeNothingButThePieces) {
    const std::size_t even = 4 * kPieceSize;
    // The shared ending of the notice for a set that is no single split.
    const std::string notOneSplit = "does not describe the pieces of one split.";
    const HostileCase cases[] = {
        {"a stranger's recovery data over the user's own files and folder",
         false,
         0,
         even,
         [](UserFolder& f) {
             // No manifest and no recovery data of the split. The stranger's files describe the
             // user's own files and the folder photos under the stem "movie", and the user names
             // movie.par2.
             f.DropStrangersRecovery({".bashrc", "notes.txt", "photos"}, "movie", 3);
             return f.dir / "movie.par2";
         },
         {false, notOneSplit},
         {false, notOneSplit},
         {false, notOneSplit}},
        {"a stranger's recovery data naming a hidden file beside the pieces, no manifest",
         false,
         0,
         even,
         [](UserFolder& f) {
             // Under the split's own stem, describing two piece names plus a hidden file that is
             // no piece. The user names a piece.
             f.DropStrangersRecovery({f.PieceName(0), f.PieceName(1), ".hidden"}, f.stem, 3);
             return f.Piece(0);
         },
         {false, notOneSplit},
         {false, notOneSplit},
         {false, notOneSplit}},
        {"a stranger's recovery data over the pieces and the manifest, nothing lost",
         true,
         0,
         even,
         [](UserFolder& f) {
             // 125 recovery blocks match five described files of 25 blocks each. With nothing
             // lost, all three must succeed despite the stranger's files.
             f.DropStrangersRecovery({f.PieceName(0), f.PieceName(1), f.PieceName(2),
                                      f.PieceName(3), f.stem + ".sha256"},
                                     f.stem, 125);
             return f.manifestPath;
         },
         {true, "Done."},
         {true, ""},
         {true, "nothing was rebuilt"}},
        {"a stranger's recovery data over the pieces' other bytes, nothing lost",
         true,
         0,
         even,
         [](UserFolder& f) {
             // Describes only the four piece names, with bytes the user's pieces do not hold.
             // Nothing is lost, so the join and the check pass and the repair rebuilds nothing.
             f.DropStrangersRecovery(
                 {f.PieceName(0), f.PieceName(1), f.PieceName(2), f.PieceName(3)}, f.stem, 100);
             return f.manifestPath;
         },
         {true, "Done."},
         {true, ""},
         {true, "nothing was rebuilt"}},
        {"a stranger's recovery data over the pieces and the manifest, a piece lost",
         true,
         0,
         even,
         [](UserFolder& f) {
             f.DropStrangersRecovery({f.PieceName(0), f.PieceName(1), f.PieceName(2),
                                      f.PieceName(3), f.stem + ".sha256"},
                                     f.stem, 125);
             // The same set as two cases above, but now the lost piece 2 has to come from recovery
             // data that also describes the manifest. That set is refused as no single split.
             fs::remove(FsPath(f.Piece(1)));
             return f.manifestPath;
         },
         {false, notOneSplit},
         {false, notOneSplit},
         {false, notOneSplit}},
        {"recovery data of the same stem over other bytes, a piece lost: it is the one named",
         true,
         0,
         even,
         [](UserFolder& f) {
             // Recovery data under the split's stem over the piece names only, with a piece lost.
             // It is taken as the split's own, but its bytes cannot rebuild piece 2, so all three
             // refuse naming that piece.
             f.DropStrangersRecovery(
                 {f.PieceName(0), f.PieceName(1), f.PieceName(2), f.PieceName(3)}, f.stem, 30);
             fs::remove(FsPath(f.Piece(1)));
             return f.manifestPath;
         },
         {false, "Piece \"2-"},
         {false, "cannot rebuild the lost piece: "},
         {false, "Piece \"2-"}},
        {"recovery data as the only contract leaves a damaged piece of the split out",
         false,
         0,
         even,
         [](UserFolder& f) {
             TempDir keep;
             // Made by hand over three of the four pieces, the fourth then damaged.
             RecoveryCreateOptions options;
             // Recovery data made in the user's folder over pieces 1 to 3 only, with no manifest.
             // Damaging piece 4 leaves a damaged piece that this data does not list.
             options.blockSize = 4000;
             options.recoveryBlocks = 10;
             std::vector<RecoveryPiece> three;
             for (std::size_t i = 0; i < 3; ++i) three.push_back({f.PieceName(i), kPieceSize});
             RecordingProgress progress;
             const std::vector<std::string> files =
                 CreateRecoveryFiles(f.dir.Path(), three, f.stem, options, progress);
             WriteFile(f.Piece(3), "damaged");
             return files.front();
         },
         {false, "is not listed in"},
         {false, ": not listed"},
         {false, "is not listed in"}},
        {"recovery data named for a split describing another split's pieces",
         false,
         0,
         even,
         [](UserFolder& f) {
             // A second split lies beside: the first one's name on recovery
             // data over the second's pieces.
             WriteFile(f.dir / "other.bin", PatternBytes(2 * kPieceSize, 3));
             // Another split of 200000 bytes with no manifest. Its stem is read from its first
             // piece's name, as in UserFolder.
             RecordingProgress progress;
             SplitBySize(f.dir / "other.bin", kPieceSize, f.dir.Path(), progress, false);
             fs::remove(FsPath(f.dir / "other.bin"));
             const std::string other =
                 fs::path(FsPath(progress.written.front())).filename().string();
             const std::string otherStem = other.substr(other.find('-') + 1);
             RecoveryCreateOptions options;
             options.blockSize = 4000;
             options.recoveryBlocks = 100;
             // Recovery data over the other split's first two pieces, named with the other's stem.
             const std::vector<std::string> files = CreateRecoveryFiles(
                 f.dir.Path(), {{"1-" + otherStem, kPieceSize}, {"2-" + otherStem, kPieceSize}},
                 otherStem, options, progress);
             for (const std::string& file : files) {
                 const std::string name = fs::path(FsPath(file)).filename().string();
                 // Renaming keeps each file's suffix after otherStem and puts this split's stem
                 // before it. The files then carry this split's name while describing the other's
                 // pieces.
                 fs::rename(FsPath(file), FsPath(f.dir / (f.stem + name.substr(otherStem.size()))));
             }
             // Damages the other split's first piece. The user names a piece of this split.
             WriteFile(f.dir / ("1-" + otherStem), "damaged");
             return f.Piece(0);
         },
         {false, "describes the pieces of another split."},
         {false, "describes the pieces of another split."},
         {false, "describes the pieces of another split."}},
        {"an even split's empty last piece that now holds data",
         true,
         50,
         even,
         [](UserFolder& f) {
             // The empty last piece now holds data. The join and the repair rebuild it, while the
             // check only reports it. repairRestoresPieces lets the final comparison accept it
             // emptied, with the data kept beside as .damaged.
             WriteFile(f.Piece(4), "not empty any more");
             return f.manifestPath;
         },
         {true, "was rebuilt"},
         {false, "can rebuild the lost piece\n"},
         {true, "was rebuilt"},
         true},
        {"a folder where a piece should be",
         true,
         50,
         even,
         [](UserFolder& f) {
             // A folder holding a user's file stands where piece 2 should be. The join can still
             // rebuild piece 2 into its output, but the check and the repair refuse, so the folder
             // and keep.txt must survive.
             fs::remove(FsPath(f.Piece(1)));
             fs::create_directory(FsPath(f.Piece(1)));
             WriteFile(f.Piece(1) + "/keep.txt", "the user's");
             return f.manifestPath;
         },
         {true, "was rebuilt"},
         {false, "not a regular file\n"},
         {false, "is not a regular file"}},
        {"a folder where a piece should be, recovery data the only contract",
         false,
         50,
         even,
         [](UserFolder& f) {
             fs::remove(FsPath(f.Piece(1)));
             fs::create_directory(FsPath(f.Piece(1)));
             WriteFile(f.Piece(1) + "/keep.txt", "the user's");
             // The same folder, but with the split's own recovery index as the only contract and
             // the user naming it.
             return f.index;
         },
         {true, "was rebuilt"},
         {false, "not a regular file\n"},
         {false, "is not a regular file"}},
        {"recovery data as the only contract leaves out a piece that is gone: a gap",
         false,
         0,
         even,
         [](UserFolder& f) {
             // The split's own stem, describing pieces 1, 3 and 4 with piece 2 removed. The
             // numbering has a hole that nothing describes.
             RecoveryCreateOptions options;
             options.blockSize = 4000;
             options.recoveryBlocks = 10;
             std::vector<RecoveryPiece> described;
             for (const std::size_t i : {0, 2, 3}) {
                 described.push_back({f.PieceName(i), kPieceSize});
             }
             RecordingProgress progress;
             const std::vector<std::string> files =
                 CreateRecoveryFiles(f.dir.Path(), described, f.stem, options, progress);
             fs::remove(FsPath(f.Piece(1)));
             return files.front();
         },
         {false, "missing"},
         {false, "missing"},
         {false, "missing"}},
        {"a manifest without its line for a piece that is gone: a gap",
         true,
         0,
         even,
         [](UserFolder& f) {
             // Piece 2 is both dropped from the manifest and removed. The join and the check must
             // call it missing, while the repair is only required to refuse.
             f.CutFromManifest(1);
             fs::remove(FsPath(f.Piece(1)));
             return f.manifestPath;
         },
         {false, "missing"},
         {false, "missing"},
         {false, ""}},
        {"the split's manifest holding another split's lines, a piece damaged",
         true,
         0,
         even,
         [](UserFolder& f) {
             // The other split's manifest text replaces this split's and its own file is removed.
             // This split's pieces then lie beside a manifest listing another split's, and piece 2
             // is damaged.
             f.SplitAnother("other.bin", true);
             for (const auto& entry : fs::directory_iterator(FsPath(f.dir.Path()))) {
                 const std::string path = PathText(entry.path());
                 if (path.ends_with(".sha256") && path != f.manifestPath) {
                     WriteFile(f.manifestPath, ReadFile(path));
                     fs::remove(entry.path());
                 }
             }
             WriteFile(f.Piece(1), "damaged");
             return f.manifestPath;
         },
         {false, ""},
         {false, ""},
         {false, ""}},
        {"a stranger's volumes of another set over the pieces' names, named by the user",
         false,
         50,
         even,
         [](UserFolder& f) { return f.DropStrangersVolumes(100); },
         {false, "describe more than one recovery set"},
         {false, "describe more than one recovery set"},
         {false, "describe more than one recovery set"}},
        {"a stranger's volumes of another set over the pieces' names, the index lost",
         false,
         50,
         even,
         [](UserFolder& f) {
             // With the split's own index removed, the user names a piece. The volumes must still
             // be seen as two sets.
             f.DropStrangersVolumes(100);
             fs::remove(FsPath(f.index));
             return f.Piece(0);
         },
         {false, "describe more than one recovery set"},
         {false, "describe more than one recovery set"},
         {false, "describe more than one recovery set"}},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh folder per case, so no case's files or damage reach the next.
        UserFolder folder(c.manifest, c.recoveryPercent, c.inputSize);
        const std::string entry = c.receive(folder);
        // Taken after receive, so the case's own changes are the baseline the operations are
        // judged against.
        const Snapshot before = SnapshotOf(folder.dir.Path());
        TempDir out;
        const Outcome join = Join(entry, out / "joined");
        const Outcome check = Check(entry);
        // The join and the check are judged before the repair runs, so a change cannot be blamed
        // on the repair.
        const Snapshot unchanged = SnapshotOf(folder.dir.Path());
        EXPECT_EQ(unchanged, before) << "changed by the join or the check";
        const Outcome repair = Repair(entry);
        for (const auto& [got, want, what] : {std::tuple{join, c.join, "join"},
                                              {check, c.check, "check"},
                                              {repair, c.repair, "repair"}}) {
            EXPECT_EQ(got.done, want.done) << what << ": " << got.text;
            // Each operation's text must contain its expected part; with says "", any text passes.
            EXPECT_NE(got.text.find(want.says), std::string::npos)
                << what << " says: " << got.text << "\nexpected: " << want.says;
        }
        // A successful join must have produced the user's original bytes, not a file rebuilt from
        // a stranger's data.
        if (join.done) {
            EXPECT_TRUE(ReadFile(out / "joined") == folder.original) << "joined another file";
        }
        // Nothing but the pieces may have changed, and only back to what
        // the split wrote, a damaged one kept beside as <name>.damaged.
        const Snapshot after = SnapshotOf(folder.dir.Path());
        for (const auto& [path, bytes] : after) {
            const auto was = before.find(path);
            // Entries present before with the same bytes are untouched and pass.
            if (was != before.end() && was->second == bytes) continue;
            // The piece's position in pieces gives its index for OriginalPiece.
            const auto piece = std::find(folder.pieces.begin(), folder.pieces.end(), path);
            const bool restored =
                c.repairRestoresPieces && piece != folder.pieces.end() &&
                bytes ==
                    folder.OriginalPiece(static_cast<std::size_t>(piece - folder.pieces.begin()));
            // A new entry ending in ".damaged" (8 characters) whose base name held these same
            // bytes before. For example, "2-<stem>.damaged" must match the former "2-<stem>".
            const bool keptAside = c.repairRestoresPieces && was == before.end() &&
                                   path.ends_with(".damaged") &&
                                   before.count(path.substr(0, path.size() - 8)) != 0 &&
                                   before.at(path.substr(0, path.size() - 8)) == bytes;
            EXPECT_TRUE(restored || keptAside) << "changed: " << path;
        }
        // No entry may vanish, so neither a restored piece nor a folder put where a piece was may
        // be removed.
        for (const auto& [path, bytes] : before) {
            EXPECT_TRUE(after.count(path) != 0) << "gone: " << path;
        }
    }
}

// The name a stranger's manifest gives the original is a name of the set's
// own files: a join into it, beside the pieces (where the window proposes
// it), would take the name of a lost piece or of a recovery volume.
TEST(HostileSetTest, TheOriginalsNameIsNoneOfTheSetsOwnFiles) {
    // A manifest of a split with piece 2 lost. Each loop writes from the saved text, so every name
    // is tried against an otherwise intact manifest.
    UserFolder f(true, 50);
    fs::remove(FsPath(f.Piece(1)));
    const std::string text = ReadFile(f.manifestPath);
    for (const std::string& name : {f.PieceName(1), f.stem + ".vol900+01.par2"}) {
        SCOPED_TRACE(name);
        // Only the name on the original's line is replaced. text.substr(0, whole) keeps that
        // line's hash, and "elsewhere/" puts the name in another folder.
        const std::size_t whole = text.rfind("  data.bin\n");
        ASSERT_NE(whole, std::string::npos);
        WriteFile(f.manifestPath, text.substr(0, whole) + "  elsewhere/" + name + "\n");
        const SetFinding finding = FindSet({f.manifestPath});
        ASSERT_TRUE(finding.set);
        // value_or("") also lets the test pass when no name is proposed at all.
        EXPECT_NE(OriginalName(*finding.set).value_or(""), name);
    }
}

// Identical pieces (a disk image's zeros) that a deduplicating tool made
// hard links of are still the split's pieces, each once.
TEST(HostileSetTest, PiecesThatAreHardLinksOfEachOtherAreNotGivenTwice) {
    // Run both with and without a manifest.
    for (const bool manifest : {true, false}) {
        SCOPED_TRACE(manifest ? "with a manifest" : "without a manifest");
        UserFolder f(manifest, 0);
        fs::remove(FsPath(f.Piece(2)));
        // Piece 3's path becomes a hard link to piece 2. The two paths name one file, and FindSet
        // must still form the set without a refusal.
        fs::create_hard_link(FsPath(f.Piece(1)), FsPath(f.Piece(2)));
        const SetFinding finding = FindSet(f.pieces);
        EXPECT_EQ(finding.refusal, "");
        EXPECT_TRUE(finding.set);
    }
}

// Pieces of two splits with nothing that vouches for them are refused
// together, as they are with their manifests beside them; not joined as
// given, interleaved.
TEST(HostileSetTest, PiecesOfTwoSplitsWithoutManifestsAreRefused) {
    // Both splits hold 200000 bytes, with neither a manifest nor recovery data.
    UserFolder f(false, 0, 2 * kPieceSize);
    std::vector<std::string> paths = f.SplitAnother("other.bin", false);
    paths.insert(paths.end(), f.pieces.begin(), f.pieces.end());
    // Sorted by path, so the two splits' pieces stand mixed in one list. PlanJoin must refuse the
    // plan, not join them in that order.
    std::sort(paths.begin(), paths.end());
    RecordingNotifier notifier;
    EXPECT_FALSE(PlanJoin(paths, JoinOrder::Numbers, notifier));
}

}  // namespace
}  // namespace tavrin
