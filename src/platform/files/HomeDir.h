#pragma once

#include <QString>

// The user's home directory: HOME, or when that is unset or empty, the home
// directory of the current user's entry in the password database. Empty when
// neither gives one.
QString HomeDir();

// The absolute path of a local file named by path: a path that begins with
// "/" as it is, any other taken from the working directory. Empty when path
// can name no file: empty, or holding a NUL character, which would end the
// name early.
QString LocalFilePath(const QString &path);

// True when something that is not a directory exists at the path, symbolic
// links followed: a dangling link is no file. The path is the one that
// LocalFilePath() gives, the one the media engine opens.
bool FileExists(const QString &path);
