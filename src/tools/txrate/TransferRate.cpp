#include "tools/txrate/TransferRate.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/TextNumbers.h"
#include "probes/OffThread.h"
#include "tools/txrate/TXRate.h"
#include "tools/txrate/TransferRatePanel.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

namespace kox {

namespace fs = std::filesystem;

namespace {

const QString kAllFiles = QStringLiteral("All Files (*)");
const QString kBrowseFileTitle = QStringLiteral("Browse for file");
const QString kBrowseShareTitle = QStringLiteral("Select a share on a remote host");

fs::path toPath(const QString &text) {
    return fs::path(QFile::encodeName(text).toStdString());
}

// Removes a file left at `path`; a directory of that name is left alone (the
// copy onto it then fails). False when a file there cannot be removed.
bool removeFileAt(const QString &path) {
    std::error_code error;
    const fs::path file = toPath(path);
    const fs::file_status status = fs::symlink_status(file, error);
    if (error || !fs::exists(status) || fs::is_directory(status)) {
        return true;
    }
    return fs::remove(file, error) && !error;
}

// The scrap file made writable by its owner, then removed. Removing depends on
// the directory alone here; the permission is only put back so that no
// read-only copy is left should the removal fail.
bool tidyScrap(const QString &path) {
    std::error_code error;
    const fs::path file = toPath(path);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, error);
    fs::remove(file, error);
    return !error;
}

// A test cut off by the end of its window leaves no scrap behind: both copies
// go once the copy under way has returned.
// On a thread of its own, like the copies: a stalled share holds it, not the
// program's end.
void discardScraps(const QString &remoteScrap, const QString &localScrap) {
    ++detachedCallsInFlight();
    std::thread([remoteScrap, localScrap] {
        tidyScrap(remoteScrap);
        tidyScrap(localScrap);
        --detachedCallsInFlight();
    }).detach();
}

double seconds(std::chrono::nanoseconds time) {
    return std::chrono::duration<double>(time).count();
}

}  // namespace

TransferRate::TransferRate(TransferRatePanel &panel, ToolContext context)
    : m_panel(panel), m_context(std::move(context)), m_copier(&TXRate::timedCopy) {}

TransferRate::~TransferRate() {
    // A search held by a stalled share must not keep its command suspended.
    stopSearch();
}

QString TransferRate::homeDirectory() {
    QString home = QDir::homePath();
    if (!home.endsWith(QLatin1Char('/'))) {
        home += QLatin1Char('/');
    }
    return home;
}

void TransferRate::completeDirectory(TxRateField field) {
    const QString text = m_panel.text(field);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/'))) {
        m_panel.setText(field, text + QLatin1Char('/'));
    }
}

QCoro::Task<> TransferRate::findFiles() {
    const RunToken alive = m_life.token();
    Dialogs &dialogs = m_context.services.dialogs;
    completeDirectory(TxRateField::Local);
    completeDirectory(TxRateField::Remote);
    if (leadingNumber(m_panel.text(TxRateField::Less)) > leadingNumber(m_panel.text(TxRateField::Great))) {
        // The search still runs, and finds nothing.
        co_await dialogs.message(m_panel.dialogParent(), kSizeMessage);
        if (!alive) {
            co_return;
        }
    }

    // A search under way gives way to this one.
    stopSearch();
    const quint64 search = ++m_searchGeneration;
    m_panel.setBusy(true);
    m_panel.setSearching(true);
    m_panel.setText(TxRateField::RateOut, QString());
    m_panel.setText(TxRateField::RateIn, QString());
    m_txLocalDir = m_panel.text(TxRateField::Local);
    m_panel.clearFiles();
    m_panel.setFilesHidden(true);

    // The directory is read on a thread of its own: a share that stalls
    // holds that thread, not the window, and Stop ends the wait at once.
    const double minKb = leadingNumber(m_panel.text(TxRateField::Less));
    const double maxKb = leadingNumber(m_panel.text(TxRateField::Great));
    const QString directory = m_txLocalDir;
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    m_searchStopped = stopped;
    using Found = std::optional<QStringList>;
    const auto walk = [directory, minKb, maxKb, stopped]() -> Found {
        QStringList names;
        const auto list = [&names](const QString &name) { names.append(name); };
        const auto isStopped = [&stopped] { return stopped->load(); };
        if (!TXRate::FindFilesBySize(directory, QStringLiteral("*.*"), 0, minKb, maxKb, list, isStopped)) {
            return std::nullopt;
        }
        return names;
    };
    const std::optional<Found> found = co_await runDetachedStoppable<Found>(walk, &m_stopSearch);
    if (!alive || search != m_searchGeneration) {
        co_return;
    }
    m_stopSearch = nullptr;
    m_searchStopped.reset();
    m_panel.setSearching(false);
    if (!found) {
        // Stopped: the list is shown as it is, with nothing claimed of the
        // directory.
        m_panel.setFilesHidden(false);
        m_panel.setBusy(false);
        co_return;
    }
    if (!*found) {
        co_await dialogs.message(m_panel.dialogParent(), kNotValidLink);
        if (!alive || search != m_searchGeneration) {
            co_return;
        }
    } else {
        m_panel.addFiles(**found);
    }

    m_panel.setFilesHidden(false);
    if (m_panel.fileCount() == 0) {
        m_panel.addFile(kNoFiles);
    }
    m_panel.setBusy(false);
}

