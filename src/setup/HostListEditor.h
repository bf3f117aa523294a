#pragma once

#include "store/HostFile.h"
#include "store/MonitorSettings.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kox {

// The host list as the Setup dialog shows it.
struct HostListing {
    bool opened = false;  // false when the host file could not be read
    QStringList items;    // "host <> description", in file order
    int count() const { return static_cast<int>(items.size()); }
};

// The host-list commands of the Setup dialog. Each works on the current host
// file (MonitorSettings::HostFile) and changes it at once; the dialog reloads
// its list afterwards.
class HostListEditor {
public:
    explicit HostListEditor(MonitorSettings &settings) : m_settings(settings) {}

    static QString itemText(const HostEntry &entry);
    // Host names and descriptions are stored between double quotation marks,
    // one entry a line, so these characters cannot be part of them.
    static bool isStorable(const QString &text);
    // What the host box takes as typed: 50 characters, as it always has; a
    // text with a ":" can only be an IPv6 address, which with brackets and a
    // zone ("[ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255%enp0s31f6]" and
    // longer interface names) needs up to 63.
    static constexpr qsizetype kHostBoxChars = 50;
    static constexpr qsizetype kAddressBoxChars = 63;
    static bool fitsHostBox(const QString &text);

    HostListing list() const;

    enum class AddResult { Added, NoHost, HostNotStorable, DescriptionNotStorable, Duplicate, NotWritten };
    struct AddOutcome {
        AddResult result = AddResult::Added;
        QString message;  // empty when added
        QString title;    // message box title; empty for the program's name
    };
    // Appends the host unless it is empty, cannot be stored or is listed already
    // (exact comparison of the host; a host file that cannot be read skips it).
    AddOutcome add(const QString &host, const QString &description);

    // A delete or move that found the host file readable but could not write
    // it (another instance holds it, the disk is full) changes nothing and says
    // so in `message`, shown in a box titled `title`.
    enum class DeleteResult { Deleted, NotRead, NotWritten };
    struct DeleteOutcome {
        DeleteResult result = DeleteResult::Deleted;
        QString message;  // empty unless not written
        QString title;
    };
    // Drops every entry whose item text equals `item`. A host file that cannot
    // be read is left alone.
    DeleteOutcome remove(const QString &item);

    enum class MoveResult { Nothing, RefreshOnly, Moved, NotWritten };
    struct MoveOutcome {
        MoveResult result = MoveResult::Nothing;
        QString message;  // empty unless not written
        QString title;
    };
    // Exchanges the entry at `position` (counted from 0; -1 for no selection)
    // with its neighbour above / below. `listCount` is the number of items the
    // dialog shows.
    MoveOutcome moveUp(int position);
    MoveOutcome moveDown(int position, int listCount);

    // Makes `path` the current host file and writes it to the settings file.
    void select(const QString &path);
    // Creates `path` when missing (an existing file keeps its content), then
    // selects it. A file that cannot be created is not selected; the message says so.
    QString createNew(const QString &path);

    struct CopyOutcome {
        bool copied = false;
        QString message;  // why nothing was copied
    };
    // Copies the current host file to `path`; the current file stays selected.
    CopyOutcome saveAs(const QString &path);

private:
    enum class EditResult { Done, Declined, NotRead, NotWritten };
    // Reads the host file, lets `change` change the entries and rewrites the file.
    EditResult edit(const std::function<bool(QList<HostEntry> &)> &change);
    MoveOutcome exchange(int first, int second);
    QString notWrittenMessage(const QString &what) const;

    MonitorSettings &m_settings;
};

}  // namespace kox
