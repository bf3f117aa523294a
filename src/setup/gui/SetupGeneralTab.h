#pragma once

#include "setup/SetupValues.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace kox {

// The "General" tab of the Setup dialog: run loop, log mode and scan type.
class SetupGeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit SetupGeneralTab(QWidget *parent = nullptr);

    void read(SetupValues &values) const;
    void show(const SetupValues &values);

    QCheckBox *Chk1Run;
    QLineEdit *TxtRunI;
    QRadioButton *LogCk0;
    QRadioButton *LogCk1;
    QRadioButton *PingCk0;
    QRadioButton *PingCk1;
    QLineEdit *txtPortA;
    QLineEdit *txtPortB;

private:
    void updatePortBoxes();
};

}  // namespace kox
