#pragma once

#include <QString>

#include <functional>

// The operating-system description "name version (Version a.b.c)" built from
// the contents of /etc/os-release (a null string when the file is missing)
// and the kernel's version and release fields as uname() reports them.
QString OSVersionText(const QString &osReleaseContents, const QString &kernelVersion,
                      const QString &kernelRelease);

// The description of the system this program runs on, gathered once per run.
QString OSVersion();

// A uniformly drawn integer in [0, bound); 0 when bound is 0 or less. The
// generator is seeded once per run.
int RandomInt(int bound);

// Replaces the generator (tests make the draw deterministic); an empty
// function restores it.
void SetRandomSource(std::function<int(int)> source);
