// Writes the small doll sets that the end-to-end cases run on, one folder
// each under the directory named on the command line:
//
//   cmake --build build --target make_test_sets && build/make_test_sets tests/e2e/sets/
//
// (the test generated_sets checks that the committed sets are what this writes).
//
// The archives under tests/e2e/sets/archives/ are two of these sets zipped
// as they are:
//
//   (cd tests/e2e/sets/odd4 && 7z a -tzip ../archives/odd4.zip *)
//   (cd tests/e2e/sets/pal8 && 7z a -tzip ../archives/pal8.zip *)
//
// Every picture is a pattern in which each column or band has a colour of
// its own, so that a pixel read from the wrong nibble, the wrong row or the
// wrong palette shows up as a visible seam in a snapshot.  Unused nibbles
// at the end of odd-width rows hold a colour that nothing else uses: if it
// ever reaches the screen, the reader or the compositor drew past the row.
// The same bytes come out on every run.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using PixelFn = std::function<int(int, int)>;

void Put16(Bytes& b, int v) {
  b.push_back(uint8_t(v & 0xFF));
  b.push_back(uint8_t((v >> 8) & 0xFF));
}

bool Save(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool SaveText(const std::string& path, const std::string& text) {
  return Save(path, Bytes(text.begin(), text.end()));
}

// Rows of (width + 1) / 2 bytes, left pixel high; `spare` fills the low
// nibble that an odd width leaves over.
Bytes Pack4(int width, int height, const PixelFn& pixel, int spare) {
  Bytes out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; x += 2) {
      int hi = pixel(x, y) & 15;
      int lo = x + 1 < width ? pixel(x + 1, y) & 15 : spare;
      out.push_back(uint8_t(hi << 4 | lo));
    }
  }
  return out;
}

Bytes KissHeader(int mark, int depth, int a, int b, int c, int d) {
  Bytes h = {'K', 'i', 'S', 'S', uint8_t(mark), uint8_t(depth), 0, 0};
  Put16(h, a);
  Put16(h, b);
  Put16(h, c);
  Put16(h, d);
  h.resize(32, 0);
  return h;
}

Bytes OldCel(int width, int height, const PixelFn& pixel, int spare) {
  Bytes out;
  Put16(out, width);
  Put16(out, height);
  Bytes data = Pack4(width, height, pixel, spare);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes HeaderCel4(int width, int height, int xOffset, int yOffset, const PixelFn& pixel, int spare) {
  Bytes out = KissHeader(32, 4, width, height, xOffset, yOffset);
  Bytes data = Pack4(width, height, pixel, spare);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes HeaderCel8(int width, int height, int xOffset, int yOffset, const PixelFn& pixel) {
  Bytes out = KissHeader(32, 8, width, height, xOffset, yOffset);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out.push_back(uint8_t(pixel(x, y)));
  }
  return out;
}

struct Rgb {
  int r, g, b;
};

struct Rgba {
  int r, g, b, a;
};

// 32 bits a pixel: blue, green, red, alpha.
Bytes HeaderCel32(int width, int height, const std::function<Rgba(int, int)>& pixel) {
  Bytes out = KissHeader(32, 32, width, height, 0, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgba p = pixel(x, y);
      out.insert(out.end(), {uint8_t(p.b), uint8_t(p.g), uint8_t(p.r), uint8_t(p.a)});
    }
  }
  return out;
}

// Headerless palette: 16 colours of 12 bits in each of 10 groups.
Bytes OldPalette(const std::function<Rgb(int group, int index)>& colour) {
  Bytes out;
  for (int g = 0; g < 10; ++g) {
    for (int i = 0; i < 16; ++i) {
      Rgb c = colour(g, i);
      out.push_back(uint8_t((c.r >> 4) << 4 | (c.b >> 4)));
      out.push_back(uint8_t(c.g >> 4));
    }
  }
  return out;
}

