#include "setup/gui/SetupHostFileTab.h"

#include "common/Dialogs.h"
#include "common/gui/ControlBuilders.h"
#include "desktop/TextEditorLauncher.h"
#include "setup/HostPathText.h"
#include "store/MonitorSettings.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QValidator>

namespace kox {

namespace {

const QString kHostFileFilter = QStringLiteral("Dat Files (*.DAT)");

// The host box's typing limit (HostListEditor::fitsHostBox); a longer text
// set by the program stays whole.
class HostTypingLimit final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override {
        return HostListEditor::fitsHostBox(input) ? Acceptable : Invalid;
    }
};

}  // namespace

SetupHostFileTab::SetupHostFileTab(MonitorSettings &settings, Services services, QWidget *parent)
    : TabPage({QStringLiteral("Host File"), kKey, QStringLiteral(" Edit and Save Host List / Host Files ")},
              parent),
      m_settings(settings),
      m_services(services) {
    auto *frame = new QGroupBox(QStringLiteral("Host List"), this);
    frame->setObjectName(QStringLiteral("Frame1_1"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    auto *columns = new QHBoxLayout(frame);

    auto *left = new QVBoxLayout;
    LstHost = new QListWidget(frame);
    LstHost->setObjectName(QStringLiteral("LstHost"));
    LstHost->setToolTip(QStringLiteral(" List of Host Devices in the Host File  "));
    LstHost->setSelectionMode(QAbstractItemView::SingleSelection);
    LstHost->setMinimumWidth(260);
    left->addWidget(LstHost, 1);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Number of Host"), frame));
    Label20 = new QLabel(QStringLiteral("0"), frame);
    Label20->setObjectName(QStringLiteral("Label20"));
    countRow->addWidget(Label20);
    countRow->addStretch(1);
    left->addLayout(countRow);
    columns->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *moveRow = new QHBoxLayout;
    CmdAdd = setupButton(frame, QStringLiteral("CmdAdd"), QStringLiteral("&Add Host"),
                         QStringLiteral(" Add a Host Device to the List "));
    CmdDel = setupButton(frame, QStringLiteral("CmdDel"), QStringLiteral("&Delete Host"),
                         QStringLiteral(" Delete a Host Device from the List  "));
    cmUP = setupButton(frame, QStringLiteral("cmUP"), {});
    cmUP->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    cmUP->setAccessibleName(QStringLiteral("Move Up"));
    cmdDown = setupButton(frame, QStringLiteral("cmdDown"), {});
    cmdDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    cmdDown->setAccessibleName(QStringLiteral("Move Down"));
    moveRow->addWidget(CmdAdd);
    moveRow->addWidget(CmdDel);
    moveRow->addWidget(cmUP);
    moveRow->addWidget(cmdDown);
    right->addLayout(moveRow);

    auto *pathLabel = new QLabel(QStringLiteral("Current Host File:"), frame);
    pathLabel->setObjectName(QStringLiteral("Label5"));
    Label3 = new QLabel(frame);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setTextInteractionFlags(Qt::TextSelectableByMouse);
    right->addWidget(pathLabel);
    right->addWidget(Label3);
    auto *note = new QLabel(QStringLiteral("Note: Changes made to the Host list on the left             are "
                                           "written directly to the current Host file"),
                            frame);
    note->setObjectName(QStringLiteral("Label2"));
    note->setWordWrap(true);
    right->addWidget(note);

    cmdOpenHost = setupButton(frame, QStringLiteral("cmdOpenHost"), QStringLiteral("Select Host File"),
                              QStringLiteral(" Select a Different Host File "));
    cmdOpenNew = setupButton(frame, QStringLiteral("cmdOpenNew"), QStringLiteral("Create New Host File"),
                             QStringLiteral(" Create a New Host File "));
    cmdSaveHost = setupButton(frame, QStringLiteral("cmdSaveHost"), QStringLiteral("Save Host File As ..."),
                              QStringLiteral(" Save Current Host File to a  Different Name or Location "));
    HostEdit = setupButton(frame, QStringLiteral("HostEdit"), QStringLiteral("Edit Host File"),
                           QStringLiteral("Opens Host file for editing.  "));
    auto *fileButtons = new QGridLayout;
    fileButtons->addWidget(cmdOpenHost, 0, 0);
    fileButtons->addWidget(cmdOpenNew, 0, 1);
    fileButtons->addWidget(cmdSaveHost, 1, 0);
    fileButtons->addWidget(HostEdit, 1, 1);
    right->addLayout(fileButtons);

    Picture1 = buildAddPanel();
    right->addWidget(Picture1);
    right->addStretch(1);
    columns->addLayout(right);

    // The panel takes its room even while hidden, so the dialog keeps one size.
    QSizePolicy keep = Picture1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Picture1->setSizePolicy(keep);
    Picture1->hide();
    wireCommands();
}

void SetupHostFileTab::wireCommands() {
    connect(CmdAdd, &QPushButton::clicked, this, &SetupHostFileTab::openAddPanel);
    connect(cmdCancel, &QPushButton::clicked, this, &SetupHostFileTab::closeAddPanel);
    connect(cmdOK, &QPushButton::clicked, this, [this] { addHost(); });
    // Return in a field is OK, once the key press has been handled: a message
    // box opened inside it would be a child of the dialog when the dialog
    // looks for a default button to press with that same Return.
    connect(txtHost, &QLineEdit::returnPressed, cmdOK, &QPushButton::click, Qt::QueuedConnection);
    connect(txtDescription, &QLineEdit::returnPressed, cmdOK, &QPushButton::click, Qt::QueuedConnection);
    connect(CmdDel, &QPushButton::clicked, this, [this] { deleteHost(); });
    connect(cmUP, &QPushButton::clicked, this, [this] { moveUp(); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { moveDown(); });
    connect(cmdOpenHost, &QPushButton::clicked, this, [this] { selectHostFile(); });
    connect(cmdOpenNew, &QPushButton::clicked, this, [this] { createHostFile(); });
    connect(cmdSaveHost, &QPushButton::clicked, this, [this] { saveHostFileAs(); });
    connect(HostEdit, &QPushButton::clicked, this, [this] { editHostFile(); });
}

QFrame *SetupHostFileTab::buildAddPanel() {
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(panel);
    auto *heading = new QLabel(QStringLiteral("Add A Host"), panel);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 0, 1, 3);

    txtHost = setupLineEdit(panel, QStringLiteral("txtHost"), {}, HostListEditor::kHostBoxChars);
    txtHost->setValidator(new HostTypingLimit(txtHost));
    fitWidestAddress(txtHost);
    txtHost->setToolTip(QStringLiteral(" Enter a Host Name or IP Address"));
    grid->addWidget(new QLabel(QStringLiteral(" Host "), panel), 1, 0);
    grid->addWidget(txtHost, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Enter a host Name or IP address  "), panel), 2, 1, 1, 2);

    txtDescription = setupLineEdit(panel, QStringLiteral("txtDescription"), {}, 20);
    txtDescription->setToolTip(QStringLiteral(" Enter a Brief Description of the Host Device "));
    grid->addWidget(new QLabel(QStringLiteral(" Host Description "), panel), 3, 0);
    grid->addWidget(txtDescription, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("(20 Character max)"), panel), 4, 1, 1, 2);

    auto *dnsNote =
        new QLabel(QStringLiteral(" To test a device by name it must be registered in WINS or DNS."), panel);
    dnsNote->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    dnsNote->setWordWrap(true);
    grid->addWidget(dnsNote, 5, 0, 1, 3);

    cmdOK = setupButton(panel, QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    cmdCancel = setupButton(panel, QStringLiteral("cmdCancel"), QStringLiteral("&Close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 6, 0, 1, 3);
    return panel;
}

void SetupHostFileTab::showCurrentFile() {
    Label3->setText(shortHostPath(m_settings.HostFile));
}

void SetupHostFileTab::showListing(const HostListing &listing) {
    LstHost->clear();
    LstHost->addItems(listing.items);
    Label20->setText(QString::number(listing.count()));
}

int SetupHostFileTab::selectedRow() const {
    const QList<QListWidgetItem *> selected = LstHost->selectedItems();
    return selected.isEmpty() ? -1 : LstHost->row(selected.constFirst());
}

QString SetupHostFileTab::selectedText() const {
    const QList<QListWidgetItem *> selected = LstHost->selectedItems();
    return selected.isEmpty() ? QString() : selected.constFirst()->text();
}

void SetupHostFileTab::selectRow(int row) {
    if (row >= 0 && row < LstHost->count()) {
        LstHost->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
}

void SetupHostFileTab::openAddPanel() {
    Picture1->show();
    txtHost->setFocus();
}

void SetupHostFileTab::closeAddPanel() {
    clearAddPanel();
    Picture1->hide();
}

void SetupHostFileTab::clearAddPanel() {
    txtHost->clear();
    txtDescription->clear();
}

void SetupHostFileTab::run(const std::function<void()> &link) {
    if (link) {
        link();
    }
}

QCoro::Task<> SetupHostFileTab::addHost() {
    HostListEditor editor(m_settings);
    const auto outcome = editor.add(txtHost->text(), txtDescription->text());
    using Result = HostListEditor::AddResult;
    if (outcome.result == Result::Added) {
        const HostListing listing = editor.list();
        showListing(listing);
        selectRow(listing.count() - 1);
        // Only the dialog's boxes: the running settings change on Apply or Save.
        run(m_links.hostAdded);
        clearAddPanel();
        txtHost->setFocus();
        co_return;
    }
    const RunToken token = m_runs.token();
    co_await m_services.dialogs.message(window(), outcome.message, outcome.title);
    if (!token) {
        co_return;
    }
    if (outcome.result == Result::NotWritten) {
        showListing(editor.list());
    }
    (outcome.result == Result::DescriptionNotStorable ? txtDescription : txtHost)->setFocus();
}

QCoro::Task<> SetupHostFileTab::deleteHost() {
    HostListEditor editor(m_settings);
    if (selectedRow() >= 0) {
        const auto outcome = editor.remove(selectedText());
        if (outcome.result == HostListEditor::DeleteResult::NotWritten) {
            // The file is as it was, so the list and its selection stay.
            co_await m_services.dialogs.message(window(), outcome.message, outcome.title);
            co_return;
        }
    }
    showListing(editor.list());
}

QCoro::Task<> SetupHostFileTab::moveUp() {
    const int row = selectedRow();
    const auto outcome = HostListEditor(m_settings).moveUp(row);
    co_await finishMove(outcome, row - 1);
}

QCoro::Task<> SetupHostFileTab::moveDown() {
    const int row = selectedRow();
    const auto outcome = HostListEditor(m_settings).moveDown(row, LstHost->count());
    co_await finishMove(outcome, row + 1);
}

QCoro::Task<> SetupHostFileTab::finishMove(HostListEditor::MoveOutcome outcome, int movedTo) {
    using Result = HostListEditor::MoveResult;
    if (outcome.result == Result::NotWritten) {
        // Nothing moved: no Refresh, so the selection and the other tabs' edits stay.
        co_await m_services.dialogs.message(window(), outcome.message, outcome.title);
        co_return;
    }
    if (outcome.result == Result::Nothing) {
        co_return;
    }
    run(m_links.refresh);
    if (outcome.result == Result::Moved) {
        selectRow(movedTo);
    }
}

QCoro::Task<> SetupHostFileTab::selectHostFile() {
    const RunToken token = m_runs.token();
    const QString title = QStringLiteral("Select Host File");
    const QString path =
        co_await m_services.dialogs.openFileName(window(), title, m_settings.AppPath, kHostFileFilter);
    if (!token || path.isEmpty()) {
        co_return;
    }
    HostListEditor(m_settings).select(path);
    run(m_links.reinitialise);
}

QCoro::Task<> SetupHostFileTab::createHostFile() {
    const RunToken token = m_runs.token();
    // A save-mode chooser, because the user types the name of a file that need
    // not exist yet.
    const QString title = QStringLiteral("Create New Host File");
    const QString path = co_await m_services.dialogs.saveFileName(window(), title, m_settings.AppPath,
                                                                  kHostFileFilter, /*confirmReplace=*/false);
    if (!token || path.isEmpty()) {
        co_return;
    }
    const QString failure = HostListEditor(m_settings).createNew(path);
    if (!failure.isEmpty()) {
        co_await m_services.dialogs.message(window(), failure);
        co_return;
    }
    run(m_links.reinitialise);
    Label3->setText(path);
}

QCoro::Task<> SetupHostFileTab::saveHostFileAs() {
    const RunToken token = m_runs.token();
    const QString title = QStringLiteral("Save Host File As");
    const QString path =
        co_await m_services.dialogs.saveFileName(window(), title, m_settings.AppPath, kHostFileFilter);
    if (!token || path.isEmpty()) {
        co_return;
    }
    const auto outcome = HostListEditor(m_settings).saveAs(path);
    if (!outcome.message.isEmpty()) {
        co_await m_services.dialogs.message(window(), outcome.message);
        co_return;
    }
    run(m_links.reinitialise);
}

QCoro::Task<> SetupHostFileTab::editHostFile() {
    const RunToken token = m_runs.token();
    const QString message = co_await TextEditorLauncher::edit(m_services.clock, m_settings.HostFile);
    if (token && !message.isEmpty()) {
        co_await m_services.dialogs.message(window(), message);
    }
}

}  // namespace kox
