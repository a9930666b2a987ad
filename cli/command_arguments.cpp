#include "cli/command_arguments.h"

#include "ops/files/path_rules.h"
#include "ops/text/integer_text.h"

namespace tavrin {

SizeArgument ReadSizeArgument(std::string_view text) {
    static constexpr struct {
        std::string_view letters;
        SizeUnit unit;
    } kUnits[] = {
        {"Kk", SizeUnit::Kilobytes}, {"Mm", SizeUnit::Megabytes}, {"Gg", SizeUnit::Gigabytes}};
    if (!text.empty()) {
        for (const auto& [letters, unit] : kUnits) {
            if (letters.find(text.back()) != std::string_view::npos) {
                return {std::string(text.substr(0, text.size() - 1)), unit};
            }
        }
    }
    return {std::string(text), SizeUnit::Bytes};
}

std::optional<std::int32_t> ReadLinesArgument(std::string_view text) {
    return ParseInt32(text);
}

std::optional<int> ReadPercentArgument(std::string_view text) {
    if (text.ends_with('%')) text.remove_suffix(1);
    if (text.empty() || text.size() > 3 || !IsAllDigits(text)) return std::nullopt;
    const int percent = std::stoi(std::string(text));
    if (percent < 1 || percent > 100) return std::nullopt;
    return percent;
}

std::string DefaultOutputDir(std::string_view inputPath) {
    const std::string folder = DirectoryPart(AbsolutePath(inputPath));
    if (folder.empty()) return {};  // no input at all: the request refuses it first
    return WithTrailingDelimiter(folder);
}

}  // namespace tavrin