Bytes Palette24(int colours, int groups, const std::function<Rgb(int group, int index)>& colour) {
  Bytes out = KissHeader(16, 24, colours, groups, 0, 0);
  for (int g = 0; g < groups; ++g) {
    for (int i = 0; i < colours; ++i) {
      Rgb c = colour(g, i);
      out.push_back(uint8_t(c.r));
      out.push_back(uint8_t(c.g));
      out.push_back(uint8_t(c.b));
    }
  }
  return out;
}

// Fifteen colours far enough apart to tell at a glance, on a dark grey
// background; every group turns the wheel one step further, so a group
// change recolours every 4-bit cel.
const Rgb Wheel[15] = {
    {240, 32, 32},
    {240, 144, 32},
    {240, 240, 32},
    {144, 240, 32},
    {32, 240, 32},
    {32, 240, 144},
    {32, 240, 240},
    {32, 144, 240},
    {32, 32, 240},
    {144, 32, 240},
    {240, 32, 240},
    {240, 32, 144},
    {240, 240, 240},
    {128, 128, 128},
    {96, 48, 16},
};

Rgb WheelColour(int group, int index) {
  if (index == 0) return {48, 48, 48};
  return Wheel[(index - 1 + group) % 15];
}

// ---------------------------------------------------------------- the sets

// 4-bit cels of both formats with odd widths, at odd positions and with
// odd offsets, over one headerless palette.
bool MakeOdd4(const std::string& dir) {
  bool ok = Save(dir + "pal.kcf", OldPalette(WheelColour));
  // Old format, 7 wide: columns 1..7, spare nibble 15 (white).
  ok &= Save(dir + "col7.cel", OldCel(
                                   7, 12, [](int x, int) { return x + 1; }, 13));
  // Header format, 13 wide with offset (3, 1): columns 12..1, 12, every
  // other pixel of rows 4 and 5 transparent so the cel behind shows.
  ok &= Save(dir + "col13.cel", HeaderCel4(
                                    13, 10, 3, 1, [](int x, int y) {
                                      if ((y == 4 || y == 5) && x % 2 == 1) return 0;
                                      return 12 - x % 12;
                                    },
                                    13));
  // One pixel wide: only high nibbles are used.
  ok &= Save(dir + "line1.cel", OldCel(
                                    1, 14, [](int, int y) { return y % 2 ? 8 : 12; }, 13));
  // A backdrop behind the others, 21 x 15 in the header format.
  ok &= Save(dir + "back21.cel", HeaderCel4(
                                     21, 15, 0, 0, [](int, int) { return 14; }, 13));
  ok &= SaveText(dir + "odd4.cnf",
                 "; 4-bit cels of both file formats, with odd widths, odd offsets and\n"
                 "; odd positions. Colour 13 (white) is only in the unused nibbles.\n"
                 "%pal.kcf\n"
                 "(64,40)\n"
                 "[15\n"
                 "#0 col7.cel  *0 :0 ; old format, 7 wide\n"
                 "#1 col13.cel *0 :0 ; header format, 13 wide, offset (3,1)\n"
                 "#2 line1.cel *0 :0 ; old format, 1 wide\n"
                 "#3 back21.cel *0 :0 ; header format, 21 wide, behind\n"
                 "$0 3,5 23,9 47,3 20,8\n");
  return ok;
}

