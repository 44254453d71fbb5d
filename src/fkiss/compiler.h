// Shared between the script scanner and the command compiler only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fkiss/fkiss_internal.h"

enum TokenType : uint8_t {
  TokenNumber, TokenObject, TokenString, TokenIdentifier, TokenGroup, TokenGeneric,
  TokenObjectVariable,
};

struct Token {
  TokenType type;
  int32_t number;      // numbers and object numbers, clamped
  std::string text;    // strings as written, identifiers and group names
};

// One command as the scanner read it: its name in lower case and arguments.
struct Statement {
  std::string name;
  std::vector<Token> arguments;
  int32_t line;
};

void BeginCompiling();
void CompileStatement(const Statement& statement);
// Closes the last handler, resolves names and builds the rule lists.
void FinishCompiling();
// True once the script ran out of room; nothing more is compiled.
bool CompilingStopped();
