/*
 * Turns another tool's checksum list into a ChecksumList. ReadChecksumList hands the path and kind
 * to a ListReader, whose Read pulls the whole file through ReadListText, splits it with LinesOf
 * and sends each non-blank line to the parser for its kind. Every parser checks the digest through
 * ReadDigest and hands a name to Take, which fills the entries map. A ".crc" instead gathers
 * key=value pairs in keys_ until FinishCrc builds the whole-file line after the last line. The
 * first problem any line reports becomes a ManifestError with its line number; ListNamesAny reads
 * the same bounded text but only looks for names.
 */
#include "ops/checksums/checksum_list.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"

namespace tavrin {
namespace {

// A list holds a line a file; anything far larger is no list a tool wrote
// beside a set, and is not read into memory.
constexpr std::int64_t kMaxListBytes = std::int64_t{16} << 20;

using Problem = std::optional<std::string>;

// Only space and tab count as blanks, so any other whitespace stays part of a name or a digest.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char Lowercase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Strips spaces and tabs at both ends only; the result views the same text, so it must not outlive
// that text.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Reads no more than the size the file had when opened, and refuses anything above kMaxListBytes
// (16 << 20, 16,777,216 bytes). A read returning zero ends the loop early, and the resize drops
// the unfilled tail, so a file that shrank yields only the bytes it gave.
std::string ReadListText(std::string_view path) {
    InputFile input(path);
    if (input.SizeAtOpen() > kMaxListBytes) {
        throw ManifestError(path, 0, "far too large for a checksum list");
    }
    std::string text(static_cast<std::size_t>(input.SizeAtOpen()), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t got = input.ReadSome(text.data() + done, text.size() - done);
        if (got == 0) break;
        done += got;
    }
    text.resize(done);
    return text;
}

// The lines of a text, each without its CR LF or LF, a byte-order mark
// dropped.
std::vector<std::string_view> LinesOf(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<std::string_view> lines;
    // Worked through, "a\r\nb\n" gives "a" and "b": a final newline adds no empty line, while
    // "a\n\nb" keeps an empty middle line, which Read skips. The views point into text, which must
    // outlive them.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

// One reader per list: the constructor fixes path, kind and digest, and Read may be called only
// once, since it moves list_ out.
class ListReader {
  public:
    ListReader(std::string_view path, ChecksumListKind kind) {
        list_.path = path;
        list_.kind = kind;
        list_.digest = DigestOfList(kind);
    }

    ChecksumList Read() {
        const std::string text = ReadListText(list_.path);
        const std::vector<std::string_view> lines = LinesOf(text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Error line numbers are 1-based and count every line, blank ones included.
            line_ = static_cast<int>(i + 1);
            const std::string_view line = Trimmed(lines[i]);
            if (line.empty()) continue;
            Problem problem;
            // CRC and SFV parsers get the trimmed line.
            switch (list_.kind) {
                case ChecksumListKind::FileManagerCrc:
                    problem = CrcLine(line);
                    break;
                case ChecksumListKind::Sfv:
                    problem = SfvLine(line);
                    break;
                default:
                    // The Md5, Sha1, Sha256 and Sha512 kinds land here with the untrimmed line:
                    // SumsLine strips leading blanks itself, and trailing blanks stay part of the
                    // name.
                    problem = SumsLine(lines[i]);
            }
            if (problem) throw ManifestError(list_.path, line_, *problem);
        }
        // A ".crc" can be judged only as a whole, after every line, since its keys may come in any
        // order.
        if (list_.kind == ChecksumListKind::FileManagerCrc) FinishCrc();
        return std::move(list_);
    }

  private:
    // For example, a SHA-256 list gives "the checksum is not 64 hexadecimal digits, as a SHA-256
    // list holds".
    std::string DigitsProblem() const {
        const DigestKind digest = list_.digest;
        return "the checksum is not " + std::to_string(HexDigitsOf(digest)) +
               " hexadecimal digits, as " + std::string(ListKindText(list_.kind)) + " holds";
    }

    // The length must match the list's digest exactly (8 digits for CRC-32, 40 for SHA-1). The
    // digits are lowercased so they compare equal to Digest::HexDigest's output, and *digest is
    // left untouched when the text fails.
    Problem ReadDigest(std::string_view text, std::string* digest) const {
        if (text.size() != HexDigitsOf(list_.digest) ||
            !std::all_of(text.begin(), text.end(), IsHexDigit)) {
            return DigitsProblem();
        }
        digest->clear();
        for (const char c : text) digest->push_back(Lowercase(c));
        return std::nullopt;
    }

    // A name the list gives, "./" before it dropped: kept only when it is a
    // bare name (beside the list); a place is never used.
    Problem Take(std::string_view name, std::string digest) {
        while (name.starts_with("./")) name.remove_prefix(2);
        if (name.empty()) return "the name is missing";
        // A name holding a place is skipped without a problem, so the rest of the list still reads
        // but vouches for nothing there.
        if (!IsBareFileName(name)) return std::nullopt;
        // The same name twice is accepted when both checksums agree; only a differing second
        // checksum fails.
        const auto [at, added] = list_.entries.emplace(std::string(name), digest);
        if (!added && at->second != digest) {
            return "\"" + std::string(name) + "\" is listed twice, with different checksums";
        }
        return std::nullopt;
    }

    Problem SumsLine(std::string_view line);
    Problem SumsTagLine(std::string_view line, bool escaped);
    Problem SfvLine(std::string_view line);
    Problem CrcLine(std::string_view line);
    void FinishCrc();

    ChecksumList list_;
    int line_ = 0;
    std::map<std::string, std::string> keys_;  // a ".crc"'s, lowercase keys
};

// sha256sum's escapes: "\\", "\n" and "\r"; nothing for any other.
std::optional<std::string> Unescaped(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            name += text[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, so the whole name fails.
        if (++i == text.size()) return std::nullopt;
        if (text[i] == '\\') {
            name += '\\';
        } else if (text[i] == 'n') {
            name += '\n';
        } else if (text[i] == 'r') {
            name += '\r';
        } else {
            return std::nullopt;
        }
    }
    return name;
}

// "<hex>  <name>", "<hex> *<name>" or "<hex> <name>", the name escaped
// when the line starts with "\"; or a BSD tag line; "#" opens a comment.
Problem ListReader::SumsLine(std::string_view line) {
    // Read skips blank lines, so the trimmed line always has a first character, and so does line
    // once its leading blanks are gone.
    if (Trimmed(line).front() == '#') return std::nullopt;
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    // A leading backslash marks an escaped name; it is removed before the digest is read.
    const bool escaped = line.front() == '\\';
    if (escaped) line.remove_prefix(1);
    if (line.empty()) return "not a checksum line";
    // A line not opening with a hex digit can only be a tag line.
    if (!IsHexDigit(line.front())) return SumsTagLine(line, escaped);
    // The digest runs to the first space or tab; e.g. "ab12  x.bin" in an MD5 list fails
    // ReadDigest, since "ab12" is not 32 digits.
    const std::size_t blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos) return "not a checksum line";
    std::string digest;
    if (Problem problem = ReadDigest(line.substr(0, blank), &digest)) return problem;
    std::string_view name = line.substr(blank + 1);
    // Two blanks, or a blank and a mode mark ("*" binary); a single blank also.
    if (!name.empty() && (name.front() == ' ' || name.front() == '*')) name.remove_prefix(1);
    if (name.empty()) return "the name is missing";
    if (!escaped) return Take(name, std::move(digest));
    const std::optional<std::string> plain = Unescaped(name);
    if (!plain) return "the name holds an escape other than \\\\, \\n or \\r";
    return Take(*plain, std::move(digest));
}

// "<ALGORITHM> (<name>) = <hex>", as "sha256sum --tag" and BSD's tools
// write it; the algorithm must be the list's.
Problem ListReader::SumsTagLine(std::string_view line, bool escaped) {
    static constexpr std::pair<DigestKind, std::string_view> kTags[] = {
        {DigestKind::Md5, "MD5"},
        {DigestKind::Sha1, "SHA1"},
        {DigestKind::Sha256, "SHA256"},
        {DigestKind::Sha512, "SHA512"},
    };
    // The first " (" and the last ") = " bound the name, so a name holding either still parses.
    // For example, "MD5 () = ..." puts close at open + 2, an empty name, which Take reports as
    // missing.
    const std::size_t open = line.find(" (");
    const std::size_t close = line.rfind(") = ");
    if (open == std::string_view::npos || close == std::string_view::npos || close < open + 2) {
        return "not a checksum line";
    }
    const std::string_view tag = line.substr(0, open);
    const auto known = std::find_if(std::begin(kTags), std::end(kTags),
                                    [&](const auto& t) { return t.second == tag; });
    if (known == std::end(kTags)) return "not a checksum line";
    // A known algorithm of another kind is reported rather than read, e.g. "a line of SHA1 in a
    // SHA-256 list".
    if (known->first != list_.digest) {
        return "a line of " + std::string(tag) + " in " + std::string(ListKindText(list_.kind));
    }
    std::string digest;
    if (Problem problem = ReadDigest(Trimmed(line.substr(close + 4)), &digest)) return problem;
    const std::string_view name = line.substr(open + 2, close - open - 2);
    if (!escaped) return Take(name, std::move(digest));
    const std::optional<std::string> plain = Unescaped(name);
    if (!plain) return "the name holds an escape other than \\\\, \\n or \\r";
    return Take(*plain, std::move(digest));
}

// "<name> <8 hex digits>", the name possibly holding blanks; ";" opens a
// comment.
Problem ListReader::SfvLine(std::string_view line) {
    // The line arrives trimmed, so a comment mark must be its first character, and the last blank
    // found lies before the digest.
    if (line.front() == ';') return std::nullopt;
    // Splitting at the last blank lets names hold blanks: "my file.bin 1a2b3c4d" gives the name
    // "my file.bin" and the digest "1a2b3c4d".
    const std::size_t blank = line.find_last_of(" \t");
    if (blank == std::string_view::npos) return "not a line of a name and its CRC-32";
    std::string digest;
    if (Problem problem = ReadDigest(line.substr(blank + 1), &digest)) return problem;
    return Take(Trimmed(line.substr(0, blank)), std::move(digest));
}

// "<key>=<value>"; only "filename", "size" and "crc32" count, each once.
Problem ListReader::CrcLine(std::string_view line) {
    const std::size_t equals = line.find('=');
    // The line arrives trimmed, so "=" at position 0 means an empty key.
    if (equals == std::string_view::npos || equals == 0) return "not a \"key=value\" line";
    std::string key;
    for (const char c : Trimmed(line.substr(0, equals))) key.push_back(Lowercase(c));
    // Keys are lowercased, and every key, known or not, may appear only once; FinishCrc reads only
    // filename, crc32 and size.
    if (!keys_.emplace(key, std::string(Trimmed(line.substr(equals + 1)))).second) {
        return "\"" + key + "=\" is given twice";
    }
    return std::nullopt;
}

void ListReader::FinishCrc() {
    for (const char* key : {"filename", "crc32"}) {
        if (keys_.count(key) == 0) {
            throw ManifestError(list_.path, 0, "no \"" + std::string(key) + "=\" line");
        }
    }
    ManifestLine whole;
    whole.name = keys_["filename"];
    if (Problem problem = ReadDigest(keys_["crc32"], &whole.digest)) {
        throw ManifestError(list_.path, 0, "crc32=: " + *problem);
    }
    if (whole.name.empty()) throw ManifestError(list_.path, 0, "filename=: the name is missing");
    if (const auto size = keys_.find("size"); size != keys_.end()) {
        const std::string& digits = size->second;
        // At most 18 digits keeps the value below 10^18, well within int64_t, so stoll cannot
        // overflow; a sign, a blank or an empty value is refused.
        if (digits.empty() || digits.size() > 18 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            throw ManifestError(list_.path, 0, "size=: not a number of bytes");
        }
        list_.size = std::stoll(digits);
    }
    // whole is set only after every check has passed; a ".crc" never calls Take, so its entries
    // map stays empty.
    list_.whole = std::move(whole);
}

}  // namespace

// Both CRC kinds hold CRC-32; the return after the switch is reached only for a value outside the
// enumerators.
DigestKind DigestOfList(ChecksumListKind kind) {
    switch (kind) {
        case ChecksumListKind::FileManagerCrc:
        case ChecksumListKind::Sfv:
            return DigestKind::Crc32;
        case ChecksumListKind::Md5:
            return DigestKind::Md5;
        case ChecksumListKind::Sha1:
            return DigestKind::Sha1;
        case ChecksumListKind::Sha256:
            return DigestKind::Sha256;
        case ChecksumListKind::Sha512:
            return DigestKind::Sha512;
    }
    return DigestKind::Sha256;
}

std::string_view ListKindText(ChecksumListKind kind) {
    switch (kind) {
        case ChecksumListKind::FileManagerCrc:
            return "a CRC-32 file";
        case ChecksumListKind::Sfv:
            return "an SFV list";
        case ChecksumListKind::Md5:
            return "an MD5 list";
        case ChecksumListKind::Sha1:
            return "a SHA-1 list";
        case ChecksumListKind::Sha256:
            return "a SHA-256 list";
        case ChecksumListKind::Sha512:
            return "a SHA-512 list";
    }
    return "a checksum list";
}

ChecksumList ReadChecksumList(std::string_view path, ChecksumListKind kind) {
    return ListReader(path, kind).Read();
}

// Parses no kind. Each line is split into words at blanks, "*", "(", ")" and "=", and each word is
// cut to what follows its last "/" or "\". The first word wanted accepts returns true; e.g.
// "SHA256 (dir/a.bin) = ff00" offers "SHA256", "a.bin" and "ff00".
bool ListNamesAny(std::string_view path, const std::function<bool(std::string_view)>& wanted) {
    const std::string text = ReadListText(path);
    for (std::string_view line : LinesOf(text)) {
        while (!line.empty()) {
            const std::size_t start = line.find_first_not_of(" \t*()=");
            if (start == std::string_view::npos) break;
            line.remove_prefix(start);
            const std::size_t end = line.find_first_of(" \t*()=");
            std::string_view word = line.substr(0, end);
            // The rest keeps its leading delimiter, which the next find_first_not_of skips.
            line = end == std::string_view::npos ? std::string_view() : line.substr(end);
            const std::size_t delimiter = word.find_last_of("/\\");
            if (delimiter != std::string_view::npos) word.remove_prefix(delimiter + 1);
            if (!word.empty() && wanted(word)) return true;
        }
    }
    return false;
}

}  // namespace tavrin
