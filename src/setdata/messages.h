// The program's messages that have a Japanese and an English text, in one
// table; every other message reads the same in both languages.
#pragma once

enum MessageId {
  MsgTemporaryDirectory,  // the work directory could not be made (path follows)
  MsgNoArchiver,
  MsgCelTooLarge,
  MsgNoDocuments,
  MsgPriority,  // the information window's labels (printf formats)
  MsgFixValue,
  MsgCommandFailed,
  MsgProgramMissing,  // after the program's name
  MessageCount
};

// The message in the user's language, in the program's own encoding
// (Shift-JIS for the Japanese texts): the archive and command messages, the
// cel reader, the object information.
const char* Message(MessageId id);

// The option lines of the usage text the options print: in Japanese the
// lines it always had, with lines for the options added since; in English
// one for every option. Line `row` in the user's language and the program's
// encoding, or nullptr when that language has no such line.
extern const int UsageRowCount;
const char* UsageLine(int row);