// 8-bit cels over two palette files, a headerless 12-bit one and a 24-bit
// header file with three groups; four sets (3 is left out) with their own
// palette groups.
bool MakePal8(const std::string& dir) {
  bool ok = Save(dir + "wheel.kcf", OldPalette(WheelColour));
  // 17 colours: colour 0 is dropped on merging, 1..16 become 16..31.
  ok &= Save(dir + "ramps.kcf", Palette24(17, 3, [](int g, int i) -> Rgb {
               int v = i * 15;
               if (g == 0) return {255, v, 0};
               if (g == 1) return {0, v, 255};
               return {v, 255, v / 2};
             }));
  // 16 columns of the second file's colours 1..16, a transparent diagonal.
  ok &= Save(dir + "ramp8.cel", HeaderCel8(16, 12, 0, 0, [](int x, int y) {
               return x == y ? 0 : x + 1;
             }));
  // Rings of the first file's colours 1..15 as 8-bit values.
  ok &= Save(dir + "rings8.cel", HeaderCel8(15, 15, 0, 0, [](int x, int y) {
               int d = std::max(std::abs(x - 7), std::abs(y - 7));
               return d == 7 ? 0 : 1 + d * 2;
             }));
  // A 4-bit cel on the second palette file: its values 1..15 land on
  // 16..30.
  ok &= Save(dir + "steps4.cel", HeaderCel4(
                                     15, 8, 0, 0, [](int x, int) { return x + 1; }, 0));
  // An old-format 4-bit cel on the first file, 9 wide.
  ok &= Save(dir + "bars4.cel", OldCel(
                                    9, 20, [](int x, int y) { return y < 10 ? x + 1 : 9 - x; }, 13));
  ok &= SaveText(dir + "pal8.cnf",
                 "; 8-bit and 4-bit cels over a headerless 12-bit palette (file 0) and\n"
                 "; a 24-bit header palette with three groups (file 1). Sets 0, 1, 2\n"
                 "; and 4 are used; 3 is not.\n"
                 "%wheel.kcf\n"
                 "%ramps.kcf\n"
                 "(120,60)\n"
                 "[13\n"
                 "#0 ramp8.cel  *1 :0 1 2 4 ; 8-bit on the 24-bit file\n"
                 "#1 rings8.cel *0 :0 2     ; 8-bit on the 12-bit file\n"
                 "#2 steps4.cel *1 :1 2 4   ; 4-bit on the 24-bit file\n"
                 "#3 bars4.cel  *0 :0 1 2 4 ; 4-bit, old format\n"
                 "$0 4,4 30,4 0,0 60,4\n"
                 "$1 60,30 * 10,40 100,10\n"
                 "$2 4,40 50,30 80,4 20,4\n"
                 "; set 3 is not used: its line only keeps the count\n"
                 "$0 *\n"
                 "$5 90,40 * 40,10 4,30\n");
  return ok;
}

// A play area of 800 x 600 on a 640 x 480 screen: bands 16 pixels wide
// along both rulers make every scroll step visible.
bool MakeBig(const std::string& dir) {
  bool ok = Save(dir + "pal.kcf", OldPalette(WheelColour));
  ok &= Save(dir + "hrule.cel", OldCel(
                                    800, 8, [](int x, int) { return x / 16 % 12 + 1; }, 13));
  ok &= Save(dir + "vrule.cel", HeaderCel4(
                                    8, 600, 0, 0, [](int, int y) { return y / 16 % 12 + 1; }, 13));
  ok &= Save(dir + "corner.cel", HeaderCel4(
                                     24, 24, 0, 0, [](int x, int y) {
                                       bool frame = x < 3 || y < 3 || x > 20 || y > 20;
                                       return frame ? 13 : 14;
                                     },
                                     0));
  ok &= Save(dir + "mark.cel", HeaderCel4(
                                   17, 17, 0, 0, [](int x, int y) {
                                     return x == 8 || y == 8 ? 13 : 0;
                                   },
                                   0));
  ok &= SaveText(dir + "big.cnf",
                 "; A play area larger than the screen, with rulers of 16-pixel bands,\n"
                 "; frames in the four corners and a cross in the middle.\n"
                 "%pal.kcf\n"
                 "(800,600)\n"
                 "[5\n"
                 "#0 hrule.cel  :0\n"
                 "#1 hrule.cel  :0\n"
                 "#2 vrule.cel  :0\n"
                 "#3 vrule.cel  :0\n"
                 "#4 corner.cel :0\n"
                 "#5 corner.cel :0\n"
                 "#6 corner.cel :0\n"
                 "#7 corner.cel :0\n"
                 "#8 mark.cel   :0\n"
                 "$0 0,60 0,532 100,0 692,0 0,0 776,0 0,576 776,576 392,292\n");
  return ok;
}

