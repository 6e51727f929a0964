#pragma once
// The window benchmarks' main window, made as the program makes its own: its program folder holds
// the Halvern library, as the program's does, before FormCreate makes the IP processor that loads it
// (a window made without it warns that nothing is sent or decoded over IP). Then shown.
#include "Require.h"
#include "support/qt/MainWindowFixture.h"

// False, with the benchmark's error, when the window has no program folder of its own (none could
// be made in the temporary folder) or the library could not be put in it; the window is made and
// shown all the same.
inline bool createProgramWindow(benchmark::State &state, MainWindowFixture &program)
{
    const std::filesystem::path &folder = program.folder.path();
    const bool made =
        require(state, std::filesystem::is_directory(folder), "cannot make a temporary program folder") &&
        require(state, program.folder.installHalvern(),
                [&] { return "cannot put the Halvern library in the program folder " + folder.string(); });
    program.window->FormCreate();
    program.window->show();
    return made;
}
