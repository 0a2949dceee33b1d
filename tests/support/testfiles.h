#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reading and writing for the tests.

// Replaces the file's contents; a failure fails the running test.
void writeFile(const QString &path, const QByteArray &bytes);
// The file's contents, or "<unreadable>" when it cannot be read.
QByteArray readFile(const QString &path);

// A literal's bytes, NUL bytes included.
template <qsizetype N>
QByteArray bytes(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

// size bytes of junk, the same for the same seed.
QByteArray randomBytes(qsizetype size, quint32 seed);
