// The text screen: the program's Shift-JIS messages on a UTF-8 terminal.
#include "platform/console.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

bool capturing = false;
std::string captured[2];
// The end of what went to the error stream, as the terminal got it.
constexpr size_t ErrorTailBytes = 2000;
std::string errorTail;

void KeepErrorText(const std::string& text) {
  errorTail += text;
  if (errorTail.size() > ErrorTailBytes) errorTail.erase(0, errorTail.size() - ErrorTailBytes);
}

std::string Convert(const char* to, const char* from, const std::string& text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return text;
  std::string out;
  out.reserve(text.size() * 3 / 2 + 4);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char buf[1024];
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, size_t(o - buf));
    if (r == size_t(-1) && errno != E2BIG) {
      // A byte that is no character of the source: shown as "?" and passed.
      out += '?';
      ++in;
      --inLeft;
    }
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  iconv_close(cd);
  return out;
}

// The terminal takes Shift-JIS as it is when the locale says so.
bool TerminalIsShiftJis() {
  static int answer = -1;
  if (answer < 0) {
    answer = 0;
    locale_t loc = newlocale(LC_CTYPE_MASK, "", nullptr);
    if (loc) {
      const char* cs = nl_langinfo_l(CODESET, loc);
      if (cs && (!strcasecmp(cs, "SHIFT_JIS") || !strcasecmp(cs, "SJIS") ||
                 !strcasecmp(cs, "CP932") || !strcasecmp(cs, "WINDOWS-31J")))
        answer = 1;
      freelocale(loc);
    }
  }
  return answer == 1;
}

bool AllAscii(const char* s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) >= 0x80) return false;
  return true;
}

}  // namespace

void ConsoleWrite(ConsoleStream stream, const char* text) {
  if (capturing) {
    captured[stream == StdErr] += text;
    return;
  }
  FILE* out = stream == StdErr ? stderr : stdout;
  // Keep the two streams in the order the program wrote them.
  std::fflush(stream == StdErr ? stdout : stderr);
  if (AllAscii(text) || TerminalIsShiftJis()) {
    std::fputs(text, out);
    if (stream == StdErr) KeepErrorText(AllAscii(text) ? text : Convert("UTF-8", "CP932", text));
  } else {
    std::string converted = Convert("UTF-8", "CP932", text);
    std::fputs(converted.c_str(), out);
    if (stream == StdErr) KeepErrorText(converted);
  }
  std::fflush(out);
}

void ConsolePrintf(ConsoleStream stream, const char* format, ...) {
  char small[1024];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(small, sizeof small, format, ap);
  va_end(ap);
  if (n < 0) return;
  if (size_t(n) < sizeof small) {
    ConsoleWrite(stream, small);
    return;
  }
  std::string big(size_t(n) + 1, '\0');
  va_start(ap, format);
  std::vsnprintf(big.data(), big.size(), format, ap);
  va_end(ap);
  ConsoleWrite(stream, big.c_str());
}

const char* Sjis(const char* utf8) {
  static std::map<const char*, std::string> cache;
  auto it = cache.find(utf8);
  if (it != cache.end()) return it->second.c_str();
  return cache.emplace(utf8, Convert("CP932", "UTF-8", utf8)).first->second.c_str();
}

std::string SjisToUtf8(const std::string& sjis) { return Convert("UTF-8", "CP932", sjis); }

// Readable as plain lines: the bell, carriage returns and the cursor
// controls that tidy up the terminal are left out.
std::string ConsoleErrorText() {
  std::string text;
  for (size_t i = 0; i < errorTail.size(); ++i) {
    char c = errorTail[i];
    if (c == '\x1b') {
      ++i;
      if (i < errorTail.size() && errorTail[i] == '[')
        while (i + 1 < errorTail.size() && !std::isalpha(static_cast<unsigned char>(errorTail[i + 1]))) ++i;
      ++i;
      continue;
    }
    if (c == '\a' || c == '\r') continue;
    text += c;
  }
  size_t start = text.find_first_not_of('\n');
  size_t end = text.find_last_not_of('\n');
  return start == std::string::npos ? "" : text.substr(start, end - start + 1);
}

void ConsoleCapture(bool on) {
  capturing = on;
  captured[0].clear();
  captured[1].clear();
}

std::string ConsoleCaptured(ConsoleStream stream) {
  std::string s;
  s.swap(captured[stream == StdErr]);
  return s;
}
