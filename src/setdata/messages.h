// The program's messages that have a Japanese and an English text, in one
// table; every other message reads the same in both languages.
#pragma once

enum MessageId {
  MsgTemporaryDirectory,   // the work directory could not be made (path follows)
  MsgNoArchiver,
  MsgCelTooLarge,
  MsgNoDocuments,
  MsgPriority,             // the information window's labels (printf formats)
  MsgFixValue,
  MsgCommandFailed,
  MsgProgramMissing,       // after the program's name
  MessageCount
};

// True when the messages are Japanese: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty begins with "ja".
bool JapaneseMessages();

// The message in the user's language, in the program's own encoding
// (Shift-JIS for the Japanese texts).
const char* Message(MessageId id);

// The usage text's option lines: in Japanese the lines it always had, with
// lines for the options added since; in English one for every option.
struct UsageRow {
  const char* japanese;   // UTF-8
  const char* english;
};
extern const UsageRow UsageTable[];
extern const int UsageRowCount;
