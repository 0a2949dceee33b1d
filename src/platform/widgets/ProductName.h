#pragma once

#include <QString>

// The product's name as a desktop shows it: the title of every box and
// dialog of the player.
inline const QString ProductName = QStringLiteral("Толву.Плеер");
