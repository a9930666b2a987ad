/*
 * Classifies a path by its file name alone, trying the kinds in a fixed order, and builds and
 * recognises the names a numbered split writes. Each table lookup compares ASCII letters with case
 * folded. Each table entry carries the list kind its name stands for, and a name ending in a list
 * extension also yields the name the list is for.
 */
#include "ops/pieces/set_file_name.h"

#include <algorithm>

#include "ops/files/path_rules.h"

namespace tavrin {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Lowercase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only A to Z are folded; other bytes must be equal as they are.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Lowercase(x) == Lowercase(y);
           });
}

struct ListName {
    std::string_view text;
    ChecksumListKind kind;
};

// ".sha256" is also the manifest's extension, so in NameOfSetFile a name reaches this entry only
// after IsManifestName has rejected it.
constexpr ListName kListExtensions[] = {
    {".crc", ChecksumListKind::FileManagerCrc},
    {".sfv", ChecksumListKind::Sfv},
    {".md5", ChecksumListKind::Md5},
    {".sha1", ChecksumListKind::Sha1},
    {".sha256", ChecksumListKind::Sha256},
    {".sha512", ChecksumListKind::Sha512},
};

constexpr ListName kSumsNames[] = {
    {"MD5SUMS", ChecksumListKind::Md5},
    {"SHA1SUMS", ChecksumListKind::Sha1},
    {"SHA256SUMS", ChecksumListKind::Sha256},
    {"SHA512SUMS", ChecksumListKind::Sha512},
};

// Checksum files of the forms no reader here knows, by their tools' names.
constexpr std::string_view kOtherListExtensions[] = {
    ".sha224",    ".sha384",    ".b2",        ".blake2", ".blake3",  ".xxh",
    ".xxh32",     ".xxh64",     ".xxh128",    ".md5sum", ".sha1sum", ".sha224sum",
    ".sha256sum", ".sha384sum", ".sha512sum", ".b2sum",  ".cksum",   ".sums",
};

constexpr std::string_view kOtherSumsNames[] = {
    "SHA224SUMS", "SHA384SUMS", "B2SUMS", "BLAKE2SUMS", "BLAKE3SUMS", "CHECKSUMS", "CKSUMS",
};

bool IsOtherListName(std::string_view name) {
    for (const std::string_view sums : kOtherSumsNames) {
        if (SameLetters(name, sums)) return true;
    }
    for (const std::string_view extension : kOtherListExtensions) {
        // The name must be longer than the extension, so a bare ".cksum" is not taken as a
        // checksum file.
        if (name.size() > extension.size() &&
            SameLetters(name.substr(name.size() - extension.size()), extension)) {
            return true;
        }
    }
    return false;
}

// A checksum list's name: "SHA256SUMS" and the like, or a name ending in
// a list's extension.
bool ReadListName(std::string_view name, SetFileName& named) {
    for (const ListName& sums : kSumsNames) {
        if (SameLetters(name, sums.text)) {
            named.listKind = sums.kind;
            return true;
        }
    }
    for (const ListName& extension : kListExtensions) {
        if (name.size() <= extension.text.size()) continue;
        const std::string_view end = name.substr(name.size() - extension.text.size());
        if (!SameLetters(end, extension.text)) continue;
        named.listKind = extension.kind;
        // From "data.bin.md5" this keeps "data.bin"; a sums name such as "MD5SUMS" leaves listFor
        // untouched.
        named.listFor = name.substr(0, name.size() - extension.text.size());
        return true;
    }
    return false;
}

// "<stem>.sha256" is our manifest only when the stem is one our splits make.
bool IsManifestName(std::string_view name) {
    if (name.size() <= kManifestExtension.size() || !name.ends_with(kManifestExtension)) {
        return false;
    }
    const std::string_view stem = name.substr(0, name.size() - kManifestExtension.size());
    // The stem counts as ours when "1-" followed by the stem reads as a piece name, the form
    // SplitPieceName gives piece 1 without numbered names.
    return ParsePieceName("1-" + std::string(stem)).has_value();
}

}  // namespace

