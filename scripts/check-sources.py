#!/usr/bin/env python3
"""Source rules the compiler does not enforce.

1. Layers. The rooms under src/ point one way:

       common <- probes, store, desktop <- eventlog <- alerts, snmp
              <- monitor <- setup, tools <- app

   A file may include headers of its own room and of rooms on a lower level,
   never of a room on its own level or above. Below src/tools/ each tool is a
   room of its own (src/tools/<tool>/ and its gui/) that includes no other
   tool. The Tools window and the pieces every tool shares (src/tools/ and
   src/tools/gui/) sit below the tools and include none of them: the program's
   assembly (app/) builds the pages and hands them to the window. A core file
   (outside every gui/ folder) never includes a gui/ header, so the core
   library stays free of widgets.

2. Temporaries inside co_await expressions.

GCC 12 destroys a lambda or braced-aggregate temporary written inside a
co_await expression twice when the awaited coroutine suspends, and loses a
reference count on the copy a conditional expression makes (`c ? a : s`):
a double free at run time, no warning at compile time. Name the value in a
statement of its own and pass the name instead.

Also finds coroutine lambdas called where they are written (`[&]() ->
QCoro::Task<> {...}()` with captures): the closure dies at the end of the statement while
the coroutine, still suspended, reads its captures through it.
Exits 1 and lists the places when it finds any.
"""
import os
import re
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
    'setup': 5, 'tools': 5,
    'app': 6,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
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


def sources(roots):
    """(path, raw text, text without comments and strings) of every C++ file below roots."""
    for root in roots:
        for folder, _, files in os.walk(root):
            for name in sorted(files):
                if name.endswith(('.cpp', '.h')):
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


def layer_problems(path, raw, src_root):
    rel = os.path.relpath(path, src_root).replace(os.sep, '/')
    if rel.startswith('..'):
        return
    room, tool = room_of(rel)
    # app/ assembles the windows: it is on the window side as a whole.
    is_gui = '/gui/' in '/' + rel or room == 'app'
    if room not in LEVELS:
        line = 1
        yield f'{path}:{line}: room "{room}" is not in the layer table'
        return
    for m in INCLUDE.finditer(raw):
        target = m.group(1)
        line = raw.count('\n', 0, m.start()) + 1
        if '/' not in target:
            continue
        other, other_tool = room_of(target)
        if other not in LEVELS:
            continue
        if other != room and LEVELS[other] >= LEVELS[room]:
            yield f'{path}:{line}: {room} includes {target}, a room on its own level or above'
        elif other == room == 'tools' and other_tool and tool and other_tool != tool:
            yield f'{path}:{line}: tool {tool} includes {target} of another tool'
        elif other == room == 'tools' and not tool and other_tool:
            yield f'{path}:{line}: the Tools window or a shared piece includes {target} of a tool'
        if not is_gui and '/gui/' in '/' + target:
            yield f'{path}:{line}: core file includes the window header {target}'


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


def main(roots):
    """Checks every file below roots; the layer rule applies to the one named src."""
    src_roots = [r for r in roots if os.path.basename(os.path.normpath(r)) == 'src']
    found = []
    for path, raw, text in sources(roots):
        found.extend(problems(path, text))
        for src_root in src_roots:
            found.extend(layer_problems(path, raw, src_root))
    for f in found:
        print(f)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:] or ['src', 'tests', 'bench']))
