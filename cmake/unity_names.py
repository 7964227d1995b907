#!/usr/bin/env python3
"""Keeps the file-local names of files compiled together apart.

    unity_names.py --batches LIST SIZE [--chain]   prints "path<TAB>batch" for the files of LIST
    unity_names.py --check BUILD_DIR     reports the names two files of one batch share

Files of a unity batch are compiled as one translation unit, so their `namespace { ... }` and
`static` names meet. The same name twice is mostly a compile error, but two functions of one name
with different parameters are overloads: a call in one file could then quietly pick the other
file's function. So the batches are made such that no two files of one batch share such a name
(--batches; LIST has one "area<TAB>path" line per file, in the order CMake includes them, and
files of one area are batched together, at most SIZE to a batch). A `using namespace` outside
functions reaches the files after it in a batch, so files share a batch only with files that
have the same directives; with --chain (the test groups) a file joins a batch if its own
directives include those of the files before it: then every file still sees just the directives
it has itself (most test files start with the same one or two; a file with one more can follow
them). The libraries keep the stricter rule: a directive the reader misses cannot reach
product code. --check reads the batches CMake wrote (CMakeFiles/*/Unity/*.cxx, those build.ninja still names) and reports names that
two of their files share and files that see directives of their own they lack, which happens
when a file changed after CMake last made the batches.
"""
import glob
import os
import re
import sys

INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
IDENT = re.compile(r'[A-Za-z_]\w*')
KEYWORDS = {
    'const', 'constexpr', 'static', 'inline', 'struct', 'class', 'enum', 'union', 'typename',
    'template', 'operator', 'unsigned', 'signed', 'volatile', 'auto', 'void', 'int', 'bool',
    'char', 'double', 'float', 'long', 'short', 'noexcept', 'override', 'final', 'extern',
    'thread_local', 'mutable', 'using', 'namespace', 'return', 'decltype', 'consteval',
    'constinit', 'explicit', 'friend', 'virtual',
}


# A `using namespace` outside functions reaches every file after it in a batch, where its names
# can make others ambiguous or pick another overload: a file's directives are among its names as
# "(using namespace X)", and a file follows another in a batch only if it has all of the other's
# directives itself. Literal namespaces bring only operators and are harmless.
USING = '(using namespace'


def directives(names):
    return frozenset(n for n in names if n.startswith(USING))
LITERALS = {'chrono_literals', 'literals', 'string_literals', 'string_view_literals',
            'StringLiterals', 'Literals'}


METATYPE = re.compile(r'^\s*Q_DECLARE_METATYPE\s*\((.*)\)\s*;?\s*$', re.M)
MACRO_LINE = re.compile(r'^[ \t]*[A-Z][A-Z0-9_]+[ \t]*\([^;{}\n]*\)[ \t]*$', re.M)


def strip_comments(text):
    return re.sub(r'//[^\n]*|/\*.*?\*/', ' ', text, flags=re.S)