std::string RecoveryStemOfName(std::string_view fileName) {
    // ends_with matches case exactly, so "x.PAR2" gives an empty stem here.
    if (fileName.size() <= kRecoveryExtension.size() || !fileName.ends_with(kRecoveryExtension)) {
        return {};
    }
    std::string_view stem = fileName.substr(0, fileName.size() - kRecoveryExtension.size());
    // ".vol<digits>+<digits>" or ".vol<digits>-<digits>" at the end.
    const std::size_t dot = stem.rfind(".vol");
    if (dot != std::string_view::npos) {
        const std::string_view part = stem.substr(dot + 4);
        const std::size_t sign = part.find_first_of("+-");
        // In "x.vol03+04" the part "03+04" has its sign at 2 with digits on both sides, so the
        // stem becomes "x"; "x.vol+04" and "x.vol03+" keep their ".vol" part.
        bool volume = sign != std::string_view::npos && sign > 0 && sign + 1 < part.size();
        for (std::size_t i = 0; volume && i < part.size(); ++i) {
            if (i != sign && !IsDigit(part[i])) volume = false;
        }
        if (volume) stem = stem.substr(0, dot);
    }
    return std::string(stem);
}

std::string NumberedPieceName(std::string_view name, std::int64_t number, std::int64_t count) {
    constexpr std::size_t kFewestDigits = 3;
    // A count of 1000 gives width 4 and "NAME.0001"; a count of 5 gives width 3 and "NAME.005"; a
    // number wider than that is written in full.
    const std::size_t width = std::max(kFewestDigits, std::to_string(count).size());
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return std::string(name) + "." + digits;
}

std::string CrcFileName(std::string_view name) {
    return std::string(name) + ".crc";
}

std::string SplitPieceName(std::string_view stem, std::int64_t number, std::int64_t count,
                           bool numbered) {
    return numbered ? NumberedPieceName(stem, number, count)
                    : std::to_string(number) + "-" + std::string(stem);
}

bool IsNumberedSplitFileName(std::string_view entry, std::string_view name) {
    // The entry must begin with NAME, in any letter case, and carry more after it.
    if (entry.size() <= name.size() || !SameLetters(entry.substr(0, name.size()), name)) {
        return false;
    }
    const std::string_view rest = entry.substr(name.size());
    // A checksum file named for the set would be read as its contract.
    for (const ListName& extension : kListExtensions) {
        if (SameLetters(rest, extension.text)) return true;
    }
    // At least four characters means a dot and three digits or more, so "NAME.01" does not count.
    if (rest.size() >= 4 && rest.size() <= 1 + kMaxNumberDigits && rest.front() == '.' &&
        std::all_of(rest.begin() + 1, rest.end(), IsDigit)) {
        return true;
    }
    // Lowered first because RecoveryStemOfName matches ".par2" only in lower case; this way
    // "NAME.PAR2" is still caught.
    std::string lowered(entry);
    for (char& c : lowered) c = Lowercase(c);
    const std::string stem = RecoveryStemOfName(lowered);
    return !stem.empty() && SameLetters(stem, name);
}

SetFileName NameOfSetFile(std::string_view path) {
    SetFileName named;
    named.path = path;
    named.folder = DirectoryPart(path);
    named.name = FileNamePart(path);
    const std::string_view name = named.name;
    // Order matters: the manifest test comes before the list tests, or its ".sha256" would read as
    // a Sha256 list. Recovery and piece names are tried before the checksum and numbered forms.
    // The first test that matches fixes the kind, and a name that no test matches stays Other.
    if (IsManifestName(name)) {
        named.kind = SetFileKind::Manifest;
        named.stem = name.substr(0, name.size() - kManifestExtension.size());
    } else if (std::string stem = RecoveryStemOfName(name); !stem.empty()) {
        named.kind = SetFileKind::Recovery;
        named.stem = std::move(stem);
    } else if ((named.piece = ParsePieceName(name))) {
        named.kind = SetFileKind::Piece;
        named.stem = named.piece->stem;
    } else if (ReadListName(name, named)) {
        named.kind = SetFileKind::ChecksumList;
    } else if (IsOtherListName(name)) {
        named.kind = SetFileKind::OtherChecksumFile;
    } else if ((named.numbered = ParseNumberedName(name))) {
        named.kind = SetFileKind::NumberedPiece;
    }
    return named;
}

}  // namespace tavrin
