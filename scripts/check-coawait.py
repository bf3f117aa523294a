#!/usr/bin/env python3
"""Finds temporaries that GCC 12 mishandles inside co_await expressions.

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

LAMBDA = re.compile(r'\[[^\]\[]*\]\s*(\([^)]*\))?\s*(mutable\s*)?(->\s*[\w:<>, ]+\s*)?\{')
BRACED = re.compile(r'\b[A-Z][\w:]*(<[^<>]*>)?\s*\{')
TRIVIAL = re.compile(r'^(Millis|std::chrono)')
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
    """(path, text without comments and strings) of every C++ file below roots."""
    for root in roots:
        for folder, _, files in os.walk(root):
            for name in sorted(files):
                if name.endswith(('.cpp', '.h')):
                    path = os.path.join(folder, name)
                    with open(path, encoding='utf-8', errors='replace') as f:
                        yield path, strip_comments_and_strings(f.read())


def problems(path, text):
    for m in re.finditer(r'\bco_await\b', text):
        expr = expression_after(text, m.end())
        braced = [b for b in BRACED.finditer(expr) if not TRIVIAL.match(b.group(0))]
        conditional = re.search(r'[^?:]\?[^?:]', expr.replace('::', '  '))
        if LAMBDA.search(expr) or braced or conditional:
            line = text.count('\n', 0, m.start()) + 1
            yield f'{path}:{line}: temporary inside co_await: {" ".join(expr.split())[:100]}'
    for m in CORO_LAMBDA.finditer(text):
        after = text[closing_brace(text, m.end()) + 1:].lstrip()
        if m.group(1).strip() and after.startswith('('):
            line = text.count('\n', 0, m.start()) + 1
            yield f'{path}:{line}: coroutine lambda called where it is written'


def main(roots):
    found = [p for path, text in sources(roots) for p in problems(path, text)]
    for f in found:
        print(f)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:] or ['src', 'tests', 'bench']))
