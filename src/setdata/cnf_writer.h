// The CNF writer's own controls, beside WriteCnf in readers.h.
#pragma once

// How many more bytes the writer may write before its writes fail, as a
// full disk would make them fail; negative (the start value) never fails.
// The tests use it to break a save in the middle.
extern long CnfWriteFailAfter;
