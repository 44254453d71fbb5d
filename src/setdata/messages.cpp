/*
 * Picks the text of a message or usage line at the moment it is asked for. Message and UsageLine
 * both ask JapaneseMessages, which reads the environment again on each call, then pass a Japanese
 * text through Sjis or hand back the English one straight from its table. No state is kept here,
 * so nothing has to be set up first.
 */
#include "setdata/setdata_internal.h"

#include <cstring>

#include "platform/console.h"
#include "platform/dos.h"

namespace {

struct MessageRow {
  const char* japanese;  // UTF-8; turned into Shift-JIS when shown
  const char* english;
};

// Rows match MessageId by position alone: MsgPriority is 4, so the fifth row holds its text. A row
// left out at the end still compiles and leaves null pointers. Both texts of a printf row must
// take the same arguments in the same order.
const MessageRow MessageTable[MessageCount] = {
    {"テンポラリディレクトリの作成に失敗しました。\t", "The temporary directory could not be made.\t"},
    {"7z,lhasa,lha のどれかにパスを通して下さい。", "Put one of 7z, lhasa, lha on PATH."},
    {"セルのファイルが大きすぎます。画面を広げます。", "The cel is larger than the screen; the screen is widened."},
    {"ドキュメントはありません", "No documents"},
    {"優先順位: %4d", "Priority: %4d"},
    {"固定値  : %d/%d", "Fix     : %d/%d"},
    {"外部コマンドの実行に失敗しました", "The command could not be run"},
    {" が見つかりません！", " was not found!"},
};

}  // namespace

// The first variable that is set and not empty decides, whatever the later ones say: LC_ALL=en_US
// with LANG=ja_JP gives English, while an empty LC_ALL is passed over. Only the first two
// characters are compared, so "ja_JP.UTF-8" matches.
bool JapaneseMessages() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = DosGetEnv(name);
    if (value && *value) return std::strncmp(value, "ja", 2) == 0;
  }
  return false;
}

const char* Message(MessageId id) {
  const MessageRow& row = MessageTable[id];
  return JapaneseMessages() ? Sjis(row.japanese) : row.english;
}

// The Japanese lines down to "/m=<n>" are the usage text as it always was;
// the rows after them are the options added since.
const UsageRow UsageTable[] = {
    {"options:", "options:"},
    {" /l\t スクロール時に要左ボタン", " /l\t scrolling needs the left button held"},
    {" /r<n>\t 右ボタンのモード(0=NORMAL,1=COMMENT(def.),2=COMMENT&INFO)",
     " /r<n>\t right-button mode (0=NORMAL,1=COMMENT(def.),2=COMMENT&INFO)"},
    {" /s\t ドラッグ時にマウスを消去", " /s\t hide the mouse cursor while dragging"},
    {" /t\t 自動鑑賞モード", " /t\t automatic viewing: every set in turn, then end"},
    {" /a<n>\t アーカイバの選択(n= 0..7z, 1..lhasa, 2..lha)",
     " /a<n>\t archiver (n= 0..7z, 1..lhasa, 2..lha)"},
    {" /o<s>\t アーカイバに渡すオプション (def. 7z:'-bd' lhasa,lha:'qfi')",
     " /o<s>\t options passed to the archiver (def. 7z:'-bd' lhasa,lha:'qfi')"},
    {" /w<s>\t ワークディレクトリの指定", " /w<s>\t make the work directory under <s>"},
    {" /se\t セーブ後終了する", " /se\t end after saving"},
    {" /f\t FKISS拡張命令を無効にする", " /f\t turn the FKiSS event script off"},
    {" /fl<n>\t FKiSS level (n= 1, 1b, 2, 2.1, 3)", " /fl<n>\t FKiSS level (n= 1, 1b, 2, 2.1, 3)"},
    {" /tc\t フルカラー画面で表示する", " /tc\t show every set on the true-colour screen"},
    {" /pcm=\t 使用するPCMプレーヤー (def.無し)", " /pcm=\t PCM player to use (def. none)"},
    {" /wav=\t WAVの内部再生する(1)／しない(0)\u3000（要８６ボード）",
     " /wav=\t play WAV sounds in the program (1) or not (0)"},
    {" /?,/h\t このメッセージ", " /?,/h,-h,--help\t this message"},
    {" /m=<n>\t 画面モード", " /m=<n>\t screen mode"},
    {" /x\t セルのコメントの@命令を有効にする", " /x\t honour the @ commands in cel comments"},
    {" /d\t セルのファイルを共有しない", " /d\t every cel line reads its own file"},
    {" /nq\t 保存していない変更があっても確認せずに終了する",
     " /nq\t quit or load another CNF without asking about unsaved changes"},
    {" /editor=\t Eキーで使うエディタ (def. $VISUAL,$EDITOR,vi)",
     " /editor=\t the editor of the E key (def. $VISUAL,$EDITOR,vi)"},
    {" /wss=<n>\t WSSのDMAチャンネル (0,1,3)", " /wss=<n>\t DMA channel of the WSS card (0,1,3)"},
    {" /unpack=<MB>\t 展開するサイズの上限", " /unpack=<MB>\t the most the archives may unpack to"},
    {" /nest=<n>\t アーカイブ内のアーカイブの上限", " /nest=<n>\t the most archives inside archives"},
    {" /c,/ml,/mm,/mh,/ms\t 効果なし", " /c,/ml,/mm,/mh,/ms\t accepted, without effect"},
    {" -h,--help\t このメッセージ", nullptr},
};
const int UsageRowCount = sizeof UsageTable / sizeof UsageTable[0];

// nullptr means either a row out of range or a row without text in this language, so a caller
// listing the options should count up to UsageRowCount. The last row is such a gap in English,
// where the /? row already names -h and --help.
const char* UsageLine(int row) {
  if (row < 0 || row >= UsageRowCount) return nullptr;
  if (!JapaneseMessages()) return UsageTable[row].english;
  return UsageTable[row].japanese ? Sjis(UsageTable[row].japanese) : nullptr;
}
