// The settings the command line and the options files give the rest of the
// program. startup/options.cpp defines them and writes their start values.
#pragma once
#include <cstdint>
#include <string>

// Option M: -1 automatic, else 0 to 2 (a row of DisplayModeTable). The
// display, choosing the screen mode, turns it into the mode word in use,
// and the screen-mode menu sets another.
extern int16_t DisplayMode;
// Whether the set came from archives, and their names: read for the window's
// title, for a dropped file (the old work directory goes) and when the CNF
// is saved (the work directory goes at exit, so the user's copy is kept
// outside it).
extern bool ArchiveMode;
extern std::string ArchiveNames;
// Option EDITOR, the start of the editor's command line (the main menu).
extern std::string EditorCommand;
// Option PCM, the external player of a SOUND action whose file the program
// does not play itself (FKiSS).
extern std::string PcmPlayer;
// Option WSS: the WSS card's DMA channel (0, 1 or 3; any other value takes
// the card's own setting). The card's driver keeps the channel it chose here.
extern uint8_t WssSetting;
