#include "entries_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

EntriesFolder::EntriesFolder(QString path)
    : m_path(std::move(path))
{
}

QList<EntriesFolder::Entry> EntriesFolder::ChildEntries() const
{
    QList<Entry> entries;
    const QDir folder(m_path);
    for (const QString &name : folder.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
        const std::optional<ReadMenuEntry> read = Read(name);
        if (read && read->child)
            entries.append({name, *read});
    }
    return entries;
}

std::optional<ReadMenuEntry> EntriesFolder::Read(const QString &fileName) const
{
    QFile file(QDir(m_path).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ReadMenuEntryText(QString::fromUtf8(file.readAll()));
}

QString EntriesFolder::Write(const QString &fileName, const QString &text) const
{
    if (!QDir().mkpath(m_path) || !QFileInfo(m_path).isDir())
        return QStringLiteral("Non riesco a creare la cartella dei programmi %1: non è stato scritto nulla.")
            .arg(m_path);
    // Written beside the entry, then put in its place: the menu never sees
    // half an entry, and a failure leaves the old one as it was.
    // Unbuffered: a write cut short, as on a full disk, shows here. Buffered,
    // Qt 6.4 takes the part of its buffer that fitted as written, and
    // commit() puts half an entry in place.
    QSaveFile file(QDir(m_path).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("Non riesco a scrivere nella cartella %1 (%2): non è stato scritto nulla.")
            .arg(m_path, file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (const qint64 written = file.write(bytes); written != bytes.size())
        return QStringLiteral("Non riesco a salvare %1: il disco è pieno o non accetta file così grandi "
                              "(%2 byte su %3). Non è stato scritto nulla.")
            .arg(fileName)
            .arg(std::max<qint64>(written, 0))
            .arg(bytes.size());
    if (!file.commit())
        return QStringLiteral("Non riesco a salvare %1 (%2): non è stato scritto nulla.")
            .arg(fileName, file.errorString());
    return {};
}

QString EntriesFolder::Remove(const QString &fileName) const
{
    QFile file(QDir(m_path).filePath(fileName));
    if (!file.remove())
        return QStringLiteral("Non riesco a eliminare %1 (%2).").arg(fileName, file.errorString());
    return {};
}
