#!/usr/bin/env python3
"""Source rules the compiler does not enforce.

1. Layers. The rooms under src/ point one way:

       common <- probes, store, desktop <- eventlog <- alerts, snmp
              <- monitor <- setup, tools, metrics <- app

   A file may include headers of its own room and of rooms on a lower level,
   never of a room on its own level or above. Below src/tools/ each tool is a
   room of its own (src/tools/<tool>/ and its gui/) that includes no other
   tool. The Tools window and the pieces every tool shares (src/tools/ and
   src/tools/gui/) sit below the tools and include none of them: the program's
   assembly (app/) builds the pages and hands them to the window. A core file
   (outside every gui/ folder and app/) never includes a gui/ or app/ header,
   nor a header of a Qt module the core library does not link (Qt Gui,
   Widgets, Print Support, Charts, ...), so the core library stays free of
   widgets. The same holds for the tests of the core (tests/ outside every
   gui/ folder and app/), whose binaries link the core library alone. A test
   takes its fixtures from its own room's folder or from tests/support/.

   Every include is judged by the file it lands in, found as the compiler
   finds it: quoted or angled, relative to the including file or to an
   include folder, through `.` and `..`, a Qt header by its class name, its
   module and name or its file name. A file of src/ includes nothing of the
   repository outside src/. Every file of src/ is read, whatever its
   extension, and an include through a macro is refused there, since it
   cannot be judged.

2. Temporaries inside co_await expressions.

GCC 12 destroys a lambda or braced-aggregate temporary written inside a
co_await expression twice when the awaited coroutine suspends, and loses a
reference count on the copy a conditional expression makes (`c ? a : s`):
a double free at run time, no warning at compile time. Name the value in a
statement of its own and pass the name instead.

Also finds coroutine lambdas called where they are written (`[&]() ->
QCoro::Task<> {...}()` with captures): the closure dies at the end of the statement while
the coroutine, still suspended, reads its captures through it.
Exits 1 and lists the places when it finds any; exits 2 when Qt's headers
(KOX_QT_HEADERS, or where qtpaths6 says) are not found.
"""
import glob
import os
import re
import subprocess
import sys

# Every brace pair other than an empty `{}` makes a temporary: a braced
# aggregate (`f({a, 1})`), a class or array built in place
# (`f(std::array<QString, 2>{a, a})`) or a lambda body. Only durations
# (`Millis{5}`) are trivially destroyed and safe.
BRACE = re.compile(r'\{(?!\s*\})')
TRIVIAL = re.compile(r'(\bMillis|std::chrono::\w+)\s*$')

LEVELS = {
    'common': 0,
    'probes': 1, 'store': 1, 'desktop': 1,
    'eventlog': 2,
    'alerts': 3, 'snmp': 3,
    'monitor': 4,
    'setup': 5, 'tools': 5, 'metrics': 5,
    'app': 6,
}
# `#include`, its variants and the digraph spelling of the `#`.
DIRECTIVE = re.compile(r'^\s*(?:#|%:)\s*(?:include|include_next|import)\b\s*(.*)$')
CPP_EXTENSIONS = ('.h', '.hh', '.hpp', '.hxx', '.h++', '.inl', '.ipp', '.tpp', '.tcc', '.ixx',
                  '.cpp', '.cc', '.cxx', '.c++', '.cp', '.c')
# The Qt modules the core library links (CMakeLists.txt, korvane_core); the
# core's tests link Qt Test as well.
CORE_QT_MODULES = {'QtCore', 'QtNetwork', 'QtDBus', 'QtSerialPort', 'QtHttpServer'}
CORE_TEST_QT_MODULES = CORE_QT_MODULES | {'QtTest'}
CORO_LAMBDA = re.compile(r'\[([^\]\[]*)\]\s*\([^)]*\)\s*(mutable\s*)?->\s*QCoro::Task<[^{;]*>\s*\{')


