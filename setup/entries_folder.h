#pragma once

#include "menu_entry.h"

#include <QList>
#include <QString>

#include <optional>

// The desktop's applications folder, as the setup window uses it: the
// entries made there, read back; one entry written whole or not at all, or
// removed. Nothing else in the folder is touched. Each failure comes back as
// an Italian sentence for the window, an empty string for none.
class EntriesFolder
{
public:
    explicit EntriesFolder(QString path);

    const QString &Path() const { return m_path; }

    struct Entry
    {
        QString fileName;
        ReadMenuEntry read;
    };
    // The entries made by the setup window, by file name.
    QList<Entry> ChildEntries() const;
    // The entry in `fileName`, if there is such a file.
    std::optional<ReadMenuEntry> Read(const QString &fileName) const;

    QString Write(const QString &fileName, const QString &text) const;
    QString Remove(const QString &fileName) const;

private:
    QString m_path;
};
