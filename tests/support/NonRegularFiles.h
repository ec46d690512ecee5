// What may stand where a reader expects a regular file: each is made at a path, and each must be
// refused with an error that names the path, never waited on or read without end.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace nonregular {

enum class Kind
{
    Fifo,
    Device,
    Folder,
    DanglingLink,
    LinkToItself,
};

// Makes the thing of that kind at path; false when the system would not.
inline bool make(Kind kind, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Kind::Fifo:
        return ::mkfifo(native.constData(), 0600) == 0;
    case Kind::Device:
        // A device that never ends: read without a limit it takes all memory.
        return ::symlink("/dev/zero", native.constData()) == 0;
    case Kind::Folder:
        return QDir().mkdir(path);
    case Kind::DanglingLink:
        return ::symlink(QFile::encodeName(path + QStringLiteral(".gone")).constData(), native.constData()) ==
               0;
    case Kind::LinkToItself:
        return ::symlink(native.constData(), native.constData()) == 0;
    }
    return false;
}

// One row per kind, in the column "kind"; the caller has added that column.
inline void addRows(const char *prefix = "")
{
    const std::pair<const char *, Kind> kinds[] = {
        {"FIFO", Kind::Fifo},
        {"device", Kind::Device},
        {"folder", Kind::Folder},
        {"dangling symlink", Kind::DanglingLink},
        {"symlink to itself", Kind::LinkToItself},
    };
    for (const auto &[name, kind] : kinds)
        QTest::addRow("%s%s", prefix, name) << kind;
}

} // namespace nonregular

Q_DECLARE_METATYPE(nonregular::Kind)