def strip_comments_and_strings(text):
    out = []
    i = 0
    while i < len(text):
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = len(text) if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = len(text) if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif text[i] == '"':
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == '\\' else 1
            out.append('"' + ' ' * (j - i - 1) + '"')
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def strip_comments(text):
    """The text with its comments and raw strings blanked (line ends kept), other literals untouched."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            # A comment line continued by a backslash goes on on the next line.
            while j > i and text[j - 1] == '\\' and j < n:
                k = text.find('\n', j + 1)
                j = n if k < 0 else k
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif text[i] == '"' or (text[i] == "'" and not (i and text[i - 1].isalnum())):
            raw = re.match(r'R"([^()\\\s]{0,16})\(', text[i - 1:i + 18]) if i and text[i - 1] == 'R' else None
            if raw:
                # A raw string may span lines: its lines are no directives.
                j = text.find(')' + raw.group(1) + '"', i)
                j = n if j < 0 else j + len(raw.group(1)) + 2
                out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            else:
                j = i + 1
                while j < n and text[j] != text[i] and text[j] != '\n':
                    j += 2 if text[j] == '\\' else 1
                j += 1
                out.append(text[i:j])
            i = j
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def include_directives(raw):
    """(line, quoted, name) of every include; quoted is None for an include through a macro."""
    lines = strip_comments(raw).split('\n')
    number = 0
    while number < len(lines):
        start = number
        logical = lines[number]
        while logical.endswith('\\') and number + 1 < len(lines):
            number += 1
            logical = logical[:-1] + lines[number]
        number += 1
        m = DIRECTIVE.match(logical)
        if not m:
            continue
        arg = m.group(1).strip()
        named = re.match(r'<([^>]*)>|"([^"]*)"', arg)
        if named:
            quoted = named.group(2) is not None
            yield start + 1, quoted, (named.group(2) if quoted else named.group(1)).strip()
        elif arg:
            yield start + 1, None, arg


def qt_header_root():
    """The folder that holds Qt's module folders (QtCore, QtWidgets, ...), or None."""
    given = os.environ.get('KOX_QT_HEADERS', '')
    if given and os.path.isdir(os.path.join(given, 'QtCore')):
        return os.path.realpath(given)
    candidates = []
    for tool in (['qtpaths6', '--query', 'QT_INSTALL_HEADERS'], ['qmake6', '-query', 'QT_INSTALL_HEADERS']):
        try:
            done = subprocess.run(tool, capture_output=True, text=True, timeout=20)
            candidates.append(done.stdout.strip())
        except (OSError, subprocess.SubprocessError):
            pass
    candidates += sorted(glob.glob('/usr/include/*/qt6')) + ['/usr/include/qt6']
    for c in candidates:
        if c and os.path.isdir(os.path.join(c, 'QtCore')):
            return os.path.realpath(c)
    return None


class Includes:
    """Finds the file an include lands in, as the compiler does."""

    def __init__(self, src_root, tests_root=None, qt_root=None):
        self.src_root = os.path.realpath(src_root)
        self.tests_root = os.path.realpath(tests_root) if tests_root else None
        self.repo_root = os.path.dirname(self.src_root)
        self.qt_root = qt_root
        self.qt_dirs = []
        if qt_root:
            modules = sorted(d for d in os.listdir(qt_root) if os.path.isdir(os.path.join(qt_root, d)))
            # The core's own modules first, as on the core's include path.
            modules.sort(key=lambda d: d not in CORE_QT_MODULES)
            parent = os.path.dirname(qt_root)
            self.qt_dirs = [qt_root] + [os.path.join(qt_root, d) for d in modules] + [parent, os.path.dirname(parent)]

    def land(self, name, quoted, includer):
        """The real path an include lands in; where it would be when no such file exists."""
        if os.path.isabs(name):
            return os.path.realpath(name)
        here = os.path.dirname(os.path.realpath(includer))
        project = [self.tests_root] if self.tests_root and self.is_below(includer, self.tests_root) else []
        project.append(self.src_root)
        for folder in ([here] if quoted else []) + project + self.qt_dirs:
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                return os.path.realpath(path)
        # No such file (a planted tree): a name relative to the includer, or a
        # bare quoted name, lands beside it; any other in the project folder.
        beside = quoted and (name.startswith('.') or '/' not in name)
        return os.path.normpath(os.path.join(here if beside else project[0], name))

    @staticmethod
    def is_below(path, root):
        path = os.path.realpath(path)
        return path == root or path.startswith(root + os.sep)

    def qt_module(self, name, landed):
        """The Qt module (`QtWidgets`) a landed include belongs to, or None."""
        if self.qt_root and self.is_below(landed, self.qt_root):
            return os.path.relpath(landed, self.qt_root).split(os.sep)[0]
        # Without Qt's headers at hand, a name spelled with its module.
        first = os.path.normpath(name).split('/')[0]
        return first if re.fullmatch(r'Qt[A-Z]\w*', first) and '/' in os.path.normpath(name) else None