// An object fixed with a value of 2 whose mouse events print what they are.
bool MakeEvents(const std::string& dir) {
  bool ok = Save(dir + "pal.kcf", OldPalette(WheelColour));
  ok &= Save(dir + "knob.cel", HeaderCel4(
                                   20, 20, 0, 0, [](int x, int y) {
                                     return (x / 4 + y / 4) % 2 ? 3 : 9;
                                   },
                                   0));
  ok &= Save(dir + "base.cel", HeaderCel4(
                                   120, 10, 0, 0, [](int, int) { return 14; }, 0));
  ok &= SaveText(dir + "events.cnf",
                 "; The knob is fixed with a value of 2: two tugs free it.\n"
                 "%pal.kcf\n"
                 "(160,100)\n"
                 "[0\n"
                 "#0.2 knob.cel :0\n"
                 "#1   base.cel :0\n"
                 "$0 70,40 20,80\n"
                 ";@EventHandler\n"
                 ";@begin() debug(\"BEGIN\")\n"
                 ";@fixcatch(#0) debug(\"FIXCATCH\")\n"
                 ";@catch(#0) debug(\"CATCH\")\n"
                 ";@press(#0) debug(\"PRESS\")\n"
                 ";@drop(#0) debug(\"DROP\")\n"
                 ";@fixdrop(#0) debug(\"FIXDROP\")\n"
                 ";@unfix(#0) debug(\"UNFIX\")\n"
                 ";@release(#0) debug(\"RELEASE\")\n"
                 ";@end() debug(\"END\")\n");
  return ok;
}

// Two discs of radius 10 in 30 x 30 cels, so that their boxes meet well
// before their pixels do, and a button that moves the first disc by
// (10, 10). Every collision rule prints its kind.
bool MakeCollide(const std::string& dir) {
  bool ok = Save(dir + "pal.kcf", OldPalette(WheelColour));
  auto disc = [](int colour) {
    return [colour](int x, int y) {
      int dx = 2 * x - 29, dy = 2 * y - 29;
      return dx * dx + dy * dy <= 400 ? colour : 0;
    };
  };
  ok &= Save(dir + "disca.cel", HeaderCel4(30, 30, 0, 0, disc(9), 0));
  ok &= Save(dir + "discb.cel", HeaderCel4(30, 30, 0, 0, disc(3), 0));
  ok &= Save(dir + "button.cel", HeaderCel4(
                                     16, 16, 0, 0, [](int, int) { return 14; }, 0));
  ok &= SaveText(dir + "collide.cnf",
                 "; Disc A (object 0) and disc B (object 1); the button (object 2)\n"
                 "; moves disc A by 10, 10. Each collision rule prints its kind.\n"
                 "%pal.kcf\n"
                 "(200,160)\n"
                 "[0\n"
                 "#0 disca.cel  :0\n"
                 "#1 discb.cel  :0\n"
                 "#2 button.cel :0\n"
                 "$0 60,30 100,70 170,130\n"
                 ";@EventHandler\n"
                 ";@press(#2) move(#0,10,10)\n"
                 ";@in(#0,#1) debug(\"in\")\n"
                 ";@out(#0,#1) debug(\"out\")\n"
                 ";@stillin(#0,#1) debug(\"stillin\")\n"
                 ";@stillout(#0,#1) debug(\"stillout\")\n"
                 ";@collide(\"disca.cel\",\"discb.cel\") debug(\"collide\")\n"
                 ";@apart(\"disca.cel\",\"discb.cel\") debug(\"apart\")\n"
                 ";@release(#0) debug(\"release\")\n"
                 ";@release(#2) debug(\"release\")\n");
  return ok;
}

