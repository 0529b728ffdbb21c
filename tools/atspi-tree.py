#!/usr/bin/env python3
"""Prints what a screen reader learns of Zerbalo's windows, read from outside through AT-SPI:
every control the keyboard reaches, with its role, name and what it is labelled by. Presses
"Optionen" first, so that the options dialog is read too. Run by tools/try-screen-reader.sh."""
import pyatspi, sys
desktop = pyatspi.Registry.getDesktop(0)
def walk(node, depth, out):
    try:
        role = node.getRoleName(); name = node.name
        states = node.getState()
        focusable = states.contains(pyatspi.STATE_FOCUSABLE)
    except Exception:
        return
    labelled = ""
    try:
        for r in node.getRelationSet():
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                labelled = " labelled-by=" + repr(r.getTarget(0).name)
    except Exception:
        pass
    if focusable and role not in ("scroll bar",):
        out.append(f"{role:14} {name!r}{labelled}")
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1, out)
import time
def find(node, role, name):
    try:
        if node.getRoleName() == role and node.name == name:
            return node
    except Exception:
        return None
    for i in range(node.childCount):
        r = find(node.getChildAtIndex(i), role, name)
        if r: return r
    return None
for app in desktop:
    if app is None or "zerbalo" not in (app.name or "").lower():
        continue
    b = find(app, "push button", "Optionen")
    if b:
        b.queryAction().doAction(0)
        time.sleep(2)
for app in desktop:
    if app is None or "zerbalo" not in (app.name or "").lower():
        continue
    for win in app:
        out = []
        walk(win, 0, out)
        print("==", win.name)
        print("\n".join(out))
