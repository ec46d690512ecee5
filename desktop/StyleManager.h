#pragma once

#include <QString>

class Dialogs;

// Visual styles carried in the program as style sheets under ":/styles/<name>.qss".
namespace StyleManager {

// Applies the style; when it cannot be loaded, says so in an error dialog and leaves the
// default look. Returns whether the style was applied.
bool TrySetStyle(const QString &name, Dialogs &dialogs);

} // namespace StyleManager