// Scripts that print what they do: alarms, a small program, setfix during
// a drag, quit(), and commands of later levels that are skipped.
bool MakeScripts(const std::string& dir) {
  bool ok = Save(dir + "pal.kcf", OldPalette(WheelColour));
  ok &= Save(dir + "block.cel", HeaderCel4(
                                    20, 20, 0, 0, [](int x, int y) {
                                      return (x / 5 + y / 5) % 2 ? 5 : 11;
                                    },
                                    0));
  const std::string head =
      "%pal.kcf\n"
      "(160,100)\n"
      "[0\n"
      "#0 block.cel :0\n"
      "$0 70,40\n"
      ";@EventHandler\n";
  ok &= SaveText(dir + "timers.cnf",
                 "; Alarms 3 and 2 fall due together (2 goes first). Alarm 1 ticks every\n"
                 "; 101 ms, re-armed from its own due time: its tenth tick (1010 ms) comes\n"
                 "; before alarm 4 (1020 ms) although the loop runs every 4 ms.\n" +
                     head +
                     ";@begin() timer(1,101) timer(3,250) timer(2,250) timer(4,1020)\n"
                     ";@alarm(1) add(N,N,1) debug(\"tick \",N) iflessthan(N,10) timer(1,101) endif()\n"
                     ";@alarm(2) debug(\"alarm 2\")\n"
                     ";@alarm(3) debug(\"alarm 3\")\n"
                     ";@alarm(4) debug(\"alarm 4 after \",N,\" ticks\")\n");
  ok &= SaveText(dir + "program.cnf",
                 "; A program with variables, if-else-endif, goto and gosub: the first\n"
                 "; ten Fibonacci numbers, odd or even, and an overflow.\n" +
                     head +
                     ";@begin() let(A,0) let(B,1) let(I,0) gosub(Step)\n"
                     ";@ let(X,2147483647) add(X,X,1) debug(\"wrapped to \",X)\n"
                     ";@ div(Y,X,0) debug(\"divided by zero: \",Y)\n"
                     ";@label(Step) add(I,I,1) mod(R,A,2)\n"
                     ";@ ifequal(R,0) debug(I,\": \",A,\" even\") else() debug(I,\": \",A,\" odd\") endif()\n"
                     ";@ add(C,A,B) let(A,B) let(B,C)\n"
                     ";@ iflessthan(I,10) goto(Step) endif()\n"
                     ";@overflow() add(V,V,1) debug(\"overflow \",V)\n");
  ok &= SaveText(dir + "setfix.cnf",
                 "; Grabbing the block arms an alarm that fixes it: the drag ends there.\n" + head +
                     ";@press(#0) debug(\"press\") timer(1,200)\n"
                     ";@alarm(1) debug(\"alarm\") setfix(#0,5)\n"
                     ";@catch(#0) debug(\"catch\")\n"
                     ";@drop(#0) debug(\"drop\")\n"
                     ";@fixdrop(#0) debug(\"fixdrop\")\n"
                     ";@unfix(#0) debug(\"unfix\")\n"
                     ";@release(#0) debug(\"release\") letfix(F,#0) debug(\"fix \",F)\n");
  ok &= SaveText(dir + "quit.cnf",
                 "; The viewer ends by itself half a second after it starts.\n" + head +
                     ";@begin() timer(1,500)\n"
                     ";@alarm(1) debug(\"quitting\") quit() debug(\"the handler goes on\")\n"
                     ";@end() debug(\"end\") quit() timer(2,1)\n"
                     ";@alarm(2) debug(\"never\")\n");
  ok &= SaveText(dir + "levels.cnf",
                 "; Commands of later levels are skipped with one message each.\n" + head +
                     ";@begin() setframe(1) setframe(2) debug(\"begun\") unmap(!Group)\n"
                     ";@keypress(\"a\") map(#0)\n"
                     ";@press(#0) wobble() letinitx(X,#0) notify(\"x\")\n");
  ok &= SaveText(dir + "tags.cnf",
                 "; Tags of cel lines count for the level too: a ghosted block needs\n"
                 "; level 3, and a cel group and a size tag are later syntax, skipped.\n"
                 "%pal.kcf\n"
                 "(160,100)\n"
                 "[0\n"
                 "#0 block.cel :0 ;%g %size[2] !Shirts : 0 a ghosted block\n"
                 ";!Shirts : 1\n"
                 "$0 70,40\n"
                 ";@EventHandler\n"
                 ";@begin() debug(\"begun\")\n");
  return ok;
}

