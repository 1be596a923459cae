#!/usr/bin/env python3
"""Lists the functions of a program that its start runs, for the linker to place together.

    startup_order.py PROGRAM OUTPUT -- RUN [RUN...]

Each RUN is one string: optional NAME=value settings of the environment, then PROGRAM's
arguments ("XDG_CONFIG_HOME=/tmp/a homePage"). PROGRAM runs once per RUN under callgrind; the
names of PROGRAM's own functions any run executed are written to OUTPUT, sorted, one per line,
as lld's --symbol-ordering-file reads them.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

HEADER = """# The functions the first screens run (agreement and signed-out home), placed together by a
# Release build's linker so the start maps one stretch of our code instead of pages all over it.
# Made by `./dev startup-order`; a stale entry is ignored, a missing one only lies elsewhere.
"""

NAME = re.compile(r'c?(ob|fn)=\((\d+)\)(?: (.*))?')


def executed(profile, program):
    """Mangled names of the functions of `program` with cost in a callgrind profile."""
    objects, functions, names = {}, {}, set()
    current_object = None
    with open(profile, errors='replace') as lines:
        for line in lines:
            match = NAME.match(line)
            if not match:
                continue
            kind, number, name = match.groups()
            table = objects if kind == 'ob' else functions
            if name:
                table[number] = name
            if line.startswith('ob='):
                current_object = objects.get(number)
            elif line.startswith('fn=') and current_object == program:
                function = functions.get(number)
                if function and not function.startswith('0x') and function != '(below main)':
                    names.add(function)
    return names


def main():
    if len(sys.argv) < 5 or sys.argv[3] != '--':
        sys.exit(__doc__)
    program, output, runs = os.path.realpath(sys.argv[1]), sys.argv[2], sys.argv[4:]
    names = set()
    with tempfile.TemporaryDirectory() as folder:
        for index, run in enumerate(runs):
            profile = os.path.join(folder, f'callgrind.{index}')
            words = shlex.split(run)
            settings = {}
            while words and '=' in words[0]:
                key, value = words.pop(0).split('=', 1)
                settings[key] = value
            subprocess.run(['valgrind', '--tool=callgrind', '--demangle=no',
                            f'--callgrind-out-file={profile}', program] + words,
                           env={**os.environ, **settings}, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            names |= executed(profile, program)
    if not names:
        sys.exit(f'no function of {program} was seen running')
    with open(output, 'w') as out:
        out.write(HEADER)
        out.writelines(name + '\n' for name in sorted(names))
    print(f'{output}: {len(names)} functions')


if __name__ == '__main__':
    main()
