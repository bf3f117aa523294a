#!/usr/bin/env python3
"""The source check catches what it is there for, and passes on clean code."""
import importlib.util
import os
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


def findings(files):
    """Runs the check over a tree of {relative path: text} below a src/ folder."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'src')
        for rel, text in files.items():
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(textwrap.dedent(text))
        found = []
        for path, raw, stripped in check.sources([src]):
            found.extend(check.problems(path, stripped))
            found.extend(check.layer_problems(path, raw, src))
        return found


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
