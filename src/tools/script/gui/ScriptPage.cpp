#include "tools/script/gui/ScriptPage.h"

#include "common/gui/ControlBuilders.h"
#include "common/gui/Twips.h"
#include "tools/gui/ToolTabs.h"
#include "tools/script/ScriptTerminal.h"
#include "tools/script/TypedKey.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace kox {

namespace {

// The display's start size, as the "&Small" log font.
constexpr int kScreenPoints = 8;

// Adds `text` at the end of a read-only box and keeps its end in view.
void appendAtEnd(QPlainTextEdit *box, const QString &text) {
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    box->setTextCursor(end);
    box->ensureCursorVisible();
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
}

QPlainTextEdit *setupTextBox(QWidget *parent, const QString &name) {
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // A session may run for days: no undo history of what was shown.
    box->setUndoRedoEnabled(false);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

}  // namespace

ScriptPage::ScriptPage(const ToolContext &context, QWidget *parent)
    : ToolPage(ToolTabs::script(), parent),
      m_terminal(own(std::make_unique<ScriptTerminal>(*this, context))) {
    setObjectName(QStringLiteral("Frame1_7"));

    auto *controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("ScriptControls"));
    auto *grid = new QGridLayout(controls);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);

    CboScript = new QComboBox(controls);
    CboScript->setObjectName(QStringLiteral("CboScript"));
    CboScript->setEditable(true);
    CboScript->setInsertPolicy(QComboBox::NoInsert);
    CboScript->setToolTip(QStringLiteral(" Select Host to connect to "));
    addHostPicker(CboScript);
    CboScript->setEditText(QStringLiteral("Host"));
    CboScript->setMinimumContentsLength(10);
    CboScript->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(new QLabel(QStringLiteral("Host"), controls), 0, 0);
    grid->addWidget(CboScript, 0, 1);

    txtScriptPort = setupLineEdit(controls, QStringLiteral("txtScriptPort"), QStringLiteral("23"));
    txtScriptPort->setToolTip(QStringLiteral("Set port to connect"));
    setDigitsWidth(txtScriptPort, 5);
    grid->addWidget(new QLabel(QStringLiteral("Port"), controls), 0, 2);
    grid->addWidget(txtScriptPort, 0, 3);

    cmdConnect = setupButton(controls, QStringLiteral("cmdConnect"), QStringLiteral("&Connect"),
                             QStringLiteral(" Send connection request "));
    cmdDisconnect = setupButton(controls, QStringLiteral("cmdDisconnect"), QStringLiteral("&Disconnect"),
                                QStringLiteral(" Disconnect port connection "));
    cmdDisconnect->setEnabled(false);
    cmdSTClear = setupButton(controls, QStringLiteral("cmdSTClear"), QStringLiteral("&Reset"));
    cmdScriptHost = setupButton(controls, QStringLiteral("cmdScriptHost"), QStringLiteral("Script &Host"),
                                QStringLiteral(" Send Script to selected Host"));
    cmdGetHost = setupButton(controls, QStringLiteral("cmdGetHost"), ScriptTerminal::kScriptAllCaption,
                             QStringLiteral(" Run Script on multiple selected Host"));
    // Two rows of buttons, so that the status box keeps its room beside them
    // in the Tools window's small frame.
    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addWidget(cmdConnect, 0, 0);
    buttons->addWidget(cmdDisconnect, 0, 1);
    buttons->addWidget(cmdSTClear, 0, 2);
    buttons->addWidget(cmdScriptHost, 1, 0);
    buttons->addWidget(cmdGetHost, 1, 1);
    grid->addLayout(buttons, 1, 0, 2, 4);

    txtMessages = setupTextBox(controls, QStringLiteral("txtMessages"));
    txtMessages->setMinimumWidth(twipsToPixels(1800, *this));
    auto *statusLabel = new QLabel(QStringLiteral("Status"), controls);
    grid->addWidget(statusLabel, 0, 4, Qt::AlignBottom);
    grid->addWidget(txtMessages, 1, 4, 2, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnStretch(1, 1);
    controls->setFixedHeight(twipsToPixels(1500, *this));

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFocusPolicy(Qt::StrongFocus);
    Picture1->setFrameShape(QFrame::NoFrame);
    rtfTerminalScreen = setupTextBox(Picture1, QStringLiteral("rtfTerminalScreen"));
    rtfTerminalScreen->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    rtfTerminalScreen->setLineWrapMode(QPlainTextEdit::NoWrap);
    rtfTerminalScreen->setMinimumHeight(twipsToPixels(600, *this));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(kScreenPoints);
    rtfTerminalScreen->setFont(fixed);
    // The terminal display follows the log font as the result lists do.
    addResultList(rtfTerminalScreen);
    auto *screenLayout = new QVBoxLayout(Picture1);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screenLayout->addWidget(rtfTerminalScreen);
    Picture1->installEventFilter(this);
    rtfTerminalScreen->installEventFilter(this);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    page->addWidget(controls);
    // The display's frame is 249 twips narrower and 1799 lower than the tab,
    // and the display fills it.
    page->addWidget(Picture1, 1, Qt::AlignHCenter | Qt::AlignTop);
    followFrame(Picture1, QSize(249, 1799));

    // The Script All panel floats over the left part of the tab.
    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::Panel);
    Frame2->setFrameShadow(QFrame::Raised);
    Frame2->setAutoFillBackground(true);
    ListView3 = new QTreeWidget(Frame2);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setHeaderLabels({QStringLiteral("Host"), QStringLiteral("Description")});
    ListView3->setRootIsDecorated(false);
    ListView3->setUniformRowHeights(true);
    ListView3->setAllColumnsShowFocus(true);
    // The hosts are shown in full, however long their names; the descriptions
    // take the rest of the row.
    ListView3->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ListView3->header()->setStretchLastSection(true);
    addHostChecklist(ListView3);
    cmdCHK = setupButton(Frame2, QStringLiteral("cmdCHK"), QStringLiteral("&Chk ALL"),
                         QStringLiteral(" Select all Host "));
    cmdUnchk = setupButton(Frame2, QStringLiteral("cmdUnchk"), QStringLiteral("&UnChk ALL"),
                           QStringLiteral(" Unselect all Host "));
    cmdScriptAll = setupButton(Frame2, QStringLiteral("cmdScriptAll"), QStringLiteral("Run Script"),
                               QStringLiteral("Run script on selected Host"));
    cmdOK = setupButton(Frame2, QStringLiteral("cmdOK"), QStringLiteral("&Close"),
                        QStringLiteral(" Close Window"));
    auto *panelButtons = new QHBoxLayout;
    panelButtons->setSpacing(6);
    for (QPushButton *button : {cmdCHK, cmdUnchk, cmdScriptAll, cmdOK}) {
        panelButtons->addWidget(button);
    }
    auto *panel = new QVBoxLayout(Frame2);
    panel->setContentsMargins(6, 6, 6, 6);
    panel->addWidget(ListView3, 1);
    panel->addLayout(panelButtons);
    Frame2->hide();

    connect(cmdConnect, &QPushButton::clicked, this, [this] { m_terminal.run(); });
    connect(cmdDisconnect, &QPushButton::clicked, this, [this] { m_terminal.Disconnect(); });
    connect(cmdSTClear, &QPushButton::clicked, this, [this] { m_terminal.Reset(); });
    connect(cmdScriptHost, &QPushButton::clicked, this, [this] { m_terminal.ScriptHost(); });
    connect(cmdGetHost, &QPushButton::clicked, this, [this] {
        placeFrame2();
        Frame2->show();
        Frame2->raise();
    });
    connect(cmdOK, &QPushButton::clicked, Frame2, &QWidget::hide);
    connect(cmdCHK, &QPushButton::clicked, this, [this] { CheckAllHosts(1); });
    connect(cmdUnchk, &QPushButton::clicked, this, [this] { CheckAllHosts(0); });
    connect(cmdScriptAll, &QPushButton::clicked, this, [this] { m_terminal.RunScript(); });
}

