// The static evaluation: full and fast forms, material and the start-up
// tables of the evaluation.
#pragma once

struct Position;

// Builds every evaluation table and sets the default weights. Runs once at
// start-up, after InitBoardTables.
void InitEvalTables();

// Full evaluation from the side to move's view, within plus or minus
// SCORE_NON_MATE_MAX. The window only serves the lazy cut.
int Evaluate(const Position& pos, int alpha, int beta);

// The search keeps evaluations of recent positions while it runs: Start
// empties the cache (the weights of the coming search may differ), Stop
// ends its use.
void StartEvalCache();
void StopEvalCache();

// Reduced evaluation (material, pawns, piece-square values, tempo, draw
// scale), side to move's view, never 0.
int EvaluateFast(const Position& pos);

// Material balance from White's view.
int MaterialScore(const Position& pos);
