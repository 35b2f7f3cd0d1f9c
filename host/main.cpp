// tavhost [--check-handles] [--library PATH] [script | -]
// tavhost --version
// tavhost --help
#include <fstream>
#include <iostream>
#include <string>

#include "loader.h"
#include "runtime.h"
#include "shell.h"

namespace {

const char UsageLines[] =
    "usage: tavhost [--check-handles] [--library PATH] [script | -]\n"
    "       tavhost --version\n"
    "       tavhost --help\n";

// Exit status 2 also stands for a library that does not load and a script that does not open.
int Usage() {
    std::cerr << UsageLines;
    return 2;
}

// Asked for, the usage is the answer, not a complaint: standard output, and success.
int Help() {
    std::cout << UsageLines
              << "Runs the script one statement a line; with - or no script, standard input.\n"
                 "  --check-handles  report each memory block a command leaves behind, and exit 1\n"
                 "  --library PATH   load this library instead of the one beside tavhost\n"
                 "  --version        print the version and exit\n"
                 "The statements are described in docs/host.md.\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool checkHandles = false;
    std::string libraryPath = tavhost::Library::DefaultPath();
    std::string script = "-";
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // This and --help count only as the sole argument; beside others they fall through to the
        // usage error.
        if (arg == "--version" && argc == 2) {
            std::cout << "tavhost " << TAVHOST_VERSION << '\n';
            return 0;
        }
        if (arg == "--help" && argc == 2) return Help();
        if (arg == "--check-handles") {
            checkHandles = true;
        } else if (arg == "--library") {
            // The next argument is taken as the path whatever it looks like, even if it starts
            // with two dashes.
            if (++i >= argc) return Usage();
            libraryPath = argv[i];
        } else if (!haveScript && (arg == "-" || arg.rfind("--", 0) != 0)) {
            // Only two leading dashes mark an option, so "-x" is a script name. A second script is
            // a usage error.
            script = arg;
            haveScript = true;
        } else {
            return Usage();
        }
    }

    // Declared before the runtime and the shell so that it is destroyed after them: the runtime is
    // given a pointer into this library, which the destructor unloads.
    tavhost::Library library;
    std::string error;
    if (!library.load(libraryPath, error)) {
        std::cerr << "tavhost: " << error << '\n';
        return 2;
    }

    std::ifstream file;
    if (script != "-") {
        // Binary mode leaves CR LF untranslated; the lexer skips a CR outside quotes as it does a
        // space.
        file.open(script, std::ios::binary);
        if (!file) {
            std::cerr << "tavhost: cannot open " << script << '\n';
            return 2;
        }
    }

    tavhost::Runtime runtime(library.dispatch());
    tavhost::Shell shell(runtime, std::cout, std::cerr, checkHandles);
    shell.run(script == "-" ? std::cin : file);
    return shell.exitStatus();
}
