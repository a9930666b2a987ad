/*
 * Joins a notice and its remarks with newlines, and splits a final notice back into the remarks
 * after its first line.
 */
#include "ops/base/notice.h"

namespace tavrin {

std::string WithRemarks(std::string_view notice, const std::vector<std::string>& remarks) {
    std::string text(notice);
    for (const std::string& remark : remarks) {
        text += '\n';
        text += remark;
    }
    return text;
}

std::vector<std::string> RemarksOf(std::string_view finalNotice) {
    std::vector<std::string> remarks;
    std::size_t end = finalNotice.find('\n');
    while (end != std::string_view::npos) {
        // "Done.\nA\nB" gives the remarks A and B, and a trailing newline gives one empty remark
        // at the end.
        const std::size_t start = end + 1;
        end = finalNotice.find('\n', start);
        remarks.emplace_back(finalNotice.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start));
    }
    return remarks;
}

}  // namespace tavrin
