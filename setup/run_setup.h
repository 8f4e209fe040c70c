#pragma once

struct CommandLine;

// `--setup`: the adult's window on its own, with the game's other options
// filled in; no game starts. Runs the application object main() made, in
// the look main() gave it.
int RunSetup(const CommandLine &line);
