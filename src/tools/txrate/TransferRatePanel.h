#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kox {

// The fields of the transfer-rate tab that its commands read and write.
enum class TxRateField {
    Local,    // `txtLocal`: the local directory
    Remote,   // `txtRemote`: the share directory
    Less,     // `txtLess`: the minimum file size in kilobytes
    Great,    // `txtGreat`: the maximum file size in kilobytes
    File,     // `txtFile`: the selected file's name
    Size,     // `txtSize`: its size label
    RateOut,  // `lblOUT`
    RateIn,   // `lblIN`
};

// The transfer-rate tab as its commands see it. The page implements it; tests
// implement it with plain fields.
class TransferRatePanel {
public:
    virtual ~TransferRatePanel() = default;

    virtual QString text(TxRateField field) const = 0;
    virtual void setText(TxRateField field, const QString &text) = 0;

    // `LstFiles`: emptied; one entry added at the end; its entries.
    virtual void clearFiles() = 0;
    virtual void addFile(const QString &name) = 0;
    // Many entries at the end, in their order, in one step where the list can.
    virtual void addFiles(const QStringList &names) {
        for (const QString &name : names) {
            addFile(name);
        }
    }
    virtual int fileCount() const = 0;
    // The list is hidden while Find Files fills it.
    virtual void setFilesHidden(bool hidden) = 0;

    // The busy pointer over the tab.
    virtual void setBusy(bool busy) = 0;
    // While Find Files searches, its button stops the search instead.
    virtual void setSearching(bool searching) = 0;
    // While the test runs, the tab's commands and fields take no input: the
    // test cannot be stopped and reads its fields at its start and its end.
    virtual void setTesting(bool testing) = 0;

    // Parent of the tab's message boxes and file choosers; may be null.
    virtual QWidget *dialogParent() = 0;
};

}  // namespace kox
