// tavrin.exe hands its arguments to tavrin-window.exe as one command line:
// each must come back whole from the system's own parser, as the window
// program reads it.
#define WIN32_LEAN_AND_MEAN
#include "launcher/argument_quoting_windows.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose declarations it uses.
#include <shellapi.h>

#include <string>
#include <vector>

namespace tavrin {
namespace {

std::vector<std::wstring> ParsedBack(const std::vector<std::wstring>& arguments) {
    std::wstring commandLine = QuotedArgument(L"C:\\Program Files\\Tavrin\\tavrin-window.exe");
    for (const std::wstring& argument : arguments) commandLine += L' ' + QuotedArgument(argument);
    int count = 0;
    wchar_t** parsed = ::CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> result;
    for (int i = 1; i < count; ++i) result.emplace_back(parsed[i]);
    ::LocalFree(parsed);
    return result;
}

TEST(ArgumentQuotingTest, EveryArgumentComesBackAsItWas) {
    const std::vector<std::wstring> arguments = {
        L"C:\\data\\movie.avi",
        L"C:\\my files\\a b.bin",
        L"C:\\folder with space\\",     // a trailing backslash before the closing quote
        L"\\\\server\\share\\x y.txt",  // a UNC path
        L"",
        L"tab\there",
        L"say \"hi\"",
        L"back\\\"quote",
        L"ends\\\\",
        L"donn\u00e9es \u4e2d\u6587.txt",
    };
    EXPECT_EQ(ParsedBack(arguments), arguments);
}

TEST(ArgumentQuotingTest, PlainArgumentsStayUnquoted) {
    EXPECT_EQ(QuotedArgument(L"C:\\data\\movie.avi"), L"C:\\data\\movie.avi");
    EXPECT_EQ(QuotedArgument(L"a b"), L"\"a b\"");
}

}  // namespace
}  // namespace tavrin
