#include "common/gui/ControlBuilders.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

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

void setPair(QRadioButton *first, QRadioButton *second, bool firstOn) {
    (firstOn ? first : second)->setChecked(true);
}

}  // namespace kox
