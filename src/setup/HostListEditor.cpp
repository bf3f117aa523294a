#include "setup/HostListEditor.h"

#include "store/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace kox {

QString HostListEditor::itemText(const HostEntry &entry) {
    return entry.Host + QStringLiteral(" <> ") + entry.Description;
}

bool HostListEditor::isStorable(const QString &text) {
    return !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\r')) &&
           !text.contains(QLatin1Char('\n'));
}

bool HostListEditor::fitsHostBox(const QString &text) {
    return text.size() <= (text.contains(QLatin1Char(':')) ? kAddressBoxChars : kHostBoxChars);
}

HostListing HostListEditor::list() const {
    HostListing listing;
    const auto entries = ReadHostFile(m_settings.HostFile);
    if (!entries) {
        return listing;
    }
    listing.opened = true;
    for (const HostEntry &entry : *entries) {
        listing.items << itemText(entry);
    }
    return listing;
}

HostListEditor::AddOutcome HostListEditor::add(const QString &host, const QString &description) {
    const QString korvane = QStringLiteral("Korvane");
    if (host.trimmed().isEmpty()) {
        return {AddResult::NoHost, QStringLiteral("*** Please enter a Host Name or IP Address ***"), korvane};
    }
    if (!isStorable(host)) {
        return {AddResult::HostNotStorable,
                QStringLiteral("A Host Name or IP Address cannot contain a double quotation mark or a "
                               "line break."),
                korvane};
    }
    if (!isStorable(description)) {
        return {AddResult::DescriptionNotStorable,
                QStringLiteral("A Host Description cannot contain a double quotation mark or a line "
                               "break."),
                korvane};
    }
    // The host file's reader leaves out longer entries, so none is written.
    if (host.size() > kMaxHostChars) {
        return {
            AddResult::HostNotStorable,
            QStringLiteral("A Host Name or IP Address can have at most %1 characters.").arg(kMaxHostChars),
            korvane};
    }
    if (description.size() > kMaxDescriptionChars) {
        return {
            AddResult::DescriptionNotStorable,
            QStringLiteral("A Host Description can have at most %1 characters.").arg(kMaxDescriptionChars),
            korvane};
    }
    if (const auto entries = ReadHostFile(m_settings.HostFile)) {
        for (const HostEntry &entry : *entries) {
            if (entry.Host == host) {
                return {AddResult::Duplicate,
                        QStringLiteral("ERROR: This Host is already listed in the 'Host List'."),
                        m_settings.HostFile};
            }
        }
    }
    const HostEntry entry{host, description.isEmpty() ? QStringLiteral(".") : description};
    if (!AppendHostEntry(m_settings.HostFile, entry)) {
        return {AddResult::NotWritten,
                QStringLiteral("The Host could not be added: the Host file %1 cannot be written.")
                    .arg(m_settings.HostFile),
                korvane};
    }
    return {};
}

QString HostListEditor::notWrittenMessage(const QString &what) const {
    return QStringLiteral("The Host could not be %1: the Host file %2 cannot be written.")
        .arg(what, m_settings.HostFile);
}

HostListEditor::EditResult HostListEditor::edit(const std::function<bool(QList<HostEntry> &)> &change) {
    bool reached = false;
    bool accepted = false;
    const auto run = [&](QList<HostEntry> &entries) {
        reached = true;
        accepted = change(entries);
        return accepted;
    };
    if (EditHostFile(m_settings.HostFile, run)) {
        return EditResult::Done;
    }
    if (reached) {
        return accepted ? EditResult::NotWritten : EditResult::Declined;
    }
    // The entries were never read: either the file cannot be read, or another
    // writer holds it and it is only the write that was refused.
    return ReadHostFile(m_settings.HostFile) ? EditResult::NotWritten : EditResult::NotRead;
}

HostListEditor::DeleteOutcome HostListEditor::remove(const QString &item) {
    const auto dropItem = [&item](QList<HostEntry> &entries) {
        entries.removeIf([&item](const HostEntry &entry) { return itemText(entry) == item; });
        return true;
    };
    switch (edit(dropItem)) {
        case EditResult::Done: return {};
        case EditResult::NotWritten:
            return {DeleteResult::NotWritten, notWrittenMessage(QStringLiteral("deleted")),
                    QStringLiteral("Korvane")};
        case EditResult::Declined:
        case EditResult::NotRead: break;
    }
    return {DeleteResult::NotRead, {}, {}};
}

HostListEditor::MoveOutcome HostListEditor::moveUp(int position) {
    if (position == 0) {
        return {};
    }
    if (position < 0) {
        return {MoveResult::RefreshOnly, {}, {}};
    }
    return exchange(position - 1, position);
}

HostListEditor::MoveOutcome HostListEditor::moveDown(int position, int listCount) {
    if (listCount <= 0 || position == listCount - 1) {
        return {};
    }
    if (position < 0) {
        return {MoveResult::RefreshOnly, {}, {}};
    }
    return exchange(position, position + 1);
}

HostListEditor::MoveOutcome HostListEditor::exchange(int first, int second) {
    const auto swap = [&](QList<HostEntry> &entries) {
        // The file may have been edited by hand since the list was shown.
        if (second >= entries.size()) {
            return false;
        }
        entries.swapItemsAt(first, second);
        return true;
    };
    switch (edit(swap)) {
        case EditResult::Done: return {MoveResult::Moved, {}, {}};
        case EditResult::NotWritten:
            return {MoveResult::NotWritten, notWrittenMessage(QStringLiteral("moved")),
                    QStringLiteral("Korvane")};
        case EditResult::Declined:
        case EditResult::NotRead: break;
    }
    return {};
}

void HostListEditor::select(const QString &path) {
    WriteHostFileSetting(m_settings, path);
}

QString HostListEditor::createNew(const QString &path) {
    if (!CreateEmptyHostFile(path)) {
        return QStringLiteral("The Host file %1 could not be created.").arg(path);
    }
    WriteHostFileSetting(m_settings, path);
    return {};
}

HostListEditor::CopyOutcome HostListEditor::saveAs(const QString &path) {
    // The copy deletes its target first, so another spelling of the current
    // file's path (a link, "..", a relative path) must be refused as well.
    std::error_code error;
    const bool same =
        path == m_settings.HostFile ||
        QDir::cleanPath(QFileInfo(path).absoluteFilePath()) ==
            QDir::cleanPath(QFileInfo(m_settings.HostFile).absoluteFilePath()) ||
        std::filesystem::equivalent(path.toStdString(), m_settings.HostFile.toStdString(), error);
    if (same) {
        return {false, path + QStringLiteral(" is your current Hostfile. Please select a different name")};
    }
    if (!CopyHostFile(m_settings.HostFile, path)) {
        return {false, QStringLiteral("The Host file could not be copied to %1.").arg(path)};
    }
    return {true, {}};
}

}  // namespace kox
