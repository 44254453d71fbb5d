#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

The seeds are small, well-formed examples of each input (and a few of the
usual damage), built here so that the corpus holds nothing from outside the
project. Run it again after changing it; it replaces the seed files."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def le16(v):
    return struct.pack('<H', v & 0xFFFF)


def le32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def kiss_cel(bits, w, h, x=0, y=0, mark=32, data=None):
    size = ((w + 1) // 2) * h if bits == 4 else w * h if bits == 8 else 0
    if data is None:
        data = bytes((i * 7 + 1) & 0xFF for i in range(size))
    return b'KiSS' + bytes([mark, bits, 0, 0]) + le16(w) + le16(h) + le16(x) + le16(y) + bytes(16) + data


def old_cel(w, h):
    return le16(w) + le16(h) + bytes((i * 0x11) & 0xFF for i in range(((w + 1) // 2) * h))


def kiss_palette(bits, colours, groups, mark=16):
    per = 2 if bits == 12 else 3
    return (b'KiSS' + bytes([mark, bits, 0, 0]) + le16(colours) + le16(groups) + bytes(20) +
            bytes((i * 13) & 0xFF for i in range(per * colours * groups)))


def old_palette():
    out = bytearray()
    for g in range(10):
        for i in range(16):
            out += bytes([(g << 4) | (15 - i), i])
    return bytes(out)


def wav(channels=1, bits=8, rate=11025, data=b'\x80' * 64, fmt_extra=b'', between=b''):
    fmt = le16(1) + le16(channels) + le32(rate) + le32(rate * channels * bits // 8) + \
        le16(channels * bits // 8) + le16(bits) + fmt_extra
    body = b'WAVEfmt ' + le32(len(fmt)) + fmt + between + b'data' + le32(len(data)) + data
    return b'RIFF' + le32(len(body)) + body


CNF_PLAIN = b"""; a small set
(640,400)
[3
%p.kcf
%q.kcf
#0 a.cel
#1.5 b.cel *1 :0 1 2
#2 c.cel :1 ; a comment
#1 A.CEL *0 : 3 4
$0 10,20 30,40 * ; set zero
 50,60
$2 * 1,1 2,2
$1 *
"""

CNF_FKISS = b"""(448,320)
%p.kcf
#0 a.cel
#1.3 b.cel :0 1
#2 c.cel :0 1
$0 0,0 10,10 20,20
$1 5,5 15,15 25,25
;@EventHandler
;@initialize() map(#1) timer(1,100) debug("start")
;@begin() unmap(#2) altmap("c.cel")
;@alarm(1) move(#1,5,-5) randomtimer(2,50,20) changecol(1)
;@alarm(2) changeset(1) sound("s.wav") nop()
;@press(#1) map("b.cel") shell("echo hi")
;@release(#1) unmap(#1) ; trailing
;@catch(#2) fixcatch(#1) drop(#2) timer(3,10)
;@set(1) changeset(0)
;@col(1) changecol(0)
;@in(#1,#2) out(#1,#2) leftside(#1,#2)
;@end() sound("s.wav")
"""

CNF_FKISS3 = b"""(448,320)
%p.kcf
#0 a.cel
#1.5 b.cel :0 1
#2.32768 c.cel :0 1
$0 0,0 10,10 20,20
$1 5,5 15,15 25,25
;@EventHandler
;@initialize() let(N,0) letset(S) moveto(#1,20,30)
;@begin() timer(Tick,10) gosub(Count) notify("n=",N) transparent(#1,-20) ghost(#2,1)
;@version(4) viewport(1,0) windowsize(1,1) music("m.mid")
;@alarm(Tick) add(N,N,1) iflessthan(N,50) timer(Tick,10) else() setfix(#1,0) endif()
;@label(Count) add(K,K,1) mod(R,K,3) ifequal(R,0) goto(Count) endif() gosubrandom(50,Count,9)
;@label(9) mul(M,N,2147483647) div(D,N,0) random(X,-5,5) exitevent()
;@overflow() add(O,O,1) ifgreaterthan(O,3) quit() endif()
;@press(#1) movebyx(#1,#2,5) movebyy(#2,#1,-5) movetorand(#1) moverandx(#1,-9,9) moverandy(#2,9,-9)
;@release(#1) letinside(I,#1,#2) letcollide(C,"b.cel","c.cel") letmapped(P,#1) letcatch(H)
;@in(#1,#2) stillin(#1,#2) debug("in") iffixed(#1,2,5) ifnotmoved(#2,3,-1) ifmapped("a.cel",4,0)
;@collide("b.cel","c.cel") apart(#1,#2) stillout(#1,#2) move(#1,-3,3)
;@unfix(#1) letfix(F,#1) letobjectx(X,#1) letobjecty(Y,#1) letmousex(U) letmousey(W)
;@set(1) letpal(L) lettransparent(T,#1) goto(L) gosub(L)
;@keypress("a") map(#0) setframe(!G,1) elseifequal(A,1) wobble(#1) let(#x,1)
;@never() timer(-1,5) goto(-3) set(10) "stray
"""

CNF_BROKEN = b"""(640
#40000 a.cel
#-1 b.cel
#3 missing.cel
$0 1 2,
$x
garbage line
 text after a blank
=ignored
"""

SEEDS = {
    'cnf': {
        'plain.cnf': CNF_PLAIN,
        'fkiss.cnf': CNF_FKISS,
        'fkiss3.cnf': CNF_FKISS3,
        'broken.cnf': CNF_BROKEN,
        'crlf.cnf': CNF_PLAIN.replace(b'\n', b'\r\n') + b'\x1a',
    },
    'cel': {
        'old.cel': old_cel(5, 3),
        'kiss4.cel': kiss_cel(4, 7, 2, -3, 5),
        'kiss8.cel': kiss_cel(8, 6, 4, 2, 1),
        'kiss32.cel': kiss_cel(32, 2, 2, data=bytes(16)),
        'alpha32.cel': kiss_cel(32, 3, 2, data=bytes([10, 20, 30, 128, 1, 2, 3, 0, 9, 9, 9, 255] * 2)),
        'short32.cel': kiss_cel(32, 4, 4, data=bytes(20)),
        'depth24.cel': kiss_cel(24, 2, 2, data=bytes(12)),
        'badmark.cel': kiss_cel(8, 2, 2, mark=33),
        'short.cel': kiss_cel(8, 300, 200)[:100],
        'wide.cel': kiss_cel(8, 700, 1),
    },
    'palette': {
        'old.kcf': old_palette(),
        'kiss12.kcf': kiss_palette(12, 16, 10),
        'kiss24.kcf': kiss_palette(24, 8, 3),
        'kiss256.kcf': kiss_palette(24, 256, 1),
        'badmark.kcf': kiss_palette(12, 16, 1, mark=17),
        'short.kcf': kiss_palette(24, 16, 10)[:50],
        'groups11.kcf': kiss_palette(24, 16, 11),
        'colours257.kcf': kiss_palette(24, 257, 2),
    },
    'wav': {
        'mono8.wav': wav(),
        'stereo16.wav': wav(2, 16, 22050, bytes(400)),
        'fact.wav': wav(between=b'fact' + le32(4) + le32(64)),
        'longfmt.wav': wav(fmt_extra=le16(0) + bytes(22)),
        'list.wav': wav(between=b'LIST' + le32(4) + b'INFO'),
        'oversize.wav': wav()[:-64][:40] + b'data' + le32(0x7FFFFFFF) + b'\x80' * 10,
    },
    'options': {
        'basic': b'm=2 r2 wav=0 wss=2 o--mh a1 se x d s f t l',
        'values': b'W/tmp/work EDITOR=vi\tPCM=aplay MS ML MM MH C',
        'help': b'? h',
        'numbers': b'm=-1 r99999999999 a300 wss=999 m',
    },
    'comment': {
        'text': b'#1 a.cel ; a plain comment\n',
        'file': b'#1 a.cel ;@F(readme.txt,10,5) ignored\n',
        'size': b'#2 b.cel ;@S(20,3) word\n',
        'exec': b'#3 c.cel ;@E(echo hello world)\n',
        'other': b'#4 c.cel ;@O @s(1,2) @x rest\n',
        'none': b'#5 c.cel\n',
    },
    'wrap': {
        'plain': b'\x28' + b'A line of text that is long enough to wrap once or twice here.\n',
        'tabs': b'\x0f' + b'a\tb\tc\t\td\n',
        'sjis': b'\x09' + '日本語のテキストです'.encode('cp932') + b'\n',
        'control': b'\x03' + b'\x01\x02\x1b\x7f\xff\x81\n',
    },
    'document': {
        'short': bytes([0, 0, 40, 0, 0]) + b'A short document.\nTwo lines.\n',
        'scroll': bytes([1, 0, 20, 5, 6, 0, 0, 2, 1, 3, 4]) +
                  b''.join(b'line %d with\ttabs and more text to wrap\n' % i for i in range(60)),
        'sjis': bytes([3, 10, 7, 3, 2, 0, 1]) + '日本語の説明書です。\r\n'.encode('cp932') * 20,
    },
}


def lzh_member(name, data, method=b'-lh0-', level=0):
    crc = le16(0)
    if level == 0:
        h = method + le32(len(data)) * 2 + le32(0x58210000) + bytes([0x20, 0, len(name)]) + name + crc
        return bytes([len(h), sum(h) & 255]) + h + data
    body = method + le32(len(data)) * 2 + le32(1704067200) + bytes([0x20, 2]) + crc + b'U'
    body += le16(len(name) + 3) + b'\x01' + name + le16(0)
    size = len(body) + 2
    return le16(size) + body + data


SEEDS['lzh'] = {
    'level0.lzh': lzh_member(b'KISS.CNF', b'#0 a.cel\n', b'-lhd-') + lzh_member(b'a.cel', b'abc') + b'\0',
    'level2.lzh': lzh_member(b'x.cel', b'xyz', level=2) + lzh_member(b'FKISS4.CNF', b'(1,1)\n', b'-lhd-', 2) + b'\0',
    'paths.lzh': lzh_member(b'..\\..\\up.cnf', b'up', b'-lhd-') + b'\0',
}
SEEDS['set'] = dict(SEEDS['cnf'])
SEEDS['save'] = dict(SEEDS['cnf'])


def main():
    for target, files in SEEDS.items():
        folder = os.path.join(HERE, 'corpus', target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), 'wb') as out:
                out.write(data)


if __name__ == '__main__':
    main()