def strip(text):
    """Source without comments, string and character literals, and preprocessor lines."""
    out = []
    i, n = 0, len(text)
    line_start = True  # only blanks since the last line break
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            i = n if j < 0 else j + 2
            out.append(' ')
        elif c == '#' and line_start:
            # A preprocessor line, with its continuations.
            j = i
            while True:
                k = text.find('\n', j)
                if k < 0 or text[k - 1] != '\\':
                    break
                j = k + 1
            i = n if k < 0 else k
        elif c == 'R' and text.startswith('R"', i) and re.match(r'R"([^(\s]*)\(', text[i:i + 20]):
            delim = re.match(r'R"([^(\s]*)\(', text[i:i + 20]).group(1)
            end = text.find(')' + delim + '"', i)
            i = n if end < 0 else end + len(delim) + 2
            out.append('""')
            line_start = False
        elif c in '"\'' and not (c == "'" and i and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            i = j + 1
            out.append('""')
            line_start = False
        else:
            out.append(c)
            if c == '\n':
                line_start = True
            elif not c.isspace():
                line_start = False
            i += 1
    return ''.join(out)


def declared_name(statement):
    """The name a namespace-scope declaration introduces, or None."""
    s = re.sub(r'\s+', ' ', statement).strip()
    s = re.sub(r'^template ?<.*?> ?', '', s)
    if not s or s.startswith(('static_assert', 'using namespace', 'extern "', 'friend ')):
        return None
    m = re.match(r'(?:enum (?:class |struct )?|class |struct |union )(?:\[\[.*?\]\] )?(\w+)', s)
    if m:
        return m.group(1)
    m = re.match(r'using (\w+) ?=', s)
    if m:
        return m.group(1)
    # A function: the name before the first parenthesis at depth 0; a variable: before = { [ ;
    depth = 0
    for i, ch in enumerate(s):
        if ch == '<':
            depth += 1
        elif ch == '>':
            depth = max(0, depth - 1)
        elif depth == 0 and ch in '(={[;':
            names = [w for w in IDENT.findall(s[:i]) if w not in KEYWORDS]
            if ch == '(' and 'operator' in s[:i].split():
                return None
            return names[-1] if names else None
    return None


def file_local_names(path):
    """Names a .cpp file defines in an anonymous namespace or with `static` at namespace scope,
    each with the named namespaces around it. A type a file registers with Qt's meta-type system
    (`Q_DECLARE_METATYPE`, a specialisation) counts as such a name too: two files of one batch
    cannot both register it."""
    try:
        raw = open(path, encoding='utf-8', errors='replace').read()
    except OSError:
        return set()
    # A macro alone on its line without a semicolon (Q_DECLARE_METATYPE, Q_LOGGING_CATEGORY)
    # ends a statement, or the directive after it would go unseen.
    text = MACRO_LINE.sub(';', strip(raw))
    # Named by the type's last part: "FakeReply" and "fake::FakeReply" may be the same type.
    names = {'Q_DECLARE_METATYPE(' + re.sub(r'\s+', '', m).split('::')[-1] + ')'
             for m in METATYPE.findall(strip_comments(raw))}
    stack = []  # for each open brace: 'anon', the namespace's name, or 'block'
    start = 0
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c in '{;}':
            at_namespace_scope = 'block' not in stack
            scope = ''.join(k + '::' for k in stack if k != 'anon')
            statement = text[start:i]
            if c == '{':
                m = re.search(r'\bnamespace\s*([\w:]*)\s*(?:\[\[.*?\]\])?\s*$', statement)
                if m and at_namespace_scope:
                    stack.append(m.group(1) or 'anon')
                else:
                    if at_namespace_scope:
                        local = 'anon' in stack or re.match(r'\s*static\b', statement)
                        if local and not re.match(r'\s*(?:extern|namespace)\b', statement):
                            name = declared_name(statement + ';' if '(' not in statement
                                                 else statement)
                            if name:
                                names.add(scope + name)
                    stack.append('block')
                    # Skip the body of a function, class or initializer in one go.
                    depth = 1
                    j = i + 1
                    while j < n and depth:
                        if text[j] == '{':
                            depth += 1
                        elif text[j] == '}':
                            depth -= 1
                        j += 1
                    stack.pop()
                    i = j
                    start = j
                    continue
            elif c == ';':
                directive = re.match(r'\s*using\s+namespace\s+([\w:]+)\s*$', statement)
                if at_namespace_scope and directive:
                    if directive.group(1).split('::')[-1] not in LITERALS:
                        names.add(f'{USING} {directive.group(1)})')
                elif at_namespace_scope:
                    local = 'anon' in stack or re.match(r'\s*static\b', statement)
                    if local:
                        name = declared_name(statement + ';')
                        if name:
                            names.add(scope + name)
            else:
                if stack:
                    stack.pop()
            start = i + 1
        i += 1
    return names


def batches(list_file, size, chain=False):
    """Batches of files of one area without shared file-local names, in the order of the list."""
    areas = {}
    for line in open(list_file, encoding='utf-8'):
        area, _, path = line.rstrip('\n').partition('\t')
        if path:
            areas.setdefault(area, []).append(path)
    for area, paths in areas.items():
        count = -(-len(paths) // size)
        cap = -(-len(paths) // count)  # even batches: 17 files in two go 9 and 8
        made = []  # [directives of its last file, names, paths] of each batch
        for path in paths:
            names = file_local_names(path)
            used = directives(names)
            names -= used
            # The batch whose last file's directives come closest to this file's.
            fits = [batch for batch in made
                    if len(batch[2]) < cap and not (names & batch[1])
                    and (batch[0] <= used if chain else batch[0] == used)]
            if fits:
                batch = max(fits, key=lambda b: len(b[0]))
            else:
                batch = [used, set(), []]
                made.append(batch)
            batch[0] = used
            batch[1] |= names
            batch[2].append(path)
        for index, (_, _, batch_paths) in enumerate(made):
            for path in batch_paths:
                print(f"{path}\t{area}_{index}")


def main():
    if len(sys.argv) in (4, 5) and sys.argv[1] == '--batches':
        batches(sys.argv[2], int(sys.argv[3]), sys.argv[4:] == ['--chain'])
        return 0
    if len(sys.argv) != 3 or sys.argv[1] != '--check':
        sys.exit(__doc__)
    build = sys.argv[2]
    clashes = []
    batch_files = sorted(glob.glob(
        os.path.join(build, '**', 'CMakeFiles', '*.dir', 'Unity', '*.cxx'), recursive=True))
    # A batch made by an earlier run of CMake stays on disk after the batches are made anew; only
    # those the build still compiles count.
    try:
        ninja = open(os.path.join(build, 'build.ninja'), encoding='utf-8', errors='replace').read()
        built = {os.path.normpath(os.path.join(build, p)) if not os.path.isabs(p) else p
                 for p in re.findall(r'[^\s:$]*/Unity/unity_[^\s:$]*\.cxx', ninja)}
        batch_files = [b for b in batch_files if os.path.normpath(b) in built]
    except OSError:
        pass
    for batch in batch_files:
        # The sources of the batch (a group's entry header may stand before each of them).
        members = [m for m in INCLUDE.findall(open(batch, encoding='utf-8').read())
                   if not m.endswith(('.h', '.hpp'))]
        seen = {}
        before = {}  # directive -> the first file of the batch that has it
        for member in members:
            names = file_local_names(member)
            used = directives(names)
            for directive, first in sorted(before.items()):
                if directive not in used:
                    clashes.append((USING, first, member, batch))
            for directive in used:
                before.setdefault(directive, member)
            for name in sorted(names - used):
                if name in seen and seen[name] != member:
                    clashes.append((name, seen[name], member, batch))
                else:
                    seen.setdefault(name, member)
    root = os.path.commonpath([m for _, a, b, _ in clashes for m in (a, b)]) if clashes else ''
    for name, first, second, batch in clashes:
        if name == USING:
            print(f"{os.path.relpath(second, root)} follows {os.path.relpath(first, root)} "
                  f"in {os.path.basename(batch)} and sees a `using namespace` of it that it "
                  f"lacks itself: run cmake on the build folder again, which makes the "
                  f"batches anew")
            continue
        print(f"`{name}` is a file-local name of both {os.path.relpath(first, root)} and "
              f"{os.path.relpath(second, root)}, which are compiled together "
              f"({os.path.basename(batch)}): run cmake on the build folder again, which makes "
              f"the batches anew")
    print(f"{len(batch_files)} batches checked, {len(clashes)} shared file-local names")
    return 1 if clashes else 0


if __name__ == '__main__':
    sys.exit(main())
