#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the fuzz targets: each defines LLVMFuzzerTestOneInput, which libFuzzer drives in
// the fuzzing build and replaymain.cpp drives over the stored corpus in the normal build.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fuzz {

// The application object some Qt classes expect; created on first use, lives until exit.
inline void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "lumara-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A private folder for targets that read files; removed at exit.
inline QString scratchDir()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir.path();
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// An oracle failure: stops the run so libFuzzer keeps the input and ctest sees the abort.
[[noreturn]] inline void fail(const char *what, const QString &detail = QString())
{
    const QByteArray shown = detail.toUtf8(); // may hold NUL bytes: written whole
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fwrite(shown.constData(), 1, size_t(shown.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

inline void check(bool ok, const char *what, const QString &detail = QString())
{
    if (!ok)
        fail(what, detail);
}

} // namespace fuzz
