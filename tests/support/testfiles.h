#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reading and writing for the tests.

// Replaces the file's contents; a failure fails the running test.
void writeFile(const QString &path, const QByteArray &bytes);
// The file's contents, or "<unreadable>" when it cannot be read.
QByteArray readFile(const QString &path);
