#include "setup/HostListEditor.h"

#include "SetupFixture.h"
#include "setup/HostPathText.h"
#include "store/FileLock.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace kox {
namespace {

using test::SetupFixture;
using Add = HostListEditor::AddResult;
using Move = HostListEditor::MoveResult;
using Delete = HostListEditor::DeleteResult;

class HostListEditorTest : public SetupFixture {
protected:
    void writeFour() {
        writeHosts({{"one", "first"}, {"two", "second"}, {"three", "third"}, {"four", "fourth"}});
    }
    QByteArray hostBytes() const { return readBytes(settings.HostFile); }
};

TEST_F(HostListEditorTest, AddAppendsWithADotForAnEmptyDescription) {
    writeHosts({{"gw", "router"}});
    HostListEditor editor(settings);
    EXPECT_EQ(editor.add(QStringLiteral("10.0.0.5"), QString()).result, Add::Added);
    EXPECT_EQ(editor.add(QStringLiteral("GW"), QStringLiteral("same, other case")).result, Add::Added);
    EXPECT_EQ(hostBytes(),
              QByteArray("\"gw\",\"router\"\r\n\"10.0.0.5\",\".\"\r\n\"GW\",\"same, other case\"\r\n"));
    EXPECT_EQ(editor.list().items, QStringList({"gw <> router", "10.0.0.5 <> .", "GW <> same, other case"}));
}

TEST_F(HostListEditorTest, AddRefusesWithoutTouchingTheFile) {
    writeHosts({{"gw", "router"}});
    const QByteArray before = hostBytes();
    struct Case {
        const char *host;
        const char *description;
        Add result;
        QString message;
        QString title;
    };
    const QString korvane = QStringLiteral("Korvane");
    // Longer entries would be written only to be left out by the reader.
    const std::string longHost(254, 'h');
    const std::string longDescription(257, 'd');
    const Case cases[] = {
        {"", "x", Add::NoHost, QStringLiteral("*** Please enter a Host Name or IP Address ***"), korvane},
        {"   ", "x", Add::NoHost, QStringLiteral("*** Please enter a Host Name or IP Address ***"), korvane},
        {"gw", "another router", Add::Duplicate,
         QStringLiteral("ERROR: This Host is already listed in the 'Host List'."), settings.HostFile},
        {"a\"b", "", Add::HostNotStorable, {}, korvane},
        {"ab\r", "", Add::HostNotStorable, {}, korvane},
        {"ab", "two\nlines", Add::DescriptionNotStorable, {}, korvane},
        {"ab", "say \"hi\"", Add::DescriptionNotStorable, {}, korvane},
        {longHost.c_str(), "", Add::HostNotStorable,
         QStringLiteral("A Host Name or IP Address can have at most 253 characters."), korvane},
        {"ab", longDescription.c_str(), Add::DescriptionNotStorable,
         QStringLiteral("A Host Description can have at most 256 characters."), korvane},
    };
    HostListEditor editor(settings);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        const auto outcome = editor.add(QString::fromLatin1(c.host), QString::fromLatin1(c.description));
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.title, c.title);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(outcome.message, c.message);
        } else {
            EXPECT_TRUE(outcome.message.contains(QStringLiteral("double quotation mark")))
                << outcome.message.toStdString();
        }
    }
    EXPECT_EQ(hostBytes(), before);
}

// IPv6 hosts are added as typed, with or without brackets and with a zone;
// the duplicate check compares the text, as it does for every host.
TEST_F(HostListEditorTest, AddTakesIPv6HostsAsTyped) {
    writeHosts({{"gw", "router"}});
    HostListEditor editor(settings);
    const QString longest = QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255%enp0s31f6");
    for (const QString &host : {QStringLiteral("::1"), QStringLiteral("[fd00::1]"), QStringLiteral("fd00::1"),
                                QStringLiteral("fe80::1%eth0"), longest}) {
        EXPECT_EQ(editor.add(host, QString()).result, Add::Added) << host.toStdString();
    }
    EXPECT_EQ(editor.add(QStringLiteral("[fd00::1]"), QStringLiteral("again")).result, Add::Duplicate);
    EXPECT_EQ(hostBytes(), QByteArray("\"gw\",\"router\"\r\n\"::1\",\".\"\r\n\"[fd00::1]\",\".\"\r\n"
                                      "\"fd00::1\",\".\"\r\n\"fe80::1%eth0\",\".\"\r\n\"") +
                               longest.toLatin1() + "\",\".\"\r\n");
    EXPECT_EQ(editor.list().items.last(), longest + QStringLiteral(" <> ."));
}

