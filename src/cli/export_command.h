// The "export" command of qmw, under which each export format registers its own sub-command.
#pragma once

#include <cstdint>
#include <string>

namespace CLI {
class App;
}

namespace qm {

// The command "export" of app, made (needing one sub-command) the first time it is asked for.
CLI::App* export_command(CLI::App& app);

// The export list's scope for a --scope name: "space", "within", "path", else the whole
// document.
int16_t export_scope(const std::string& name);

}  // namespace qm
