// Names and keywords as DOS compares them: only the letters a to z change
// case; bytes from 128 up (Shift-JIS, half-width katakana) are never touched.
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

// True when text begins with `upper`, which is written in upper case.
inline bool BeginsWithUpper(const char* text, const char* upper) {
  for (; *upper; ++text, ++upper)
    if (UpperLetter(*text) != *upper) return false;
  return true;
}

// True when text ends with `upper`, which is written in upper case.
inline bool EndsWithUpper(const std::string& text, const char* upper) {
  size_t n = std::strlen(upper);
  return text.size() >= n && BeginsWithUpper(text.c_str() + text.size() - n, upper);
}
