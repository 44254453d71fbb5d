// The text screen: standard output and the error stream.
//
// The program's messages are Shift-JIS. Writing converts them to UTF-8 for
// the terminal, unless the locale's codeset is Shift-JIS or CP932, in which
// case the bytes go out unchanged. Control characters pass through.
#pragma once
#include <string>

enum ConsoleStream { StdOut,
                     StdErr };

void ConsoleWrite(ConsoleStream stream, const char* text);
void ConsolePrintf(ConsoleStream stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// A Japanese literal of the UTF-8 source turned into Shift-JIS (CP932),
// converted once; the pointer stays valid for the whole run.
const char* Sjis(const char* utf8);

std::string SjisToUtf8(const std::string& sjis);

// The last lines written to the error stream (UTF-8, without control
// sequences), for a message box when nobody watches the terminal.
std::string ConsoleErrorText();

// For tests: while capturing, what is written is kept (as the program's own
// bytes, before any conversion) instead of being printed.
void ConsoleCapture(bool on);
std::string ConsoleCaptured(ConsoleStream stream);  // and clears it
