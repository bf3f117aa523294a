#pragma once

#include "setup/SetupValues.h"
#include "store/MonitorSettings.h"
#include "store/SettingsStore.h"

#include <QString>

namespace kox {

// How the TCP port boxes are read: Apply takes the whole text as a number (a
// text like "80x" leaves the port alone), Save its leading number ("80x" is 80).
enum class PortReading { WholeText, LeadingNumber };

enum class IntervalVerdict { InRange, TooLarge, TooSmall };

// Shows the running settings in the controls.
void loadSetupValues(const MonitorSettings &settings, SetupValues &values);

// An option pair with neither option selected falls back to the second one.
void makeOptionPairConsistent(bool &first, bool &second);
void makeOptionPairsConsistent(SetupValues &values);

// Copies the controls into the running settings. A numeric text that does not
// convert, or does not fit its field, leaves that setting as it was.
void storeSetupValues(const SetupValues &values, MonitorSettings &settings, PortReading ports);

// Judges the run interval as typed (its leading number, rounded), so that a
// number too large for the settings field is refused like 1441.
IntervalVerdict judgeRunInterval(const QString &runIntervalText);
// The message for an interval out of range; empty for one in range.
QString intervalMessage(IntervalVerdict verdict);

// The texts Save writes: the typed texts of the interval, COM port, alert count,
// address, pager number, server and login name; the record's numbers for the
// three ports, the mail security and the address family; "0" or "1" for the
// choices. The password is not among them: it lives in the desktop's secret
// store.
SaveTexts saveTextsOf(const SetupValues &values, const MonitorSettings &settings);

}  // namespace kox
