#!/usr/bin/env python3
# compare.py A B [SKIP-REGEX]: the fields that differ between two flattened dumps,
# grouped by field path (array indices folded), with a count and the first example.
import sys, re, collections
def load(p):
    rows=[]; ship='GLOBAL'
    for l in open(p):
        l=l.rstrip('\n')
        if l.startswith('SHIP '): ship=l; continue
        rows.append((ship,l))
    return rows
a=load(sys.argv[1]); b=load(sys.argv[2])
if len(a)!=len(b): print("LEN", len(a), len(b))
skip = sys.argv[3] if len(sys.argv)>3 else None
cnt=collections.Counter(); ex={}
for (sa,la),(sb,lb) in zip(a,b):
    if la!=lb:
        pa=la.split(' = ')[0]
        if skip and re.search(skip, pa): continue
        key=(sa if sa=='GLOBAL' else 'SHIP', re.sub(r'\[\d+\]','[]',pa))
        cnt[key]+=1
        ex.setdefault(key,[]).append((sa,la,lb))
for k,n in sorted(cnt.items()):
    e=ex[k][0]
    print(n, k[0], k[1], '|', e[0], '|', e[1].split(' = ',1)[-1][:50], '||', e[2].split(' = ',1)[-1][:50])
