#pragma once

#include <QString>
#include <Qt>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kox {

// Small builders for the controls of the dialogs and windows; each control is named after
// its role so that it can be found by name.
QCheckBox *setupCheckBox(QWidget *parent, const QString &name, const QString &caption);
QRadioButton *setupRadio(QWidget *parent, const QString &name, const QString &caption);
QLineEdit *setupLineEdit(QWidget *parent, const QString &name, const QString &text, int maxLength = 0,
                         Qt::Alignment alignment = Qt::AlignLeft);
// A box sized for a few digits.
void setDigitsWidth(QLineEdit *edit, int digits);
QPushButton *setupButton(QWidget *parent, const QString &name, const QString &caption,
                         const QString &toolTip = {});
// The longest form of an IPv6 address without a zone, which every box that
// takes an address shows whole.
inline const QString kWidestAddress = QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff");
// Keeps a line edit or an editable combo box at least as wide as showing
// kWidestAddress whole needs, in the box's font of the moment.
void fitWidestAddress(QWidget *box);
// The width a line edit or an editable combo box needs to show kWidestAddress
// whole, in its font of the moment.
int widestAddressWidth(const QWidget &box);
// The same for a box in a window of fixed layout: the box keeps that width
// whenever the control holding it has room for it beside the box's
// neighbours, and its own least width otherwise, so that a narrow window
// never pushes the neighbours over each other.
void fitWidestAddressWhereRoom(QWidget *box);
// Shows an option pair made consistent: the first option, or else the second.
void setPair(QRadioButton *first, QRadioButton *second, bool firstOn);

}  // namespace kox
