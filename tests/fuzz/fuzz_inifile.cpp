// Takes any bytes as a settings file and as writes to it: each write either is refused or reads
// back as written, and leaves every other key reading as before.
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Probe
{
    QString section;
    QString key;
};

[[noreturn]] void mismatch(const char *what, const Probe &probe, const QString &got, const QString &expected)
{
    std::fprintf(stderr, "settings file: %s [%s] %s: got '%s', expected '%s'\n", what,
                 qPrintable(probe.section), qPrintable(probe.key), qPrintable(got), qPrintable(expected));
    std::abort();
}

// The keys of the file as a reader would look for them: a line with '=' under the last header.
std::vector<Probe> probesOf(const QString &text)
{
    std::vector<Probe> probes;
    QString section;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            section = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0) {
            probes.push_back({section, line.left(eq).trimmed()});
        }
    }
    return probes;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

// The input: the file's bytes, then after a 0xFF byte the writes, each "section\tkey\tvalue" and
// separated by a further 0xFF.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\xFF');
    static QTemporaryDir dir;
    const QString path = dir.filePath(u"fuzz.ini"_s);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(parts.front()) != parts.front().size())
            std::abort();
    }
    std::vector<Probe> probes = probesOf(TextCodec::decode(parts.front()).text);
    IniFile ini(path);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringList fields = QString::fromUtf8(parts[i]).split(u'\t');
        if (fields.size() != 3)
            continue;
        const Probe written{fields[0], fields[1]};
        std::vector<std::pair<Probe, QString>> before;
        for (const Probe &probe : probes) {
            if (!(sameName(probe.section, written.section) && sameName(probe.key, written.key)))
                before.emplace_back(probe, ini.readString(probe.section, probe.key, u"<missing>"_s));
        }
        try {
            ini.writeString(written.section, written.key, fields[2]);
        } catch (const IniWriteError &) {
            continue;
        }
        const QString got = ini.readString(written.section, written.key, u"<missing>"_s);
        if (got != fields[2])
            mismatch("the written key reads back other text", written, got, fields[2]);
        for (const auto &[probe, value] : before) {
            const QString now = ini.readString(probe.section, probe.key, u"<missing>"_s);
            if (now != value)
                mismatch("another key changed", probe, now, value);
        }
        probes.push_back(written);
    }
    return 0;
}
