#pragma once

#include <QString>

// The user's home directory: HOME, or when that is unset or empty, the home
// directory of the current user's entry in the password database. Empty when
// neither gives one.
QString HomeDir();

// True when something that is not a directory exists at the path, symbolic
// links followed: a dangling link is no file.
bool FileExists(const QString &path);
