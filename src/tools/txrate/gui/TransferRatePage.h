#pragma once

#include "tools/ToolContext.h"
#include "tools/gui/ToolPage.h"
#include "tools/txrate/TransferRatePanel.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace kox {

class TransferRate;

// The transfer-rate tab of the Tools window ("TX Rate-OX"): the local
// directory and the share with their browse buttons, the size range with its
// two scroll bars, Find Files and the file list, the selected file and its
// size, the two rates, Get TX Rate and Clear. The commands are TransferRate's;
// the page shows what it is told and hands it the fields.
class TransferRatePage : public ToolPage, public TransferRatePanel {
    Q_OBJECT
public:
    explicit TransferRatePage(const ToolContext &context, QWidget *parent = nullptr);
    ~TransferRatePage() override;

    TransferRate &rate() { return m_rate; }

    // TransferRatePanel
    QString text(TxRateField field) const override;
    void setText(TxRateField field, const QString &text) override;
    void clearFiles() override;
    void addFile(const QString &name) override;
    void addFiles(const QStringList &names) override;
    int fileCount() const override;
    void setFilesHidden(bool hidden) override;
    void setBusy(bool busy) override;
    void setSearching(bool searching) override;
    void setTesting(bool testing) override;
    QWidget *dialogParent() override { return this; }

private:
    TransferRate &m_rate;
    QLineEdit *txtLocal;
    QPushButton *cmdFndLFile;
    QLineEdit *txtRemote;
    QPushButton *cmdFndRFile;
    QLineEdit *txtLess;
    QScrollBar *VScroll2;
    QLineEdit *txtGreat;
    QScrollBar *VScroll1;
    QPushButton *cmdGetF;
    QListWidget *LstFiles;
    QLabel *txtFile;
    QLabel *txtSize;
    QLabel *lblOUT;
    QLabel *lblIN;
    QPushButton *cmdTXRate;
    QPushButton *CmdTXClear;
    // The page's control that had the focus when the running test disabled it.
    QPointer<QWidget> m_focusBeforeTest;
};

}  // namespace kox