void TransferRate::stopSearch() {
    if (m_searchStopped) {
        m_searchStopped->store(true);
        m_searchStopped.reset();
    }
    if (m_stopSearch) {
        std::exchange(m_stopSearch, nullptr)();
    }
}

QCoro::Task<> TransferRate::browseLocal() {
    const RunToken alive = m_life.token();
    const QString home = homeDirectory();
    const QString chosen = co_await m_context.services.dialogs.openFileName(
        m_panel.dialogParent(), kBrowseFileTitle, home, kAllFiles);
    if (!alive || chosen.isEmpty()) {
        co_return;
    }
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    m_panel.setText(TxRateField::File, chosen.mid(slash + 1));
    m_panel.setText(TxRateField::Local, chosen.left(slash + 1));
    if (const std::optional<QString> size = TXRate::sizeLabelOf(chosen)) {
        m_panel.setText(TxRateField::Size, *size);
    }
}

QCoro::Task<> TransferRate::browseShare() {
    const RunToken alive = m_life.token();
    const QString start = homeDirectory() + kShareChoice;
    const QString chosen = co_await m_context.services.dialogs.openFileName(
        m_panel.dialogParent(), kBrowseShareTitle, start, kAllFiles);
    if (!alive || chosen.isEmpty()) {
        co_return;
    }
    m_panel.setText(TxRateField::Remote, chosen.left(chosen.lastIndexOf(QLatin1Char('/')) + 1));
}

void TransferRate::selectFile(const QString &entry) {
    m_panel.setText(TxRateField::File, entry);
    // "No Files Found", or a file gone meanwhile: the size keeps its text.
    if (const std::optional<QString> size = TXRate::sizeLabelOf(m_txLocalDir + entry)) {
        m_panel.setText(TxRateField::Size, *size);
    }
}

void TransferRate::clear() {
    stopSearch();
    for (TxRateField field : {TxRateField::Local, TxRateField::Remote, TxRateField::File, TxRateField::Size,
                              TxRateField::RateOut, TxRateField::RateIn}) {
        m_panel.setText(field, QString());
    }
    m_panel.clearFiles();
}

