#pragma once

#include <QString>

// Pieces of the play-entry sequence that need no window.

// "Длительность hh:mm:ss" of a duration in milliseconds; a field of one
// digit gets a leading zero, hours are not wrapped.
QString DurationTextOf(qint64 ms);

// The file name of an entry without its extension; every occurrence of the
// extension (any letter case) goes.
QString TitleOf(const QString &entry);

// True when the entry is a web address: its first five characters are
// exactly "http:".
bool IsWebAddress(const QString &entry);
