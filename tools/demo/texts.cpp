// The read-me and the conversions every text of the set goes through:
// Shift-JIS for the Japanese lines, CR LF line ends for DOS.
#include <cstdio>
#include <cstdlib>

#include "demo.h"

namespace {

// The read-me is kept here in UTF-8 and written in Shift-JIS, as sets of
// the viewer's home carry it; the table holds just the characters it uses.
const char* const kReadme = R"TEXT(==============================================================
  はな  ―  Pupaloo のデモ用きせかえ人形
  Hana  -  the demo doll set that comes with Pupaloo
==============================================================

【遊び方】
  ・服や小物をマウスでつかんで、はなちゃんに着せてあげてください。
  ・画面上のパネルの SET の数字でセットを、COL の数字で色の組を
    切り替えます。キーボードの数字キーでもセットが変わり、
    SHIFT を押しながら数字キーで色が変わります。
  ・はなちゃんの体は固定値 3 です。三回引っぱると動かせます。
  ・バッグをクリックすると開いて、チャイムが鳴ります。
  ・ときどき、まばたきをします。
  ・右クリックで、服の名前が表示されます。

【セット】
  0  下着のまま、服はまわりに置いてあります
  1  学校
  2  パーティー
  3  冬
  4  街へおでかけ

How to play
  - Pick up the clothes and the little things with the mouse and
    put them on Hana.
  - The SET buttons of the panel switch between the outfits, the
    COL buttons between the colour groups.  The digit keys switch
    sets too, and SHIFT with a digit key changes the colours.
  - Hana herself is fixed with a value of 3: tug her three times
    and she comes loose.
  - Click the handbag to open it; it plays a little chime.
  - Now and then she blinks.
  - The right button shows the name of a piece of clothing.

Sets
  0  in her underwear, with everything laid out around her
  1  school
  2  party
  3  winter
  4  a day in town

Files
  demo.cnf       the configuration, with the FKiSS script at its end
  doll.kcf       Hana's colours (old 12-bit palette, ten groups)
  clothes.kcf    the clothes (24-bit palette, ten groups)
  trinkets.kcf   ribbon, necklace, glasses (24-bit, three groups)
  *.cel          the cels, in all three kinds: old 4-bit cels, and
                 4-bit and 8-bit cels with a header
  chime.wav      the sound of the handbag

Hana was drawn in code for Pupaloo (tools/demo/ makes every
file of this set).  Copy her, change her and pass her on freely.
)TEXT";

// One character: its Unicode code point and its double-byte Shift-JIS code, with the lead byte in
// the upper half.
struct SjisCode {
  uint32_t unicode;
  uint16_t sjis;
};

