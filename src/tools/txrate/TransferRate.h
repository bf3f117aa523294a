#pragma once

#include "common/RunSource.h"
#include "tools/ToolContext.h"
#include "tools/ToolWork.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kox {

class TransferRatePanel;
enum class TxRateField;

// The transfer-rate test: finds files of a size range in a local directory,
// then copies the chosen file to a share directory under the name "ScrapTX"
// and back again, shows how fast each copy went in kilobits per second, removes
// both copies and writes the two rates to the tools log under "TX".
//
// The copies run on a worker thread while the window keeps running; the test
// cannot be stopped once it has started, so the tab takes no input until both
// copies are done. The commands drive the tab only through TransferRatePanel,
// which outlives the object; the object may be destroyed while a command
// waits on a dialog or a copy: the command then returns without touching
// anything, and the scrap files of a test cut off this way are removed.
class TransferRate : public QObject, public ToolWork {
    Q_OBJECT
public:
    static inline const QString kToolCode = QStringLiteral("TX");
    static inline const QString kScrapName = QStringLiteral("ScrapTX");
    static inline const QString kNoFiles = QStringLiteral("No Files Found");
    static inline const QString kSharePlaceholder = QStringLiteral("/mnt/share/");
    static inline const QString kSizeMessage = QStringLiteral("Please check your file size parameters");
    static inline const QString kNotValidLink = QStringLiteral("This is not a valid link");
    static inline const QString kWarningTitle = QStringLiteral("WARNING");
    static inline const QString kWarning = QStringLiteral(
        "This test may take an extended amount of time and resources depending on file size and "
        "bandwidth. Once the test is started it cannot be stopped. Are you sure you want to continue?");
    static inline const QString kErrorTitle = QStringLiteral("TEST ERROR");
    static inline const QString kError = QStringLiteral(
        "This test failed for one of the following reasons: Account Permission, Invalid Directory or No "
        "File Selected ");
    static inline const QString kShareChoice = QStringLiteral("No File Needed");

    // One timed copy, run on a worker thread: the time it took, or nothing
    // when it failed. The program's is TXRate::timedCopy.
    using Copier =
        std::function<std::optional<std::chrono::nanoseconds>(const QString &from, const QString &to)>;

    TransferRate(TransferRatePanel &panel, ToolContext context);
    ~TransferRate() override;

    // The user's home directory with a closing separator: the local
    // directory's default and where the file choosers open.
    static QString homeDirectory();

    // "&Find Files": completes both directories with a closing separator and
    // lists the local directory's files of the size range.
    QCoro::Task<> findFiles();
    // The "..." beside the local directory: a chosen file gives the file, its
    // directory and its size.
    QCoro::Task<> browseLocal();
    // The "..." beside the share: the user confirms the placeholder name in
    // the share's folder, and only the folder is taken.
    QCoro::Task<> browseShare();
    // A click on an entry of the file list.
    void selectFile(const QString &entry);
    // "&Get TX Rate": asks first, then runs the test to its end.
    QCoro::Task<> getTxRate();
    // Ends a Find Files search under way (the Stop its button turns into
    // while it searches): the list shows, without entries.
    void stopSearch();
    bool searching() const { return bool(m_stopSearch); }
    // "&Clear": empties the directories, the list, the file, its size and the
    // rates; the size range stays. A search under way ends; a test goes on.
    void clear();

    bool running() const override { return m_running; }

    // ToolWork: run is Get TX Rate, stop ends a search, reset is Clear. A
    // test under way cannot be stopped: it goes on to its end.
    void run() override { getTxRate(); }
    void stop() override { stopSearch(); }
    void reset() override { clear(); }
    // The directories as the last Find Files (local only) or test start took them.
    const QString &TxLocalDir() const { return m_txLocalDir; }
    const QString &TxRemoteDir() const { return m_txRemoteDir; }

    void setCopier(Copier copier) { m_copier = std::move(copier); }

private:
    enum class Outcome { Done, Failed, Gone };
    QCoro::Task<Outcome> runCopies(RunToken alive);
    void completeDirectory(TxRateField field);

    TransferRatePanel &m_panel;
    ToolContext m_context;
    Copier m_copier;
    QString m_txLocalDir;
    QString m_txRemoteDir;
    bool m_running = false;
    // The search under way: what ends its wait, the flag its worker reads,
    // and its number, so that an ended search leaves the tab to a newer one.
    std::function<void()> m_stopSearch;
    std::shared_ptr<std::atomic<bool>> m_searchStopped;
    quint64 m_searchGeneration = 0;
    // The object's own life: only its end ends it.
    RunSource m_life;
};

}  // namespace kox
