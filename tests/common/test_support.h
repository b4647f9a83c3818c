// Helpers shared by the test executables.
#pragma once

#include <QString>

namespace TestSupport {

// The private folder that stands in for HOME during the run.
QString homeDir();

// A fresh, empty folder below the private HOME, removed at exit.
QString makeTempDir(const QString &prefix = QStringLiteral("t"));

// The CPU seconds the calling thread has used: for bounds on work that a loaded machine would
// stretch on the wall clock.
double threadCpuSeconds();

} // namespace TestSupport