ScriptPage::~ScriptPage() = default;

QString ScriptPage::hostText() const {
    return CboScript->currentText();
}

void ScriptPage::setHostText(const QString &text) {
    CboScript->setCurrentIndex(-1);
    CboScript->setEditText(text);
}

QString ScriptPage::portText() const {
    return txtScriptPort->text();
}

void ScriptPage::setButtonEnabled(ScriptButton button, bool enabled) {
    switch (button) {
        case ScriptButton::Connect: cmdConnect->setEnabled(enabled); break;
        case ScriptButton::Disconnect: cmdDisconnect->setEnabled(enabled); break;
        case ScriptButton::ScriptAll: cmdGetHost->setEnabled(enabled); break;
    }
}

void ScriptPage::setScriptAllCaption(const QString &caption) {
    cmdGetHost->setText(caption);
}

void ScriptPage::Write2StatusBox(const QString &text) {
    // The box draws a CR LF as one line break.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    appendAtEnd(txtMessages, shown);
    txtMessages->viewport()->update();
}

void ScriptPage::clearStatus() {
    txtMessages->clear();
}

void ScriptPage::writeScreen(qsizetype fromLine, const QString &text) {
    QTextDocument *document = rtfTerminalScreen->document();
    QTextCursor change(document);
    const QTextBlock first = document->findBlockByNumber(static_cast<int>(fromLine));
    change.setPosition(first.isValid() ? first.position() : 0);
    change.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    change.insertText(text);
    rtfTerminalScreen->setTextCursor(change);
    rtfTerminalScreen->ensureCursorVisible();
    rtfTerminalScreen->verticalScrollBar()->setValue(rtfTerminalScreen->verticalScrollBar()->maximum());
}

void ScriptPage::bell() {
    QApplication::beep();
}

void ScriptPage::setBusy(bool busy) {
    setBusyCursor(busy);
}

void ScriptPage::focusTerminal() {
    Picture1->setFocus(Qt::OtherFocusReason);
}

int ScriptPage::hostRowCount() const {
    return ListView3->topLevelItemCount();
}

bool ScriptPage::hostRowTicked(int row) const {
    const QTreeWidgetItem *item = ListView3->topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

void ScriptPage::CheckAllHosts(int tick) {
    const Qt::CheckState state = tick == 1 ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < ListView3->topLevelItemCount(); ++row) {
        ListView3->topLevelItem(row)->setCheckState(0, state);
    }
}

bool ScriptPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Picture1 || watched == rtfTerminalScreen) {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString typed = typedCharacters(key->key(), key->modifiers(), key->text());
            if (!typed.isEmpty()) {
                if (type == QEvent::ShortcutOverride) {
                    // A typed control key belongs to the terminal, not to a shortcut.
                    event->accept();
                    return true;
                }
                m_terminal.KeyTyped(typed);
                return true;
            }
        }
    }
    return ToolPage::eventFilter(watched, event);
}

void ScriptPage::resizeEvent(QResizeEvent *event) {
    ToolPage::resizeEvent(event);
    placeFrame2();
}

void ScriptPage::placeFrame2() {
    // The left part of the tab, over the display.
    const int width = qMin(qMax(this->width() * 45 / 100, twipsToPixels(5200, *this)), this->width());
    Frame2->setGeometry(0, 0, width, height());
}

}  // namespace kox
