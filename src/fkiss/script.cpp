// Reading the ";@" lines of a CNF: whole lines, statements and their
// argument tokens. What the commands mean is the compiler's business.
#include <string>

#include "fkiss/compiler.h"
#include "platform/dos.h"
#include "setdata/setdata.h"

namespace {

// Reads the CNF line by line, picks the lines that begin with ";@" and cuts them into statements
// for the compiler. ParseEventScript drives the loop between BeginCompiling and FinishCompiling;
// ScanLine takes one line and hands each command to CompileStatement as soon as it is complete. A
// syntax error therefore drops the rest of its line, while the commands before it have already
// been compiled. A Scanner carries the position, which only moves forward within a token.
constexpr int LineLimit = 4095;
constexpr size_t MaxStringChars = 1023;
// Longer names are cut without a message, so two names that agree in their first 63 characters
// become the same name.
constexpr size_t MaxIdentifierChars = 63;

// Holds the line by reference, so the string must outlive the scanner and stay unchanged while it
// is in use.
struct Scanner {
  const std::string& text;
  size_t pos;
  int32_t line;

  // Past the end this gives '\0', so the callers can test a character without checking the length
  // first.
  char At() const { return pos < text.size() ? text[pos] : '\0'; }
  char Next() const { return pos + 1 < text.size() ? text[pos + 1] : '\0'; }
  void SkipBlanks() {
    while (IsBlank(At())) ++pos;
  }
  std::string Identifier() {
    size_t start = pos;
    while (IsLetter(At()) || IsDigit(At()) || At() == '_') ++pos;
    std::string name = text.substr(start, pos - start);
    // The position is already behind the whole name, so the characters cut off are not read as
    // another token.
    if (name.size() > MaxIdentifierChars) name.resize(MaxIdentifierChars);
    return name;
  }
};

std::string Lower(std::string s) {
  // Changes only A to Z; other bytes pass through whatever the locale is.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// A number of the script (sign and decimal digits), read into 64 bits and
// clamped to 32; "Number out of range" when clamping happened.
int32_t ReadScriptInteger(Scanner& s) {
  bool negative = false;
  if (s.At() == '+' || s.At() == '-') negative = s.text[s.pos++] == '-';
  uint64_t value = 0;
  bool clamped = false;
  while (IsDigit(s.At())) {
    // Stops growing once the value exceeds 32 bits, so it cannot overflow 64, while the remaining
    // digits are still consumed. For 99999999999 the value stays at 9999999999 after ten digits
    // and is then clamped to 2147483647.
    if (value <= 0xFFFFFFFFull) value = value * 10 + uint64_t(s.At() - '0');
    ++s.pos;
  }
  // The sign is applied before clamping, so -2147483648 is accepted without a message.
  int64_t signedValue = negative ? -int64_t(value) : int64_t(value);
  if (signedValue > INT32_MAX) signedValue = INT32_MAX, clamped = true;
  if (signedValue < INT32_MIN) signedValue = INT32_MIN, clamped = true;
  if (clamped) ReportScriptError(s.line, "Number out of range");
  return int32_t(signedValue);
}

enum class TokenResult { Ok,
                         Syntax,
                         MissingQuote };

// Expects blanks to be skipped already, and on success leaves the position just behind the token.
TokenResult ReadToken(Scanner& s, Token& token) {
  char c = s.At();
  token = Token{};
  // A sign counts only with a digit right after it; a lone "-" falls through to a syntax error.
  if (IsDigit(c) || ((c == '+' || c == '-') && IsDigit(s.Next()))) {
    token.type = TokenNumber;
    token.number = ReadScriptInteger(s);
    return TokenResult::Ok;
  }
  if (c == '#') {
    ++s.pos;
    if (IsDigit(s.At())) {
      token.type = TokenObject;
      token.number = ReadScriptInteger(s);
      return TokenResult::Ok;
    }
    if (IsLetter(s.At())) {
      token.type = TokenObjectVariable;
      // The "#" stays in the text, which keeps an object variable distinct from a plain identifier
      // of the same name.
      token.text = "#" + s.Identifier();
      return TokenResult::Ok;
    }
    return TokenResult::Syntax;
  }
  if (c == '"') {
    ++s.pos;
    size_t start = s.pos;
    while (s.pos < s.text.size() && s.text[s.pos] != '"') ++s.pos;
    token.type = TokenString;
    token.text = s.text.substr(start, s.pos - start);
    if (token.text.size() > MaxStringChars) {
      token.text.resize(MaxStringChars);
      ReportScriptError(s.line, "String too long");
    }
    // The token is already filled with the rest of the line, so the caller can still use it.
    if (s.pos >= s.text.size()) {
      ReportScriptError(s.line, "Missing quote");
      return TokenResult::MissingQuote;
    }
    ++s.pos;
    return TokenResult::Ok;
  }
  if (IsLetter(c)) {
    token.type = TokenIdentifier;
    token.text = s.Identifier();
    return TokenResult::Ok;
  }
  if (c == '!' && IsLetter(s.Next())) {
    ++s.pos;
    token.type = TokenGroup;
    token.text = "!" + s.Identifier();
    return TokenResult::Ok;
  }
  if (c == '*') {
    ++s.pos;
    token.type = TokenGeneric;
    token.text = "*";
    return TokenResult::Ok;
  }
  return TokenResult::Syntax;
}

// The argument list after "(": false on bad syntax (the command is then
// left out and the rest of the line skipped).
bool ReadArguments(Scanner& s, Statement& statement) {
  s.SkipBlanks();
  if (s.At() == ')') {
    ++s.pos;
    return true;
  }
  for (;;) {
    s.SkipBlanks();
    Token token;
    TokenResult result = ReadToken(s, token);
    // Also catches a comma with nothing behind it: in "(1,)" the token after the comma starts at
    // ")", which is no token.
    if (result == TokenResult::Syntax) return false;
    statement.arguments.push_back(token);
    // The unclosed string ran to the end of the line, so the list counts as finished and the
    // command is still compiled.
    if (result == TokenResult::MissingQuote) return true;
    s.SkipBlanks();
    if (s.At() == ')') {
      ++s.pos;
      return true;
    }
    if (s.At() != ',') return false;
    ++s.pos;
  }
}

void ScanLine(const std::string& text, int32_t line) {
  // Starts at 2 to step over the ";@" that ParseEventScript has checked.
  Scanner s{text, 2, line};
  for (;;) {
    while (IsBlank(s.At()) || s.At() == ',') ++s.pos;
    // A further ";" starts a remark, and the rest of the line is ignored.
    if (s.pos >= text.size() || s.At() == ';') return;
    if (!IsLetter(s.At())) {
      ReportScriptError(line, "Bad FKiSS syntax");
      return;
    }
    Statement statement;
    statement.line = line;
    statement.name = Lower(s.Identifier());
    size_t afterName = s.pos;
    s.SkipBlanks();
    bool hasList = s.At() == '(';
    if (hasList) {
      ++s.pos;
      if (!ReadArguments(s, statement)) {
        ReportScriptError(line, "Bad FKiSS syntax");
        return;
      }
    } else {
      s.pos = afterName;
      statement.arguments.clear();
    }
    if (statement.name == "eventhandler") continue;
    // A command that needs arguments, written without them or with "()".
    const KeywordRecord* k = FindKeyword(statement.name);
    // A keyword above the supported level is let through, so that CompileStatement gets to see it
    // even without arguments.
    if (statement.arguments.empty() && k && k->minArgs > 0 && k->level <= SupportedLevel) {
      ReportScriptError(line, "Bad FKiSS syntax");
      return;
    }
    CompileStatement(statement);
    if (CompilingStopped()) return;
  }
}

// One whole line into `text`; a line longer than the limit is cut there
// and the rest of it skipped. False at the end of the file.
bool ReadWholeLine(DosFile* file, std::string& text, bool& tooLong) {
  static char piece[LineLimit + 1];
  text.clear();
  tooLong = false;
  bool any = false;
  for (;;) {
    int n = DosReadLine(file, piece, int(sizeof piece));
    // A last line without a newline still counts as a line; false comes only when nothing at all
    // was read.
    if (n <= 0) return any;
    any = true;
    bool ended = piece[n - 1] == '\n';
    if (ended) --n;
    if (text.size() < size_t(LineLimit)) {
      size_t room = size_t(LineLimit) - text.size();
      if (size_t(n) > room) {
        tooLong = true;
        n = int(room);
      }
      text.append(piece, size_t(n));
    } else if (n > 0) {
      // Reached when the text is already full. A piece holding just the newline has n at 0 by now,
      // so a line of exactly the limit is not reported.
      tooLong = true;
    }
    if (ended) return true;
  }
}

}  // namespace

void ParseEventScript(DosFile* file) {
  BeginCompiling();
  std::string text;
  bool tooLong = false;
  int32_t line = 0;
  while (!CompilingStopped() && ReadWholeLine(file, text, tooLong)) {
    // Counts every line, not just script lines, so that messages give the line's place in the
    // file.
    ++line;
    if (text.size() < 2 || text[0] != ';' || text[1] != '@') continue;
    // Reported only for script lines; the part that was kept is scanned all the same.
    if (tooLong) ReportScriptError(line, "Line too long");
    ScanLine(text, line);
  }
  // Runs on every way out of the loop, including when compiling was stopped early.
  FinishCompiling();
}
