#pragma once

#include "common/gui/TabPage.h"
#include "setup/SetupValues.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kox {

// The "General" tab of the Setup dialog: run loop, log mode, scan type, the
// address family host names are looked up in and the address the metrics are
// served at.
class SetupGeneralTab : public TabPage {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("General");

    explicit SetupGeneralTab(QWidget *parent = nullptr);

    void readValues(SetupValues &values) const;
    void showValues(const SetupValues &values);

    // Clears the tick of "'Run Monitor' On Start" in the dialog only.
    void uncheckRunOnStart();
    // Puts the focus on the run interval box.
    void focusRunInterval();

private:
    void updatePortBoxes();

    QCheckBox *Chk1Run;
    QLineEdit *TxtRunI;
    QCheckBox *ChkToolsKeep;
    QRadioButton *LogCk0;
    QRadioButton *LogCk1;
    QRadioButton *PingCk0;
    QRadioButton *PingCk1;
    QLineEdit *txtPortA;
    QLineEdit *txtPortB;
    QComboBox *CboAddrFamily;
    QLineEdit *txtMetrics;
};

}  // namespace kox
