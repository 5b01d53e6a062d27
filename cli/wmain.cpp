// The program's start on Windows, which hands the arguments over as UTF-16 (linked with
// -municode). They go on as UTF-8, the form the rest of the program works in.
#include <string>
#include <vector>

#include "base/Text.h"
#include "cli/Cli.h"
#include "os/Console.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::u16string wide;
        for (const wchar_t* c = argv[i]; *c != L'\0'; ++c) wide += static_cast<char16_t>(*c);
        args.push_back(solvane::NarrowName(wide));
    }
    return solvane::RunCli(args, solvane::os::StandardOutput(), solvane::os::StandardError(),
                           solvane::os::StandardErrorIsTerminal());
}
