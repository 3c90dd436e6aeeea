#!/usr/bin/env python3
# Turns gdb's pretty-printed dump into one 'path = value' line per field, with
# addresses replaced by PTR, so that two dumps can be compared line by line.
import sys, re
out = []
stack = []  # list of [name, idx]
def path():
    parts=[]
    for n,i in stack:
        if n=='': parts[-1] = parts[-1] + '[%d]' % i if parts else '[%d]'%i
        else: parts.append(n)
    return '.'.join(parts)
for raw in open(sys.argv[1], errors='replace'):
    s = raw.strip()
    if s.startswith('SHIP '):
        out.append(s); stack.clear(); continue
    if s.startswith('G_'):
        stack.clear()
    m = re.match(r'^([\w:<>]+) = ?(.*)$', s)
    if m:
        name, val = m.group(1), m.group(2)
        opens = len(val) - len(val.lstrip('{'))
        if val and set(val) <= set('{') :
            stack.append([name,0])
            for _ in range(opens-1): stack.append(['',0])
            # first '{' belongs to name's struct; additional are array levels
            continue
        val = re.sub(r'0x[0-9a-f]{5,}', 'PTR', val).rstrip(',')
        out.append((path()+'.' if stack else '') + name + ' = ' + val)
        continue
    if s and set(s) <= set('}, {'):
        # e.g. "}, {"  "}}, {{"  "}"  "},"
        closes = len(s) - len(s.lstrip('}'))
        rest = s[closes:].strip(', ')
        opens = rest.count('{')
        if opens == 0:
            for _ in range(closes):
                if stack: stack.pop()
        else:
            # close 'closes' levels, but the outermost closed array level continues with next index
            for _ in range(closes-1):
                if stack: stack.pop()
            # now top is the element level to advance
            if stack:
                top=stack.pop()
                # top is an element of an array: its parent array is represented by the element level itself
                top[1]+=1; stack.append(top)
            for _ in range(opens-1): stack.append(['',0])
        continue
    out.append('RAW ' + path() + ' ' + re.sub(r'0x[0-9a-f]{5,}', 'PTR', s))
print('\n'.join(out))