// Set commands asked about at awkward moments: while an object is held
// (by its CATCH, and by an alarm that its PRESS starts) and during
// INITIALIZE, before anything of the set is drawn.
bool MakeAsks(const std::string& dir) {
  bool ok = Save(dir + "pal.kcf", OldPalette(WheelColour));
  ok &= Save(dir + "knob.cel", HeaderCel4(
                                   20, 20, 0, 0, [](int x, int y) {
                                     return (x / 4 + y / 4) % 2 ? 3 : 9;
                                   },
                                   0));
  ok &= Save(dir + "ball.cel", HeaderCel4(
                                   16, 16, 0, 0, [](int x, int y) {
                                     int dx = 2 * x - 15, dy = 2 * y - 15;
                                     return dx * dx + dy * dy <= 225 ? 6 : 0;
                                   },
                                   0));
  ok &= Save(dir + "base.cel", HeaderCel4(
                                   120, 10, 0, 0, [](int, int) { return 14; }, 0));
  ok &= SaveText(dir + "asks.cnf",
                 "; The knob asks to run a command when it is caught; the ball starts\n"
                 "; a timer when it is pressed, whose alarm asks too.\n"
                 "%pal.kcf\n"
                 "(160,100)\n"
                 "[2\n"
                 "#0 knob.cel :0\n"
                 "#1 ball.cel :0\n"
                 "#2 base.cel :0\n"
                 "$0 30,40 110,40 20,80\n"
                 ";@EventHandler\n"
                 ";@catch(#0) debug(\"CATCH 0\") shell(\"echo caught\") debug(\"CATCH 0 DONE\")\n"
                 ";@press(#0) debug(\"PRESS 0\")\n"
                 ";@drop(#0) debug(\"DROP 0\")\n"
                 ";@release(#0) debug(\"RELEASE 0\")\n"
                 ";@press(#1) debug(\"PRESS 1\") timer(0,100)\n"
                 ";@alarm(0) debug(\"ALARM 0\") shell(\"echo alarm\") debug(\"ALARM 0 DONE\")\n"
                 ";@drop(#1) debug(\"DROP 1\")\n"
                 ";@release(#1) debug(\"RELEASE 1\")\n");
  ok &= SaveText(dir + "init.cnf",
                 "; INITIALIZE asks to run a command before the set is first drawn.\n"
                 "%pal.kcf\n"
                 "(160,100)\n"
                 "[2\n"
                 "#0 knob.cel :0\n"
                 "#1 base.cel :0\n"
                 "$0 70,40 20,80\n"
                 ";@EventHandler\n"
                 ";@initialize() shell(\"echo init\")\n");
  return ok;
}

