#pragma once

#include <string>
#include <string_view>

namespace korvo::util {

class TSistema;

// Replaces the installed copy of a companion program (`generalFolder` + `nome`)
// by an update copy dropped beside the running executable (`systemFolder` +
// `nome`), the way the backup program is updated:
//  1. when the update copy exists: delete the installed copy + ".old"; end
//     every running process of that program name; rename the installed copy
//     to + ".old" and the update copy to the installed copy; where nothing is
//     installed, delete the update copy instead;
//  2. start the installed copy again if a process of it was running;
//  3. delete the + ".old" copy.
// On any failure (a rename that does not happen, a start that fails) the
// ".old" copy is renamed back over the installed copy and started. Nothing
// is ever raised. When both folders are the same there is no separate update
// copy and nothing is done. `sistema` finds and ends the processes.
void atualizarPrograma(const TSistema& sistema, const std::string& generalFolder, const std::string& systemFolder,
                       std::string_view nome) noexcept;

}  // namespace korvo::util
