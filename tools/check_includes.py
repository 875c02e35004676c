#!/usr/bin/env python3
"""Checks the include structure of a source folder (by default Orvi's desktop shell).

Draws the graph of the folder's modules (x.h and x.cpp are one module, x) from their
#include lines and fails when:
  - the graph has a circle (a module that reaches itself through its includes);
  - a file includes the main window's header, other than the program's entry point and the
    main window itself (views, controllers and dialogs must not reach back up);
  - a .cpp defines member functions of a class declared in another module's header.

Usage: check_includes.py [FOLDER [INCLUDE_PREFIX]]
Prints every fault and exits 1 when there is one, 0 otherwise.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
CLASS = re.compile(r'^\s*(?:class|struct)\s+(\w+)\b[^;]*$', re.M)
DEFINITION = re.compile(r'^(?!\s)(?!.*\b(?:return|if|while|for)\b)[^;{}()]*?\b(\w+)::~?\w+\s*\(', re.M)
TOP = 'main_window'
ALLOWED_TOP = {'main', 'main_window'}


def modules(folder):
    files = {}
    for name in sorted(os.listdir(folder)):
        stem, ext = os.path.splitext(name)
        if ext in ('.h', '.cpp'):
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                files[name] = f.read()
    return files


def find_cycles(graph):
    """Strongly connected components with more than one module (Tarjan)."""
    index, low, on_stack, stack, out = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                out.append(sorted(component))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def check(folder, prefix):
    files = modules(folder)
    graph = {}
    faults = []
    declared = {}  # class name -> module whose header declares it
    for name, text in files.items():
        stem = os.path.splitext(name)[0]
        graph.setdefault(stem, set())
        if name.endswith('.h'):
            for cls in CLASS.findall(text):
                declared.setdefault(cls, stem)
    for name, text in files.items():
        stem = os.path.splitext(name)[0]
        for path in INCLUDE.findall(text):
            if not path.startswith(prefix):
                continue
            target = os.path.splitext(os.path.basename(path))[0]
            if target == stem:
                continue
            graph[stem].add(target)
            if target == TOP and stem not in ALLOWED_TOP:
                faults.append(f'{name} includes {path}: only main.cpp may use the main window')
        if name.endswith('.cpp'):
            for cls in sorted(set(DEFINITION.findall(text))):
                owner = declared.get(cls)
                if owner is not None and owner != stem:
                    faults.append(f'{name} defines members of {cls}, declared in {owner}.h')
    for component in find_cycles(graph):
        faults.append('include circle: ' + ' <-> '.join(component))
    return faults


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    folder = argv[1] if len(argv) > 1 else os.path.join(here, '..', 'editor', 'app')
    prefix = argv[2] if len(argv) > 2 else 'editor/app/'
    faults = check(folder, prefix)
    for fault in faults:
        print(fault)
    print(f'{len(faults)} include fault(s) in {os.path.normpath(folder)}')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
