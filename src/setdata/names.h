// Names, keywords and characters as DOS compares them: only the letters a to
// z change case; bytes from 128 up (Shift-JIS, half-width katakana) are never
// touched. The readers of the CNF, the options, the FKiSS script, the object
// information and the text of the pop-ups all use these.
#pragma once
#include <cstring>
#include <string>

inline char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

inline std::string UpperCase(std::string text) {
  for (char& c : text) c = UpperLetter(c);
  return text;
}

inline bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperLetter(a[i]) != UpperLetter(b[i])) return false;
  return true;
}

// True when text ends with `upper`, which is written in upper case.
inline bool EndsWithUpper(const std::string& text, const char* upper) {
  const size_t n = std::strlen(upper);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (UpperLetter(text[text.size() - n + i]) != upper[i]) return false;
  return true;
}

// The character classes. A blank is space, tab, line feed, vertical tab,
// form feed or carriage return; a letter is A to Z or a to z. Bytes from 128
// up are none of these, whether char is signed or not.
inline bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The first byte of a full-width Shift-JIS character.
inline bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