def expression_after(text, start):
    depth = 0
    j = start
    while j < len(text):
        c = text[j]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth < 0:
                break
        elif c == ';' and depth == 0:
            break
        j += 1
    return text[start:j]


def closing_brace(text, start):
    """Index of the brace that closes the block whose body starts at `start`."""
    depth = 1
    j = start
    while j < len(text):
        if text[j] == '{':
            depth += 1
        elif text[j] == '}':
            depth -= 1
            if depth == 0:
                return j
        j += 1
    return len(text)


def is_cpp(path, root):
    """A C++ file: by its extension, or any file of a src/ tree (a header may have none)."""
    return path.lower().endswith(CPP_EXTENSIONS) or os.path.basename(os.path.normpath(root)) == 'src'


def sources(roots):
    """(path, raw text, text without comments and strings) of every C++ file below roots."""
    for root in roots:
        for folder, _, files in os.walk(root):
            for name in sorted(files):
                if is_cpp(os.path.join(folder, name), root):
                    path = os.path.join(folder, name)
                    with open(path, encoding='utf-8', errors='replace') as f:
                        raw = f.read()
                    yield path, raw, strip_comments_and_strings(raw)


def room_of(rel):
    """(room, tool) of a path relative to src/: ('tools', 'portscan') for a tool."""
    parts = rel.split('/')
    if parts[0] == 'tools' and len(parts) > 2 and parts[1] != 'gui':
        return 'tools', parts[1]
    return parts[0], None


def is_gui_side(rel):
    """A path below src/ or tests/ on the window side: in a gui/ folder, or in app/."""
    return '/gui/' in '/' + rel or rel.split('/')[0] == 'app'


def landed_as(name, rel):
    return '' if os.path.normpath(name) == rel else f' ({rel})'


def window_side_problems(path, line, name, landed, includes, qt_modules):
    """What a file of the core side may not include: a window header or a Qt module of the windows."""
    for root in (includes.src_root, includes.tests_root):
        if root and includes.is_below(landed, root):
            rel = os.path.relpath(landed, root).replace(os.sep, '/')
            if not rel.startswith('..') and is_gui_side(rel):
                yield f'{path}:{line}: core file includes the window header {name}{landed_as(name, rel)}'
    module = includes.qt_module(name, landed)
    if module and module not in qt_modules:
        yield f'{path}:{line}: core file includes {name}, a header of {module}, which the core does not link'


_QT_ROOT = []


def default_includes(src_root, tests_root=None):
    if not _QT_ROOT:
        _QT_ROOT.append(qt_header_root())
    return Includes(src_root, tests_root, _QT_ROOT[0])


