#pragma once
// Files of the emulated machine read and written by their Windows path, for
// the fixtures of the maintenance programs' tests.

#include "maintlib/UTools.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace tlm::test {

// Writes the file, making its folders; fails the running test when it cannot.
inline void writeMachineFile(const QString &windowsPath, const QByteArray &content)
{
    const QString native = maint::NativePath(windowsPath);
    QVERIFY2(!native.isEmpty(), qPrintable(windowsPath));
    QDir().mkpath(QFileInfo(native).absolutePath());
    QFile f(native);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The file's bytes, empty when it cannot be read.
inline QByteArray readMachineFile(const QString &windowsPath)
{
    QFile f(maint::NativePath(windowsPath));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tlm::test