// Play areas that meet the edges of the screen: 637 and 638 pixels wide
// (a redraw widened to a multiple of 4 reaches column 640), and one as
// large as the screen with a bar along its top and an object that starts
// left of the screen, where nothing draws it.
bool MakeEdges(const std::string& dir) {
  bool ok = Save(dir + "pal.kcf", OldPalette(WheelColour));
  ok &= Save(dir + "stripe.cel", HeaderCel4(
                                     40, 400, 0, 0, [](int x, int) { return x / 8 + 1; }, 0));
  ok &= Save(dir + "bar.cel", HeaderCel4(
                                  600, 30, 0, 0, [](int x, int) { return x / 50 % 12 + 1; }, 0));
  ok &= Save(dir + "block.cel", HeaderCel4(
                                    60, 40, 0, 0, [](int, int) { return 11; }, 0));
  const char* stripes =
      "#0 stripe.cel :0\n"
      "#1 stripe.cel :0\n"
      "#2 stripe.cel :0\n";
  ok &= SaveText(dir + "w637.cnf", std::string("; 637 pixels wide, border colour 5.\n"
                                               "%pal.kcf\n(637,400)\n[5\n") +
                                       stripes + "$0 0,0 300,0 597,0\n");
  ok &= SaveText(dir + "w638.cnf", std::string("; 638 pixels wide, border colour 5.\n"
                                               "%pal.kcf\n(638,400)\n[5\n") +
                                       stripes + "$0 0,0 300,0 598,0\n");
  ok &= SaveText(dir + "screen.cnf",
                 "; As large as the screen: a bar along the top, and a block that starts\n"
                 "; 30 pixels left of the play area.\n"
                 "%pal.kcf\n"
                 "(640,480)\n"
                 "[0\n"
                 "#0 bar.cel   :0\n"
                 "#1 block.cel :0\n"
                 "$0 0,0 -30,200\n"
                 ";@EventHandler\n"
                 ";@press(#1) debug(\"PRESS 1\")\n"
                 ";@press(#0) debug(\"PRESS 0\")\n");
  return ok;
}

// A play area of 1700 x 700, wider than any screen and taller than 480
// lines, with the rulers of the big set and a block to carry across it.
bool MakeWide(const std::string& dir) {
  bool ok = Save(dir + "pal.kcf", OldPalette(WheelColour));
  ok &= Save(dir + "hrule.cel", OldCel(
                                    1700, 8, [](int x, int) { return x / 16 % 12 + 1; }, 13));
  ok &= Save(dir + "vrule.cel", HeaderCel4(
                                    8, 700, 0, 0, [](int, int y) { return y / 16 % 12 + 1; }, 13));
  ok &= Save(dir + "block.cel", HeaderCel4(
                                    40, 40, 0, 0, [](int x, int y) {
                                      return x < 4 || y < 4 || x > 35 || y > 35 ? 13 : 11;
                                    },
                                    0));
  ok &= SaveText(dir + "wide.cnf",
                 "; A play area of 1700 x 700 with rulers of 16-pixel bands along its\n"
                 "; edges and a block near its left end.\n"
                 "%pal.kcf\n"
                 "(1700,700)\n"
                 "[5\n"
                 "#0 hrule.cel :0\n"
                 "#1 hrule.cel :0\n"
                 "#2 vrule.cel :0\n"
                 "#3 vrule.cel :0\n"
                 "#4 block.cel :0\n"
                 "$0 0,100 0,692 0,0 1692,0 20,300\n");
  return ok;
}

// A 256-colour palette whose last entry is nearly black and whose first is
// light grey, under an 8-bit cel of every colour in between: the cursor's
// body (entry 255) and outline (entry 0) would vanish on such a screen.
bool MakeDark(const std::string& dir) {
  bool ok = Save(dir + "dark.kcf", Palette24(256, 1, [](int, int i) -> Rgb {
                   if (i == 0) return {200, 200, 200};
                   if (i == 255) return {16, 16, 24};
                   return {i, (i * 3) % 256, 255 - i};
                 }));
  ok &= Save(dir + "ramp.cel", HeaderCel8(254, 60, 0, 0, [](int x, int) { return x + 1; }));
  ok &= SaveText(dir + "dark.cnf",
                 "; A 256-colour palette that ends in a dark colour.\n"
                 "%dark.kcf\n"
                 "(320,200)\n"
                 "[255\n"
                 "#0 ramp.cel :0\n"
                 "$0 30,70\n");
  return ok;
}