// The host box keeps its 50 characters for names and dotted addresses; a
// text with a colon can only be an IPv6 address, and the longest of those,
// in brackets with a zone of the longest interface name, has 63.
TEST(HostBoxLimit, FitsNamesAsBeforeAndEveryIPv6Address) {
    const struct {
        QString text;
        bool fits;
    } cases[] = {
        {QString(50, QLatin1Char('h')), true},
        {QString(51, QLatin1Char('h')), false},
        {QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255%enp0s31f6"), true},
        {QStringLiteral("[ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255%") + QString(15, QLatin1Char('i')) +
             QStringLiteral("]"),
         true},
        {QStringLiteral("[ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255%") + QString(16, QLatin1Char('i')) +
             QStringLiteral("]"),
         false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HostListEditor::fitsHostBox(c.text), c.fits) << c.text.size();
    }
}

TEST_F(HostListEditorTest, AddToAMissingFileCreatesIt) {
    settings.HostFile = path(QStringLiteral("new.dat"));
    EXPECT_EQ(HostListEditor(settings).add(QStringLiteral("gw"), QStringLiteral("router")).result,
              Add::Added);
    EXPECT_EQ(hostBytes(), QByteArray("\"gw\",\"router\"\r\n"));
}

TEST_F(HostListEditorTest, DeleteDropsEveryEqualEntry) {
    writeHosts({{"gw", "router"}, {"nas", "disk"}, {"gw", "router"}, {"gw", "spare"}});
    HostListEditor editor(settings);
    EXPECT_EQ(editor.remove(QStringLiteral("gw <> router")).result, Delete::Deleted);
    EXPECT_EQ(hostBytes(), QByteArray("\"nas\",\"disk\"\r\n\"gw\",\"spare\"\r\n"));
}

TEST_F(HostListEditorTest, DeletingTheOnlyHostLeavesAnEmptyFile) {
    writeHosts({{"gw", "router"}});
    HostListEditor editor(settings);
    EXPECT_EQ(editor.remove(QStringLiteral("gw <> router")).result, Delete::Deleted);
    EXPECT_TRUE(QFile::exists(settings.HostFile));
    EXPECT_EQ(hostBytes(), QByteArray());
    const HostListing listing = editor.list();
    EXPECT_TRUE(listing.opened);
    EXPECT_EQ(listing.count(), 0);
}

TEST_F(HostListEditorTest, MoveUpAndDownExchangeNeighbours) {
    writeFour();
    HostListEditor editor(settings);
    EXPECT_EQ(editor.moveUp(2).result, Move::Moved);
    EXPECT_EQ(hostBytes(), QByteArray("\"one\",\"first\"\r\n\"three\",\"third\"\r\n\"two\",\"second\"\r\n"
                                      "\"four\",\"fourth\"\r\n"));
    EXPECT_EQ(editor.moveDown(0, 4).result, Move::Moved);
    EXPECT_EQ(editor.list().items.mid(0, 2), QStringList({"three <> third", "one <> first"}));
}

TEST_F(HostListEditorTest, MovesAtTheEndsOrWithoutSelection) {
    writeFour();
    const QByteArray before = hostBytes();
    HostListEditor editor(settings);
    EXPECT_EQ(editor.moveUp(0).result, Move::Nothing);
    EXPECT_EQ(editor.moveDown(3, 4).result, Move::Nothing);
    EXPECT_EQ(editor.moveDown(-1, 0).result, Move::Nothing);
    EXPECT_EQ(editor.moveUp(-1).result, Move::RefreshOnly);
    EXPECT_EQ(editor.moveDown(-1, 4).result, Move::RefreshOnly);
    // The list shown is older than the file: a hand edit removed hosts meanwhile.
    writeHosts({{"one", "first"}});
    EXPECT_EQ(editor.moveDown(1, 4).result, Move::Nothing);
    EXPECT_EQ(hostBytes(), QByteArray("\"one\",\"first\"\r\n"));
    writeBytes(settings.HostFile, before);
    settings.HostFile = path(QStringLiteral("gone.dat"));
    EXPECT_EQ(editor.moveUp(2).result, Move::Nothing);
    EXPECT_FALSE(QFile::exists(settings.HostFile));
}

TEST_F(HostListEditorTest, DeleteAndMovesThatCannotWriteSaySoAndChangeNothing) {
    writeFour();
    const QByteArray before = hostBytes();
    const QString temporary = settings.HostFile + QLatin1Char('1');
    HostListEditor editor(settings);
    const QString moved = QStringLiteral("The Host could not be moved: the Host file %1 cannot be written.")
                              .arg(settings.HostFile);
    const QString deleted =
        QStringLiteral("The Host could not be deleted: the Host file %1 cannot be written.")
            .arg(settings.HostFile);
    // Refused before the file is read (another instance holds it), and refused
    // after the change is made (the new list cannot take the file's place).
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "another writer holds the file" : "a folder has the temporary's name");
        std::optional<FileLock> otherWriter;
        if (locked) {
            otherWriter.emplace(settings.HostFile);
            ASSERT_TRUE(otherWriter->held());
        } else {
            ASSERT_TRUE(QDir().mkpath(temporary + QStringLiteral("/inside")));
        }
        for (const auto &outcome : {editor.moveUp(2), editor.moveDown(1, 4)}) {
            EXPECT_EQ(outcome.result, Move::NotWritten);
            EXPECT_EQ(outcome.message, moved);
            EXPECT_EQ(outcome.title, QStringLiteral("Korvane"));
        }
        const auto outcome = editor.remove(QStringLiteral("two <> second"));
        EXPECT_EQ(outcome.result, Delete::NotWritten);
        EXPECT_EQ(outcome.message, deleted);
        EXPECT_EQ(hostBytes(), before);
        QDir(temporary).removeRecursively();
    }
    // A file that cannot be read is left alone without a word, as before.
    settings.HostFile = path(QStringLiteral("gone.dat"));
    EXPECT_EQ(editor.remove(QStringLiteral("two <> second")).result, Delete::NotRead);
    EXPECT_EQ(editor.moveDown(1, 4).message, QString());
}