def layer_problems(path, raw, src_root, includes=None):
    includes = includes or default_includes(src_root)
    if not includes.is_below(path, includes.src_root):
        return
    rel = os.path.relpath(os.path.realpath(path), includes.src_root).replace(os.sep, '/')
    room, tool = room_of(rel)
    is_gui = is_gui_side(rel)
    if room not in LEVELS:
        line = 1
        yield f'{path}:{line}: room "{room}" is not in the layer table'
        return
    for line, quoted, name in include_directives(raw):
        if quoted is None:
            yield f'{path}:{line}: include through a macro ({name}), which the rooms cannot judge'
            continue
        landed = includes.land(name, quoted, path)
        if not is_gui:
            yield from window_side_problems(path, line, name, landed, includes, CORE_QT_MODULES)
        if not includes.is_below(landed, includes.src_root):
            if includes.is_below(landed, includes.repo_root):
                yield f'{path}:{line}: includes {name} from outside src/'
            continue
        target = os.path.relpath(landed, includes.src_root).replace(os.sep, '/')
        other, other_tool = room_of(target)
        if other not in LEVELS:
            continue
        if other != room and LEVELS[other] >= LEVELS[room]:
            yield f'{path}:{line}: {room} includes {name}{landed_as(name, target)}, a room on its own level or above'
        elif other == room == 'tools' and other_tool and tool and other_tool != tool:
            yield f'{path}:{line}: tool {tool} includes {name}{landed_as(name, target)} of another tool'
        elif other == room == 'tools' and not tool and other_tool:
            yield f'{path}:{line}: the Tools window or a shared piece includes {name}{landed_as(name, target)} of a tool'


def test_side_problems(path, raw, includes):
    """A test of the core (outside every gui/ folder and app/) includes nothing of the
    windows; a test takes fixtures from its own room's folder or from tests/support/."""
    if not includes.is_below(path, includes.tests_root):
        return
    rel = os.path.relpath(os.path.realpath(path), includes.tests_root).replace(os.sep, '/')
    for line, quoted, name in include_directives(raw):
        if quoted is None:
            continue
        landed = includes.land(name, quoted, path)
        if not is_gui_side(rel):
            yield from window_side_problems(path, line, name, landed, includes, CORE_TEST_QT_MODULES)
        if os.path.isfile(landed) and includes.is_below(landed, includes.tests_root):
            target = os.path.relpath(landed, includes.tests_root).replace(os.sep, '/')
            if target.split('/')[0] != 'support' and room_of(target) != room_of(rel):
                yield (f'{path}:{line}: includes {name}{landed_as(name, target)}, a fixture of another '
                       "room's tests (shared fixtures live in tests/support/)")


def problems(path, text):
    for m in re.finditer(r'\bco_await\b', text):
        expr = expression_after(text, m.end())
        braced = [b for b in BRACE.finditer(expr) if not TRIVIAL.search(expr[:b.start()])]
        conditional = re.search(r'[^?:]\?[^?:]', expr.replace('::', '  '))
        if braced or conditional:
            line = text.count('\n', 0, m.start()) + 1
            yield f'{path}:{line}: temporary inside co_await: {" ".join(expr.split())[:100]}'
    for m in CORO_LAMBDA.finditer(text):
        after = text[closing_brace(text, m.end()) + 1:].lstrip()
        if m.group(1).strip() and after.startswith('('):
            line = text.count('\n', 0, m.start()) + 1
            yield f'{path}:{line}: coroutine lambda called where it is written'


def check_tree(roots, qt_root):
    """Every finding below roots; the layer rule applies to the one named src, and
    the rule of the core's tests to the one named tests."""
    named = {os.path.basename(os.path.normpath(r)): r for r in roots}
    includes = Includes(named['src'], named.get('tests'), qt_root) if 'src' in named else None
    found = []
    for root in roots:
        for path, raw, text in sources([root]):
            found.extend(problems(path, text))
            if includes and root == named.get('src'):
                found.extend(layer_problems(path, raw, root, includes))
            if includes and includes.tests_root and root == named.get('tests'):
                found.extend(test_side_problems(path, raw, includes))
    return found


def main(roots):
    qt_root = qt_header_root()
    if not qt_root:
        print("Qt's headers were not found (set KOX_QT_HEADERS): the rooms cannot be judged")
        return 2
    found = check_tree(roots, qt_root)
    for f in found:
        print(f)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:] or ['src', 'tests', 'bench']))
