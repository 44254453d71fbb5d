// Shared between the script scanner and the command compiler only.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "fkiss/fkiss_internal.h"

enum TokenType : uint8_t {
  TokenNumber,
  TokenObject,
  TokenString,
  TokenIdentifier,
  TokenGroup,
  TokenGeneric,
  TokenObjectVariable,
};

struct Token {
  TokenType type;
  int32_t number;    // numbers and object numbers, clamped
  std::string text;  // strings as written, identifiers and group names
};

// One command as the scanner read it: its name in lower case and arguments.
struct Statement {
  std::string name;
  std::vector<Token> arguments;
  int32_t line;
};

// What the compiler keeps between the statements of one script: names that
// wait for their label or alarm, the open handler and if-block, and the
// cel lists and variables made so far (BeginCompiling starts it afresh).
struct PendingName {
  uint32_t operand;
  bool isLabel;
  std::string name;
  int32_t line;
  std::string keyword;
};

struct CompileState {
  bool handlerOpen = false;  // actions have somewhere to go
  bool handlerDead = false;  // ... but the handler is registered nowhere
  int64_t openIf = -1;       // instruction of the pending JumpIfNot
  int64_t openElse = -1;     // instruction of the pending Jump of its else
  bool stopped = false;
  std::vector<PendingName> pending;
  std::unordered_map<int32_t, int32_t> objectLists;    // object number -> cel list
  std::unordered_map<std::string, int32_t> nameLists;  // upper-case name -> cel list
  std::unordered_map<std::string, std::vector<uint16_t>> celsByName;
  std::unordered_map<std::string, uint32_t> variables;
  std::unordered_map<int32_t, int32_t> undefinedLabelLine;
};
extern CompileState Compiling;

void BeginCompiling();
void CompileStatement(const Statement& statement);
// Closes the last handler, resolves names and builds the rule lists.
void FinishCompiling();
// True once the script ran out of room; nothing more is compiled.
bool CompilingStopped();