TEST_F(HostListEditorTest, SaveAsRefusesTheCurrentFileUnderAnySpelling) {
    writeFour();
    const QByteArray before = hostBytes();
    const QString current = settings.HostFile;
    HostListEditor editor(settings);
    const QString spellings[] = {current, dir.path() + QStringLiteral("/./Host.dat")};
    for (const QString &spelling : spellings) {
        const auto outcome = editor.saveAs(spelling);
        EXPECT_FALSE(outcome.copied);
        EXPECT_EQ(outcome.message,
                  spelling + QStringLiteral(" is your current Hostfile. Please select a different name"));
    }
    ASSERT_TRUE(QFile::link(current, path(QStringLiteral("link.dat"))));
    EXPECT_FALSE(editor.saveAs(path(QStringLiteral("link.dat"))).copied);
    EXPECT_EQ(hostBytes(), before);

    const QString copy = path(QStringLiteral("copy.dat"));
    writeBytes(copy, "\"old\",\"content\"\r\n");
    EXPECT_TRUE(editor.saveAs(copy).copied);
    EXPECT_EQ(readBytes(copy), before);
    EXPECT_EQ(settings.HostFile, current);
    EXPECT_FALSE(editor.saveAs(path(QStringLiteral("no-such-folder/copy.dat"))).copied);
}

TEST_F(HostListEditorTest, CreateNewKeepsAnExistingFileAndSelectsIt) {
    const QString existing = path(QStringLiteral("kept.dat"));
    writeBytes(existing, "\"nas\",\"disk\"\r\n");
    HostListEditor editor(settings);
    editor.createNew(existing);
    EXPECT_EQ(readBytes(existing), QByteArray("\"nas\",\"disk\"\r\n"));
    EXPECT_EQ(settings.HostFile, existing);
    EXPECT_TRUE(readBytes(iniPath()).contains(("HostFile=" + existing).toUtf8()));

    const QString fresh = path(QStringLiteral("fresh.dat"));
    EXPECT_TRUE(editor.createNew(fresh).isEmpty());
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(editor.list().count(), 0);

    EXPECT_FALSE(editor.createNew(path(QStringLiteral("no-such-folder/x.dat"))).isEmpty());
    EXPECT_EQ(settings.HostFile, fresh);
}

TEST(HostPathText, ShortensLongPathsAtAFolderBoundary) {
    struct Case {
        QString path;
        QString shown;
    };
    const QString forty = QStringLiteral("/home/admin/korvane/lists/office/abc.dat");  // 40 characters
    const QString sixty = QStringLiteral("/home/administrator/monitoring/branch-office/hosts/main1.dat");
    const Case cases[] = {
        {forty, forty},
        {QStringLiteral("/home/admin/korvane/lists/office/abcd.dat"),
         QStringLiteral(".../korvane/lists/office/abcd.dat")},
        {sixty, QStringLiteral(".../branch-office/hosts/main1.dat")},
        {QStringLiteral("/x/") + QString(40, QLatin1Char('h')),
         QString(35, QLatin1Char('h')).prepend(QStringLiteral(".../"))},
        {QString(), QString()},
    };
    ASSERT_EQ(forty.size(), 40);
    ASSERT_EQ(sixty.size(), 60);
    for (const Case &c : cases) {
        EXPECT_EQ(shortHostPath(c.path), c.shown) << c.path.toStdString();
    }
}

}  // namespace
}  // namespace kox
