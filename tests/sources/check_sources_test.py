#!/usr/bin/env python3
"""The source check catches what it is there for, and passes on clean code."""
import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', '..', 'scripts', 'check-sources.py')
spec = importlib.util.spec_from_file_location('check_sources', SCRIPT)
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)
QT_ROOT = check.qt_header_root()


def plant(tmp, files):
    for rel, text in files.items():
        path = os.path.join(tmp, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(textwrap.dedent(text))


def findings(files):
    """Runs the check over a tree of {relative path: text} below a src/ folder."""
    with tempfile.TemporaryDirectory() as tmp:
        plant(os.path.join(tmp, 'src'), files)
        return check.check_tree([os.path.join(tmp, 'src')], QT_ROOT)


def tree_findings(files):
    """Runs the check over a tree of {path below src/ or tests/: text}, as on the repository."""
    with tempfile.TemporaryDirectory() as tmp:
        plant(tmp, files)
        for folder in ('src', 'tests'):
            os.makedirs(os.path.join(tmp, folder), exist_ok=True)
        return check.check_tree([os.path.join(tmp, 'src'), os.path.join(tmp, 'tests')], QT_ROOT)


def coroutine(body):
    return {'common/Job.cpp': 'QCoro::Task<> run() {\n' + body + '\n}\n'}


class CoAwaitTemporaries(unittest.TestCase):
    FLAGGED = [
        ('braced aggregate', 'co_await f({a, 1});'),
        ('braced std::array', 'co_await f(std::array<QString, 2>{a, a});'),
        ('class built in place', 'co_await send(Request{host, port});'),
        ('lambda', 'co_await wait([&] { return done; });'),
        ('lambda with arguments', 'co_await wait([](int x) { return x > 0; });'),
        ('conditional copy', 'co_await show(ok ? a : b);'),
    ]
    ALLOWED = [
        ('named value', 'const auto pred = [&] { return done; };\nco_await wait(pred);'),
        ('duration', 'co_await clock.sleep(Millis{5});'),
        ('chrono duration', 'co_await clock.sleep(std::chrono::milliseconds{5});'),
        ('empty braces', 'co_await f(QString{});'),
        ('brace in a string', 'co_await show(QStringLiteral("{x}"));'),
        ('brace after the statement', 'co_await f(a);\nif (x) { y(); }'),
    ]

    def test_flagged(self):
        for name, body in self.FLAGGED:
            with self.subTest(name):
                self.assertTrue(findings(coroutine(body)), body)

    def test_allowed(self):
        for name, body in self.ALLOWED:
            with self.subTest(name):
                self.assertEqual(findings(coroutine(body)), [], body)

    def test_coroutine_lambda_called_where_written(self):
        body = 'auto t = [&]() -> QCoro::Task<> { co_return; }();'
        self.assertTrue(findings(coroutine(body)))


class Layers(unittest.TestCase):
    FLAGGED = [
        ('upward include', 'store/HostFile.cpp', '#include "monitor/RunLoop.h"'),
        ('sibling on the same level', 'probes/Echo.cpp', '#include "store/HostFile.h"'),
        ('core includes a window', 'monitor/Engine.cpp', '#include "monitor/gui/NetView.h"'),
        ('lower room includes app', 'setup/Rules.cpp', '#include "app/Application.h"'),
        ('tool includes another tool', 'tools/ping/Ping.cpp', '#include "tools/trace/Trace.h"'),
        ('frame includes a tool page', 'tools/gui/frmTools.cpp', '#include "tools/ping/gui/PingPage.h"'),
        ('shared tools core includes a tool', 'tools/ToolsLog.cpp', '#include "tools/ping/Ping.h"'),
        ('unknown room', 'misc/Thing.cpp', '#include "common/Clock.h"'),
    ]
    ALLOWED = [
        ('downward include', 'monitor/Engine.cpp', '#include "store/HostFile.h"'),
        ('own room', 'monitor/Engine.cpp', '#include "monitor/HostListModel.h"'),
        ('window includes its core', 'monitor/gui/NetView.cpp', '#include "monitor/Engine.h"'),
        ('app includes windows', 'app/Application.cpp', '#include "monitor/gui/NetView.h"'),
        ('tool uses the shared tools core', 'tools/ping/Ping.cpp', '#include "tools/ToolsLog.h"'),
        ('tool page uses the shared page', 'tools/ping/gui/PingPage.h', '#include "tools/gui/ToolPage.h"'),
        ('app builds a tool page', 'app/Application.cpp', '#include "tools/ping/gui/PingPage.h"'),
        ('system and Qt headers', 'common/Clock.cpp', '#include <QTimer>'),
        ('commented out', 'store/HostFile.cpp', '// #include "monitor/RunLoop.h"'),
    ]

    def test_flagged(self):
        for name, rel, line in self.FLAGGED:
            with self.subTest(name):
                self.assertTrue(findings({rel: line + '\n'}), f'{rel}: {line}')

    def test_allowed(self):
        for name, rel, line in self.ALLOWED:
            with self.subTest(name):
                self.assertEqual(findings({rel: line + '\n'}), [], f'{rel}: {line}')


# The window-side headers a planted core file reaches, beside the file that
# includes them: the check judges where each include lands.
WINDOW_FILES = {
    'src/monitor/gui/NetView.h': '',
    'src/monitor/gui/NetView.hpp': '',
    'src/monitor/gui/NetViewRows.inl': '',
    'src/monitor/gui/NetViewForward': '',
    'src/monitor/RunLoop.h': '',
    'src/tools/trace/Trace.h': '',
    'src/tools/ping/gui/PingPage.h': '',
    'src/app/Application.h': '',
    'tests/support/EventLoop.h': '',
    'tests/support/gui/NetViewFixture.h': '',
    'tests/monitor/gui/NetViewRig.h': '',
    'tests/monitor/LogRig.h': '',
    'tests/tools/trace/TraceNet.h': '',
}


def qt_absolute(rel):
    return os.path.join(QT_ROOT or '/nonexistent', rel)


class Rooms(unittest.TestCase):
    """Every spelling of an include that leaves the core for the windows, or a room
    for one above it, is caught; the same includes from where they belong pass."""

    # (name, including file, its text)
    FLAGGED = [
        # Qt's window modules, in every spelling a compiler takes.
        ('Qt class header', 'src/monitor/Engine.cpp', '#include <QWidget>'),
        ('Qt module and class', 'src/monitor/Engine.cpp', '#include <QtWidgets/QWidget>'),
        ('Qt module header', 'src/monitor/Engine.cpp', '#include <QtWidgets>'),
        ('Qt file name quoted with module', 'src/monitor/Engine.cpp', '#include "QtWidgets/qwidget.h"'),
        ('Qt file name', 'src/monitor/Engine.cpp', '#include <qwidget.h>'),
        ('Qt class header quoted', 'src/monitor/Engine.cpp', '#include "QWidget"'),
        ('Qt through another module', 'src/monitor/Engine.cpp', '#include <QtCore/../QtWidgets/QWidget>'),
        ('Qt by its absolute path', 'src/monitor/Engine.cpp',
         '#include "' + qt_absolute('QtWidgets/QWidget') + '"'),
        ('Qt below the system folder', 'src/monitor/Engine.cpp',
         '#include <' + os.path.basename(QT_ROOT or 'qt6') + '/QtWidgets/QWidget>'),
        ('Qt Gui class', 'src/monitor/Engine.cpp', '#include <QColor>'),
        ('Qt Gui module and class', 'src/monitor/Engine.cpp', '#include <QtGui/QPainter>'),
        ('Qt Print Support class', 'src/eventlog/LogText.cpp', '#include <QPrinter>'),
        ('Qt Print Support module', 'src/eventlog/LogText.cpp', '#include <QtPrintSupport/QPrinter>'),
        ('Qt Charts class', 'src/eventlog/ResponseGraph.cpp', '#include <QChartView>'),
        ('Qt Charts module header', 'src/eventlog/ResponseGraph.cpp', '#include <QtCharts>'),
        ('Qt in a header', 'src/monitor/Engine.h', '#include <QWidget>'),
        ('Qt in a .hpp header', 'src/monitor/Engine.hpp', '#include <QWidget>'),
        ('Qt in a .hh header', 'src/monitor/Engine.hh', '#include <QWidget>'),
        ('Qt in a .hxx header', 'src/monitor/Engine.hxx', '#include <QWidget>'),
        ('Qt in an .inl file', 'src/monitor/Engine.inl', '#include <QWidget>'),
        ('Qt in a .cc source', 'src/monitor/Engine.cc', '#include <QWidget>'),
        ('Qt in a .cxx source', 'src/monitor/Engine.cxx', '#include <QWidget>'),
        ('Qt in a file without extension', 'src/monitor/Engine', '#include <QWidget>'),
        # The directive's own spellings.
        ('no space', 'src/monitor/Engine.cpp', '#include<QWidget>'),
        ('spaces around the hash', 'src/monitor/Engine.cpp', '  #  include <QWidget>'),
        ('comment inside the directive', 'src/monitor/Engine.cpp', '#/**/include /* x */ <QWidget>'),
        ('continued line', 'src/monitor/Engine.cpp', '#include \\\n<QWidget>'),
        ('digraph hash', 'src/monitor/Engine.cpp', '%:include <QWidget>'),
        ('include_next', 'src/monitor/Engine.cpp', '#include_next <QWidget>'),
        ('through a macro', 'src/monitor/Engine.cpp', '#define H "monitor/gui/NetView.h"\n#include H'),
        ('after a character literal', 'src/monitor/Engine.cpp', "char q = '\"';\n#include <QWidget>"),
        # The program's window headers, wherever the path starts.
        ('window header from the src folder', 'src/monitor/Engine.cpp', '#include "monitor/gui/NetView.h"'),
        ('window header angled', 'src/monitor/Engine.cpp', '#include <monitor/gui/NetView.h>'),
        ('window header beside the file', 'src/monitor/Engine.cpp', '#include "gui/NetView.h"'),
        ('window header through dot', 'src/monitor/Engine.cpp', '#include "./gui/NetView.h"'),
        ('window header through dot-dot', 'src/monitor/Engine.cpp', '#include "../monitor/gui/NetView.h"'),
        ('window header through a detour', 'src/monitor/Engine.cpp', '#include "common/../monitor/gui/NetView.h"'),
        ('window header through the repository', 'src/monitor/Engine.cpp', '#include "../../src/monitor/gui/NetView.h"'),
        ('window header .hpp', 'src/monitor/Engine.cpp', '#include "gui/NetView.hpp"'),
        ('window header .inl', 'src/monitor/Engine.cpp', '#include "gui/NetViewRows.inl"'),
        ('window header without extension', 'src/monitor/Engine.cpp', '#include "gui/NetViewForward"'),
        ('core header includes a window header', 'src/monitor/Engine.h', '#include "gui/NetView.h"'),
        # Rooms above, by relative paths.
        ('upward through dot-dot', 'src/store/HostFile.cpp', '#include "../monitor/RunLoop.h"'),
        ('upward angled', 'src/store/HostFile.cpp', '#include <monitor/RunLoop.h>'),
        ('app through dot-dot', 'src/setup/Rules.cpp', '#include "../app/Application.h"'),
        ('another tool through dot-dot', 'src/tools/ping/Ping.cpp', '#include "../trace/Trace.h"'),
        ('a tool page from the frame', 'src/tools/gui/frmTools.cpp', '#include "../ping/gui/PingPage.h"'),
        ('the tests from the program', 'src/common/Clock.cpp', '#include "../../tests/support/EventLoop.h"'),
        # A test of the core links the core library alone.
        ('core test includes a Qt widget', 'tests/monitor/EngineTest.cpp', '#include <QWidget>'),
        ('core test includes Qt Gui', 'tests/monitor/EngineTest.cpp', '#include <QtGui/QColor>'),
        ('core test includes a window', 'tests/monitor/EngineTest.cpp', '#include "monitor/gui/NetView.h"'),
        ('core test includes a window fixture', 'tests/monitor/EngineTest.cpp', '#include "support/gui/NetViewFixture.h"'),
        ('core test includes a window rig beside it', 'tests/monitor/EngineTest.cpp', '#include "gui/NetViewRig.h"'),
        ('core fixture includes a window', 'tests/support/Rig.h', '#include "../src/monitor/gui/NetView.h"'),
        ('test takes another room\'s fixture', 'tests/app/RunTest.cpp', '#include "monitor/LogRig.h"'),
        ('tool test takes another tool\'s fixture', 'tests/tools/ping/PingTest.cpp', '#include "../trace/TraceNet.h"'),
    ]
    ALLOWED = [
        ('window includes Qt widgets', 'src/monitor/gui/NetView.cpp', '#include <QWidget>\n#include <QtWidgets>'),
        ('window includes Qt Charts', 'src/eventlog/gui/Graph.cpp', '#include <QtCharts/QChartView>'),
        ('app includes Qt widgets', 'src/app/Application.cpp', '#include <QApplication>'),
        ('core includes Qt Core', 'src/monitor/Engine.cpp', '#include <QTimer>\n#include <qobject.h>\n#include "QtCore/qstring.h"'),
        ('core includes Qt Network', 'src/probes/Echo.cpp', '#include <QtNetwork/QTcpSocket>\n#include <QUdpSocket>'),
        ('core includes Qt DBus and Serial Port', 'src/desktop/Bus.cpp', '#include <QtDBus>\n#include <QSerialPort>'),
        ('core includes system headers', 'src/monitor/Engine.cpp', '#include <memory>\n#include <qcoro/qcorotask.h>'),
        ('window includes its core through dot-dot', 'src/monitor/gui/NetView.cpp', '#include "../RunLoop.h"'),
        ('core includes a header beside it', 'src/monitor/Engine.cpp', '#include "RunLoop.h"'),
        ('downward through dot-dot', 'src/monitor/Engine.cpp', '#include "../tools/../common/Clock.h"'),
        ('commented block', 'src/monitor/Engine.cpp', '/*\n#include <QWidget>\n*/'),
        ('continued comment', 'src/monitor/Engine.cpp', '// a note \\\n#include <QWidget>'),
        ('in a string', 'src/monitor/Engine.cpp', 'auto s = "\\n#include <QWidget>";'),
        ('in a raw string', 'src/monitor/Engine.cpp', 'auto s = R"(\n#include <QWidget>\n)";'),
        ('after a digit separator', 'src/monitor/Engine.cpp', "int n = 1'000;\n// #include <QWidget>"),
        ('core test includes Qt Test', 'tests/monitor/EngineTest.cpp', '#include <QSignalSpy>\n#include <QAbstractItemModelTester>'),
        ('core test includes its core and a rig', 'tests/monitor/EngineTest.cpp', '#include "monitor/RunLoop.h"\n#include "LogRig.h"'),
        ('core test includes its moc', 'tests/monitor/EngineTest.cpp', '#include "EngineTest.moc"'),
        ('window test includes widgets and rigs', 'tests/monitor/gui/NetViewTest.cpp',
         '#include <QWidget>\n#include "../LogRig.h"\n#include "support/gui/NetViewFixture.h"'),
        ('program test includes windows', 'tests/app/RunTest.cpp', '#include "monitor/gui/NetView.h"\n#include <QMenu>'),
        ('tool window test takes its tool\'s fixture', 'tests/tools/trace/gui/TracePageTest.cpp',
         '#include "../TraceNet.h"\n#include "tools/trace/TraceNet.h"\n#include "support/NetNs.h"'),
    ]

    @classmethod
    def setUpClass(cls):
        # The Qt header forms are judged by where Qt keeps them: they must be at hand.
        assert QT_ROOT, "Qt's headers were not found"

    def test_flagged(self):
        for name, rel, text in self.FLAGGED:
            with self.subTest(name):
                self.assertTrue(tree_findings({**WINDOW_FILES, rel: text + '\n'}), f'{rel}: {text}')

    def test_allowed(self):
        for name, rel, text in self.ALLOWED:
            with self.subTest(name):
                self.assertEqual(tree_findings({**WINDOW_FILES, rel: text + '\n'}), [], f'{rel}: {text}')

    def test_core_modules_are_those_the_core_library_links(self):
        with open(os.path.join(HERE, '..', '..', 'CMakeLists.txt')) as f:
            cmake = f.read()
        link = re.search(r'target_link_libraries\(korvane_core\b([^)]*)\)', cmake)
        self.assertIsNotNone(link)
        self.assertEqual({'Qt' + m for m in re.findall(r'Qt6::(\w+)', link.group(1))}, check.CORE_QT_MODULES)


class Tree(unittest.TestCase):
    def test_no_merge_conflict_markers(self):
        root = os.path.join(HERE, '..', '..')
        listed = subprocess.run(['git', 'ls-files', '-z'], cwd=root, capture_output=True, check=True)
        found = []
        for rel in listed.stdout.decode().split('\0'):
            path = os.path.join(root, rel)
            if not rel or not os.path.isfile(path) or rel.endswith(('.png', '.pdf')):
                continue
            with open(path, 'rb') as f:
                for number, line in enumerate(f, 1):
                    if line.startswith((b'<<<<<<< ', b'>>>>>>> ')) or line.rstrip(b'\r\n') == b'=======':
                        found.append(f'{rel}:{number}')
        self.assertEqual(found, [])

    def test_the_tree_passes(self):
        root = os.path.join(HERE, '..', '..')
        old = os.getcwd()
        os.chdir(root)
        try:
            self.assertEqual(check.main(['src', 'tests', 'bench']), 0)
        finally:
            os.chdir(old)


if __name__ == '__main__':
    unittest.main()