// Cels of 4, 8 and 32 bits in one scene, over two palette files of which
// the second has two groups; a 32-bit cel whose alpha runs from 0 to 255
// across it, and a palette cel made translucent by its tag, both over the
// others, so that every blend shows as a ramp. A second CNF puts a
// ghosted cel in front of a block: a click on it reaches the block.
bool MakeCkiss(const std::string& dir) {
  bool ok = Save(dir + "wheel.kcf", OldPalette(WheelColour));
  ok &= Save(dir + "duo.kcf", Palette24(10, 2, [](int g, int i) -> Rgb {
               int v = i * 28;
               return g == 0 ? Rgb{v, 40, 255 - v} : Rgb{40, 255 - v, v};
             }));
  ok &= Save(dir + "bands4.cel", HeaderCel4(
                                     120, 40, 0, 0, [](int x, int) { return x / 10 + 1; }, 0));
  ok &= Save(dir + "steps8.cel", HeaderCel8(40, 100, 0, 0, [](int, int y) { return y / 12 + 1; }));
  ok &= Save(dir + "fade32.cel", HeaderCel32(128, 30, [](int x, int y) -> Rgba {
               return {255, y * 8, 0, x * 2 + x / 64};
             }));
  ok &= Save(dir + "solid32.cel", HeaderCel32(30, 30, [](int x, int y) -> Rgba {
               bool hole = (x - 15) * (x - 15) + (y - 15) * (y - 15) < 36;
               return {x * 8, 255, y * 8, hole ? 0 : 255};
             }));
  ok &= Save(dir + "glass4.cel", HeaderCel4(
                                     60, 60, 0, 0, [](int x, int y) {
                                       return (x / 15 + y / 15) % 2 ? 3 : 9;
                                     },
                                     0));
  ok &= Save(dir + "block4.cel", HeaderCel4(
                                     50, 40, 0, 0, [](int, int) { return 11; }, 0));
  ok &= SaveText(dir + "mixed.cnf",
                 "; 4-, 8- and 32-bit cels; the 8-bit cel is coloured by a file of two\n"
                 "; groups. The fading cel and the tagged checkerboard are translucent.\n"
                 "%wheel.kcf\n"
                 "%duo.kcf\n"
                 "(200,120)\n"
                 "[0\n"
                 "#0 glass4.cel  *0 :0 ;%t128 checkerboard at half\n"
                 "#1 fade32.cel  *0 :0 ; alpha from 0 to 255\n"
                 "#2 solid32.cel *0 :0 ; opaque with a hole\n"
                 "#3 steps8.cel  *1 :0 ; coloured by the two-group file\n"
                 "#4 bands4.cel  *0 :0\n"
                 "$0 120,50 10,45 150,10 70,10 10,70\n");
  ok &= SaveText(dir + "ghost.cnf",
                 "; A ghosted 32-bit cel in front of a block: clicks go through it.\n"
                 "%wheel.kcf\n"
                 "(200,120)\n"
                 "[0\n"
                 "#0 solid32.cel :0 ;%g in front, takes no clicks\n"
                 "#1 block4.cel  :0\n"
                 "$0 80,40 70,35\n"
                 ";@EventHandler\n"
                 ";@press(#0) debug(\"PRESS 0\")\n"
                 ";@press(#1) debug(\"PRESS 1\")\n"
                 ";@release(#1) debug(\"RELEASE 1\")\n");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR/\n", argv[0]);
    return 2;
  }
  std::string out = argv[1];
  if (!out.empty() && out.back() != '/') out += '/';
  const std::pair<const char*, bool (*)(const std::string&)> sets[] = {
      {"odd4", MakeOdd4}, {"pal8", MakePal8}, {"big", MakeBig}, {"events", MakeEvents}, {"collide", MakeCollide}, {"scripts", MakeScripts}, {"asks", MakeAsks}, {"edges", MakeEdges}, {"wide", MakeWide}, {"dark", MakeDark}, {"ckiss", MakeCkiss}};
  bool ok = true;
  for (auto [name, make] : sets) {
    std::error_code error;
    std::filesystem::create_directories(out + name, error);
    ok &= make(out + name + "/");
  }
  return ok ? 0 : 1;
}