// A new non-ASCII character in kReadme needs a row here, or ToShiftJis ends the program. The rows
// are in code point order for the reader's sake; the search does not depend on it.
const SjisCode SjisTable[] = {
    {0x2015, 0x815C},
    {0x3001, 0x8141},
    {0x3002, 0x8142},
    {0x3010, 0x8179},
    {0x3011, 0x817A},
    {0x3042, 0x82A0},
    {0x3044, 0x82A2},
    {0x3048, 0x82A6},
    {0x304A, 0x82A8},
    {0x304B, 0x82A9},
    {0x304C, 0x82AA},
    {0x304D, 0x82AB},
    {0x304F, 0x82AD},
    {0x3051, 0x82AF},
    {0x3052, 0x82B0},
    {0x3055, 0x82B3},
    {0x3057, 0x82B5},
    {0x3059, 0x82B7},
    {0x305B, 0x82B9},
    {0x305F, 0x82BD},
    {0x3060, 0x82BE},
    {0x3061, 0x82BF},
    {0x3063, 0x82C1},
    {0x3064, 0x82C2},
    {0x3066, 0x82C4},
    {0x3067, 0x82C5},
    {0x3068, 0x82C6},
    {0x3069, 0x82C7},
    {0x306A, 0x82C8},
    {0x306B, 0x82C9},
    {0x306E, 0x82CC},
    {0x306F, 0x82CD},
    {0x3070, 0x82CE},
    {0x3071, 0x82CF},
    {0x3073, 0x82D1},
    {0x3078, 0x82D6},
    {0x307E, 0x82DC},
    {0x3082, 0x82E0},
    {0x3083, 0x82E1},
    {0x3084, 0x82E2},
    {0x3089, 0x82E7},
    {0x308A, 0x82E8},
    {0x308B, 0x82E9},
    {0x308C, 0x82EA},
    {0x308F, 0x82ED},
    {0x3092, 0x82F0},
    {0x3093, 0x82F1},
    {0x30A3, 0x8342},
    {0x30A4, 0x8343},
    {0x30A6, 0x8345},
    {0x30AD, 0x834C},
    {0x30AF, 0x834E},
    {0x30B0, 0x834F},
    {0x30B9, 0x8358},
    {0x30BB, 0x835A},
    {0x30C1, 0x8360},
    {0x30C3, 0x8362},
    {0x30C6, 0x8365},
    {0x30C7, 0x8366},
    {0x30C8, 0x8367},
    {0x30C9, 0x8368},
    {0x30CD, 0x836C},
    {0x30D0, 0x836F},
    {0x30D1, 0x8370},
    {0x30DC, 0x837B},
    {0x30DE, 0x837D},
    {0x30E0, 0x8380},
    {0x30E2, 0x8382},
    {0x30E3, 0x8383},
    {0x30EA, 0x838A},
    {0x30EB, 0x838B},
    {0x30FB, 0x8145},
    {0x30FC, 0x815B},
    {0x4E09, 0x8E4F},
    {0x4E0A, 0x8FE3},
    {0x4E0B, 0x89BA},
    {0x4EBA, 0x906C},
    {0x4F53, 0x91CC},
    {0x5024, 0x926C},
    {0x51AC, 0x937E},
    {0x5207, 0x90D8},
    {0x524D, 0x914F},
    {0x52D5, 0x93AE},
    {0x53F3, 0x8945},
    {0x540D, 0x96BC},
    {0x56DE, 0x89F1},
    {0x56FA, 0x8CC5},
    {0x5909, 0x95CF},
    {0x5B57, 0x8E9A},
    {0x5B66, 0x8A77},
    {0x5B9A, 0x92E8},
    {0x5C0F, 0x8FAC},
    {0x5F15, 0x88F8},
    {0x5F62, 0x8C60},
    {0x62BC, 0x899F},
    {0x6570, 0x9094},
    {0x65B9, 0x95FB},
    {0x66FF, 0x91D6},
    {0x670D, 0x959E},
    {0x6821, 0x8D5A},
    {0x7269, 0x95A8},
    {0x7528, 0x9770},
    {0x753B, 0x89E6},
    {0x7740, 0x9285},
    {0x793A, 0x8EA6},
    {0x7D44, 0x9167},
    {0x7F6E, 0x9275},
    {0x8272, 0x9046},
    {0x8857, 0x8A58},
    {0x8868, 0x955C},
    {0x904A, 0x9756},
    {0x958B, 0x8A4A},
    {0x9762, 0x96CA},
    {0x9CF4, 0x96C2},
};

}  // namespace

// Decodes one UTF-8 character at a time and writes the code found in SjisTable. The input must be
// well-formed UTF-8, because continuation bytes are neither counted nor checked; an empty text
// gives an empty result.
std::string ToShiftJis(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    // Unsigned, because a plain char may be negative from 0x80 up and would then pass the ASCII
    // test below.
    unsigned char b = utf8[i];
    // ASCII goes through unchanged, line feeds included, and needs no row in the table.
    if (b < 0x80) {
      out += char(b);
      ++i;
      continue;
    }
    // The lead byte tells the length of the sequence, and the tests must run from the highest
    // value down, since a byte of 0xF0 or more also passes the one for 0xE0.
    int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3
                                        : 2;
    // The mask removes the length bits: 0x0F is left for three bytes, 0x1F for two and 0x07 for
    // four.
    uint32_t u = b & (0x7F >> len);
    // Each further byte adds six bits. U+306F is stored as E3 81 AF: 0x3, then 0xC1, then 0x306F.
    // Masking with 0x3F also removes the sign bits of a negative char.
    for (int k = 1; k < len; ++k) u = u << 6 | (utf8[i + k] & 0x3F);
    i += len;
    const SjisCode* hit = nullptr;
    // A plain search through the whole table for each character, which is enough for a text of
    // this size.
    for (const SjisCode& c : SjisTable)
      if (c.unicode == u) hit = &c;
    // Stops the run rather than writing a read-me with gaps. In main, the cels, palettes and
    // configuration have gone through their save calls by then, but the chime has not.
    if (!hit) {
      std::fprintf(stderr, "make_demo: no Shift-JIS code for U+%04X\n", unsigned(u));
      std::exit(1);
    }
    // The lead byte goes first: 0x82CD becomes 82 CD. The second byte may look like ASCII, as in
    // 0x8145, so the result must not be searched for letters byte by byte.
    out += char(hit->sjis >> 8);
    out += char(hit->sjis & 0xFF);
  }
  return out;
}

// Works on text that is already Shift-JIS, since the second byte of a character there is 0x40 or
// higher and cannot be mistaken for a line feed. The text must hold bare line feeds: a second pass
// would turn CR LF into CR CR LF.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// Copies by the length of the string, so a zero byte would not end it, and a negative char keeps
// its bit pattern as a value from 128 to 255.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// ToShiftJis reads the bytes of the literal as UTF-8, so the compiler has to store kReadme in that
// encoding.
void SaveReadme() { Save("README.TXT", Bytes(Crlf(ToShiftJis(kReadme)))); }
