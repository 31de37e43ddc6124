// The engine's global state put back as after start-up without any file: for
// the tests and the fuzz targets, which run many cases in one process.
#include "board/position.h"
#include "book/book.h"
#include "eval/weights.h"
#include "io/clock.h"
#include "search/learning.h"
#include "search/search.h"
#include "search/searcher.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "uci/uci.h"

void ResetEngineState(int hash_mb) {
  SetDefaultSettings();
  SetDefaultWeights();
  SetDefaultSearchParams();
  SetSearchThreads(1);
  ResetSearchers();
  ResetTimeControl();
  AbortSearch = 0;
  Pondering = 0;
  SearchReporting = 1;
  SearchReadsInput = 1;
  BookClock = ClockMs;
  BookRandom = NextBookRandom;
  BookVerificationSearch = VerificationSearch;
  SetupFromFen(GamePosition, START_FEN);
  // A table of the asked size is only emptied: allocating it anew for every
  // case would cost more than the case.
  if (TransEntries != (uint64_t)hash_mb * TRANS_ENTRIES_PER_MB) TransResize(hash_mb);
  TransClear();
  LearnTable.count = 0;
  MainBookCount = 0;
  GuideBookCount = 0;
}
