#include "tools/txrate/gui/TransferRatePage.h"

#include "common/gui/ControlBuilders.h"
#include "common/gui/StatusLabel.h"
#include "tools/gui/ToolTabs.h"
#include "tools/txrate/TransferRate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kox {

namespace {

const QColor kLightYellow(255, 255, 192);

// A label that shows a value: sunken, with its own background.
QLabel *valueLabel(QWidget *parent, const QString &name) {
    auto *label = new StatusLabel(parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setAutoFillBackground(true);
    // A long file name is cut at the box's edge rather than widening the tab.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(90);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void setBackground(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// A vertical scroll bar the height of the box beside it.
QScrollBar *sizeScrollBar(QWidget *parent, const QString &name, int minimum, int maximum, int value,
                          const QLineEdit *box) {
    auto *bar = new QScrollBar(Qt::Vertical, parent);
    bar->setObjectName(name);
    bar->setRange(minimum, maximum);
    bar->setSingleStep(100);
    bar->setPageStep(1000);
    bar->setValue(value);
    bar->setFixedHeight(box->sizeHint().height());
    return bar;
}

}  // namespace

TransferRatePage::TransferRatePage(const ToolContext &context, QWidget *parent)
    : ToolPage(ToolTabs::txRate(), parent), m_rate(own(std::make_unique<TransferRate>(*this, context))) {
    setObjectName(QStringLiteral("Frame1_6"));

    txtLocal = setupLineEdit(this, QStringLiteral("txtLocal"), TransferRate::homeDirectory());
    txtLocal->setToolTip(QStringLiteral(" Select a directory on local host "));
    cmdFndLFile = setupButton(this, QStringLiteral("cmdFndLFile"), QStringLiteral("..."),
                              QStringLiteral(" Browse for file "));
    txtRemote = setupLineEdit(this, QStringLiteral("txtRemote"), TransferRate::kSharePlaceholder);
    txtRemote->setToolTip(QStringLiteral(" Select a share on a remote host "));
    cmdFndRFile = setupButton(this, QStringLiteral("cmdFndRFile"), QStringLiteral("..."));
    for (QPushButton *browse : {cmdFndLFile, cmdFndRFile}) {
        browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    }

    txtLess = setupLineEdit(this, QStringLiteral("txtLess"), QStringLiteral("0"));
    txtLess->setToolTip(QStringLiteral(" Select a minimum file size "));
    setDigitsWidth(txtLess, 4);
    VScroll2 = sizeScrollBar(this, QStringLiteral("VScroll2"), 0, 4000, 100, txtLess);
    txtGreat = setupLineEdit(this, QStringLiteral("txtGreat"), QStringLiteral("300"));
    txtGreat->setToolTip(QStringLiteral(" Select a maximum file size "));
    setDigitsWidth(txtGreat, 4);
    VScroll1 = sizeScrollBar(this, QStringLiteral("VScroll1"), 100, 5000, 300, txtGreat);
    cmdGetF = setupButton(this, QStringLiteral("cmdGetF"), QStringLiteral("&Find Files"),
                          QStringLiteral(" Find files by size in 'Local Directory' "));

    LstFiles = new QListWidget(this);
    LstFiles->setObjectName(QStringLiteral("LstFiles"));
    LstFiles->setToolTip(QStringLiteral(" Select file for test "));
    // The list keeps its place while Find Files hides it to fill it.
    QSizePolicy keepPlace = LstFiles->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    LstFiles->setSizePolicy(keepPlace);

    txtFile = valueLabel(this, QStringLiteral("txtFile"));
    txtSize = valueLabel(this, QStringLiteral("txtSize"));
    lblOUT = valueLabel(this, QStringLiteral("lblOUT"));
    lblIN = valueLabel(this, QStringLiteral("lblIN"));
    setBackground(lblOUT, kLightYellow);
    setBackground(lblIN, kLightYellow);
    cmdTXRate = setupButton(this, QStringLiteral("cmdTXRate"), QStringLiteral("&Get TX Rate"),
                            QStringLiteral(" Run transfere rate test "));
    CmdTXClear = setupButton(this, QStringLiteral("CmdTXClear"), QStringLiteral("&Clear"),
                             QStringLiteral(" Clear all fields "));

    // The two directories across the top; below them the size range, the
    // file list and the results side by side.
    auto *paths = new QGridLayout;
    paths->setContentsMargins(0, 0, 0, 0);
    paths->setVerticalSpacing(3);
    paths->addWidget(new QLabel(QStringLiteral("Local Directory"), this), 0, 0);
    paths->addWidget(txtLocal, 0, 1);
    paths->addWidget(cmdFndLFile, 0, 2);
    paths->addWidget(new QLabel(QStringLiteral("Remote Share"), this), 1, 0);
    paths->addWidget(txtRemote, 1, 1);
    paths->addWidget(cmdFndRFile, 1, 2);
    paths->setColumnStretch(1, 1);

    auto *sizes = new QGridLayout;
    sizes->setContentsMargins(0, 0, 0, 0);
    sizes->setHorizontalSpacing(2);
    sizes->setVerticalSpacing(3);
    sizes->addWidget(new QLabel(QStringLiteral("File Size > Kbytes"), this), 0, 0, 1, 2);
    sizes->addWidget(txtLess, 1, 0);
    sizes->addWidget(VScroll2, 1, 1, Qt::AlignLeft);
    sizes->addWidget(new QLabel(QStringLiteral("File Size < Kbytes"), this), 2, 0, 1, 2);
    sizes->addWidget(txtGreat, 3, 0);
    sizes->addWidget(VScroll1, 3, 1, Qt::AlignLeft);
    sizes->addWidget(cmdGetF, 4, 0, 1, 2);
    sizes->setRowStretch(5, 1);

    auto *files = new QVBoxLayout;
    files->setSpacing(2);
    files->addWidget(new QLabel(QStringLiteral("Select File"), this));
    files->addWidget(LstFiles, 1);

    auto *results = new QGridLayout;
    results->setContentsMargins(0, 0, 0, 0);
    results->setVerticalSpacing(3);
    int row = 0;
    for (const auto &[caption, value] :
         {std::pair{QStringLiteral("Selected File"), txtFile}, std::pair{QStringLiteral("Size  KB"), txtSize},
          std::pair{QStringLiteral("Rate Out"), lblOUT}, std::pair{QStringLiteral("Rate IN "), lblIN}}) {
        results->addWidget(new QLabel(caption, this), row, 0);
        results->addWidget(value, row++, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdTXRate);
    buttons->addWidget(CmdTXClear);
    results->addLayout(buttons, row++, 0, 1, 2);
    results->setRowStretch(row, 1);
    results->setColumnStretch(1, 1);

    auto *body = new QHBoxLayout;
    body->setSpacing(10);
    body->addLayout(sizes);
    // The rates get the room to show in full; the list takes what is left.
    body->addLayout(files, 2);
    body->addLayout(results, 3);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 4);
    outer->setSpacing(6);
    outer->addLayout(paths);
    outer->addLayout(body, 1);

    // The scroll bars write into their boxes; typed values do not move them.
    connect(VScroll1, &QScrollBar::valueChanged, this,
            [this](int value) { txtGreat->setText(QString::number(value)); });
    connect(VScroll2, &QScrollBar::valueChanged, this,
            [this](int value) { txtLess->setText(QString::number(value)); });
    connect(cmdGetF, &QPushButton::clicked, this, [this] {
        if (m_rate.searching()) {
            m_rate.stopSearch();
        } else {
            m_rate.findFiles();
        }
    });
    connect(cmdFndLFile, &QPushButton::clicked, this, [this] { m_rate.browseLocal(); });
    connect(cmdFndRFile, &QPushButton::clicked, this, [this] { m_rate.browseShare(); });
    connect(LstFiles, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { m_rate.selectFile(item->text()); });
    // The keyboard picks a file as a click does: the arrow keys or Space
    // select an entry. Taking the focus marks the first entry without
    // selecting it, so tabbing into the list picks nothing.
    connect(LstFiles, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> picked = LstFiles->selectedItems();
        if (!picked.isEmpty()) {
            m_rate.selectFile(picked.first()->text());
        }
    });
    connect(cmdTXRate, &QPushButton::clicked, this, [this] { m_rate.run(); });
    connect(CmdTXClear, &QPushButton::clicked, this, [this] { m_rate.clear(); });
}

TransferRatePage::~TransferRatePage() = default;

QString TransferRatePage::text(TxRateField field) const {
    switch (field) {
        case TxRateField::Local: return txtLocal->text();
        case TxRateField::Remote: return txtRemote->text();
        case TxRateField::Less: return txtLess->text();
        case TxRateField::Great: return txtGreat->text();
        case TxRateField::File: return txtFile->text();
        case TxRateField::Size: return txtSize->text();
        case TxRateField::RateOut: return lblOUT->text();
        case TxRateField::RateIn: return lblIN->text();
    }
    return QString();
}

void TransferRatePage::setText(TxRateField field, const QString &text) {
    switch (field) {
        case TxRateField::Local: txtLocal->setText(text); break;
        case TxRateField::Remote: txtRemote->setText(text); break;
        case TxRateField::Less: txtLess->setText(text); break;
        case TxRateField::Great: txtGreat->setText(text); break;
        case TxRateField::File: txtFile->setText(text); break;
        case TxRateField::Size: txtSize->setText(text); break;
        case TxRateField::RateOut: lblOUT->setText(text); break;
        case TxRateField::RateIn: lblIN->setText(text); break;
    }
}

void TransferRatePage::clearFiles() {
    LstFiles->clear();
}

void TransferRatePage::addFile(const QString &name) {
    LstFiles->addItem(name);
}

void TransferRatePage::addFiles(const QStringList &names) {
    LstFiles->addItems(names);
}

int TransferRatePage::fileCount() const {
    return LstFiles->count();
}

void TransferRatePage::setFilesHidden(bool hidden) {
    LstFiles->setHidden(hidden);
}

void TransferRatePage::setSearching(bool searching) {
    // A search of a slow share can take long: meanwhile the button stops it.
    cmdGetF->setText(searching ? QStringLiteral("&Stop") : QStringLiteral("&Find Files"));
    cmdGetF->setToolTip(searching ? QStringLiteral(" Stop the search for files ")
                                  : QStringLiteral(" Find files by size in 'Local Directory' "));
}

void TransferRatePage::setBusy(bool busy) {
    setBusyCursor(busy);
}

void TransferRatePage::setTesting(bool testing) {
    // Disabling the control that has the focus sends the focus away; the
    // test's end gives it back, so that the keyboard carries on from there.
    // The window's focus counts even while the window is not active (the
    // warning box has just closed).
    if (testing) {
        QWidget *focus = window()->focusWidget();
        m_focusBeforeTest = focus && isAncestorOf(focus) ? focus : nullptr;
    }
    for (QWidget *control :
         std::initializer_list<QWidget *>{txtLocal, cmdFndLFile, txtRemote, cmdFndRFile, txtLess, VScroll2,
                                          txtGreat, VScroll1, cmdGetF, LstFiles, cmdTXRate, CmdTXClear}) {
        control->setEnabled(!testing);
    }
    if (!testing && m_focusBeforeTest) {
        if (m_focusBeforeTest->isVisible()) {
            m_focusBeforeTest->setFocus(Qt::OtherFocusReason);
        }
        m_focusBeforeTest = nullptr;
    }
}

}  // namespace kox
