// "position" and "step": set up the game position and play moves on it.
#pragma once

struct Position;

// text is the rest of the line after the command word.
void PositionCommand(Position& pos, const char* text);
void StepCommand(Position& pos, const char* text);