QCoro::Task<> TransferRate::getTxRate() {
    const RunToken alive = m_life.token();
    if (m_running) {
        co_return;
    }
    Dialogs &dialogs = m_context.services.dialogs;
    const Dialogs::Answer answer = co_await dialogs.message(
        m_panel.dialogParent(), kWarning, kWarningTitle, Dialogs::Icon::Warning, Dialogs::Buttons::OkCancel);
    if (!alive || answer != Dialogs::Answer::Ok || m_running) {
        co_return;
    }

    m_running = true;
    m_panel.setTesting(true);
    m_panel.setBusy(true);
    m_panel.setText(TxRateField::RateOut, QString());
    m_panel.setText(TxRateField::RateIn, QString());
    const Outcome outcome = co_await runCopies(alive);
    if (!alive || outcome == Outcome::Gone) {
        co_return;
    }

    m_running = false;
    m_panel.setTesting(false);
    m_panel.setBusy(false);
    if (outcome == Outcome::Failed) {
        // The scrap files written so far stay where they are.
        co_await dialogs.message(m_panel.dialogParent(), kError, kErrorTitle, Dialogs::Icon::Critical);
        co_return;
    }

    if (m_context.WritelOg) {
        // The log shows its newest row on top: the rate out above the rate in.
        ScanResult in;
        in.Status = m_panel.text(TxRateField::RateIn);
        in.Description = QStringLiteral("TX Rate IN");
        in.Host = m_panel.text(TxRateField::Remote);
        m_context.WritelOg(kToolCode, in);
        ScanResult out;
        out.Status = m_panel.text(TxRateField::RateOut);
        out.Description = QStringLiteral("TX Rate OUT");
        out.Host = m_panel.text(TxRateField::Remote);
        m_context.WritelOg(kToolCode, out);
    }
}

QCoro::Task<TransferRate::Outcome> TransferRate::runCopies(RunToken alive) {
    Clock &clock = m_context.services.clock;
    co_await clock.sleep(Millis{0});
    if (!alive) {
        co_return Outcome::Gone;
    }

    m_txLocalDir = m_panel.text(TxRateField::Local);
    m_txRemoteDir = m_panel.text(TxRateField::Remote);
    const QString source = m_txLocalDir + m_panel.text(TxRateField::File);
    const QString remoteScrap = m_txRemoteDir + kScrapName;
    const QString localScrap = m_txLocalDir + kScrapName;
    const Copier copier = m_copier;

    const auto clearScraps = [remoteScrap, localScrap] {
        return removeFileAt(remoteScrap) && removeFileAt(localScrap);
    };
    const bool cleared = co_await runDetached<bool>(clearScraps);
    if (!alive) {
        co_return Outcome::Gone;
    }
    if (!cleared) {
        co_return Outcome::Failed;
    }

    using Timed = std::optional<std::chrono::nanoseconds>;
    const auto copyOut = [copier, source, remoteScrap] { return copier(source, remoteScrap); };
    const Timed out = co_await runDetached<Timed>(copyOut);
    if (!alive) {
        discardScraps(remoteScrap, localScrap);
        co_return Outcome::Gone;
    }
    const std::optional<QString> rateOut =
        out ? TXRate::rateText(leadingNumber(m_panel.text(TxRateField::Size)), seconds(*out)) : std::nullopt;
    if (!rateOut) {
        co_return Outcome::Failed;
    }
    m_panel.setText(TxRateField::RateOut, *rateOut);
    co_await clock.sleep(Millis{1});
    if (!alive) {
        discardScraps(remoteScrap, localScrap);
        co_return Outcome::Gone;
    }

    const auto copyIn = [copier, remoteScrap, localScrap] { return copier(remoteScrap, localScrap); };
    const Timed in = co_await runDetached<Timed>(copyIn);
    if (!alive) {
        discardScraps(remoteScrap, localScrap);
        co_return Outcome::Gone;
    }
    const std::optional<QString> rateIn =
        in ? TXRate::rateText(leadingNumber(m_panel.text(TxRateField::Size)), seconds(*in)) : std::nullopt;
    if (!rateIn) {
        co_return Outcome::Failed;
    }
    m_panel.setText(TxRateField::RateIn, *rateIn);
    co_await clock.sleep(Millis{1});
    if (!alive) {
        discardScraps(remoteScrap, localScrap);
        co_return Outcome::Gone;
    }

    const auto removeScraps = [remoteScrap, localScrap] {
        const bool remote = tidyScrap(remoteScrap);
        const bool local = tidyScrap(localScrap);
        return remote && local;
    };
    const bool removed = co_await runDetached<bool>(removeScraps);
    if (!alive) {
        co_return Outcome::Gone;
    }
    co_return removed ? Outcome::Done : Outcome::Failed;
}

}  // namespace kox
