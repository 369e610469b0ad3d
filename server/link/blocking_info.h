// The blocking-list mode (BLOQST) and the two blocking descriptions read from the database
// when a terminal thread attaches: "SAD" and "TIPO", each three characters (two digits:
// the 1-based position of the field in the matrícula, one digit: its length). When either
// cannot be read the mode is switched off for the whole process. Any thread.
#pragma once

#include <string>

namespace vonel {

void SetBlockingListMode(int mode);
int BlockingListMode();

struct BlockingDescriptions {
  std::string sad;
  std::string tipo;
};
BlockingDescriptions GetBlockingDescriptions();

// Terminal thread of slot nt: reads both descriptions; switches the mode off when either
// read returns less than 1.
void LoadBlockingInfo(int nt);

}  // namespace vonel
