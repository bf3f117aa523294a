#include "common/gui/ControlBuilders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QValidator>

#include <algorithm>

namespace kox {

QCheckBox *setupCheckBox(QWidget *parent, const QString &name, const QString &caption) {
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QRadioButton *setupRadio(QWidget *parent, const QString &name, const QString &caption) {
    auto *radio = new QRadioButton(caption, parent);
    radio->setObjectName(name);
    return radio;
}

namespace {

// Limits what the user types, like a length limit, but leaves a longer text set
// by the program whole: a stored "32767" must not come back from the interval
// box as "3276".
class TypingLimit final : public QValidator {
public:
    TypingLimit(int maxLength, QObject *parent) : QValidator(parent), m_maxLength(maxLength) {}
    State validate(QString &input, int &) const override {
        return input.size() <= m_maxLength ? Acceptable : Invalid;
    }

private:
    int m_maxLength;
};

}  // namespace

QLineEdit *setupLineEdit(QWidget *parent, const QString &name, const QString &text, int maxLength,
                         Qt::Alignment alignment) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0) {
        edit->setValidator(new TypingLimit(maxLength, edit));
        edit->setProperty("typingLimit", maxLength);
    }
    edit->setAlignment(alignment | Qt::AlignVCenter);
    edit->setText(text);
    return edit;
}

QPushButton *setupButton(QWidget *parent, const QString &name, const QString &caption,
                         const QString &toolTip) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    if (!toolTip.isEmpty()) {
        button->setToolTip(toolTip);
    }
    return button;
}

void setDigitsWidth(QLineEdit *edit, int digits) {
    const QFontMetrics metrics(edit->font());
    edit->setFixedWidth(metrics.horizontalAdvance(QLatin1Char('0')) * (digits + 2) + 12);
}

namespace {

// A line edit keeps two pixels each side of its text inside its contents.
constexpr int kLineEditTextMargin = 2;

}  // namespace

int widestAddressWidth(const QWidget &box) {
    const QFontMetrics metrics(box.font());
    const QSize text(metrics.horizontalAdvance(kWidestAddress) + 2 * kLineEditTextMargin + 1,
                     metrics.height());
    if (const auto *combo = qobject_cast<const QComboBox *>(&box)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width();
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(&box)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QMargins margins = edit->textMargins();
        const QSize inner = text + QSize(margins.left() + margins.right(), 0);
        return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, inner, edit).width();
    }
    return 0;
}

namespace {

// Refits the box when its font or style changes, and, where the box's row
// may lack the room, whenever the control holding it is resized.
class WidestAddressFit final : public QObject {
public:
    WidestAddressFit(QWidget *box, bool onlyWithRoom)
        : QObject(box), m_box(box), m_least(box->minimumWidth()), m_onlyWithRoom(onlyWithRoom) {
        box->installEventFilter(this);
        watchHolder();
        fit();
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_box && event->type() == QEvent::ParentChange) {
            watchHolder();
        }
        const bool restyled =
            watched == m_box && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange);
        const bool resized = watched == m_holder && event->type() == QEvent::Resize;
        if (restyled || resized) {
            fit();
        }
        return false;
    }

private:
    void fit() {
        const int wide = std::max(m_least, widestAddressWidth(*m_box));
        setLeast(wide);
        QWidget *holder = m_box->parentWidget();
        if (!m_onlyWithRoom || !holder || !holder->layout()) {
            return;
        }
        // A box whose row has no room for that width keeps its own least
        // width, so that it does not lie over the row's other controls nor
        // push them, or itself, past the edge of the control holding them.
        holder->layout()->activate();
        if (overNeighbour() || pastHolder()) {
            setLeast(m_least);
            holder->layout()->activate();
        }
    }
    bool overNeighbour() const {
        const QRect box = m_box->geometry();
        for (const QWidget *other :
             m_box->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other != m_box && !other->isWindow() && !other->isHidden() &&
                other->geometry().intersects(box)) {
                return true;
            }
        }
        return false;
    }
    bool pastHolder() const {
        const QWidget *holder = m_box->parentWidget();
        for (const QWidget *other : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!other->isWindow() && !other->isHidden() && !holder->rect().contains(other->geometry())) {
                return true;
            }
        }
        return false;
    }
    // A layout set on another control moves the box there.
    void watchHolder() {
        if (!m_onlyWithRoom || m_box->parentWidget() == m_holder) {
            return;
        }
        if (m_holder) {
            m_holder->removeEventFilter(this);
        }
        m_holder = m_box->parentWidget();
        if (m_holder) {
            m_holder->installEventFilter(this);
        }
    }
    void setLeast(int width) {
        if (m_box->minimumWidth() != width) {
            m_box->setMinimumWidth(width);
        }
    }

    QWidget *m_box;
    int m_least;  // the box's own least width
    bool m_onlyWithRoom;
    QPointer<QWidget> m_holder;  // the control holding the box, watched for its size
};

}  // namespace

void fitWidestAddress(QWidget *box) {
    new WidestAddressFit(box, false);
}

void fitWidestAddressWhereRoom(QWidget *box) {
    new WidestAddressFit(box, true);
}

void setPair(QRadioButton *first, QRadioButton *second, bool firstOn) {
    (firstOn ? first : second)->setChecked(true);
}

}  // namespace kox
