#pragma once

// The window part of the program, a library of its own beside the modules: the command line
// runs without it and so without loading Qt's window libraries. It exports one function,
// `KegloriaWindowMain` (its name below), that runs the window and returns the exit code.
using WindowMainFunction = int (*)(int& argc, char** argv);
inline constexpr char WindowMainName[] = "KegloriaWindowMain";
